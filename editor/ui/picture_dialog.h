#pragma once
// The Picture dialog: the image file a picture object shows, its border and fill colours
// and its border weight.
#include "editor/picture_objects.h"
#include "platform/dialog2.h"

class QComboBox;
class QLineEdit;

namespace qv {

class ColorChooser;

inline constexpr int kControlPictureFile = 115;
inline constexpr int kControlPictureBrowse = 18801;
inline constexpr int kControlPictureWeight = 18802;

class CPictureDlg : public CDialog2 {
 public:
  CPictureDlg(QWidget* parent, const CircuitElement& picture);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;
  PictureEdit result;

 private:
  const CircuitElement& picture_;
  QLineEdit* file_ = nullptr;
  QComboBox* weight_ = nullptr;
  ColorChooser* border_ = nullptr;
  ColorChooser* fill_ = nullptr;
};

// Runs the dialog on a picture and applies what it changed; `justAdded`: the picture was
// drawn a moment ago (its undo step is the one that added it). True when the picture
// ends with a file.
bool RunPictureDialog(QWidget* parent, CCirDoc& document, CircuitElement& picture, bool justAdded);

// A picture just drawn whose dialog left it without a file is taken back out.
void RemovePictureWithoutFile(CCirDoc& document, CircuitElement& picture);

}  // namespace qv
