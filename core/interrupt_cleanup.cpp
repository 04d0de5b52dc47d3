/*
 * Keeps two fixed tables, files to delete and processes to kill, that the signal handler walks
 * when the program is interrupted. Owners claim a slot with an atomic compare-and-exchange and
 * give it back by slot number, so no lock is needed that the handler might find taken. A forked
 * child calls the reset function to detach itself from its parent's tables.
 */
#include "core/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace qv {
namespace {

constexpr int kFileSlots = 32;
constexpr int kProcessSlots = 256;
constexpr std::size_t kPathBytes = 4096;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct FileSlot {
  std::atomic<bool> used{false};  // taken by an owner
  std::atomic<bool> live{false};  // the path is written and the handler may remove it
  char path[kPathBytes];
};
FileSlot g_files[kFileSlots];

struct ProcessSlot {
  std::atomic<pid_t> pid{0};
};
ProcessSlot g_processes[kProcessSlots];

std::atomic<bool> g_installed{false};

void OnSignal(int signal) {
  // Only positive ids are used: kill with 0 would reach the program's own process group.
  for (ProcessSlot& p : g_processes)
    if (const pid_t pid = p.pid.load(); pid > 0) ::kill(pid, SIGKILL);
  for (FileSlot& f : g_files)
    if (f.live.load()) ::unlink(f.path);
  // Ends the program as the signal would have.
  struct sigaction action {};
  // The signal stays blocked while its handler runs, so the one raised below takes effect when the
  // handler returns.
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

}  // namespace

void InstallInterruptCleanup() {
  if (g_installed.exchange(true)) return;
  for (int signal : kSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Blocking the other two signals keeps a second one from interrupting the clean-up halfway.
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

int RememberInterruptFile(const std::string& path) {
  if (path.size() >= kPathBytes) return -1;
  for (int i = 0; i < kFileSlots; ++i) {
    bool expected = false;
    if (!g_files[i].used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(g_files[i].path, path.c_str(), path.size() + 1);
    // Set only after the whole path is copied, so the handler cannot see a partial name.
    g_files[i].live.store(true);
    return i;
  }
  return -1;
}

void ForgetInterruptFile(int slot) {
  if (slot < 0 || slot >= kFileSlots) return;
  // This order matters: were the slot freed first, a new owner could be writing its path while the
  // handler still took it as valid.
  g_files[slot].live.store(false);
  g_files[slot].used.store(false);
}

int RememberInterruptProcess(pid_t pid) {
  for (int i = 0; i < kProcessSlots; ++i) {
    pid_t expected = 0;
    if (g_processes[i].pid.compare_exchange_strong(expected, pid)) return i;
  }
  return -1;
}

void ForgetInterruptProcess(int slot) {
  if (slot >= 0 && slot < kProcessSlots) g_processes[slot].pid.store(0);
}

void ResetInterruptCleanupInChild() {
  for (int signal : kSignals) {
    struct sigaction current {};
    // Only signals that lead to OnSignal are changed, so ignored ones stay ignored in the child.
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != OnSignal) continue;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace qv
