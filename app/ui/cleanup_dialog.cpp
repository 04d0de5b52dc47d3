/*
 * Lets the user pick types of work files, lists the files found for them and deletes the
 * highlighted ones. A change in the type list runs Rescan, which refills the file list; a change
 * in the file list runs ShowSummary. The dialog keeps no WorkFile records of its own:
 * SelectedFiles rebuilds them from the cell texts, both for the summary and for the deletion, so
 * what Rescan writes into a row must be readable there.
 */
#include "app/ui/cleanup_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/work_files.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/dialog_controls.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kTypeList = 297, kFileList = 1589, kSummary = 1590, kSelectAll = 1558, kDelete = 1561;

class CCleanupDlg : public CDialog2 {
 public:
  explicit CCleanupDlg(QWidget* parent) : CDialog2(kCleanupCommand, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("Clean Up");
    setObjectName("Cleanup");
    auto* layout = new QVBoxLayout(Body());
    types_ = new CMultiSelectListBox;
    types_->setObjectName("Types");
    SetControlId(types_, kTypeList);
    layout->addWidget(types_);
    files_ = new CRowSelectListCtrl;
    files_->setObjectName("Files");
    files_->setColumnCount(2);
    files_->setHeaderLabels({"Name", "Size"});
    files_->setRootIsDecorated(false);
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files_->setMinimumSize(MapDialogUnitsX(this, 300), MapDialogUnitsY(this, 100));
    SetControlId(files_, kFileList);
    layout->addWidget(files_);
    summary_ = new QLabel;
    summary_->setObjectName("Summary");
    SetControlId(summary_, kSummary);
    layout->addWidget(summary_);
    auto* buttons = new QHBoxLayout;
    AddCommandButton(this, buttons, kSelectAll, "Select All");
    AddCommandButton(this, buttons, kDelete, "Delete");
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdClose, "&Close");
    AddCommandButton(this, buttons, kIdHelp, "&Help..");
    layout->addLayout(buttons);
    connect(types_, &QListWidget::itemSelectionChanged, this, [this] { Rescan(); });
    connect(files_, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSummary(); });
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    const auto& names = CleanupFileTypes();
    // The type number indexes the names and also travels as item data, which Rescan reads back, so
    // a row's position need not equal its type.
    for (int type : PresentCleanupTypes()) ListAddStringWithData(types_, names[static_cast<std::size_t>(type)], type);
    // Name two thirds, size one third of the list's width.
    const int width = files_->width() - files_->verticalScrollBar()->sizeHint().width() - 3;
    files_->setColumnWidth(0, width * 2 / 3);
    files_->headerItem()->setTextAlignment(1, Qt::AlignRight);
    ShowSummary();
  }

  void OnCommand(int id) override {
    switch (id) {
      case kSelectAll: {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        types_->selectAll();
        // This scan also covers the case where every type was already selected, so that selectAll
        // changes nothing. It has to precede the selection of the files, because a scan replaces
        // the rows.
        Rescan();
        files_->selectAll();
        ShowSummary();
        QApplication::restoreOverrideCursor();
        break;
      }
      case kDelete: {
        // The selection is copied out of the rows before Rescan clears them. Scanning again,
        // instead of removing rows, makes the list show what is still found.
        DeleteWorkFiles(SelectedFiles());
        Rescan();
        break;
      }
      case kIdClose: CloseDialog(kIdCancel); break;
      default: break;
    }
  }

 private:
  void Rescan() {
    files_->setUpdatesEnabled(false);
    files_->clear();
    std::vector<int> types;
    for (QListWidgetItem* item : types_->selectedItems()) types.push_back(item->data(Qt::UserRole).toInt());
    std::vector<WorkFile> found;
    // With no type selected the scan is skipped and the list stays empty.
    if (!types.empty()) ScanCleanupFiles(types, false, found);
    for (const WorkFile& file : found) {
      auto* row = new QTreeWidgetItem(files_);
      row->setText(0, Utf8(file.path));
      // A negative size leaves the cell blank, and SelectedFiles turns a blank back into -1. Plain
      // digits without grouping, such as 1234567, keep the text readable for toLongLong.
      if (file.size >= 0) row->setText(1, QString::number(file.size));
      row->setTextAlignment(1, Qt::AlignRight);
    }
    files_->setUpdatesEnabled(true);
    ShowSummary();
  }

  std::vector<WorkFile> SelectedFiles() const {
    std::vector<WorkFile> selected;
    for (QTreeWidgetItem* item : files_->selectedItems()) {
      WorkFile file;
      file.path = item->text(0).toStdString();
      file.size = item->text(1).isEmpty() ? -1 : item->text(1).toLongLong();
      selected.push_back(file);
    }
    return selected;
  }

  void ShowSummary() { summary_->setText(Utf8(CleanupSummary(SelectedFiles()))); }

  CMultiSelectListBox* types_;
  CRowSelectListCtrl* files_;
  QLabel* summary_;
};

}  // namespace

void RunCleanupDialog(QWidget* parent) {
  CCleanupDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace qv
