#include "plot/case_workers.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <type_traits>

#include "analysis/limits_parse.h"
#include "analysis/numeric_output.h"
#include "core/clock_text.h"
#include "core/interrupt_cleanup.h"
#include "core/message_hooks.h"
#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "core/text_utils.h"
#include "core/ui_services.h"
#include "netlist/models/model_document.h"
#include "plot/case_pass_over.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/parallel_loads.h"
#include "solver/run_log.h"
#include "solver/transient_state.h"
#include "solver/saved_data.h"
#include "solver/solver_hooks.h"

namespace qv {
namespace {

constexpr MessageId kMsgCaseWorkerFailed = 24470;
constexpr int kMaxCaseWorkers = 64;
// The worker count's rule (measured on Monte Carlo transients and AC sweeps): this process
// replays a stored point in about 0.6 us (the workers write the value tables); a worker is
// started for no less than 30 ms of cases.
constexpr double kReplaySecondsPerPoint = 0.6e-6;
constexpr double kLeastWorkPerWorker = 0.03;
// The hand-out's pieces: at least this many a worker, of no more than this many cases.
constexpr int kLeastPiecesPerWorker = 64;
constexpr int kMostCasesPerPiece = 4;
// How long the run's process sleeps while no worker has ended a case.
constexpr useconds_t kPollMicroseconds = 4000;
// What replaying a case came to.
constexpr int kReplayContinue = 0;
constexpr int kReplayEnded = 1;    // the run ended with the case
constexpr int kReplayMismatch = 2;  // the case was recorded for another branch count

enum CaseEvent : unsigned char {
  kEventText = 1,
  kEventBranch,
  kEventSecondSweep,
  kEventStore,
  kEventAccept,
  kEventTables,
  kEventBranchClosed,
  kEventMessage,
  kEventEnd,
};

// ---- The recording's byte layout: values as they lie in memory (the same program reads
// them), texts with their length first.
template <class T>
void Put(std::string& out, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void PutText(std::string& out, std::string_view text) {
  Put(out, static_cast<std::uint64_t>(text.size()));
  out += text;
}

class FrameReader {
 public:
  FrameReader(std::string_view data, std::size_t& at) : data_(data), at_(at) {}
  template <class T>
  T Get() {
    T value{};
    if (at_ + sizeof value <= data_.size()) std::memcpy(&value, data_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  std::string Text() { return std::string(TextView()); }
  // The text where it lies in the recording.
  std::string_view TextView() {
    const auto size = Get<std::uint64_t>();
    const std::size_t from = std::min(at_, data_.size());
    const std::string_view text =
        data_.substr(from, static_cast<std::size_t>(std::min<std::uint64_t>(size, data_.size() - from)));
    at_ += static_cast<std::size_t>(size);
    return text;
  }
  bool AtEnd() const { return at_ >= data_.size(); }

 private:
  std::string_view data_;
  std::size_t& at_;
};

void PutMessage(std::string& out, const MessageRecord& r) {
  PutText(out, r.text);
  PutText(out, r.formatted);
  PutText(out, r.caption);
  PutText(out, r.fileName);
  PutText(out, r.partName);
  PutText(out, r.kind);
  Put(out, r.style);
  Put(out, r.beep);
  Put(out, r.messageId);
  Put(out, r.line);
  Put(out, r.offsetX);
  Put(out, r.offsetY);
  // Addresses of the run's own process: the worker is its copy.
  Put(out, r.owner);
  Put(out, r.keepWarning);
  Put(out, r.rowCount);
  for (int i = 0; i < r.rowCount && i < static_cast<int>(r.rows.size()); ++i) {
    PutText(out, r.rows[static_cast<std::size_t>(i)].label);
    PutText(out, r.rows[static_cast<std::size_t>(i)].value);
  }
  Put(out, r.separateRows);
  Put(out, r.autoClose);
}

MessageRecord GetMessage(FrameReader& in) {
  MessageRecord r;
  r.text = in.Text();
  r.formatted = in.Text();
  r.caption = in.Text();
  r.fileName = in.Text();
  r.partName = in.Text();
  r.kind = in.Text();
  r.style = in.Get<int>();
  r.beep = in.Get<int>();
  r.messageId = in.Get<int>();
  r.line = in.Get<int>();
  r.offsetX = in.Get<int>();
  r.offsetY = in.Get<int>();
  r.owner = in.Get<void*>();
  r.keepWarning = in.Get<int*>();
  r.rowCount = std::clamp(in.Get<int>(), 0, static_cast<int>(r.rows.size()));
  for (int i = 0; i < r.rowCount; ++i) {
    r.rows[static_cast<std::size_t>(i)].label = in.Text();
    r.rows[static_cast<std::size_t>(i)].value = in.Text();
  }
  r.separateRows = in.Get<bool>();
  r.autoClose = in.Get<bool>();
  return r;
}

void PutWarning(std::string& out, const ModelWarning& w) {
  PutText(out, w.text);
  Put(out, w.row);
  Put(out, w.kind);
  Put(out, w.parameterIndex);
  Put(out, w.value);
}

ModelWarning GetWarning(FrameReader& in) {
  ModelWarning w;
  w.text = in.Text();
  w.row = in.Get<int>();
  w.kind = in.Get<int>();
  w.parameterIndex = in.Get<int>();
  w.value = in.Get<double>();
  return w;
}

bool SameWarning(const ModelWarning& a, const ModelWarning& b) {
  return a.text == b.text && a.row == b.row && a.kind == b.kind && a.parameterIndex == b.parameterIndex &&
         (a.value == b.value || (a.value != a.value && b.value != b.value));
}

// The state a case's value tables are written from: each panel's column widths (they only
// grow, from table to table) ...
void PutColumnWidths(std::string& out, const CG2DDoc& doc) {
  for (const auto& panel : doc.panels) Put(out, panel->columnWidth);
}

bool SameColumnWidths(FrameReader& in, const CG2DDoc& doc) {
  bool same = true;
  for (const auto& panel : doc.panels) {
    const auto widths = in.Get<std::array<int, 2>>();
    same = same && widths[0] == panel->columnWidth[0] && widths[1] == panel->columnWidth[1];
  }
  return same;
}

void TakeColumnWidths(FrameReader& in, CG2DDoc& doc) {
  for (auto& panel : doc.panels) {
    const auto widths = in.Get<std::array<int, 2>>();
    panel->columnWidth[0] = widths[0];
    panel->columnWidth[1] = widths[1];
  }
}

// ... and the value formats, whose scale follows the range of the data stored so far.
void PutFormat(std::string& out, const NumberFormat& f) {
  PutText(out, std::string_view(f.specifier, strnlen(f.specifier, sizeof f.specifier)));
  Put(out, f.digits);
  Put(out, f.kind);
  Put(out, f.outOfSuffixRange);
  Put(out, f.scaleFactor);
  Put(out, f.suffixLetter);
}

bool SameFormat(FrameReader& in, const NumberFormat& f) {
  const std::string_view specifier = in.TextView();
  const auto digits = in.Get<std::int16_t>();
  const int kind = in.Get<int>();
  const int outOfRange = in.Get<int>();
  const double factor = in.Get<double>();
  const int suffix = in.Get<int>();
  return specifier == std::string_view(f.specifier, strnlen(f.specifier, sizeof f.specifier)) && digits == f.digits &&
         kind == f.kind && outOfRange == f.outOfSuffixRange && factor == f.scaleFactor && suffix == f.suffixLetter;
}

void PutValueFormats(std::string& out, const CG2DDoc& doc) {
  for (const auto& panel : doc.panels) {
    PutFormat(out, panel->formats.valueX);
    PutFormat(out, panel->formats.valueY);
  }
}

bool SameValueFormats(FrameReader& in, const CG2DDoc& doc) {
  bool same = true;
  for (const auto& panel : doc.panels) {
    // Both are read whatever the first gave: the reader moves past them.
    const bool x = SameFormat(in, panel->formats.valueX);
    const bool y = SameFormat(in, panel->formats.valueY);
    same = same && x && y;
  }
  return same;
}

CaseTableCounts g_tableCounts;

int PanelIndex(const CG2DDoc& doc, const PlotPanel& panel) {
  for (std::size_t i = 0; i < doc.panels.size(); ++i)
    if (doc.panels[i].get() == &panel) return static_cast<int>(i);
  return -1;
}

PassOverCaseFunction g_passOverCase = nullptr;
CaseWorkerWatch g_watch = nullptr;

// The worker's recorder, for the message destination.
CaseRecorder* g_recorder = nullptr;

bool WriteAll(int fd, const std::string& data) {
  std::size_t at = 0;
  while (at < data.size()) {
    const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// A worker's recording as it grows: the frames of the cases the worker has ended so far,
// read from its file while it goes on with the next ones.
class GrowingRecording {
 public:
  // Reads what the worker added since the last call; false when the file cannot be read.
  bool Refresh(int fd) {
    constexpr std::size_t kReadPiece = std::size_t{1} << 20;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) return false;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // The frames replayed go; a frame the worker is still writing moves to the front.
    if (at_ > 0) {
      std::memmove(data_.get(), data_.get() + at_, used_ - at_);
      base_ += at_;
      used_ -= at_;
      at_ = 0;
    }
    // The file's pages of replayed frames are let go as the run goes, while this process
    // waits for the workers: dropping a Monte Carlo run's tens of megabytes at once when
    // the files close cost the run's end some 30 ms.
    constexpr std::uint64_t kReleasePiece = std::uint64_t{4} << 20;
    if (base_ >= released_ + kReleasePiece) {
      const std::uint64_t upTo = base_ & ~std::uint64_t{4095};
      if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(released_),
                      static_cast<off_t>(upTo - released_)) == 0)
        released_ = upTo;
      else
        released_ = std::numeric_limits<std::uint64_t>::max() / 2;  // the file system cannot: the close does it
    }
    const std::uint64_t have = base_ + used_;
    behind_ = false;
    if (size <= have) return true;
    // A worker far ahead of the replay has written much more than the next frames: the
    // reads go a bounded piece at a time (at least the whole next frame), so the buffer
    // stays small and its pages are reused rather than each one faulted in afresh.
    std::size_t want = kReadPiece;
    std::uint64_t frame = 0;
    if (used_ >= sizeof frame) {
      std::memcpy(&frame, data_.get(), sizeof frame);
      want = std::max<std::size_t>(want, sizeof frame + static_cast<std::size_t>(frame));
    }
    if (used_ >= want) {
      behind_ = true;
      return true;
    }
    const auto more = static_cast<std::size_t>(std::min<std::uint64_t>(size - have, want - used_));
    if (used_ + more > capacity_) {
      // No zero fill: the bytes are read over at once.
      const std::size_t capacity = std::max(used_ + more, capacity_ * 2);
      std::unique_ptr<char[]> grown(new char[capacity]);
      if (used_) std::memcpy(grown.get(), data_.get(), used_);
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    std::size_t got = 0;
    while (got < more) {
      const ssize_t n = ::pread(fd, data_.get() + used_ + got, more - got, static_cast<off_t>(have + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    used_ += got;
    // A read that gave nothing is not tried again at once.
    behind_ = got > 0 && size > base_ + used_;
    return true;
  }
  // Whether the file holds more than was read at the last refresh.
  bool Behind() const { return behind_; }
  // The next whole frame, if the worker has written all of it.
  bool NextFrame(std::string_view& frame) {
    std::uint64_t size = 0;
    if (used_ - at_ < sizeof size) return false;
    std::memcpy(&size, data_.get() + at_, sizeof size);
    if (used_ - at_ - sizeof size < size) return false;
    frame = std::string_view(data_.get() + at_ + sizeof size, static_cast<std::size_t>(size));
    at_ += sizeof size + static_cast<std::size_t>(size);
    return true;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0, used_ = 0;
  std::size_t at_ = 0;      // the first byte not replayed
  std::uint64_t base_ = 0;  // where data_ starts in the file
  std::uint64_t released_ = 0;  // the file's pages before this are let go
  bool behind_ = false;
};

// Whether the run's cases may go to workers: every case must give the run's process
// nothing but what the recording carries. Transients and AC and DC sweeps (the distortion
// analysis stays). Runs that pause at breakpoints, keep every
// n-th point over the whole run, save or read a run file, transform curves (FFT), test a
// Report When condition on the drawn models, or run without the numeric output and the
// windows (the optimizer's trials, the dynamic modes) stay in the run's process.
bool WorkersAllowed(const CG2DDoc& doc, int kind) {
  if (doc.caseRecorder || doc.probeState != 0 || doc.hiddenRun || doc.backgroundRun) return false;
  if (LimitsGlobals().g_dynamicMode != kDynamicNone) return false;
  if (doc.windowKind == kWindowFilterResponse || doc.windowKind == kWindowAttributePlot) return false;
  if (kind != kLimitsAc && kind != kLimitsDc && kind != kLimitsTransient) return false;
  // A transient that starts from the state the last one left (Leave, Retrace) needs the
  // cases one after another.
  if (kind == kLimitsTransient) {
    const int state = doc.limits.kinds[kLimitsTransient].stateVariables;
    if (state == kStateLeave || state == kStateRetrace) return false;
  }
  const auto k = static_cast<std::size_t>(kind);
  if (doc.displayEvery[k] != 1 || doc.runStoreOption != 0 || !doc.compiledBreakpoints.empty()) return false;
  if (doc.AnyTransformedPanel()) return false;
  std::string condition = doc.reportWhen[k];
  TrimSpace(condition);
  return condition.empty();
}

}  // namespace

CaseTableCounts CaseTablesReplayed() { return g_tableCounts; }

int CasePieceSize(int remaining, int workers) {
  // Small pieces: the workers end within a piece of each other. A piece costs a
  // worker only its take (the cases it passes over are the others' cases whatever the
  // piece size) and the run's process a change of recording.
  return std::max(1, std::min(kMostCasesPerPiece, remaining / std::max(1, workers * kLeastPiecesPerWorker)));
}

void SetCaseWorkerWatch(CaseWorkerWatch watch) { g_watch = watch; }

void SetPassOverCase(PassOverCaseFunction function) { g_passOverCase = function; }
PassOverCaseFunction GetPassOverCase() { return g_passOverCase; }

MessageId PassOverCase(CG2DDoc& doc, int index) {
  if (g_passOverCase) return g_passOverCase(doc, index);
  return doc.caseControl ? doc.caseControl->PrepareCase(doc, index) : kMsgOk;
}

int CaseWorkerCount() {
  if (const int set = LoadThreadCountFromEnvironment()) return set;
  // The processors this process may run on (taskset narrows them), else all of them.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxCaseWorkers);
}

// The workers for the cases after the first, from what the first cost (its time takes in
// the run's set-up): 1 keeps them in this process.
static int CaseWorkersFor(int remaining, double firstCaseSeconds, long long firstCasePoints) {
  const int most = std::min(CaseWorkerCount(), remaining);
  // A count the user set is taken as it stands.
  if (LoadThreadCountFromEnvironment()) return most;
  // Each worker is worth its start (a fork, the cases it passes over) only with some work
  // of its own ...
  const double work = firstCaseSeconds * remaining;
  const int forWork = static_cast<int>(std::min(work / kLeastWorkPerWorker, 1e6));
  // ... and this process replays and prints every case, a point in about
  // kReplaySecondsPerPoint: of a case's time, the replay's share stays here and the rest
  // goes to the workers, so more workers than that rest over the replay time would wait.
  const double replay = static_cast<double>(std::max(firstCasePoints, 1LL)) * kReplaySecondsPerPoint;
  const int forReplay = static_cast<int>(std::min(firstCaseSeconds / replay, 1e6)) - 1;
  return std::max(1, std::min({most, forWork, forReplay}));
}

// ---- The worker's side

CaseRecorder::~CaseRecorder() {
  if (text_) std::fclose(text_);
  std::free(textBuffer_);
}

std::FILE* CaseRecorder::OpenText() {
  if (!text_) text_ = open_memstream(&textBuffer_, &textSize_);
  return text_;
}

std::string_view CaseRecorder::WrittenText() {
  if (!text_) return {};
  // A memory stream: the flush makes what was written readable at textBuffer_.
  std::fflush(text_);
  if (textSize_ <= textAt_) return {};
  return std::string_view(textBuffer_ + textAt_, textSize_ - textAt_);
}

void CaseRecorder::RewindText() {
  // The stream starts again at its buffer's beginning: the buffer keeps the size of the
  // longest text between two events instead of growing with everything written.
  std::fseek(text_, 0, SEEK_SET);
  std::fflush(text_);
  textAt_ = 0;
}

void CaseRecorder::TakeText() {
  const std::string_view text = WrittenText();
  if (text.empty()) return;
  if (recording_) {
    frame_ += static_cast<char>(kEventText);
    PutText(frame_, text);
  }
  RewindText();
}

void CaseRecorder::BeginCase(CG2DDoc& doc, bool record, int index, int branchCounter) {
  TakeText();
  recording_ = record;
  // The frame's length goes first, written when the case ends.
  frame_.assign(sizeof(std::uint64_t), '\0');
  PlotRunState& run = PlotRun();
  if (record) {
    // The case's number: the run's process checks it is the case it waits for.
    Put(frame_, index);
    // Branch labels count the run's branches: the case's first is taken to follow as
    // many as the first case made for each case before it. The run's process checks it.
    run.g_branchCounter = run.g_currentBranchNumber = branchCounter;
    Put(frame_, branchCounter);
  }
  branches_ = doc.BranchCount();
  branchCounter_ = run.g_branchCounter;
  enginePoints_ = run.g_enginePointCounter;
  logAt_ = RunLogData().g_runLogText.size();
  logClears_ = RunLogData().clears;
  warnings_ = Models().g_modelWarnings;
}

void CaseRecorder::Branch(CG2DDoc&, const BranchRecord& record) {
  TakeText();
  if (!recording_) return;
  frame_ += static_cast<char>(kEventBranch);
  Put(frame_, record);
}

void CaseRecorder::SecondSweepValue(CG2DDoc&, double value) {
  TakeText();
  if (!recording_) return;
  frame_ += static_cast<char>(kEventSecondSweep);
  Put(frame_, value);
}

void CaseRecorder::StorePoint(CG2DDoc& doc, const PlotPanel& panel) {
  TakeText();
  if (!recording_) return;
  frame_ += static_cast<char>(kEventStore);
  Put(frame_, PanelIndex(doc, panel));
  Put(frame_, panel.plotValue);
  Put(frame_, panel.expressionValues);
  Put(frame_, doc.analysisVariable);
}

void CaseRecorder::AcceptPoint(CG2DDoc& doc, int branchPoint) {
  TakeText();
  if (!recording_) return;
  frame_ += static_cast<char>(kEventAccept);
  Put(frame_, branchPoint);
  for (const auto& panel : doc.panels) Put(frame_, panel->plotValue);
}

void CaseRecorder::ValueTables(CG2DDoc& doc, int outputPoint) {
  TakeText();
  if (!recording_) return;
  // The tables are written here, from the state this process has: the widths its earlier
  // tables left and the formats of the scales its data extent gives. The run's process
  // takes the text when its own state is the same, and writes the tables itself when not
  // (cases of other workers widened a column or moved a scale).
  frame_ += static_cast<char>(kEventTables);
  Put(frame_, outputPoint);
  Put(frame_, NumericOutput().g_numericOutputValuesPending);
  PutColumnWidths(frame_, doc);
  doc.AutoScaleFromData(false);
  PutValueFormats(frame_, doc);
  doc.WriteValueTables(outputPoint);
  PutText(frame_, WrittenText());
  RewindText();
  Put(frame_, NumericOutput().g_numericOutputValuesPending);
  PutColumnWidths(frame_, doc);
}

void CaseRecorder::BranchClosed() {
  TakeText();
  if (!recording_) return;
  frame_ += static_cast<char>(kEventBranchClosed);
}

void CaseRecorder::Message(const MessageRecord& record) {
  TakeText();
  if (!recording_) return;
  frame_ += static_cast<char>(kEventMessage);
  PutMessage(frame_, record);
}

void CaseRecorder::EndCase(CG2DDoc& doc, MessageId result) { Finish(doc, true, result); }

void CaseRecorder::CaseNotRun(CG2DDoc& doc, MessageId result) { Finish(doc, false, result); }

void CaseRecorder::Finish(CG2DDoc& doc, bool closed, MessageId result) {
  TakeText();
  if (!recording_) return;
  const PlotRunState& run = PlotRun();
  frame_ += static_cast<char>(kEventEnd);
  Put(frame_, closed);
  Put(frame_, result);
  Put(frame_, run.g_branchCounter - branchCounter_);
  Put(frame_, run.g_enginePointCounter - enginePoints_);
  Put(frame_, run.g_branchPointIndex);
  Put(frame_, run.g_runWarningsPending);
  Put(frame_, run.g_runStopFlag);
  Put(frame_, run.g_lastRunKey);
  Put(frame_, RunKeyboard().g_runStopRequested);
  Put(frame_, NumericOutput().g_numericOutputMessagesWritten);
  Put(frame_, NumericOutput().g_numericOutputValuesPending);
  // The case's log: what it added, or all of it when the case started the log afresh.
  const std::string& log = RunLogData().g_runLogText;
  const bool logCleared = RunLogData().clears != logClears_;
  Put(frame_, logCleared);
  PutText(frame_, logCleared ? log : log.size() > logAt_ ? log.substr(logAt_) : std::string());
  // The model warnings: those the case added, or all of them when a compile of the case
  // started the list afresh.
  const std::vector<ModelWarning>& warnings = Models().g_modelWarnings;
  bool added = warnings.size() >= warnings_.size();
  for (std::size_t i = 0; added && i < warnings_.size(); ++i) added = SameWarning(warnings[i], warnings_[i]);
  const std::size_t from = added ? warnings_.size() : 0;
  Put(frame_, added);
  Put(frame_, static_cast<std::uint64_t>(warnings.size() - from));
  for (std::size_t i = from; i < warnings.size(); ++i) PutWarning(frame_, warnings[i]);
  // The banner flags of the branches the case added.
  const int branches = doc.BranchCount();
  Put(frame_, branches - branches_);
  for (int b = branches_; b < branches; ++b) {
    const bool written = b >= 0 && b < static_cast<int>(doc.bannerWritten.size()) && doc.bannerWritten[static_cast<std::size_t>(b)];
    Put(frame_, written);
  }
  const auto length = static_cast<std::uint64_t>(frame_.size() - sizeof(std::uint64_t));
  std::memcpy(frame_.data(), &length, sizeof length);
  // Each case goes out as it ends: the run's process replays it while this one runs the
  // next (the buffer keeps its memory from case to case).
  if (output_ >= 0 && !WriteAll(output_, frame_)) outputFailed_ = true;
  frame_.clear();
  recording_ = false;
}

bool CaseRecorder::FinishOutput() {
  if (output_ < 0) return false;
  return !outputFailed_;
}

namespace {

// The hand-out of the cases after the first, shared by the run's process and its workers
// (mapped before the fork). The cases go in pieces of `size` in order; a worker takes a
// piece by setting its owner from -1 to the worker's number in one step, so the run's
// process knows, for every piece taken, whose recording holds it.
class CasePieces {
 public:
  CasePieces() = default;
  ~CasePieces() {
    if (cells_) ::munmap(cells_, bytes_);
  }
  CasePieces(const CasePieces&) = delete;
  CasePieces& operator=(const CasePieces&) = delete;

  bool Open(int cases, int size) {
    static_assert(std::atomic<int>::is_always_lock_free, "the processes share the cells");
    cases_ = cases;
    size_ = std::max(size, 1);
    pieces_ = (cases - 1 + size_ - 1) / size_;
    bytes_ = sizeof(std::atomic<int>) * static_cast<std::size_t>(pieces_ + 1);
    void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    cells_ = static_cast<std::atomic<int>*>(memory);
    new (cells_) std::atomic<int>(0);
    for (int p = 0; p < pieces_; ++p) new (cells_ + 1 + p) std::atomic<int>(-1);
    return true;
  }
  // The next free piece, now the worker's; -1 when every piece is taken.
  int Take(int worker) {
    std::atomic<int>& hint = cells_[0];
    for (int p = hint.load(std::memory_order_relaxed); p < pieces_; ++p) {
      int free = -1;
      if (cells_[1 + p].compare_exchange_strong(free, worker, std::memory_order_acq_rel)) {
        hint.store(p + 1, std::memory_order_relaxed);
        return p;
      }
    }
    return -1;
  }
  // The worker that took piece `p`, or -1.
  int Owner(int p) const { return cells_[1 + p].load(std::memory_order_acquire); }
  int PieceOf(int caseIndex) const { return (caseIndex - 1) / size_; }
  int First(int p) const { return 1 + p * size_; }
  int End(int p) const { return std::min(cases_, First(p) + size_); }

 private:
  std::atomic<int>* cells_ = nullptr;
  std::size_t bytes_ = 0;
  int cases_ = 0, size_ = 1, pieces_ = 0;
};

// The worker process: takes pieces until none is left, passing over the cases since its
// last piece and running the piece's cases, and leaves the recording in `fd`. It never
// returns, and ends without running the process's exit handlers (they belong to the run's
// process: its windows, its files).
[[noreturn]] void RunWorkerPieces(CG2DDoc& doc, MessageId (CG2DDoc::*once)(), CasePieces& pieces, int worker,
                                  int fd) {
  int status = 1;
  try {
    // The load threads of the run's process do not exist here: the loads run on this
    // thread (the workers already use the processors).
    SetLoadThreadCount(1);
    static SilentUi ui;
    InstallUiServices(&ui);
    CaseRecorder recorder;
    recorder.WriteFramesTo(fd);
    KeyedFile& output = NumericOutputFile();
    // The inherited file is the run process's (its buffer was emptied before the fork):
    // left alone, never closed here.
    if (output.handle) {
      output.handle = recorder.OpenText();
      // Without the stream the cases' text would be lost: the run reports the worker failed.
      if (!output.handle) ::_exit(3);
    }
    g_recorder = &recorder;
    doc.caseRecorder = &recorder;
    MessageDestinationHooks().caseWorker.isOpen = [] { return g_recorder != nullptr; };
    MessageDestinationHooks().caseWorker.write = [](const MessageRecord& record) { g_recorder->Message(record); };
    const int perCase = PlotRun().g_branchCounter;
    int prepared = 0;  // the last case prepared or passed over (the first is the run's)
    bool done = false;
    for (int p; !done && (p = pieces.Take(worker)) >= 0;) {
      const int first = pieces.First(p), end = pieces.End(p);
      for (int i = prepared + 1; i < end && !done; ++i) {
        prepared = i;
        const bool inPiece = i >= first;
        recorder.BeginCase(doc, inPiece, i, i * perCase);
        doc.continuingRun = true;
        doc.moreCasesFollow = true;
        doc.caseClosed = false;
        if (inPiece && g_watch) g_watch(i, false);
        MessageId r = inPiece ? doc.caseControl->PrepareCase(doc, i) : PassOverCase(doc, i);
        if (r) {
          // The run ends with this case (a worker that ran it says so): no more pieces.
          recorder.CaseNotRun(doc, r);
          done = true;
          break;
        }
        if (!inPiece) continue;
        SavedData().continuingCase = true;
        r = (doc.*once)();
        SavedData().continuingCase = false;
        if (!doc.caseClosed) {
          recorder.CaseNotRun(doc, r ? r : kMsgStoppedByUser);
          done = true;
          break;
        }
        // Its frame went out as it ended.
        if (g_watch) g_watch(i, true);
      }
    }
    recorder.BeginCase(doc, false, 0, 0);
    if (recorder.FinishOutput()) status = 0;
  } catch (...) {
    status = 2;
  }
  ::_exit(status);
}

struct CaseWorker {
  pid_t pid = -1;
  int fd = -1;
  bool reaped = false;
  int status = 0;
  int interruptSlot = -1;  // the interrupt handler kills it while it runs
};

void EndWorkers(std::vector<CaseWorker>& workers) {
  for (CaseWorker& w : workers) {
    if (w.pid > 0 && !w.reaped) {
      ::kill(w.pid, SIGKILL);
      while (::waitpid(w.pid, &w.status, 0) < 0 && errno == EINTR) {
      }
      w.reaped = true;
    }
    ForgetInterruptProcess(w.interruptSlot);
    w.interruptSlot = -1;
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
  }
}

// The first steps of a worker: it ends with the run's process however that one ends (a
// signal that is not caught, a crash), so no worker computes on for a parent that is gone,
// and a signal that reaches the worker itself ends it without the parent's clean-up.
void BindWorkerToParent(pid_t parent) {
  ResetInterruptCleanupInChild();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the line above: then the worker is another's child.
  if (::getppid() != parent) ::_exit(4);
}

// Whether the user asked for a stop (the windows run meanwhile).
bool StopAsked() { return PollRunKeyboard(nullptr, 1) == kKeyEscape || RunStopRequested() || IsRunStopped(); }

// Whether the worker has ended (its status is then kept).
bool WorkerEnded(CaseWorker& w) {
  if (w.reaped) return true;
  const pid_t done = ::waitpid(w.pid, &w.status, WNOHANG);
  if (done == w.pid || (done < 0 && errno != EINTR)) w.reaped = true;
  return w.reaped;
}

}  // namespace

// Prepares cases 1 .. next - 1 in this process without running them, so that case `next`
// can run here: what the preparations say or log is dropped (the workers' recordings
// already gave it).
void PrepareSkippedCases(CG2DDoc& doc, int next) {
  CaseRecorder quiet;
  g_recorder = &quiet;
  MessageDestinationHooks().caseWorker.isOpen = [] { return g_recorder != nullptr; };
  MessageDestinationHooks().caseWorker.write = [](const MessageRecord& record) { g_recorder->Message(record); };
  const std::size_t log = RunLogData().g_runLogText.size();
  const std::vector<ModelWarning> warnings = Models().g_modelWarnings;
  for (int j = 1; j < next; ++j)
    if (PassOverCase(doc, j)) break;
  RunLogData().g_runLogText.resize(log);
  Models().g_modelWarnings = warnings;
  g_recorder = nullptr;
}

int CG2DDoc::RunCasesInWorkers(int cases, MessageId (CG2DDoc::*once)(), MessageId& result) {
  const int remaining = cases - 1;
  const int count = CaseWorkersFor(remaining, SecondsClock() - runStartClock, PlotRun().g_enginePointCounter);
  if (count < 2 || !caseControl || !WorkersAllowed(*this, analysisKind)) return 1;
  CasePieces pieces;
  if (!pieces.Open(cases, CasePieceSize(remaining, count))) return 1;
  // Nothing buffered may be written twice (once by a worker's copy of the buffer).
  std::fflush(nullptr);
  std::vector<CaseWorker> workers(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    CaseWorker& w = workers[static_cast<std::size_t>(k)];
    std::FILE* file = std::tmpfile();
    w.fd = file ? ::dup(::fileno(file)) : -1;
    if (file) std::fclose(file);
    const pid_t parent = ::getpid();
    if (w.fd >= 0) w.pid = ::fork();
    if (w.pid == 0) {
      BindWorkerToParent(parent);
      RunWorkerPieces(*this, once, pieces, k, w.fd);
    }
    if (w.pid > 0) w.interruptSlot = RememberInterruptProcess(w.pid);
    if (w.pid < 0) {
      // No worker (no file, no process): the cases stay here.
      EndWorkers(workers);
      return 1;
    }
  }
  MessageId r = kMsgOk;
  int next = 1;
  bool ended = false, stopped = false, failed = false, mismatch = false;
  std::vector<GrowingRecording> recordings(workers.size());
  // The cases are replayed in order as the workers end them, each from the recording of
  // the worker that took its piece (a worker's recording holds its pieces in order).
  while (next < cases) {
    const int piece = pieces.PieceOf(next);
    int owner = pieces.Owner(piece);
    bool replayed = false, behind = false;
    if (owner < 0) {
      // Not taken yet: a failure when no worker is left to take it.
      bool running = false;
      for (CaseWorker& w : workers) running = !WorkerEnded(w) || running;
      if (!running && pieces.Owner(piece) < 0) {
        failed = true;
        break;
      }
    } else {
      CaseWorker& w = workers[static_cast<std::size_t>(owner)];
      GrowingRecording& recording = recordings[static_cast<std::size_t>(owner)];
      // Ended before the read: all it wrote is in the file (read in pieces).
      const bool exited = WorkerEnded(w);
      if (!recording.Refresh(w.fd)) {
        failed = true;
        break;
      }
      std::string_view frame;
      while (!ended && !mismatch && pieces.PieceOf(next) == piece && recording.NextFrame(frame)) {
        std::size_t frameAt = 0;
        if (FrameReader(frame, frameAt).Get<int>() != next) {
          failed = true;
          break;
        }
        const int replay = ReplayCase(frame, frameAt, next == cases - 1, r);
        if (replay == kReplayMismatch) {
          mismatch = true;
          break;
        }
        ended = replay == kReplayEnded;
        ++next;
        replayed = true;
      }
      if (ended || mismatch || failed) break;
      behind = recording.Behind();
      // The worker is gone without the case it took: it died or failed.
      if (!replayed && exited && !behind) {
        failed = true;
        break;
      }
    }
    if (StopAsked()) {
      stopped = true;
      break;
    }
    // Nothing new: the worker is still on its case (each wake costs this process time
    // that the workers could use).
    if (!replayed && !behind) ::usleep(kPollMicroseconds);
  }
  EndWorkers(workers);
  if (mismatch) {
    PrepareSkippedCases(*this, next);
    return next;
  }
  if (!ended) {
    // The cases not replayed are not run: the run ends between two cases, as a stop or a
    // failure of its own.
    MessageId why = kMsgStoppedByUser;
    if (stopped) {
      RequestRunStop();
    } else if (failed) {
      ReportMessage("E", kMsgCaseWorkerFailed, next);
      why = kMsgAlreadyReported;
    }
    caseControl = nullptr;
    moreCasesFollow = false;
    if (!runEnded) {
      sink_.EndRun(why);
      r = runResult;
    } else {
      r = why;
    }
  }
  result = r;
  return cases;
}

int CG2DDoc::ReplayCase(std::string_view recording, std::size_t& at, bool last, MessageId& result) {
  continuingRun = true;
  moreCasesFollow = !last;
  caseClosed = false;
  firstPointSeen = false;
  const int branchCounter = PlotRun().g_branchCounter;
  FrameReader in(recording, at);
  // A case whose earlier cases made other numbers of branches labelled its own wrongly:
  // it runs here instead.
  if (in.Get<int>() != branchCounter) return kReplayMismatch;
  while (!in.AtEnd()) {
    switch (in.Get<unsigned char>()) {
      case kEventText: {
        const std::string_view text = in.TextView();
        KeyedFile& file = NumericOutputFile();
        if (file.handle && !file.error && std::fwrite(text.data(), 1, text.size(), file.handle) != text.size())
          file.error = kMsgWriteFailed;
        break;
      }
      case kEventBranch: {
        const auto record = in.Get<BranchRecord>();
        PlotRunState& run = PlotRun();
        run.g_currentBranchNumber = ++run.g_branchCounter;
        run.g_branchPointIndex = -1;
        StartBranch(record);
        branchOpen = true;
        NotifyWindow(WindowEvent::BranchStarted);
        break;
      }
      case kEventSecondSweep: {
        const auto value = in.Get<double>();
        if (!store.branches.empty()) store.branches.back().dcSource2 = value;
        break;
      }
      case kEventStore: {
        const int index = in.Get<int>();
        const auto plot = in.Get<std::array<double, 2>>();
        const auto expression = in.Get<std::array<double, 4>>();
        analysisVariable = in.Get<double>();
        if (index < 0 || index >= PanelCount()) break;
        PlotPanel& panel = *panels[static_cast<std::size_t>(index)];
        std::copy(plot.begin(), plot.end(), panel.plotValue);
        std::copy(expression.begin(), expression.end(), panel.expressionValues);
        StorePanelPoint(panel, true);
        break;
      }
      case kEventAccept: {
        const int branchPoint = in.Get<int>();
        for (auto& panel : panels) {
          const auto plot = in.Get<std::array<double, 2>>();
          std::copy(plot.begin(), plot.end(), panel->plotValue);
          panel->UpdateDataExtent(panel->lastPoint, branchPoint);
        }
        break;
      }
      case kEventTables: {
        // The worker wrote the tables from its own widths and formats: its text stands when
        // they are those of this process (the serial run's), else the tables are written
        // here from the stored points.
        const int outputPoint = in.Get<int>();
        NumericOutputState& output = NumericOutput();
        const bool pending = in.Get<bool>();
        bool same = pending == output.g_numericOutputValuesPending;
        same = SameColumnWidths(in, *this) && same;
        AutoScaleFromData(false);
        same = SameValueFormats(in, *this) && same;
        const std::string_view text = in.TextView();
        const bool pendingAfter = in.Get<bool>();
        KeyedFile& file = NumericOutputFile();
        if (same && file.handle && !file.error) {
          if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size()) file.error = kMsgWriteFailed;
          output.g_numericOutputValuesPending = pendingAfter;
          TakeColumnWidths(in, *this);
          ++g_tableCounts.worker;
        } else {
          for (std::size_t p = 0; p < panels.size(); ++p) in.Get<std::array<int, 2>>();
          WriteValueTables(outputPoint);
          ++g_tableCounts.here;
        }
        break;
      }
      case kEventBranchClosed:
        branchOpen = false;
        NotifyWindow(WindowEvent::BranchEnded);
        if (PlotRun().g_runStopFlag) RequestRunStop();
        break;
      case kEventMessage: {
        MessageRecord record = GetMessage(in);
        DeliverMessageRecord(record);
        break;
      }
      case kEventEnd: {
        const bool closed = in.Get<bool>();
        MessageId r = in.Get<MessageId>();
        PlotRunState& run = PlotRun();
        run.g_branchCounter = branchCounter + in.Get<int>();
        run.g_currentBranchNumber = run.g_branchCounter;
        run.g_enginePointCounter += in.Get<int>();
        run.g_branchPointIndex = in.Get<int>();
        run.g_runWarningsPending |= in.Get<int>();
        run.g_runStopFlag |= in.Get<int>();
        const auto key = in.Get<std::uint8_t>();
        if (key) run.g_lastRunKey = key;
        RunKeyboard().g_runStopRequested |= in.Get<int>();
        NumericOutputState& output = NumericOutput();
        output.g_numericOutputMessagesWritten = in.Get<bool>() || output.g_numericOutputMessagesWritten;
        output.g_numericOutputValuesPending = in.Get<bool>();
        if (in.Get<bool>()) ClearRunLog();
        RunLogData().g_runLogText += in.Text();
        const bool added = in.Get<bool>();
        const auto warnings = in.Get<std::uint64_t>();
        std::vector<ModelWarning>& list = Models().g_modelWarnings;
        if (!added) list.clear();
        for (std::uint64_t i = 0; i < warnings && !in.AtEnd(); ++i) list.push_back(GetWarning(in));
        const int branches = in.Get<int>();
        for (int b = 0; b < branches; ++b) {
          const bool written = in.Get<bool>();
          const std::size_t index = static_cast<std::size_t>(BranchCount() - branches + b);
          if (bannerWritten.size() <= index) bannerWritten.resize(index + 1, 0);
          bannerWritten[index] = written;
        }
        if (!closed) {
          // The case did not run (its preparation failed, or a stop came before it): the
          // run ends with its failure, as it does in this process.
          caseControl = nullptr;
          moreCasesFollow = false;
          if (!runEnded) {
            sink_.EndRun(r);
            r = runResult;
          }
          result = r;
          return kReplayEnded;
        }
        FinishCase(r);
        if (runEnded) {
          result = runResult;
          return kReplayEnded;
        }
        return kReplayContinue;
      }
      default:
        at = recording.size();
        break;
    }
  }
  return kReplayContinue;
}

}  // namespace qv
