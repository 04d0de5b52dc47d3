#pragma once
// Options > Default Properties For New Circuits: the colours, fonts and tool bars new
// schematics and SPICE texts take, the schematic's grid interval, the style of new
// graphic objects, and the scales and number formats of new plot windows. Each tab of the sheet holds a sheet
// of its own for one kind of window. The pages edit a copy of the defaults; OK makes it
// the defaults and the preferences that keep them, Cancel leaves everything as it was.
#include "circuit/cir_doc.h"
#include "platform/property_sheet.h"

namespace qv {

inline constexpr int kDefaultPropertiesCommand = 18419;
inline constexpr int kDefaultUserGridEdit = 17231;

class CPreferencesDefaultSheet : public CPropertySheet2 {
 public:
  explicit CPreferencesDefaultSheet(QWidget* parent);
  void OnInitDialog() override;
  void OKAllPages() override;

  // The defaults being edited (a schematic's styles) and the grid interval.
  SchematicStyles edited;
  int userGrid = 10;
};

// The command: runs the sheet modally, then saves the settings whatever closed it.
void RunDefaultPropertiesSheet(QWidget* parent);

}  // namespace qv
