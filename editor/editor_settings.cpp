/*
 * Holds the editor's preferences and service table as function-local statics built on first call;
 * the registered state reset puts back only the preferences.
 */
#include "editor/editor_settings.h"

#include "core/state_registry.h"

namespace qv {
namespace {
const bool kRegistered = RegisterStateReset([] { EditorPrefs() = EditorPreferences{}; });
}  // namespace

EditorPreferences& EditorPrefs() {
  (void)kRegistered;
  static EditorPreferences preferences;
  return preferences;
}

EditorServices& EditorServiceTable() {
  static EditorServices services;
  return services;
}

}  // namespace qv
