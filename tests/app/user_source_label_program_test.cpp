// A user source drawn on a schematic and run by the program (quasivolt circuit.cir /T)
// plays the waveform its EXPRESSION names: a curve's label given as a plain name (in any
// case), a label of several words, or a .DEFINE'd name standing for either. The printed
// V(OUT) equals the file's points and the straight lines between them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Two waveforms over one second: "Ramp" 0, 1, 3 V and "Ramp vs T" 0, 2, 4 V at 0, 0.5, 1 s.
constexpr const char* kTwoRampsFile =
    "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quasivolt\n\n[Menu]\nWaveformMenu=Ramp\nWaveformMenu=Ramp vs T\n\n"
    "[Waveform]\nLabel=Ramp\nMainX=T\nLabelX=T\nLabelY=V(OUT)\nFormat=SimpleNoX\nData Point Count=3\n"
    "0,0\n0.5,1\n1,3\n\n"
    "[Waveform]\nLabel=Ramp vs T\nMainX=T\nLabelX=T\nLabelY=V(OUT)\nFormat=SimpleNoX\nData Point Count=3\n"
    "0,0\n0.5,2\n1,4\n";

double RampValue(double t) { return t <= 0.5 ? 2 * t : 1 + 4 * (t - 0.5); }
double RampVsTValue(double t) { return 4 * t; }

constexpr const char* kUserSourceLimits =
    "[Limits]\r\nAnalysis=Transient\r\nTRange=1\r\nTStep=1m\r\nNPts=11\r\nTemp=27\r\nOPT=64\r\nStateVar=Zero\r\n"
    "RunOption=Normal\r\nTemperature Type=Linear\r\n\r\n"
    "[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\nAliasID=1\r\nXExp=T\r\nYExp=V(OUT)\r\nXRng=Auto\r\nYRng=Auto\r\n"
    "Options=OUTPUT,LINEARX,LINEARY\r\n\r\n";

TEST(UserSourceLabelProgram, ExpressionNamesTheWaveformPlayed) {
  struct Case {
    const char* expression;
    const char* textPage;
    double (*wave)(double);
  };
  const Case cases[] = {
      {"Ramp", "", RampValue},
      {"ramp", "", RampValue},
      {"Ramp vs T", "", RampVsTValue},
      {"WAVE", ".DEFINE WAVE Ramp\r\n", RampValue},
      {"STEEP", ".DEFINE STEEP Ramp vs T\r\n", RampVsTValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    test::TempHome home;
    const std::string wave = (home.path() / "ramps.usr").string();
    std::ofstream(wave, std::ios::binary) << kTwoRampsFile;
    const std::vector<test::SchematicPart> parts = {
        {"User source", "U1", {"OUT", "0"}, {{"FILE", wave}, {"EXPRESSION", c.expression}, {"REPEAT", "1"}}},
        {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
    };
    std::string file = test::SchematicFileText(parts, c.textPage);
    file.insert(file.find("[Page]"), kUserSourceLimits);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "circuit.cir", file, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    EXPECT_EQ(run.messages.find("QV8"), std::string::npos) << run.messages;  // no error, no warning
    const auto rows = test::ValueTableRows(run.output);
    ASSERT_EQ(rows.size(), 11u) << run.output;
    for (const auto& row : rows) EXPECT_NEAR(row[1], c.wave(row[0]), 1e-3) << "T " << row[0];
  }
}

}  // namespace
}  // namespace qv
