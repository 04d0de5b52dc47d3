#include "core/state_registry.h"

#include <vector>

namespace qv {
namespace {

std::vector<StateResetFunction>& Resets() {
  static std::vector<StateResetFunction> resets;  // built on first use: safe at static init
  return resets;
}

}  // namespace

bool RegisterStateReset(StateResetFunction reset) {
  Resets().push_back(reset);
  return true;
}

void ResetAllState() {
  for (StateResetFunction reset : Resets()) reset();
}

}  // namespace qv
