/*
 * Gives the properties sheet editable rows that point straight into a document's fonts and
 * colours, and saves and restores the values behind them. A change through ColorClass::SetColour
 * takes effect in the document at once, so Cancel depends on a snapshot taken before the first
 * edit. The rows own nothing and must not outlive the document or styles they were built from.
 * Schematics and text documents are told apart by dynamic_cast, since they keep their background
 * and settings in different members.
 */
#include "editor/circuit_properties.h"

#include <string_view>

#include "core/state_registry.h"

namespace qv {
namespace {

int g_defaultUserGrid = 10;
// The variable exists for the registration it performs at start-up; the registered function puts
// the grid interval back to 10.
const bool g_registered = RegisterStateReset([] { g_defaultUserGrid = 10; });

ColorClass Font(const char* name, int prompt, int flags, FontSpec& font) { return ColorClass{name, prompt, flags, &font}; }
ColorClass Colour(const char* name, int prompt, std::uint8_t& colour) {
  return ColorClass{name, prompt, kClassHasColor, nullptr, &colour};
}

}  // namespace

// The first pointer that is set wins, in the order font, colour byte, int; a row with none reads
// as 0. SetColour uses the same order, so reading and writing reach the same value.
int ColorClass::Colour() const {
  if (font) return font->colour;
  if (colour) return *colour;
  return wideColour ? *wideColour : 0;
}

void ColorClass::SetColour(int index) {
  // Fonts and colour bytes keep only the low 8 bits, so an index above 255 would be cut down; only
  // wideColour holds the full int.
  if (font) font->colour = static_cast<std::uint8_t>(index);
  else if (colour) *colour = static_cast<std::uint8_t>(index);
  else if (wideColour) *wideColour = index;
}

std::vector<ColorClass> SchematicColorClasses(CCirDoc& document) {
  // The document's text pages, new grid texts and new attribute texts take the fonts the
  // circuit itself keeps (and its file stores); the styles' copies are only the defaults.
  std::vector<ColorClass> rows = SchematicColorClasses(document.styles);
  // Rows are found by their names, so renaming one in the overload below without changing it here
  // would leave that row editing the copy in the styles.
  for (ColorClass& row : rows) {
    const std::string_view name = row.name;
    if (name == "Text Area") row.font = &document.textFont;
    else if (name == "Default Grid Text") row.font = &document.circuit.gridTextFont;
    else if (name == "Default Attribute Text") row.font = &document.circuit.attributeFont;
  }
  return rows;
}

// The order of the rows is the order of the list. Each row holds addresses inside s, which is why
// the styles are taken by reference and not by value.
std::vector<ColorClass> SchematicColorClasses(SchematicStyles& s) {
  (void)g_registered;
  std::vector<ColorClass> rows = {
      Font("Text Area", 19157, kClassHasColor | kClassHasFont | kClassTextPageFont, s.textPageFont),
      ColorClass{"Text Area Background", 19156, kClassHasColor, nullptr, nullptr, &s.textBackgroundColor},
      Colour("Schematic Background", 19156, s.backgroundColor),
      Font("Default Grid Text", 19103, kClassHasColor | kClassHasFont, s.gridTextFont),
      Font("Title Block", 19171, kClassHasColor | kClassHasFont, s.titleBlockFont),
      Font("Text Banner", 19172, kClassHasColor | kClassHasFont, s.textBannerFont),
      Colour("Component", 19108, s.componentColor),
      Font("Default Attribute Text", 19109, kClassHasColor | kClassHasFont, s.attributeFont),
      Colour("Wire", 19111, s.wireColor),
      Colour("Digital Path", 19123, s.digitalPathColor),
      Colour("Select", 19113, s.selectColor),
      Colour("Block Select", 19114, s.blockSelectColor),
      Colour("Select Box", 19122, s.selectBoxColor),
      Font("Node Number", 19115, kClassHasColor | kClassHasFont, s.nodeNumberFont),
      Colour("Node Voltage", 19117, s.nodeVoltageColor),
      Colour("Dynamic AC Display Background", 19118, s.dynamicAcVoltageColor),
      Font("Current", 19183, kClassHasColor | kClassHasFont, s.currentFont),
      Font("Power/Condition", 19184, kClassHasColor | kClassHasFont, s.powerConditionFont),
      Font("Pin Connection", 19120, kClassHasColor | kClassHasFont, s.pinConnectionFont),
  };
  static const char* const kDigital[6] = {"Digital 0", "Digital R", "Digital F", "Digital 1", "Digital X", "Digital Z"};
  // The six digital states use consecutive prompt ids, 19148 for "Digital 0" to 19153 for "Digital
  // Z", so kDigital and digitalColors must stay in the same order.
  for (int i = 0; i < 6; ++i) rows.push_back(Colour(kDigital[i], 19148 + i, s.digitalColors[i]));
  return rows;
}

std::vector<ColorClass> TextColorClasses(CCTDoc& document) {
  std::vector<ColorClass> rows = {
      Font("Text", 19157, kClassHasColor | kClassHasFont | kClassTextPageFont, document.textFont)};
  // The background lives in a different member for each kind of document; one that is neither kind
  // gets only the "Text" row.
  if (auto* schematic = dynamic_cast<CCirDoc*>(&document))
    rows.push_back(ColorClass{"Text Background", 19156, kClassHasColor, nullptr, nullptr,
                              &schematic->styles.textBackgroundColor});
  else if (auto* text = dynamic_cast<CTxtDoc*>(&document))
    rows.push_back(ColorClass{"Text Background", 19156, kClassHasColor, nullptr, nullptr, &text->backgroundColor});
  return rows;
}

int ClampUserGrid(int value) { return value < 1 ? 1 : value > 500 ? 500 : value; }

// Returned by reference so that a caller can store a new default through it; no clamping happens
// here.
int& DefaultUserGrid() { return g_defaultUserGrid; }

// Everything is copied by value, so later edits of the document do not reach the snapshot. Fields
// that do not apply to the document's kind keep their defaults.
CircuitPropertiesSnapshot TakePropertiesSnapshot(CCTDoc& document) {
  CircuitPropertiesSnapshot s;
  if (auto* schematic = dynamic_cast<CCirDoc*>(&document)) {
    s.styles = schematic->styles;
    s.gridUser = schematic->gridUser;
    s.gridTextFont = schematic->circuit.gridTextFont;
    s.attributeFont = schematic->circuit.attributeFont;
  } else if (auto* text = dynamic_cast<CTxtDoc*>(&document)) {
    s.textBackground = text->backgroundColor;
    s.saveOptions = text->displaySettings;
  }
  s.textFont = document.textFont;
  s.spiceDialect = document.spiceDialect;
  return s;
}

// Must get the document the snapshot was taken from, or one of the same kind: a schematic given a
// text document's snapshot would receive default styles and a grid of 0. Values are assigned into
// the existing members, so font pointers held by ColorClass rows stay valid.
void RestorePropertiesSnapshot(CCTDoc& document, const CircuitPropertiesSnapshot& s) {
  if (auto* schematic = dynamic_cast<CCirDoc*>(&document)) {
    schematic->styles = s.styles;
    schematic->gridUser = s.gridUser;
    schematic->circuit.gridTextFont = s.gridTextFont;
    schematic->circuit.attributeFont = s.attributeFont;
  } else if (auto* text = dynamic_cast<CTxtDoc*>(&document)) {
    text->backgroundColor = s.textBackground;
    text->displaySettings = s.saveOptions;
  }
  document.textFont = s.textFont;
  document.spiceDialect = s.spiceDialect;
}

}  // namespace qv
