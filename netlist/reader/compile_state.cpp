#include "netlist/reader/compile_state.h"

#include <memory>

#include "core/state_registry.h"

namespace qv {
namespace {

CompileState g_compileState;

const bool g_compileStateRegistered = RegisterStateReset(&ResetCompileState);

}  // namespace

CompileState& Compile() { return g_compileState; }

void ResetCompileState() {
  (void)g_compileStateRegistered;
  for (NetlistSource& source : g_compileState.g_includeStack) source.Close();
  // The include stack's file objects cannot be copied: the record is rebuilt in place.
  std::destroy_at(&g_compileState);
  std::construct_at(&g_compileState);
}

NetlistSource* CurrentSource() {
  int depth = g_compileState.g_includeDepth;
  if (depth < 0 || depth >= kIncludeStackSize) return nullptr;
  return &g_compileState.g_includeStack[depth];
}

}  // namespace qv
