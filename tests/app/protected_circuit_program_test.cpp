// A protected circuit file given to the program without windows: no password can be
// typed, so the open is refused with "Incorrect password. Access denied." and the run
// does not start; the file is left as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "circuit/protected_circuit_file.h"
#include "tests/app/program_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(ProtectedCircuitProgram, WithoutAPasswordTheProgramRefusesTheCircuit) {
  test::TempHome home;
  const std::filesystem::path plain = test::TestDataDir() / "plot" / "analysis_sections.cir";
  const std::filesystem::path sealed = home.path() / "sealed.cir";
  const std::string image = ProtectCircuitText(test::ReadBytes(plain), "Vault");
  test::WriteBytes(sealed, image);
  const test::ProgramRun run = test::RunProgram(sealed, "/T");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("Incorrect password. Access denied."), std::string::npos) << run.messages;
  EXPECT_TRUE(run.output.find("Time") == std::string::npos) << run.output;
  EXPECT_EQ(test::ReadBytes(sealed), image);
}

}  // namespace
}  // namespace qv
