// Batch runs through the program itself (`quasivolt @list`): the list grammar, the report
// with its rows, messages and totals, saving and comparing results, the bound on backward
// jumps, and bad input that is reported while the next run still happens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "app/batch_run.h"
#include "core/state_registry.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A 1 kOhm / 1 uF low-pass driven by a 1 V step: V(2) = 1 - exp(-t / 1 ms). The resistor
// has a model, so every analysis after the first compiles a .MODEL statement again.
const char kGoodCircuit[] =
    "RC low-pass\nV1 1 0 PULSE(0 1 0 1N 1N 1 2) AC 1\nR1 1 2 RMOD 1K\n.MODEL RMOD RES(R=1)\nC1 2 0 1U\n"
    ".TRAN 0.1M 2M\n"
    ".AC DEC 5 10 10K\n.DC V1 0 2 1\n.PRINT TRAN V(2)\n.PRINT AC VM(2)\n.PRINT DC V(2)\n.OPTIONS NUMDGT=8\n.END\n";

// The report's rows: circuit name and analysis letter, in order.
std::vector<std::string> RowsOf(const std::string& report) {
  std::vector<std::string> rows;
  static const std::regex row(R"(^(.+?) +/([TAD]) +\d+ +\d+ +\d+ +\d+ +[0-9.]+ +[0-9.]+\r?$)");
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row)) rows.push_back(m[1].str() + " /" + m[2].str());
  }
  return rows;
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int Total(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return -1;
  return std::stoi(report.substr(at + label.size()));
}

class BatchRunTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) { std::ofstream(home.path() / name, std::ios::binary) << text; }
  test::ProgramRun RunList(const std::string& list, const std::string& switches = "") {
    Write("runs.lst", list);
    return test::RunProgramWith("\"@" + (home.path() / "runs.lst").string() + "\" " + switches, home.path());
  }
  std::string Report() { return test::BatchReportText(home.path(), "runs"); }
  // Kept results of circuits of the name: "<name>_<hash of the circuit's path><extension>".
  int KeptFiles(const std::string& name, const std::string& extension) {
    const std::regex kept(name + "_[0-9a-f]{8}\\" + extension);
    int n = 0;
    for (const auto& entry : fs::directory_iterator(home.path() / "data"))
      n += std::regex_match(entry.path().filename().string(), kept) ? 1 : 0;
    return n;
  }

  test::TempHome home;
};

TEST_F(BatchRunTest, ListGrammarRowsMessagesAndTotals) {
  Write("rc.ckt", kGoodCircuit);
  Write("my rc.ckt", kGoodCircuit);
  Write("broken.ckt", "broken\nR1 1 0 1K\nR2 1\n.TRAN 1U 10U\n.END\n");
  const test::ProgramRun run = RunList(
      "* a comment line\n"
      ": another one\n"
      "GOTO START ; jumps over the next line\n"
      "rc.ckt /T\n"
      "label start\n"
      "\t\"my rc.ckt\" /a /NOWATCOM /TOSPICE /SPICE3 /NODEBUG /NOTOSPICE ; quoted name with a blank\n"
      "rc.ckt /D extra words\n"
      "missing.ckt /T\n"
      "broken.ckt /T\n"
      "rc.ckt /T /D\n"
      "rc.ckt\n"
      "/A\n"
      "rc.ckt /PC /T\n"
      "rc.ckt /PROBE /T\n");
  // The errors fail the batch: the exit status and one line on the error output say so.
  EXPECT_EQ(run.exitStatus, 1) << run.messages;
  EXPECT_EQ(CountOf(run.messages, "The batch list ended with"), 1) << run.messages;
  const std::string report = Report();
  EXPECT_EQ(report.find((home.path() / "runs.lst").string() + " "), 0u) << report;
  EXPECT_NE(report.find("Circuit               Analog       Total   Rejected      Total        Run      Setup"),
            std::string::npos);
  // The first rc.ckt line is jumped over; the one with stray words runs nothing; the
  // circuit that does not compile gets its row and the good one after it runs.
  const std::vector<std::string> expected = {"my rc.ckt /A", "broken.ckt /T", "rc.ckt /T", "rc.ckt /D",
                                             "rc.ckt /A",    "rc.ckt /T"};
  EXPECT_EQ(RowsOf(report), expected) << report;
  EXPECT_NE(report.find("Error in command line 'extra words'."), std::string::npos) << report;
  EXPECT_NE(report.find("missing.ckt"), std::string::npos);
  EXPECT_NE(report.find("Missing nodes."), std::string::npos) << report;
  EXPECT_NE(report.find("broken.ckt: line 3"), std::string::npos) << report;
  EXPECT_NE(report.find("rc.ckt              Did not specify what to run."), std::string::npos) << report;
  EXPECT_NE(report.find("A batch run does not print"), std::string::npos);
  EXPECT_NE(report.find("Probe mode needs the schematic window"), std::string::npos);
  // Circuits: my rc, rc, broken, rc again (the lines after it reuse it); missing fails.
  EXPECT_EQ(Total(report, "Total Circuits\t\t\t          "), 4) << report;
  EXPECT_EQ(Total(report, "Total Simulations\t\t          "), 6);
  // The circuit that does not compile, and the line whose circuit is missing.
  EXPECT_EQ(Total(report, "Total runs with Error/Warnings "), 2);
  EXPECT_EQ(Total(report, "Total runs with Difa Errors    "), 0);
  EXPECT_NE(report.find("Total run time                 "), std::string::npos);
  // Messages go into the report, not to the screen.
  EXPECT_EQ(run.messages.find("not supported"), std::string::npos) << run.messages;
  EXPECT_EQ(run.messages.find("Missing nodes."), std::string::npos) << run.messages;
}

// A line is read whole however long: a name of 290 characters keeps its switches (it once
// lost them at the 260th character, or named another file cut there).
TEST_F(BatchRunTest, LongLinesKeepTheirWholeNameAndSwitches) {
  const std::string folder(120, 'f');
  const std::string name(160, 'n');
  fs::create_directories(home.path() / folder);
  Write(folder + "/" + name + ".ckt", kGoodCircuit);
  Write(folder + "/" + std::string(name.size() - 30, 'n'), kGoodCircuit);  // what a cut line named
  const std::string line = folder + "/" + name + ".ckt /T /A";
  ASSERT_GT(line.size(), 280u);
  const test::ProgramRun run = RunList(line + "\n");
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  const std::string report = Report();
  EXPECT_EQ(RowsOf(report).size(), 2u) << report;
  EXPECT_EQ(report.find("Did not specify what to run."), std::string::npos) << report;
  EXPECT_EQ(Total(report, "Total Simulations\t\t          "), 2) << report;
}

TEST_F(BatchRunTest, RowsCountTheSolversWork) {
  Write("rc.ckt", kGoodCircuit);
  RunList("rc.ckt /T /A /D\n");
  const std::string report = Report();
  EXPECT_EQ(Total(report, "Total runs with Error/Warnings "), 0) << report;
  // Transient: 2 nodes, iterations and solutions counted; AC: one solution per
  // frequency (13 on 5 points a decade from 10 Hz to 10 kHz... and the operating point).
  std::smatch m;
  const std::regex ac(R"(rc\.ckt +/A +(\d+) +(\d+) +(\d+) +(\d+))");
  ASSERT_TRUE(std::regex_search(report, m, ac)) << report;
  EXPECT_EQ(std::stoi(m[1]), 2);
  EXPECT_GE(std::stoi(m[4]), 16);
  const std::regex tran(R"(rc\.ckt +/T +(\d+) +(\d+) +(\d+) +(\d+))");
  ASSERT_TRUE(std::regex_search(report, m, tran));
  // Every solution is one Newton iteration; an iteration that finds convergence solves nothing.
  EXPECT_GT(std::stoi(m[4]), 20);
  EXPECT_LE(std::stoi(m[4]), std::stoi(m[2]));
}

TEST_F(BatchRunTest, SaveThenCompareCountsOnlyChangedCircuits) {
  Write("rc.ckt", kGoodCircuit);
  Write("rc2.ckt", kGoodCircuit);
  const std::string list = "rc.ckt /T /A\nrc2.ckt /T\n";
  ASSERT_EQ(RunList(list, "/S").exitStatus, 0);
  EXPECT_EQ(KeptFiles("rc", ".TSA"), 1);
  EXPECT_EQ(KeptFiles("rc", ".ASA"), 1);
  ASSERT_EQ(RunList(list, "/R").exitStatus, 0);
  std::string report = Report();
  EXPECT_EQ(Total(report, "Total runs with Difa Errors    "), 0) << report;
  EXPECT_EQ(Total(report, "Total runs with Error/Warnings "), 0) << report;

  // The resistor doubles: both analyses of rc.ckt differ, rc2.ckt does not.
  std::string changed = kGoodCircuit;
  changed.replace(changed.find("RES(R=1)"), 8, "RES(R=2)");
  Write("rc.ckt", changed);
  const test::ProgramRun compared = RunList(list, "/R");
  EXPECT_EQ(compared.exitStatus, 1);
  EXPECT_NE(compared.messages.find("0 errors and 2 runs whose results differ"), std::string::npos) << compared.messages;
  report = Report();
  EXPECT_EQ(Total(report, "Total runs with Difa Errors    "), 2) << report;
  EXPECT_NE(report.find("differ from the saved data"), std::string::npos);
  EXPECT_NE(report.find("V(2)"), std::string::npos);

  // A line's own /S or /R works without the command line's.
  ASSERT_EQ(RunList("rc2.ckt /A /S\nrc2.ckt /A /R\n").exitStatus, 0);
  EXPECT_EQ(Total(Report(), "Total runs with Difa Errors    "), 0);
  // Comparing without saved data is an error of that run.
  EXPECT_EQ(RunList("rc2.ckt /D /R\n").exitStatus, 1);
  report = Report();
  EXPECT_NE(report.find("There is no saved data of"), std::string::npos) << report;
  EXPECT_EQ(Total(report, "Total runs with Error/Warnings "), 1);
}

// One huge value in a curve (here 1E50 from 1.9 ms on) must not hide a change elsewhere:
// values are compared each with its own size.
TEST_F(BatchRunTest, AnOutlierDoesNotMaskAChangedCurve) {
  std::string circuit = kGoodCircuit;
  circuit.replace(circuit.find(".PRINT TRAN V(2)"), 16, ".PRINT TRAN V(2)+1E50*STP(1.9M)");
  Write("rc.ckt", circuit);
  ASSERT_EQ(RunList("rc.ckt /T\n", "/S").exitStatus, 0);
  ASSERT_EQ(RunList("rc.ckt /T\n", "/R").exitStatus, 0) << Report();
  circuit.replace(circuit.find("RES(R=1)"), 8, "RES(R=1.01)");
  Write("rc.ckt", circuit);
  EXPECT_EQ(RunList("rc.ckt /T\n", "/R").exitStatus, 1);
  EXPECT_EQ(Total(Report(), "Total runs with Difa Errors    "), 1) << Report();
}

TEST_F(BatchRunTest, CommandLineSwitchesApplyToEveryLine) {
  Write("rc.ckt", kGoodCircuit);
  // /SAVE writes each circuit back after its line (the program's own line ends) and
  // closes it; /P asks every line for printing, which a batch run does not do.
  test::ProgramRun run = RunList("rc.ckt /T\n/A\n", "/SAVE /P");
  EXPECT_EQ(run.exitStatus, 1) << run.messages;  // the /A line had no circuit
  std::string report = Report();
  EXPECT_EQ(RowsOf(report), std::vector<std::string>{"rc.ckt /T"}) << report;
  EXPECT_NE(report.find("There is no circuit to run"), std::string::npos);  // the /A line: closed
  EXPECT_EQ(CountOf(report, "A batch run does not print"), 2);
  std::string saved = test::ReadFileText(home.path() / "rc.ckt");
  std::erase(saved, '\r');
  EXPECT_EQ(saved, kGoodCircuit);
  // /PROBE: probe mode needs the schematic window; a line with /NOPROBE is skipped.
  run = RunList("rc.ckt /T\nrc.ckt /A /NOPROBE\n", "/PROBE");
  report = Report();
  EXPECT_NE(report.find("Probe mode needs the schematic window"), std::string::npos);
  EXPECT_TRUE(RowsOf(report).empty()) << report;
  EXPECT_EQ(Total(report, "Total Circuits\t\t\t          "), 1);
}

TEST_F(BatchRunTest, BackwardGotoIsBoundedAndMissingLabelEndsTheBatch) {
  Write("rc.ckt", kGoodCircuit);
  test::ProgramRun run = RunList("LABEL AGAIN\n* nothing to do\nGOTO again\nrc.ckt /T\n");
  EXPECT_EQ(run.exitStatus, 1);
  std::string report = Report();
  EXPECT_NE(report.find("jumped back to LABEL AGAIN 1000 times"), std::string::npos) << report;
  EXPECT_TRUE(RowsOf(report).empty());
  EXPECT_EQ(Total(report, "Total Simulations\t\t          "), 0);

  run = RunList("rc.ckt /T\nGOTO NOWHERE\nrc.ckt /A\n");
  report = Report();
  EXPECT_NE(report.find("Can't Find LABEL NOWHERE"), std::string::npos);
  EXPECT_EQ(RowsOf(report), std::vector<std::string>{"rc.ckt /T"});
}

TEST_F(BatchRunTest, BadInputIsReportedAndTheNextRunStillHappens) {
  Write("rc.ckt", kGoodCircuit);
  Write("empty.ckt", "");
  std::string bytes(4000, '\0');
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random());
  Write("random.ckt", bytes);
  const std::string b = (home.path() / "b.inc").string();
  Write("a.inc", ".INC " + b + "\nR2 1 0 1K\n");
  Write("b.inc", ".INC " + (home.path() / "a.inc").string() + "\n");
  Write("loop.ckt", "include loop\nV1 1 0 1\nR1 1 0 1K\n.INC " + b + "\n.TRAN 1U 10U\n.PRINT TRAN V(1)\n.END\n");
  Write("recursive.ckt", "recursive\nV1 1 0 1\n.SUBCKT A 1 2\nX1 1 2 A\n.ENDS\nX2 1 0 A\n.TRAN 1U 10U\n.END\n");
  const test::ProgramRun run =
      RunList("empty.ckt /T\nrc.ckt /T\nrandom.ckt /T\nrc.ckt /A\nloop.ckt /T\nrc.ckt /D\nrecursive.ckt /T\nrc.ckt /T\n");
  EXPECT_EQ(run.exitStatus, 1) << run.messages;
  const std::string report = Report();
  const std::vector<std::string> expected = {"empty.ckt /T", "rc.ckt /T",        "random.ckt /T", "rc.ckt /A",
                                             "loop.ckt /T",  "rc.ckt /D",        "recursive.ckt /T", "rc.ckt /T"};
  EXPECT_EQ(RowsOf(report), expected) << report;
  EXPECT_NE(report.find("Too many .includes."), std::string::npos) << report;
  EXPECT_EQ(Total(report, "Total runs with Error/Warnings "), 4) << report;
}

// An IBIS line is translated into its golden waveform check file; a line that fails says
// so in the report as an error about its file and makes the batch's exit status 1: a file
// that cannot be read, one with no pin to write a model for. A check that finds errors is
// a warning naming the check log. A good file's line adds nothing to the report.
TEST_F(BatchRunTest, AnIbisLinesFailureIsInTheReport) {
  fs::copy_file(test::TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", home.path() / "good.ibs");
  const test::ProgramRun good = RunList("good.ibs\n");
  EXPECT_EQ(good.exitStatus, 0) << good.messages << Report();
  EXPECT_TRUE(fs::exists(home.path() / "good.lib"));
  EXPECT_EQ(CountOf(Report(), "\nError "), 0) << Report();
  EXPECT_EQ(CountOf(Report(), "\nWarning "), 0) << Report();

  // A component without its required keywords fails its check; one without pins has
  // nothing to translate either.
  Write("bad.ibs", "[IBIS Ver] 3.2\n[File Name] bad.ibs\n[File Rev] 1\n[Component] X\n[End]\n");
  const test::ProgramRun run = RunList("missing.ibs\nbad.ibs\ngood.ibs\n");
  EXPECT_EQ(run.exitStatus, 1) << run.messages;
  std::string report = Report();
  std::erase(report, '\r');
  const std::string bad = (home.path() / "bad.ibs").string();
  EXPECT_NE(report.find("Error missing.ibs\n\tunable to open file missing.ibs."), std::string::npos) << report;
  EXPECT_NE(report.find("Warning " + bad + "\n\tThe IBIS file " + bad + " has"), std::string::npos) << report;
  EXPECT_NE(report.find("Error " + bad + "\n\tNo SPICE model was written for " + bad), std::string::npos) << report;
  EXPECT_EQ(CountOf(report, "\nError "), 2) << report;
}

// A question before a huge run gets the safe answer without a user; the report says so,
// counts the run as one with a warning, and the batch goes on with the next line.
TEST_F(BatchRunTest, AHugeRunIsDeclinedAndTheBatchGoesOn) {
  Write("rc.ckt", kGoodCircuit);
  Write("huge.ckt", "huge\nV1 1 0 DC 1\nR1 1 0 1K\n.TRAN 1E-9 1\n.PRINT TRAN V(1)\n.END\n");
  const test::ProgramRun run = RunList("huge.ckt /T\nrc.ckt /T\n");
  EXPECT_EQ(run.exitStatus, 1) << run.messages;  // the declined run did not happen
  EXPECT_NE(run.messages.find("1 errors and 0 runs"), std::string::npos) << run.messages;
  const std::string report = Report();
  const std::vector<std::string> expected = {"huge.ckt /T", "rc.ckt /T"};
  EXPECT_EQ(RowsOf(report), expected) << report;
  EXPECT_NE(report.find("1000000000 rows"), std::string::npos) << report;
  EXPECT_NE(report.find("\t(answered No: no user to ask)"), std::string::npos) << report;
  EXPECT_EQ(Total(report, "Total runs with Error/Warnings "), 1) << report;
}

TEST_F(BatchRunTest, UnreadableListsGiveAnEmptyReport) {
  std::string bytes(3000, '\0');
  std::mt19937 random(11);
  for (char& c : bytes) c = static_cast<char>(random());
  for (const std::string& list : {std::string(), bytes}) {
    const test::ProgramRun run = RunList(list);
    ASSERT_EQ(run.exitStatus, 0) << run.messages;  // nothing ran, nothing failed
    const std::string report = Report();
    EXPECT_EQ(Total(report, "Total Simulations\t\t          "), 0) << report;
  }
  // A list that does not exist: the report says so and holds the totals.
  const test::ProgramRun run = test::RunProgramWith("@" + (home.path() / "none.lst").string(), home.path());
  EXPECT_EQ(run.exitStatus, 1);
  const std::string report = test::BatchReportText(home.path(), "none");
  EXPECT_NE(report.find("none.lst"), std::string::npos);
  EXPECT_EQ(Total(report, "Total Circuits\t\t\t          "), 0);
}

// The line grammar on its own: what each line asks for, and what is left over.
TEST(BatchLine, SwitchesFileNamesAndLeftovers) {
  ResetAllState();
  App().g_batchMode = kBatchList;
  struct Case {
    const char* line;
    bool asks;
    const char* file;
    bool t, a, d;
    int runKind;
    const char* leftover;
  };
  const Case cases[] = {
      {"amp.ckt /t /d", true, "amp.ckt", true, false, true, 8, ""},
      {"\"my amp.ckt\" /A /S", true, "my amp.ckt", false, true, false, 2, ""},
      {"/home/u/amp.ckt /R /T", true, "/home/u/amp.ckt", true, false, false, 1, ""},
      {"amp.ckt /S /R /T", true, "amp.ckt", true, false, false, 2, "/R"},
      {"amp.ckt /T /T", true, "amp.ckt", true, false, false, 8, "/T"},
      {"amp.ckt /T stray /X", true, "amp.ckt", true, false, false, 8, "stray /X"},
      {"/PROBES amp.ckt /T", true, "amp.ckt", true, false, false, 8, "/PROBES"},
      {"amp.ckt", false, "amp.ckt", false, false, false, 8, ""},
      {"/T", true, "", true, false, false, 8, ""},
      {"amp.ckt /PA /D", true, "amp.ckt", false, false, true, 8, ""},
  };
  for (const Case& c : cases) {
    BatchLine line;
    EXPECT_EQ(ParseBatchLine(c.line, BatchSettings{}, line), c.asks) << c.line;
    EXPECT_EQ(line.fileName, c.file) << c.line;
    EXPECT_EQ(line.runs[0], c.t) << c.line;
    EXPECT_EQ(line.runs[1], c.a) << c.line;
    EXPECT_EQ(line.runs[2], c.d) << c.line;
    EXPECT_EQ(line.runKind, c.runKind) << c.line;
    EXPECT_EQ(line.leftover, c.leftover) << c.line;
  }
  BatchLine printing;
  ParseBatchLine("amp.ckt /PA /T", BatchSettings{}, printing);
  EXPECT_TRUE(printing.printAnalysis && !printing.printCircuit);
  ParseBatchLine("amp.ckt /P /T", BatchSettings{}, printing);
  EXPECT_TRUE(printing.printAnalysis && printing.printCircuit);
  EXPECT_EQ(CleanBatchLine("\t amp.ckt\t/T ; why"), "amp.ckt /T");
  EXPECT_TRUE(IsBatchComment("*x"));
  EXPECT_TRUE(IsBatchComment(":x"));

  // Probe with /S runs without saving; /NOPROBE under a global /PROBE skips the line.
  BatchSettings probe;
  probe.probe = true;
  BatchLine line;
  EXPECT_TRUE(ParseBatchLine("amp.ckt /T /S", probe, line));
  EXPECT_EQ(line.runKind, 8);
  EXPECT_TRUE(line.probe);
  EXPECT_FALSE(ParseBatchLine("amp.ckt /T /NOPROBE", probe, line));
  EXPECT_TRUE(line.fileName.empty());
  EXPECT_TRUE(ParseBatchLine("amp.ckt /T /NOPROBE", BatchSettings{}, line));
  EXPECT_FALSE(line.probe);
}

// Lists of one name in different folders keep reports of their own, each named on the
// standard output; no lock file is left in the data folder once the batches ended.
TEST_F(BatchRunTest, ListsOfOneNameInTwoFoldersKeepTheirReports) {
  for (const char* folder : {"a", "b"}) {
    fs::create_directories(home.path() / folder);
    std::ofstream(home.path() / folder / (std::string(folder) + ".ckt"), std::ios::binary) << kGoodCircuit;
    std::ofstream(home.path() / folder / "runs.lst", std::ios::binary) << folder << ".ckt /D\n";
  }
  std::string printed[2];
  for (int k = 0; k < 2; ++k) {
    const fs::path list = home.path() / (k == 0 ? "a" : "b") / "runs.lst";
    const test::ProgramRun run = test::RunProgramWith("\"@" + list.string() + "\"", home.path());
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const std::size_t at = run.output.find("Batch report: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    printed[k] = run.output.substr(at + 14, run.output.find('\n', at) - at - 14);
  }
  ASSERT_NE(printed[0], printed[1]);
  for (int k = 0; k < 2; ++k) {
    const std::string report = test::ReadFileText(printed[k]);
    const std::string own = k == 0 ? "a.ckt" : "b.ckt", other = k == 0 ? "b.ckt" : "a.ckt";
    EXPECT_EQ(RowsOf(report), std::vector<std::string>{own + " /D"}) << report;
    EXPECT_EQ(report.find(other), std::string::npos) << report;
    EXPECT_EQ(report.rfind((home.path() / (k == 0 ? "a" : "b") / "runs.lst").string(), 0), 0u) << report;
  }
  for (const auto& entry : fs::directory_iterator(home.path() / "data"))
    EXPECT_NE(entry.path().extension(), ".lock") << entry.path();
}

}  // namespace
}  // namespace qv
