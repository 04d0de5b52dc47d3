#pragma once
// The Monte Carlo options of one analysis kind as the Monte Carlo Options dialog edits
// them, and the statistics report of a Monte Carlo run: one value of a performance
// expression per run (its branch), their low, mean, high and standard deviation, written
// to a text file beside the circuit ("<name>.<kind letter>MC").
#include <string>
#include <vector>

#include "core/message_id.h"
#include "sweep/monte_carlo.h"

namespace qv {

class CG2DDoc;


struct MonteCarloOptionValues {
  int distribution = kMonteCarloGauss;
  bool on = false;
  std::string runs = "10";
  std::string seed = "0";
  std::string reportWhen;
  bool zeroToleranceCurve = false;
};

MonteCarloOptionValues LoadMonteCarloOptions(const CG2DDoc& doc, int kind);
// Stores the values (the runs text trimmed); On switches Step It off on the kind's 20
// stepping entries, as Monte Carlo and stepping exclude each other.
void StoreMonteCarloOptions(const MonteCarloOptionValues& values, CG2DDoc& doc, int kind);

struct MonteCarloSummary {
  double low = 0, mean = 0, high = 0, deviation = 0;  // deviation: population standard deviation
};
MonteCarloSummary SummariseMonteCarloRuns(const std::vector<double>& values);

// The expression's value for every run branch of the document's last run (plot
// expressions at the branch's last point, performance functions over the branch). A
// failure to compile is reported (15055); a run whose value cannot be measured gives 0.
MessageId MeasureMonteCarloRuns(CG2DDoc& doc, const std::string& expression, std::vector<double>& values);

// "<circuit without extension>.<kind letter>MC" in the data folder.
std::string MonteCarloReportFileName(const std::string& circuitPath, int kind);

// Writes the report: the kind's title banner, "%d Runs", "Summary", the expression and
// its statistics line, "Individual run statistics" and one line per run (the number
// padded to the digits of the run count, then the numeric output's separator, then the
// value). Numbers in the document's value format. False when the file cannot be created.
bool WriteMonteCarloReport(CG2DDoc& doc, int kind, const std::string& expression, const std::vector<double>& values,
                           const std::string& path);

}  // namespace qv
