/*
 * Keeps the program's single list of text styles in memory and moves it to and from the settings
 * file. The list fills itself with the defaults on first access, so code here reaches it through
 * TextStyleList before touching it directly. A state reset empties it and clears the ready flag,
 * which brings the defaults back at the next access.
 */
#include "app/text_styles.h"

#include <cstdio>

#include "app/settings_file.h"
#include "core/key_writers.h"
#include "core/state_registry.h"

namespace qv {
namespace {

std::vector<TextStyle> g_styles;
// Kept apart from the list being empty, because a settings section without styles leaves a valid
// empty list that must not turn back into the defaults.
bool g_stylesReady = false;
void ResetStyles() {
  g_styles.clear();
  g_stylesReady = false;
}
const bool g_registered = RegisterStateReset(&ResetStyles);

// The numbers are narrowed to the small fields of FontSpec, and the face is stored as its index in
// the font face table, being added there when new.
TextStyle Style(const char* name, int height, int style, int color, const char* face) {
  TextStyle s;
  s.name = name;
  s.font.height = static_cast<std::int16_t>(height);
  s.font.style = static_cast<std::uint8_t>(style);
  s.font.colour = static_cast<std::uint8_t>(color);
  s.font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(face));
  return s;
}

// Takes at most one quote from each end. The second emptiness test matters for a text that is a
// single quote, which is already empty by then.
std::string Unquoted(std::string text) {
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

}  // namespace

std::vector<TextStyle>& TextStyleList() {
  (void)g_registered;
  if (!g_stylesReady) RestoreDefaultTextStyles();
  return g_styles;
}

void RestoreDefaultTextStyles() {
  g_stylesReady = true;
  g_styles = {Style("Normal", -14, 0, 0, "Arial"),
              Style("Big", -18, 0, 0, "Arial"),
              Style("Small", -10, 0, 0, "Arial"),
              Style("Normal Bold", -15, 4, 0, "Arial"),
              Style("Normal Italic", -15, 2, 0, "Arial"),
              Style("Maroon Comic", -14, 0, 1, "Comic Sans MS"),
              Style("Blue Courier", -16, 0, 12, "Courier"),
              Style("Green Sans Serif", -13, 0, 2, "MS Sans Serif"),
              Style("Hot", -14, 4, 9, "Garamond")};
}

int AddTextStyle(const TextStyle& style) {
  // Going through TextStyleList first loads the defaults if needed; with those nine in place, the
  // first added style gets index 9.
  TextStyleList().push_back(style);
  return static_cast<int>(g_styles.size()) - 1;
}

void SetTextStyleAt(int index, const TextStyle& style) {
  std::vector<TextStyle>& styles = TextStyleList();
  if (index < 0) return;
  // The gap is filled with default-made styles: storing at index 11 in a list of 9 gives 12
  // entries, with 9 and 10 unnamed.
  if (index >= static_cast<int>(styles.size())) styles.resize(static_cast<std::size_t>(index) + 1);
  styles[static_cast<std::size_t>(index)] = style;
}

void ParseTextStyle(const std::string& value, TextStyle& style) {
  const std::string name = Unquoted(GetListItemValue(value, "StyleName"));
  if (!name.empty()) style.name = name;
  ParseFontText(value, style.font, true);
}

int FindMatchingTextStyle(const FontSpec& font) {
  const std::vector<TextStyle>& styles = TextStyleList();
  // The result is one above the list index because entry 0 of the combo box is "<Select Style>"; a
  // match at index 2 returns 3.
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (styles[i].font == font) return static_cast<int>(i) + 1;
  return 0;
}

std::vector<std::string> TextStyleComboItems() {
  std::vector<std::string> items{"<Select Style>"};
  for (const TextStyle& style : TextStyleList()) items.push_back(style.name);
  return items;
}

MessageId MasterStyleSectionHandler(SettingsFile& file) {
  // Fetching the list also marks it ready, so the clear below is final and the defaults do not
  // return over what the section holds.
  std::vector<TextStyle>& styles = TextStyleList();
  if (file.Writing()) {
    const auto& faces = FontFaceTable();
    for (const TextStyle& style : styles) {
      // A face index outside the table is written as an empty name instead of reading past the
      // table's end.
      const std::string face = style.font.faceIndex < faces.size() ? faces[style.font.faceIndex] : std::string();
      file.Printf("%s=StyleName=\"%s\",Height=%d,FStyle=%d,Color=%d,Name=\"%s\"\n", "Style", style.name.c_str(),
                  style.font.height, style.font.style, style.font.colour, face.c_str());
    }
    return kMsgOk;
  }
  styles.clear();
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key != "STYLE") continue;
    // A fresh style for each line keeps items missing from one line from being inherited from the
    // line before.
    TextStyle style;
    ParseTextStyle(value, style);
    styles.push_back(style);
  }
  return file.error;
}

}  // namespace qv
