#pragma once
// Internals of the BSIM4 model check shared by its files.
#include "devices/bsim4_records.h"

namespace qv {

struct ModelInstance;

// Gives every parameter the model does not give its BSIM4 4.4.0 default (the selectors and
// the polarity already set); T_MEASURED takes the nominal temperature.
void ApplyBsim4ModelDefaults(ModelInstance& model, double nominalTemperature);

}  // namespace qv
