#pragma once
// The State Variables Editor (5400, F12): the simulation state between runs in three
// columns of eight rows, scrolled together (node voltages, inductor currents, digital
// node levels). Edited values go straight into the solver's vectors, so the next run with
// the State Variables choice "Leave" starts from them. Clear, Read... and Write... (the
// .TOP file), Print (the .SVV file) and .IC... (statements into the circuit's text).
#include <array>
#include <string>

#include "platform/dialog2.h"

class QLabel;
class QLineEdit;
class QScrollBar;

namespace qv {

inline constexpr int kStateVariablesCommand = 5400;
inline constexpr int kStateRows = 8;
inline constexpr int kStateClear = 5402;
inline constexpr int kStateRead = 5403;
inline constexpr int kStateWrite = 5404;
inline constexpr int kStatePrint = 5405;
inline constexpr int kStateInitialConditions = 5406;
inline constexpr int kStateClose = 23;

class CStateVariablesDlg : public CDialog2 {
 public:
  explicit CStateVariablesDlg(QWidget* parent);
  ~CStateVariablesDlg() override;
  void OnInitDialog() override;
  void OnCancel() override;
  void OnCommand(int id) override;

  // Shows the vectors as they are now.
  void Refresh();
  void Scroll(int position);
  int RowCount() const { return rows_; }
  // Test seams: what the tests read of the window.
  QLineEdit* VoltageEdit(int row) const { return voltages_[static_cast<std::size_t>(row)]; }
  QLabel* NodeLabel(int row) const { return nodeLabels_[static_cast<std::size_t>(row)]; }

  QLabel* Title() const { return title_; }
  bool stateChanged = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void ShowControlPrompt(QWidget* control) override;

 private:
  void VoltageEdited(int row);
  void CurrentEdited(int row);
  void Close();

  int rows_ = 0;
  int scroll_ = 0;
  std::array<QLabel*, kStateRows> nodeLabels_{}, inductorLabels_{}, levelLabels_{};
  std::array<QLineEdit*, kStateRows> voltages_{}, currents_{}, levels_{};
  QScrollBar* scrollBar_ = nullptr;
  QLabel* title_ = nullptr;
  bool refreshing_ = false;
};

// The open editor; null when none.
CStateVariablesDlg* StateVariablesEditor();
// F12: opens the editor (brings it to the front when open); nothing without a state.
void OpenStateVariablesEditor();
void CloseStateVariablesEditor();

}  // namespace qv
