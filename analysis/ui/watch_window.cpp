/*
 * Lists the watch expressions of the current analysis kind with their values, and lets the user
 * edit, sort and delete them in place. The expressions live in the analysis limits, not in the
 * list: edits change that vector first, and UpdateValues then rebuilds the lines from it. Line n
 * shows expression n, and one blank line at the end takes new entries. While the code itself
 * changes the list, updating_ is set so that the list's signals are not taken for the user's
 * edits. Opening and closing carry the window's placement to and from the same limits.
 */
#include "analysis/ui/watch_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>
#include <QVBoxLayout>

#include "analysis/watch_list.h"
#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/quiet_children.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/number_format_dialog.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// Longer value texts are cut to this length before they reach the list.
constexpr std::size_t kMostValueChars = 100;
constexpr int kWatchListId = 17177;

// Set by the view's constructor, which is how OpenWatchWindow gets hold of the view that the
// document template made.
CWatchView* g_watchView = nullptr;

// Null without links, limits or an entry for the kind. It is looked up at each use and not kept,
// so the view follows the current kind.
AnalysisKindLimits* CurrentKindLimits() {
  AnalysisWindowLinks* links = AnalysisLinks();
  AnalysisLimitsData* limits = links ? links->Limits() : nullptr;
  return limits ? limits->Kind(links->Kind()) : nullptr;
}

void MarkChanged() {
  if (AnalysisWindowLinks* links = AnalysisLinks()) links->MarkCircuitChanged();
}

}  // namespace

CWatchDoc::CWatchDoc() { windowKind = kWindowWatch; }

CWatchListCtrl::CWatchListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderLabels({"Expr", "Value"});
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt's own sorting would break the match between line number and index in the expression vector.
  // A click on the header sorts the vector instead and redraws.
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::DoubleClicked);
  setUniformRowHeights(true);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(true);
  header()->setDefaultAlignment(Qt::AlignLeft);
}

void CWatchListCtrl::keyPressEvent(QKeyEvent* event) {
  QTreeWidgetItem* item = currentItem();
  const int line = item ? indexOfTopLevelItem(item) : -1;
  // While a cell is being edited, keys take the normal path; otherwise Delete or Enter would act
  // on the whole line.
  const bool editing = state() == QAbstractItemView::EditingState;
  if (!editing && line >= 0 && keyOnLine) {
    const int key = event->key();
    // Shift still counts as plain, so capitals start an edit; Ctrl and Alt combinations go to the
    // base class. Enter and Delete are taken with or without modifiers.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete ||
        (plain && !event->text().isEmpty() && event->text()[0].isPrint())) {
      keyOnLine(line, key, event->text());
      return;
    }
  }
  QTreeWidget::keyPressEvent(event);
}

// The scroll area lays out its viewport before this runs, so the columns are sized to the
// width the list really has: sized from the view's own resize, they followed the width
// the list had before, and a window opened narrow hid its Value column off the right.
void CWatchListCtrl::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  if (resized) resized();
}

CWatchView::CWatchView(CDoc& document) : CMDIView(document), list_(new CWatchListCtrl(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  SetControlId(list_, kWatchListId);
  setFocusProxy(list_);
  g_watchView = this;
  // The edit is taken once the list has closed its editor (the list changes under it).
  connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // Changes made under updating_ are the code's own, and column 1 holds computed values, so
    // neither is an edit.
    if (updating_ || column != 0) return;
    // Carries the line number and text, not the item pointer, because the item may be deleted
    // before the timer fires; the line is then looked up again. With the view as context, the call
    // is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this, line = list_->indexOfTopLevelItem(item), text = item->text(0)] {
      if (QTreeWidgetItem* edited = list_->topLevelItem(line)) EditFinished(edited, text);
    });
  });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    std::vector<std::string>* expressions = Expressions();
    if (section != 0 || !expressions) return;
    SortWatchExpressions(*expressions);
    UpdateValues(-1);
    MarkChanged();
  });
  connect(list_->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    AnalysisKindLimits* k = CurrentKindLimits();
    // Keeps a width the user dragged as a share of the viewport, so that it can be applied to a
    // window of another size. Widths set by SizeColumns arrive under updating_ and are not
    // recorded.
    if (updating_ || section != 0 || !k || list_->viewport()->width() <= 0) return;
    k->watch.exprPercentWidth = WatchExpressionPercent(size, list_->viewport()->width());
  });
  list_->resized = [this] {
    if (CMainFrame* frame = MainFrame(); frame && frame->isMinimized()) return;
    SizeColumns();
  };
  list_->keyOnLine = [this](int line, int key, const QString& text) {
    std::vector<std::string>* expressions = Expressions();
    if (!expressions) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter moves one line down and stays put on the last line.
      list_->setCurrentItem(list_->topLevelItem(std::min(line + 1, list_->topLevelItemCount() - 1)));
    } else if (key == Qt::Key_Delete) {
      // The blank line has no expression behind it, so Delete does nothing there.
      if (line < static_cast<int>(expressions->size())) RemoveExpression(line);
    } else {
      EditLine(line, text);
    }
  };
  UpdateValues(-1);
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
}

CWatchView::~CWatchView() {
  // Goes before the base destructors, which delete the list: its late signals would otherwise
  // reach a view already partly destroyed.
  QuietenChildren(this);
  if (g_watchView == this) g_watchView = nullptr;
}

std::vector<std::string>* CWatchView::Expressions() const {
  AnalysisKindLimits* k = CurrentKindLimits();
  return k ? &k->watchExpressions : nullptr;
}

int CWatchView::LineCount() const { return list_->topLevelItemCount(); }

std::string CWatchView::LineText(int line, int column) const {
  QTreeWidgetItem* item = list_->topLevelItem(line);
  return item ? item->text(column).toStdString() : std::string();
}

// A negative index redraws all lines, fits their number to the vector and restores the blank line;
// an index from 0 updates that one line. An index past the end does nothing: with 3 expressions,
// index 5 gives first 5 and last 2, so the loop is skipped.
void CWatchView::UpdateValues(int index) {
  AnalysisWindowLinks* links = AnalysisLinks();
  AnalysisKindLimits* k = CurrentKindLimits();
  if (!links || !k) return;
  // During a run the values are refreshed only while value printing is on.
  if (!links->PrintValues() && links->RunInProgress()) return;
  updating_ = true;
  const std::vector<std::string>& expressions = k->watchExpressions;
  const int count = static_cast<int>(expressions.size());
  const int first = index < 0 ? 0 : index;
  const int last = index < 0 ? count - 1 : std::min(index, count - 1);
  QTreeWidgetItem* focused = list_->currentItem();
  // Taken before lines are removed, since the current item may be among those deleted.
  const int focusedLine = focused ? list_->indexOfTopLevelItem(focused) : 0;
  for (int i = first; i <= last; ++i) {
    const std::string& expression = expressions[static_cast<std::size_t>(i)];
    std::string value = links->WatchValue(expression, k->watch.format);
    if (value.size() > kMostValueChars) value.resize(kMostValueChars);
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (!item) {
      item = new QTreeWidgetItem;
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      list_->insertTopLevelItem(i, item);
    }
    if (item->text(0) != Utf8(expression)) item->setText(0, Utf8(expression));
    if (item->text(1) != Utf8(value)) item->setText(1, Utf8(value));
  }
  if (index < 0) {
    while (list_->topLevelItemCount() > count + 1) delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
    QTreeWidgetItem* empty = list_->topLevelItem(count);
    if (!empty) {
      empty = new QTreeWidgetItem;
      empty->setFlags(empty->flags() | Qt::ItemIsEditable);
      list_->addTopLevelItem(empty);
    }
    empty->setText(0, QString());
    empty->setText(1, QString());
    list_->setCurrentItem(list_->topLevelItem(std::clamp(focusedLine, 0, count)));
  }
  updating_ = false;
}

void CWatchView::EditLine(int line, const QString& initial) {
  QTreeWidgetItem* item = list_->topLevelItem(line);
  if (!item) return;
  editingEmptyLine_ = line == LineCount() - 1;
  list_->setCurrentItem(item);
  list_->editItem(item, 0);
  MarkChanged();
  if (!initial.isEmpty())
    if (auto* editor = list_->viewport()->findChild<QLineEdit*>()) {
      // The list has already consumed the key that started the edit, so its character is put in
      // here. It replaces the old text: typing x on a line "v(1)" opens the editor with "x".
      editor->setText(initial);
      editor->setCursorPosition(static_cast<int>(initial.size()));
    }
}

void CWatchView::EditFinished(QTreeWidgetItem* item, const QString& typed) {
  std::vector<std::string>* expressions = Expressions();
  if (!expressions) return;
  const int line = list_->indexOfTopLevelItem(item);
  if (line < 0) return;
  const bool appended = line >= static_cast<int>(expressions->size());
  // When the edit is not accepted, the line gets its stored expression back, or goes blank if it
  // is the last line. updating_ keeps that restoring from being queued as another edit.
  if (!EditWatchLine(*expressions, line, typed.toStdString())) {
    updating_ = true;
    item->setText(0, line < static_cast<int>(expressions->size())
                         ? Utf8((*expressions)[static_cast<std::size_t>(line)])
                         : QString());
    updating_ = false;
    return;
  }
  MarkChanged();
  (void)appended;
  UpdateValues(-1);
  list_->setCurrentItem(list_->topLevelItem(std::min(line + 1, list_->topLevelItemCount() - 1)));
}

void CWatchView::RemoveExpression(int index) {
  std::vector<std::string>* expressions = Expressions();
  if (!expressions) return;
  MarkChanged();
  if (!RemoveWatchLine(*expressions, index)) return;
  UpdateValues(-1);
  list_->setCurrentItem(list_->topLevelItem(std::min(index, static_cast<int>(expressions->size()))));
}

void CWatchView::SizeColumns() {
  AnalysisKindLimits* k = CurrentKindLimits();
  const int width = list_->viewport()->width();
  if (!k || width <= 0) return;
  // Without the flag, resizeSection would signal sectionResized and overwrite the stored
  // percentage with one recomputed from a whole-pixel width.
  updating_ = true;
  list_->header()->resizeSection(0, WatchExpressionColumnWidth(k->watch.exprPercentWidth, width));
  updating_ = false;
}

void CWatchView::ShowProperties() {
  AnalysisKindLimits* k = CurrentKindLimits();
  if (!k) return;
  CNumberFormatDlg dialog(this, k->watch.format);
  if (dialog.DoModal() != kIdOk) return;
  UpdateValues(-1);
  MarkChanged();
}

void RegisterWatchTemplate() {
  DocumentTemplate watch;
  watch.kind = kWindowWatch;
  watch.newDocument = [] { return static_cast<CDoc*>(new CWatchDoc); };
  watch.newView = [](CDoc& d) { return static_cast<CMDIView*>(new CWatchView(d)); };
  RegisterDocumentTemplate(watch);
}

CWatchView* WatchWindow() { return g_watchView; }

void OpenWatchWindow() {
  AnalysisWindowLinks* links = AnalysisLinks();
  AnalysisKindLimits* k = CurrentKindLimits();
  if (!links || !k || g_watchView) return;
  // Must come before the document is created: the view's constructor already calls UpdateValues,
  // which would return without filling the list if a run were in progress and printing were off.
  links->SetPrintValues(true);
  CDoc* document = CreateDocumentOfKind(kWindowWatch, "Watch");
  if (!document || !g_watchView) return;
  CMDIView* view = g_watchView;
  // Probe mode keeps a placement of its own. A length of 0 means that none has been stored yet.
  WindowPlacement& stored = links->ProbeMode() ? k->watch.placementInProbe : k->watch.placement;
  if (stored.length > 0) {
    view->RestorePlacement(stored);
  } else if (CMDIFrame* frame = view->Frame(); frame && MainFrame()) {
    // The bottom left quarter of the client area.
    const QRect client = MainFrame()->MdiArea()->viewport()->rect();
    frame->showNormal();
    // A client area of 1000 by 800 gives a window 500 wide and 200 high, with its top at 600.
    frame->setGeometry(0, client.height() * 3 / 4, client.width() / 2, client.height() / 4);
  }
  g_watchView->SizeColumns();
  g_watchView->UpdateValues(-1);
}

void CloseWatchWindow(bool recordState) {
  AnalysisWindowLinks* links = AnalysisLinks();
  AnalysisKindLimits* k = CurrentKindLimits();
  // Must run before the window closes, as the placement is read from the live frame. Called with
  // no window open, it records "not shown" and leaves the stored placement alone.
  if (recordState && k && links) {
    int& shown = links->ProbeMode() ? k->watch.shownInProbe : k->watch.shown;
    WindowPlacement& placement = links->ProbeMode() ? k->watch.placementInProbe : k->watch.placement;
    shown = g_watchView ? 1 : 0;
    if (g_watchView) g_watchView->GetFramePlacement(placement);
  }
  if (!g_watchView) return;
  CDoc* document = g_watchView->Document();
  // Cleared before closing, so that code run by the closing finds no watch window and a nested
  // call ends at the check above. The document is fetched first because it is reached through this
  // pointer.
  g_watchView = nullptr;
  CloseDocument(document);
}

}  // namespace qv
