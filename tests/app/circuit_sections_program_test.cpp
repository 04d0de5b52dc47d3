// The analysis side of a circuit file through the program: a batch list run with /SAVE
// opens each circuit and saves it back. Limits, curve rows, watch, breakpoints, window
// sections, plot objects, the transfer function block and a section no handler reads come
// back byte for byte (the program's font table names the face of fonts the file left
// unnamed); the 3D, performance, Monte Carlo and FFT windows keep their keys and curves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Opens and saves the circuit with the program; its text afterwards.
std::string SavedByTheProgram(const fs::path& folder, const std::string& name) {
  test::WriteBytes(folder / "runs.lst", name + "\n");
  const test::ProgramRun run = test::RunProgramWith("\"@" + (folder / "runs.lst").string() + "\" /SAVE", folder);
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  return test::ReadBytes(folder / name);
}

TEST(CircuitSectionsProgram, SavingAnOpenedCircuitKeepsItsAnalysisSections) {
  test::TempHome home;
  const std::string fixture = test::ReadBytes(test::TestDataDir() / "plot" / "analysis_sections.cir");
  test::WriteBytes(home.path() / "sections.cir", fixture);
  const std::string saved = SavedByTheProgram(home.path(), "sections.cir");
  EXPECT_EQ(test::WithoutDefaultFaceNames(saved), fixture);
  for (const char* kept : {"[Limits]\r\nAnalysis=Transient\r\nTRange=5m\r\n", "[Watch]", "[Breakpoint]",
                           "[TF]\r\nOutput=v(2)\r\nInput Source=V1\r\n", "[Project Notes]\r\nOwner=lab 4\r\n"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept;
}

TEST(CircuitSectionsProgram, DerivedWindowsSurviveSaving) {
  test::TempHome home;
  std::string text = test::ReadBytes(test::TestDataDir() / "plot" / "analysis_sections.cir");
  // A file of the format before, so /SAVE writes it (an unchanged current file stays as it is).
  text.replace(text.find("Version=8.01"), 12, "Version=8.00");
  text +=
      "\r\n[Graph 3D]\r\nAnalysis=AC\r\nXRot=30\r\nPMExpression=Peak_Y(v(2),1,1)\r\n\r\n"
      "[Performance]\r\nAnalysis=Transient\r\n\r\n"
      "[Performance WaveForm]\r\nPMExpression=Rise_Time(v(2),1,1,0.1,0.9)\r\n\r\n"
      "[FFT]\r\nAnalysis=Transient\r\n\r\n[FFT WaveForm]\r\nExpression=HARM(v(2))\r\nWhat=Phase\r\n";
  test::WriteBytes(home.path() / "derived.cir", text);
  const std::string first = SavedByTheProgram(home.path(), "derived.cir");
  for (const char* kept : {"Version=8.01\r\n", "[Graph 3D]\r\nAnalysis=AC\r\n", "XRot=30\r\n", "PMExpression=Peak_Y(v(2),1,1)\r\n",
                           "[Performance WaveForm]\r\nPMExpression=Rise_Time(v(2),1,1,0.1,0.9)\r\n",
                           "[FFT WaveForm]\r\nExpression=HARM(v(2))\r\nWhat=Phase\r\n",
                           // keys the program's writer adds: the sections were read, not kept as text
                           "Patches X=20\r\n", "FFT_NPts=\"1024\"\r\n"})
    EXPECT_NE(first.find(kept), std::string::npos) << kept << "\n" << first;
  // Saved again, nothing changes.
  EXPECT_EQ(SavedByTheProgram(home.path(), "derived.cir"), first);
}

}  // namespace
}  // namespace qv
