#pragma once
// BSIM3 (the BSIM3 version 3.2 MOSFET, level 8): the model preparation of every run
// temperature, the instance set-up (temperature, size, binning, checks), the matrix
// set-up, the load and the AC load of the Mosfet instances whose level is 8.
#include "core/message_id.h"

namespace qv {

inline constexpr int kBsim3Level = 8;

// Model values the BSIM3 routines assume, once per model instance and update, for every
// model a level-8 instance uses: the polarity, the resistances as conductances (unless
// keepResistances), TOX, IS, JS, U0, Cox, TOXM, CF, UC, UC1, DLC, DWC, CGDO, CGSO, CGBO,
// N (from NJ), the gate-edge junction values, the noise defaults and DSUB. The working
// values must have been restored from the user's values first.
void PrepareBsim3Models(bool keepResistances, double rmin);

// The instance set-up of every level-8 instance at the run temperature (degrees C): the
// temperature-adjusted junctions, the effective sizes, the binned parameters, the
// parameter checks (warnings into the numeric output) and the record the load reads.
// 0, or 15055 after a reported error.
MessageId SetUpBsim3Instances(double runTemperature);

MessageId SetUpBsim3Devices();
MessageId LoadBsim3Devices();
MessageId LoadBsim3Ac(int powerPass);
// The accepted point's voltages and charge deficit become the history.
void AcceptBsim3Point();

}  // namespace qv
