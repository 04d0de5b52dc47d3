#pragma once
// What the version 5.3 settings layout holds of the preference areas, read into (and for
// tests written from) the areas that own them now.
#include <cstdint>
#include <string>

namespace qv {

// Two number formats and a number of that version's preferences: kept, not used.
struct LegacyPreferenceFormats {
  std::string first, second;
  int number = 0;
};
LegacyPreferenceFormats& LegacyFormats();

// One font entry of that version's text styles.
struct LegacyStyleFont {
  int faceIndex = 0;
  std::uint8_t style = 0, color = 0;
  std::string faceName;
};
int LegacyStyleFontCount();
LegacyStyleFont LegacyStyleFontAt(int index);
void SetLegacyStyleFont(int index, const LegacyStyleFont& font);

// The operational options word (bit per Yes/No preference).
int LegacyOperationalOptions();
void ApplyOperationalOptions(int word);

// The five header and footer texts of text printing.
std::string LegacyHeaderText(int index);
void SetLegacyHeaderText(int index, const std::string& text);

}  // namespace qv
