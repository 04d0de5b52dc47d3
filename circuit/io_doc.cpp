/*
 * Gives file-backed documents their dirty flags, saving, default names and lookup among open
 * documents. SaveToPath passes the chosen path through the virtual SetPathName and WriteToFile, so
 * a derived document supplies its own format. FindOpenDocument completes a typed name, then walks
 * the shared document list. The numbers for default names live in one static object that a
 * registered state reset sets back to 1.
 */
#include "circuit/io_doc.h"

#include <cstdio>

#include "core/file_base.h"
#include "core/history_list.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

struct NewDocumentCounters {
  int counters[4] = {1, 1, 1, 1};
};

NewDocumentCounters& Counters() {
  static NewDocumentCounters counters;
  return counters;
}

const bool kRegistered = RegisterStateReset([] { ResetNewDocumentCounters(); });


}  // namespace

CIODoc::CIODoc() { (void)kRegistered; }
CIODoc::~CIODoc() = default;

MessageId CIODoc::WriteToFile(const std::string&) { return kMsgOk; }
CIODoc* CIODoc::ReloadFromDisk() { return nullptr; }
void CIODoc::SetPathName(std::string_view path) { pathName = path; }

int CIODoc::SetDirty(int value) {
  modified = value != 0;
  // Clearing modified leaves edited as it was. Other window kinds do not gain edited here, which
  // is why MarkEdited sets it itself.
  if (value != 0 && (windowKind == kWindowSchematic || windowKind == kWindowSpiceText)) edited = true;
  return value;
}

void CIODoc::MarkEdited() {
  SetDirty(1);
  edited = true;
}

MessageId CIODoc::SaveToPath(const std::string* path) {
  const std::string target = (path && !path->empty()) ? *path : pathName;
  if (target.empty()) return kMsgOk;
  SetPathName(target);
  neverSaved = false;
  AddRecentFile(target);
  const MessageId result = WriteToFile(target);
  if (result == kMsgOk) return kMsgOk;
  // A silent result is not shown, yet the caller still gets kMsgAlreadyReported, so every failed
  // write has the same return value.
  if (!IsSilentMessage(result)) ReportMessage("E", result, target.c_str());
  return kMsgAlreadyReported;
}

void ResetNewDocumentCounters() {
  for (int& c : Counters().counters) c = 1;
}

void MakeNewDocumentName(std::string& buffer, int kind) {
  static const char* const kPatterns[4] = {"circuit%i.cir", "circuit%i.ckt", "lib%i.lbr", "mdl%i.mdl"};
  if (kind < 1 || kind > 4) return;
  char name[64];
  // The counter advances after use: the first schematic is circuit1.cir, the next circuit2.cir.
  std::snprintf(name, sizeof name, kPatterns[kind - 1], Counters().counters[kind - 1]++);
  buffer = name;
  MakeFullPath(buffer, kind <= 2 ? 0 : 1);
}

CIODoc* FindOpenDocument(std::string& buffer, std::string_view name, unsigned flags, int kind,
                         MessageId& status) {
  status = kMsgOk;
  buffer = std::string(name);
  if (buffer.empty()) {
    status = kMsgFileNotFound;
  } else if (!(flags & kFindAsGiven)) {
    if (HasFolderPart(buffer)) {
      status = ResolveFilePath(buffer, (kind == kDocKindLibrary || kind == kDocKindModel) ? 1 : 0);
    } else {
      CompleteFilePath(buffer, (kind == kDocKindLibrary || kind == kDocKindModel) ? 1 : 0);
      status = FileExists(buffer);
    }
  }
  // The list is searched even when completing the name failed, so a document whose file has gone
  // from disk is still found; the match then resets status to kMsgOk.
  if (!buffer.empty()) {
    for (CDoc* d = g_documentList.head; d; d = d->docNext) {
      auto* io = dynamic_cast<CIODoc*>(d);
      if (!io || io->pathName.empty() || !EqualNoCase(io->pathName, buffer)) continue;
      status = kMsgOk;
      if (!(flags & (kFindHidden | kFindAsGiven | kFindNoRecent))) AddRecentFile(buffer);
      return io;
    }
  }
  // With kFindAsGiven nothing was checked on disk, so kMsgOk here only says that no document has
  // the path open.
  if (status == kMsgOk) return nullptr;
  std::string subject = buffer;
  MakeUpper(subject);
  SetLastErrorText(subject);
  if (!(flags & kFindSilent)) {
    ReportMessage("PE", nullptr, status, subject.c_str());
    status = kMsgAlreadyReported;
  }
  return nullptr;
}

}  // namespace qv
