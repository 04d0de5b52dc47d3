#include "app/headless_program.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

#include "analysis/numeric_output.h"
#include "app/app_state.h"
#include "app/batch_run.h"
#include "core/document_types.h"
#include "app/command_line.h"
#include "app/engine_startup.h"
#include "app/headless_calculations.h"
#include "app/open_document.h"
#include "app/optimizer_program.h"
#include "app/program_startup.h"
#include "app/run_entry.h"
#include "app/settings_file.h"
#include "app/startup_log.h"
#include "circuit/cct_doc.h"
#include "core/document_list.h"
#include "core/interrupt_cleanup.h"
#include "core/output_lock.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "netlist/circuit_compile.h"
#include "plot/g2d_doc.h"
#include "qv_version.h"

namespace qv {
namespace {

constexpr MessageId kMsgNeedsWindows = 10161;

void PrintUsage() {
  std::printf(
      "Usage:\n"
      "  quasivolt circuit.ckt /T | /A | /D | /TF | /SENS [/OPT] [/DEBUG]\n"
      "  quasivolt @batch.lst [/S | /R] [/SAVE] [/DEBUG]\n"
      "  quasivolt --version\n"
      "\n"
      "  circuit     a SPICE netlist (.CKT) to open\n"
      "  /T /A /D    run a transient, AC or DC analysis and print its numeric output\n"
      "  /OPT        with /T, /A or /D: first optimize with the set-up in circuit.optimize\n"
      "              ([Optimize] sections), print the result and apply it\n"
      "  /TF /SENS   compute the transfer function (.TF) or the sensitivities (.SENS) and print them\n"
      "  @batch.lst  run the circuits and analyses of a batch list and write its report\n"
      "  /S /R       in a batch: save each run's results, or compare them with the saved ones\n"
      "\n"
      "With a display (DISPLAY or WAYLAND_DISPLAY) \"quasivolt [circuit]\" opens the main\n"
      "window. Without one there is no main window: only batch lists and the /T, /A and\n"
      "/D runs work.\n");
}

int RunAndPrint(CCTDoc& document, int kind) {
  const bool calculation = kind == kStartupTransferFunction || kind == kStartupSensitivity;
  // Another program running a circuit of this name waits until this one has shown its output.
  const OutputLock lock(NumericOutputLockName(document.PathName()));
  if (calculation) return RunCalculationAndPrint(document, kind);
  if (RunAnalysis(document, kind, false) != kMsgOk) {
    // Without a text window to show the statement, name its line.
    const int line = RecordedErrorLine();
    const std::string file = RecordedErrorFile();
    if (line >= 0)
      std::fprintf(stderr, "%s: line %d\n", file.empty() ? document.PathName().c_str() : file.c_str(), line + 1);
    return 1;
  }
  int status = 0;
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  if (analysis.ExecuteRun(kind) != kMsgOk) status = 1;
  analysis.CloseNumericOutput();
  // An output that could not be written whole was reported naming its file; what is on
  // the disk under its name is not this run's.
  if (NumericOutputWriteFailure()) status = 1;
  else if (!PrintTextFile(NumericOutputFileName(analysis.CircuitPath(), kind))) status = 1;
  EndAnalysis(document, false);
  return status;
}

int RunBatchList(const StartupCommandLine& line) {
  BatchSettings settings;
  settings.listPath = CommandLinePath(line.batchListPath, kPathData);
  settings.probe = line.probe;
  settings.saveCircuits = line.save;
  settings.printCircuit = line.printCircuit;
  settings.printAnalysis = line.printAnalysis;
  return RunBatch(settings);
}

// Opens the files of the command line in order; the last one opened is the active one.
int OpenAndRun(const StartupCommandLine& line) {
  const std::vector<std::string> names = CommandLineFileNames(line);
  if (names.empty()) {
    PrintUsage();
    return 2;
  }
  const std::string workingFolder = std::filesystem::current_path().string();
  std::vector<CCTDoc*> opened;
  for (const std::string& name : names) {
    int type = kDocumentUnknown;
    const std::string path = ResolveUserFileName(name, workingFolder, type);
    if (CCTDoc* document = OpenDocumentByType(path, type)) opened.push_back(document);
  }
  int status = opened.size() == names.size() ? 0 : 1;
  if (App().g_startupAnalysis < 0) {
    ReportMessage("E", kMsgNeedsWindows, "opening a circuit without an analysis switch (/T, /A, /D, /TF or /SENS)");
    status = 2;
  } else if (!opened.empty()) {
    const int kind = App().g_startupAnalysis;
    // With /OPT the optimization runs first and the analysis then shows the applied values.
    if (App().g_startupOptimize && kind <= 2 && OptimizeAndReport(*opened.back(), kind) != 0) status = 1;
    else status = std::max(status, RunAndPrint(*opened.back(), kind));
  }
  for (CCTDoc* document : opened) CloseCircuitDocument(document);
  return status;
}

}  // namespace

namespace {

int RunProgramOn(const std::vector<std::string>& arguments, const std::function<bool()>& startWindows);

}  // namespace

int RunHeadlessProgram(const std::vector<std::string>& arguments, const std::function<bool()>& startWindows) {
  try {
    return RunProgramOn(arguments, startWindows);
  } catch (const std::bad_alloc&) {
    // Memory ran out where no caller could take the failure: said, and a clean exit.
    ReportMessage("E", kMsgOutOfMemory);
    return 1;
  }
}

namespace {

int RunProgramOn(const std::vector<std::string>& arguments, const std::function<bool()>& startWindows) {
  std::printf("Quasivolt %s\n", QV_VERSION_TEXT);
  std::fflush(stdout);
  for (const std::string& argument : arguments) {
    if (argument == "--version") return 0;
    if (argument == "--help" || argument == "-h") {
      PrintUsage();
      return 0;
    }
  }
  if (arguments.empty()) {
    PrintUsage();
    return 0;
  }
#ifdef SIGXFSZ
  // Past a file-size limit a write fails and is reported naming its file, rather than
  // the signal ending the program with its outputs cut.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // An interrupt removes the files being written and ends the case workers.
  InstallInterruptCleanup();
  InstallEngine();
  if (startWindows && !startWindows()) return 1;
  const StartupResult startup = LoadStartupLibraries(JoinArguments(arguments));
  if (startup.fatal) {
    CloseVerboseLog();
    return 1;
  }
  if (!startup.commandLine.batchListPath.empty()) return RunBatchList(startup.commandLine);
  CloseVerboseLog();
  const int status = OpenAndRun(startup.commandLine);
  // The end of the program is the settings file's last save point.
  SaveSettings();
  return status;
}

}  // namespace

}  // namespace qv
