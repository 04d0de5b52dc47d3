// The window layer as a module, through the program: the program itself links no Qt, a
// run without windows never loads Qt or the module, the module has no engine of its own
// (one copy of every global, the program's), and a module that is missing or broken
// beside the program is reported as such, with status 1, never a crash; the current
// folder never supplies one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

#ifdef QV_WITH_WINDOWS
namespace qv {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = QV_PROGRAM_PATH;
const fs::path kModule = kProgram.parent_path() / "quasivolt-windows.so";

std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

fs::path ExampleCircuit() { return test::TestDataDir().parent_path().parent_path() / "examples" / "rc_lowpass.ckt"; }

TEST(WindowModule, TheProgramLinksNoQtAndTheModuleDoes) {
  ASSERT_TRUE(fs::exists(kModule)) << "the module is built beside the program";
  const std::string program = CommandOutput("ldd \"" + kProgram.string() + "\"");
  ASSERT_NE(program.find("libc.so"), std::string::npos) << program;
  EXPECT_EQ(program.find("libQt"), std::string::npos) << program;
  const std::string module = CommandOutput("ldd \"" + kModule.string() + "\"");
  EXPECT_NE(module.find("libQt6Widgets"), std::string::npos) << module;
}

TEST(WindowModule, ARunWithoutWindowsLoadsNeitherQtNorTheModule) {
  test::TempHome home;
  // The dynamic loader names every library it maps, those opened at run time too.
  const test::ProgramRun run = test::RunProgramAt(kProgram, "LD_DEBUG=files", "\"" + ExampleCircuit().string() + "\" /T", home.path());
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_NE(run.output.find("Transient Analysis"), std::string::npos) << run.output;
  ASSERT_NE(run.messages.find("libc.so"), std::string::npos) << "the loader's trace is read";
  EXPECT_EQ(run.messages.find("libQt"), std::string::npos);
  EXPECT_EQ(run.messages.find("quasivolt-windows"), std::string::npos);
}

// Dynamic symbols of a binary whose nm type letter is one of `types`: its strong
// definitions ("TDBR": weak ones, of inline functions and templates, the dynamic loader
// binds to one copy) or what it leaves undefined ("U").
std::set<std::string> DynamicSymbols(const fs::path& binary, const std::string& types) {
  std::set<std::string> names;
  std::istringstream lines(CommandOutput("nm -D \"" + binary.string() + "\""));
  for (std::string line; std::getline(lines, line);) {
    const std::string type = line.size() > 19 ? line.substr(17, 1) : "";
    const std::string name = line.size() > 19 ? line.substr(19) : "";
    if (!type.empty() && types.find(type) != std::string::npos) names.insert(name);
  }
  return names;
}

TEST(WindowModule, TheModuleUsesTheProgramsEngine) {
  const std::set<std::string> program = DynamicSymbols(kProgram, "TDBRWVu");
  const std::set<std::string> module = DynamicSymbols(kModule, "TDBR");
  ASSERT_TRUE(program.count("_ZN2qv13InstallEngineEv")) << "the program exports its engine";
  EXPECT_FALSE(module.count("_ZN2qv13InstallEngineEv"));
  EXPECT_TRUE(module.count("QuasivoltWindowModule"));
  const std::set<std::string> programStrong = DynamicSymbols(kProgram, "TDBR");
  std::string both;
  for (const std::string& name : module) {
    // The linker's own marks (_end, __bss_start ...) are in every binary.
    const bool linkerMark = name.rfind('_', 0) == 0 && name.rfind("_Z", 0) != 0;
    if (!linkerMark && programStrong.count(name)) both += "\n  " + name;
  }
  EXPECT_TRUE(both.empty()) << "defined in the program and again in the module:" << both;
  // What the module needs of the engine (names in namespace qv) the program has, also
  // what only windows call.
  std::string missing;
  for (const std::string& name : DynamicSymbols(kModule, "U"))
    if (name.find("2qv") != std::string::npos && !program.count(name)) missing += "\n  " + name;
  EXPECT_TRUE(missing.empty()) << "the module needs, the program lacks:" << missing;
}

// A copy of the program in a folder of its own; it asks for windows in both ways: its
// main window, or (with a display) a run whose messages would show in its boxes.
TEST(WindowModule, AModuleThatCannotBeLoadedIsReported) {
  test::TempHome home;
  const fs::path bin = home.path() / "bin";
  const fs::path work = home.path() / "work";
  fs::create_directories(bin);
  fs::create_directories(work);
  fs::copy_file(kProgram, bin / "quasivolt");
  // A working module in the current folder is never taken for the missing one.
  fs::copy_file(kModule, work / "quasivolt-windows.so");
  const std::string run = "\"" + ExampleCircuit().string() + "\" /T";
  struct Case {
    const char* moduleText;  // null: no module beside the program
    const char* environment;
    std::string arguments;
    const char* reason;
  };
  for (const Case& c : {Case{nullptr, "", "--exit-when-idle", "No such file"},
                        Case{nullptr, "DISPLAY=:97", run, "No such file"},
                        Case{"not a library", "", "--exit-when-idle", "ELF"}}) {
    if (c.moduleText) std::ofstream(bin / "quasivolt-windows.so", std::ios::binary) << std::string(4096, '#') << c.moduleText;
    const test::ProgramRun result = test::RunProgramAt(bin / "quasivolt", c.environment, c.arguments, home.path(), work);
    const std::string what = c.arguments + (c.moduleText ? " (a module that is no library)" : " (no module)");
    EXPECT_EQ(result.exitStatus, 1) << what << "\n" << result.output << result.messages;
    EXPECT_NE(result.messages.find("cannot start"), std::string::npos) << what << "\n" << result.messages;
    EXPECT_NE(result.messages.find((bin / "quasivolt-windows.so").string()), std::string::npos) << result.messages;
    EXPECT_NE(result.messages.find(c.reason), std::string::npos) << what << "\n" << result.messages;
    EXPECT_EQ(result.output.find("Transient Analysis"), std::string::npos) << what;
  }
}

// A command-line run where the environment chooses a window platform that cannot open
// (xcb without DISPLAY, a DISPLAY with no server behind it, wayland without its display)
// runs headless like any batch run: the numeric output, exit status 0, no message.
TEST(WindowModule, ACommandLineRunOnAPlatformThatCannotOpenRunsHeadless) {
  test::TempHome home;
  const std::string run = "\"" + ExampleCircuit().string() + "\" /T";
  // A display number no X server of the machine listens on.
  for (const char* environment : {"QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORM=xcb DISPLAY=:7391",
                                  "QT_QPA_PLATFORM=wayland", "DISPLAY=:7391"}) {
    const test::ProgramRun result = test::RunProgramAt(kProgram, environment, run, home.path());
    EXPECT_EQ(result.exitStatus, 0) << environment << "\n" << result.messages;
    EXPECT_NE(result.output.find("Transient Analysis"), std::string::npos) << environment << "\n" << result.output;
    EXPECT_EQ(result.messages, "") << environment;
  }
}

}  // namespace
}  // namespace qv
#endif
