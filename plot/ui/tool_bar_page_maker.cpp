/*
 * Keeps one maker function for the whole process and forwards page requests to it, returning null
 * while unset.
 */
#include "plot/ui/tool_bar_page_maker.h"

namespace qv {
namespace {
ToolBarPageMaker g_toolBarPageMaker = nullptr;
}

void SetToolBarPageMaker(ToolBarPageMaker maker) { g_toolBarPageMaker = maker; }

CPropertyPage2* MakeToolBarPage(int windowKind) {
  return g_toolBarPageMaker ? g_toolBarPageMaker(windowKind) : nullptr;
}

}  // namespace qv
