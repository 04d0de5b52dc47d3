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
constexpr int kXAxis = 20543, kWhatToPlot = 20556, kFftExpression = 1626;

// The run variables a curve can run along: the varied ones of the last run.
std::vector<int> AxisVariables(const CG2DDoc* source, int kind) {
  std::vector<int> out;
  if (!source) return out;
  const RunLayout layout = RunLayoutOf(*source, kind);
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
  CurveListEditor(QWidget& dialog, std::vector<DerivedCurve>& curves, std::function<std::string(const DerivedCurve&)> name)
      : curves_(curves), name_(std::move(name)) {
    list = new QListWidget(&dialog);
    SetControlId(list, kCurveList);
    add = Button(&dialog, "Add", kAdd);
    remove = Button(&dialog, "Delete", kDelete);
    QObject::connect(add, &QPushButton::clicked, [this] { Add(); });
    QObject::connect(remove, &QPushButton::clicked, [this] { Delete(); });
    QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
      if (row >= 0 && onSelect) onSelect(row);
    });
  }
  void Fill(int select) {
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
    const int s = std::max(Selected(), 0);
    if (curves_.empty()) return;
    DerivedCurve copy = curves_[static_cast<std::size_t>(s)];
    // The smallest curve id no curve uses.
    int id = 1;
    for (bool used = true; used; ++id) {
      used = false;
      for (const DerivedCurve& c : curves_) used = used || c.aliasId == id;
      if (!used) break;
    }
    copy.aliasId = id;
    curves_.push_back(copy);
    if (onAdd) onAdd(s);
    Fill(static_cast<int>(curves_.size()) - 1);
  }
  void Delete() {
    const int s = Selected();
    if (curves_.size() < 2 || s < 0) return;
    curves_.erase(curves_.begin() + s);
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

// The curve list with Add and Delete beside it, at the top of the dialog's layout.
QVBoxLayout* LayOutCurveList(QWidget& dialog, CurveListEditor& editor) {
  auto* side = new QVBoxLayout;
  side->addWidget(editor.add);
  side->addWidget(editor.remove);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(editor.list);
  top->addLayout(side);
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
  for (int v : variables) xAxis->addItem(QString::fromStdString(source ? RunVariableName(*source, doc.analysisKind, v) : ""), v);
  auto* show = new QCheckBox("Show", &dialog);
  SetControlId(show, kShow);
  auto* group = new QSpinBox(&dialog);
  group->setRange(1, 9);
  SetControlId(group, kPlotGroup);
  bool filling = false;
  auto* form = new QFormLayout;
  form->addRow("What To Plot", WhatToPlotRow(dialog, what));
  form->addRow("X Axis", xAxis);
  HeldChoiceCombos held(dialog, *form, source, doc.analysisKind);
  editor.onSelect = [&](int row) {
    filling = true;
    const DerivedCurve& c = curves[static_cast<std::size_t>(row)];
    what->setText(QString::fromStdString(c.spec.expression));
    xAxis->setCurrentIndex(std::max(xAxis->findData(c.spec.xData), 0));
    held.Show(c.spec.cases, c.spec.xData);
    show->setChecked(c.enable != 0);
    group->setValue(std::max(c.plotNumber, 1));
    filling = false;
  };
  auto current = [&]() -> DerivedCurve* {
    const int s = editor.Selected();
    return s >= 0 && s < static_cast<int>(curves.size()) ? &curves[static_cast<std::size_t>(s)] : nullptr;
  };
  QObject::connect(what, &QLineEdit::textChanged, [&](const QString& text) {
    if (DerivedCurve* c = current(); c && !filling && !text.trimmed().isEmpty()) {
      c->spec.expression = text.trimmed().toStdString();
      editor.RefreshName(editor.Selected());
    }
  });
  QObject::connect(xAxis, &QComboBox::currentIndexChanged, [&](int index) {
    if (DerivedCurve* c = current(); c && !filling && index >= 0) {
      c->spec.xData = xAxis->itemData(index).toInt();
      held.Show(c->spec.cases, c->spec.xData);
    }
  });
  // A held value chosen: "All" leaves no other "All" in any curve, and every curve
  // follows the selected one's "All".
  held.changed = [&](int, bool all) {
    DerivedCurve* c = current();
    if (!c) return;
    if (all)
      for (DerivedCurve& other : curves) FollowAllPattern(PlotSpec{}, other.spec.cases);
    held.Read(c->spec.cases);
    for (DerivedCurve& other : curves)
      if (&other != c) FollowAllPattern(c->spec.cases, other.spec.cases);
  };
  QObject::connect(show, &QCheckBox::toggled, [&](bool on) {
    if (DerivedCurve* c = current(); c && !filling) c->enable = on ? 1 : 0;
  });
  QObject::connect(group, &QSpinBox::valueChanged, [&](int value) {
    if (DerivedCurve* c = current(); c && !filling) c->plotNumber = value;
  });
  form->addRow("Plot Group", group);
  form->addRow(show);
  QVBoxLayout* layout = LayOutCurveList(dialog, editor);
  layout->addLayout(form);
  layout->addStretch();
  editor.onAdd = [&sheet](int from) { sheet.CurveAdded(from); };
  editor.onDelete = [&sheet](int index) { sheet.CurveDeleted(index); };
  editor.Fill(static_cast<int>(curves.size()) - 1);
  return sheet.DoModal() == kIdOk;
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
    SetControlId(r, kFftMagnitude + i);
    radios->addButton(r, kFftMagnitude + i);
    radioRow->addWidget(r);
  }
  bool filling = false;
  auto current = [&]() -> DerivedCurve* {
    const int s = editor.Selected();
    return s >= 0 && s < static_cast<int>(curves.size()) ? &curves[static_cast<std::size_t>(s)] : nullptr;
  };
  editor.onSelect = [&](int row) {
    filling = true;
    const DerivedCurve& c = curves[static_cast<std::size_t>(row)];
    expression->setCurrentIndex(std::max(expression->findText(QString::fromStdString(c.spec.expression)), 0));
    if (QAbstractButton* b = radios->button(c.spec.what)) b->setChecked(true);
    filling = false;
  };
  QObject::connect(expression, &QComboBox::currentTextChanged, [&](const QString& text) {
    if (DerivedCurve* c = current(); c && !filling && !text.isEmpty()) {
      c->spec.expression = text.toStdString();
      editor.RefreshName(editor.Selected());
    }
  });
  QObject::connect(radios, &QButtonGroup::idClicked, [&](int id) {
    if (DerivedCurve* c = current(); c && !filling) {
      c->spec.what = id;
      editor.RefreshName(editor.Selected());
    }
  });
  QVBoxLayout* layout = LayOutCurveList(dialog, editor);
  auto* form = new QFormLayout;
  form->addRow("Expression", expression);
  layout->addLayout(form);
  layout->addLayout(radioRow);
  layout->addStretch();
  editor.onAdd = [&sheet](int from) { sheet.CurveAdded(from); };
  editor.onDelete = [&sheet](int index) { sheet.CurveDeleted(index); };
  editor.Fill(static_cast<int>(curves.size()) - 1);
  return sheet.DoModal() == kIdOk;
}

}  // namespace

bool RunDerivedProperties(DerivedWindowDoc& document, bool newWindow, QWidget* parent) {
  if (auto* p = dynamic_cast<PerformanceDoc*>(&document)) return RunPerformanceSheet(*p, newWindow, parent);
  if (auto* f = dynamic_cast<FftDoc*>(&document)) return RunFftSheet(*f, newWindow, parent);
  if (auto* h = dynamic_cast<HistogramDoc*>(&document)) return RunHistogramProperties(*h, newWindow, parent);
  if (auto* g = dynamic_cast<Surface3DDoc*>(&document)) return RunSurfaceProperties(*g, newWindow, parent);
  return false;
}

}  // namespace qv
