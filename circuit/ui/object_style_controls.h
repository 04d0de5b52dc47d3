#pragma once
// The controls that edit a graphic object's drawing style: border and fill colour
// choosers, the weight, and combo boxes that show each line style, fill pattern and arrow
// end as a small picture of itself. The Change Object dialog and the Graphic Object
// Properties sheet both lay them out.
#include <QComboBox>
#include <cstdint>
#include <functional>

#include "circuit/object_style.h"

class QBoxLayout;
class QCheckBox;
class QWidget;

namespace qv {

class ColorChooser;

// Control ids.
inline constexpr int kControlBorderColour = 19800;
inline constexpr int kControlFillColour = 19865;
inline constexpr int kControlWeight = 18811;
inline constexpr int kControlLineStyle = 18810;
inline constexpr int kControlFillPattern = 18809;
inline constexpr int kControlEndArrow = 18814;
inline constexpr int kControlBeginArrow = 18815;
inline constexpr int kControlRoundCorners = 18804;

// The brush of a fill pattern: the hatches 0..5, solid for 10 (and anything else).
Qt::BrushStyle HatchOfFillPattern(int pattern);

// A combo box whose items are pictures: line styles (data 0..10), fill patterns (solid,
// data 10, first; then the hatches 0..5) or arrow ends (none, then 1, 2, 4, 8, or for the
// beginning 0x1000 ... 0x8000).
class StyleComboBox : public QComboBox {
 public:
  enum Kind { kLineStyles, kFillPatterns, kEndArrows, kBeginArrows };
  StyleComboBox(Kind kind, int controlId, QWidget* parent);
  // The item data of the current item, and selecting by data (for arrows: the first item
  // whose bits are in the style word, the first item when none).
  int Data() const;
  void SelectData(int data);

 private:
  Kind kind_;
};

// The whole set, built into a layout.
class ObjectStyleControls {
 public:
  // withFill: the fill colour and pattern; withArrows: the arrow ends of a Line;
  // withRoundCorners: the Rectangle's check box.
  ObjectStyleControls(QWidget* parent, QBoxLayout* layout, bool withFill, bool withArrows, bool withRoundCorners);
  void Show(const ObjectStyle& style, std::uint16_t styleWord);
  // The edited style (its flags zero) and style word (arrow and round-corner bits
  // replaced, the others kept from what was shown).
  ObjectStyle Style() const;
  std::uint16_t StyleWord() const;
  std::function<void()> changed;  // any user change

  ColorChooser* border = nullptr;
  ColorChooser* fill = nullptr;
  QComboBox* weight = nullptr;
  StyleComboBox* lineStyle = nullptr;
  StyleComboBox* fillPattern = nullptr;
  StyleComboBox* endArrow = nullptr;
  StyleComboBox* beginArrow = nullptr;
  QCheckBox* roundCorners = nullptr;

 private:
  ObjectStyle shown_;
  std::uint16_t shownWord_ = 0;
};

}  // namespace qv
