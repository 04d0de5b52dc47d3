#include "solver/digital_run_hooks.h"

namespace qv {

// Installed once at start-up (not run state: a reset keeps it).
DigitalRunHookTable& DigitalRunHooks() {
  static DigitalRunHookTable table;
  return table;
}

}  // namespace qv
