#pragma once
// The parts a user works with the mouse on the drawing: digital switches, the animated
// SPST, SPDT and DPST switches and the animated meter. Their drawing leaves hot spots (where
// a click acts); a click sets the part's attributes, the switches of one GROUP follow, and
// the switch devices of a compiled circuit take the new resistances at once, so a run in
// progress goes on with the switch in its new position.
#include <string>
#include <vector>

#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/grid_rect.h"

namespace qv {

inline constexpr int kInteractiveDigitalSwitch = 128;
inline constexpr int kInteractiveSpst = 137;
inline constexpr int kInteractiveSpdt = 138;
inline constexpr int kInteractiveDpst = 139;
inline constexpr int kInteractiveMeter = 142;

// Where a click acts on a drawn interactive part (fine units of its page), kept from its
// last drawing together with the place it was drawn at: a part moved since has none.
struct InteractiveHotSpots {
  int x = 0, y = 0, rotation = 0, page = 0;
  bool switchDrawn = false;
  GridRect switchArea;
  bool meterDrawn = false;
  // Empty rectangles (left == right) for labels the drawing left out.
  GridRect digital, analog, volts, amps, autoscale;
  bool autoscaleOn = false;
};

// The record the drawing of the part fills in (stamped with the part's present place).
InteractiveHotSpots& HotSpotsToFill(const CircuitElement& part);
// The part's hot spots when it was drawn where it stands now; null otherwise.
const InteractiveHotSpots* HotSpotsOf(const CircuitElement& part);

// GROUP: the name of linked switches; a leading "!" or "NOT " inverts the part's sense.
struct SwitchGroup {
  std::string name;
  bool inverted = false;
};
SwitchGroup ParseSwitchGroup(const CircuitElement& part);

bool IsInteractiveSwitch(const CircuitElement& part);
// STATE "1", "CLOSED" or "UP"; a part without STATE is off (drawn open, down or low).
bool SwitchIsOn(const CircuitElement& part);
// Request 0 sets the off state; any other value turns the state on unless it is on
// already, in which case it goes off (so -1 toggles). True when STATE changed.
bool ApplySwitchRequest(CircuitModel& circuit, CircuitElement& part, int request);
// A compiled switch's resistors take the resistances of its STATE (RON or ROFF per
// contact); the run's constant stamps are dropped so the next pass loads them.
bool ApplySwitchStateToDevices(CircuitElement& part);
// The other switches of the part's group take the part's state (XOR both inversions);
// returns the parts whose STATE changed.
std::vector<CircuitElement*> UpdateLinkedSwitches(CircuitModel& circuit, const CircuitElement& part);

// What a click on an interactive part did.
struct InteractiveClickResult {
  bool consumed = false;
  bool rerunDynamic = false;            // a dynamic mode runs the circuit again
  std::vector<CircuitElement*> changed;  // parts whose drawing changed (the part first)
};
// A click at a fine point of the part's page. Switches toggle and their group follows;
// a meter's labels set its display mode, its unit (only while no analysis is current) and
// its autoscale.
InteractiveClickResult ClickInteractivePart(CircuitModel& circuit, CircuitElement& part, GridPoint fine,
                                            bool analysisCurrent);

}  // namespace qv
