#pragma once
// The "Save As Old Version" dialog (1554): which older program the schematic is written
// for (QV5 Version 1 is the 5.03 line format; QV5 Version 2, QV6 and QV7 the keyed
// formats 5.20, 6.00 and 7.00) and the file to write.
#include <functional>
#include <string>

#include "platform/dialog2.h"

class QLineEdit;
class QRadioButton;

namespace qv {

inline constexpr int kSaveAsOldCommand = 1554;
inline constexpr int kOldVersionFirst = 1555;  // 1555 .. 1558
inline constexpr int kOldVersionLast = 1558;
inline constexpr int kOldVersionPath = 115;
inline constexpr int kOldVersionBrowse = 1363;

class CSaveAsOldDlg : public CDialog2 {
 public:
  CSaveAsOldDlg(QWidget* parent, int choice, const std::string& path);
  void OnOK() override;
  void OnCommand(int id) override;

  // Browse...: the chosen name (empty on Cancel); unset, the button does nothing.
  std::function<std::string(const std::string& current)> browse;
  int choice;
  std::string path;

  QRadioButton* Choice(int id) const;
  // Test seam.
  QLineEdit* PathEdit() const { return path_; }

 private:
  QRadioButton* choices_[4] = {};
  QLineEdit* path_ = nullptr;
};

}  // namespace qv
