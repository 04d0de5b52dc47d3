// An imported column of states drives a digital node through the program's command line
// (quasivolt file /T): the inverter's input IN has no driver but IMPORT(states.tno,D(IN)),
// and its output follows the hand-written states 2 ns later.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/digital_state_rows.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

// The states printed at the last row at or before t.
std::string ImportedStatesAt(const std::vector<DigitalStateRow>& rows, double t) {
  std::string states = "??";
  for (const DigitalStateRow& row : rows)
    if (row.time <= t + 1e-15) states = row.states;
  return states;
}

ProgramRun RunImportCircuit(const TempHome& home, const std::string& circuitText, const std::string& statesFile) {
  if (!statesFile.empty())
    std::filesystem::copy_file(TestDataDir() / "digital_import" / statesFile, home.path() / "states.tno");
  return RunProgramOnText(home.path(), "inverter.ckt", circuitText, "/T");
}

TEST(DigitalImportProgram, ImportedStatesDriveTheNode) {
  TempHome home;
  const ProgramRun run = RunImportCircuit(home, ReadFileText(TestDataDir() / "digital_import" / "inverter.ckt"),
                                          "states.tno");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = DigitalStateRows(run.output, 2);
  ASSERT_GT(rows.size(), 5u) << run.output;
  // The rows are 1 ns apart and a change shows in the first row after it. Columns: D(OUT),
  // then the imported D(IN). IN takes the file's first state at the operating point, as a
  // stimulus's first value does, and OUT follows it there. The file's two rows at 25 ns leave the later
  // state (1), so nothing changes there; its row at 70 ns lies beyond the run.
  struct Expected {
    double t;
    const char* states;
  };
  const Expected expected[] = {
      {0.0, "10"},     {1e-9, "10"},  {3e-9, "10"},  {9e-9, "10"},  {11e-9, "11"}, {13e-9, "01"}, {30e-9, "01"}, {39e-9, "01"},
      {41e-9, "0X"},   {43e-9, "XX"}, {46e-9, "X0"}, {48e-9, "10"}, {53e-9, "11"}, {55e-9, "01"},
      {60e-9, "01"},
  };
  for (const Expected& e : expected) EXPECT_EQ(ImportedStatesAt(rows, e.t), e.states) << e.t << "\n" << run.output;
}

// The program's own numeric output read back: a stimulus drives an inverter and the run's
// printed states are imported by a second circuit whose inverter input has no other
// driver. The second run prints the first one's rows again, X and Z included.
TEST(DigitalImportProgram, PrintedStatesReadBackDriveTheSameRows) {
  TempHome home;
  const std::string model = ".MODEL INV_DLY UGATE (TPLHTY=3NS TPHLTY=3NS)\n"
                            "U1 INV $G_DPWR $G_DGND IN OUT INV_DLY IO_STD\n.TRAN 1NS 100NS\n";
  const ProgramRun source = RunProgramOnText(
      home.path(), "source.ckt",
      "Stimulus through an inverter\n" + model +
          "U0 STIM(1,1) $G_DPWR $G_DGND IN IO_STD 0NS 0 10NS 1 25NS 0 40NS X 45NS 1 60NS Z 70NS 0\n"
          ".PRINT TRAN D(IN) D(OUT)\n.END\n",
      "/T");
  ASSERT_EQ(source.exitStatus, 0) << source.messages;
  std::filesystem::path written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
    if (entry.path().filename() == "source.TNO") written = entry.path();
  ASSERT_FALSE(written.empty());
  const ProgramRun again = RunProgramOnText(
      home.path(), "again.ckt",
      "The same inverter driven by the printed states\n" + model + ".PRINT TRAN IMPORT(" + written.string() +
          ",D(IN)) D(OUT)\n.END\n",
      "/T");
  ASSERT_EQ(again.exitStatus, 0) << again.messages;
  const auto expected = DigitalStateRows(source.output, 2), rows = DigitalStateRows(again.output, 2);
  ASSERT_EQ(expected.size(), 101u) << source.output;
  ASSERT_EQ(rows.size(), expected.size()) << again.output;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].time, expected[i].time);
    EXPECT_EQ(rows[i].states, expected[i].states) << "row " << i << "\n" << again.output;
  }
  // The stimulus's X and Z went through the file.
  EXPECT_EQ(ImportedStatesAt(rows, 42e-9)[0], 'X');
  EXPECT_EQ(ImportedStatesAt(rows, 65e-9)[0], 'Z');
}

TEST(DigitalImportProgram, BadImportsEndTheRunWithTheirMessage) {
  const std::string circuit = ReadFileText(TestDataDir() / "digital_import" / "inverter.ckt");
  struct Case {
    std::string text;
    const char* file;
    const char* message;
  };
  std::string otherCurve = circuit;
  otherCurve.replace(otherCurve.find("IMPORT(states.tno,D(IN))"), 24, "IMPORT(states.tno,D(OUT))");
  const Case cases[] = {
      {circuit, "", "Can't open import input file"},
      {otherCurve, "states.tno", "Couldn't find the import waveform"},
  };
  for (const Case& c : cases) {
    TempHome home;
    const ProgramRun run = RunImportCircuit(home, c.text, c.file);
    EXPECT_NE(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
  }
}

}  // namespace
}  // namespace qv::test
