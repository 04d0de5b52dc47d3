#pragma once
// The text object of the dynamic modes: a grid text on the schematic that says which mode
// is on, the frequency and temperature of the last run and what the drawing shows. It is
// a grid text like any other (the user can move it), marked by a flag bit of its mode.
#include <cstdint>
#include <string>

namespace qv {

class CCirDoc;

inline constexpr std::uint8_t kGridTextDynamicAc = 16;
inline constexpr std::uint8_t kGridTextDynamicDc = 32;

// The radio buttons of Dynamic AC's complex value display.
inline constexpr int kDynamicFirstMagnitude = 1447, kDynamicFirstDb = 1448, kDynamicFirstReal = 1449,
                     kDynamicFirstNone = 1450;
inline constexpr int kDynamicSecondDegrees = 1451, kDynamicSecondRadians = 1452, kDynamicSecondImaginary = 1453,
                     kDynamicSecondNone = 1454;

struct DynamicTextFacts {
  bool ac = false;
  double frequency = 0.0;  // AC: the frequency of the last run
  double temperature = 27.0;
  std::string branchLabel;  // the run's branch without the temperature
  bool voltages = false, currents = false, power = false, condition = false;
  int firstValue = kDynamicFirstMagnitude, secondValue = kDynamicSecondDegrees;
};

// The lines of the text, joined by CR LF (the last without one).
std::string DynamicModeText(const DynamicTextFacts& facts);

// Creates or updates the text of the mode that is on, when the mode's Place Text is on
// (nothing while no mode is on or the mode is being left). A text the user deleted turns
// Place Text off instead of coming back. Returns true when the drawing changed.
bool UpdateDynamicText(CCirDoc& document);
// Removes the text of either mode (its place is kept for the next time). Returns true
// when there was one.
bool RemoveDynamicText(CCirDoc& document);
// The Place Text switch of the mode on: the text is made or removed at once.
void SetDynamicPlaceText(CCirDoc& document, bool on);
// The Place Text switch of the mode on (false when no mode is on).
bool DynamicPlaceText(CCirDoc& document);
// Whether a text is the text of a dynamic mode.
bool IsDynamicText(std::uint8_t flags);

}  // namespace qv
