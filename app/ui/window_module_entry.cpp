// The one name the window module exports for the program (app/window_module.h).
#include "app/ui/application_window_hooks.h"
#include "app/window_module.h"
#include "app/window_program.h"
#include "platform/window_layer.h"
#include "qv_version.h"

namespace qv {
namespace {

void* StartSession(int& argc, char** argv) {
  RegisterApplicationWindowHooks();
  return WindowSession::StartIfDisplay(argc, argv).release();
}

void EndSession(void* session) { delete static_cast<WindowSession*>(session); }

const WindowModuleEntry kEntry{kWindowModuleInterface, QV_VERSION_TEXT, RunWindowProgram, StartSession, EndSession};

}  // namespace
}  // namespace qv

extern "C" __attribute__((visibility("default"))) const qv::WindowModuleEntry* QuasivoltWindowModule() {
  return &qv::kEntry;
}
