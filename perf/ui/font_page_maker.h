#pragma once
// The derived windows' sheets take their "Font" page from the application's font page
// (app/ui), which sits above this folder: the application installs the maker at start-up.
// Without one the sheets have no Font page.
#include "core/font_spec.h"

namespace qv {

class CPropertyPage2;

// A "Font" page editing `font` (OK stores the choice, Cancel puts the font back); with
// `sizeEnabled` false the size list is disabled (the window chooses the size itself).
using FontPageMaker = CPropertyPage2* (*)(FontSpec& font, bool sizeEnabled);
void SetFontPageMaker(FontPageMaker maker);
// The page, or null when no maker is installed.
CPropertyPage2* MakeFontPage(FontSpec& font, bool sizeEnabled);

}  // namespace qv
