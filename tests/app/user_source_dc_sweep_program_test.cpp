// A user source in a DC sweep run by the program (quasivolt circuit.cir /D) plays its
// waveform over the swept input: a waveform saved from a DC sweep of VIN has "V(VIN)" as
// its first column, and the source follows it point by point as VIN is swept again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Y over V(VIN): 0 V at 0, 2 V at 0.5 V, 3 V at 1 V (the X column is VIN itself).
constexpr const char* kTransferFile =
    "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quasivolt\n\n[Menu]\nWaveformMenu=Transfer\n\n"
    "[Waveform]\nLabel=Transfer\nMainX=V(VIN)\nLabelX=V(IN)\nLabelY=V(OUT)\nFormat=Simple\nData Point Count=3\n"
    "0,0,0\n0.5,0.5,2\n1,1,3\n";

double TransferValue(double vin) { return vin <= 0.5 ? 4 * vin : 2 + 2 * (vin - 0.5); }

constexpr const char* kDcSweepLimits =
    "[Limits]\r\nAnalysis=DC\r\nI1Range=1,0,.1\r\nI1=VIN\r\nNPts=11\r\nTemp=27\r\nMaxChng=5\r\n"
    "Sweep1 type=Linear\r\nSweep2 type=None\r\n\r\n"
    "[WaveForm]\r\nAnalysis=DC\r\nPlt=1\r\nAliasID=1\r\nXExp=DCINPUT1\r\nYExp=V(OUT)\r\nXRng=Auto\r\nYRng=Auto\r\n"
    "Options=OUTPUT,LINEARX,LINEARY\r\n\r\n";

TEST(UserSourceDcSweepProgram, PlaysItsWaveformOverTheSweptInput) {
  test::TempHome home;
  const std::string wave = (home.path() / "transfer.usr").string();
  std::ofstream(wave, std::ios::binary) << kTransferFile;
  const std::vector<test::SchematicPart> parts = {
      {"Battery", "VIN", {"IN", "0"}, {{"VALUE", "0"}}},
      {"Resistor", "RIN", {"IN", "0"}, {{"VALUE", "1K"}}},
      {"User source", "U1", {"OUT", "0"}, {{"FILE", wave}, {"EXPRESSION", "Transfer"}}},
      {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
  };
  std::string file = test::SchematicFileText(parts, "");
  file.insert(file.find("[Page]"), kDcSweepLimits);
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "circuit.cir", file, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  EXPECT_EQ(run.messages.find("QV8"), std::string::npos) << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 11u) << run.output;
  for (const auto& row : rows) EXPECT_NEAR(row[1], TransferValue(row[0]), 1e-3) << "VIN " << row[0] << "\n" << run.output;
}

}  // namespace
}  // namespace qv
