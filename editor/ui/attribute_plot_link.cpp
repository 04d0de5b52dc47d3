/*
 * One shared link; its functions are empty until installed.
 */
#include "editor/ui/attribute_plot_link.h"

namespace qv {

AttributePlotLink& AttributePlotLinkOf() {
  static AttributePlotLink link;
  return link;
}

}  // namespace qv
