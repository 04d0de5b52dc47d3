/*
 * Runs the modal sheet that edits a histogram document's record in place. The Plot page copies the
 * record when it opens, writes its fields on OK or Apply and restores them from the copy on
 * Cancel. The sheet lets the pages finish first and then recomputes the document, so the histogram
 * reflects what they wrote or put back. Colour defaults travel as plain lists of ints matched by
 * position.
 */
#include "perf/ui/histogram_properties_sheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "perf/ui/derived_color_page.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/derived_window_records.h"
#include "perf/ui/font_page_maker.h"
#include "perf/ui/what_to_plot_row.h"
#include "platform/control_ids.h"
#include "platform/number_format_dialog.h"
#include "platform/property_sheet.h"
#include "plot/derived_color_defaults.h"
#include "plot/ui/tool_bar_page_maker.h"

namespace qv {
namespace {

constexpr int kTemperatureCombo = 20501;

// Passed by address to the sheets, so both outlive a single sheet; a sheet for a new window gets
// no start page.
PointValue g_histogramSheetPosition{-1, -1};
int g_histogramStartPage = 0;

// Plot: the title, the expression measured over every run, the temperature and the format.
class HistogramPlotPage : public CPropertyPage2 {
 public:
  // w_ refers to the document's own record, so writes in OnOK and OnCancel take effect there
  // directly; the document must outlive the page.
  explicit HistogramPlotPage(HistogramDoc& doc) : CPropertyPage2(17169, "Plot"), doc_(doc), w_(doc.record) {
    auto* form = new QFormLayout(this);
    auto* titleRow = new QHBoxLayout;
    title_ = new QLineEdit(this);
    SetControlId(title_, kHistogramTitle);
    autoTitle_ = new QCheckBox("Auto", this);
    SetControlId(autoTitle_, kHistogramAutoTitle);
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(autoTitle_);
    form->addRow("Title", titleRow);
    what_ = new QLineEdit(this);
    form->addRow("What To Plot", WhatToPlotRow(*this, what_));
    temperature_ = new QSpinBox(this);
    // The number is the index of a temperature case, not a temperature in degrees.
    temperature_->setRange(0, 1000);
    SetControlId(temperature_, kTemperatureCombo);
    form->addRow("Temperature", temperature_);
    auto* formatRow = new QHBoxLayout;
    auto* format = new QPushButton("Format", this);
    SetControlId(format, kHistogramFormatButton);
    formatText_ = new QLabel(this);
    SetControlId(formatText_, kHistogramFormatText);
    formatRow->addWidget(format);
    formatRow->addWidget(formatText_, 1);
    form->addRow(formatRow);
    // The dialog works on working_, so a new format reaches the record only through OnOK.
    connect(format, &QPushButton::clicked, this, [this] {
      CNumberFormatDlg dialog(this, working_);
      if (dialog.DoModal() == kIdOk && dialog.changed) {
        SetModified();
        formatText_->setText(QString::fromStdString(working_.Describe()));
      }
    });
    connect(autoTitle_, &QCheckBox::clicked, this, [this] {
      ShowTitle();
      SetModified();
    });
    // textEdited is emitted for typing but not for setText, so filling the fields from code does
    // not mark the page modified.
    for (QLineEdit* e : {title_, what_}) connect(e, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(temperature_, &QSpinBox::valueChanged, this, [this] { SetModified(); });
  }
  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    // The copy must be taken before any page writes to the record, since OnCancel restores from it
    // even after an Apply.
    opening_ = w_;
    working_ = w_.format;
    what_->setText(QString::fromStdString(w_.spec.expression));
    // The spin box starts at 0, so a negative stored choice is shown as 0.
    temperature_->setValue(std::max(w_.spec.cases.temperatureCase, 0));
    autoTitle_->setChecked(w_.settings.autoTitle != 0);
    formatText_->setText(QString::fromStdString(working_.Describe()));
    ShowTitle();
  }
  void OnOK() override {
    w_.spec.expression = what_->text().trimmed().toStdString();
    w_.spec.cases.temperatureCase = temperature_->value();
    w_.format = working_;
    w_.settings.autoTitle = autoTitle_->isChecked() ? 1 : 0;
    // With "Auto" on, the field shows the generated title, so it is not stored and the user's own
    // template survives for when "Auto" is turned off.
    if (!w_.settings.autoTitle) w_.settings.titleTemplate = title_->text().toStdString();
  }
  // Fields are put back one by one rather than as a whole record, which leaves fonts and colours
  // to their own pages.
  void OnCancel() override {
    w_.spec = opening_.spec;
    w_.format = opening_.format;
    w_.settings.autoTitle = opening_.settings.autoTitle;
    w_.settings.titleTemplate = opening_.settings.titleTemplate;
    // The range as the page found it (Apply may have rescaled it).
    w_.gridSpacing = opening_.gridSpacing;
    w_.rangeLow = opening_.rangeLow;
    w_.rangeHigh = opening_.rangeHigh;
    w_.autoRange = opening_.autoRange;
  }

 private:
  void ShowTitle() {
    const bool automatic = autoTitle_->isChecked();
    title_->setReadOnly(automatic);
    title_->setText(QString::fromStdString(automatic ? doc_.AutomaticTitle() : w_.settings.titleTemplate));
  }
  HistogramDoc& doc_;
  MonteCarloWindow& w_;
  MonteCarloWindow opening_;
  NumberFormat working_;
  QLineEdit* title_ = nullptr;
  QCheckBox* autoTitle_ = nullptr;
  QLineEdit* what_ = nullptr;
  QSpinBox* temperature_ = nullptr;
  QLabel* formatText_ = nullptr;
};

// The order must match DerivedColors().histogram, whose eight ints are read and stored by
// position; a new entry needs a place in both.
std::vector<ColorEntry> HistogramColors(MonteCarloWindow& w) {
  return {FontColorEntry("Font Color", w.settings.textFont),
          FieldColorEntry("Grid Color", w.gridColor),
          FieldColorEntry("Bar Front Color", w.foreColor),
          FieldColorEntry("Bar Top/Side Color", w.shadowColor),
          FieldColorEntry("Graph Background Color", w.backgroundColor),
          FieldColorEntry("Window Background Color", w.settings.windowBackground),
          FieldColorEntry("Select Color", w.settings.selectColor),
          FieldColorEntry("Select Box Color", w.settings.selectBoxColor)};
}

class CMCGetSheet : public CPropertySheet2 {
 public:
  CMCGetSheet(HistogramDoc& doc, bool newWindow, QWidget* parent)
      : CPropertySheet2("Properties", &g_histogramSheetPosition, parent, newWindow ? nullptr : &g_histogramStartPage),
        doc_(doc),
        newWindow_(newWindow) {
    AddPage(new HistogramPlotPage(doc));
    // The size list is disabled because Draw sets the pixel size from the window width. Without an
    // installed maker the sheet has no such page.
    if (CPropertyPage2* font = MakeFontPage(doc.record.settings.textFont, false)) AddPage(font);
    auto* colours = new DerivedColorPage(17175, "Color", HistogramColors(doc.record), kHistogramColorObjects);
    colours->SetDefaults([] { return std::vector<int>(DerivedColors().histogram.begin(), DerivedColors().histogram.end()); },
                         [](const std::vector<int>& chosen) {
                           std::array<int, 8>& d = DerivedColors().histogram;
                           // Copying the smaller of the two sizes keeps a longer list from
                           // overrunning the array; a shorter one leaves the remaining defaults as
                           // they were.
                           std::copy_n(chosen.begin(), std::min(chosen.size(), d.size()), d.begin());
                           KeepColorDefaults();
                         });
    AddPage(colours);
    if (CPropertyPage2* bar = MakeToolBarPage(kWindowHistogram)) AddPage(bar);
  }
  void ApplyAllPages() override {
    // The pages must write the record first, or Compute would work on the old settings.
    CPropertySheet2::ApplyAllPages();
    doc_.Compute();
  }
  void OKAllPages() override {
    CPropertySheet2::OKAllPages();
    // The base class may return without the sheet being accepted; then nothing is recomputed and
    // the circuit is not marked changed.
    if (result() != kIdOk) return;
    doc_.Compute();
    NoteWindowChanged(doc_);
  }
  int CancelAllPages() override {
    const int r = CPropertySheet2::CancelAllPages();
    // An earlier Apply may have computed with values that Cancel has just undone, so an existing
    // window is computed again.
    if (!newWindow_) doc_.Compute();
    return r;
  }

 private:
  HistogramDoc& doc_;
  bool newWindow_;
};

}  // namespace

// Here the defaults are those of a freshly constructed DerivedColorDefaults, not the user's
// current ones, and the null second argument means there is no function for storing new ones.
CPropertyPage2* MakeHistogramColorDefaultsPage(std::vector<ColorEntry> entries) {
  auto* page = new DerivedColorPage(17175, "Color", std::move(entries), kHistogramColorObjects);
  page->SetDefaults([] {
    const DerivedColorDefaults builtIn;
    return std::vector<int>(builtIn.histogram.begin(), builtIn.histogram.end());
  }, nullptr);
  return page;
}

bool RunHistogramProperties(HistogramDoc& doc, bool newWindow, QWidget* parent) {
  CMCGetSheet sheet(doc, newWindow, parent);
  return sheet.DoModal() == kIdOk;
}

}  // namespace qv
