#pragma once
// The Dynamic AC limits dialog: the frequency and temperature lists of the mode, and
// Start / Next / Previous / Stop to show the schematic's values one frequency and
// temperature at a time.
#include <QLineEdit>
#include <QPushButton>

#include "app/dynamic_ac_steps.h"
#include "platform/dialog2.h"

namespace qv {

class CCirDoc;
class CCTDoc;

inline constexpr int kDynamicAcLimitsTemplate = 275;
inline constexpr int kDynamicStartButton = 1438, kDynamicStopButton = 1439, kDynamicPreviousButton = 1598;

class CDynamicACLimitDlg : public CDialog2 {
 public:
  CDynamicACLimitDlg(CCirDoc& document, QWidget* parent);
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;
  const DynamicAcSteps& Steps() const { return steps_; }

 private:
  void Apply();
  void Stop();
  void UpdateButtons();
  CCirDoc& document_;
  DynamicAcSteps steps_;
  std::string keptFrequencies_, keptTemperatures_;
  bool keptPlaceText_ = false;
  int keptFirstValue_ = 0, keptSecondValue_ = 0;
  QLineEdit* frequencies_ = nullptr;
  QLineEdit* temperatures_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* stop_ = nullptr;
};

// F9 in Dynamic AC: the dialog for the active schematic; the schematic is re-run after it.
void RunDynamicAcLimitsDialog(CCTDoc* circuit, QWidget* parent);

}  // namespace qv
