// A circuit file of 5.03 (the line format of an older program) opened by the program and
// saved again: it comes back as a current circuit file with its wire, graphic object,
// grid text, analysis limits, curve row and text page; the analysis kinds it has no curve
// rows for get default rows in the plot preferences' curve styles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(OldCircuitProgram, AVersion5CircuitIsOpenedAndSavedAsACurrentFile) {
  test::TempHome home;
  test::WriteBytes(home.path() / "rc.cir", test::ReadBytes(test::TestDataDir() / "circuit" / "rc_v503.cir"));
  test::WriteBytes(home.path() / "runs.lst", "rc.cir\n");
  const test::ProgramRun run = test::RunProgramWith("\"@" + (home.path() / "runs.lst").string() + "\" /SAVE", home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::string saved = test::ReadBytes(home.path() / "rc.cir");
  for (const char* expected :
       {"[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n", "[Wire]\r\nGrids=10,10,20,10\r\n",
        "[Object]\r\nObject=Rectangle\r\nRounded=True\r\nWeight=2\r\nCFill=5\r\nCBorder=3\r\nPattern=Dot\r\n",
        "[Grid Text]\r\nText=\"IN\"\r\n", "[Limits]\r\nAnalysis=Transient\r\nTRange=5m\r\nNPts=11\r\nTemp=27\r\n",
        "XExp=T\r\nYExp=v(2)\r\nXRng=TMAX,TMIN\r\nYRng=Auto\r\nRainbow=True\r\nOptions=OUTPUT,LINEARX,LINEARY\r\n",
        "[Limits]\r\nAnalysis=AC\r\nFRange=1MEG,1k\r\n", "R1 1 2 1k\r\nC1 2 0 1u\r\n"})
    EXPECT_NE(saved.find(expected), std::string::npos) << expected << "\n" << saved;
  // The file has no AC rows: the default rows take the curve styles of the plot preferences
  // (their first two waveform colours 12 and 9; each colours the branches of a family).
  EXPECT_NE(saved.find("Analysis=AC\r\nPlt=1\r\nAliasID=-1\r\nRainbow=True\r\nOptions=LINEARY\r\nCS=Normal\r\nLine Color=12\r\n"),
            std::string::npos) << saved;
  EXPECT_NE(saved.find("Analysis=AC\r\nPlt=2\r\nAliasID=-1\r\nRainbow=True\r\nOptions=LINEARY\r\nCS=Normal\r\nLine Color=9\r\n"),
            std::string::npos) << saved;
  // The older file went to the backup.
  EXPECT_EQ(test::ReadBytes(home.path() / "rc.cir_bak").rfind("5.03\r\nQuasivolt V\r\n", 0), 0u);
}

}  // namespace
}  // namespace qv
