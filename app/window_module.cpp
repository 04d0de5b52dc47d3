/*
 * Runs the program with or without its windows, reaching the window library through a table of
 * function pointers. RunProgramWithWindowModule either hands the whole run to that table or starts
 * the headless program with a callback that opens a window session when there is a display. Both
 * ways go through LoadWindowModule, which keeps the checked table in a static; a failed load is
 * not remembered, so the next call tries again.
 */
#include "app/window_module.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <filesystem>
#include <system_error>

#include "app/headless_program.h"
#include "app/window_program.h"
#include "core/report_message.h"
#include "core/ui_services.h"
#include "qv_version.h"

namespace qv {
namespace {

constexpr MessageId kMsgWindowModuleMissing = 10169;

// Returns null so that a caller can report and give up in one statement. An empty path is reported
// as the bare file name.
const WindowModuleEntry* Fail(const std::string& path, const std::string& reason) {
  ReportMessage("E", kMsgWindowModuleMissing, path.empty() ? kWindowModuleFileName : path.c_str(), reason.c_str());
  return nullptr;
}

// The Qt application of a program without its main window, ended before main() returns.
class WindowSessionHandle {
 public:
  ~WindowSessionHandle() {
    // A non-null session_ implies that entry_ is set, because Start stores both.
    if (session_) entry_->endSession(session_);
  }
  void Start(const WindowModuleEntry& entry, int& argc, char** argv) {
    entry_ = &entry;
    session_ = entry.startSessionIfDisplay(argc, argv);
  }
  bool Started() const { return session_ != nullptr; }

 private:
  const WindowModuleEntry* entry_ = nullptr;
  void* session_ = nullptr;
};

}  // namespace

std::string WindowModulePath() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !program.is_absolute()) return {};
  // A program at /opt/qv/bin/prog gives /opt/qv/bin/quasivolt-windows.so.
  return (program.parent_path() / kWindowModuleFileName).string();
}

const WindowModuleEntry* LoadWindowModule() {
  static const WindowModuleEntry* loaded = nullptr;
  if (loaded) return loaded;
  const std::string path = WindowModulePath();
  if (path.empty()) return Fail(path, "the program's own folder cannot be read from /proc/self/exe");
  // Every symbol is bound now, so a module that does not fit this program fails here
  // with the loader's reason instead of at its first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and the pointer kept.
    const char* reason = dlerror();
    return Fail(path, reason ? reason : "unknown reason");
  }
  using EntryFunction = const WindowModuleEntry* (*)();
  auto entryFunction = reinterpret_cast<EntryFunction>(dlsym(handle, kWindowModuleEntryName));
  const WindowModuleEntry* entry = entryFunction ? entryFunction() : nullptr;
  // The order matters: the interface number is checked before the version field is used, and a
  // null version is caught before strcmp reads it.
  if (!entry || entry->interfaceVersion != kWindowModuleInterface || !entry->version ||
      std::strcmp(entry->version, QV_VERSION_TEXT) != 0) {
    dlclose(handle);
    return Fail(path, "it belongs to another build of Quasivolt");
  }
  // The handle is dropped without dlclose, because the table's functions must stay mapped for
  // later calls.
  loaded = entry;
  return loaded;
}

int RunProgramWithWindowModule(int& argc, char** argv, const std::vector<std::string>& arguments) {
  if (WantsMainWindow(arguments)) {
    const WindowModuleEntry* entry = LoadWindowModule();
    return entry ? entry->runWindowProgram(argc, argv, arguments) : 1;
  }
  // Declared before commandLineUi and so destroyed after it: the wrapper goes before the session
  // whose services it was built on.
  WindowSessionHandle session;
  std::unique_ptr<CommandLineUi> commandLineUi;
  const int status = RunHeadlessProgram(arguments, [&] {
    // False is returned only when the module fails to load; having no display, or a session that
    // does not start, still gives true.
    if (!HasInteractiveDisplay()) return true;
    const WindowModuleEntry* entry = LoadWindowModule();
    if (!entry) return false;
    session.Start(*entry, argc, argv);
    // The run asks its questions in windows; its notices go to stderr.
    if (session.Started()) {
      commandLineUi = std::make_unique<CommandLineUi>(Ui());
      InstallUiServices(commandLineUi.get());
    }
    return true;
  });
  // commandLineUi dies at return, so it must not stay installed. The comparison leaves services
  // installed by others in place.
  if (commandLineUi && &Ui() == commandLineUi.get()) InstallUiServices(nullptr);
  return status;
}

}  // namespace qv
