#pragma once
// The component import wizard: File (which SPICE library), Suffix (optionally append a
// suffix to every subcircuit name of the file, rewriting it) and Import (a preview of what
// will be added, then the adding on Finish and the file's registration in nom.lib).
#include <string>

class QWidget;

namespace qv {

class CComponentEditorDlg;

// The library file name and the suffix, kept while the program runs.
struct ImportWizardChoices {
  std::string libraryPath;
  std::string suffix;
};
ImportWizardChoices& ImportWizardKept();

// Runs the wizard over the editor's current group; true when components were added.
bool RunImportWizard(QWidget* parent, CComponentEditorDlg& editor);

}  // namespace qv
