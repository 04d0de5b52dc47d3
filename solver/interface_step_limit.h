#pragma once
// What the analog/digital interfaces ask of the time step, set by the bridges at each
// accepted point and kept to by the time loop.
namespace qv {

// The largest time step while a digital-to-analog transition moves its output (1e30 when
// none does).
double& DtoaStepLimit();
// Set while a digital-to-analog transition runs or ended less than its own switching time
// ago: the steps are then of the first order. A node driven through a few ohms has a time
// constant far below the step; the trapezoidal rule keeps its error swinging from point to
// point without decay (every change of the driven level would ring on), and the second
// order Gear rule overshoots the new level while the node still closes in on it after
// the transition's end.
bool& InterfaceFirstOrder();
// The step the truncation error of the A/D bridges' input voltages allows for the step
// being solved (1e30 when none limits it), set by each load pass of the bridges.
double& AtodErrorStep();

}  // namespace qv
