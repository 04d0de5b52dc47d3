#pragma once
// The Dynamic DC limits dialog: the temperature list of the mode's runs and the slider's
// step in percent. OK keeps them, Cancel puts the old ones back; the schematic is re-run
// after the dialog.
#include <QCheckBox>
#include <QLineEdit>

#include "platform/dialog2.h"

namespace qv {

class CCTDoc;
class CCirDoc;

inline constexpr int kDynamicDcLimitsTemplate = 270;
inline constexpr int kDynamicSliderEdit = 1441;
inline constexpr int kDynamicPlaceTextCheck = 1587;

// The dialogs' "Place Text" check: shows or removes the mode's text on the schematic at
// once. Cancel puts the switch back as it was (RestorePlaceText).
QCheckBox* AddPlaceTextCheck(CCirDoc& document, QWidget* parent);
void RestorePlaceText(CCirDoc& document, bool on);

class CDynamicDCLimitDlg : public CDialog2 {
 public:
  CDynamicDCLimitDlg(CCirDoc& document, QWidget* parent);
  void OnOK() override;
  void OnCancel() override;

 private:
  CCirDoc& document_;
  bool keptPlaceText_ = false;
  QLineEdit* temperatures_ = nullptr;
  QLineEdit* slider_ = nullptr;
};

// F9 in Dynamic DC.
void RunDynamicDcLimitsDialog(CCTDoc* circuit, QWidget* parent);

}  // namespace qv
