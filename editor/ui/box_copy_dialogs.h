#pragma once
// The dialogs of Edit > Step Box and Mirror Box, and the commands that run them on the
// schematic view's box region.
#include "editor/box_copies.h"
#include "platform/dialog2.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace qv {

class CCirView;

inline constexpr int kStepBoxCommand = 17207;
inline constexpr int kMirrorBoxCommand = 17208;

class CStepBox : public CDialog2 {
 public:
  explicit CStepBox(QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;

 private:
  QSpinBox* horizontal_ = nullptr;
  QSpinBox* vertical_ = nullptr;
  QCheckBox* copyText_ = nullptr;
};

class CMirrorBox : public CDialog2 {
 public:
  explicit CMirrorBox(QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;

 private:
  QRadioButton* horizontal_ = nullptr;
  QRadioButton* vertical_ = nullptr;
  QCheckBox* copyText_ = nullptr;
};

// Runs the dialog and the command on the active page; true when copies were made.
bool RunStepBoxCommand(CCirView& view);
bool RunMirrorBoxCommand(CCirView& view);

}  // namespace qv
