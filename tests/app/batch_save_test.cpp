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

namespace qv {
namespace {

namespace fs = std::filesystem;

// LF line ends, as an editor on this system writes them.
const char kRcLowPass[] =
    "RC low-pass\nV1 IN 0 AC 1\nR1 IN OUT 5K\nC1 OUT 0 100N\n.AC DEC 20 100 10K\n.PRINT AC DB(V(OUT))\n"
    ".OPTIONS NUMDGT=10\n.END\n";
const char kSetup[] =
    "[Optimize]\r\nFormat=6\r\n\r\n"
    "[Optimize]\r\nAnalysis=AC\r\nFind[0]=R1\r\nLow[0]=100\r\nHigh[0]=10K\r\n"
    "That[0]=Equates\r\nFunction[0]=Y_LEVEL(DB(V(OUT)),1,1,1K)\r\nTo[0]=-3.0102999566\r\n"
    "Method=Standard_Powell\r\nUpdate_Plot=False\r\n";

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
  Write("rc.ckt", kRcLowPass);
  const test::ProgramRun run = test::RunProgramWith(ListArguments("rc.ckt /A\n"), home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_EQ(Read("rc.ckt"), kRcLowPass);
}

TEST_F(BatchSaveTest, AnOptimizedCircuitIsWrittenInItsOwnLineEnds) {
  Write("rc.ckt", kRcLowPass);
  Write("rc.optimize", kSetup);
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
  Write("rc.ckt", kRcLowPass);
  Write("rc.optimize", kSetup);
  fs::create_directories(home.path() / "data");
  const int lock = ::open((home.path() / "data" / "rc.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"" +
                              std::string(QV_PROGRAM_PATH) + "\" " + ListArguments("rc.ckt /A /OPT\n") + " 2>&1";
  FILE* batch = popen(command.c_str(), "r");
  ASSERT_NE(batch, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Read("data/runs.DOC").find("Find R1 =") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string edited = std::string(kRcLowPass).insert(std::string(kRcLowPass).find(".END"), "* edited\n");
  Write("rc.ckt", edited);
  ::close(lock);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, batch)) > 0;) output.append(buffer, n);
  const int status = pclose(batch);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_EQ(Read("rc.ckt"), edited);
  EXPECT_NE(Read("data/runs.DOC").find("changed on the disk after the batch read it"), std::string::npos)
      << Read("data/runs.DOC");
}

}  // namespace
}  // namespace qv
