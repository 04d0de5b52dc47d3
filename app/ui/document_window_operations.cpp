/*
 * Carries out a set of flag bits on the documents that have a main view, one document at a time:
 * closing first, then redrawing, showing and hiding.
 */
#include "app/ui/document_window_operations.h"

#include <vector>

#include "core/document_list.h"
#include "platform/doc_frames.h"

namespace qv {

void ApplyToAllDocumentWindows(int flags, const CMDIView* exceptWindow) {
  // The list changes while documents close: walk a copy, each still open when reached.
  std::vector<CDoc*> documents;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) documents.push_back(d);
  for (CDoc* document : documents) {
    if (!g_documentList.Contains(document) || !HasDocumentWindow(document)) continue;
    DocumentWindow& window = DocumentWindowOf(*document);
    CMDIView* view = window.mainView;
    if (!view) continue;
    // A flagged close needs both bits: 0x200 closes a document whose window flags are 0x18, as
    // 0x08 is set, but not one with 0x10. The excepted window is not spared.
    const bool close = (flags & kCloseAll) || ((flags & kCloseFlagged08) && (window.flags & 0x08)) ||
                       ((flags & kCloseFlagged10) && (window.flags & 0x10)) ||
                       ((flags & kCloseFlagged20) && (window.flags & 0x20));
    if (close) {
      CloseDocument(document);
      continue;
    }
    const bool schematic = document->windowKind == kWindowSchematic;
    if ((flags & kUpdateSchematic) && schematic) view->update();
    if (flags & kRedrawInvalidate) view->update();
    if ((flags & kRedrawNow) && view != exceptWindow) view->repaint();
    CMDIFrame* frame = view->Frame();
    if (!frame) continue;
    if (flags & kShowFrame) frame->show();
    if ((flags & kHideFrame) && view != exceptWindow) {
      // The placement is taken while the frame is still shown, before hide, and only for the two
      // circuit kinds.
      if (schematic || document->windowKind == kWindowSpiceText) view->GetFramePlacement(window.placement);
      frame->hide();
    }
  }
}

}  // namespace qv
