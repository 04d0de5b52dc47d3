/*
 * Turns a complex number into the one or two texts picked by a pair of display choices.
 * MakeComplexDisplayConsistent changes a pair in place and FormatComplexValue prints the pair it
 * is given without checking it, so the pair has to be made consistent first.
 */
#include "app/complex_value_display.h"

#include <algorithm>
#include <cmath>

#include "app/dynamic_mode_text.h"

namespace qv {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Text of blanks only becomes empty, which FormatComplexValue treats like a part that is not
// shown.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void MakeComplexDisplayConsistent(int& first, int& second) {
  const bool magnitude = first == kDynamicFirstMagnitude || first == kDynamicFirstDb;
  const bool phase = second == kDynamicSecondDegrees || second == kDynamicSecondRadians;
  if (magnitude && second == kDynamicSecondImaginary) second = kDynamicSecondDegrees;
  if (first == kDynamicFirstReal && phase) second = kDynamicSecondImaginary;
  // Neither rule above applies when the first choice is none, so this is the one case that would
  // show nothing at all.
  if (first == kDynamicFirstNone && second == kDynamicSecondNone) second = kDynamicSecondDegrees;
}

bool IsRealValueDisplay(bool dynamicAc, int first, int second) {
  if (!dynamicAc) return true;
  return (first == kDynamicFirstMagnitude || first == kDynamicFirstDb) && second == kDynamicSecondNone;
}

// With 3 + 4i, magnitude and degrees give 5 and about 53.13, joined by a comma. For a zero value
// the dB floor of 1e-300 gives -6000.
std::string FormatComplexValue(double re, double im, int first, int second,
                               const std::function<std::string(double)>& number) {
  std::string text;
  switch (first) {
    case kDynamicFirstMagnitude: text = Trim(number(std::hypot(re, im))); break;
    // A zero magnitude shows as a very low level rather than as minus infinity.
    case kDynamicFirstDb: text = Trim(number(20.0 * std::log10(std::max(std::hypot(re, im), 1e-300)))); break;
    case kDynamicFirstReal: text = Trim(number(re)); break;
    default: break;
  }
  std::string tail;
  switch (second) {
    case kDynamicSecondDegrees: tail = Trim(number(std::atan2(im, re) * kDegreesPerRadian)); break;
    case kDynamicSecondRadians: tail = Trim(number(std::atan2(im, re))); break;
    case kDynamicSecondImaginary: tail = Trim(number(im)); break;
    default: break;
  }
  if (!text.empty() && !tail.empty()) text += ",";
  return text + tail;
}

}  // namespace qv
