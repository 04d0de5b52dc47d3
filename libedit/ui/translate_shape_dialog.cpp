#include "libedit/ui/translate_shape_dialog.h"

#include "circuit/ui/component_translate_dialog.h"
#include "core/paths.h"
#include "platform/file_filters.h"

namespace qv {

bool RunTranslateShapeDialog(QWidget* parent, std::string& path, int& version) {
  // The translation of a library the program ships is offered in the user's data folder.
  CCompSaveDlg dialog(parent, kTranslateShapeDialog, WritablePathOf(path), kShapeFilter);
  dialog.setObjectName("TranslateShape");
  if (dialog.DoModal() != kIdOk || dialog.fileName.empty()) return false;
  path = dialog.fileName;
  version = dialog.OlderChosen() ? kTranslateVersionQv6 : kTranslateVersionQv7;
  return true;
}

}  // namespace qv
