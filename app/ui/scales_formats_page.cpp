/*
 * Builds one property page whose rows and controls depend on the plot kind, and moves values
 * between those controls and the shared preferences. Opening takes a snapshot of the preferences
 * and Show fills the controls; number formats are edited in copies that OnOK writes back along
 * with the other controls. LoadDefaults is different: it changes the preferences at once and shows
 * them again, so OnCancel has to restore the kind's records from the snapshot. HasRow, Record and
 * Format hold the choice of rows and records by kind.
 */
#include "app/ui/scales_formats_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "app/preferences.h"
#include "core/key_writers.h"
#include "platform/control_ids.h"
#include "platform/number_format_dialog.h"

namespace qv {
namespace {

const char* const kFormatRowNames[8] = {"Scale X",  "Scale Y",  "Scale Z",          "Value X",
                                        "Value Y",  "Value Z",  "Optimizer Values", "Watch Values"};
// The order must match kFormatRowNames, kScaleFormatButtons and kScaleFormatLabels, which are
// indexed by the same row; Format also counts on the three scale rows coming first and the three
// value rows next.
enum FormatRow { kRowScaleX, kRowScaleY, kRowScaleZ, kRowValueX, kRowValueY, kRowValueZ, kRowOptimizer, kRowWatch };

class ScalesAndFormatsDefaultsPage : public CPropertyPage2 {
 public:
  explicit ScalesAndFormatsDefaultsPage(int kind)
      : CPropertyPage2(kind == 5 ? 15689 : kind == 7 ? 14590 : 15687, "Scales and Formats"), kind_(kind) {
    auto* column = new QVBoxLayout(this);
    auto* formats = new QGridLayout;
    column->addLayout(formats);
    int line = 0;
    for (int row = 0; row < 8; ++row) {
      if (!HasRow(row)) continue;
      formats->addWidget(new QLabel(kFormatRowNames[row], this), line, 0);
      auto* button = new QPushButton("Format", this);
      button->setAutoDefault(false);
      SetControlId(button, kScaleFormatButtons[row]);
      formats->addWidget(button, line, 1);
      labels_[static_cast<std::size_t>(row)] = new QLabel(this);
      labels_[static_cast<std::size_t>(row)]->setMinimumWidth(150);
      SetControlId(labels_[static_cast<std::size_t>(row)], kScaleFormatLabels[row]);
      formats->addWidget(labels_[static_cast<std::size_t>(row)], line, 2);
      // The dialog works on the page's copy of the format; the preferences get it only in OnOK.
      connect(button, &QPushButton::clicked, this, [this, row] {
        CNumberFormatDlg dialog(this, edited_[static_cast<std::size_t>(row)]);
        if (dialog.DoModal() != kIdOk) return;
        SetModified();
        Describe();
      });
      ++line;
    }
    if (HasScales()) {
      auto* scales = new QGridLayout;
      column->addLayout(scales);
      auto combo = [this](int id, bool editable, std::initializer_list<const char*> items) {
        auto* box = new QComboBox(this);
        box->setEditable(editable);
        for (const char* item : items) box->addItem(item);
        SetControlId(box, id);
        connect(box, &QComboBox::currentTextChanged, this, [this] { SetModified(); });
        return box;
      };
      factorX_ = combo(kScaleFactorX, false, {"None", "Auto"});
      factorY_ = combo(kScaleFactorY, false, {"None", "Auto"});
      unitsX_ = combo(kScaleUnitsX, true, {"Auto", "None"});
      unitsY_ = combo(kScaleUnitsY, true, {"Auto", "None"});
      scales->addWidget(new QLabel("Scale Factor X", this), 0, 0);
      scales->addWidget(factorX_, 0, 1);
      scales->addWidget(new QLabel("Scale Factor Y", this), 0, 2);
      scales->addWidget(factorY_, 0, 3);
      scales->addWidget(new QLabel("Scale Units X", this), 1, 0);
      scales->addWidget(unitsX_, 1, 1);
      scales->addWidget(new QLabel("Scale Units Y", this), 1, 2);
      scales->addWidget(unitsY_, 1, 3);
      gridsX_ = new QLineEdit(this);
      gridsY_ = new QLineEdit(this);
      SetControlId(gridsX_, kStaticGridsX);
      SetControlId(gridsY_, kStaticGridsY);
      scales->addWidget(new QLabel("Auto/Static Grids X", this), 2, 0);
      scales->addWidget(gridsX_, 2, 1);
      scales->addWidget(new QLabel("Auto/Static Grids Y", this), 2, 2);
      scales->addWidget(gridsY_, 2, 3);
      // textEdited comes only from the user's typing, so the setText calls in Show and OnOK don't
      // mark the page modified.
      for (QLineEdit* edit : {gridsX_, gridsY_}) connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
      const std::pair<int, const char*> checks[5] = {{kSameYScales, "Same Y Scales for Each Plot Group"},
                                                     {kEnableScalingX, "Enable Scaling X"},
                                                     {kEnableScalingY, "Enable Scaling Y"},
                                                     {kKeepXScalesSame, "Keep X Scales the Same"},
                                                     {kStaticGrids, "Static Grids"}};
      for (int i = 0; i < 5; ++i) {
        checks_[static_cast<std::size_t>(i)] = new QCheckBox(checks[i].second, this);
        SetControlId(checks_[static_cast<std::size_t>(i)], checks[i].first);
        scales->addWidget(checks_[static_cast<std::size_t>(i)], 3 + i / 2, (i % 2) * 2, 1, 2);
        connect(checks_[static_cast<std::size_t>(i)], &QCheckBox::clicked, this, [this] { SetModified(); });
      }
    }
    auto* bottom = new QHBoxLayout;
    column->addLayout(bottom);
    // The other kinds have no slope setting; slope_ stays null for them, which Show tests.
    if (kind_ == 5 || kind_ == 7) {
      slope_ = new QComboBox(this);
      for (const char* name : SlopeUnitNames) slope_->addItem(name);
      SetControlId(slope_, kSlopeCalculation);
      bottom->addWidget(new QLabel("Slope Calculation", this));
      bottom->addWidget(slope_);
      connect(slope_, &QComboBox::activated, this, [this] { SetModified(); });
    }
    bottom->addStretch();
    auto* byDefault = new QPushButton("Default", this);
    byDefault->setAutoDefault(false);
    SetControlId(byDefault, kCommandLoadDefaults);
    bottom->addWidget(byDefault);
    connect(byDefault, &QPushButton::clicked, this, [this] { LoadDefaults(); });
    column->addStretch();
  }

  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    // The snapshot must be taken before the user can press Default, because LoadDefaults writes
    // straight into the preferences.
    found_ = Preferences();
    Show();
  }

  // Only the specifier of each edited format is stored, through SetSpec. Kind 7 has no scale
  // controls, so it ends after the slope; reading on would use null pointers.
  void OnOK() override {
    PreferenceState& p = Preferences();
    for (int row = 0; row < 8; ++row)
      if (HasRow(row)) Format(p, row)->SetSpec(edited_[static_cast<std::size_t>(row)].specifier);
    if (kind_ == 5) p.slopeUnit2D = slope_->currentIndex();
    if (kind_ == 7) p.plot3D.slopeUnit = slope_->currentIndex();
    if (!HasScales()) return;
    PlotWindowPreferences& w = Record(p);
    w.formats.scaleFactorX = factorX_->currentText().toStdString();
    w.formats.scaleFactorY = factorY_->currentText().toStdString();
    w.formats.scaleUnitsX = unitsX_->currentText().toStdString();
    w.formats.scaleUnitsY = unitsY_->currentText().toStdString();
    // Same order as the checks in the constructor and the flags in Show; the three lists must
    // change together.
    int* flags[5] = {&w.sameYScales, &w.enableXScaling, &w.enableYScaling, &w.keepXScalesSame, &w.staticGrids};
    for (int i = 0; i < 5; ++i) *flags[i] = checks_[static_cast<std::size_t>(i)]->isChecked() ? 1 : 0;
    // A grid count is taken only when it is a number from 2 to 100; the edit shows the kept count.
    for (auto [edit, count] : {std::pair{gridsX_, &w.xGrids}, std::pair{gridsY_, &w.yGrids}}) {
      bool number = false;
      const double value = edit->text().trimmed().toDouble(&number);
      // The range is tested before the fraction is dropped: 2.7 is stored as 2, while 1.5 and
      // 100.5 leave the old count.
      if (number && value >= 2 && value <= 100) *count = static_cast<int>(value);
      edit->setText(QString::number(*count));
    }
  }

  // Restores just the records that this kind's page can change, so settings made elsewhere in the
  // preferences survive a cancel. This is also what undoes a press of Default.
  void OnCancel() override {
    PreferenceState& p = Preferences();
    if (kind_ == 5) {
      p.plot2D = found_.plot2D;
      p.optimizeFormat = found_.optimizeFormat;
      p.watchFormat = found_.watchFormat;
      p.slopeUnit2D = found_.slopeUnit2D;
    } else if (kind_ == 7) {
      p.plot3D = found_.plot3D;
    } else {
      Record(p) = Record(found_);
    }
  }

  // Resets the stored preferences first and then reloads the controls from them, which drops
  // format edits not yet written by OnOK.
  void LoadDefaults() override {
    if (kind_ == 5) Restore2DPlotDefaults();
    else if (kind_ == 7) Restore3DFormats();
    else RestorePlotWindowDefaults(Record(Preferences()));
    SetModified();
    Show();
  }

 private:
  bool HasScales() const { return kind_ != 7; }
  bool HasRow(int row) const {
    if (row == kRowScaleZ || row == kRowValueZ) return kind_ == 7;
    if (row == kRowOptimizer || row == kRowWatch) return kind_ == 5;
    return true;
  }
  // Kind 5 falls through to plot2D. Kind 7 would too, so its callers branch off before coming
  // here.
  PlotWindowPreferences& Record(PreferenceState& p) const {
    return kind_ == 12 ? p.performance : kind_ == 13 ? p.fftWindow : p.plot2D;
  }
  // For kind 7 the row splits into two arrays of three: row 4 (Value Y) is value[1]. For the
  // others, the last choice takes whatever is left, valueY, so row must be one that HasRow
  // accepts.
  NumberFormat* Format(PreferenceState& p, int row) const {
    if (kind_ == 7) return row < 3 ? &p.plot3D.scale[static_cast<std::size_t>(row)] : &p.plot3D.value[static_cast<std::size_t>(row - 3)];
    if (row == kRowOptimizer) return &p.optimizeFormat;
    if (row == kRowWatch) return &p.watchFormat;
    XYFormatPair& f = Record(p).formats;
    return row == kRowScaleX ? &f.scaleX : row == kRowScaleY ? &f.scaleY : row == kRowValueX ? &f.valueX : &f.valueY;
  }
  // Refills everything from the preferences, both at opening and after LoadDefaults. The rows'
  // copies are replaced before Describe writes their labels.
  void Show() {
    PreferenceState& p = Preferences();
    for (int row = 0; row < 8; ++row)
      if (HasRow(row)) edited_[static_cast<std::size_t>(row)] = *Format(p, row);
    if (slope_) slope_->setCurrentIndex(kind_ == 5 ? p.slopeUnit2D : p.plot3D.slopeUnit);
    if (HasScales()) {
      const PlotWindowPreferences& w = Record(p);
      // The combo boxes report changes made by code as well as by the user; unblocked, filling
      // them would mark the page modified.
      const QSignalBlocker a(factorX_), b(factorY_), c(unitsX_), d(unitsY_);
      // findText gives -1 for a text not in the list; max turns that into 0, the "None" entry.
      factorX_->setCurrentIndex(std::max(factorX_->findText(QString::fromStdString(w.formats.scaleFactorX)), 0));
      factorY_->setCurrentIndex(std::max(factorY_->findText(QString::fromStdString(w.formats.scaleFactorY)), 0));
      unitsX_->setEditText(QString::fromStdString(w.formats.scaleUnitsX));
      unitsY_->setEditText(QString::fromStdString(w.formats.scaleUnitsY));
      const int flags[5] = {w.sameYScales, w.enableXScaling, w.enableYScaling, w.keepXScalesSame, w.staticGrids};
      for (int i = 0; i < 5; ++i) checks_[static_cast<std::size_t>(i)]->setChecked(flags[i] != 0);
      gridsX_->setText(QString::number(w.xGrids));
      gridsY_->setText(QString::number(w.yGrids));
    }
    Describe();
  }
  // Rows without a label are those the kind doesn't show; their entries in edited_ stay at the
  // defaults.
  void Describe() {
    for (int row = 0; row < 8; ++row)
      if (labels_[static_cast<std::size_t>(row)])
        labels_[static_cast<std::size_t>(row)]->setText(QString::fromStdString(edited_[static_cast<std::size_t>(row)].Describe()));
  }

  int kind_;
  // Working copies of the formats, indexed by FormatRow; they are separate from the preferences
  // until OnOK.
  std::array<NumberFormat, 8> edited_{};
  std::array<QLabel*, 8> labels_{};
  std::array<QCheckBox*, 5> checks_{};
  QComboBox *factorX_ = nullptr, *factorY_ = nullptr, *unitsX_ = nullptr, *unitsY_ = nullptr, *slope_ = nullptr;
  QLineEdit *gridsX_ = nullptr, *gridsY_ = nullptr;
  PreferenceState found_;
};

}  // namespace

CPropertyPage2* NewScalesAndFormatsDefaultsPage(int kind) { return new ScalesAndFormatsDefaultsPage(kind); }

}  // namespace qv
