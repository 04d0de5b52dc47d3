#pragma once
// Help > Statistics: the program's figures, those of the last run (set-up and run time,
// node counts, Newton iterations, rejected and total solutions, equations) and the parts
// of the circuit on top. The lines are made here, without windows, so they are tested as
// text; the dialog shows them.
#include <string>
#include <utility>
#include <vector>

namespace qv {

class CCTDoc;
class CG2DDoc;

struct CurvePoints {
  std::string name;  // the curve's Y expression
  long long points = 0;
  bool digital = false;
};

struct RunStatistics {
  bool hasRun = false;
  double setupSeconds = 0, runSeconds = 0;
  int analogNodes = 0, digitalNodes = 0, equations = 0;
  long long iterations = 0, rejected = 0, solutions = 0;
  std::vector<CurvePoints> curves;  // the run's points of every curve, all branches
};
// The figures of the last run from the main window (cleared with the program's state).
RunStatistics& LastRunStatistics();
// Takes the figures of the run that just ended on the circuit and its analysis; the
// set-up time is the circuit's compile time of its analysis.
void RecordRunStatistics(const CCTDoc& circuit, const CG2DDoc& analysis, double runSeconds);

struct StatisticsFacts {
  std::string version, buildDate;
  double ramMegabytes = 0;  // 0 when unknown (no line)
  RunStatistics run;
  bool circuitOnTop = false;
  int components = 0;
  std::vector<std::pair<std::string, int>> componentsPerType;  // type name, count
};
// The dialog's lines in their order; counts of the run with thousands commas. After a
// run: its times and nodes, "Analog Data Points Per Waveform" (the first analog curve's),
// a line per curve (its name cut to 25 characters) and the total.
std::vector<std::string> StatisticsLines(const StatisticsFacts& facts);

}  // namespace qv
