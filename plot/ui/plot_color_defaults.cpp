/*
 * Holds the one shared access record, created on first use with both function pointers null, so
 * callers must test `load` and `store` before calling them.
 */
#include "plot/ui/plot_color_defaults.h"

namespace qv {

PlotColorDefaultsAccess& PlotColorDefaults() {
  static PlotColorDefaultsAccess access;
  return access;
}

}  // namespace qv
