#pragma once
// The "Model" tab's colour page of Default Properties: the colours of the model-fitting
// plot (grid, backgrounds, curve, data points) and the colour and font of its scale,
// edited in the preferences' display styles. "Default" puts the shipped ones back.
#include "app/ui/color_font_page.h"

namespace qv {

class CMDLColorPage : public CColorFontPage {
 public:
  CMDLColorPage();
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;
};

}  // namespace qv
