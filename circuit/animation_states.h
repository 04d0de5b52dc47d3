#pragma once
// The states animated parts keep across compiles (ElementAttachment, owned by the part):
// made by the compiler on the part's first compile, read by the part's drawing.
#include <cstdint>
#include <string>

#include "circuit/circuit_element.h"

namespace qv {

// A meter's face: the scale the compiler reads from SCALE and AUTOSCALE, and three values
// of the face's own (0, 0 and 20 when made).
struct MeterDisplayState : ElementAttachment {
  double face[3] = {0.0, 0.0, 20.0};
  std::int32_t autoscale = 1;  // AUTOSCALE is "On" (any case)
  std::string scaleText;       // SCALE: a scale suffix ("m", "k") or nothing
};

// A DC motor's shaft: the volts-to-speed factor the compiler reads from RPSPV, and what
// the drawing turns it by: the armature volts of the run point shown, the shaft's angle
// and the clock reading of the last drawing (all 0 when made).
struct DcMotorAnimationState : ElementAttachment {
  double rpspv = 0.0;     // revolutions per second per armature volt
  double angle = 0.0;     // degrees, 0 to 360
  double velocity = 0.0;  // armature volts
  double lastTime = 0.0;  // seconds of the clock the angle was last advanced to
  double runTime = 0.0;   // simulation time of the run point shown
  int run = -1;           // the run whose points are shown
  bool realTimeClock = false;  // lastTime is a reading of the wall clock
};

}  // namespace qv
