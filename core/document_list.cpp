/*
 * Keeps documents in doubly linked lists whose links live in the documents, so adding and removing
 * allocate nothing. The templates AddTo, ListContains and RemoveFrom serve both list types; small
 * accessors that return references to link fields choose the pair used, which lets one document
 * sit in both lists at once. The lists do not delete documents, but a dying CDoc takes itself out
 * of g_documentList.
 */
#include "core/document_list.h"

#include "core/undo_list.h"

#include <algorithm>
#include <functional>

namespace qv {

DocumentList g_documentList;

CDoc::CDoc() {
  undoList.Init();
  InitUndoList(*this, static_cast<int>(sizeof(UndoStep)), FreeUndoStep);
}

CDoc::~CDoc() {
  g_documentList.Remove(this);  // a deleted document never stays reachable
  undoList.Clear();
}

void CDoc::ClearUndoList() {
  // The current step points into the list being cleared, so both must be reset together.
  undoList.Clear();
  currentUndoStep = nullptr;
}

namespace {

// Shared linking for both lists; Next/Prev select the link pair.
template <typename Doc, typename List, typename NextOf, typename PrevOf>
Doc* AddTo(List& list, Doc* document, NextOf nextOf, PrevOf prevOf) {
  // Membership is not checked: adding a document that is already in the list would overwrite its
  // links and break the chain.
  if (!document) return nullptr;
  if (PooledListGlobals().g_listInsertMode == 1) {
    nextOf(document) = list.head;
    prevOf(document) = nullptr;
    if (list.head) prevOf(list.head) = document; else list.tail = document;
    list.head = document;
  } else {
    prevOf(document) = list.tail;
    nextOf(document) = nullptr;
    if (list.tail) nextOf(list.tail) = document; else list.head = document;
    list.tail = document;
  }
  ++list.count;
  return document;
}

template <typename Doc, typename List, typename NextOf>
bool ListContains(const List& list, const Doc* document, NextOf nextOf) {
  for (Doc* d = list.head; d; d = nextOf(d))
    if (d == document) return true;
  return false;
}

template <typename Doc, typename List, typename NextOf, typename PrevOf>
Doc* RemoveFrom(List& list, Doc* document, NextOf nextOf, PrevOf prevOf) {
  // The membership walk keeps a foreign document from disturbing head, tail and count. Null also
  // comes back after removing the last document, so the result does not tell whether anything was
  // removed.
  if (!document || !ListContains<Doc>(list, document, nextOf)) return nullptr;
  Doc* next = nextOf(document);
  Doc* prev = prevOf(document);
  if (prev) nextOf(prev) = next; else list.head = next;
  if (next) prevOf(next) = prev; else list.tail = prev;
  nextOf(document) = prevOf(document) = nullptr;
  --list.count;
  return next;
}

auto DocNext = [](CDoc* d) -> CDoc*& { return d->docNext; };
auto DocPrev = [](CDoc* d) -> CDoc*& { return d->docPrev; };
auto PlotNext = [](CPlotListDoc* d) -> CPlotListDoc*& { return d->plotNext; };
auto PlotPrev = [](CPlotListDoc* d) -> CPlotListDoc*& { return d->plotPrev; };

}  // namespace

// Resets only head, tail and count; documents that were linked keep their own link fields.
void DocumentList::Init() { *this = DocumentList{}; }
CDoc* DocumentList::Add(CDoc* document) { return AddTo(*this, document, DocNext, DocPrev); }
CDoc* DocumentList::Remove(CDoc* document) {
  return RemoveFrom(*this, document, DocNext, DocPrev);
}
bool DocumentList::Contains(const CDoc* document) const {
  return ListContains<CDoc>(*this, document, DocNext);
}

void PlotDocumentList::Init() { *this = PlotDocumentList{}; }
CPlotListDoc* PlotDocumentList::Add(CPlotListDoc* document) {
  return AddTo(*this, document, PlotNext, PlotPrev);
}
CPlotListDoc* PlotDocumentList::Remove(CPlotListDoc* document) {
  return RemoveFrom(*this, document, PlotNext, PlotPrev);
}
bool PlotDocumentList::Contains(const CPlotListDoc* document) const {
  return ListContains<CPlotListDoc>(*this, document, PlotNext);
}

MessageId PlotDocumentList::Refresh(bool visibleOnly) {
  MessageId result = kMsgOk;
  for (CPlotListDoc* d = head; d; d = d->plotNext) {
    if (!d->HasView() || (visibleOnly && !d->IsViewVisible())) continue;
    // A later 0 does not erase an earlier message, and the view is invalidated even after a
    // failure. plotNext is read afterwards, so d must stay alive and linked during these calls.
    if (MessageId r = d->Recompute()) result = r;
    d->InvalidateView();
  }
  return result;
}

}  // namespace qv
