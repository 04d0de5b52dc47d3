/*
 * Builds and runs the property sheets of performance and FFT windows, and passes histogram and 3D
 * documents on to their own sheets. Curve edits go into a working copy of the record's curves,
 * while the title row writes to the record directly and is put back when the sheet ends without
 * OK. Selecting a list row fills the controls from that curve, and a change in a control writes
 * back to the selected curve; the filling flags keep the first from setting off the second. The
 * handlers refer to locals of the sheet function, so they rely on the sheet being modal.
 */
#include "perf/ui/derived_properties.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "perf/run_table.h"
#include "perf/ui/curve_window_sheet.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/held_choices.h"
#include "perf/ui/histogram_properties_sheet.h"
#include "perf/ui/surface_properties_sheet.h"
#include "perf/ui/what_to_plot_row.h"
#include "plot/ui/goto_performance_dialog.h"
#include "platform/control_ids.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr int kCurveList = 20202, kAdd = 15726, kDelete = 15727, kShow = 20203, kPlotGroup = 20204;
constexpr int kTitle = 20300, kAutoTitle = 20301;
constexpr int kXAxis = 20543, kWhatToPlot = 20556, kFftExpression = 1626;

// The run variables a curve can run along: the varied ones of the last run.
std::vector<int> AxisVariables(const CG2DDoc* source, int kind) {
  std::vector<int> out;
  if (!source) return out;
  const RunLayout layout = RunLayoutOf(*source, kind);
  // Temperature and case come before the user entries, and the X axis list shows the variables in
  // this order.
  for (int v : {kRunVariableTemperature, kRunVariableCase})
    if (!IsAxisVariableIdle(layout, v)) out.push_back(v);
  for (int k = 0; k < kSteppingUserEntries; ++k)
    if (!IsAxisVariableIdle(layout, kRunVariableEntry + k)) out.push_back(kRunVariableEntry + k);
  return out;
}

// The curves of the analysis window plotted against time (FFT sources).
std::vector<std::string> TimeCurves(const CG2DDoc* source) {
  std::vector<std::string> out;
  if (!source) return out;
  for (int i = 0; i < source->PanelCount(); ++i)
    if (source->Panel(i).xLetter == 'T' || source->Panel(i).xText == "T") out.push_back(source->Panel(i).yText);
  return out;
}

QPushButton* Button(QWidget* parent, const char* text, int id) {
  auto* b = new QPushButton(text, parent);
  SetControlId(b, id);
  return b;
}

// The curve list, Add and Delete over working records; `show` fills the curve controls.
class CurveListEditor {
 public:
  // The curves are held by reference and the click handlers capture this, so neither the vector
  // object nor the editor may go away or move while the dialog runs.
  CurveListEditor(QWidget& dialog, std::vector<DerivedCurve>& curves, std::function<std::string(const DerivedCurve&)> name)
      : curves_(curves), name_(std::move(name)) {
    list = new QListWidget(&dialog);
    SetControlId(list, kCurveList);
    add = Button(&dialog, "Add", kAdd);
    remove = Button(&dialog, "Delete", kDelete);
    QObject::connect(add, &QPushButton::clicked, [this] { Add(); });
    QObject::connect(remove, &QPushButton::clicked, [this] { Delete(); });
    QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
      // Row -1 means that nothing is selected, and onSelect uses the row as an index without
      // checking it.
      if (row >= 0 && onSelect) onSelect(row);
    });
  }
  void Fill(int select) {
    // Signals are off while the list is emptied and refilled, so onSelect does not run for passing
    // states. They are on again for setCurrentRow, whose change signal is what fills the curve
    // controls.
    list->blockSignals(true);
    list->clear();
    for (const DerivedCurve& c : curves_) list->addItem(QString::fromStdString(name_(c)));
    list->blockSignals(false);
    list->setCurrentRow(std::clamp(select, 0, static_cast<int>(curves_.size()) - 1));
  }
  void RefreshName(int row) {
    if (row >= 0 && row < list->count()) list->item(row)->setText(QString::fromStdString(name_(curves_[static_cast<std::size_t>(row)])));
  }
  int Selected() const { return list->currentRow(); }
  void Add() {
    // Without a selection the first curve is the one copied.
    const int s = std::max(Selected(), 0);
    if (curves_.empty()) return;
    DerivedCurve copy = curves_[static_cast<std::size_t>(s)];
    // The smallest curve id no curve uses.
    int id = 1;
    // The break leaves before the loop's increment, so id stays at the free value: with ids 1, 2
    // and 4 in use, 1 and 2 are passed over and the copy gets 3.
    for (bool used = true; used; ++id) {
      used = false;
      for (const DerivedCurve& c : curves_) used = used || c.aliasId == id;
      if (!used) break;
    }
    copy.aliasId = id;
    curves_.push_back(copy);
    // The callback runs when the new curve is already last in the vector but before Fill selects
    // it. It gets the index of the curve that was copied, not of the new one.
    if (onAdd) onAdd(s);
    Fill(static_cast<int>(curves_.size()) - 1);
  }
  void Delete() {
    const int s = Selected();
    // The last curve cannot be deleted, so Fill still has a row to select afterwards. With two
    // curves and row 1 selected, row 1 is erased and Fill(1) clamps to row 0.
    if (curves_.size() < 2 || s < 0) return;
    curves_.erase(curves_.begin() + s);
    // The index is the one the curve had before it was erased.
    if (onDelete) onDelete(s);
    Fill(s);
  }
  QListWidget* list;
  QPushButton* add;
  QPushButton* remove;
  std::function<void(int)> onSelect;
  std::function<void(int from)> onAdd;
  std::function<void(int index)> onDelete;

 private:
  std::vector<DerivedCurve>& curves_;
  std::function<std::string(const DerivedCurve&)> name_;
};

// The window's title and its "Auto" box: with Auto the window makes its title from its
// first curve and the edit shows it read-only; without, the edit is the user's title.
// Edits go into the record at once; RestoreTitle puts back what the sheet found.
class TitleRow {
 public:
  TitleRow(QWidget& dialog, QFormLayout& form, KindPlotSettings& settings, std::function<std::string()> automatic)
      : settings_(settings), automatic_(std::move(automatic)), startTitle_(settings.titleTemplate),
        startAuto_(settings.autoTitle) {
    edit_ = new QLineEdit(&dialog);
    SetControlId(edit_, kTitle);
    edit_->setMaxLength(99);
    auto_ = new QCheckBox("Auto", &dialog);
    SetControlId(auto_, kAutoTitle);
    auto_->setChecked(settings.autoTitle != 0);
    auto* row = new QHBoxLayout;
    row->addWidget(edit_, 1);
    row->addWidget(auto_);
    form.addRow("Title", row);
    QObject::connect(auto_, &QCheckBox::toggled, [this](bool on) {
      // The user's title is left alone here, so turning Auto on and off again brings back the
      // earlier text.
      settings_.autoTitle = on ? 1 : 0;
      Show();
    });
    // textEdited reports typing only, not setText. With textChanged, the setText in Show would
    // also arrive here.
    QObject::connect(edit_, &QLineEdit::textEdited, [this](const QString& text) {
      if (!settings_.autoTitle) settings_.titleTemplate = text.toStdString();
    });
    Show();
  }
  // The automatic title follows the curves as they are edited.
  void Show() {
    const bool automatic = settings_.autoTitle != 0;
    edit_->setReadOnly(automatic);
    edit_->setText(QString::fromStdString(automatic ? automatic_() : settings_.titleTemplate));
  }
  // Only the record goes back to the starting values; the edit and the box are not updated, as the
  // sheet has already ended when this is called.
  void RestoreTitle() {
    settings_.titleTemplate = startTitle_;
    settings_.autoTitle = startAuto_;
  }

 private:
  KindPlotSettings& settings_;
  std::function<std::string()> automatic_;
  std::string startTitle_;
  int startAuto_;
  QLineEdit* edit_ = nullptr;
  QCheckBox* auto_ = nullptr;
};

// A curve's "Show" box and "Plot Group" list ("1".."9").
class ShowAndGroupRows {
 public:
  ShowAndGroupRows(QWidget& dialog, QFormLayout& form, std::function<DerivedCurve*()> current)
      : current_(std::move(current)) {
    show_ = new QCheckBox("Show", &dialog);
    SetControlId(show_, kShow);
    group_ = new QComboBox(&dialog);
    for (int n = 1; n <= 9; ++n) group_->addItem(QString::number(n));
    SetControlId(group_, kPlotGroup);
    QObject::connect(show_, &QCheckBox::toggled, [this](bool on) {
      // The curve is asked for at every change, since the selection may have moved or the vector
      // may have been reallocated by Add.
      if (DerivedCurve* c = current_(); c && !filling_) c->enable = on ? 1 : 0;
    });
    QObject::connect(group_, &QComboBox::currentIndexChanged, [this](int index) {
      if (DerivedCurve* c = current_(); c && !filling_ && index >= 0) c->plotNumber = index + 1;
    });
    form.addRow("Plot Group", group_);
    form.addRow(show_);
  }
  void Fill(const DerivedCurve& c) {
    // setChecked and setCurrentIndex emit the same signals as a user's change. The flag stops the
    // handlers from writing the shown values back into the selected curve.
    filling_ = true;
    show_->setChecked(c.enable != 0);
    // Group 3 is index 2. A number outside 1 to 9 shows as the nearest end, 12 as "9", and stays
    // unchanged in the curve until the user picks a group.
    group_->setCurrentIndex(std::clamp(c.plotNumber, 1, 9) - 1);
    filling_ = false;
  }

 private:
  std::function<DerivedCurve*()> current_;
  QCheckBox* show_ = nullptr;
  QComboBox* group_ = nullptr;
  bool filling_ = false;
};

// The curve list with Add and Delete beside it, at the top of the dialog's layout.
QVBoxLayout* LayOutCurveList(QWidget& dialog, CurveListEditor& editor) {
  auto* side = new QVBoxLayout;
  side->addWidget(editor.add);
  side->addWidget(editor.remove);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(editor.list);
  top->addLayout(side);
  // Giving the dialog as parent installs this as its layout. The callers then insert the title
  // form above the list and add the curve controls below it.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top);
  return layout;
}

bool RunPerformanceSheet(PerformanceDoc& doc, bool newWindow, QWidget* parent) {
  std::vector<DerivedCurve> curves = doc.record.curves;
  CurveWindowSheet sheet(doc, doc.record, doc.plot.Store(), curves, newWindow, parent);
  QWidget& dialog = sheet.PlotPage();
  const CG2DDoc* source = DerivedWindowDoc::Source();
  CurveListEditor editor(dialog, curves, [](const DerivedCurve& c) { return c.spec.expression; });
  auto* what = new QLineEdit(&dialog);
  SetControlId(what, kWhatToPlot);
  auto* xAxis = new QComboBox(&dialog);
  SetControlId(xAxis, kXAxis);
  const std::vector<int> variables = AxisVariables(source, doc.analysisKind);
  // The run variable goes along as item data because the list holds varied variables only, so an
  // index in it says nothing about the variable.
  for (int v : variables) xAxis->addItem(QString::fromStdString(source ? RunVariableName(*source, doc.analysisKind, v) : ""), v);
  bool filling = false;
  auto* form = new QFormLayout;
  auto* titleForm = new QFormLayout;
  TitleRow title(dialog, *titleForm, doc.record.settings, [&] {
    // The title is made from a copy of the record with the working curves put in, so it follows
    // edits that the record does not have yet.
    CurveWindow shown = doc.record;
    shown.curves = curves;
    return PerformanceDoc::AutomaticTitle(shown, doc.analysisKind);
  });
  form->addRow("What To Plot", WhatToPlotRow(dialog, what));
  form->addRow("X Axis", xAxis);
  HeldChoiceCombos held(dialog, *form, source, doc.analysisKind);
  // The pointer is looked up afresh on each call and must not be kept, because Add and Delete
  // change the vector it points into. It is null when no row is selected.
  auto current = [&]() -> DerivedCurve* {
    const int s = editor.Selected();
    return s >= 0 && s < static_cast<int>(curves.size()) ? &curves[static_cast<std::size_t>(s)] : nullptr;
  };
  ShowAndGroupRows groupRows(dialog, *form, current);
  editor.onSelect = [&](int row) {
    groupRows.Fill(curves[static_cast<std::size_t>(row)]);
    // groupRows.Fill above guards itself with its own flag; this one covers the expression and the
    // X axis.
    filling = true;
    const DerivedCurve& c = curves[static_cast<std::size_t>(row)];
    what->setText(QString::fromStdString(c.spec.expression));
    // findData gives -1 when the curve's variable was not varied in the last run. The box then
    // shows its first entry, while the curve keeps its own variable because filling is set.
    xAxis->setCurrentIndex(std::max(xAxis->findData(c.spec.xData), 0));
    held.Show(c.spec.cases, c.spec.xData);
    filling = false;
  };
  QObject::connect(what, &QLineEdit::textChanged, [&](const QString& text) {
    // Blank text is ignored, so while the user clears the field the curve keeps its last
    // expression that was not blank.
    if (DerivedCurve* c = current(); c && !filling && !text.trimmed().isEmpty()) {
      c->spec.expression = text.trimmed().toStdString();
      editor.RefreshName(editor.Selected());
      title.Show();
    }
  });
  QObject::connect(xAxis, &QComboBox::currentIndexChanged, [&](int index) {
    if (DerivedCurve* c = current(); c && !filling && index >= 0) {
      c->spec.xData = xAxis->itemData(index).toInt();
      // The held values are shown again because the set of variables to hold depends on which one
      // is now the X axis.
      held.Show(c->spec.cases, c->spec.xData);
      title.Show();
    }
  });
  // A held value chosen: "All" leaves no other "All" in any curve, and every curve
  // follows the selected one's "All".
  held.changed = [&](int, bool all) {
    DerivedCurve* c = current();
    if (!c) return;
    // This pass includes the selected curve, so it has to come before Read stores the chosen
    // values there. Afterwards it would apply the default pattern over the choice just made.
    if (all)
      for (DerivedCurve& other : curves) FollowAllPattern(PlotSpec{}, other.spec.cases);
    held.Read(c->spec.cases);
    for (DerivedCurve& other : curves)
      if (&other != c) FollowAllPattern(c->spec.cases, other.spec.cases);
  };
  QVBoxLayout* layout = LayOutCurveList(dialog, editor);
  layout->insertLayout(0, titleForm);
  layout->addLayout(form);
  layout->addStretch();
  editor.onAdd = [&sheet](int from) { sheet.CurveAdded(from); };
  editor.onDelete = [&sheet](int index) { sheet.CurveDeleted(index); };
  // Fill comes after the handlers are set, since its selection change is what first fills the
  // controls. It opens on the last curve.
  editor.Fill(static_cast<int>(curves.size()) - 1);
  const bool ok = sheet.DoModal() == kIdOk;
  if (!ok) title.RestoreTitle();
  return ok;
}

bool RunFftSheet(FftDoc& doc, bool newWindow, QWidget* parent) {
  std::vector<DerivedCurve> curves = doc.record.curves;
  CurveWindowSheet sheet(doc, doc.record, doc.plot.Store(), curves, newWindow, parent);
  QWidget& dialog = sheet.PlotPage();
  CurveListEditor editor(dialog, curves, [](const DerivedCurve& c) { return FftPlot::CurveTitle(c); });
  auto* expression = new QComboBox(&dialog);
  SetControlId(expression, kFftExpression);
  for (const std::string& s : TimeCurves(DerivedWindowDoc::Source())) expression->addItem(QString::fromStdString(s));
  auto* radios = new QButtonGroup(&dialog);
  auto* radioRow = new QHBoxLayout;
  const char* names[] = {"Mag", "dB", "Phase", "Real", "Imag"};
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(names[i], &dialog);
    // The same number serves as control id, button group id and the curve's display value, so the
    // button for dB stands for kFftMagnitude + 1 in all three. Reordering the names would change
    // what stored curves show.
    SetControlId(r, kFftMagnitude + i);
    radios->addButton(r, kFftMagnitude + i);
    radioRow->addWidget(r);
  }
  bool filling = false;
  auto current = [&]() -> DerivedCurve* {
    const int s = editor.Selected();
    return s >= 0 && s < static_cast<int>(curves.size()) ? &curves[static_cast<std::size_t>(s)] : nullptr;
  };
  auto* titleForm = new QFormLayout;
  TitleRow title(dialog, *titleForm, doc.record.settings, [&] {
    return FftDoc::AutomaticTitle(curves.empty() ? nullptr : &curves.front());
  });
  auto* form = new QFormLayout;
  form->addRow("Expression", expression);
  auto* groupForm = new QFormLayout;
  ShowAndGroupRows groupRows(dialog, *groupForm, current);
  editor.onSelect = [&](int row) {
    groupRows.Fill(curves[static_cast<std::size_t>(row)]);
    filling = true;
    const DerivedCurve& c = curves[static_cast<std::size_t>(row)];
    // A source curve that is no longer in the list shows as the first entry, but the curve's
    // expression is not changed until the user picks another.
    expression->setCurrentIndex(std::max(expression->findText(QString::fromStdString(c.spec.expression)), 0));
    // A display value without a button leaves the checked button as it was.
    if (QAbstractButton* b = radios->button(c.spec.what)) b->setChecked(true);
    filling = false;
  };
  QObject::connect(expression, &QComboBox::currentTextChanged, [&](const QString& text) {
    if (DerivedCurve* c = current(); c && !filling && !text.isEmpty()) {
      c->spec.expression = text.toStdString();
      editor.RefreshName(editor.Selected());
      title.Show();
    }
  });
  // idClicked comes from clicks and not from setChecked, so selecting another curve does not set
  // it off.
  QObject::connect(radios, &QButtonGroup::idClicked, [&](int id) {
    if (DerivedCurve* c = current(); c && !filling) {
      c->spec.what = id;
      // The list name comes from FftPlot::CurveTitle over the whole curve, so it is refreshed
      // after a change of display as well as of expression.
      editor.RefreshName(editor.Selected());
      title.Show();
    }
  });
  QVBoxLayout* layout = LayOutCurveList(dialog, editor);
  layout->insertLayout(0, titleForm);
  layout->addLayout(form);
  layout->addLayout(radioRow);
  layout->addLayout(groupForm);
  layout->addStretch();
  editor.onAdd = [&sheet](int from) { sheet.CurveAdded(from); };
  editor.onDelete = [&sheet](int index) { sheet.CurveDeleted(index); };
  editor.Fill(static_cast<int>(curves.size()) - 1);
  const bool ok = sheet.DoModal() == kIdOk;
  if (!ok) title.RestoreTitle();
  return ok;
}

}  // namespace

bool RunDerivedProperties(DerivedWindowDoc& document, bool newWindow, QWidget* parent) {
  // The sheets need the concrete document type, so it is tried one by one. A document of another
  // type gives false, the same result as a cancelled sheet, and ShowProperties then does not
  // recompute.
  if (auto* p = dynamic_cast<PerformanceDoc*>(&document)) return RunPerformanceSheet(*p, newWindow, parent);
  if (auto* f = dynamic_cast<FftDoc*>(&document)) return RunFftSheet(*f, newWindow, parent);
  if (auto* h = dynamic_cast<HistogramDoc*>(&document)) return RunHistogramProperties(*h, newWindow, parent);
  if (auto* g = dynamic_cast<Surface3DDoc*>(&document)) return RunSurfaceProperties(*g, newWindow, parent);
  return false;
}

}  // namespace qv
