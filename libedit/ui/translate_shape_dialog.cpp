#include "libedit/ui/translate_shape_dialog.h"

#include "circuit/ui/component_translate_dialog.h"
#include "platform/file_filters.h"

namespace qv {

bool RunTranslateShapeDialog(QWidget* parent, std::string& path, int& version) {
  CCompSaveDlg dialog(parent, kTranslateShapeDialog, path, kShapeFilter);
  dialog.setObjectName("TranslateShape");
  if (dialog.DoModal() != kIdOk || dialog.fileName.empty()) return false;
  path = dialog.fileName;
  version = dialog.OlderChosen() ? kTranslateVersionQv6 : kTranslateVersionQv7;
  return true;
}

}  // namespace qv
