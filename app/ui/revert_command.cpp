/*
 * Replaces a document's edits with its file's contents by closing the document and opening the
 * file again, not by reloading in place. CanRevert guards RevertDocument, which checks the file
 * and asks the user before it closes anything, so a refusal up to there leaves the document
 * untouched. Flags and window placement are carried across to the new document.
 */
#include "app/ui/revert_command.h"

#include <filesystem>

#include "core/document_types.h"
#include "app/preferences.h"
#include "app/ui/file_commands.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/file_base.h"
#include "core/last_error.h"
#include "core/message_record.h"
#include "core/report_message.h"
#include "platform/doc_frames.h"

namespace qv {
namespace {

constexpr MessageId kMsgRevertQuestion = 13511;
constexpr int kStyleYesNoQuestion = 36;

}  // namespace

bool CanRevert(const CIODoc& document) {
  if (document.neverSaved || document.PathName().empty()) return false;
  const bool analysisCircuit =
      CurrentAnalysis().g_analysisKind != kNoAnalysis && CurrentCircuit().g_currentCircuitDoc == &document;
  return !analysisCircuit;
}

bool RevertDocument(CIODoc& document) {
  if (!CanRevert(document)) return false;
  // Path, placement and flags are copied out before CloseDocument, since nothing may be read
  // through document after it.
  const std::string path = document.PathName();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    SetLastErrorText(path);
    ReportMessage("E", kMsgFileNotFound, path.c_str());
    return false;
  }
  if (Preferences().revertWarning &&
      ReportMessage("SCE", kStyleYesNoQuestion, &Preferences().revertWarning, kMsgRevertQuestion) != kButtonYes)
    return false;
  // The window goes with the edits; the file opens again in a window of its kind, where
  // the old one was.
  WindowPlacement placement;
  CMDIView* view = HasDocumentWindow(&document) ? DocumentWindowOf(document).mainView : nullptr;
  if (view) view->GetFramePlacement(placement);
  const int flags = document.documentFlags;
  document.SetDirty(0);
  CloseDocument(&document);
  std::string name = path;
  CDoc* reopened = OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
  if (!reopened) return false;
  if (auto* io = dynamic_cast<CIODoc*>(reopened)) io->documentFlags = flags;
  // view serves here only as a sign that a placement was taken; its window went with the old
  // document.
  if (view && DocumentWindowOf(*reopened).mainView && placement.length)
    DocumentWindowOf(*reopened).mainView->RestorePlacement(placement);
  return true;
}

}  // namespace qv
