#pragma once
// The design driver: from the requirements of the chosen type and mode to the order,
// the prototype, the stages, the element values, the texts and (when asked) the
// generated circuit.
#include "core/message_id.h"

namespace qv {

class CFilterDesigner;

// What the design sets for the AC analysis of the response: the two frequencies near
// which the response is sampled finely.
struct FilterDesignState {
  double acFocusFrequencyLow = 0;
  double acFocusFrequencyHigh = 0;
  int order = 2;  // the order of the last design; a rule that yields none keeps it
};

// The first half of a design: reset of the working state, the requirements turned into
// frequency, ripple, attenuation, gain, steepness, Q and order, the checks, and the stage
// writer of the type. With orderOnly set it stops silently once the order is stored.
MessageId ComputeFilterDesign(CFilterDesigner& designer);

// The whole design: ComputeFilterDesign, then the element scaling, the texts, the gain of
// the gain adjusting stage and the circuit (built when createCircuit, showCircuit or an
// open response window asks for it); on success the requirements become the last
// good one.
MessageId WriteFilterText(CFilterDesigner& designer, bool createCircuit);

// The one entry of every design. With createCircuit the next live update builds into a
// fresh window.
MessageId DesignFilter(CFilterDesigner& designer, bool createCircuit);

}  // namespace qv
