// Through the program: without a display a user looks at (none, one that cannot be opened,
// Qt's offscreen platform) the program stays headless and prints its numeric output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_home.h"

namespace {

// Runs the built program in a child shell and judges it by its exit status and by what it prints.
// RunProgram collects both into this struct, and the test repeats the run for each display
// setting. A status of -1 means that no normal exit was seen.
struct ProgramOutput {
  std::string output;
  int status = -1;
};

ProgramOutput RunProgram(const std::string& environment) {
  const std::string circuit = qv::test::TestDataDir().parent_path().parent_path().string() + "/examples/rc_lowpass.ckt";
  // The inherited display variables are removed first, so each run sees only the setting under
  // test. The time limit turns a hang into a nonzero status, and stderr is merged so that Qt's
  // messages can be searched for.
  const std::string command = "timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " \"" +
                              QV_PROGRAM_PATH + "\" \"" + circuit + "\" /T 2>&1";
  ProgramOutput run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ProgramDisplay, WithoutAUsableDisplayTheProgramStaysHeadless) {
  qv::test::TempHome home;
  for (const char* environment : {"", "DISPLAY=:97", "QT_QPA_PLATFORM=offscreen"}) {
    const ProgramOutput run = RunProgram(environment);
    EXPECT_EQ(run.status, 0) << environment << "\n" << run.output;
    EXPECT_NE(run.output.find("Quasivolt"), std::string::npos) << environment;
    EXPECT_NE(run.output.find("Transient Analysis"), std::string::npos) << environment << "\n" << run.output;
    EXPECT_EQ(run.output.find("qt."), std::string::npos) << environment << ": Qt's own complaints leak\n" << run.output;
  }
}

}  // namespace
