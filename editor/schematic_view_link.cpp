/*
 * Holds the one hook through which schematic operations request a redraw; without it requests do
 * nothing.
 */
#include "editor/schematic_view_link.h"

namespace qv {

SchematicViewLink& SchematicViewLinkTable() {
  static SchematicViewLink link;
  return link;
}

void UpdateSchematicView(CCirDoc& document, int flags, int page) {
  if (SchematicViewLinkTable().update) SchematicViewLinkTable().update(document, flags, page);
}

}  // namespace qv
