/*
 * Writes the text report of a batch run through one shared BatchReport object. Create starts the
 * file with the list path, date, time and column headings, and rows, free lines, messages and
 * totals are then appended until Close. The writing methods do nothing while no report is open.
 * Rows, lines and messages are flushed as they are written, so a run that dies midway still leaves
 * its earlier entries. Program messages arrive through the hooks set by
 * InstallBatchReportDestination and are logged under the current subject.
 */
#include "app/batch_report.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "core/clock_text.h"
#include "core/message_hooks.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/string_table.h"
#include "core/ui_services.h"

namespace qv {
namespace {

constexpr int kStringHeaderFirst = 13371;
constexpr int kStringHeaderSecond = 13372;
constexpr int kStringTotalRun = 13373;
constexpr int kStringTotalElapsed = 13374;
constexpr int kStringTotalSetup = 13375;

BatchReport g_report;

bool ReportOpen() { return g_report.IsOpen(); }
void LogToReport(const MessageRecord& record) { g_report.LogMessage(record); }

// The circuit's name in a row: the base name cut to 12 characters, then the extension.
std::string RowName(const std::string& path) {
  const std::filesystem::path p(path);
  return p.stem().string().substr(0, 12) + p.extension().string();
}

// Rounds before formatting, so 59.6 seconds is formatted as 60, not cut to 59.
std::string Duration(double seconds) { return FormatDuration(std::round(seconds)); }

}  // namespace

BatchReport& TheBatchReport() { return g_report; }

std::string BatchReport::PathFor(const std::string& listPath) {
  // Lists of one name in different folders (each a "runs.lst") keep their reports apart.
  return KeyedDataPath(listPath, "DOC");
}

MessageId BatchReport::Create(const std::string& path, const std::string& listPath) {
  // Closing an earlier report also clears the subject, so a caller sets the subject after Create.
  Close();
  std::error_code ec;
  // The error code overload does not throw; a folder that could not be made shows up as the
  // failure of the file creation below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (MessageId r = file_.Create(path)) {
    file_.Close();
    return r;
  }
  path_ = path;
  loggedProblems_ = loggedQuestions_ = loggedErrors_ = 0;
  char date[100], time[100];
  file_.Printf("%s %s %s\n", listPath.c_str(), GetShortDateText(date, sizeof date), GetTimeText(time, sizeof time));
  file_.Printf("%s\n%s\n", FindStringText(kStringHeaderFirst), FindStringText(kStringHeaderSecond));
  Flush();
  return file_.error;
}

void BatchReport::WriteRow(const BatchRunRow& row) {
  if (!IsOpen()) return;
  file_.Printf("%-19s/%c%7u%12lu%11lu%11lu%11.3f%11.3f\n", RowName(row.circuitPath).c_str(), row.analysisLetter,
               row.nodes, row.iterations, row.rejected, row.solutions, row.runSeconds, row.setupSeconds);
  Flush();
}

void BatchReport::WriteLine(const std::string& text) {
  if (!IsOpen()) return;
  file_.WriteText(text + "\n");
  Flush();
}

void BatchReport::LogMessage(const MessageRecord& record) {
  if (!IsOpen()) return;
  // A record without a kind is headed by its caption.
  const std::string prefix = record.kind.empty() ? record.caption : record.kind;
  std::string text = prefix + " " + subject + "\n";
  // Each non-empty line is indented by a tab: "A\r\n\r\nB" becomes "\tA\n\tB\n".
  std::istringstream lines(record.text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) text += "\t" + line + "\n";
  }
  // A question is logged with the answer the program took for the absent user (the
  // reporter answers it with 0, which no caller takes as Yes).
  const std::string note = UnattendedAnswerNote(record.style, kButtonNo);
  if (!note.empty()) {
    text += "\t" + note + "\n";
    ++loggedQuestions_;
  }
  // A record counts as one problem even when it is an error that also carries a note.
  if (record.kind == "Error" || record.kind == "Warning" || !note.empty()) ++loggedProblems_;
  if (record.kind == "Error") ++loggedErrors_;
  file_.WriteText(text);
  Flush();
}

void BatchReport::WriteTotals(const BatchTotals& totals) {
  if (!IsOpen()) return;
  // The table's string is used as the format, so it must take exactly one string argument.
  file_.Printf(FindStringText(kStringTotalRun), Duration(totals.runSeconds).c_str());
  file_.Printf("\n");
  file_.Printf(FindStringText(kStringTotalElapsed), Duration(totals.elapsedSeconds).c_str());
  file_.Printf("\n");
  file_.Printf(FindStringText(kStringTotalSetup), Duration(totals.setupSeconds).c_str());
  file_.Printf("\n");
  file_.Printf("Total Circuits\t\t\t          %d\n", totals.circuits);
  file_.Printf("Total Simulations\t\t          %d\n", totals.simulations);
  file_.Printf("Total runs with Error/Warnings %d\n", totals.runsWithErrors);
  file_.Printf("Total runs with Difa Errors    %d\n", totals.runsWithDifferences);
}

void BatchReport::Flush() {
  // A flush that fails (a full disk) is kept as the file's error: the close returns it.
  errno = 0;
  // Only the first error is kept, so a later failed flush does not hide the original cause.
  if (file_.handle && std::fflush(file_.handle) != 0 && !file_.error) {
    const MessageId cause = ErrnoToMessageId();
    file_.error = cause ? cause : kMsgWriteFailed;
  }
}

MessageId BatchReport::Close() {
  MessageId r = kMsgOk;
  // Closing a report that is already closed returns kMsgOk; the path and counters stay readable
  // afterwards.
  if (file_.mode != kFileClosed) r = file_.Close();
  subject.clear();
  return r;
}

void InstallBatchReportDestination() {
  MessageDestinationHooks().batchReport.isOpen = ReportOpen;
  MessageDestinationHooks().batchReport.write = LogToReport;
}

}  // namespace qv
