#pragma once
// "Spice Type" of the Globals tab of Default Properties: the SPICE dialect a text without
// its own ";$SpiceType=" trailer is read in, one of the six choices.
#include "platform/property_sheet.h"

class QButtonGroup;

namespace qv {

class SpiceDialectDefaultsPage : public CPropertyPage2 {
 public:
  SpiceDialectDefaultsPage();
  void OnInitDialog() override;
  void OnOK() override;

 private:
  QButtonGroup* choices_ = nullptr;
};

}  // namespace qv
