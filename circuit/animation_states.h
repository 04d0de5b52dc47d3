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

// A DC motor's shaft: the volts-to-speed factor the compiler reads from RPSPV, and the
// drawing's own values (all 0 when made).
struct DcMotorAnimationState : ElementAttachment {
  double rpspv = 0.0;
  double angle = 0.0;
  double velocity = 0.0;
};

}  // namespace qv
