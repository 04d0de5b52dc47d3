#pragma once
// What the schematic editor reads of the application: the preferences that change its
// drawing and editing (handed over by the application after every change of the
// preferences) and the services of the application it calls (installed by the engine's
// start-up).
#include <string>

#include "core/number_format.h"

namespace qv {

class CCirDoc;

struct EditorPreferences {
  bool blockSelect = true;      // "Block Select Flag": selections drawn as blocks
  bool printBackground = false;
  bool nodeHighlight = true;
  bool componentCursor = true;
  bool textIncrement = true;    // pasted node names count up
  bool nodeSnap = true;
  bool rubberBanding = false;   // wires follow a dragged selection
  int* rubberBandingSetting = nullptr;  // the saved preference the view's switch writes back
  bool selectModeAfterAction = false;  // back to Select after every mouse operation
  bool showSlider = false;      // value sliders beside parts in the dynamic modes
  bool addOpampPowerSupplies = true;     // supplies for opamps of the Boyle level
  int* opampPowerWarning = nullptr;      // "Opamp Power Warning": told when supplies are added
  int nodeHighlightColor = 10;  // the "CIR Node Highlight" colour
  NumberFormat formulaFormat;   // "FormulaFormat": the results of grid-text formulas
};
EditorPreferences& EditorPrefs();

// A title block field of a circuit with its macros expanded (field 0 to 4, page index,
// schematic page count, sheet and sheet count; sheet -1 for one title per page).
using TitleFieldExpander = std::string (*)(const CCirDoc& document, int field, int page, int pageCount, int sheet,
                                           int sheetCount);
struct EditorServices {
  TitleFieldExpander expandTitleField = nullptr;
};
EditorServices& EditorServiceTable();

}  // namespace qv
