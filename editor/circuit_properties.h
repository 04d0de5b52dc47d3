#pragma once
// The Circuit Properties sheet's data: the colour and font classes of a schematic or SPICE
// text document (each edits one colour byte or one font of the document's styles), the
// document's SPICE dialect and the bold grid interval. The sheet edits the document in
// place and keeps the values it opened with, so Cancel puts them back.
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/cir_doc.h"
#include "core/font_spec.h"

namespace qv {

inline constexpr int kClassHasColor = 1, kClassHasFont = 2, kClassTextPageFont = 64;

struct ColorClass {
  const char* name;
  int promptId;
  int flags;
  FontSpec* font = nullptr;           // classes with a font: its colour is the font's
  std::uint8_t* colour = nullptr;     // classes with a colour byte only
  int* wideColour = nullptr;          // the few colours kept as ints
  int Colour() const;
  void SetColour(int index);
};

// The classes of a schematic document, in list order.
std::vector<ColorClass> SchematicColorClasses(CCirDoc& document);
// The same classes over a set of styles (the defaults new schematics take).
std::vector<ColorClass> SchematicColorClasses(SchematicStyles& styles);
// The text area's classes ("Text", "Text Background") of a SPICE text document or of a
// schematic's text pages.
std::vector<ColorClass> TextColorClasses(CCTDoc& document);

// The six SPICE dialect choices (their ids are what the document stores).
struct SpiceTypeChoice {
  int id;
  const char* label;
};
inline constexpr SpiceTypeChoice kSpiceTypeChoices[6] = {{19601, "SPICE2G"}, {19602, "PSPICE"},  {19603, "SPICE3"},
                                                        {19604, "HSPICE"},  {19605, "Ambiguous"}, {19606, "Not Spice"}};

// "User Grids": a value below 1 becomes 1, above 500 becomes 500.
int ClampUserGrid(int value);
// The interval Set Default remembers while the program runs (10 at start).
int& DefaultUserGrid();

// What the sheet opened with, for Cancel.
struct CircuitPropertiesSnapshot {
  SchematicStyles styles;
  FontSpec textFont, gridTextFont, attributeFont;
  int spiceDialect = 0;
  int gridUser = 0;
  int textBackground = 0;  // a SPICE text's
  int saveOptions = 0;     // a SPICE text's "Save Options to File"
};
CircuitPropertiesSnapshot TakePropertiesSnapshot(CCTDoc& document);
void RestorePropertiesSnapshot(CCTDoc& document, const CircuitPropertiesSnapshot& snapshot);

}  // namespace qv
