#pragma once
// IGBTs (DeviceKind 51): the Hefner physics-based model. A MOSFET channel feeds the base of
// a wide-base PNP transistor whose base charge comes from an inner Newton iteration, with
// conductivity modulation of the base, avalanche multiplication and the gate-source,
// gate-drain and drain-source charges. The conductances are the partial derivatives of
// the branch currents, taken numerically (each current is a function of at most four
// branch voltages).
#include "core/message_id.h"
#include "devices/igbt_records.h"

namespace qv {

// The five branch currents and the base charge at one set of branch voltages.
struct IgbtCurrents {
  double i[5];
  double qb;       // base charge
  double wb;       // undepleted base width (cm)
  double m;        // avalanche multiplication factor
  bool converged;  // the base-charge iteration converged
};
IgbtCurrents EvaluateIgbtCurrents(const Igbt& d, const double* model, double vgs, double vds, double vae, double veb);

// The constants of every instance at the run temperature (degrees C).
MessageId SetUpIgbtInstances(double runTemperature);
MessageId SetUpIgbts();
MessageId LoadIgbts();

// The six charges of an instance as its last load stored them: gate-source, drain-source,
// gate-drain, base, the Ccer charge and (M - 1) times it.
void IgbtCharges(const Igbt& d, double charges[6]);
MessageId LoadAcIgbts(int powerPass);
// At an accepted point: each instance keeps its Ccer for the next point's charge.
void AcceptIgbtHistory();

void InstallIgbts();

}  // namespace qv
