/*
 * Shows the pages of a schematic, or the text of a text window, as they will print, and lets the
 * user pick pages, scale and sheet. The handlers write page marks and scale straight into the
 * document, then ask the box for a repaint, and the paint event comes back into PaintBox. Painting
 * also yields results: the number of text sheets and the automatic percentage are known only after
 * drawing, so PaintBox ends by updating the sheet controls. schematic_ is null for a plain text
 * document, and most methods branch on that. At the end, only the scale is compared or put back.
 */
#include "app/ui/schematic_print_preview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "app/preferences.h"
#include "app/print_macros.h"
#include "app/ui/print_commands.h"
#include "app/ui/print_drawing.h"
#include "app/ui/text_print_sheet.h"
#include "circuit/cir_doc.h"
#include "core/document_list.h"
#include "core/report_message.h"
#include "editor/text_editor.h"
#include "editor/ui/circuit_properties_sheet.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/control_ids.h"
#include "platform/doc_frames.h"
#include "platform/print_jobs.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

RectValue g_schematicPreviewRect{0, 0, 0, 0};

class SchematicPreviewBox : public QWidget {
 public:
  explicit SchematicPreviewBox(CSchematicPrintPreviewDlg& dialog) : dialog_(dialog) {
    SetControlId(this, kPreviewPageBox);
    setObjectName("PageBox");
    setMinimumSize(360, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  // Skipped while a print job runs, as OnCommand is, so that no preview is drawn in the middle of
  // a job.
  void paintEvent(QPaintEvent*) override {
    if (PrintJobs().g_printJobActive) return;
    QPainter painter(this);
    dialog_.PaintBox(painter);
  }

 private:
  static constexpr int kPreviewPageBox = 460;
  CSchematicPrintPreviewDlg& dialog_;
};

QPushButton* Button(CDialog2* dialog, QLayout* layout, int id, const char* text) {
  return AddCommandButton(dialog, layout, id, text);
}

}  // namespace

// Both casts look at the same document: schematic_ enables the page marks and the scale, while
// document_ is needed to draw text sheets. The controls get their first values before the signals
// are connected, so filling them changes nothing in the document.
CSchematicPrintPreviewDlg::CSchematicPrintPreviewDlg(CMDIView& view, int page, QWidget* parent)
    : CDialog2(kSchematicPreviewTemplate, parent, &g_schematicPreviewRect), view_(view) {
  setWindowTitle("Print Preview");
  setObjectName("SchematicPrintPreview");
  schematic_ = dynamic_cast<CCirDoc*>(view.Document());
  document_ = dynamic_cast<CCTDoc*>(view.Document());
  currentPage = std::max(0, page);

  auto* layout = new QHBoxLayout(Body());
  auto* left = new QVBoxLayout;
  auto* pageGroup = new QGroupBox("Schematic Page");
  auto* pageLayout = new QVBoxLayout(pageGroup);
  pages_ = new QListWidget;
  pages_->setObjectName("Pages");
  SetControlId(pages_, kPreviewPageList);
  pageLayout->addWidget(pages_);
  auto* pageButtons = new QHBoxLayout;
  Button(this, pageButtons, kPreviewPageNext, "&Next");
  Button(this, pageButtons, kPreviewPagePrior, "&Prior");
  pageLayout->addLayout(pageButtons);
  left->addWidget(pageGroup);

  auto* sheetGroup = new QGroupBox("Sheet");
  auto* sheetLayout = new QHBoxLayout(sheetGroup);
  Button(this, sheetLayout, kPreviewSheetNext, "Next");
  Button(this, sheetLayout, kPreviewSheetPrior, "Prior");
  counter_ = new QLabel;
  SetControlId(counter_, kPreviewSheetCounter);
  sheetLayout->addWidget(counter_);
  left->addWidget(sheetGroup);

  auto* scaleGroup = new QGroupBox("Schematic Scale");
  auto* scaleLayout = new QGridLayout(scaleGroup);
  auto_ = new QRadioButton("Auto");
  SetControlId(auto_, kPreviewScaleAuto);
  user_ = new QRadioButton("User");
  SetControlId(user_, kPreviewScaleUser);
  autoPercent_ = new QLabel;
  SetControlId(autoPercent_, kPreviewAutoPercent);
  percent_ = new QLineEdit;
  SetControlId(percent_, kPreviewPercentEdit);
  percent_->setMaxLength(3);
  scaleLayout->addWidget(auto_, 0, 0);
  scaleLayout->addWidget(autoPercent_, 0, 1);
  scaleLayout->addWidget(user_, 1, 0);
  scaleLayout->addWidget(percent_, 1, 1);
  auto* apply = new QHBoxLayout;
  Button(this, apply, kIdApply, "&Apply");
  scaleLayout->addLayout(apply, 2, 0, 1, 2);
  left->addWidget(scaleGroup);

  background_ = new QCheckBox("Background");
  SetControlId(background_, kPreviewBackground);
  left->addWidget(background_);
  auto* buttons = new QGridLayout;
  auto* row1 = new QHBoxLayout;
  Button(this, row1, kIdOk, "&OK");
  Button(this, row1, kIdCancel, "&Cancel");
  auto* row2 = new QHBoxLayout;
  Button(this, row2, kPrintCommand, "&Print...");
  Button(this, row2, kPrintSetupCommand, "&Setup...");
  auto* row3 = new QHBoxLayout;
  Button(this, row3, kPreviewProperties, "Properties...");
  Button(this, row3, kIdHelp, "&Help...");
  buttons->addLayout(row1, 0, 0);
  buttons->addLayout(row2, 1, 0);
  buttons->addLayout(row3, 2, 0);
  left->addLayout(buttons);
  left->addStretch(1);
  layout->addLayout(left);
  box_ = new SchematicPreviewBox(*this);
  layout->addWidget(box_, 1);

  // Opening marks the page on screen for printing.
  if (schematic_ && currentPage < static_cast<int>(schematic_->circuit.pages.size()))
    schematic_->circuit.pages[static_cast<std::size_t>(currentPage)].print = 1;
  // The sign of printerScale holds the mode, negative for Auto and positive for User, and its size
  // is 100 divided by the percentage. At 50 percent it is 2 in User mode and -2 in Auto mode.
  if (schematic_) {
    scaleAtOpening_ = schematic_->printerScale;
    (schematic_->printerScale < 0 ? auto_ : user_)->setChecked(true);
    ShowPercent();
  }
  background_->setChecked(PrintBackgroundPreference());
  FillList();
  UpdateButtons();
  UpdateSheetControls();

  // The signal also comes when code sets a check mark; filling_ keeps such changes out of the
  // document. Marks affect whether Print is enabled, hence UpdateButtons.
  connect(pages_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_ || !schematic_) return;
    const int page = pages_->row(item);
    if (page >= 0 && page < static_cast<int>(schematic_->circuit.pages.size()))
      schematic_->circuit.pages[static_cast<std::size_t>(page)].print = item->checkState() == Qt::Checked ? 1 : 0;
    UpdateButtons();
    Repaint();
  });
  // Another page starts at its first sheet, as the old sheet number means nothing there. The sheet
  // controls follow when PaintBox has drawn the page.
  connect(pages_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    currentPage = row;
    currentSheet = 0;
    UpdateButtons();
    Repaint();
  });
  // Each switch toggles both radio buttons, and the one going off is ignored. Only the sign
  // changes, so going to Auto and back to User keeps the percentage.
  connect(auto_, &QRadioButton::toggled, this, [this](bool on) {
    if (!on || !schematic_ || filling_) return;
    schematic_->printerScale = -std::abs(schematic_->printerScale);
    UpdateSheetControls();
    Repaint();
  });
  connect(user_, &QRadioButton::toggled, this, [this](bool on) {
    if (!on || !schematic_ || filling_) return;
    schematic_->printerScale = std::abs(schematic_->printerScale);
    ShowPercent();
    UpdateSheetControls();
    Repaint();
  });
  // In Auto mode ReadPrintScale gives a negative scale, so the test for a positive one lets a
  // typed value through in User mode only. A bad entry brings no message here; ShowPercent writes
  // the stored percentage back over it.
  connect(percent_, &QLineEdit::editingFinished, this, [this] {
    if (!schematic_) return;
    double scale = 0;
    if (ReadPrintScale(scale, false) == 0 && scale > 0) {
      schematic_->printerScale = scale;
      Repaint();
    }
    ShowPercent();
  });
  // Stored and published at once rather than held until OK, so the repaint already uses the new
  // setting.
  connect(background_, &QCheckBox::toggled, this, [this](bool on) {
    Preferences().printBackground = on ? 1 : 0;
    PublishPreferences();
    Repaint();
  });
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Nine tenths of the screen's free area; without a screen the fallback gives 922 by 691.
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  resize(work.size() * 9 / 10);
}

// A document that is no schematic counts as text whatever the page number. In a schematic, a
// number outside the pages gives false.
bool CSchematicPrintPreviewDlg::PageIsText(int page) const {
  if (!schematic_) return true;
  return page >= 0 && page < static_cast<int>(schematic_->circuit.pages.size()) &&
         schematic_->circuit.pages[static_cast<std::size_t>(page)].type != kPageSchematic;
}

int CSchematicPrintPreviewDlg::PageCount() const {
  return schematic_ ? static_cast<int>(schematic_->circuit.pages.size()) : 1;
}

// A schematic's text comes from the page itself, other text from the view's active editor. An
// absent page, text or editor gives an empty string.
std::string CSchematicPrintPreviewDlg::PageText(int page) const {
  if (schematic_) {
    if (page < 0 || page >= PageCount()) return {};
    const CircuitPage& p = schematic_->circuit.pages[static_cast<std::size_t>(page)];
    return p.text ? p.text->Text() : std::string();
  }
  auto* text = dynamic_cast<CTxtView*>(&view_);
  CTxtEditWnd* editor = text ? text->ActiveEditor() : nullptr;
  return editor ? editor->Editor().Text() : std::string();
}

// filling_ must stay set through setCurrentRow as well, or the selection handler would reset the
// sheet and repaint. The page asked for is held within the list: 5 of 3 pages becomes 2, and an
// empty list gives 0.
void CSchematicPrintPreviewDlg::FillList() {
  filling_ = true;
  pages_->clear();
  if (schematic_) {
    view_.UpdateView(0);  // the pages' extents up to date
    for (const CircuitPage& page : schematic_->circuit.pages) {
      auto* item = new QListWidgetItem(Utf8(page.name), pages_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(page.print ? Qt::Checked : Qt::Unchecked);
    }
  } else {
    auto* item = new QListWidgetItem(view_.Frame() ? view_.Frame()->windowTitle() : QString("Text"), pages_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  currentPage = std::min(currentPage, std::max(0, pages_->count() - 1));
  pages_->setCurrentRow(currentPage);
  filling_ = false;
}

// Print needs at least one marked page in a schematic; a text document has no marks to test, so
// anyMarked starts out true for it.
void CSchematicPrintPreviewDlg::UpdateButtons() {
  if (auto* next = FindControl(this, kPreviewPageNext)) next->setEnabled(currentPage < PageCount() - 1);
  if (auto* prior = FindControl(this, kPreviewPagePrior)) prior->setEnabled(currentPage > 0);
  bool anyMarked = !schematic_;
  if (schematic_)
    for (const CircuitPage& page : schematic_->circuit.pages) anyMarked = anyMarked || page.print;
  if (auto* print = FindControl(this, kPrintCommand)) print->setEnabled(anyMarked);
}

// sheetCount is the count from the last text page drawn, so this is right only after PaintBox,
// which calls it last. Sheets apply to text pages and scale controls to drawn ones, so the two
// groups are never enabled together. The percentage can be typed only while the scale is positive,
// that is in User mode.
void CSchematicPrintPreviewDlg::UpdateSheetControls() {
  const bool text = PageIsText(currentPage);
  if (auto* next = FindControl(this, kPreviewSheetNext)) next->setEnabled(text && currentSheet < sheetCount - 1);
  if (auto* prior = FindControl(this, kPreviewSheetPrior)) prior->setEnabled(text && currentSheet > 0);
  counter_->setEnabled(text);
  counter_->setText(text ? QString("%1 of %2").arg(currentSheet + 1).arg(sheetCount) : QString());
  auto_->setEnabled(!text && schematic_);
  user_->setEnabled(!text && schematic_);
  autoPercent_->setEnabled(!text && schematic_);
  percent_->setEnabled(!text && schematic_ && schematic_->printerScale > 0);
  if (auto* apply = FindControl(this, kIdApply)) apply->setEnabled(!text && schematic_);
}

// A scale of 0 has no percentage and would divide by zero. The sign is dropped, so -2 and 2 both
// show 50.
void CSchematicPrintPreviewDlg::ShowPercent() {
  if (!schematic_ || schematic_->printerScale == 0) return;
  percent_->setText(QString::number(static_cast<int>(100.0 / std::abs(schematic_->printerScale))));
}

void CSchematicPrintPreviewDlg::Repaint() { box_->update(); }

// Returns 0 with the scale in out, or a nonzero value with out untouched. atoi reads leading
// digits and gives 0 for an empty edit, which the range of 1 to 600 refuses. An entry of 50 gives
// 2, or -2 while Auto is chosen. The message appears only if the caller wants it and User is
// chosen, since in Auto mode the number isn't the user's concern.
int CSchematicPrintPreviewDlg::ReadPrintScale(double& out, bool report) {
  const int percent = std::atoi(percent_->text().left(30).toLatin1().constData());
  if (percent < 1 || percent > 600) {
    if (user_->isChecked() && report) ReportMessage("DE", this, kMsgScaleRange);
    return kMsgAlreadyReported;
  }
  out = 100.0 / percent;
  if (auto_->isChecked()) out = -out;
  return 0;
}

void CSchematicPrintPreviewDlg::PaintBox(QPainter& painter) {
  const QRect area = box_->rect().adjusted(1, 1, -1, -1);
  painter.fillRect(box_->rect(), palette().window());
  QPrinter& printer = ApplicationPrinter();
  if (!PageIsText(currentPage)) {
    shownGrid = DrawSchematicSheetsInBox(*schematic_, currentPage, painter, area);
    // In Auto mode the label shows the scale worked out for this page: 0.5 reads as 200 percent.
    if (auto_->isChecked()) {
      const double d = SchematicPrintScale(*schematic_);
      if (d > 0) autoPercent_->setText(QString::number(static_cast<int>(100.0 / d)));
    }
  } else if (document_) {
    const QRect paper = PaperBoxIn(printer, area, false);
    painter.fillRect(paper, Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(paper);
    sheetCount = DrawTextSheetInBox(*document_, &view_, PageText(currentPage), painter, paper, currentSheet);
    // The count is known only after drawing, and may have shrunk with the font or paper. With
    // sheet index 4 and 3 sheets the index becomes 2, and the paper is cleared and drawn again
    // with that sheet.
    if (currentSheet >= sheetCount && sheetCount > 0) {
      currentSheet = sheetCount - 1;
      painter.fillRect(paper, Qt::white);
      sheetCount = DrawTextSheetInBox(*document_, &view_, PageText(currentPage), painter, paper, currentSheet);
    }
  }
  UpdateSheetControls();
}

void CSchematicPrintPreviewDlg::OnCommand(int id) {
  if (PrintJobs().g_printJobActive) return;
  switch (id) {
    case kPreviewPageNext:
    case kPreviewPagePrior: {
      const int page = currentPage + (id == kPreviewPageNext ? 1 : -1);
      if (page < 0 || page >= PageCount()) break;
      pages_->setCurrentRow(page);  // repaints through the selection
      break;
    }
    case kPreviewSheetNext:
    case kPreviewSheetPrior:
      // Only the lower end is held here; PaintBox brings a number past the last sheet back.
      currentSheet = std::max(0, currentSheet + (id == kPreviewSheetNext ? 1 : -1));
      Repaint();
      break;
    case kIdApply: {
      if (!schematic_) break;
      double scale = 0;
      // Unlike leaving the edit, Apply reports a number out of range, and in Auto mode it stores
      // the negative scale.
      if (ReadPrintScale(scale, true) == 0) schematic_->printerScale = scale;
      Repaint();
      break;
    }
    case kPrintSetupCommand:
      PrintSetup(this);
      // changed makes OnOK close with kIdOk even if the scale is the same, which is what has the
      // open windows redrawn.
      changed = true;
      Repaint();
      break;
    case kPrintCommand:
      PrintView(view_, this);
      Repaint();
      break;
    // A text page's font, header and footer; a schematic page's drawing properties.
    case kPreviewProperties:
      if (PageIsText(currentPage)) {
        if (document_ && RunTextPrintSheet(this, *document_)) changed = true;
      } else if (schematic_ && RunCircuitPropertiesSheet(this, *schematic_)) {
        changed = true;
      }
      Repaint();
      break;
    default: break;
  }
}

// A new scale belongs to the document and marks it edited. Other changes only set the result, and
// 0 tells the caller that nothing needs redrawing.
void CSchematicPrintPreviewDlg::OnOK() {
  if (schematic_ && schematic_->printerScale != scaleAtOpening_) {
    schematic_->MarkEdited();
    CloseDialog(kIdOk);
    return;
  }
  CloseDialog(changed ? kIdOk : 0);
}

// The handlers have been writing the scale into the document all along, so cancelling must put the
// opening value back.
void CSchematicPrintPreviewDlg::OnCancel() {
  if (schematic_) schematic_->printerScale = scaleAtOpening_;
  CloseDialog(0);
}

// A schematic opens at the page of its active pane, anything else at page 0. The inner block
// destroys the dialog before the windows are refreshed. After kIdOk the main view of every listed
// document is updated, not just the previewed one, because print setup and preferences reach
// beyond a single document.
bool ShowSchematicPrintPreview(CMDIView& view, QWidget* parent) {
  ApplyPrintOrientation(Printing().orientation);  // the box shows the paper of the next job
  int page = 0;
  if (auto* schematic = dynamic_cast<CCirView*>(&view)) page = schematic->PanePage(schematic->ActivePane());
  int result = 0;
  {
    CSchematicPrintPreviewDlg dialog(view, page, parent);
    result = dialog.DoModal();
  }
  if (result == kIdOk)
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (CMDIView* shown = FindView(d->mainView)) shown->update();
  return result == kIdOk;
}

}  // namespace qv
