#pragma once
// The report of a batch run (".DOC"): a head line, a statistics row per run, every
// message the program reports during the batch, and the totals. It is written in the
// data folder of the user folder, named after the batch list.
#include <string>

#include "core/keyed_file.h"
#include "core/message_record.h"

namespace qv {

struct BatchRunRow {
  std::string circuitPath;
  char analysisLetter = 'T';
  unsigned nodes = 0;
  unsigned long iterations = 0, rejected = 0, solutions = 0;
  double runSeconds = 0, setupSeconds = 0;
};

struct BatchTotals {
  double runSeconds = 0, elapsedSeconds = 0, setupSeconds = 0;
  int circuits = 0, simulations = 0, runsWithErrors = 0, runsWithDifferences = 0;
};

class BatchReport {
 public:
  // The report of a batch list, in the data folder: the list's base name, a hash of its
  // whole path and the extension DOC ("runs_1a2b3c4d.DOC").
  static std::string PathFor(const std::string& listPath);
  // Creates the file and writes the head line (list path, date, time) and the two header
  // lines; 0 or the file error.
  MessageId Create(const std::string& path, const std::string& listPath);
  bool IsOpen() const { return file_.mode == kFileWriting; }
  void WriteRow(const BatchRunRow& row);
  // One line of the batch runner's own.
  void WriteLine(const std::string& text);
  // A reported message: "<kind> <subject>", then each line of the text after a tab
  // (empty lines dropped).
  void LogMessage(const MessageRecord& record);
  void WriteTotals(const BatchTotals& totals);
  // Errors and warnings, and questions answered without a user, logged since the report
  // opened: a run that logged any is a run with errors or warnings.
  int loggedProblems() const { return loggedProblems_; }
  int loggedQuestions() const { return loggedQuestions_; }
  int loggedErrors() const { return loggedErrors_; }
  // Closes the file; the first failure to write it (0 when it was written whole).
  MessageId Close();
  const std::string& Path() const { return path_; }

  // The file the messages are about (the circuit the batch works on); may be empty.
  std::string subject;

 private:
  // Every row and message is on disk at once, so a run that dies leaves its report.
  void Flush();

  KeyedFile file_;
  std::string path_;
  int loggedProblems_ = 0;
  int loggedQuestions_ = 0;
  int loggedErrors_ = 0;
};

BatchReport& TheBatchReport();

// The message reporter's batch destination: open while the batch report is.
void InstallBatchReportDestination();

}  // namespace qv
