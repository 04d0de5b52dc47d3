/*
 * Keeps one installed maker function for the whole program and answers null until it is set.
 */
#include "perf/ui/font_page_maker.h"

namespace qv {
namespace {
FontPageMaker g_fontPageMaker = nullptr;
}

void SetFontPageMaker(FontPageMaker maker) { g_fontPageMaker = maker; }

CPropertyPage2* MakeFontPage(FontSpec& font, bool sizeEnabled) {
  return g_fontPageMaker ? g_fontPageMaker(font, sizeEnabled) : nullptr;
}

}  // namespace qv
