/*
 * Builds form rows that choose which value of a varied run variable a curve holds, and moves the
 * choices to and from a PlotSpec. HeldChoice turns a selector into the matching PlotSpec field, so
 * Show and Read treat temperature, case and stepping entries alike. When a user picks "All", a
 * competing "All" is turned off before changed is called, so a Read from that callback sees the
 * settled choices.
 */
#include "perf/ui/held_choices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <cstdio>

#include "perf/run_table.h"
#include "platform/control_ids.h"
#include "sweep/run_range.h"

namespace qv {
namespace {

// The value texts of a variable: its value in the first run that holds each of its values.
std::vector<std::string> HeldValueTexts(const CG2DDoc& source, const RunLayout& layout, int selector, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    BranchChoices c;
    if (selector == kRunVariableTemperature) c.temperature = i;
    else if (selector == kRunVariableCase) c.monteCarloCase = i;
    else c.stepping[static_cast<std::size_t>(selector - kRunVariableEntry)] = i;
    const RunRange r = GetRunRange(layout, c, kRunVariableNone);
    char text[40];
    std::snprintf(text, sizeof text, "%g", RunVariableValue(source, r.first, selector));
    out.emplace_back(text);
  }
  return out;
}

}  // namespace

// The result points into cases: writing through it changes that selection, and it lives no longer
// than cases does. A selector that is neither the temperature, the case nor one of the first
// kSelectionSteppingCases entries gives null.
std::int32_t* HeldChoice(PlotSpec& cases, int selector) {
  if (selector == kRunVariableTemperature) return &cases.temperatureCase;
  if (selector == kRunVariableCase) return &cases.monteCarloCase;
  const int k = selector - kRunVariableEntry;
  if (k >= 0 && k < kSelectionSteppingCases) return &cases.steppingCases[static_cast<std::size_t>(k)];
  return nullptr;
}

// With 2 selected, a 3 in the other curve stays 3 but an "All" becomes 0; with "All" selected, the
// 3 becomes "All".
void FollowAllPattern(const PlotSpec& selected, PlotSpec& other) {
  auto follow = [](std::int32_t mine, std::int32_t& theirs) {
    if (mine == kAllChoice) theirs = kAllChoice;
    else if (theirs == kAllChoice) theirs = 0;
  };
  follow(selected.temperatureCase, other.temperatureCase);
  follow(selected.monteCarloCase, other.monteCarloCase);
  for (std::size_t k = 0; k < selected.steppingCases.size(); ++k) follow(selected.steppingCases[k], other.steppingCases[k]);
}

HeldChoiceCombos::HeldChoiceCombos(QWidget& parent, QFormLayout& form, const CG2DDoc* source, int kind) {
  if (!source) return;
  const RunLayout layout = RunLayoutOf(*source, kind);
  auto add = [&](int selector, int count, int id) {
    auto* combo = new QComboBox(&parent);
    SetControlId(combo, id);
    // "All" takes index 0, so value i sits at index i + 1 with i as its data; the fallbacks to
    // index 1 rely on this order.
    combo->addItem("All", kAllChoice);
    const std::vector<std::string> texts = HeldValueTexts(*source, layout, selector, count);
    for (int i = 0; i < count; ++i) combo->addItem(QString::fromStdString(texts[static_cast<std::size_t>(i)]), i);
    auto* label = new QLabel(QString::fromStdString(RunVariableName(*source, kind, selector)), &parent);
    form.addRow(label, combo);
    rows_.push_back({selector, label, combo});
  };
  // Ids are handed out to the rows that exist: if the case is idle and entries 0 and 2 vary, they
  // get 20522 and 20523.
  int id = kHeldFirstChoiceCombo;
  if (!IsAxisVariableIdle(layout, kRunVariableTemperature)) add(kRunVariableTemperature, layout.temperatureCount, kHeldTemperatureCombo);
  if (!IsAxisVariableIdle(layout, kRunVariableCase)) add(kRunVariableCase, layout.monteCarloCases, id++);
  for (int k = 0; k < static_cast<int>(layout.caseCounts.size()) && k < kSelectionSteppingCases; ++k)
    if (!IsAxisVariableIdle(layout, kRunVariableEntry + k)) add(kRunVariableEntry + k, layout.caseCounts[static_cast<std::size_t>(k)], id++);
  for (const Row& row : rows_) {
    // The handler captures this, so the object must stay at one address while its combos can
    // signal.
    QObject::connect(row.combo, &QComboBox::activated, row.combo, [this, selector = row.selector, combo = row.combo] {
      if (filling_) return;
      const bool all = combo->currentData().toInt() == kAllChoice;
      if (all) {
        // At most one variable is "All".
        filling_ = true;
        for (const Row& other : rows_)
          if (other.combo != combo && other.combo->currentData().toInt() == kAllChoice && other.combo->count() > 1)
            other.combo->setCurrentIndex(1);
        filling_ = false;
      }
      if (changed) changed(selector, all);
    });
  }
}

void HeldChoiceCombos::Show(const PlotSpec& cases, int xSelector) {
  filling_ = true;
  PlotSpec copy = cases;
  for (const Row& row : rows_) {
    const std::int32_t* choice = HeldChoice(copy, row.selector);
    const int index = row.combo->findData(choice ? *choice : 0);
    // A stored choice the last run no longer has, such as 7 among five values, falls back to the
    // first value, or to "All" when no value is listed.
    row.combo->setCurrentIndex(index >= 0 ? index : std::min(1, row.combo->count() - 1));
    const bool visible = row.selector != xSelector;
    row.combo->setVisible(visible);
    row.label->setVisible(visible);
  }
  filling_ = false;
}

// The hidden X combo is read too; variables without a row keep what cases already held.
void HeldChoiceCombos::Read(PlotSpec& cases) const {
  for (const Row& row : rows_)
    if (std::int32_t* choice = HeldChoice(cases, row.selector)) *choice = row.combo->currentData().toInt();
}

}  // namespace qv
