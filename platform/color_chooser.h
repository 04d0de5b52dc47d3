#pragma once
// A colour chooser of the program's 64 colours (eight rows of eight swatches), with a
// "None" button where no colour is allowed; the chosen one shows pressed. A chooser may
// begin at a later colour (the user palette from 16) and may show the colours of a
// palette being edited.
#include <QWidget>
#include <functional>

class QAbstractButton;
class QButtonGroup;

namespace qv {

inline constexpr int kColorNone = 74;

class ColorChooser : public QWidget {
 public:
  // firstId: the control id of the first swatch (the others follow it).
  // firstColour: the first colour shown (its swatch has firstId + firstColour).
  ColorChooser(int firstId, bool allowNone, QWidget* parent = nullptr, int firstColour = 0);
  int Value() const { return value_; }
  void SetValue(int colour);
  std::function<void(int)> changed;  // a user's choice
  // Test seam.
  QAbstractButton* Swatch(int colour) const;
  // Paints the swatches again: from the palette being edited, or the committed one.
  void RefreshColours(bool editedPalette);
  // Swatches that act as buttons only (a click reports, nothing stays pressed).
  void SetPressOnly();

 private:
  QButtonGroup* group_ = nullptr;
  int value_ = 0;
  int first_ = 0;
};

}  // namespace qv
