/*
 * Creates and closes the designer's schematic documents, through the window hooks where set and as
 * bare documents otherwise, while a shared set holds the addresses of those marked as its own.
 */
#include "filter/filter_documents.h"

#include <set>

#include "circuit/cir_doc.h"
#include "core/document_list.h"
#include "core/state_registry.h"

namespace qv {
namespace {

std::set<const CCTDoc*> g_owned;
const bool g_registered = RegisterStateReset([] { g_owned.clear(); });

}  // namespace

FilterDocumentHooks& FilterDocumentHookTable() {
  static FilterDocumentHooks hooks;
  return hooks;
}

bool IsOpenDocument(const CCTDoc* document) {
  // Only addresses are compared, so a pointer to a document that is already gone can be tested
  // too.
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (d == document) return true;
  return false;
}

CCirDoc* NewFilterSchematic(const std::string& path) {
  CCirDoc* document = nullptr;
  if (auto make = FilterDocumentHookTable().newSchematic) {
    document = make(path);
    if (!document) return nullptr;
  } else {
    document = new CCirDoc;
    g_documentList.Add(document);
  }
  document->SetPathName(path);
  g_owned.insert(document);
  return document;
}

void MarkFilterOwned(CCTDoc* document, bool owned) {
  if (!document) return;
  if (owned) g_owned.insert(document);
  else g_owned.erase(document);
}

void CloseFilterDocument(CCTDoc* document) {
  if (!document) return;
  // Erased before the open check, so a document closed elsewhere leaves no stale address in the
  // set.
  g_owned.erase(document);
  if (!IsOpenDocument(document)) return;
  document->SetDirty(0);
  if (auto close = FilterDocumentHookTable().close) close(document);
  else document->OnCloseDocument();
}

}  // namespace qv
