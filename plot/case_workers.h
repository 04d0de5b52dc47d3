#pragma once
// The cases of a stepped or Monte Carlo run on every core. The run's own process runs the
// first case (it opens the store, the numeric output and the windows' run), then forks
// worker processes that share the remaining cases out in small pieces: a worker takes the
// next free piece when it has ended its last, so the workers end together whatever each
// case costs. Before a piece a worker passes over the cases since its last piece (the
// draws and stepped values follow each other) without running them. What a worker's cases give the run's process is recorded case by
// case and written out as each case ends: the numeric output text, the branches and the
// points of the store, the messages, the run log, and the value tables the worker wrote
// with the column widths and scales it had. The run's process replays each case as soon
// as it is complete, in case order, takes a case's tables where its own widths and scales
// are the worker's (else writes them itself) and decides after each case whether the run
// goes on, so the output and the store are those of running the cases one after another.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "core/message_record.h"
#include "devices/model_records.h"

namespace qv {

class CG2DDoc;
struct BranchRecord;
struct PlotPanel;

// Worker processes a run's cases may use: QUASIVOLT_THREADS when it is set (1 keeps every
// case in the run's own process), else the processors this process may run on. A run
// without QUASIVOLT_THREADS may use fewer when its cases are too cheap to pay for them.
int CaseWorkerCount();

// The cases in a piece of the hand-out, of `remaining` cases shared by `workers`.
int CasePieceSize(int remaining, int workers);

// Called in a worker before each case of its pieces runs (`ended` false) and after it
// ended (true); tests use it to watch the hand-out and to make a worker fail.
using CaseWorkerWatch = void (*)(int caseIndex, bool ended);
// Test seam.
void SetCaseWorkerWatch(CaseWorkerWatch watch);

// How the value tables of the cases the workers ran were written in the run's process
// since the program started: the worker's text taken as it stood, or written again here
// (the worker's column widths or scales were not those of the run).
struct CaseTableCounts {
  long long worker = 0;
  long long here = 0;
};
// Test seam.
CaseTableCounts CaseTablesReplayed();

// The recording of a worker's cases. Each case is one frame: a length, then the events.
class CaseRecorder {
 public:
  CaseRecorder() = default;
  ~CaseRecorder();
  CaseRecorder(const CaseRecorder&) = delete;
  CaseRecorder& operator=(const CaseRecorder&) = delete;
  // A memory stream that stands in for the numeric output file: what the cases write
  // there is taken from it into the recording. Null when it cannot be made.
  std::FILE* OpenText();

  // Before case `index` is prepared: `record` false for a case the worker passes over (its
  // events are dropped); a recorded case's branches are counted from `branchCounter`.
  void BeginCase(CG2DDoc& doc, bool record, int index, int branchCounter);
  void Branch(CG2DDoc& doc, const BranchRecord& record);
  void SecondSweepValue(CG2DDoc& doc, double value);
  void StorePoint(CG2DDoc& doc, const PlotPanel& panel);
  void AcceptPoint(CG2DDoc& doc, int branchPoint);
  // Writes the value tables of the branch just closed into the case's text.
  void ValueTables(CG2DDoc& doc, int outputPoint);
  void BranchClosed();
  void Message(const MessageRecord& record);
  // The case ended with `result` (its last branch closed) ...
  void EndCase(CG2DDoc& doc, MessageId result);
  // ... or did not run to its end: the run ends with `result`.
  void CaseNotRun(CG2DDoc& doc, MessageId result);
  // The recorded cases go to the file `fd` as they end ...
  void WriteFramesTo(int fd) { output_ = fd; }
  // ... and the last of them when the worker is done: false when a write failed.
  bool FinishOutput();

 private:
  void TakeText();
  std::string_view WrittenText();
  void RewindText();
  void Finish(CG2DDoc& doc, bool closed, MessageId result);

  std::FILE* text_ = nullptr;
  char* textBuffer_ = nullptr;
  std::size_t textSize_ = 0, textAt_ = 0;
  bool recording_ = false;
  std::string frame_;
  int output_ = -1;
  bool outputFailed_ = false;
  // The run's state when the case began.
  int branches_ = 0, branchCounter_ = 0, enginePoints_ = 0;
  std::size_t logAt_ = 0;
  unsigned logClears_ = 0;
  std::vector<ModelWarning> warnings_;
};

}  // namespace qv
