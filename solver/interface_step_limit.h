#pragma once
// The largest time step while a digital-to-analog bridge moves its resistances (1e30 when
// none does): the bridges set it at each accepted point, the time loop keeps to it.
namespace qv {

double& DtoaStepLimit();

}  // namespace qv
