// "@list /SAVE" through the program: a circuit the batch did not change is not written
// (its bytes and line ends stay), a changed one is written in the line ends it had, and a
// file edited on the disk while the batch ran is never written over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/app/optimizer_rc_setup.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// LF line ends, as an editor on this system writes them.
class BatchSaveTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) { std::ofstream(home.path() / name, std::ios::binary) << text; }
  std::string Read(const std::string& name) { return test::ReadFileText(home.path() / name); }
  std::string ListArguments(const std::string& list) {
    Write("runs.lst", list);
    return "\"@" + (home.path() / "runs.lst").string() + "\" /SAVE";
  }

  test::TempHome home;
};

TEST_F(BatchSaveTest, AnUnchangedCircuitIsNotWritten) {
  Write("rc.ckt", test::kOptimizerRcLowPass);
  const test::ProgramRun run = test::RunProgramWith(ListArguments("rc.ckt /A\n"), home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_EQ(Read("rc.ckt"), test::kOptimizerRcLowPass);
}

TEST_F(BatchSaveTest, AnOptimizedCircuitIsWrittenInItsOwnLineEnds) {
  Write("rc.ckt", test::kOptimizerRcLowPass);
  Write("rc.optimize", test::kOptimizerSetup);
  const test::ProgramRun run = test::RunProgramWith(ListArguments("rc.ckt /A /OPT\n"), home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::string saved = Read("rc.ckt");
  EXPECT_EQ(saved.find('\r'), std::string::npos) << saved;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(saved, found, std::regex("\nR1 IN OUT ([0-9.]+)K\n"))) << saved;
  EXPECT_NEAR(std::stod(found[1].str()), 1.5915, 0.016);  // 1 / (2 pi 1 kHz 100 nF), in kOhm
  EXPECT_NE(saved.find("\nC1 OUT 0 100N\n"), std::string::npos) << saved;
}

// The test holds the lock of the circuit's output, so the batch waits after its
// optimization; the file is edited then, and the batch must keep the edit.
TEST_F(BatchSaveTest, AFileEditedDuringTheRunIsNotWrittenOver) {
  Write("rc.ckt", test::kOptimizerRcLowPass);
  Write("rc.optimize", test::kOptimizerSetup);
  fs::create_directories(home.path() / "data");
  const int lock = ::open((home.path() / "data" / "rc.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"" +
                              std::string(QV_PROGRAM_PATH) + "\" " + ListArguments("rc.ckt /A /OPT\n") + " 2>&1";
  FILE* batch = popen(command.c_str(), "r");
  ASSERT_NE(batch, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (test::BatchReportText(home.path(), "runs").find("Find R1 =") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string edited = std::string(test::kOptimizerRcLowPass).insert(std::string(test::kOptimizerRcLowPass).find(".END"), "* edited\n");
  Write("rc.ckt", edited);
  ::close(lock);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, batch)) > 0;) output.append(buffer, n);
  const int status = pclose(batch);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_EQ(Read("rc.ckt"), edited);
  EXPECT_NE(test::BatchReportText(home.path(), "runs").find("changed on the disk after the batch read it"), std::string::npos)
      << test::BatchReportText(home.path(), "runs");
}

}  // namespace
}  // namespace qv
