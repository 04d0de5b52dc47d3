#pragma once
// Options > Model Parameter Limits Editor... (dialog 20600): the lower and upper sanity
// limits of every parameter of every analog model type, eight rows at a time. OK writes
// the whole table to user.san; Cancel puts back the limits the dialog opened with;
// Default reloads default.san.
#include <vector>

#include "netlist/models/model_limits.h"
#include "platform/dialog2.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;

namespace qv {

inline constexpr int kLimitsEditorCommand = 20600;
inline constexpr int kLimitsTypeList = 20601;
inline constexpr int kLimitsFirstName = 20602;
inline constexpr int kLimitsFirstDefault = 20610;
inline constexpr int kLimitsFirstMin = 20618;
inline constexpr int kLimitsFirstMax = 20626;
inline constexpr int kLimitsScroll = 20634;
inline constexpr int kLimitsDefaultButton = 1059;
inline constexpr int kLimitsRows = 8;

// The list's name of a type with limits ("NMOS LEVEL 4 (BSIM 1)").
std::string LimitsTypeDisplayName(int type);

class CLimitsEditorDlg : public CDialog2 {
 public:
  explicit CLimitsEditorDlg(QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;

  void SelectModelType();
  void FillLimitRows();
  void ScrollLimitRows(int position);
  void StoreLimit(int row, bool upper);
  void RestoreDefaultLimits();

  // Test seams: what the tests read of the window.
  QListWidget* Types() const { return types_; }
  QLabel* NameLabel(int row) const { return names_[row]; }
  QLabel* DefaultLabel(int row) const { return defaults_[row]; }
  QLineEdit* MinEdit(int row) const { return mins_[row]; }
  QLineEdit* MaxEdit(int row) const { return maxes_[row]; }

  QScrollBar* Scroll() const { return scroll_; }
  int SelectedType() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<std::vector<ParameterLimit>> backup_;
  QListWidget* types_ = nullptr;
  QLabel* names_[kLimitsRows] = {};
  QLabel* defaults_[kLimitsRows] = {};
  QLineEdit* mins_[kLimitsRows] = {};
  QLineEdit* maxes_[kLimitsRows] = {};
  QScrollBar* scroll_ = nullptr;
  bool filling_ = false;
};

// The command: the dialog, run modally.
void RunLimitsEditor(QWidget* parent);

}  // namespace qv
