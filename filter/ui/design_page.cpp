// The Design page: type, response and mode, the requirements of the chosen type and
// mode, the order each response needs, a sketch of the tolerance scheme and the stages.
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <utility>

#include "filter/auto_macro_name.h"
#include "filter/band_transforms.h"
#include "filter/filter_design.h"
#include "filter/stage_writers.h"
#include "filter/ui/filter_sheet.h"
#include "platform/control_ids.h"
#include "platform/dialog_controls.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

// Control ids run in blocks: type t has the button 16200 + t, response r the button 16205 + r and
// the order label 16210 + r. The five types take 16200 to 16204, so a sixth would collide with the
// first response.
constexpr int kTypeFirst = 16200, kResponseFirst = 16205, kOrderFirst = 16210, kMode1 = 16292, kMode2 = 16293;
constexpr int kStageList = 16180;
constexpr double kHuge = 1e20;
constexpr double kButterworthRipple = 3.0103;

// One edit of a requirements group: the field of the requirements it sets and the range
// a typed value must meet (an integer field for the orders).
struct SpecField {
  int id;
  const char* label;
  double min, max;
  // Just one of the two accessors is set in the tables below. ReadControls and ShowValues test
  // integer first and otherwise call real without a null check, so a field must never have both
  // null.
  double* (*real)(FilterRequirements&);
  int* (*integer)(FilterRequirements&);
  bool ripple;
};

// Each macro yields two initialisers, an accessor and a nullptr, filling real and integer together
// so that the ripple flag after it lands in its place. The lambdas capture nothing, which lets
// them convert to plain function pointers.
#define QV_REAL(member) [](FilterRequirements& s) { return &s.member; }, nullptr
#define QV_INT(member) nullptr, [](FilterRequirements& s) { return &s.member; }

// The fields of a Mode 1 block of the requirements, ids from `first` on: a low-pass or
// high-pass block has edges, a bandpass or notch block a centre and widths.
#define QV_BLOCK_REAL(field) [](FilterRequirements& s) { return &(s.*kBlock).field; }, nullptr
// The block is a template argument because the lambdas could use a function parameter only by
// capturing it, and would then no longer convert to function pointers. Ids count up from first:
// with 16240 the ripple edit is 16241 and the stopband frequency 16244.
template <EdgeMode1Block FilterRequirements::*kBlock>
std::vector<SpecField> EdgeMode1Fields(int first) {
  return {{first, "Passband Gain (dB)", -100, 100, QV_BLOCK_REAL(gain), false},
          {first + 1, "Passband Ripple (R) dB", 0.001, 10, QV_BLOCK_REAL(ripple), true},
          {first + 2, "Passband (Fc) Hz", 1e-6, kHuge, QV_BLOCK_REAL(passband), false},
          {first + 3, "Stopband Atten. (A) dB", 0, 200, QV_BLOCK_REAL(attenuation), false},
          {first + 4, "Stopband (Fs) Hz", 1e-6, kHuge, QV_BLOCK_REAL(stopband), false}};
}
// The ripple sits at first + 2 here, not first + 1: 16252 for bandpass and 16262 for notch.
// UpdateVisibility and OnResponseClicked spell these ids out, so moving a row means changing them
// there too.
template <BandMode1Block FilterRequirements::*kBlock>
std::vector<SpecField> BandMode1Fields(int first) {
  return {{first, "Center Freq. (Fc) Hz", -kHuge, kHuge, QV_BLOCK_REAL(center), false},
          {first + 1, "Passband Gain (dB)", -100, 100, QV_BLOCK_REAL(gain), false},
          {first + 2, "Passband Ripple (R) dB", 0.001, 10, QV_BLOCK_REAL(ripple), true},
          {first + 3, "Passband (PB) Hz", 1e-6, kHuge, QV_BLOCK_REAL(passband), false},
          {first + 4, "Stopband Atten. (A) dB", 0, 200, QV_BLOCK_REAL(attenuation), false},
          {first + 5, "Stopband (SB) Hz", 1e-6, kHuge, QV_BLOCK_REAL(stopband), false}};
}
#undef QV_BLOCK_REAL

struct SpecGroup {
  const char* name;
  std::vector<SpecField> fields;
};

// Built on the first call and returned by reference, so callers share the same elements.
// ReadControls relies on this when it compares a group's address, and UpdateVisibility when it
// derives a field's index from its address.
const std::vector<SpecGroup>& SpecGroups() {
  static const std::vector<SpecGroup> groups = {
      {"Low-Pass Mode 1", EdgeMode1Fields<&FilterRequirements::lowPassMode1>(16240)},
      {"High-Pass Mode 1", EdgeMode1Fields<&FilterRequirements::highPassMode1>(16270)},
      {"Bandpass Mode 1", BandMode1Fields<&FilterRequirements::bandPassMode1>(16250)},
      {"Notch Mode 1", BandMode1Fields<&FilterRequirements::notchMode1>(16260)},
      {"Low-Pass/High-Pass Mode 2",
       {{16220, "Gain (dB)", -100, 100, QV_REAL(lowHighMode2.gain), false},
        {16221, "Passband Frequency Hz", 1e-6, kHuge, QV_REAL(lowHighMode2.cutoff), false},
        {16222, "Ripple dB", 0.001, 10, QV_REAL(lowHighMode2.ripple), true},
        {16223, "Order", 2, 50, QV_INT(lowHighMode2.order), false},
        {16224, "Steepness Factor", 1.001, 100, QV_REAL(lowHighMode2.steepness), false}}},
      {"Bandpass/Notch Mode 2",
       {{16230, "Gain (dB)", -100, 100, QV_REAL(bandNotchMode2.gain), false},
        {16231, "Center Frequency Hz", 1e-6, kHuge, QV_REAL(bandNotchMode2.center), false},
        {16232, "Ripple dB", 0.001, 10, QV_REAL(bandNotchMode2.ripple), true},
        {16233, "Order", 2, 50, QV_INT(bandNotchMode2.order), false},
        {16234, "Q", 0.001, 1e6, QV_REAL(bandNotchMode2.q), false},
        {16235, "Steepness Factor", 1.001, 100, QV_REAL(bandNotchMode2.steepness), false}}},
      {"Delay Mode 2",
       {{16280, "Gain (dB)", -100, 100, QV_REAL(delayMode2.gain), false},
        {16281, "Order", 2, 50, QV_INT(delayMode2.order), false},
        {16282, "Delay (s)", 1e-16, 1e6, QV_REAL(delayMode2.delay), false},
        {16283, "Steepness Factor", 1.001, 100, QV_REAL(delayMode2.steepness), false}}},
  };
  return groups;
}

// Positions in SpecGroups() and, since Build makes one widget per group in the same order, in
// groups_ too. A new group needs the same place in the table and in this enum.
enum GroupIndex { kGroupLow1, kGroupHigh1, kGroupBand1, kGroupNotch1, kGroupLowHigh2, kGroupBandNotch2, kGroupDelay };

const char* const kTypeNames[] = {"Low-Pass", "High-Pass", "Bandpass", "Notch", "Delay"};
const char* const kResponseNames[] = {"Butterworth", "Chebyshev", "Bessel", "Elliptic", "Inverse Chebyshev"};

// Is the Steepness Factor field of a Mode 2 group.
bool IsSteepness(int id) { return id == 16224 || id == 16235 || id == 16283; }

// The Mode 1 tolerance scheme of a low-pass or high-pass, as a corridor the response
// passes through (the picture's details are free).
QPixmap DrawSketch(int type, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(QColor(240, 240, 240));
  QPainter p(&pixmap);
  // The frame takes three quarters of the height and leaves the rest for the frequency labels. For
  // the 150 by 100 label made in Build it measures 142 by 75 from (4, 4), so its bottom is at 79
  // and a subscript drawn 17 lower still fits, at 96.
  const QRect frame(4, 4, size.width() - 8, size.height() * 3 / 4);
  p.fillRect(frame, Qt::white);
  p.drawRect(frame);
  auto at = [&](double fx, double fy) {
    return QPointF(frame.left() + fx * frame.width(), frame.top() + fy * frame.height());
  };
  // The outline follows the upper limit from left to right and returns along the lower one, with
  // fractions growing downwards. For low-pass the upper limit drops from 1/8 to 6/8 at 10/15 and
  // the lower one from 3/8 to the bottom at 5/15; the response may fall anywhere between.
  QPolygonF corridor;
  if (type == kFilterLowPass)
    corridor << at(0, 1. / 8) << at(10. / 15, 1. / 8) << at(10. / 15, 6. / 8) << at(1, 6. / 8) << at(1, 1)
             << at(5. / 15, 1) << at(5. / 15, 3. / 8) << at(0, 3. / 8);
  else if (type == kFilterHighPass)
    corridor << at(0, 6. / 8) << at(5. / 15, 6. / 8) << at(5. / 15, 1. / 8) << at(1, 1. / 8) << at(1, 3. / 8)
             << at(10. / 15, 3. / 8) << at(10. / 15, 1) << at(0, 1);
  else  // bandpass and notch: pass band between the stop bands (or the reverse)
    corridor << at(0, 4. / 5) << at(2. / 8, 4. / 5) << at(2. / 8, 1. / 5) << at(6. / 8, 1. / 5) << at(6. / 8, 4. / 5)
             << at(1, 4. / 5) << at(1, 1) << at(5. / 8, 1) << at(5. / 8, 2. / 5) << at(3. / 8, 2. / 5)
             << at(3. / 8, 1) << at(0, 1);
  p.setBrush(QColor(200, 220, 255));
  p.drawPolygon(corridor);
  p.setBrush(Qt::NoBrush);
  QFont label = ProgramFont("Arial");
  label.setPointSize(8);
  p.setFont(label);
  // A line with a head at each end: the extent of a band or level the field gives.
  auto doubleArrow = [&](QPointF from, QPointF to) {
    p.drawLine(from, to);
    // The floor of 1 on the length avoids a division by zero when both ends coincide. Each head
    // has its tip on an end of the line and its base 4 pixels inside, so the heads of a line
    // shorter than 8 pixels overlap.
    const QPointF along = (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
    const QPointF across(-along.y(), along.x());
    for (const auto& [tip, back] : {std::pair{from, along}, std::pair{to, -along}}) {
      const QPointF base = tip + back * 4;
      p.drawPolygon(QPolygonF{tip, base + across * 2.5, base - across * 2.5});
    }
  };
  // "F" with its subscript under a tick at the frame's bottom, and a dotted line up the
  // band edge.
  auto tick = [&](double fx, const char* subscript) {
    const QPointF bottom = at(fx, 1);
    p.save();
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawLine(at(fx, 0), bottom);
    p.restore();
    p.drawLine(bottom, bottom + QPointF(0, 4));
    p.drawText(bottom + QPointF(-5, 15), "F");
    QFont small = ProgramFont("Arial");
    small.setPointSize(6);
    p.save();
    p.setFont(small);
    p.drawText(bottom + QPointF(1, 17), subscript);
    p.restore();
  };
  p.setBrush(Qt::black);
  if (type == kFilterLowPass || type == kFilterHighPass) {
    const bool low = type == kFilterLowPass;
    tick(5. / 15, low ? "c" : "s");
    tick(10. / 15, low ? "s" : "c");
    // The ripple band beside the passband edge, the attenuation at the outer edge.
    const double rippleX = low ? 10. / 15 + 0.03 : 5. / 15 - 0.03;
    doubleArrow(at(rippleX, 1. / 8), at(rippleX, 3. / 8));
    p.drawText(at(rippleX, 2. / 8) + QPointF(low ? 3 : -10, 4), "R");
    const double attenuationX = low ? 1 - 0.04 : 0.04;
    doubleArrow(at(attenuationX, 1. / 8), at(attenuationX, 6. / 8));
    p.drawText(at(attenuationX, 4. / 8) + QPointF(low ? -10 : 3, 4), "A");
  } else {
    const bool band = type == kFilterBandpass;
    tick(0.5, "c");
    doubleArrow(at(2. / 8, 0.08), at(6. / 8, 0.08));
    p.drawText(at(0.5, 0.08) + QPointF(-6, -2), band ? "SB" : "PB");
    doubleArrow(at(3. / 8, 0.3), at(5. / 8, 0.3));
    p.drawText(at(0.5, 0.3) + QPointF(-6, -2), band ? "PB" : "SB");
    doubleArrow(at(0.96, 1. / 5), at(0.96, 4. / 5));
    p.drawText(at(0.96, 3. / 5) + QPointF(-10, 4), "A");
    doubleArrow(at(5. / 8 + 0.03, 1. / 5), at(5. / 8 + 0.03, 2. / 5));
    p.drawText(at(5. / 8 + 0.03, 1.5 / 5) + QPointF(3, 4), "R");
  }
  return pixmap;
}

// Set while a handler recalculates. UpdateVisibility hides and disables edits, and one that loses
// the focus can emit editingFinished, which would start a second recalculation inside the first. A
// handler that sets the flag must clear it, or the page stops recalculating.
bool g_recalculating = false;

}  // namespace

FilterDesignPage::FilterDesignPage(CFilterSheet& sheet) : CPropertyPage2(16101, "Design"), sheet_(sheet) { Build(); }

QLineEdit* FilterDesignPage::Edit(int id) const { return FindControlAs<QLineEdit>(this, id); }

// Makes the controls of all types and modes at once; OnInitDialog fills them later. The button
// group ids equal the type and response values and the mode numbers 1 and 2, so checkedId can go
// into the requirements without conversion.
void FilterDesignPage::Build() {
  auto* layout = new QGridLayout(this);
  auto* typeBox = new QGroupBox("Type", this);
  auto* typeLayout = new QGridLayout(typeBox);
  types_ = new QButtonGroup(this);
  for (int t = 0; t < kFilterTypeCount; ++t) {
    auto* b = new QRadioButton(kTypeNames[t], typeBox);
    SetControlId(b, kTypeFirst + t);
    types_->addButton(b, t);
    typeLayout->addWidget(b, t, 0);
  }
  sketch_ = new QLabel(typeBox);
  SetControlId(sketch_, 16199);
  sketch_->setFixedSize(150, 100);
  typeLayout->addWidget(sketch_, 0, 1, kFilterTypeCount, 1);
  layout->addWidget(typeBox, 0, 0);

  auto* responseBox = new QGroupBox("Response", this);
  auto* responseLayout = new QGridLayout(responseBox);
  responses_ = new QButtonGroup(this);
  for (int r = 0; r < kFilterResponseCount; ++r) {
    auto* b = new QRadioButton(kResponseNames[r], responseBox);
    SetControlId(b, kResponseFirst + r);
    responses_->addButton(b, r);
    responseLayout->addWidget(b, r, 0);
    orders_[static_cast<std::size_t>(r)] = new QLabel(responseBox);
    SetControlId(orders_[static_cast<std::size_t>(r)], kOrderFirst + r);
    responseLayout->addWidget(orders_[static_cast<std::size_t>(r)], r, 1);
  }
  layout->addWidget(responseBox, 0, 1);

  auto* specBox = new QGroupBox("Specifications", this);
  auto* specLayout = new QGridLayout(specBox);
  modes_ = new QButtonGroup(this);
  auto* mode1 = new QRadioButton("Mode 1", specBox);
  auto* mode2 = new QRadioButton("Mode 2", specBox);
  SetControlId(mode1, kMode1);
  SetControlId(mode2, kMode2);
  modes_->addButton(mode1, 1);
  modes_->addButton(mode2, 2);
  specLayout->addWidget(mode1, 0, 0);
  specLayout->addWidget(mode2, 0, 1);
  for (const SpecGroup& g : SpecGroups()) {
    auto* group = new QWidget(specBox);
    group->setObjectName(g.name);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const SpecField& f : g.fields) {
      auto* label = new QLabel(f.label, group);
      auto* edit = new QLineEdit(group);
      SetControlId(edit, f.id);
      label->setBuddy(edit);
      grid->addWidget(label, row, 0);
      grid->addWidget(edit, row++, 1);
      connect(edit, &QLineEdit::editingFinished, this, [this, edit] { OnEditFinished(edit); });
    }
    // The groups share one grid cell and lie on top of each other until UpdateVisibility shows a
    // single one. The hidden edits still exist, which lets ReadControls and ShowValues walk the
    // table without regard to the current type.
    specLayout->addWidget(group, 1, 0, 1, 2);
    groups_.push_back(group);
  }
  layout->addWidget(specBox, 1, 0);

  auto* stageBox = new QGroupBox("Poles and Zeros", this);
  auto* stageLayout = new QGridLayout(stageBox);
  stageList = new FilterStageList(sheet_, -1, -1, 1, 2, 3, {"Stage", "F0", "Q0", "FN"});
  SetControlId(stageList, kStageList);
  stageLayout->addWidget(stageList, 0, 0);
  layout->addWidget(stageBox, 1, 1);

  // idClicked comes from a click and not from setChecked, so ShowChoices and UpdateVisibility can
  // check buttons without running these handlers.
  connect(types_, &QButtonGroup::idClicked, this, [this](int t) { OnTypeClicked(t); });
  connect(responses_, &QButtonGroup::idClicked, this, [this](int r) { OnResponseClicked(r); });
  connect(modes_, &QButtonGroup::idClicked, this, [this](int m) { OnModeClicked(m); });
}

void FilterDesignPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  if (QLineEdit* order = Edit(16281)) {
    order->setText("2");
    order->setEnabled(false);
  }
  ShowChoices();
  ShowValues();
  UpdateVisibility();
  Recalculate(true);
}

// Takes over the last values of the controls before the macro name is built. The final design is
// not run here but in RunFilterDesigner, once the sheet has closed with OK.
void FilterDesignPage::OnOK() {
  ReadControls();
  CFilterDesigner& d = sheet_.Designer();
  BuildAutoMacroName(d);
  sheet_.CloseResponseWindows();
  d.CloseOpenedDocument();
}

void FilterDesignPage::OnCancel() { sheet_.CloseResponseWindows(); }

// Copies the edits of hidden groups as well as the visible one, so ShowValues must have filled
// them before the first call. A checkedId of -1 leaves the stored type or response alone. Type and
// response come first because they decide which specMode entry is written and whether the ripple
// edits are read.
void FilterDesignPage::ReadControls() {
  FilterRequirements& s = sheet_.Designer().spec;
  const int type = types_->checkedId();
  if (type >= 0 && (sheet_.Active() || type != kFilterDelay)) {
    s.filterType = type;
    s.typeText = kTypeNames[type];
  }
  const int response = responses_->checkedId();
  if (response >= 0) {
    s.response = response;
    s.responseText = kResponseNames[response];
  }
  // Each type keeps its own mode, and the entry written is that of the type just stored. Whoever
  // changes the type must therefore check the matching mode button beforehand, as OnTypeClicked
  // does.
  s.specMode[s.filterType] = modes_->checkedId() == 1 ? 1 : 2;
  for (const SpecGroup& g : SpecGroups()) {
    if (!sheet_.Active() && &g == &SpecGroups()[kGroupDelay]) continue;
    for (const SpecField& f : g.fields) {
      if (f.ripple && s.response == kResponseButterworth) continue;  // the fixed 3 dB corner
      if (f.id == 16281) continue;                                     // shown only
      if (f.integer) ReadDlgItemIntInRange(this, *f.integer(s), f.id, static_cast<int>(f.min), static_cast<int>(f.max));
      else ReadDlgItemDoubleInRange(this, *f.real(s), f.id, f.min, f.max);
    }
  }
}

void FilterDesignPage::ShowValues() {
  FilterRequirements& s = sheet_.Designer().spec;
  for (const SpecGroup& g : SpecGroups())
    for (const SpecField& f : g.fields) {
      // Butterworth shows the fixed ripple in the edit only; the stored ripple stays as it was.
      // For the other real fields, 16 significant digits show 0.1 as 0.1, where 17 would give
      // 0.10000000000000001.
      if (f.ripple && s.response == kResponseButterworth) SetDlgItemText(this, f.id, "3.0103");
      else if (f.integer) SetDlgItemText(this, f.id, std::to_string(*f.integer(s)));
      else SetDlgItemText(this, f.id, FormatToString("%.16g", *f.real(s)));
    }
  (void)kButterworthRipple;
}

// Checks the buttons from the requirements. A type or response out of range is shown as the first
// one, while a mode other than 1 or 2 is also corrected to 1 in the requirements. The passive
// sheet loses Delay and three of the responses.
void FilterDesignPage::ShowChoices() {
  FilterRequirements& s = sheet_.Designer().spec;
  const int type = s.filterType >= 0 && s.filterType < kFilterTypeCount ? s.filterType : 0;
  types_->button(type)->setChecked(true);
  sheet_.typeCaption = kTypeNames[type];
  const int response = s.response >= 0 && s.response < kFilterResponseCount ? s.response : 0;
  responses_->button(response)->setChecked(true);
  if (!sheet_.Active()) {
    for (int r : {kResponseBessel, kResponseElliptic, kResponseInverseChebyshev}) {
      responses_->button(r)->hide();
      orders_[static_cast<std::size_t>(r)]->hide();
    }
    types_->button(kFilterDelay)->hide();
  }
  if (s.specMode[type] != 1 && s.specMode[type] != 2) s.specMode[type] = 1;
  modes_->button(s.specMode[type])->setChecked(true);
}

// Finds each order by running the design once per response with orderOnly set and reading
// designOrder; Bessel has the fixed text 2. The runs use the live designer, so response, orderOnly
// and designOrder must be put back, or the next DesignFilter would work on the last response
// tried.
void FilterDesignPage::ShowOrders() {
  CFilterDesigner& d = sheet_.Designer();
  const int response = d.spec.response;
  const int designOrder = d.designOrder;
  const int offered = sheet_.Active() ? kFilterResponseCount : 2;
  for (int r = 0; r < offered; ++r) {
    if (r == kResponseBessel) {
      orders_[static_cast<std::size_t>(r)]->setText("2");
      continue;
    }
    d.spec.response = r;
    d.orderOnly = 1;
    DesignFilter(d, false);
    orders_[static_cast<std::size_t>(r)]->setText(QString::number(d.designOrder));
  }
  d.spec.response = response;
  d.orderOnly = 0;
  d.designOrder = designOrder;
}

// Takes type and mode from the requirements but the response from its buttons, which ReadControls
// may not have stored yet. The click and edit handlers call it before Recalculate, so that a
// choice it corrects here is the one ReadControls then stores.
void FilterDesignPage::UpdateVisibility() {
  CFilterDesigner& d = sheet_.Designer();
  const int type = d.spec.filterType;
  const int mode = d.spec.specMode[type];
  const bool delay = types_->checkedId() == kFilterDelay;
  int shown = kGroupLow1;
  if (mode == 1) shown = type == kFilterHighPass ? kGroupHigh1 : type == kFilterBandpass ? kGroupBand1
                         : type == kFilterNotch   ? kGroupNotch1
                                                  : kGroupLow1;
  else if (type == kFilterBandpass || type == kFilterNotch) shown = kGroupBandNotch2;
  else shown = delay ? kGroupDelay : kGroupLowHigh2;
  for (std::size_t g = 0; g < groups_.size(); ++g) groups_[g]->setVisible(static_cast<int>(g) == shown);
  const bool elliptic = responses_->checkedId() == kResponseElliptic;
  for (const SpecField& f : SpecGroups()[static_cast<std::size_t>(shown)].fields)
    if (IsSteepness(f.id)) {
      Edit(f.id)->setVisible(elliptic && mode == 2);
      // The label has no id, so it is found by position: Build makes one label per field, and the
      // two indexes agree. For 16224, the fifth field of its group, the index is 4.
      if (QWidget* label = groups_[static_cast<std::size_t>(shown)]->findChildren<QLabel*>().value(
              static_cast<int>(&f - &SpecGroups()[static_cast<std::size_t>(shown)].fields[0])))
        label->setVisible(elliptic && mode == 2);
    }
  // Delay excludes Mode 1, Elliptic and Inverse Chebyshev, while Bessel is offered for Delay
  // alone. A checked choice that the type excludes is replaced before its button is disabled, so
  // no disabled button stays checked.
  if (delay) {
    modes_->button(2)->setChecked(true);
    const int r = responses_->checkedId();
    if (r == kResponseElliptic || r == kResponseInverseChebyshev) responses_->button(kResponseButterworth)->setChecked(true);
  } else if (responses_->checkedId() == kResponseBessel) {
    responses_->button(kResponseButterworth)->setChecked(true);
  }
  responses_->button(kResponseBessel)->setEnabled(delay);
  modes_->button(1)->setEnabled(!delay);
  responses_->button(kResponseElliptic)->setEnabled(!delay);
  responses_->button(kResponseInverseChebyshev)->setEnabled(!delay);
  const int r = responses_->checkedId();
  // Chebyshev and Elliptic keep the ripple edits enabled in both modes, Inverse Chebyshev only in
  // Mode 1. The ids below are the ripple rows of the six groups that have one.
  const bool rippleOn = r != kResponseButterworth && !(mode == 2 && r == kResponseInverseChebyshev);
  for (int id : {16241, 16271, 16262, 16252, 16222, 16232})
    if (QLineEdit* e = Edit(id)) e->setEnabled(rippleOn);
  // Mode 2 (and Delay, always Mode 2) gives the order itself: there is no tolerance scheme
  // to sketch, and the place stays bare rather than showing an empty grey box.
  if (type == kFilterDelay || modes_->checkedId() == 2) sketch_->clear();
  else sketch_->setPixmap(DrawSketch(type, sketch_->size()));
}

// Carries the controls through to a design, the order labels and the stage list. When the design
// fails, the last good requirements replace the typed ones, the controls are refilled from them
// and the design runs again, so that page and designer agree.
void FilterDesignPage::Recalculate(bool replot) {
  CFilterDesigner& d = sheet_.Designer();
  ReadControls();
  ShowOrders();
  if (d.showCircuit) d.showUpdating = 1;
  d.plotsOpen = sheet_.ResponseWindow(0) || sheet_.ResponseWindow(1) || sheet_.ResponseWindow(2);
  if (DesignFilter(d, false) != kMsgOk) {
    d.spec = d.lastGoodSpec;
    ShowChoices();
    ShowValues();
    ShowOrders();
    UpdateVisibility();
    DesignFilter(d, false);
  }
  d.showUpdating = 0;
  d.plotsOpen = 0;
  // The windows are redrawn only when the caller asks for it and either setArrays or replotNeeded
  // is set. Clearing replotNeeded keeps an old request from causing another replot.
  if (replot && (d.setArrays || d.replotNeeded)) sheet_.ReplotResponseWindows();
  d.replotNeeded = 0;
  bool odd = false, lowHigh = false;
  const int n = GetStageCount(d, &odd, &lowHigh);
  if (odd && lowHigh && n >= 0 && n < kStageSlots) d.stageGain[static_cast<std::size_t>(n)] = 1;
  stageList->Fill();
}

void FilterDesignPage::OnTypeClicked(int type) {
  CFilterDesigner& d = sheet_.Designer();
  if (type != d.spec.filterType) {
    // The new type's mode button must be checked before Recalculate, because ReadControls writes
    // the checked mode into the entry of the stored type. Going from a low-pass in Mode 2 to a
    // bandpass kept in Mode 1 would otherwise switch the bandpass to Mode 2.
    d.spec.filterType = type;
    sheet_.typeCaption = kTypeNames[type];
    if (type == kFilterDelay) {
      modes_->button(2)->setChecked(true);
      d.spec.specMode[kFilterDelay] = 2;
    } else {
      modes_->button(d.spec.specMode[type] == 2 ? 2 : 1)->setChecked(true);
    }
    if (!g_recalculating) {
      g_recalculating = true;
      d.setArrays = 1;
      UpdateVisibility();
      Recalculate(true);
      g_recalculating = false;
    }
  }
  UpdateVisibility();
}

void FilterDesignPage::OnResponseClicked(int response) {
  CFilterDesigner& d = sheet_.Designer();
  if (response == d.spec.response) return;
  // The requirements still hold the old response here; ReadControls stores the new one during
  // Recalculate. Without this refill it would read 3.0103 from the edits as a real ripple, and a
  // stored 0.5 dB would be lost.
  if (d.spec.response == kResponseButterworth) {
    // The ripple edits showed the fixed 3 dB corner: the stored ripples come back.
    FilterRequirements& s = d.spec;
    SetDlgItemText(this, 16241, FormatToString("%.16g", s.lowPassMode1.ripple));
    SetDlgItemText(this, 16271, FormatToString("%.16g", s.highPassMode1.ripple));
    SetDlgItemText(this, 16262, FormatToString("%.16g", s.notchMode1.ripple));
    SetDlgItemText(this, 16252, FormatToString("%.16g", s.bandPassMode1.ripple));
    SetDlgItemText(this, 16222, FormatToString("%.16g", s.lowHighMode2.ripple));
    SetDlgItemText(this, 16232, FormatToString("%.16g", s.bandNotchMode2.ripple));
  }
  if (g_recalculating) return;
  g_recalculating = true;
  d.setArrays = 1;
  UpdateVisibility();
  Recalculate(true);
  // By now ReadControls has skipped the ripple edits, so showing 3.0103 in them does not touch the
  // stored ripples.
  if (response == kResponseButterworth) ShowValues();
  g_recalculating = false;
}

void FilterDesignPage::OnModeClicked(int mode) {
  CFilterDesigner& d = sheet_.Designer();
  // Stored at once because UpdateVisibility picks the group from specMode before ReadControls has
  // run.
  d.spec.specMode[d.spec.filterType] = mode;
  if (!g_recalculating) {
    g_recalculating = true;
    d.setArrays = 1;
    UpdateVisibility();
    Recalculate(true);
    g_recalculating = false;
  }
  UpdateVisibility();
}

void FilterDesignPage::OnEditFinished(QLineEdit* edit) {
  // Leaving an edit without typing ends here. The flag is cleared because Enter and the later loss
  // of focus can each emit editingFinished, and one change should give one recalculation.
  if (!edit->isModified()) return;
  edit->setModified(false);
  if (g_recalculating) return;
  g_recalculating = true;
  sheet_.Designer().setArrays = 1;
  UpdateVisibility();
  Recalculate(true);
  g_recalculating = false;
}

}  // namespace qv
