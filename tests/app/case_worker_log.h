#pragma once
// What the case workers of a run tell a test, in memory they share with it (mapped before
// the run forks them): who ran each case, how many ended; and a watch that can hold one case
// back until the others have ended, or make a worker fail as a case starts.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plot/case_workers.h"

namespace qv::test {

struct WorkerLog {
  static constexpr int kMostCases = 512;
  std::atomic<int> ranBy[kMostCases];  // the worker process that ran each case (0: none)
  std::atomic<int> runs[kMostCases];   // how many times each case ran
  std::atomic<int> ended;              // cases ended in all workers
  std::atomic<int> holdCase;           // the case that starts once `waitFor` cases have ended
  std::atomic<int> waitFor;            // 0: no case is held
  std::atomic<int> failAt;             // the case whose worker fails as it starts (0: none)
  std::atomic<int> failHow;            // 1: killed, 2: leaves with a failure status
  std::atomic<bool> waitedTooLong;
};

inline WorkerLog* g_workerLog = nullptr;

inline void WatchWorker(int index, bool ended) {
  WorkerLog& log = *g_workerLog;
  if (index <= 0 || index >= WorkerLog::kMostCases) return;
  if (ended) {
    log.ended.fetch_add(1);
    return;
  }
  log.ranBy[index].store(static_cast<int>(::getpid()));
  log.runs[index].fetch_add(1);
  if (index == log.failAt.load()) {
    if (log.failHow.load() == 1) ::raise(SIGKILL);
    ::_exit(1);
  }
  if (index == log.holdCase.load() && log.waitFor.load() > 0) {
    // A guard only: the other workers end their cases whatever the load.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (log.ended.load() < log.waitFor.load()) {
      if (std::chrono::steady_clock::now() > until) {
        log.waitedTooLong.store(true);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// Watches the workers of the runs made while it lives.
class WatchedCaseWorkers {
 public:
  WatchedCaseWorkers() {
    void* memory = ::mmap(nullptr, sizeof(WorkerLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    g_workerLog = new (memory) WorkerLog{};
    SetCaseWorkerWatch(&WatchWorker);
  }
  ~WatchedCaseWorkers() {
    SetCaseWorkerWatch(nullptr);
    if (g_workerLog) ::munmap(g_workerLog, sizeof(WorkerLog));
    g_workerLog = nullptr;
  }
  WatchedCaseWorkers(const WatchedCaseWorkers&) = delete;
  WatchedCaseWorkers& operator=(const WatchedCaseWorkers&) = delete;
  bool ok() const { return g_workerLog != nullptr; }
  WorkerLog& log() { return *g_workerLog; }
};

}  // namespace qv::test
