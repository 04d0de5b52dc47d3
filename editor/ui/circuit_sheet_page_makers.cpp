/*
 * Holds the program's one set of page makers, null until installed.
 */
#include "editor/ui/circuit_sheet_page_makers.h"

namespace qv {

CircuitSheetPageMakers& CircuitSheetPages() {
  static CircuitSheetPageMakers makers;
  return makers;
}

}  // namespace qv
