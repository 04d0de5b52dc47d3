#pragma once
// The animation of a run: after each accepted point the schematic shows the point's
// values (meters, LEDs, node voltages and part labels) and the run waits as the Animate
// Options of its analysis kind say: not at all, until Ctrl+Space, or for a time delay.
// While it waits the windows work: a click on a switch changes the circuit the run goes
// on with; Esc stops the run.
namespace qv {

class CG2DDoc;

// Called after every accepted point of a run with windows (not in dynamic modes, batch or
// probe runs); returns the wait mode it waited in, 0 when it did not wait.
int AnimateStep(CG2DDoc& document);
// Shows the present point's values on the running circuit's schematic.
void ShowRunPointOnSchematic();

}  // namespace qv
