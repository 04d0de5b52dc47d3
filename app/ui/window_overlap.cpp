#include "app/ui/window_overlap.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "circuit/cct_doc.h"
#include "platform/doc_frames.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

QMdiSubWindow* FrameOf(CDoc* document) {
  if (!document || !HasDocumentWindow(document)) return nullptr;
  CMDIView* view = DocumentWindowOf(*document).mainView;
  return view ? static_cast<QMdiSubWindow*>(view->Frame()) : nullptr;
}

void Place(QMdiArea& area, QMdiSubWindow& back, QMdiSubWindow& front) {
  const QRect client = area.viewport()->rect();
  back.setGeometry(client);
  front.setGeometry(client.width() / 2, 0, client.width() - client.width() / 2, client.height() / 2);
  area.setActiveSubWindow(&front);
  front.raise();
}

}  // namespace

void OverlapAnalysisWindows(QMdiArea& area, CCTDoc& circuit) {
  auto* analysis = dynamic_cast<CG2DDoc*>(circuit.analysisDocument);
  if (!analysis) return;
  QMdiSubWindow* back = FrameOf(analysis);
  QMdiSubWindow* front = FrameOf(&circuit);
  if (!back || !front) return;
  // Probe mode keeps its own window states; otherwise both are restored first. A restored
  // maximized frame gives the area its frame back only once the event loop has run, so
  // the windows are placed then, in the client area as it is without a maximized window.
  if (!analysis->probeMode && (back->isMaximized() || front->isMaximized() || back->isMinimized() ||
                               front->isMinimized())) {
    back->showNormal();
    front->showNormal();
    QTimer::singleShot(0, &area, [&area, back = QPointer<QMdiSubWindow>(back), front = QPointer<QMdiSubWindow>(front)] {
      if (back && front) Place(area, *back, *front);
    });
  }
  Place(area, *back, *front);
}

}  // namespace qv
