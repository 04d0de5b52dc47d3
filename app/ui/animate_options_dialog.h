#pragma once
// Animate Options: how a run waits after each accepted point of the current analysis
// kind (not at all, for Ctrl+Space, or for a time delay), kept in the analysis document
// per kind and saved with the circuit.
#include <QDialog>

class QLineEdit;
class QLabel;
class QRadioButton;

namespace qv {

struct KindPlotSettings;

inline constexpr int kAnimateOptionsCommand = 17177;
inline constexpr int kAnimateOptionsDialog = 17360;
inline constexpr int kAnimateDontWait = 17361;
inline constexpr int kAnimateWaitForKey = 17362;
inline constexpr int kAnimateWaitForDelay = 17363;
inline constexpr int kAnimateDelayEdit = 115;

class CAnimateOptionsDlg : public QDialog {
 public:
  CAnimateOptionsDlg(QWidget* parent, KindPlotSettings& settings);
  void accept() override;

 private:
  void OnWaitMode();
  KindPlotSettings& settings_;
  QRadioButton* modes_[3] = {};
  QLineEdit* delay_ = nullptr;
  QLabel* delayLabel_ = nullptr;
};

// Whether the command is enabled: an analysis mode is on and it is no probe run.
bool AnimateOptionsEnabled();
// The command: the dialog for the current analysis kind.
void RunAnimateOptionsCommand(QWidget* parent);

}  // namespace qv
