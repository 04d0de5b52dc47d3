#pragma once
// The held values of a performance curve: one combo per varied run variable (the
// temperature, the Monte Carlo case, each stepping entry) listing "All" and the values the
// variable took; the combo of the curve's X variable is hidden. "All" asks for one curve
// per value of its variable, and only one variable can be "All": choosing it turns any
// other "All" back to that variable's first value.
#include <functional>
#include <vector>

#include "analysis/limits_row.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QWidget;

namespace qv {

class CG2DDoc;

inline constexpr int kHeldTemperatureCombo = 20501;
inline constexpr int kHeldFirstChoiceCombo = 20522;  // the Monte Carlo case first, then the stepping entries

// The choice of a variable in a stored selection (temperature, case or entry selector).
std::int32_t* HeldChoice(PlotSpec& cases, int selector);
// Another curve follows the selected curve's "All": it takes "All" where the selected one
// has it, and drops any "All" of its own elsewhere (to the first value).
void FollowAllPattern(const PlotSpec& selected, PlotSpec& other);

class HeldChoiceCombos {
 public:
  // Adds a row per varied variable of the source's last run of the kind to the form.
  HeldChoiceCombos(QWidget& parent, QFormLayout& form, const CG2DDoc* source, int kind);
  // Shows a curve's choices; the combo of its X variable is hidden.
  void Show(const PlotSpec& cases, int xSelector);
  // The combos' choices into a selection.
  void Read(PlotSpec& cases) const;
  // A user's change of a combo: the selector changed and whether it now shows "All"
  // (other "All" combos were already turned to their first value).
  std::function<void(int selector, bool all)> changed;

 private:
  struct Row {
    int selector;
    QLabel* label;
    QComboBox* combo;
  };
  std::vector<Row> rows_;
  bool filling_ = false;
};

}  // namespace qv
