/*
 * Shows the digital paths of a circuit in a modeless list and marks the selected one on the
 * schematic. OpenShowAllPathsDialog compiles the circuit first, since the paths are listed only
 * after a successful compile, and hands the rows to the dialog, which keeps them for its lifetime.
 * Each list item carries the index of its row, and Highlight uses it to find the parts to mark and
 * the page to show. g_dialog points to the one open dialog: the constructor sets it, and the
 * destructor clears it, removes the marks and releases the circuit.
 */
#include "app/ui/show_all_paths_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/path_printing.h"
#include "circuit/cir_doc.h"
#include "editor/digital_path_marks.h"
#include "editor/ui/schematic_run_hooks.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_chooser.h"
#include "platform/control_ids.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

constexpr int kPathDialog = 333, kPathList = 1446, kCloseButton = 23, kColorButton = 31, kPrintButton = 200;

// CDialog2 gets the address of this value, so it has to outlive each single dialog.
PointValue g_pathPosition{-1, -1};
CShowAllPathsDlg* g_dialog = nullptr;

}  // namespace

CShowAllPathsDlg::CShowAllPathsDlg(CCirView& view, std::vector<DigitalPathRow> rows)
    : CDialog2(&g_pathPosition, &view), view_(view), rows_(std::move(rows)) {
  setWindowTitle("Path");
  setObjectName("PathDialog");
  // Closing deletes the dialog, which is what makes the destructor's clean-up run on close. It
  // must therefore be created with new and not on the stack.
  setAttribute(Qt::WA_DeleteOnClose);
  SetControlId(this, kPathDialog);
  auto* layout = new QVBoxLayout(Body());
  list = new QTreeWidget;
  list->setObjectName("Paths");
  list->setRootIsDecorated(false);
  list->setColumnCount(4);
  list->setHeaderLabels({"No.", "Path", "LH-Delay", "HL-Delay"});
  list->header()->setDefaultAlignment(Qt::AlignLeft);
  SetControlId(list, kPathList);
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  AddCommandButton(this, buttons, kCloseButton, "&Close");
  AddCommandButton(this, buttons, kColorButton, "Color...");
  AddCommandButton(this, buttons, kPrintButton, "Print");
  AddCommandButton(this, buttons, kIdHelp, "&Help...");
  layout->addLayout(buttons);
  resize(MapDialogUnitsX(this, 300), 320);
  setMinimumSize(MapDialogUnitsX(this, 200), 200);
  // The item is null when the list loses its current item, as on clearing, so it is tested before
  // its row index is read.
  connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!filling_ && item) Highlight(item->data(0, Qt::UserRole).toInt());
  });
  Fill();
  g_dialog = this;
}

CShowAllPathsDlg::~CShowAllPathsDlg() {
  if (g_dialog == this) g_dialog = nullptr;
  // The marks are removed before the repaint, so that the schematic is drawn without them.
  ClearDigitalPathMarks(view_.Doc());
  view_.UpdateView(0);
  ReleaseCircuitForPaths();
}

void CShowAllPathsDlg::Fill() {
  filling_ = true;
  list->clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const DigitalPathRow& row = rows_[i];
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, QString::fromStdString(PathNumberText(static_cast<int>(i))));
    item->setText(1, QString::fromLatin1(row.text.c_str()));
    item->setText(2, QString::fromStdString(PathDelayText(row.lowHigh)));
    item->setText(3, QString::fromStdString(PathDelayText(row.highLow)));
    // The index into rows_ is stored as a number, so that Highlight does not depend on the text of
    // the first column.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
  }
  filling_ = false;
  SizeColumns();
}

void CShowAllPathsDlg::SizeColumns() {
  const QFontMetrics metrics(list->font());
  const int number = metrics.horizontalAdvance("0000 ") + 8;
  const int delay = metrics.horizontalAdvance("XX-Delay") + 8;
  const int scroll = list->verticalScrollBar()->isVisible() ? list->verticalScrollBar()->width() : 0;
  list->setColumnWidth(0, number);
  // The path column takes what the three fixed columns leave. With a viewport of 500, a number
  // column of 48 and delay columns of 70 each, it gets 500 - 48 - 140 - 8 = 304, and in a narrow
  // window never less than 40.
  list->setColumnWidth(1, std::max(40, list->viewport()->width() + scroll - number - 2 * delay - scroll - 8));
  list->setColumnWidth(2, delay);
  list->setColumnWidth(3, delay);
}

void CShowAllPathsDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  SizeColumns();
}

// A row outside the list is ignored. The page changes only if MarkDigitalPath gives one and the
// active pane shows another; the repaint follows in either case, because the marks have changed.
void CShowAllPathsDlg::Highlight(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const int page = MarkDigitalPath(view_.Doc(), rows_[static_cast<std::size_t>(row)].parts);
  if (page >= 0 && page != view_.PanePage(view_.ActivePane())) view_.ShowPageInPane(view_.ActivePane(), page);
  view_.UpdateView(0);
}

void CShowAllPathsDlg::OnCommand(int id) {
  switch (id) {
    case kColorButton: {
      // The path colour from the 64 colours; the selected path is drawn again in it.
      QDialog picker(this);
      picker.setWindowTitle("Color");
      auto* layout = new QVBoxLayout(&picker);
      auto* chooser = new ColorChooser(19800, false, &picker);
      chooser->SetValue(view_.Doc().styles.digitalPathColor);
      layout->addWidget(chooser);
      auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
      connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
      connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
      layout->addWidget(buttons);
      // Any result other than Accepted leaves the colour alone. The picker lives on the stack, so
      // the chooser can still be read after the modal run has ended.
      if (RunCountedModal(picker) != QDialog::Accepted) break;
      view_.Doc().styles.digitalPathColor = static_cast<std::uint8_t>(chooser->Value());
      if (QTreeWidgetItem* item = list->currentItem()) Highlight(item->data(0, Qt::UserRole).toInt());
      break;
    }
    case kPrintButton:
      PrintPathList(this, view_.Doc().PathName(), view_.Doc().fileName, rows_, list->font());
      break;
    case kCloseButton:
    case kIdCancel: close(); break;
    default: break;
  }
}

CShowAllPathsDlg* ShowAllPathsDialog() { return g_dialog; }

void OpenShowAllPathsDialog(CCirView& view, const CircuitElement* start, const CircuitElement* end) {
  // With a dialog already open, start and end are not used: the old list comes to the front
  // unchanged. For other paths the user has to close it first.
  if (g_dialog) {
    g_dialog->raise();
    g_dialog->activateWindow();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const MessageId result = CompileCircuitForPaths(view.Doc());
  std::vector<DigitalPathRow> rows;
  if (result == kMsgOk) rows = ListDigitalPaths(start, end);
  // The cursor is restored before the result is tested, so a failed compile does not leave the
  // wait cursor behind.
  QApplication::restoreOverrideCursor();
  if (result != kMsgOk) return;
  auto* dialog = new CShowAllPathsDlg(view, std::move(rows));
  dialog->show();
}

void InstallShowAllPathsHooks(bool install) {
  RunHooksOfSchematics().showPaths = install ? OpenShowAllPathsDialog : nullptr;
  // The hook looks at g_dialog at each call, so its answer follows the dialog as it opens and
  // closes.
  WindowHooks().showAllPathsOpen = install ? std::function<bool()>([] { return g_dialog != nullptr; }) : nullptr;
}

}  // namespace qv
