#pragma once
// The built quasivolt program run on a netlist file as a user runs it
// (`quasivolt circuit.ckt /T`), and the value table of the numeric output it prints.
#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

struct ProgramRun {
  int exitStatus = -1;
  std::string output;    // what the program printed on standard output
  std::string messages;  // what it printed on standard error (its messages)
};

// Runs the program on `circuit` with one analysis switch ("/T", "/A" or "/D"). The
// program's user folder is QUASIVOLT_HOME of the calling test (a TempHome).
ProgramRun RunProgram(const std::filesystem::path& circuit, const std::string& analysisSwitch);

// Runs the program with a whole argument text (already quoted where needed); its messages
// are read through a file in `scratch`.
ProgramRun RunProgramWith(const std::string& arguments, const std::filesystem::path& scratch);

// Runs `program` with a whole argument text, `environment` (NAME=value words) added to
// the environment without display variables, from `workingFolder` when one is given.
ProgramRun RunProgramAt(const std::filesystem::path& program, const std::string& environment,
                        const std::string& arguments, const std::filesystem::path& scratch,
                        const std::filesystem::path& workingFolder = {});

// Writes `text` to `folder`/`name` and runs the program on it.
ProgramRun RunProgramOnText(const std::filesystem::path& folder, const std::string& name, const std::string& text,
                            const std::string& analysisSwitch);

// A read-only data file of the built program (its share/quasivolt folder: Demo.cmp ...).
std::filesystem::path ProgramDataFile(const std::string& name);

// The whole content of a file (empty when it cannot be read).
std::string ReadFileText(const std::filesystem::path& path);

// The report a batch list of base name `stem` wrote in the data folder of `home`: the one
// file "<stem>_<8 hex digits>.DOC" there (empty when there is none, or more than one).
std::filesystem::path BatchReportFile(const std::filesystem::path& home, const std::string& stem);
// Its text (empty when there is no such report).
std::string BatchReportText(const std::filesystem::path& home, const std::string& stem);

// The rows of the printed value tables: every line made only of numbers and "N/A" cells
// (N/A read as NaN). The numbers must be printed without scale letters, which
// `.OPTIONS NUMDGT=n` gives.
std::vector<std::vector<double>> ValueTableRows(const std::string& output);

}  // namespace qv::test
