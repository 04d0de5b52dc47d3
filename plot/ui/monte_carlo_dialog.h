#pragma once
// The Monte Carlo Options dialog (17155) of the current analysis kind, and the dialog that
// asks for the expression of the Monte Carlo statistics report (17166).
#include <string>

class QWidget;

namespace qv {

class CG2DDoc;

inline constexpr int kMonteCarloOptionsCommand = 17155;
inline constexpr int kMonteCarloStatisticsCommand = 17166;

// Runs the options dialog on the kind's options; true after OK (the options were stored).
bool RunMonteCarloOptionsDialog(CG2DDoc& doc, int kind, QWidget* parent);

// Asks for the expression measured on every run (the text given is the proposal); false
// when the user cancels.
bool AskMonteCarloStatisticsExpression(std::string& expression, QWidget* parent);

}  // namespace qv
