#include "app/batch_run.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/app_state.h"
#include "app/app_operations.h"
#include "app/batch_saved_data.h"
#include "app/command_line.h"
#include "core/document_types.h"
#include "app/open_document.h"
#include "app/optimizer_program.h"
#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "core/analysis_kind.h"
#include "core/clock_text.h"
#include "core/file_base.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "analysis/numeric_output.h"
#include "core/output_lock.h"
#include "core/write_failure.h"
#include "core/text_utils.h"
#include "core/ui_services.h"
#include "netlist/circuit_compile.h"
#include "plot/g2d_doc.h"
#include "solver/newton.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"
#include "translate/ibis_spice_translation.h"

namespace qv {
namespace {

constexpr MessageId kMsgCommandLineError = 10150;
constexpr MessageId kMsgTooManyJumps = 10160;
constexpr MessageId kMsgNoPrinting = 10163;
constexpr MessageId kMsgNoProbe = 10164;
constexpr MessageId kMsgRunDiffers = 10166;
constexpr MessageId kMsgNoCircuit = 10167;
constexpr MessageId kMsgBatchFailed = 10177;
constexpr MessageId kMsgChangedOnDisk = 10179;
constexpr char kAnalysisLetters[] = "TAD";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The file's bytes; none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Line feeds without carriage returns: a file written on a system with LF line ends.
bool UsesLineFeedsOnly(const std::string& bytes) {
  return bytes.find('\n') != std::string::npos && bytes.find('\r') == std::string::npos;
}

// Rewrites a file just saved (CR LF line ends) with LF line ends, through a temporary
// file renamed over it.
MessageId KeepLineFeeds(const std::string& path) {
  const std::optional<std::string> saved = ReadWholeFile(path);
  if (!saved) return kMsgWriteFailed;
  std::string text;
  text.reserve(saved->size());
  for (std::size_t i = 0; i < saved->size(); ++i)
    if (!((*saved)[i] == '\r' && i + 1 < saved->size() && (*saved)[i + 1] == '\n')) text += (*saved)[i];
  const std::string temporary = path + ".new-" + std::to_string(static_cast<long>(getpid()));
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  std::error_code ec;
  if (!out) {
    std::filesystem::remove(temporary, ec);
    return kMsgWriteFailed;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return ec ? kMsgWriteFailed : kMsgOk;
}

bool IsIbisFile(const std::string& name) { return EqualNoCase(GetFileExtension(name), ".IBS"); }

// A keyword line ("GOTO x", "LABEL x"): the label in upper case, else false.
bool KeywordLine(const std::string& line, const char* keyword, std::string& label) {
  const std::size_t n = std::strlen(keyword);
  if (line.size() < n || !EqualNoCase(std::string_view(line).substr(0, n), keyword)) return false;
  if (line.size() > n && line[n] != ' ') return false;
  label = Upper(line.substr(n));
  TrimSpace(label);
  return true;
}

class BatchRunner {
 public:
  explicit BatchRunner(const BatchSettings& settings) : settings_(settings), report_(TheBatchReport()) {}

  int Run() {
    App().g_runStopRequested = 0;
    const std::string reportPath = BatchReport::PathFor(settings_.listPath);
    // The same list run twice at once writes one report: the second batch waits for the
    // first instead of mixing its rows into the first one's report.
    const OutputLock reportLock(reportPath + ".lock");
    if (MessageId r = report_.Create(reportPath, settings_.listPath)) {
      // A batch without its report is a failed start: the settings stay as they are.
      App().g_settingsFrozen = 1;
      SetLastErrorText(reportPath);
      ReportMessage("E", r, reportPath.c_str());
      return 1;
    }
    std::printf("Batch report: %s\n", reportPath.c_str());
    start_ = SecondsClock();
    if (ReadList()) RunLines();
    // A report that could not be written whole says so on the error output.
    if (MessageId failure = Finish()) {
      ReportWriteFailure(reportPath, failure);
      return 1;
    }
    // An unattended batch is a regression check: its failures show in the exit status
    // and in one line on the error output, not only in the report.
    const int errors = report_.loggedErrors() + runsStoppedByQuestions_;
    if (errors == 0 && totals_.runsWithDifferences == 0) return 0;
    ReportMessage("E", kMsgBatchFailed, errors, totals_.runsWithDifferences, reportPath.c_str());
    return 1;
  }

 private:
  // The list is read whole, so GOTO can search it. Lines keep their whole length: a cut
  // line named another file or lost its switches.
  bool ReadList() {
    std::ifstream in(settings_.listPath, std::ios::binary);
    if (!in) {
      SetLastErrorText(settings_.listPath);
      ReportMessage("E", kMsgErrnoBase + 2, settings_.listPath.c_str());
      return false;
    }
    for (std::string line; std::getline(in, line);) {
      lines_.push_back(CleanBatchLine(line));
    }
    return true;
  }

  // The index of the line "LABEL label", or -1.
  int FindLabel(const std::string& label) const {
    std::string found;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (KeywordLine(lines_[i], "LABEL", found) && found == label) return static_cast<int>(i);
    return -1;
  }

  void RunLines() {
    int backwardJumps = 0;
    for (std::size_t index = 0; index < lines_.size() && !App().g_runStopRequested; ++index) {
      const std::string& line = lines_[index];
      if (line.empty() || IsBatchComment(line)) continue;
      std::string label;
      if (KeywordLine(line, "GOTO", label)) {
        const int target = FindLabel(label);
        report_.subject = settings_.listPath;
        if (target < 0) {
          report_.WriteLine("Can't Find LABEL " + label);
          return;
        }
        if (target <= static_cast<int>(index) && ++backwardJumps > kMaxBackwardJumps) {
          ReportMessage("E", kMsgTooManyJumps, label.c_str(), kMaxBackwardJumps);
          return;
        }
        index = static_cast<std::size_t>(target);
        continue;
      }
      if (KeywordLine(line, "LABEL", label)) continue;
      RunLine(line);
    }
  }

  void RunLine(const std::string& text) {
    report_.subject = active_ ? active_->PathName() : settings_.listPath;
    BatchLine line;
    if (!ParseBatchLine(text, settings_, line)) return;
    if (!line.fileName.empty() && !OpenLineFile(line)) return;
    // Lines that opened a file count as circuits; a stray word after the file name
    // makes the line an error and its runs are skipped.
    PollKeyboard();
    if (!line.leftover.empty()) {
      ReportMessage("E", kMsgCommandLineError, line.leftover.c_str());
      return;
    }
    if (line.printCircuit || line.printAnalysis) ReportMessage("E", kMsgNoPrinting);
    const bool anyRun = line.runs[0] || line.runs[1] || line.runs[2];
    if (anyRun && !active_) {
      ReportMessage("E", kMsgNoCircuit);
    } else if (anyRun && line.probe) {
      ReportMessage("E", kMsgNoProbe);
    } else if (anyRun) {
      for (int kind = 0; kind < 3 && !App().g_runStopRequested; ++kind)
        if (line.runs[kind] && (!line.optimize || Optimize(kind))) RunOne(kind, line.runKind);
    }
    if (settings_.saveCircuits && active_) {
      SaveActive();
      CloseActive();
    }
    PollKeyboard();
  }

  // Opens the line's file unless it is the one already open; false when the line cannot
  // go on (the reason reported).
  bool OpenLineFile(const BatchLine& line) {
    const std::string folder = std::filesystem::path(settings_.listPath).parent_path().string();
    int type = kDocumentUnknown;
    const std::string path = ResolveUserFileName(line.fileName, folder, type);
    if (active_ && EqualNoCase(active_->PathName(), path)) return true;
    CloseActive();
    if (IsIbisFile(path)) {
      // An IBIS file is translated into its golden waveform check file beside it; the
      // line has no circuit to run. Its failures are reported as errors about the file.
      report_.subject = path;
      std::string output;
      ibis::TranslateIbisFile(path, output, 1, true);
      return false;
    }
    report_.subject = path;
    // The bytes as read: /SAVE never writes over a file that changed meanwhile.
    openedBytes_ = ReadWholeFile(path);
    active_ = OpenDocumentByType(path, type);
    if (!active_) {
      // A line whose circuit cannot be opened is a failed run: the totals say so as the
      // exit status does.
      ++totals_.runsWithErrors;
      return false;
    }
    ++totals_.circuits;
    return true;
  }

  void CloseActive() {
    CloseCircuitDocument(active_);
    active_ = nullptr;
  }

  // "/SAVE": a circuit the batch changed (an optimization applied) or read from an older
  // file format is written back, in the line ends of the file as read; an unchanged one is
  // left alone, and a file that was
  // changed on the disk meanwhile is never written over.
  void SaveActive() {
    const std::string path = active_->PathName();
    // A circuit file of an older format is written in the current one.
    const auto* schematicFile = dynamic_cast<const CCirDoc*>(active_);
    const bool olderFormat = schematicFile && schematicFile->fileVersion < kCircuitFileVersion;
    if (!active_->modified && !olderFormat) return;
    if (ReadWholeFile(path) != openedBytes_) {
      ReportMessage("E", kMsgChangedOnDisk, path.c_str());
      return;
    }
    MessageId r = kMsgOk;
    if (auto* text = dynamic_cast<CTxtDoc*>(active_)) r = SaveSpiceTextFile(*text, path);
    else if (auto* schematic = dynamic_cast<CCirDoc*>(active_)) r = SaveCircuitFileCurrent(*schematic, path);
    if (r == kMsgOk && openedBytes_ && UsesLineFeedsOnly(*openedBytes_))
      if (MessageId failure = KeepLineFeeds(path)) r = ReportWriteFailure(path, failure);
    if (r && !IsSilentMessage(r) && r != kMsgFileNotWritten) {
      SetLastErrorText(path);
      ReportMessage("E", r, path.c_str());
    }
  }

  void PollKeyboard() {
    if (PumpMessagesUntilKey() == kEscapeKey) App().g_runStopRequested = 1;
  }

  // "/OPT": the optimization's result lines go into the report; a failed optimization is a
  // run with errors and its analysis is not run.
  bool Optimize(int kind) {
    std::vector<std::string> lines;
    const int status = OptimizeAndApply(*active_, kind, lines);
    for (const std::string& line : lines) report_.WriteLine("\t" + line);
    if (status == 0) return true;
    ++totals_.runsWithErrors;
    return false;
  }

  // One analysis of the active circuit: run, save or compare, report row.
  void RunOne(int kind, int lineRunKind) {
    CCTDoc& document = *active_;
    report_.subject = document.PathName();
    const OutputLock lock(NumericOutputLockName(document.PathName()));
    ResetRunCounters();
    Solver().g_nodeCount = 0;  // a circuit that fails to compile has none
    bool differs = false;
    const int problemsBefore = report_.loggedProblems();
    const int questionsBefore = report_.loggedQuestions();
    MessageId result = RunAnalysis(document, kind, false);
    const double setup = document.runDuration;
    const double runStart = SecondsClock();
    if (result == kMsgOk) {
      const int savedMode = App().g_batchMode;
      if (lineRunKind == kBatchCompare || lineRunKind == kBatchSave) App().g_batchMode = lineRunKind;
      CG2DDoc& analysis = AnalysisDocumentOf(document);
      result = analysis.ExecuteRun(kind);
      analysis.CloseNumericOutput();
      if (result == kMsgOk) result = SaveOrCompare(analysis, kind, differs);
      App().g_batchMode = savedMode;
    } else {
      const int errorLine = RecordedErrorLine();
      if (errorLine >= 0) {
        const std::string file = RecordedErrorFile();
        report_.WriteLine("\t" + (file.empty() ? document.PathName() : file) + ": line " + std::to_string(errorLine + 1));
      }
    }
    const double runSeconds = SecondsClock() - runStart;
    // A run that a question stopped (no user to say Yes) failed; only a real stop request
    // (Esc) ends the batch.
    const bool stoppedByQuestion = report_.loggedQuestions() > questionsBefore;
    if ((result != kMsgOk && result != kMsgStoppedByUser) || stoppedByQuestion ||
        report_.loggedProblems() > problemsBefore)
      ++totals_.runsWithErrors;
    if (result == kMsgStoppedByUser && !stoppedByQuestion) App().g_runStopRequested = 1;
    if (stoppedByQuestion) ++runsStoppedByQuestions_;
    if (differs) ++totals_.runsWithDifferences;
    ++totals_.simulations;

    BatchRunRow row;
    row.circuitPath = document.PathName();
    row.analysisLetter = kAnalysisLetters[kind];
    row.nodes = static_cast<unsigned>(Solver().g_nodeCount);
    row.iterations = static_cast<unsigned long>(Solver().g_runIterations);
    row.rejected = static_cast<unsigned long>(Transient().g_rejectedPoints);
    row.solutions = static_cast<unsigned long>(Solver().g_runSolutions);
    row.runSeconds = runSeconds;
    row.setupSeconds = setup;
    report_.WriteRow(row);
    totals_.runSeconds += runSeconds;
    totals_.setupSeconds += setup;
    if (CurrentAnalysis().g_analysisKind != -1) EndAnalysis(document, false);
    PollKeyboard();
  }

  // With "/S" the run's curves are kept, with "/R" compared with the kept ones.
  MessageId SaveOrCompare(const CG2DDoc& analysis, int kind, bool& differs) {
    const std::string circuit = active_->PathName();
    MessageId r = kMsgOk;
    if (App().g_batchMode == kBatchSave) {
      r = SaveRunResults(analysis, kind, circuit);
      if (r) {
        ReportWriteFailure(SavedRunDataPath(circuit, kind), r);
        return kMsgAlreadyReported;
      }
    } else if (App().g_batchMode == kBatchCompare) {
      RunComparison comparison;
      r = CompareRunResults(analysis, kind, circuit, comparison);
      if (r) SetLastErrorText(SavedRunDataPathToRead(circuit, kind));
      differs = comparison.differs;
      if (differs) ReportMessage("E", kMsgRunDiffers, circuit.c_str(), comparison.details.c_str());
    }
    if (r == kMsgOk) return r;
    ReportMessage("E", r, r == 10165 ? circuit.c_str() : SavedRunDataPathToRead(circuit, kind).c_str());
    return kMsgAlreadyReported;
  }

  // Closes the report; its write failure, or 0.
  MessageId Finish() {
    CloseActive();
    totals_.elapsedSeconds = SecondsClock() - start_;
    report_.WriteTotals(totals_);
    return report_.Close();
  }

  const BatchSettings& settings_;
  BatchReport& report_;
  std::vector<std::string> lines_;
  CCTDoc* active_ = nullptr;
  std::optional<std::string> openedBytes_;  // the active circuit's file as it was opened
  BatchTotals totals_;
  int runsStoppedByQuestions_ = 0;  // runs that a question answered No ended
  double start_ = 0;
};

}  // namespace

std::string CleanBatchLine(const std::string& raw) {
  std::string line = raw.substr(0, raw.find(';'));
  std::string out;
  // A tab separates like a blank (file names here may hold "/", so a switch glued to a
  // name would not be found).
  for (char c : line)
    if (c != '\r' && c != '\n') out += c == '\t' ? ' ' : c;
  TrimSpace(out);
  return out;
}

bool IsBatchComment(const std::string& cleaned) {
  return !cleaned.empty() && (cleaned[0] == '*' || cleaned[0] == ':');
}

bool ParseBatchLine(const std::string& text, const BatchSettings& settings, BatchLine& out) {
  out = BatchLine{};
  out.probe = settings.probe;
  bool takenProbe = false, takenNoProbe = false, takenRun[3] = {}, takenPc = false, takenPa = false, takenP = false,
       takenKind = false, takenOptimize = false;
  bool taken = false;  // the file name is the first word that is not a switch
  for (const CommandToken& token : SplitCommandTokens(text)) {
    if (!IsSwitchToken(token)) {
      const bool nameTaken = taken;
      taken = true;
      if (!nameTaken) out.fileName = token.text;
      else out.leftover += (out.leftover.empty() ? "" : " ") + token.text;
      continue;
    }
    // Each switch is taken once; a repeated or unknown one is stray text.
    const std::string name = Upper(token.text);
    auto take = [&](bool& taken) {
      if (taken) return false;
      taken = true;
      return true;
    };
    bool understood = true;
    if (name == "/NOWATCOM" || name == "/TOSPICE" || name == "/SPICE3" || name == "/NODEBUG" || name == "/NOTOSPICE") {
    } else if (name == "/PROBE") {
      understood = take(takenProbe);
      out.probe = true;
    } else if (name == "/NOPROBE") {
      understood = take(takenNoProbe);
    } else if (name == "/T" || name == "/A" || name == "/D") {
      const int kind = name == "/T" ? 0 : name == "/A" ? 1 : 2;
      understood = take(takenRun[kind]);
      out.runs[kind] = true;
    } else if (name == "/OPT") {
      understood = take(takenOptimize);
      out.optimize = true;
    } else if (name == "/PC") {
      understood = take(takenPc);
      out.printCircuit = true;
    } else if (name == "/PA") {
      understood = take(takenPa);
      out.printAnalysis = true;
    } else if (name == "/P") {
      understood = take(takenP);
      out.printCircuit = out.printAnalysis = true;
    } else if (name == "/S" || name == "/R") {
      understood = take(takenKind);
      if (understood) out.runKind = name == "/S" ? kBatchSave : kBatchCompare;
    } else {
      understood = false;
    }
    if (!understood) out.leftover += (out.leftover.empty() ? "" : " ") + token.text;
  }
  if (settings.printCircuit) out.printCircuit = true;
  if (settings.printAnalysis) out.printAnalysis = true;
  if (takenNoProbe) {
    out.probe = false;
    if (settings.probe) {
      out = BatchLine{};  // with "/PROBE" on the command line the line is skipped
      return false;
    }
  } else if (out.probe && (out.runKind != kBatchList || App().g_batchMode != kBatchList)) {
    char text2[400];
    std::snprintf(text2, sizeof text2, "%s Error Can not use /PROBE with /S or /R options", out.fileName.c_str());
    TheBatchReport().WriteLine(text2);
    out.runKind = kBatchList;
  }
  if (out.runs[0] || out.runs[1] || out.runs[2] || IsIbisFile(out.fileName) || settings.saveCircuits) return true;
  if (!out.fileName.empty()) {
    char line[400];
    std::snprintf(line, sizeof line, "%-19s Did not specify what to run.", out.fileName.c_str());
    TheBatchReport().WriteLine(line);
  }
  return false;
}

int RunBatch(const BatchSettings& settings) {
  BatchRunner runner(settings);
  return runner.Run();
}

}  // namespace qv
