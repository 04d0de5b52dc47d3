/*
 * Holds the single application state and registers a reset that restores its initial values.
 */
#include "app/app_state.h"

#include "core/state_registry.h"

namespace qv {
namespace {

AppState g_app;

void ResetApp() { g_app = AppState{}; }
const bool g_registered = RegisterStateReset(&ResetApp);

}  // namespace

AppState& App() {
  (void)g_registered;
  return g_app;
}

}  // namespace qv
