#pragma once
// The two dialogs of data point reduction: "Data Point Reduction" (18700, Analysis >
// Reduce Data Points...) sets the kind's display-every and save-every counts and can
// reduce the stored curves now; "Warning...excessive number of data points!" (462) asks
// at the end of a run whose curves hold more than a million points.
#include <string>

#include "platform/dialog2.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace qv {

inline constexpr int kReduceDataPointsCommand = 18700;
inline constexpr int kExcessivePointsDialog = 462;
inline constexpr int kSaveEveryCombo = 18701;
inline constexpr int kDisplayEveryCombo = 18702;
inline constexpr int kWhenNow = 18703;
inline constexpr int kWhenRunTime = 18704;
inline constexpr int kDontWarnCheck = 112;
inline constexpr int kCountLine = 802;

class CDataPointReductionDlg : public CDialog2 {
 public:
  // dialogId 18700 or 462; for 462 the count line's text and the proposed n.
  CDataPointReductionDlg(int dialogId, const std::string& text, int proposed, QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;
  void OnWhenChanged();

  int now = 0;           // 18700: "Now" was chosen
  int n = 1;             // 462: the chosen n
  bool dontWarn = false; // 462: "Don't warn me anymore."
  QComboBox* SaveEvery() const { return save_; }
  QComboBox* DisplayEvery() const { return display_; }
  QRadioButton* Now() const { return now_; }
  QCheckBox* DontWarn() const { return dontWarnBox_; }

 private:
  int dialogId_;
  int proposed_;
  QComboBox* save_ = nullptr;
  QComboBox* display_ = nullptr;
  QRadioButton* now_ = nullptr;
  QRadioButton* runTime_ = nullptr;
  QCheckBox* dontWarnBox_ = nullptr;
};

// Analysis > Reduce Data Points...: the counts of the current kind; "Now" reduces the
// stored curves with the display-every count just entered and keeps the run-time count.
void RunDataPointReductionCommand();
// The end-of-run question: the chosen n (0 when not reduced). warn is the preference
// "Excessive Data Points Warning" (cleared by "Don't warn me anymore.").
int AskReduceDataPoints(long long totalPoints, int proposed, int& warn);

}  // namespace qv
