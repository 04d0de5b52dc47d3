// The Plot and the Scales and Formats pages of the plot properties sheet.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/number_eval.h"
#include "core/number_text.h"
#include "platform/control_ids.h"
#include "platform/page_scroll_area.h"
#include "platform/number_format_dialog.h"
#include "platform/qt_text.h"
#include "plot/g2d_doc.h"
#include "plot/plot_scales.h"
#include "plot/probe_commands.h"
#include "core/text_utils.h"
#include "plot/ui/plot_properties_pages.h"

namespace qv {
namespace {

// Items go in panel order, so a row number is also an index into working.panels, and the row
// handlers store it straight into data_.selected. The texts are copies: a changed Y expression has
// to be written to the item as well, as ExpressionEdited does, or the list rebuilt, as in
// RefreshCurveList.
QListWidget* CurveList(QWidget* page, int id, const PlotSheetData& data) {
  auto* list = new QListWidget(page);
  SetControlId(list, id);
  for (const PanelProperties& c : data.working.panels) list->addItem(Utf8(c.yText));
  return list;
}

// %g keeps six significant digits, so 1234567 becomes 1.23457e+06 before CompactExponent rewrites
// the exponent in place. The longest %g result is about 13 characters, well inside the buffer.
QString G(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  CompactExponent(text);
  return QString::fromLatin1(text);
}

// Returns a reference into the panel itself, so a caller can change the stored format through it,
// as FormatClicked does. With value set it picks the readout format, otherwise the format of the
// scale labels.
NumberFormat& FormatOf(PanelProperties& c, int axis, bool value) {
  if (value) return axis == kAxisX ? c.formats.valueX : c.formats.valueY;
  return axis == kAxisX ? c.formats.scaleX : c.formats.scaleY;
}
// The cast is sound because the other overload just picks a member and writes nothing, and the
// result is const again for the caller.
const NumberFormat& FormatOf(const PanelProperties& c, int axis, bool value) {
  return FormatOf(const_cast<PanelProperties&>(c), axis, value);
}

// Null when the index is negative or past the end, which covers an empty panel list where selected
// is 0. Handlers take null as nothing to edit. The pointer goes into the vector, so it must not be
// kept across a change in the number of panels.
PanelProperties* Selected(PlotSheetData& data) {
  if (data.selected < 0 || data.selected >= static_cast<int>(data.working.panels.size())) return nullptr;
  return &data.working.panels[static_cast<std::size_t>(data.selected)];
}

}  // namespace

// ---- Plot

CG2DPlotPage::CG2DPlotPage(PlotSheetData& data) : CPropertyPage2(15680, "Plot"), data_(data) {
  // The constructor builds and connects the controls; the curve list is the one thing filled from
  // the data here. Titles and the selected curve's values arrive later, through OnInitDialog and
  // ShowCurve. The handlers write to data_.working and call SetModified, leaving the document's
  // own panels alone.
  auto* layout = new QVBoxLayout(this);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel("Title", this));
  title_ = new QLineEdit(this);
  title_->setMaxLength(99);
  SetControlId(title_, 20300);
  titleRow->addWidget(title_);
  autoTitle_ = new QCheckBox("Auto", this);
  SetControlId(autoTitle_, 20301);
  titleRow->addWidget(autoTitle_);
  layout->addLayout(titleRow);
  layout->addWidget(new QLabel("Curves", this));
  curves_ = CurveList(this, 20202, data_);
  layout->addWidget(curves_);
  auto* row = new QHBoxLayout;
  show_ = new QCheckBox("Show", this);
  SetControlId(show_, 20203);
  row->addWidget(show_);
  row->addWidget(new QLabel("Plot Group", this));
  group_ = new QComboBox(this);
  SetControlId(group_, 20204);
  // Item index and group number differ by one: index 0 is group 1 and index 8 is group 9. The
  // handler below adds the one and ShowCurve takes it off again.
  for (int g = 1; g <= 9; ++g) group_->addItem(QString::number(g));
  row->addWidget(group_);
  row->addWidget(new QLabel("Plot Type", this));
  plotType_ = new QComboBox(this);
  SetControlId(plotType_, 1264);
  row->addWidget(plotType_);
  row->addStretch();
  layout->addLayout(row);
  if (data_.doc->probeMode) {
    // Probe mode's curves are the expressions the clicks made: the user may type others.
    auto* expressions = new QGridLayout;
    const char* names[2] = {"X Expression", "Y Expression"};
    for (int axis = 0; axis < 2; ++axis) {
      // Both fields are created together and in probe mode alone, which is why ShowCurve tests
      // just the X pointer before it fills the pair.
      expression_[axis] = new QLineEdit(this);
      expression_[axis]->setMaxLength(199);
      SetControlId(expression_[axis], axis == kAxisX ? 20207 : 20208);
      auto* label = new QLabel(names[axis], this);
      label->setBuddy(expression_[axis]);
      expressions->addWidget(label, axis, 0);
      expressions->addWidget(expression_[axis], axis, 1);
      // Typing marks the sheet modified at once, while the text is checked and stored when editing
      // finishes, on Enter or loss of focus. textEdited is not emitted by setText, so filling the
      // field does not mark anything.
      connect(expression_[axis], &QLineEdit::textEdited, this, [this] { SetModified(); });
      connect(expression_[axis], &QLineEdit::editingFinished, this, [this, axis] { ExpressionEdited(axis); });
    }
    layout->addLayout(expressions);
  }
  // Polar and Smith charts show complex values: only an AC analysis's curves have them.
  plotTypeEnabled_ = data_.windowKind == 5 && data_.kind == 1 && !data_.doc->probeMode;
  // Rectangular is added in either case; the loop then stops unless charts are allowed, leaving a
  // combo whose sole index is 0. The item order matters, since the index is stored as plotType: 0
  // rectangular, 1 polar, 2 Smith.
  for (const char* name : {"Rectangular", "Polar", "Smith Chart"}) {
    plotType_->addItem(name);
    if (!plotTypeEnabled_) break;
  }
  plotType_->setEnabled(plotTypeEnabled_);
  connect(plotType_, &QComboBox::activated, this, [this](int type) {
    PanelProperties* c = Selected(data_);
    if (!c || filling_ || !plotTypeEnabled_) return;
    // The whole plot group takes the chart type.
    for (int i : CurvesOfGroup(data_.working, data_.selected)) data_.working.panels[static_cast<std::size_t>(i)].plotType = type;
    SetModified();
  });

  // setCurrentRow emits this signal too, so without the filling_ test ShowCurve would call itself
  // through here. A row of -1 means the list has no current item and must not reach
  // data_.selected. The new selection is stored first because ShowCurve reads it.
  connect(curves_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    data_.selected = row;
    ShowCurve();
  });
  connect(show_, &QCheckBox::clicked, this, [this](bool on) {
    if (PanelProperties* c = Selected(data_)) {
      c->hidden = on ? 0 : 1;
      SetModified();
    }
  });
  connect(group_, &QComboBox::activated, this, [this](int index) {
    PanelProperties* c = Selected(data_);
    if (!c || filling_) return;
    const int number = index + 1;
    // activated also fires when the user picks the entry already shown; leaving here keeps that
    // from counting as a change.
    if (number == c->plotGroupNumber) return;
    // A group number in use takes the curve to that group's position; a new one goes
    // after every group with a lower number.
    int position = -1;
    // plotGroupNumber is the number the user sees, plotGroup the group's position. Say numbers 1,
    // 2 and 5 stand at positions 1, 2 and 3, and a curve from a larger group 1 moves to 3. No
    // group has that number, so the search below gives max(1, 1+1, 2+1) = 3, and group 5 moves on
    // to position 4.
    for (const PanelProperties& other : data_.working.panels)
      if (other.plotGroupNumber == number) position = other.plotGroup;
    if (position < 0) {
      position = 1;
      for (const PanelProperties& other : data_.working.panels)
        if (other.plotGroupNumber < number) position = std::max(position, other.plotGroup + 1);
      // Frees the new position by moving the groups at or after it up by one. The moved curve is
      // skipped because its position is assigned just below.
      for (PanelProperties& other : data_.working.panels)
        if (other.plotGroup >= position && &other != c) ++other.plotGroup;
    }
    c->plotGroup = position;
    c->plotGroupNumber = number;
    SetModified();
  });
  connect(autoTitle_, &QCheckBox::clicked, this, [this](bool on) {
    data_.working.window.autoTitle = on ? 1 : 0;
    title_->setReadOnly(on);
    // setText does not emit textEdited, so the generated title is shown without overwriting
    // titleTemplate, and the user's own template survives while Auto is on.
    if (on) title_->setText(Utf8(data_.doc->MakePlotTitle(1)));
    SetModified();
  });
  connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
    data_.working.window.titleTemplate = text.toStdString();
    SetModified();
  });
}

void CG2DPlotPage::OnInitDialog() {
  // With no curves there is nothing for data_.selected to point at, so the per-curve controls are
  // disabled. The title controls stay usable, as they belong to the window.
  const bool any = !data_.working.panels.empty();
  curves_->setEnabled(any);
  show_->setEnabled(any);
  group_->setEnabled(any);
  const WindowProperties& w = data_.working.window;
  autoTitle_->setChecked(w.autoTitle != 0);
  title_->setReadOnly(w.autoTitle != 0);
  title_->setText(Utf8(w.autoTitle ? data_.doc->MakePlotTitle(1) : w.titleTemplate));
  ShowCurve();
  CPropertyPage2::OnInitDialog();
}

// Reloads the per-curve controls from the working copy. filling_ stays set throughout so that
// handlers which also react to programmatic changes do not take the refill for a user's edit.
void CG2DPlotPage::ShowCurve() {
  filling_ = true;
  if (curves_->currentRow() != data_.selected) curves_->setCurrentRow(data_.selected);
  if (const PanelProperties* c = Selected(data_)) {
    // Both 0 and 99 show as checked, other values as unchecked. A click replaces whatever was
    // stored with 0 or 1.
    show_->setChecked(c->hidden == 0 || c->hidden == 99);
    // The clamp keeps the index within the nine items: a stored number of 12 shows as 9, index 8.
    // The stored number itself stays as it is until the user picks a group.
    group_->setCurrentIndex(std::clamp(c->plotGroupNumber, 1, 9) - 1);
    plotType_->setCurrentIndex(plotTypeEnabled_ ? std::clamp(c->plotType, 0, 2) : 0);
    if (expression_[kAxisX]) {
      expression_[kAxisX]->setText(Utf8(c->xText));
      expression_[kAxisY]->setText(Utf8(c->yText));
    }
  }
  filling_ = false;
}

void CG2DPlotPage::ExpressionEdited(int axis) {
  PanelProperties* c = Selected(data_);
  if (!c || filling_) return;
  std::string& stored = axis == kAxisX ? c->xText : c->yText;
  const std::string text = expression_[axis]->text().trimmed().toStdString();
  // Surrounding spaces and a change of case alone do not count as an edit, so the stored text
  // keeps its spelling and the sheet is not marked from here.
  if (EqualNoCase(text, stored)) return;
  // An expression the plots cannot take is not kept: the curve's own comes back.
  if (CheckProbeExpression(*data_.doc, data_.kind, text) != kMsgOk) {
    // setText does not emit editingFinished, so restoring the old text does not start another
    // check.
    expression_[axis]->setText(Utf8(stored));
    return;
  }
  stored = text;
  if (axis == kAxisY) curves_->item(data_.selected)->setText(Utf8(text));  // the list names curves by Y
  // The curves of a plot group share their X axis.
  if (axis == kAxisX)
    for (int i : CurvesOfGroup(data_.working, data_.selected)) data_.working.panels[static_cast<std::size_t>(i)].xText = text;
  SetModified();
}

// ---- Scales and Formats

CG2DFormatPage::CG2DFormatPage(PlotSheetData& data) : CPropertyPage2(15681, "Scales and Formats"), data_(data) {
  auto* layout = new QHBoxLayout(this);
  curves_ = CurveList(this, 20211, data_);
  curves_->setMaximumWidth(200);
  layout->addWidget(curves_);
  // Only the fields scroll on a small screen: the curve list beside them, which says whose
  // fields they are, stays in view.
  scrollsItself = true;
  auto* fields = new QWidget;
  auto* right = new QVBoxLayout(fields);
  right->setContentsMargins(0, 0, 0, 0);
  const char* axisNames[2] = {"X", "Y"};
  const int lowIds[2] = {20212, 20213}, highIds[2] = {20214, 20215}, gridIds[2] = {20225, 20226};
  const int boldIds[2] = {20227, 20228}, logIds[2] = {20221, 20222};
  for (int a = 0; a < 2; ++a) {
    // The box starts with the page as its parent and moves under the fields widget when
    // right->addWidget takes it, since Qt layouts reparent the widgets given to them.
    auto* box = new QGroupBox(axisNames[a], this);
    auto* grid = new QGridLayout(box);
    // Each call fills one row, label in column 0 and field in column 1. Rows are given explicitly
    // throughout this loop, so the order on screen (ranges, grids, log, formats, units, divisions)
    // does not follow the order of creation.
    auto edit = [&](const char* label, int id, int row) {
      auto* e = new QLineEdit(box);
      SetControlId(e, id);
      grid->addWidget(new QLabel(label, box), row, 0);
      grid->addWidget(e, row, 1);
      return e;
    };
    low_[a] = edit("Range Low", lowIds[a], 0);
    high_[a] = edit("Range High", highIds[a], 1);
    grid_[a] = edit("Grid Spacing", gridIds[a], 2);
    bold_[a] = edit("Bold Grid Spacing", boldIds[a], 3);
    log_[a] = new QCheckBox("Log", box);
    SetControlId(log_[a], logIds[a]);
    grid->addWidget(log_[a], 4, 1);
    // Scale factor and units of the axis labels (the X ones serve the whole plot group).
    scaleFactor_[a] = new QComboBox(box);
    SetControlId(scaleFactor_[a], a == kAxisX ? 1622 : 1623);
    for (const char* f : {"Auto", "None", "T", "G", "Meg", "K", "m", "u", "n", "p", "f"}) scaleFactor_[a]->addItem(f);
    units_[a] = new QComboBox(box);
    units_[a]->setEditable(true);
    SetControlId(units_[a], a == kAxisX ? 1624 : 1625);
    for (const char* u : {"Auto", "None", "Seconds", "Secs", "Hertz", "Hz", "Volts", "V", "Amps", "A", "Farads", "F",
                          "Henrys", "H", "Ohms", "O", "Watts", "W", "Joules", "J", "Degrees", "D", "Radians", "R",
                          "Coulombs", "\u00B0C", "\u00B0F", "Gauss", "Oersteds", "%", "Tesla", "Amps/Meter"})
      units_[a]->addItem(QString::fromUtf8(u));
    grid->addWidget(new QLabel("Scale Factor", box), 7, 0);
    grid->addWidget(scaleFactor_[a], 7, 1);
    grid->addWidget(new QLabel("Scale Units", box), 8, 0);
    grid->addWidget(units_[a], 8, 1);
    gridCount_[a] = new QLineEdit(box);
    SetControlId(gridCount_[a], a == kAxisX ? 20229 : 20230);
    grid->addWidget(new QLabel("Auto/Static Grids", box), 9, 0);
    grid->addWidget(gridCount_[a], 9, 1);
    enableScaling_[a] = new QCheckBox("Enable Scaling", box);
    SetControlId(enableScaling_[a], a == kAxisX ? 1465 : 1466);
    grid->addWidget(enableScaling_[a], 10, 1);
    connect(scaleFactor_[a], &QComboBox::activated, this, [this, a] { UnitsEdited(a); });
    // currentTextChanged covers typed units as well as picked ones, since the combo is editable,
    // and fires on each keystroke. It is connected after the items are added because adding the
    // first one selects it and would emit the signal. Refills emit it too, so UnitsEdited has to
    // test filling_.
    connect(units_[a], &QComboBox::currentTextChanged, this, [this, a] { UnitsEdited(a); });
    connect(gridCount_[a], &QLineEdit::editingFinished, this, [this, a] {
      if (filling_) return;
      // 2 to 100 divisions; anything else is ignored.
      const int count = gridCount_[a]->text().trimmed().toInt();
      int& stored = a == kAxisX ? data_.working.window.flags.xDivisions : data_.working.window.flags.yDivisions;
      if (count >= 2 && count <= 100 && count != stored) {
        stored = count;
        SetModified();
      }
      // Puts the stored count back in the field, which replaces a rejected entry.
      ShowCurve();
    });
    connect(enableScaling_[a], &QCheckBox::clicked, this, [this, a](bool on) {
      (a == kAxisX ? data_.working.window.flags.enableXScaling : data_.working.window.flags.enableYScaling) = on ? 1 : 0;
      SetModified();
    });
    auto* autoScale = new QPushButton("Auto Scale", box);
    SetControlId(autoScale, a == kAxisX ? 20216 : 20217);
    grid->addWidget(autoScale, 4, 0);
    connect(autoScale, &QPushButton::clicked, this, [this, a] { AutoScaleClicked(a); });
    // The number formats of the scale labels and of the readouts.
    const int formatIds[2][2] = {{19781, 19784}, {19782, 19785}}, textIds[2][2] = {{19787, 19791}, {19788, 19792}};
    for (int value = 0; value < 2; ++value) {
      auto* button = new QPushButton(value ? "Value Format..." : "Scale Format...", box);
      SetControlId(button, formatIds[a][value]);
      formatText_[a][value] = new QLabel(box);
      SetControlId(formatText_[a][value], textIds[a][value]);
      grid->addWidget(button, 5 + value, 0);
      grid->addWidget(formatText_[a][value], 5 + value, 1);
      connect(button, &QPushButton::clicked, this, [this, a, value] { FormatClicked(a, value != 0); });
    }
    right->addWidget(box);
    connect(low_[a], &QLineEdit::editingFinished, this, [this, a] { RangeEdited(a, false); });
    connect(high_[a], &QLineEdit::editingFinished, this, [this, a] { RangeEdited(a, true); });
    // A range counts as modified from the first keystroke, though RangeEdited stores it later. The
    // grid fields have no such connection and mark the sheet when the stored spacing has changed.
    connect(low_[a], &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(high_[a], &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(grid_[a], &QLineEdit::editingFinished, this, [this, a] { GridEdited(a, false); });
    connect(bold_[a], &QLineEdit::editingFinished, this, [this, a] { GridEdited(a, true); });
    connect(log_[a], &QCheckBox::clicked, this, [this, a](bool on) {
      SetLogAxis(data_.working, data_.selected, a, on);
      SetModified();
      // The fields must be reloaded because the axis mode decides whether the grid spacing can be
      // edited.
      ShowCurve();
    });
  }
  sameY_ = new QCheckBox("Same Y Scales for Each Plot Group", this);
  SetControlId(sameY_, 20218);
  saveRanges_ = new QCheckBox("Save Range Edits", this);
  SetControlId(saveRanges_, 20220);
  staticGrids_ = new QCheckBox("Static Grids", this);
  SetControlId(staticGrids_, 20224);
  keepXSame_ = new QCheckBox("Keep X Scales the Same", this);
  SetControlId(keepXSame_, 1467);
  auto* common = new QPushButton("Use Common Formats", this);
  // In a dialog, push buttons are auto-default, so Enter in a field could otherwise press this one
  // and overwrite the formats of all curves.
  common->setAutoDefault(false);
  SetControlId(common, 20219);
  common->setToolTip("Gives every curve the selected curve's number formats, scale factors, units and Smith chart factor.");
  right->addWidget(sameY_);
  right->addWidget(keepXSame_);
  right->addWidget(staticGrids_);
  right->addWidget(saveRanges_);
  auto* bottom = new QGridLayout;
  slope_ = new QComboBox(this);
  SetControlId(slope_, 20223);
  for (const char* unit : {"Normal", "dB/Octave", "dB/Decade"}) slope_->addItem(unit);
  smith_ = new QLineEdit(this);
  SetControlId(smith_, 1635);
  bottom->addWidget(new QLabel("Slope Calculation", this), 0, 0);
  bottom->addWidget(slope_, 0, 1);
  bottom->addWidget(new QLabel("Smith Chart Scale Factor", this), 1, 0);
  bottom->addWidget(smith_, 1, 1);
  bottom->addWidget(common, 2, 0, 1, 2);
  right->addLayout(bottom);
  right->addStretch();
  layout->addWidget(new PageScrollArea(fields, this));
  slope_->setEnabled(data_.windowKind == 5 || data_.windowKind == 9 || data_.windowKind == 10);
  // The Smith chart's factor is an AC analysis's.
  smith_->setEnabled(data_.windowKind == 5 && data_.kind == 1);
  connect(staticGrids_, &QCheckBox::clicked, this, [this](bool on) {
    data_.working.window.flags.staticGrids = on ? 1 : 0;
    SetModified();
    // The flag enables or disables the grid and bold grid fields, which ShowCurve works out.
    ShowCurve();
  });
  connect(keepXSame_, &QCheckBox::clicked, this, [this](bool on) {
    data_.working.window.flags.keepXScalesSame = on ? 1 : 0;
    SetModified();
  });
  connect(slope_, &QComboBox::activated, this, [this](int unit) {
    PanelProperties* c = Selected(data_);
    if (!c || filling_ || c->slopeUnit == unit) return;
    c->slopeUnit = unit;
    SetModified();
  });
  connect(smith_, &QLineEdit::editingFinished, this, [this] {
    PanelProperties* c = Selected(data_);
    if (!c || filling_) return;
    const std::string text = smith_->text().trimmed().toStdString();
    MessageId error = kMsgOk;
    const double value = EvaluateNumberText(text.c_str(), &error);
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    // What gets stored below is the typed text, not the number it evaluates to.
    if (error || !(value > 0.0)) {
      QApplication::beep();  // a factor must be above 0
      return;
    }
    if (text == c->impedanceText) return;
    c->impedanceText = text;
    SetModified();
  });
  connect(common, &QPushButton::clicked, this, [this] {
    const PanelProperties* c = Selected(data_);
    if (!c) return;
    // The loop also writes to the selected panel, so the source is copied first. It covers all
    // panels, not just the selected curve's plot group.
    const PanelProperties chosen = *c;
    for (PanelProperties& other : data_.working.panels) {
      other.formats = chosen.formats;
      other.impedanceText = chosen.impedanceText;
    }
    SetModified();
    ShowCurve();
  });
  connect(sameY_, &QCheckBox::clicked, this, [this](bool on) {
    data_.working.window.flags.sameYScales = on ? 1 : 0;
    SetModified();
  });
  connect(saveRanges_, &QCheckBox::clicked, this, [this](bool on) {
    data_.working.window.saveRangeEdits = on ? 1 : 0;
    SetModified();
  });
  connect(curves_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    data_.selected = row;
    ShowCurve();
  });
}

void CG2DFormatPage::OnInitDialog() {
  ShowCurve();
  CPropertyPage2::OnInitDialog();
}

// Rebuilds the list after the working panels have changed. filling_ is set because clearing can
// change the current row, and the handler must not act on that.
void CG2DFormatPage::RefreshCurveList() {
  filling_ = true;
  curves_->clear();
  for (const PanelProperties& c : data_.working.panels) curves_->addItem(Utf8(c.yText));
  filling_ = false;
  // Selection 4 with three panels left becomes 2. With none left the upper bound is max(-1, 0) =
  // 0, so the index is 0 and Selected returns null.
  data_.selected = std::clamp(data_.selected, 0, std::max(static_cast<int>(data_.working.panels.size()) - 1, 0));
  ShowCurve();
}

// Reloads the page from the working copy, so typed text that was not stored is lost here. Handlers
// that change stored values behind other fields call it to bring those fields up to date.
void CG2DFormatPage::ShowCurve() {
  filling_ = true;
  if (curves_->currentRow() != data_.selected) curves_->setCurrentRow(data_.selected);
  if (const PanelProperties* c = Selected(data_)) {
    for (int a = 0; a < 2; ++a) {
      low_[a]->setText(G(c->low[a]));
      high_[a]->setText(G(c->high[a]));
      grid_[a]->setText(G(c->gridStep[a]));
      bold_[a]->setText(G(c->boldGridStep[a]));
      log_[a]->setChecked(c->linear[a] == 0);
      // A linear value of 0 means a log axis, which has no editable spacing. These two lines set
      // the state for rectangular plots; the chart test further down can still disable both
      // fields, so it has to come after them.
      grid_[a]->setEnabled(c->linear[a] != 0 && !data_.working.window.flags.staticGrids);
      bold_[a]->setEnabled(c->gridStep[a] != 0.0 && !data_.working.window.flags.staticGrids);
      formatText_[a][0]->setText(QString::fromStdString(FormatOf(*c, a, false).Describe()));
      formatText_[a][1]->setText(QString::fromStdString(FormatOf(*c, a, true).Describe()));
      const std::string& factor = a == kAxisX ? c->formats.scaleFactorX : c->formats.scaleFactorY;
      // MatchFixedString ignores case, so a stored "MEG" finds "Meg" at index 4. An unknown factor
      // gives -1, which the next line turns into 0, the Auto entry.
      const int index = scaleFactor_[a]->findText(Utf8(factor.empty() ? std::string("Auto") : factor), Qt::MatchFixedString);
      scaleFactor_[a]->setCurrentIndex(std::max(index, 0));
      const std::string& unit = a == kAxisX ? c->formats.scaleUnitsX : c->formats.scaleUnitsY;
      // The unit goes in as edit text rather than by index, so a unit missing from the list still
      // shows.
      units_[a]->setEditText(Utf8(unit.empty() ? std::string("Auto") : unit));
      // Charts have no rectangular ranges, grids or log axes.
      const bool rectangular = c->plotType == 0;
      for (QWidget* w : {static_cast<QWidget*>(low_[a]), static_cast<QWidget*>(high_[a]), static_cast<QWidget*>(log_[a])})
        w->setEnabled(rectangular);
      if (!rectangular) {
        grid_[a]->setEnabled(false);
        bold_[a]->setEnabled(false);
      }
    }
    slope_->setCurrentIndex(std::clamp(c->slopeUnit, 0, 2));
    smith_->setText(Utf8(c->impedanceText));
  }
  const PlotFlagSet& flags = data_.working.window.flags;
  gridCount_[kAxisX]->setText(QString::number(flags.xDivisions));
  gridCount_[kAxisY]->setText(QString::number(flags.yDivisions));
  enableScaling_[kAxisX]->setChecked(flags.enableXScaling != 0);
  enableScaling_[kAxisY]->setChecked(flags.enableYScaling != 0);
  staticGrids_->setChecked(flags.staticGrids != 0);
  keepXSame_->setChecked(flags.keepXScalesSame != 0);
  sameY_->setChecked(data_.working.window.flags.sameYScales != 0);
  saveRanges_->setChecked(data_.working.window.saveRangeEdits != 0);
  filling_ = false;
}

void CG2DFormatPage::UnitsEdited(int axis) {
  PanelProperties* c = Selected(data_);
  if (!c || filling_) return;
  // Both texts are read and stored whichever combo changed. A curve with an empty unit shows Auto,
  // so picking the factor Meg stores "Meg" together with the unit "Auto".
  const std::string factor = scaleFactor_[axis]->currentText().toStdString();
  const std::string unit = units_[axis]->currentText().trimmed().toStdString();
  // The X axis is common to the plot group; a Y axis is the curve's own.
  bool changed = false;
  for (int i : CurvesOfGroup(data_.working, data_.selected)) {
    if (axis == kAxisY && i != data_.selected) continue;
    XYFormatPair& f = data_.working.panels[static_cast<std::size_t>(i)].formats;
    std::string& storedFactor = axis == kAxisX ? f.scaleFactorX : f.scaleFactorY;
    std::string& storedUnit = axis == kAxisX ? f.scaleUnitsX : f.scaleUnitsY;
    // The comparison has to come before the two assignments, and it accumulates so that one
    // differing curve in the group is enough to mark the sheet.
    changed = changed || storedFactor != factor || storedUnit != unit;
    storedFactor = factor;
    storedUnit = unit;
  }
  if (changed) SetModified();
}

void CG2DFormatPage::AutoScaleClicked(int axis) {
  if (!Selected(data_)) return;
  CG2DDoc& doc = *data_.doc;
  std::vector<PanelProperties>& copies = data_.working.panels;
  // The document and the working copy may hold different numbers of panels; the smaller count
  // keeps both indexes in range.
  const int n = std::min(doc.PanelCount(), static_cast<int>(copies.size()));
  SetModified();
  // The window scales the edited ranges: they go into the document for the scaling, and
  // the document's own come back afterwards.
  ScaleUndoRecord kept;
  std::vector<double> grids[2];
  std::vector<int> modes[2];
  for (int i = 0; i < n; ++i) {
    const PanelProperties& c = copies[static_cast<std::size_t>(i)];
    kept.xLow.push_back(c.low[kAxisX]);
    kept.yLow.push_back(c.low[kAxisY]);
    kept.xHigh.push_back(c.high[kAxisX]);
    kept.yHigh.push_back(c.high[kAxisY]);
    for (int a = 0; a < 2; ++a) {
      // The undo record is given just the range ends here, so grid steps and scale modes are saved
      // by hand. The edited grid step goes into the document now, the edited ranges with the swap
      // below.
      grids[a].push_back(doc.Panel(i).gridStep[a]);
      modes[a].push_back(doc.Panel(i).scaleMode[a]);
      doc.Panel(i).gridStep[a] = c.gridStep[a];
    }
  }
  // The swap puts the edited ranges into the document and leaves the document's own in kept, ready
  // for the second call.
  SwapScaleRanges(doc, kept);
  const PlotFlagSet flags = doc.plotFlags;
  const int selected = doc.selectedPanel;
  // The scaling must see the sheet's unsaved flags and selection, so they stand in for the
  // document's until the end.
  doc.plotFlags = data_.working.window.flags;
  doc.selectedPanel = data_.selected;
  AutoScaleGroup(doc, false);
  for (int i = 0; i < n; ++i) {
    // Results go back to the selected curve alone, or to all n curves with the same Y scales flag
    // set, and for the clicked axis only. With three panels, panel 1 selected and the flag off,
    // panels 0 and 2 are skipped. This must be done before the second swap, which takes the scaled
    // ranges out of the document.
    if (i != data_.selected && !data_.working.window.flags.sameYScales) continue;
    PanelProperties& c = copies[static_cast<std::size_t>(i)];
    c.low[axis] = doc.Panel(i).low[axis];
    c.high[axis] = doc.Panel(i).high[axis];
    c.gridStep[axis] = doc.Panel(i).gridStep[axis];
  }
  SwapScaleRanges(doc, kept);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 2; ++a) {
      doc.Panel(i).gridStep[a] = grids[a][static_cast<std::size_t>(i)];
      doc.Panel(i).scaleMode[a] = modes[a][static_cast<std::size_t>(i)];
    }
  doc.plotFlags = flags;
  doc.selectedPanel = selected;
  ShowCurve();
}

void CG2DFormatPage::FormatClicked(int axis, bool value) {
  PanelProperties* c = Selected(data_);
  if (!c) return;
  // The dialog works on a copy, so cancelling it leaves the working formats as they were.
  NumberFormat edited = FormatOf(*c, axis, value);
  CNumberFormatDlg dialog(this, edited);
  if (dialog.DoModal() != kIdOk || !dialog.changed) return;
  // An X format, or a Y format with the same Y scales per group, serves the whole group.
  const bool group = axis == kAxisX || data_.working.window.flags.sameYScales;
  for (int i : CurvesOfGroup(data_.working, data_.selected))
    if (group || i == data_.selected)
      FormatOf(data_.working.panels[static_cast<std::size_t>(i)], axis, value).SetSpec(edited.specifier);
  SetModified();
  ShowCurve();
}

void CG2DFormatPage::RangeEdited(int axis, bool high) {
  if (filling_) return;
  QLineEdit* edit = high ? high_[axis] : low_[axis];
  MessageId error = kMsgOk;
  const double value = EvaluateNumberText(edit->text().toStdString().c_str(), &error);
  const PanelProperties* c = Selected(data_);
  if (!c) return;
  // Read before SetRangeEnd runs, because c points into the working copy that it changes. The old
  // value is needed since editingFinished also comes when the field is left untouched.
  const double before = high ? c->high[axis] : c->low[axis];
  if (error || !SetRangeEnd(data_.working, data_.selected, axis, high, value)) {
    QApplication::beep();  // the typed text stays until the curve is shown again
    return;
  }
  if (value != before) SetModified();
}

void CG2DFormatPage::GridEdited(int axis, bool bold) {
  if (filling_) return;
  PanelProperties* c = Selected(data_);
  if (!c) return;
  QLineEdit* edit = bold ? bold_[axis] : grid_[axis];
  // Text that does not evaluate counts as 0 here, unlike in RangeEdited, which beeps and stores
  // nothing.
  const double value = EvaluateNumberTextOrZero(edit->text().toStdString().c_str());
  const double before = bold ? c->boldGridStep[axis] : c->gridStep[axis];
  // A bold spacing is stored directly and without its sign, -5 as 5, for the selected curve alone.
  // The normal spacing goes through SetGridSpacing, so the stored value is read back below instead
  // of trusting the typed one.
  if (bold) c->boldGridStep[axis] = std::fabs(value);
  else SetGridSpacing(data_.working, data_.selected, axis, value);
  const double after = bold ? c->boldGridStep[axis] : c->gridStep[axis];
  if (after != before) SetModified();
  filling_ = true;
  // Shows the spacing as stored, so a typed -5 in the bold field turns into 5.
  edit->setText(G(after));
  filling_ = false;
}

}  // namespace qv
