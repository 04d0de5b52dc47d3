// The quasivolt program. Without a window layer it works from the command line: it opens
// the SPICE text circuit named there, runs the analysis its switch asks for (/T
// transient, /A AC, /D DC) and prints the numeric output of the run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "analysis/numeric_output.h"
#include "app/command_line.h"
#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/report_message.h"
#include "netlist/circuit_compile.h"
#include "plot/g2d_doc.h"
#include "qv_version.h"
#ifdef QV_WITH_WINDOWS
#include "platform/window_layer.h"
#endif

namespace {

void PrintUsage() {
  std::printf(
      "Usage:\n"
      "  quasivolt circuit.ckt [/T | /A | /D] [/DEBUG]\n"
      "  quasivolt --version\n"
      "\n"
      "  circuit   a SPICE netlist (.CKT) to open\n"
      "  /T /A /D  run a transient, AC or DC analysis and print its numeric output\n");
}

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.find(' ') != std::string::npos && argument[0] != '/') argument = "\"" + argument + "\"";
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return line;
}

// Copies a text file to standard output; false when it cannot be read.
bool PrintFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::cout << line << '\n';
  }
  return true;
}

int RunCircuit(const std::string& path, int kind) {
  qv::CTxtDoc* document = new qv::CTxtDoc;
  int status = 0;
  if (qv::MessageId r = qv::LoadSpiceTextFile(*document, path)) {
    qv::ReportMessage("ES", r, path.c_str());
    status = 1;
  } else if (kind >= 0) {
    if (qv::RunAnalysis(*document, kind, false) != qv::kMsgOk) {
      // Without a text window to show the statement, name its line.
      const int line = qv::RecordedErrorLine();
      const std::string file = qv::RecordedErrorFile();
      if (line >= 0) std::fprintf(stderr, "%s: line %d\n", file.empty() ? path.c_str() : file.c_str(), line + 1);
      status = 1;
    } else {
      qv::CG2DDoc& analysis = qv::AnalysisDocumentOf(*document);
      if (analysis.ExecuteRun(kind) != qv::kMsgOk) status = 1;
      analysis.CloseNumericOutput();
      const std::string output = qv::NumericOutputFileName(analysis.CircuitPath(), kind);
      if (!PrintFile(output)) status = 1;
      qv::EndAnalysis(*document, false);
    }
  }
  delete document;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("Quasivolt %s\n", QV_VERSION_TEXT);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--version") return 0;
  const qv::StartupCommandLine commandLine = qv::ParseStartupCommandLine(JoinArguments(argc, argv));
  if (qv::HasUnknownSwitch(commandLine.rest) || commandLine.fileName.empty() || !commandLine.batchListPath.empty()) {
    PrintUsage();
    return commandLine.fileName.empty() && argc == 1 ? 0 : 2;
  }
  qv::InstallEngine();
#ifdef QV_WITH_WINDOWS
  // With a display the messages appear in the program's own message box.
  const auto windows = qv::WindowSession::StartIfDisplay(argc, argv);
#endif
  // A name on the command line is relative to the working folder (a bare name would
  // otherwise be looked for in the data folder).
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(commandLine.fileName, error);
  return RunCircuit(error ? commandLine.fileName : path.string(), commandLine.startupAnalysis);
}
