#pragma once
// The Monte Carlo commands of the Analysis menu: the Monte Carlo Options dialog of the
// current analysis kind (17155) and the statistics report of the last Monte Carlo run
// (17166), written beside the circuit and shown in a text window.
#include <string>

class QWidget;

namespace qv {

bool MonteCarloOptionsEnabled();
void RunMonteCarloOptionsCommand(QWidget* parent);
bool MonteCarloStatisticsEnabled();
// The report's path, empty when none was written.
std::string RunMonteCarloStatisticsCommand(QWidget* parent);

}  // namespace qv
