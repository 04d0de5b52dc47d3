/*
 * Asks for an older version and a path in a modal dialog, then saves the circuit in that form; a
 * cancelled dialog, an empty path and a failed save each give false.
 */
#include "app/ui/old_version_command.h"

#include "core/document_types.h"
#include "app/ui/file_commands.h"
#include "circuit/cir_doc.h"
#include "circuit/ui/save_as_old_dialog.h"
#include "core/file_base.h"
#include "core/report_message.h"
#include "plot/old_circuit_file.h"

namespace qv {

bool RunSaveAsOldVersion(CCirDoc& document, QWidget* parent) {
  CSaveAsOldDlg dialog(parent, LastOldVersionChoice(), document.PathName());
  // The dialog gets its file prompt as a callback, which receives the current path text and
  // returns the chosen one.
  dialog.browse = [parent](const std::string& current) {
    return PromptTypedFileName(parent, current, kDocumentCircuit);
  };
  if (dialog.DoModal() != kIdOk) return false;
  if (dialog.path.empty()) {
    ReportMessage("E", kMsgMustSpecifyFileName);
    return false;
  }
  return SaveCircuitAsOldVersion(document, dialog.path, dialog.choice) == kMsgOk;
}

}  // namespace qv
