/*
 * Passes old-layout preference values to the areas that own them: text styles, the options word,
 * and the print header and footer. Values without an owner stay in g_legacy, which the registered
 * state reset empties. Callers address fonts and header texts by index.
 */
#include "app/legacy_settings_areas.h"

#include <array>

#include "app/preferences.h"
#include "app/print_macros.h"
#include "app/text_styles.h"
#include "core/key_writers.h"
#include "core/state_registry.h"

namespace qv {
namespace {

// What that version kept that has no owner now: two formats, a number and three of the
// five header texts.
struct LegacyAreas {
  LegacyPreferenceFormats formats;
  std::array<std::string, 5> headers;
};
LegacyAreas g_legacy;
void ResetLegacy() { g_legacy = LegacyAreas{}; }
const bool g_registered = RegisterStateReset(&ResetLegacy);

}  // namespace

LegacyPreferenceFormats& LegacyFormats() {
  (void)g_registered;
  return g_legacy.formats;
}

int LegacyStyleFontCount() { return static_cast<int>(TextStyleList().size()); }

// The index must be below LegacyStyleFontCount. A face index beyond the face table gives an empty
// name.
LegacyStyleFont LegacyStyleFontAt(int index) {
  const TextStyle& style = TextStyleList()[static_cast<std::size_t>(index)];
  const auto& faces = FontFaceTable();
  return LegacyStyleFont{style.font.faceIndex, style.font.style, style.font.colour,
                         style.font.faceIndex < faces.size() ? faces[style.font.faceIndex] : std::string()};
}

// The face index of the file is of another run: the face is found by its name.
void SetLegacyStyleFont(int index, const LegacyStyleFont& font) {
  std::vector<TextStyle>& styles = TextStyleList();
  // An existing style is copied first, so whatever the font entry does not carry survives; an
  // index past the end starts from a default style.
  TextStyle style = index < static_cast<int>(styles.size()) ? styles[static_cast<std::size_t>(index)] : TextStyle{};
  style.font.style = font.style;
  style.font.colour = font.color;
  style.font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(font.faceName));
  SetTextStyleAt(index, style);
}

int LegacyOperationalOptions() { return OperationalOptionsWord(); }
void ApplyOperationalOptions(int word) {
  Preferences();
  ApplyOperationalOptionsWord(word);
  PublishPreferences();
}

std::string LegacyHeaderText(int index) {
  if (index == 0) return Printing().header;
  if (index == 1) return Printing().footer;
  // Only slots 2 to 4 of the array are used, as 0 and 1 belong to printing. From 5 on the text is
  // empty, and a negative index is not allowed.
  return index < 5 ? g_legacy.headers[static_cast<std::size_t>(index)] : "";
}

void SetLegacyHeaderText(int index, const std::string& text) {
  if (index == 0) Printing().header = text;
  else if (index == 1) Printing().footer = text;
  else if (index < 5) g_legacy.headers[static_cast<std::size_t>(index)] = text;
}

}  // namespace qv
