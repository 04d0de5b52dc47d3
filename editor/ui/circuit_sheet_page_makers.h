#pragma once
// The Properties sheet of a circuit takes its colour-and-font page and its window tool bar
// page from the application's pages (app/ui), which sit above this folder: the application
// installs the makers at start-up. Without them the sheet shows its own colour-only page
// and no tool bar page.
#include <vector>

#include "editor/circuit_properties.h"

namespace qv {

class CPropertyPage2;

struct CircuitSheetPageMakers {
  // A "Color/Font" page over the document's classes (each row edits the document's live
  // colour or font; the page puts them back on Cancel). It opens on `rememberedRow` and
  // writes its selection there on OK. A SPICE text gives its "Save Options to File" flag,
  // which the page shows as a check box (schematics give null).
  CPropertyPage2* (*colourFont)(const std::vector<ColorClass>& classes, int& rememberedRow, int* saveOptions) = nullptr;
  // The "Tool Bar" page of the window kind's bar (1 schematic, 2 SPICE text).
  CPropertyPage2* (*toolBar)(int windowKind) = nullptr;
};
CircuitSheetPageMakers& CircuitSheetPages();

}  // namespace qv
