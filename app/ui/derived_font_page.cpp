// The Font page of the derived windows' sheets (perf/ui/font_page_maker.h): the
// program's font page on the window's font.
#include "app/ui/derived_font_page.h"

#include "app/derived_color_styles.h"
#include "app/ui/font_page.h"
#include "perf/ui/derived_color_page.h"
#include "perf/ui/font_page_maker.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

class DerivedFontPage : public CFontPage {
 public:
  DerivedFontPage(FontSpec& font, bool sizeEnabled) : CFontPage(15686, "Font", false), sizeEnabled_(sizeEnabled) {
    SetFont(&font);
  }
  void OnInitDialog() override {
    CFontPage::OnInitDialog();
    if (QWidget* size = FindControl(this, kFontSizeCombo)) size->setEnabled(sizeEnabled_);
  }

 private:
  bool sizeEnabled_;
};

CPropertyPage2* MakeDerivedFontPage(FontSpec& font, bool sizeEnabled) { return new DerivedFontPage(font, sizeEnabled); }

}  // namespace

void InstallDerivedFontPage(bool install) {
  SetFontPageMaker(install ? MakeDerivedFontPage : nullptr);
  // The derived windows' "Set Default" colours are kept with the preferences.
  SetColorDefaultsKeeper(install ? KeepDerivedColorDefaults : nullptr);
}

}  // namespace qv
