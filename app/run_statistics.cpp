/*
 * Keeps the figures of the latest run in one program-wide record and turns such figures into text.
 * RecordRunStatistics overwrites the record from the solver's and the transient run's counters, so
 * it must be called before these are reset or used by another run. StatisticsLines works only on
 * the facts handed to it, so the caller puts the run's record in there first.
 */
#include "app/run_statistics.h"

#include <cstdio>

#include "circuit/cct_doc.h"
#include "core/number_text.h"
#include "core/state_registry.h"
#include "netlist/circuit_compile.h"
#include "plot/g2d_doc.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

RunStatistics g_lastRun;
void ResetRunStatistics() { g_lastRun = RunStatistics{}; }
// Initialising this constant registers the reset, so that clearing the program's state also
// empties the record.
const bool g_registered = RegisterStateReset(&ResetRunStatistics);

// The commas are put into the same buffer, so it must have room for them: the longest value,
// -9,223,372,036,854,775,808, takes 26 characters.
std::string WithCommas(long long value) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld", value);
  InsertThousandsCommas(text, sizeof text);
  return text;
}

// Text beyond 299 characters is cut. The arguments go to a C format, so strings must be passed as
// c_str().
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[300];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

RunStatistics& LastRunStatistics() {
  (void)g_registered;
  return g_lastRun;
}

void RecordRunStatistics(const CCTDoc& circuit, const CG2DDoc& analysis, double runSeconds) {
  RunStatistics& s = LastRunStatistics();
  s.hasRun = true;
  s.setupSeconds = circuit.runDuration;
  s.runSeconds = runSeconds;
  s.analogNodes = Solver().g_nodeCount;
  // A circuit without compile data counts as having no digital nodes.
  const CircuitCompileData* compile = FindCompileData(circuit);
  s.digitalNodes = compile ? compile->compile.digitalNodeCount : 0;
  s.equations = Solver().g_equationCount;
  s.iterations = Solver().g_runIterations;
  s.rejected = Transient().g_rejectedPoints;
  s.solutions = Solver().g_runSolutions;
  // The record is reused from run to run, so without this the curves of earlier runs would stay in
  // the list.
  s.curves.clear();
  for (int panel = 0; panel < analysis.PanelCount(); ++panel) {
    CurvePoints curve{analysis.Panel(panel).yText, 0, analysis.Panel(panel).digital != 0};
    // Points add up over the branches: three branches of 51 points make 153.
    for (int branch = 0; branch < analysis.BranchCount(); ++branch) curve.points += analysis.BranchPointCount(panel, branch);
    s.curves.push_back(curve);
  }
}

std::vector<std::string> StatisticsLines(const StatisticsFacts& f) {
  std::vector<std::string> lines;
  lines.push_back("Version = " + f.version);
  lines.push_back("Executable date = " + f.buildDate);
  if (f.ramMegabytes > 0) lines.push_back(Format("RAM memory installed = %.3f MEG", f.ramMegabytes));
  const RunStatistics& r = f.run;
  if (r.hasRun) {
    lines.push_back(Format("Setup Time = %g", r.setupSeconds));
    lines.push_back(Format("Run Time = %g", r.runSeconds));
    lines.push_back(Format("Analog Nodes = %d", r.analogNodes));
    lines.push_back(Format("Digital Nodes = %d", r.digitalNodes));
    long long total = 0;
    // The first curve that isn't digital supplies this line, and a run with digital curves alone
    // has none.
    for (const CurvePoints& c : r.curves)
      if (!c.digital) {
        lines.push_back("Analog Data Points Per Waveform = " + WithCommas(c.points));
        break;
      }
    // Digital curves count in the total too: curves of 153 and 1,020 points give 1,173.
    for (const CurvePoints& c : r.curves) {
      lines.push_back(Format("%.25s = ", c.name.c_str()) + WithCommas(c.points) + " Data Pts");
      total += c.points;
    }
    if (!r.curves.empty()) lines.push_back("Total Data Points = " + WithCommas(total));
  }
  if (f.circuitOnTop) {
    lines.push_back(Format("Components = %d", f.components));
    for (const auto& [name, count] : f.componentsPerType) lines.push_back(Format("%s = %d", name.c_str(), count));
  }
  // This second test of hasRun puts the solver's counts after the component lines.
  if (r.hasRun) {
    lines.push_back("Total Iterations = " + WithCommas(r.iterations));
    lines.push_back("Rejected Solutions = " + WithCommas(r.rejected));
    lines.push_back("Total Solutions = " + WithCommas(r.solutions));
    lines.push_back("Number of Equations = " + WithCommas(r.equations));
  }
  return lines;
}

}  // namespace qv
