#pragma once
// The program's global state is grouped per module in plain records (keeping the names
// the rest of the program uses, e.g. g_lastErrorText). Each module registers a reset
// function here so that tests can return the whole program to its start-up state.

namespace qv {

using StateResetFunction = void (*)();

// Registers a reset function; returns true so it can initialise a static.
bool RegisterStateReset(StateResetFunction reset);

// Test seam: calls every registered reset function in registration order.
void ResetAllState();

}  // namespace qv
