#pragma once
// The Dynamic DC limits dialog: the temperature list of the mode's runs and the slider's
// step in percent. OK keeps them, Cancel puts the old ones back; the schematic is re-run
// after the dialog.
#include <QLineEdit>

#include "platform/dialog2.h"

namespace qv {

class CCTDoc;
class CCirDoc;

inline constexpr int kDynamicDcLimitsTemplate = 270;
inline constexpr int kDynamicSliderEdit = 1441;

class CDynamicDCLimitDlg : public CDialog2 {
 public:
  CDynamicDCLimitDlg(CCirDoc& document, QWidget* parent);
  void OnOK() override;

 private:
  CCirDoc& document_;
  QLineEdit* temperatures_ = nullptr;
  QLineEdit* slider_ = nullptr;
};

// F9 in Dynamic DC.
void RunDynamicDcLimitsDialog(CCTDoc* circuit, QWidget* parent);

}  // namespace qv
