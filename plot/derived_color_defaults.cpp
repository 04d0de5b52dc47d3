/*
 * Holds the single shared record of derived-window colours and registers a reset that puts back
 * its default-constructed values.
 */
#include "plot/derived_color_defaults.h"

#include "core/state_registry.h"

namespace qv {
namespace {
DerivedColorDefaults g_derivedColors;
void ResetDerivedColors() { g_derivedColors = DerivedColorDefaults{}; }
const bool g_registered = RegisterStateReset(&ResetDerivedColors);
}  // namespace

DerivedColorDefaults& DerivedColors() {
  (void)g_registered;
  return g_derivedColors;
}

}  // namespace qv
