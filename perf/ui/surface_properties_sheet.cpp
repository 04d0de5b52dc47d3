/*
 * Builds and runs the property sheet of a 3D surface window. The Plot, Options and format pages
 * work straight on the window's Graph3DWindow record: OnInitDialog fills the controls and keeps a
 * copy of the record, OnOK writes control values back, and OnCancel restores the fields the page
 * edits. CG3DGetSheet then recomputes the surface from the changed record. The Color page also
 * reaches into the Options page, since a surface with cleared patches needs its isolines, and it
 * serves a second time, without that page, as the editor of the defaults for new windows.
 */
#include "perf/ui/surface_properties_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/key_writers.h"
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

constexpr int kPerformanceBox = 14621;

// The position and the last page of the sheet, kept from one sheet to the next.
PointValue g_surfaceSheetPosition{-1, -1};
// Handed to the sheet by address for an existing window; a new window's sheet gets a null pointer
// instead and so does not use it.
int g_surfaceStartPage = 0;

// Plot: Y is a performance expression over two run variables, or a curve over its own X.
class SurfacePlotPage : public CPropertyPage2 {
 public:
  explicit SurfacePlotPage(Graph3DWindow& w) : CPropertyPage2(14588, "Plot"), w_(w) {
    auto* form = new QFormLayout(this);
    what_ = new QLineEdit(this);
    form->addRow("What To Plot", WhatToPlotRow(*this, what_));
    performance_ = new QCheckBox("Performance", this);
    SetControlId(performance_, kPerformanceBox);
    form->addRow(performance_);
    // Both connections use signals that fire on user input only. Filling the controls with setText
    // and setChecked in OnInitDialog therefore does not mark the page as modified.
    connect(what_, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(performance_, &QCheckBox::clicked, this, [this] { SetModified(); });
  }
  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    // The whole record is copied, but OnCancel takes back just this page's three fields, so it
    // does not disturb what the other pages restore.
    opening_ = w_;
    performance_->setChecked(w_.performance != 0);
    // One edit serves two record fields, and the performance switch says which of them is shown.
    what_->setText(QString::fromStdString(w_.performance ? w_.spec.expression : w_.expressionText));
  }
  void OnOK() override {
    w_.performance = performance_->isChecked() ? 1 : 0;
    const std::string text = what_->text().trimmed().toStdString();
    // The text goes to the field that the box selects now, which need not be the one it was read
    // from; the other field keeps its old text.
    if (w_.performance) w_.spec.expression = text;
    else w_.expressionText = text;
  }
  void OnCancel() override {
    w_.performance = opening_.performance;
    w_.spec.expression = opening_.spec.expression;
    w_.expressionText = opening_.expressionText;
  }

 private:
  Graph3DWindow& w_;
  Graph3DWindow opening_;
  QLineEdit* what_ = nullptr;
  QCheckBox* performance_ = nullptr;
};

// Options: the title, the display switches and the patch counts.
class SurfaceOptionsPage : public CPropertyPage2 {
 public:
  SurfaceOptionsPage(Surface3DDoc& doc) : CPropertyPage2(14589, "Options"), doc_(doc), w_(doc.record) {
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    title_ = new QLineEdit(this);
    title_->setMaxLength(159);
    SetControlId(title_, kSurfaceTitle);
    autoTitle_ = new QCheckBox("Auto", this);
    SetControlId(autoTitle_, kSurfaceAutoTitle);
    titleRow->addWidget(new QLabel("Title", this));
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(autoTitle_);
    layout->addLayout(titleRow);
    auto* boxes = new QGridLayout;
    const struct {
      const char* name;
      int id;
      // A pointer to the record's member ties each box to its field, so that filling, storing and
      // restoring can run over one list. A new switch needs only a line in this table.
      int Graph3DWindow::*field;
    } kSwitches[] = {{"Contour", kSurfaceContour, &Graph3DWindow::contour},
                     {"Axes", kSurfaceAxes, &Graph3DWindow::axes},
                     {"Isolines", kSurfaceIsolines, &Graph3DWindow::isolines},
                     {"Grid", kSurfaceGrid, &Graph3DWindow::grid},
                     {"Scales", kSurfaceScales, &Graph3DWindow::scales},
                     {"Background", kSurfaceBackground, &Graph3DWindow::axisBackground},
                     {"Flash Cursor", kSurfaceFlashCursor, &Graph3DWindow::flashCursor}};
    int n = 0;
    for (const auto& s : kSwitches) {
      auto* box = new QCheckBox(s.name, this);
      SetControlId(box, s.id);
      // Four boxes to a row: box 3 ends row 0, and box 4 (Scales) starts row 1 at column 0.
      boxes->addWidget(box, n / 4, n % 4);
      switches_.push_back({box, s.field});
      connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
      ++n;
    }
    layout->addLayout(boxes);
    auto* patches = new QGroupBox("Patches", this);
    auto* form = new QFormLayout(patches);
    patchesX_ = new QLineEdit(patches);
    patchesZ_ = new QLineEdit(patches);
    SetControlId(patchesX_, kSurfacePatchesX);
    SetControlId(patchesZ_, kSurfacePatchesZ);
    form->addRow("X", patchesX_);
    form->addRow("Z", patchesZ_);
    layout->addWidget(patches);
    layout->addStretch();
    // The title is switched before the page is marked, so the edit shows at once what the new
    // setting gives.
    connect(autoTitle_, &QCheckBox::clicked, this, [this] {
      ShowTitle();
      SetModified();
    });
    for (QLineEdit* e : {title_, patchesX_, patchesZ_}) connect(e, &QLineEdit::textEdited, this, [this] { SetModified(); });
  }
  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    opening_ = w_;
    autoTitle_->setChecked(w_.settings.autoTitle != 0);
    for (auto& [box, field] : switches_) box->setChecked(w_.*field != 0);
    patchesX_->setText(QString::number(w_.patchesX));
    patchesZ_->setText(QString::number(w_.patchesZ));
    // Must follow the setting of the Auto box, which ShowTitle reads to choose the text.
    ShowTitle();
  }
  void OnOK() override {
    // A count that is not a positive number becomes 2.
    auto count = [](QLineEdit* e) {
      // atoi reads leading digits and gives 0 for text without any: "12abc" counts as 12, while
      // "abc", "0" and "-5" all end as 2.
      const int n = std::atoi(e->text().left(160).toStdString().c_str());
      return n > 0 ? n : 2;
    };
    w_.patchesX = count(patchesX_);
    w_.patchesZ = count(patchesZ_);
    for (auto& [box, field] : switches_) w_.*field = box->isChecked() ? 1 : 0;
    w_.settings.autoTitle = autoTitle_->isChecked() ? 1 : 0;
    // With Auto on the edit holds the generated title. Storing that would overwrite the user's own
    // template, which is to come back when Auto is turned off.
    if (!w_.settings.autoTitle) w_.settings.titleTemplate = title_->text().toStdString();
  }
  void OnCancel() override {
    for (auto& [box, field] : switches_) w_.*field = opening_.*field;
    w_.patchesX = opening_.patchesX;
    w_.patchesZ = opening_.patchesZ;
    w_.settings.autoTitle = opening_.settings.autoTitle;
    w_.settings.titleTemplate = opening_.settings.titleTemplate;
  }
  // The Color page chose "Clear": a surface without patch colours needs its isolines.
  void CheckIsolines() {
    // Ticks the box and leaves the record alone; the value reaches the record through OnOK. The
    // switch is found by its member pointer, so its place in the list does not matter.
    for (auto& [box, field] : switches_)
      if (field == &Graph3DWindow::isolines) box->setChecked(true);
  }

 private:
  void ShowTitle() {
    const bool automatic = autoTitle_->isChecked();
    title_->setReadOnly(automatic);
    // The manual text comes from the record, so turning Auto on and off again shows the stored
    // template and not text typed since it was last stored.
    title_->setText(QString::fromStdString(automatic ? doc_.AutomaticTitle() : w_.settings.titleTemplate));
  }
  Surface3DDoc& doc_;
  Graph3DWindow& w_;
  Graph3DWindow opening_;
  QLineEdit* title_ = nullptr;
  QCheckBox* autoTitle_ = nullptr;
  std::vector<std::pair<QCheckBox*, int Graph3DWindow::*>> switches_;
  QLineEdit* patchesX_ = nullptr;
  QLineEdit* patchesZ_ = nullptr;
};

// Scales and Formats: the scale and value formats of X, Y and Z and the slope unit.
class SurfaceFormatPage : public CPropertyPage2 {
 public:
  explicit SurfaceFormatPage(Graph3DWindow& w) : CPropertyPage2(14590, "Scales and Formats"), w_(w) {
    auto* grid = new QGridLayout(this);
    const char* axes[3] = {"X", "Y", "Z"};
    for (int kind = 0; kind < 2; ++kind) {
      grid->addWidget(new QLabel(kind == 0 ? "Scale" : "Value", this), 0, 1 + 2 * kind);
      for (int a = 0; a < 3; ++a) {
        if (kind == 0) grid->addWidget(new QLabel(axes[a], this), 1 + a, 0);
        auto* button = new QPushButton("Format", this);
        // Button ids run on from the first one, three to a kind: the value format of Z (kind 1,
        // axis 2) has 19781 + 3 + 2 = 19786.
        SetControlId(button, kSurfaceFirstFormatButton + 3 * kind + a);
        auto* label = new QLabel(this);
        // Scale descriptions 19787..19789, value descriptions 19791..19793.
        SetControlId(label, 19787 + 4 * kind + a);
        descriptions_[kind][a] = label;
        // Each kind takes two grid columns, button and description: 1 and 2 for the scales, 3 and
        // 4 for the values. Column 0 holds the axis names.
        grid->addWidget(button, 1 + a, 1 + 2 * kind);
        grid->addWidget(label, 1 + a, 2 + 2 * kind);
        connect(button, &QPushButton::clicked, this, [this, kind, a] {
          // The dialog is given the record's own format, and OnOK of this page stores no formats.
          // That is why OnCancel has to put back all six.
          CNumberFormatDlg dialog(this, Format(kind, a));
          if (dialog.DoModal() == kIdOk && dialog.changed) {
            SetModified();
            Describe();
          }
        });
      }
    }
    slope_ = new QComboBox(this);
    SetControlId(slope_, kSurfaceSlopeCombo);
    for (const char* name : SlopeUnitNames) slope_->addItem(name);
    grid->addWidget(new QLabel("Slope Calculation", this), 4, 0, 1, 2);
    grid->addWidget(slope_, 4, 2, 1, 2);
    grid->setRowStretch(5, 1);
    connect(slope_, &QComboBox::activated, this, [this] { SetModified(); });
  }
  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    opening_ = w_;
    // A stored unit outside 0..2 is brought to the nearest end, so the combo box has a choice to
    // show and OnOK an index to store.
    slope_->setCurrentIndex(std::clamp(w_.slopeCalculation, 0, 2));
    Describe();
  }
  void OnOK() override { w_.slopeCalculation = slope_->currentIndex(); }
  void OnCancel() override {
    w_.slopeCalculation = opening_.slopeCalculation;
    for (int a = 0; a < 3; ++a) {
      w_.scaleFormats[a] = opening_.scaleFormats[a];
      w_.valueFormats[a] = opening_.valueFormats[a];
    }
  }

 private:
  // Returns a reference into the record: kind 0 picks the scale formats, kind 1 the value formats.
  NumberFormat& Format(int kind, int axis) { return kind == 0 ? w_.scaleFormats[axis] : w_.valueFormats[axis]; }
  void Describe() {
    for (int kind = 0; kind < 2; ++kind)
      for (int a = 0; a < 3; ++a) descriptions_[kind][a]->setText(QString::fromStdString(Format(kind, a).Describe()));
  }
  Graph3DWindow& w_;
  Graph3DWindow opening_;
  QLabel* descriptions_[2][3] = {};
  QComboBox* slope_ = nullptr;
};

// The order matters. The defaults are exchanged with the page as a plain list of numbers without
// names, so these entries must stand in the same order as DerivedColorDefaults::surface.
std::vector<ColorEntry> SurfaceColors(Graph3DWindow& w) {
  return {FontColorEntry("Text Color", w.settings.textFont),
          FieldColorEntry("Grid Color", w.gridColor),
          FieldColorEntry("Isolines Color", w.wireGridColor),
          FieldColorEntry("X Axis Plane Color", w.backgroundX),
          FieldColorEntry("Y Axis Plane Color", w.backgroundY),
          FieldColorEntry("Z Axis Plane Color", w.backgroundZ),
          FieldColorEntry("Window Background Color", w.settings.windowBackground),
          FieldColorEntry("Select Color", w.settings.selectColor),
          FieldColorEntry("Select Box Color", w.settings.selectBoxColor)};
}

// Color: the nine colours and the patch colouring. Without an Options page the page edits
// the defaults of new 3D windows: "Default" then gives the built-in colours.
class SurfaceColorPage : public DerivedColorPage {
 public:
  SurfaceColorPage(std::vector<ColorEntry> entries, int& scheme, SurfaceOptionsPage* options)
      : DerivedColorPage(14591, "Color", std::move(entries), kDerivedColorObjects), scheme_(scheme), options_(options) {
    auto* box = new QGroupBox("Patch Color", Extras());
    auto* row = new QHBoxLayout(box);
    auto* outer = new QVBoxLayout(Extras());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    radios_ = new QButtonGroup(this);
    const char* names[6] = {"Clear", "Spectrum", "Gray", "Blue", "Red", "Green"};
    for (int i = 0; i < 6; ++i) {
      auto* r = new QRadioButton(names[i], box);
      // The button's index is also its id in the group and the number stored as the scheme: 0 is
      // Clear and 5 is Green, with control ids 6425 to 6430.
      SetControlId(r, kSurfacePatchClear + i);
      radios_->addButton(r, i);
      row->addWidget(r);
    }
    connect(radios_, &QButtonGroup::idClicked, this, [this](int id) {
      // The Options page fills its boxes from the record when it opens, which would overwrite a
      // tick made earlier. It is touched only once shown; for the other case the sheet sets the
      // isolines itself in Recompute.
      if (id == 0 && options_ && options_->shown) options_->CheckIsolines();
      SetModified();
    });
    if (options_) {
      // For a window's page the first function supplies the kept defaults and the second replaces
      // them by the page's colours. The patch scheme is not part of that list, so it is read from
      // the radio buttons and stored beside it before both are kept.
      SetDefaults([] { return std::vector<int>(DerivedColors().surface.begin(), DerivedColors().surface.end()); },
                  [this](const std::vector<int>& colours) {
                    DerivedColorDefaults& d = DerivedColors();
                    // Copies no more than the shorter of the two holds, so a list of another
                    // length cannot run past the array.
                    std::copy_n(colours.begin(), std::min(colours.size(), d.surface.size()), d.surface.begin());
                    d.surfacePatchColoring = std::max(radios_->checkedId(), 0);
                    KeepColorDefaults();
                  });
    } else {
      // Here the page edits the defaults themselves, so the values come from a freshly constructed
      // DerivedColorDefaults, and there is no function for keeping new ones.
      SetDefaults([] {
        const DerivedColorDefaults builtIn;
        return std::vector<int>(builtIn.surface.begin(), builtIn.surface.end());
      }, nullptr);
    }
  }
  void OnInitDialog() override {
    DerivedColorPage::OnInitDialog();
    opening_ = scheme_;
    if (QAbstractButton* b = radios_->button(std::clamp(scheme_, 0, 5))) b->setChecked(true);
  }
  void LoadDefaults() override {
    DerivedColorPage::LoadDefaults();
    // The scheme must come from the same place as the colours the base class has just loaded: the
    // kept defaults for a window, the built-in ones otherwise.
    const int scheme = options_ ? DerivedColors().surfacePatchColoring : DerivedColorDefaults{}.surfacePatchColoring;
    if (QAbstractButton* b = radios_->button(std::clamp(scheme, 0, 5))) b->setChecked(true);
    // Checking a radio button from code does not emit idClicked, so the isolines rule of the click
    // handler is repeated here.
    if (scheme == 0 && options_ && options_->shown) options_->CheckIsolines();
  }
  // checkedId gives -1 when no button is checked; that is stored as 0, Clear.
  void OnOK() override { scheme_ = std::max(radios_->checkedId(), 0); }
  void OnCancel() override {
    DerivedColorPage::OnCancel();
    scheme_ = opening_;
  }

 private:
  int& scheme_;
  SurfaceOptionsPage* options_;
  QButtonGroup* radios_ = nullptr;
  int opening_ = 0;
};

class CG3DGetSheet : public CPropertySheet2 {
 public:
  CG3DGetSheet(Surface3DDoc& doc, bool newWindow, QWidget* parent)
      : CPropertySheet2("Properties", &g_surfaceSheetPosition, parent, newWindow ? nullptr : &g_surfaceStartPage),
        doc_(doc),
        newWindow_(newWindow) {
    AddPage(new SurfacePlotPage(doc.record));
    // Made before the Color page, which keeps a pointer to it.
    auto* options = new SurfaceOptionsPage(doc);
    AddPage(options);
    AddPage(new SurfaceFormatPage(doc.record));
    AddPage(new SurfaceColorPage(SurfaceColors(doc.record), doc.record.colorScheme, options));
    // The font and tool bar makers may return null; the sheet then goes without that page.
    if (CPropertyPage2* font = MakeFontPage(doc.record.settings.textFont, true)) AddPage(font);
    if (CPropertyPage2* bar = MakeToolBarPage(kWindowGraph3D)) AddPage(bar);
  }
  void ApplyAllPages() override {
    CPropertySheet2::ApplyAllPages();
    // The pages have written their values to the record by now, so the computation sees all of
    // them together.
    Recompute();
  }
  void OKAllPages() override {
    CPropertySheet2::OKAllPages();
    if (result() != kIdOk) return;  // a page refused
    Recompute();
    // Noted only when the sheet ends with OK; Apply recomputes the surface without this call.
    NoteWindowChanged(doc_);
  }
  int CancelAllPages() override {
    const int r = CPropertySheet2::CancelAllPages();
    // An earlier Apply may have computed the grid from values the pages have just taken back, so
    // it is computed again. For a new window that was cancelled this is skipped.
    if (!newWindow_) doc_.Compute();
    return r;
  }

 private:
  void Recompute() {
    // A surface without patch colours is drawn by its isolines.
    if (doc_.record.colorScheme == 0) doc_.record.isolines = 1;
    doc_.Compute();
  }
  Surface3DDoc& doc_;
  bool newWindow_;
};

}  // namespace

// Passing null for the Options page is what puts the Color page into its defaults mode.
CPropertyPage2* MakeSurfaceColorDefaultsPage(std::vector<ColorEntry> entries, int& patchColoring) {
  return new SurfaceColorPage(std::move(entries), patchColoring, nullptr);
}

bool RunSurfaceProperties(Surface3DDoc& doc, bool newWindow, QWidget* parent) {
  CG3DGetSheet sheet(doc, newWindow, parent);
  return sheet.DoModal() == kIdOk;
}

}  // namespace qv
