/*
 * Runs the program through the shell for the tests and turns what it leaves behind into values
 * they can compare. The public run functions build the arguments and choose a messages file, then
 * share one routine that collects standard output through a pipe, standard error through that
 * file, and the exit status. The remaining helpers locate shipped data and batch reports, and pick
 * the numeric rows out of printed output. No state is kept between calls, but runs that use the
 * same messages file must not overlap.
 */
#include "tests/app/program_run.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qv::test {

namespace {

// The environment text stands between env's options and the program, so it takes NAME=value pairs.
// It and the arguments reach the shell as given, so callers quote the paths inside them. If the cd
// fails, the program is not started and the status is that of the failed cd.
ProgramRun Run(const std::filesystem::path& program, const std::string& environment, const std::string& arguments,
               const std::filesystem::path& messages, const std::filesystem::path& workingFolder = {}) {
  // Without a display the program stays headless, wherever the tests run.
  const std::string command = (workingFolder.empty() ? "" : "cd \"" + workingFolder.string() + "\" && ") +
                              "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " \"" +
                              program.string() + "\" " + arguments + " 2> \"" + messages.string() + "\"";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Read to the end before pclose, so the program cannot stall on a full pipe. Appending by count
  // keeps zero bytes.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code, which has to be extracted; an end other than
  // a normal exit gives -1.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after pclose has waited for the command, when the messages are complete.
  std::ifstream in(messages, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.messages = text.str();
  in.close();
  // With an error code the removal does not throw, so a file that was never created does not spoil
  // the run.
  std::error_code ignored;
  std::filesystem::remove(messages, ignored);
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::filesystem::path& circuit, const std::string& analysisSwitch) {
  // Standard error goes to a file beside the circuit, so messages never split table lines.
  return Run(QV_PROGRAM_PATH, "", "\"" + circuit.string() + "\" " + analysisSwitch, circuit.string() + ".messages");
}

// The messages file has a fixed name in scratch, so runs sharing that folder must follow one
// another.
ProgramRun RunProgramWith(const std::string& arguments, const std::filesystem::path& scratch) {
  return Run(QV_PROGRAM_PATH, "", arguments, scratch / "program.messages");
}

ProgramRun RunProgramAt(const std::filesystem::path& program, const std::string& environment,
                        const std::string& arguments, const std::filesystem::path& scratch,
                        const std::filesystem::path& workingFolder) {
  return Run(program, environment, arguments, scratch / "program.messages", workingFolder);
}

std::filesystem::path ProgramDataFile(const std::string& name) {
  // Written without "..": a library index names its library by path, and a test that
  // indexed the shipped library under another spelling of it made every program run of
  // the suite write the index again, while others read it.
  return (std::filesystem::path(QV_PROGRAM_PATH).parent_path() / ".." / "share" / "quasivolt" / name).lexically_normal();
}

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Finds the one report named by the stem, an underscore, eight lowercase hexadecimal digits and
// .DOC, such as amp_0012ab9f.DOC for amp. The path is empty if there is no match, if there are
// several, or if the data folder cannot be opened.
std::filesystem::path BatchReportFile(const std::filesystem::path& home, const std::string& stem) {
  std::filesystem::path found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(home / "data", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The 13 is 1 + 8 + 4 characters after the stem. The length is tested first, which keeps the
    // positions compared next inside the name.
    if (name.size() != stem.size() + 13 || name.compare(0, stem.size() + 1, stem + "_") != 0 ||
        name.compare(stem.size() + 9, 4, ".DOC") != 0)
      continue;
    // The first character that is not a digit must be the dot, at stem size + 9.
    if (name.find_first_not_of("0123456789abcdef", stem.size() + 1) != stem.size() + 9) continue;
    // Directory order is unspecified, so with two matches neither is chosen.
    if (!found.empty()) return {};
    found = it->path();
  }
  return found;
}

// An empty result can mean no single report or a report without text.
std::string BatchReportText(const std::filesystem::path& home, const std::string& stem) {
  const std::filesystem::path file = BatchReportFile(home, stem);
  return file.empty() ? std::string() : ReadFileText(file);
}

ProgramRun RunProgramOnText(const std::filesystem::path& folder, const std::string& name, const std::string& text,
                            const std::string& analysisSwitch) {
  const std::filesystem::path path = folder / name;
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before the program opens it.
  std::ofstream(path, std::ios::binary) << text;
  return RunProgram(path, analysisSwitch);
}

// Keeps the lines made up entirely of numbers, at least two of them: "0 1.5 N/A" gives a row of
// three, while a heading such as "Time V(1)" is dropped.
std::vector<std::vector<double>> ValueTableRows(const std::string& output) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cells(line);
    std::vector<double> row;
    bool numbers = true;
    for (std::string cell; numbers && cells >> cell;) {
      if (cell == "N/A") {
        // A NaN holds the place, so later cells keep their column index. It compares unequal even
        // to itself, so test it with isnan.
        row.push_back(NAN);
        continue;
      }
      char* end = nullptr;
      const double value = std::strtod(cell.c_str(), &end);
      // The whole cell must be used up; a number with a unit behind it ends the scan, and the
      // unfinished row is discarded below.
      numbers = *end == '\0';
      row.push_back(value);
    }
    if (numbers && row.size() >= 2) rows.push_back(row);
  }
  return rows;
}

}  // namespace qv::test
