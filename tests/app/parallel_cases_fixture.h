#pragma once
// The runs of the tests of cases in worker processes: a netlist run through the analysis
// document with a number of workers, and what it left (the numeric output without the
// run-time figure, the messages, the branch records, the stored curves).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/numeric_output.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/program_run.h"

namespace qv {

struct ParallelCasesOutcome {
  MessageId result = kMsgOk;
  std::string output;                 // the numeric output without the run-time figure
  std::vector<std::string> messages;  // in the order shown
  std::vector<BranchRecord> branches;
  std::vector<std::vector<std::vector<double>>> curves;  // panel, branch, x y x y ...
  int pumps = 0;
};

// The run-time line's seconds differ from run to run: the line keeps its title only.
inline std::string WithoutRunSeconds(std::string text, int kind) {
  const std::string title = std::string("\n") + LoadStringShared(13984 + kind) + " ";
  const std::size_t at = text.rfind(title);
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at + title.size());
  text.erase(at + title.size(), end == std::string::npos ? std::string::npos : end - at - title.size());
  return text;
}

class ParallelCasesTest : public test::EngineFixture {
 protected:
  void TearDown() override {
    unsetenv("QUASIVOLT_THREADS");
    EngineFixture::TearDown();
  }

  ParallelCasesOutcome Run(const std::string& netlist, int kind, int workers, std::deque<int> keys = {},
                           const char* valueFormat = nullptr) {
    setenv("QUASIVOLT_THREADS", std::to_string(workers).c_str(), 1);
    ui.messages.clear();
    ui.pumpCount = 0;
    ui.keysToPress = std::move(keys);
    ParallelCasesOutcome outcome;
    CTxtDoc doc;
    // The same file name (the output's header names it) in a folder of each worker count.
    const std::filesystem::path folder = home.path() / ("workers" + std::to_string(workers));
    std::filesystem::create_directories(folder);
    doc.SetPathName((folder / "cases.ckt").string());
    doc.PageText(0)->SetText(netlist);
    outcome.result = RunAnalysis(doc, kind, false);
    if (outcome.result == kMsgOk) {
      CG2DDoc& analysis = AnalysisDocumentOf(doc);
      // Engineering values, whose common scale follows the data stored so far.
      if (valueFormat)
        for (LimitsRow& row : analysis.limits.kinds[static_cast<std::size_t>(kind)].rows) {
          row.formats.valueY.SetSpec(valueFormat);
          row.yRange = "Auto";
        }
      outcome.result = analysis.ExecuteRun(kind);
      outcome.output = WithoutRunSeconds(test::ReadFileText(NumericOutputFileName(analysis.CircuitPath(), kind)), kind);
      outcome.branches = analysis.store.branches;
      for (int p = 0; p < analysis.PanelCount(); ++p) {
        auto& panel = outcome.curves.emplace_back();
        for (int b = 0; b < analysis.BranchCount(); ++b) {
          auto& values = panel.emplace_back();
          for (int i = 0; i < analysis.BranchPointCount(p, b); ++i)
            for (int axis = 0; axis < 2; ++axis) values.push_back(analysis.BranchPointValue(p, b, axis, i));
        }
      }
      EndAnalysis(doc, false);
    }
    for (const MessageRecord& m : ui.messages) outcome.messages.push_back(m.text);
    outcome.pumps = ui.pumpCount;
    RunKeyboard().g_runStopRequested = 0;
    return outcome;
  }
};

inline void ExpectSameBranches(const std::vector<BranchRecord>& serial, const std::vector<BranchRecord>& parallel,
                        std::size_t count) {
  ASSERT_GE(serial.size(), count);
  ASSERT_GE(parallel.size(), count);
  for (std::size_t b = 0; b < count; ++b) {
    EXPECT_EQ(serial[b].monteCarloCase, parallel[b].monteCarloCase) << "branch " << b;
    EXPECT_EQ(serial[b].temperature, parallel[b].temperature) << "branch " << b;
    EXPECT_EQ(serial[b].steppingValues, parallel[b].steppingValues) << "branch " << b;
    EXPECT_EQ(serial[b].dcSource2, parallel[b].dcSource2) << "branch " << b;
  }
}

inline const char* const kParallelAmplifier =
    "Three self-biased CMOS inverters\r\nVSUP VDD 0 DC 3\r\nVIN IN 0 DC 0 AC 1\r\nRS IN B0 RM 1K\r\n"
    "M1P A1 B1 VDD VDD PM L=1U W=4U\r\nM1N A1 B1 0 0 NM L=1U W=2U\r\nC1 B0 B1 CC 100N\r\nR1 A1 B1 RM 1MEG\r\n"
    "M2P A2 B2 VDD VDD PM L=1U W=4U\r\nM2N A2 B2 0 0 NM L=1U W=2U\r\nC2 A1 B2 CC 100N\r\nR2 A2 B2 RM 1MEG\r\n"
    "CL A2 0 CC 1P\r\n"
    ".MODEL NM NMOS(LEVEL=1 VTO=0.7 DEV=3% KP=110U LOT=5% LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N)\r\n"
    ".MODEL PM PMOS(LEVEL=1 VTO=-0.8 DEV=3% KP=40U LOT=5% LAMBDA=0.05 TOX=20N CGSO=0.3N CGDO=0.3N)\r\n"
    ".MODEL RM RES(R=1 DEV=1%)\r\n.MODEL CC CAP(C=1 DEV=5%)\r\n.OPTIONS NUMDGT=8\r\n"
    ".AC DEC 5 10 100MEG\r\n.PRINT AC VDB(A2) VP(A2)\r\n.MC 37 GAUSS SEED=5\r\n.END\r\n";

}  // namespace qv
