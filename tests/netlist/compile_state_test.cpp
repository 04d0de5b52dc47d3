/*
 * Dirties compiler globals, opens a source on the include stack, then checks that one
 * ResetAllState call restores the starting values.
 */
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_include_stack.h"

namespace qv {
namespace {

TEST(CompileStateTest, ResetAllStateReturnsTheCompilerToItsStart) {
  CompileState& state = Compile();
  state.g_groundFound = true;
  state.g_maxTimeStep = 1e-9;
  state.g_currentScope = 4;
  state.g_keepStatementCase = true;
  state.g_errorSource.kind = 3;
  NetlistSource& row0 = OpenOuterSource();
  OpenMemorySource(row0, "text");
  EXPECT_EQ(CurrentSource(), &row0);

  ResetAllState();
  EXPECT_FALSE(state.g_groundFound);
  EXPECT_EQ(state.g_maxTimeStep, 0.0);
  // Not every starting value is zero: the scope begins at 1, and an include depth of -1 goes with
  // having no current source.
  EXPECT_EQ(state.g_currentScope, 1);
  EXPECT_FALSE(state.g_keepStatementCase);
  EXPECT_EQ(state.g_errorSource.kind, 0);
  EXPECT_EQ(state.g_includeDepth, -1);
  EXPECT_EQ(state.g_defaultSpiceDialect, kDialectUndetermined);
  EXPECT_FALSE(IsSourceOpen(state.g_includeStack[0]));
  EXPECT_EQ(CurrentSource(), nullptr);
}

}  // namespace
}  // namespace qv
