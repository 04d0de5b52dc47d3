#pragma once
// Named text styles: a font (height, face, style bits, colour) under a name such as
// "Normal Bold". The program keeps one list; every font page offers it, and the settings
// file keeps it in its "Master Style" section. (The Style page belongs to the window layer.)
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "core/message_id.h"

namespace qv {

class SettingsFile;

struct TextStyle {
  FontSpec font;
  std::string name;
};

std::vector<TextStyle>& TextStyleList();

// The nine defaults ("Normal", "Big", "Small", ... "Hot").
void RestoreDefaultTextStyles();
int AddTextStyle(const TextStyle& style);
// Stores a style at an index, growing the list when the index is past its end.
void SetTextStyleAt(int index, const TextStyle& style);

// The value of a "Style" line: StyleName="..." (quotes removed; kept only when not empty)
// and the font items (Height, FStyle, Color, Name in quotes).
void ParseTextStyle(const std::string& value, TextStyle& style);
// The font page's style choice: 0 for "<Select Style>", else the index + 1 of the first
// style whose height, face, style bits and colour equal the font's.
int FindMatchingTextStyle(const FontSpec& font);
// The entries of a style combo box: "<Select Style>", then every style's name.
std::vector<std::string> TextStyleComboItems();

// "Style=StyleName=\"..\",Height=..,FStyle=..,Color=..,Name=\"..\"" per style; reading
// replaces the list with the section's styles.
MessageId MasterStyleSectionHandler(SettingsFile& file);

}  // namespace qv
