#pragma once
// A colour chooser of the program's 64 colours (eight rows of eight swatches), with a
// "None" button where no colour is allowed; the chosen one shows pressed.
#include <QWidget>
#include <functional>

class QAbstractButton;
class QButtonGroup;

namespace qv {

inline constexpr int kColorNone = 74;

class ColorChooser : public QWidget {
 public:
  // firstId: the control id of the first swatch (the others follow it).
  ColorChooser(int firstId, bool allowNone, QWidget* parent = nullptr);
  int Value() const { return value_; }
  void SetValue(int colour);
  std::function<void(int)> changed;  // a user's choice
  QAbstractButton* Swatch(int colour) const;

 private:
  QButtonGroup* group_ = nullptr;
  int value_ = 0;
};

}  // namespace qv
