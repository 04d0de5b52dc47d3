/*
 * Computes how DC outputs react to small parameter changes and writes the results as a text table.
 * CalculateSensitivity begins the run, binds the selected parameters, opens a new report, compiles
 * the outputs and solves the nominal point; WorkParameter then steps one parameter at a time,
 * evaluates the outputs and puts the nominal value back before the next. The rows go both to the
 * report and to the caller's results. g_report is shared with the message hooks, so messages
 * raised while the table is being built land in the same file. The nominal outputs must be
 * evaluated before any parameter is stepped, since every row is measured against them.
 */
#include "app/sensitivity.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/analysis_run_context.h"
#include "app/sensitivity_parameters.h"
#include "circuit/cct_doc.h"
#include "core/keyed_file.h"
#include "core/message_hooks.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/write_failure.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "solver/operating_point_response.h"

namespace qv {

namespace {

constexpr int kColumn = 17;        // width of the value and result columns
// Two columns of 17, each with a blank before it: 2 * (1 + 17) = 36. It must change together with
// kColumn and the row formats.
constexpr int kOutputBlock = 36;   // one output's two result columns with their blanks

// The open report and the parameter being worked, for the message routing.
struct ReportState {
  KeyedFile* file = nullptr;
  const SteppingEntry* entry = nullptr;
};
// Neither pointer owns anything: file points into a ReportFile and entry into the selection, both
// locals of CalculateSensitivity, so they must be cleared before those go away.
ReportState g_report;

bool ReportOpen() { return g_report.file != nullptr; }

// Trailing line ends are cut because the formats below add their own; otherwise a message would
// leave a blank line in the table.
void WriteRoutedMessage(const MessageRecord& record) {
  if (!g_report.file) return;
  std::string text = record.text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (g_report.entry)
    g_report.file->Printf("%s.%s: %s, %s\n", g_report.entry->name.c_str(), g_report.entry->parameter.c_str(),
                          record.caption.c_str(), text.c_str());
  else
    g_report.file->Printf("%s, %s\n", record.caption.c_str(), text.c_str());
}

std::string Format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The name with its folder and extension taken away.
std::string BaseName(const std::string& path) {
  // Only the last extension goes: "work/amp.v2.cir" gives "amp.v2". A circuit without a path is
  // treated as "Untitled".
  const std::filesystem::path p(path.empty() ? std::string("Untitled") : path);
  return p.stem().string();
}

// Ties the message routing to the life of the open file, so every early return of
// CalculateSensitivity also ends the routing.
class ReportFile {
 public:
  MessageId Open(const std::string& path) {
    std::error_code ec;
    // The error code is not looked at here: if the folder is missing after all, Create fails and
    // its message is returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (MessageId r = file_.Create(path)) {
      file_.Close();
      return r;
    }
    // Set only after Create has succeeded, so WriteRoutedMessage never gets a file that failed to
    // open.
    g_report.file = &file_;
    return kMsgOk;
  }
  KeyedFile& File() { return file_; }
  ~ReportFile() {
    // The routing is detached before the file closes, and the entry pointer is cleared with it.
    if (g_report.file == &file_) g_report = ReportState{};
    file_.Close();
  }

 private:
  KeyedFile file_;
};

void WriteHeader(KeyedFile& file, const std::vector<std::string>& outputs, int width) {
  // Blanks over the name and value columns: the name field takes width + 1 and the value 17, the
  // same width + 18 that WriteRow fills.
  std::string line(static_cast<std::size_t>(width + kColumn + 1), ' ');
  for (const std::string& output : outputs) {
    // Centres the output over its 36 characters. A 5-character name leaves 31 blanks, 15 before
    // and 16 after; a name of 36 or more gets none and pushes the later headings right.
    const int pad = std::max(0, kOutputBlock - static_cast<int>(output.size()));
    line += std::string(static_cast<std::size_t>(pad / 2), ' ') + output +
            std::string(static_cast<std::size_t>(pad - pad / 2), ' ');
  }
  file.Printf("%s\n%-*s%*s", line.c_str(), width + 1, "Name", kColumn, "Value");
  for (std::size_t i = 0; i < outputs.size(); ++i)
    file.Printf(" %*s %*s", kColumn, "Sensitivity", kColumn, "Sensitivity (%/%)");
  file.Printf("\n");
}

void WriteRow(KeyedFile& file, const SensitivityRow& row, int width) {
  if (!row.run) return;  // a parameter of nominal value 0 has no row
  file.Printf("%-*s %*s", width, row.name.c_str(), kColumn, Format(row.nominal).c_str());
  for (std::size_t j = 0; j < row.absolute.size(); ++j)
    file.Printf(" %*s %*s", kColumn, row.absolute[j].c_str(), kColumn, row.relative[j].c_str());
  file.Printf("\n");
}

// The outputs at the present solution of the solver, loaded there first.
struct OutputValues {
  std::vector<double> values;
  std::vector<bool> failed;
};

OutputValues Evaluate(OperatingPointResponse& response, const std::vector<double>& solution,
                      std::vector<std::unique_ptr<OutputExpression>>& outputs) {
  // Every output starts as failed, so when the solution cannot be loaded the early return already
  // marks them all. An output without a compiled expression stays failed too.
  OutputValues result{std::vector<double>(outputs.size(), 0.0), std::vector<bool>(outputs.size(), true)};
  if (response.LoadAt(solution)) return result;
  for (std::size_t j = 0; j < outputs.size(); ++j)
    result.failed[j] = !outputs[j] || outputs[j]->Evaluate(&result.values[j]) != kMsgOk;
  return result;
}

// One parameter: the outputs one Newton step from the operating point with the value
// stepped, against the nominal ones. Returns false when the calculation must stop.
bool WorkParameter(SteppingEntry& entry, ModelDocument& models, OperatingPointResponse& response,
                   std::vector<std::unique_ptr<OutputExpression>>& outputs, const OutputValues& nominal,
                   SensitivityRow& row) {
  const double p0 = entry.savedValue;
  row.name = SteppingEntryName(entry, true);
  row.nominal = p0;
  // The step is relative, so a nominal value of 0 would not move at all. Such a parameter keeps
  // its "N/A" texts and returns true, letting the calculation go on.
  row.run = p0 != 0.0;
  const std::size_t n = outputs.size();
  row.absolute.assign(n, "N/A");
  row.relative.assign(n, "N/A");
  row.absoluteValue.assign(n, 0.0);
  row.relativeValue.assign(n, 0.0);
  if (!row.run) return true;
  // For p0 = 1000 this gives p1 = 1000.001, so dp below is about -0.001.
  const double p1 = p0 * (1.0 + kSensitivityStep);
  std::vector<double> stepped;
  MessageId r = SetSensitivityValue(entry, models, p1);
  if (r == kMsgOk) r = response.StepFromOperatingPoint(stepped);
  // After a failed step the result holds empty vectors; the loop below tests r before it indexes
  // perturbed, and that order must stay.
  const OutputValues perturbed = r == kMsgOk ? Evaluate(response, stepped, outputs) : OutputValues{};
  // Runs even when the step failed, so the next parameter is worked with this one at its nominal
  // value. A failed restore stops the calculation, as later rows would rest on a changed circuit.
  const MessageId restored = SetSensitivityValue(entry, models, p0);
  // Taken from the two values actually written, not from p0 times the step, so the rounding in p1
  // does not enter the quotient. It can be 0 when p0 is so tiny that the product rounds back to
  // p0.
  const double dp = p0 - p1;
  bool goOn = r == kMsgOk && restored == kMsgOk;
  for (std::size_t j = 0; j < n; ++j) {
    if (nominal.failed[j] || r != kMsgOk || perturbed.failed[j]) {
      row.absolute[j] = row.relative[j] = "error";
      goOn = false;
      continue;
    }
    const double y0 = nominal.values[j], y1 = perturbed.values[j];
    if (dp == 0.0) {
      row.absolute[j] = row.relative[j] = "inf";
      continue;
    }
    const double s = (y0 - y1) / dp + 0.0;  // no "-0" for an output that does not move
    row.absoluteValue[j] = s;
    row.absolute[j] = Format(s);
    // A percentage of a zero output has no meaning, so only the relative column reads "inf"; the
    // absolute one keeps its number and relativeValue stays 0.
    if (y0 == 0.0) {
      row.relative[j] = "inf";
    } else {
      // With p0 = 1000, y0 = 5 and s = 0.005 this is 0.005 * 1000 / 5 = 1: one percent more of the
      // parameter gives one percent more output.
      row.relativeValue[j] = s * p0 / y0 + 0.0;
      row.relative[j] = Format(row.relativeValue[j]);
    }
  }
  return goOn;
}

}  // namespace

std::string NewSensitivityReportPath(const std::string& circuitPath) {
  const std::string extension = EqualNoCase(std::filesystem::path(circuitPath).extension().string(), ".SEN")
                                    ? ".OUT"
                                    : ".sen";
  const std::string base = BaseName(circuitPath);
  std::string path;
  // Tries amp.sen, amp_2.sen, amp_3.sen and so on. The name is built anew each round because
  // ApplyDefaultPath has put the folder into path.
  for (int n = 1;; ++n) {
    path = base + (n == 1 ? std::string() : "_" + std::to_string(n)) + extension;
    InitDefaultPaths(false);
    ApplyDefaultPath(path, kPathData);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

MessageId CalculateSensitivity(CCTDoc& document, std::vector<SteppingEntry> selection,
                               std::array<std::string, kSensitivityOutputCount> outputs,
                               SensitivityResults& results) {
  results = SensitivityResults{};
  AnalysisRunContext context;
  if (MessageId r = context.Begin(document, kAnalysisSensitivity)) return r;
  CircuitCompileData& data = CompileDataOf(document);
  // The outputs of the circuit text are taken only when all the given ones are empty; a single
  // given output replaces the whole set.
  if (std::all_of(outputs.begin(), outputs.end(), [](const std::string& o) { return o.empty(); }))
    outputs = data.analysisTarget.sensitivityOutputs;
  for (const std::string& output : outputs)
    if (!output.empty()) results.outputs.push_back(output);
  // Ends the run and reports the failure once: the caller then gets kMsgAlreadyReported, while a
  // silent message is handed back unchanged.
  auto fail = [&](MessageId r) {
    context.End();
    if (!IsSilentMessage(r)) {
      ReportMessage("E", r);
      r = kMsgAlreadyReported;
    }
    return r;
  };
  if (selection.empty()) selection = DefaultSensitivitySelection(data.models);
  // Entries that do not bind are dropped, from the last to the first.
  for (std::size_t i = selection.size(); i-- > 0;)
    if (BindSensitivityEntry(selection[i], data.models) != kMsgOk) selection.erase(selection.begin() + i);
  // Both checks come before the report is opened, so a calculation with nothing to do leaves no
  // file behind.
  if (selection.empty()) return fail(kMsgNeedInputVariable);
  if (results.outputs.empty()) return fail(kMsgNeedOutputExpression);

  ReportFile report;
  results.reportPath = NewSensitivityReportPath(document.PathName());
  if (MessageId r = report.Open(results.reportPath)) {
    context.End();
    ReportWriteFailure(results.reportPath, r);
    return kMsgAlreadyReported;
  }
  int width = 0;
  // The 1 is the dot between the two names: "R1" and "Value" need 8 characters.
  for (const SteppingEntry& e : selection)
    width = std::max(width, static_cast<int>(e.name.size() + e.parameter.size() + 1));
  WriteHeader(report.File(), results.outputs, width);

  std::vector<std::unique_ptr<OutputExpression>> compiled;
  for (const std::string& output : results.outputs) {
    auto expression = std::make_unique<OutputExpression>();
    // An output that does not compile leaves a null in its place, so the indexes still match
    // results.outputs. Evaluate marks it failed, its columns read "error", and the calculation
    // stops after the first parameter with a nonzero nominal value.
    compiled.push_back(expression->Compile(output, document) == kMsgOk ? std::move(expression) : nullptr);
  }
  OperatingPointResponse response;
  MessageId r = response.Begin();
  std::vector<double> nominalSolution;
  if (r == kMsgOk) r = response.StepFromOperatingPoint(nominalSolution);
  if (r != kMsgOk) {
    response.End();
    return fail(r);
  }
  const OutputValues nominal = Evaluate(response, nominalSolution, compiled);
  for (SteppingEntry& entry : selection) {
    // Lets messages raised during this parameter carry its name in the report.
    g_report.entry = &entry;
    SensitivityRow row;
    const bool goOn = WorkParameter(entry, data.models, response, compiled, nominal, row);
    WriteRow(report.File(), row, width);
    results.rows.push_back(std::move(row));
    // The row is written and stored before the stop, so the parameter that failed is seen with its
    // "error" texts. The function still returns kMsgOk in that case.
    if (!goOn) break;
  }
  g_report.entry = nullptr;
  response.End();
  context.End();
  // Closed here and not left to the destructor, which drops the result: buffered text may fail to
  // reach the disk only at this point.
  if (MessageId r = report.File().Close()) {
    // A cut report is no report: it goes, and the failure names it.
    ReportWriteFailure(results.reportPath, r);
    std::error_code ec;
    std::filesystem::remove(results.reportPath, ec);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

void InstallSensitivityReportRouting() {
  MessageDestinationHooks().sensitivityLog = {ReportOpen, WriteRoutedMessage};
}

}  // namespace qv
