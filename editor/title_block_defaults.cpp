/*
 * One function-local static serves all callers; its pointers start null.
 */
#include "editor/title_block_defaults.h"

namespace qv {

TitleBlockDefaultsLink& TitleBlockDefaults() {
  static TitleBlockDefaultsLink link;
  return link;
}

}  // namespace qv
