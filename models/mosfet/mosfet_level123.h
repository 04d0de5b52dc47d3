#pragma once
// MOSFETs of levels 1 to 3 (the Mosfet kind, instances whose level is below 4): the
// instance temperature set-up, the set-up, load and AC load routines, the accepted-point
// history, Meyer's gate capacitances, and the three drain-current laws the load hands the
// channel to (level 1 Shichman-Hodges, level 2 Grove-Frohman with Baum's saturation
// voltage, level 3 the semi-empirical short-channel law).
#include "core/message_id.h"

namespace qv {

struct Mosfet;

MessageId SetUpMosfetInstanceTemperatures(double runTemperature);
MessageId SetUpMosfetDevices();
MessageId LoadMosfetDevices();
MessageId LoadAcMosfets(int powerPass);
// The accepted point's terminal voltages (and in the time loop the Meyer halves) become
// the history.
void AcceptMosfetPoint();

inline bool IsLevel123(int level) { return level < 4; }

// Meyer's gate capacitances (half values) of a MOSFET in its normal direction.
void MeyerCapacitances(double vgs, double vgd, double von, double vdsat, double phi, double cox, double* capgs,
                       double* capgd, double* capgb);

// The channel laws: the voltages after limiting (n-channel sense, the instance's `mode`
// already set); each returns the channel current in the channel's own direction and
// writes gm, gds, gmbs, von and vdsat (times the polarity) and the region where its law
// says. v is the model's prepared value array.
double Level2DrainCurrent(Mosfet& d, const double* v, double vgs, double vgd, double vds, double vbs, double vbd);
double Level3DrainCurrent(Mosfet& d, const double* v, double vgs, double vgd, double vds, double vbs, double vbd);

}  // namespace qv
