#pragma once
// The opamp model set-up: the element values of the Boyle macro model computed from the
// datasheet parameters of an OPA model, and the per-run set-up of every opamp instance
// (the stage transconductance of levels 1 and 2, the companion devices of level 2, the
// macro model's devices and models of level 3).
#include "core/message_id.h"
#include "devices/opamp_records.h"

namespace qv {

inline constexpr MessageId kMsgOpampNegativeC2 = 15015;     // "%EThe OPAMP '%s', has a negative value for C2."
inline constexpr MessageId kMsgOpampIbias = 15016;          // "%EIn the OPAMP '%s', Ibias must be > Ioff/2."
inline constexpr MessageId kMsgOpampSrpTooSmall = 15017;    // "... SRP must be > 4*PI*gbw*VT."
inline constexpr MessageId kMsgOpampZoDc = 15018;           // "... ZoDC must be greater than ZoAC."
inline constexpr MessageId kMsgOpampNpnSlew = 15019;        // "... which has NPN inputs, SRP >= SRN."
inline constexpr MessageId kMsgOpampPnpSlew = 15020;        // "... which has PNP inputs, SRN >= SRP."
inline constexpr MessageId kMsgOpampSrnTooSmall = 15027;    // "... SRN must be > 4*PI*gbw*VT."
inline constexpr MessageId kMsgOpampVcc = 15028;            // "... Vcc must be >= VPS."
inline constexpr MessageId kMsgOpampVee = 15029;            // "... Vee must be <= VNS."
inline constexpr MessageId kMsgOpampPowerDissipation = 15050;  // "... PD must be larger than %s."

// A working value of the opamp's OPA model (0 without a model).
double OpampParameter(const Opamp& opamp, int slot);

// The values of the level-1 and level-2 stages at the model's parameters: each stage's
// resistance to ground (ROUTAC + ROUTDC), its transconductance (level 1: A over it, level
// 2: the cube root of A over it) and the level-2 compensation capacitances of the poles
// GBW / A and GBW / tan(pi - atan A - PM).
struct OpampStageValues {
  double resistance, transconductance, c1, c2;
};
OpampStageValues OpampStages(const Opamp& opamp);

// The 25 Boyle element values of the opamp's model at the temperature (degrees C), by the
// positions of BoyleValue. 0, or the first condition the parameters break (the part's
// name is the caller's to store as the last-error subject); a power dissipation too small
// for the supplies (15050, its minimum stored as the second last-error text) lets the
// computation complete.
MessageId SetUpOpampModel(const Opamp& opamp, double* values, double temperature);

// The per-run set-up of one instance by its level; level 3 through SetUpBoyleOpamp.
MessageId SetUpOpampInstance(double temperature, Opamp& opamp);
// Writes the Boyle values into the level-3 instance's devices and their models.
MessageId SetUpBoyleOpamp(double temperature, Opamp& opamp);

// Every opamp instance in list order; on a failure the part's PART text becomes the
// last-error subject and the failure is returned.
MessageId SetUpOpampInstances(double temperature);

}  // namespace qv
