#pragma once
// Which digital node states are all that a transient branch's points read. A digital run
// hands over a point per node change (15 million for a 10 000-inverter chain); when every
// panel is a digital curve of one node against time and nothing else looks at the points
// (running functions, difference curves, breakpoints, a window's point hook, a case
// recording), a change of any other node makes a point equal to the one before it at the
// same instant, and the run may leave it out.
namespace qv {

class CG2DDoc;

// Fills the document's digitalStatesRead for the current branch, or leaves it unset
// (digitalStatesBranch -1) when the points read more. Called at a branch's first point,
// after runningPointWork and differenceCurves are found.
void FindDigitalStatesRead(CG2DDoc& document);

}  // namespace qv
