#pragma once
// What the program leaves behind when a signal ends it (SIGINT from a terminal, SIGTERM
// from a job controller or an IDE's stop button, SIGHUP when its terminal goes): files it
// was writing under temporary names are removed, and the worker processes it started are
// killed, then the program ends by the same signal as it would have without the handler.
//
// The registries are fixed tables written before the handler can look at them, so the
// handler itself only reads them and calls async-signal-safe functions (unlink, kill).
#include <sys/types.h>

#include <string>

namespace qv {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (once; later calls do nothing).
// Signals set to be ignored when the program started stay ignored.
void InstallInterruptCleanup();

// A file to remove if a signal ends the program; returns its slot (-1 when the table is
// full: the file is then removed only by its owner). ForgetInterruptFile with the slot
// once the file is renamed or removed.
int RememberInterruptFile(const std::string& path);
void ForgetInterruptFile(int slot);

// A child process to kill if a signal ends the program (the same slot rules).
int RememberInterruptProcess(pid_t pid);
void ForgetInterruptProcess(int slot);

// In a forked child: the handlers back to the default, so the child neither removes its
// parent's files nor kills its parent's other children when a signal reaches it.
void ResetInterruptCleanupInChild();

}  // namespace qv
