/*
 * Builds the style controls into a caller's layout and converts between them and an ObjectStyle
 * plus a 16-bit style word. Show loads both and keeps a copy; Style and StyleWord start from that
 * copy and replace what the existing controls edit, so Show has to come first. The combo boxes
 * carry the stored values as item data and paint their own icons. Controls left out by the
 * constructor's switches stay null, and later uses test for that.
 */
#include "circuit/ui/object_style_controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "platform/color_chooser.h"
#include "platform/control_ids.h"
#include "platform/draw_context.h"

namespace qv {
namespace {

constexpr int kPictureWidth = 64, kPictureHeight = 14;

// A line across the picture in the style, with the program's own dash pattern.
QPixmap LineStylePicture(int style) {
  QPixmap pixmap(kPictureWidth, kPictureHeight);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QPen pen(Qt::black, 1);
  if (style > 0) {
    QList<qreal> pattern;
    // QPen measures dashes in pen widths, here 1 pixel, and wants an even number of entries. Zeros
    // are raised to 1, and an odd list such as 4, 2, 4 gets a closing gap of 1.
    for (int d : DashPattern(style, 1, false)) pattern << std::max(1, d);
    if (pattern.size() % 2) pattern << 1;
    // QPen's default square caps would lengthen each dash by half a pen width at both ends and
    // narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(pattern);
  }
  painter.setPen(pen);
  painter.drawLine(0, kPictureHeight / 2, kPictureWidth - 2, kPictureHeight / 2);
  return pixmap;
}

QPixmap FillPicture(int pattern) {
  QPixmap pixmap(kPictureWidth, kPictureHeight);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.fillRect(pixmap.rect(), QBrush(Qt::black, HatchOfFillPattern(pattern)));
  return pixmap;
}

// A line with the arrow end drawn at its right (end) or left (beginning) tip: 1 filled
// triangle, 2 open, 4 circle, 8 diamond.
QPixmap ArrowPicture(int bits, bool begin) {
  QPixmap pixmap(kPictureWidth, kPictureHeight);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  const int y = kPictureHeight / 2;
  // The beginning's style sits in the top four bits of the word: 0x4000 >> 12 is 4, so one switch
  // draws both ends.
  const int style = begin ? bits >> 12 : bits;
  if (begin) {
    // Mirrored: the tip stands on the left.
    painter.translate(kPictureWidth, 0);
    // With the translation before it, this maps x to 64 - x: the tip at 60 lands at 4. In the
    // other order the picture would fall at negative x, out of view.
    painter.scale(-1, 1);
  }
  const int tip = kPictureWidth - 4;
  painter.drawLine(2, y, tip, y);
  const QPointF t(tip, y), w1(tip - 9, y - 4), w2(tip - 9, y + 4);
  switch (style) {
    case 1:
      painter.setBrush(Qt::black);
      painter.drawPolygon(QPolygonF{t, w1, w2});
      break;
    case 2:
      painter.drawLine(t, w1);
      painter.drawLine(t, w2);
      break;
    case 4:
      // The white fill covers the line inside the circle, which spans x 52 to 60 and so touches
      // the tip.
      painter.setBrush(Qt::white);
      painter.drawEllipse(QPointF(tip - 4, y), 4, 4);
      break;
    case 8:
      painter.setBrush(Qt::black);
      painter.drawPolygon(QPolygonF{t, QPointF(tip - 5, y - 4), QPointF(tip - 10, y), QPointF(tip - 5, y + 4)});
      break;
    default:
      break;
  }
  return pixmap;
}

}  // namespace

Qt::BrushStyle HatchOfFillPattern(int pattern) {
  static const Qt::BrushStyle kHatches[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return pattern >= 0 && pattern < 6 ? kHatches[pattern] : Qt::SolidPattern;
}

StyleComboBox::StyleComboBox(Kind kind, int controlId, QWidget* parent) : QComboBox(parent), kind_(kind) {
  SetControlId(this, controlId);
  setIconSize(QSize(kPictureWidth, kPictureHeight));
  switch (kind) {
    case kLineStyles:
      for (int style = 0; style <= 10; ++style) addItem(QIcon(LineStylePicture(style)), QString(), style);
      break;
    case kFillPatterns:
      // Solid stands at index 0, which makes it SelectData's fallback for a pattern not in the
      // list.
      addItem(QIcon(FillPicture(10)), QString(), 10);
      for (int pattern = 0; pattern < 6; ++pattern) addItem(QIcon(FillPicture(pattern)), QString(), pattern);
      break;
    case kEndArrows:
    case kBeginArrows: {
      const int shift = kind == kBeginArrows ? 12 : 0;
      // The data keeps the bits where the style word has them, 2 << 12 being 0x2000, so StyleWord
      // can merge them without shifting.
      for (int bits : {0, 1, 2, 4, 8}) addItem(QIcon(ArrowPicture(bits << shift, kind == kBeginArrows)), QString(), bits << shift);
      break;
    }
  }
}

int StyleComboBox::Data() const { return currentIndex() < 0 ? 0 : currentData().toInt(); }

void StyleComboBox::SelectData(int data) {
  if (kind_ == kEndArrows || kind_ == kBeginArrows) {
    // Item 0 has data 0 and can match no bit, so the search starts at 1. With several bits set the
    // lowest wins: 6 selects the item for 2.
    for (int i = 1; i < count(); ++i)
      if (itemData(i).toInt() & data) {
        setCurrentIndex(i);
        return;
      }
    setCurrentIndex(0);
    return;
  }
  const int index = findData(data);
  setCurrentIndex(index < 0 ? 0 : index);
}

// The widgets are children of parent or of its group boxes, and this object keeps plain pointers
// to them. The connected lambdas capture this, so the object must stay at its address for as long
// as the widgets can signal.
ObjectStyleControls::ObjectStyleControls(QWidget* parent, QBoxLayout* layout, bool withFill, bool withArrows,
                                         bool withRoundCorners) {
  auto* colours = new QHBoxLayout;
  auto chooser = [&](const char* title, int firstId, ColorChooser*& out) {
    auto* box = new QGroupBox(title, parent);
    auto* boxLayout = new QVBoxLayout(box);
    out = new ColorChooser(firstId, true, box);
    out->setObjectName(title);
    out->changed = [this](int) {
      if (changed) changed();
    };
    boxLayout->addWidget(out);
    colours->addWidget(box);
  };
  chooser("Border", kControlBorderColour, border);
  if (withFill) chooser("Fill", kControlFillColour, fill);
  layout->addLayout(colours);
  auto* form = new QFormLayout;
  weight = new QComboBox(parent);
  weight->setObjectName("Weight");
  SetControlId(weight, kControlWeight);
  for (int w = 1; w <= 10; ++w) weight->addItem(QString::number(w));
  form->addRow("&Weight", weight);
  lineStyle = new StyleComboBox(StyleComboBox::kLineStyles, kControlLineStyle, parent);
  lineStyle->setObjectName("LineStyle");
  form->addRow("&Line Style", lineStyle);
  if (withFill) {
    fillPattern = new StyleComboBox(StyleComboBox::kFillPatterns, kControlFillPattern, parent);
    fillPattern->setObjectName("FillPattern");
    form->addRow("F&ill Pattern", fillPattern);
  }
  if (withArrows) {
    endArrow = new StyleComboBox(StyleComboBox::kEndArrows, kControlEndArrow, parent);
    endArrow->setObjectName("EndStyle");
    form->addRow("&End Style", endArrow);
    beginArrow = new StyleComboBox(StyleComboBox::kBeginArrows, kControlBeginArrow, parent);
    beginArrow->setObjectName("BeginStyle");
    form->addRow("&Begin Style", beginArrow);
  }
  if (withRoundCorners) {
    roundCorners = new QCheckBox("&Round Corners", parent);
    SetControlId(roundCorners, kControlRoundCorners);
    form->addRow(roundCorners);
  }
  layout->addLayout(form);
  auto notify = [this] {
    if (changed) changed();
  };
  // The activated signal comes from a user's pick, not from setCurrentIndex, so the selections
  // made by Show do not notify through these boxes.
  for (QComboBox* combo : {weight, static_cast<QComboBox*>(lineStyle), static_cast<QComboBox*>(fillPattern),
                           static_cast<QComboBox*>(endArrow), static_cast<QComboBox*>(beginArrow)})
    if (combo) QObject::connect(combo, &QComboBox::activated, combo, notify);
  if (roundCorners) QObject::connect(roundCorners, &QCheckBox::toggled, roundCorners, notify);
}

void ObjectStyleControls::Show(const ObjectStyle& style, std::uint16_t styleWord) {
  shown_ = style;
  shownWord_ = styleWord;
  border->SetValue(style.colour);
  if (fill) fill->SetValue(style.fillColour);
  // Weight 1 is index 0. A weight outside 1..10 is shown as the nearest one, 0 as 1 and 15 as 10,
  // and Style then returns the shown weight.
  weight->setCurrentIndex(std::clamp<int>(style.weight, 1, 10) - 1);
  lineStyle->SelectData(style.linePattern <= 10 ? style.linePattern : 0);
  if (fillPattern) fillPattern->SelectData(style.fillPattern);
  // The masks keep each box to its own end: 0x2004 selects 4 here and 0x2000 in the beginning's
  // box.
  if (endArrow) endArrow->SelectData(styleWord & 0x000F);
  if (beginArrow) beginArrow->SelectData(styleWord & 0xF000);
  // Bit 0x2 also lies in the end-arrow mask, so arrows and round corners cannot share one set of
  // controls without overwriting each other.
  if (roundCorners) roundCorners->setChecked(styleWord & 0x2);
}

ObjectStyle ObjectStyleControls::Style() const {
  ObjectStyle style = shown_;
  style.flags = 0;
  style.colour = static_cast<std::uint8_t>(border->Value());
  if (fill) style.fillColour = static_cast<std::uint8_t>(fill->Value());
  style.weight = static_cast<std::uint8_t>(weight->currentIndex() + 1);
  style.linePattern = static_cast<std::uint8_t>(lineStyle->Data());
  if (fillPattern) style.fillPattern = static_cast<std::uint8_t>(fillPattern->Data());
  return style;
}

std::uint16_t ObjectStyleControls::StyleWord() const {
  std::uint16_t word = shownWord_;
  // Clearing the field before merging lets the "none" item remove an arrow: 0x2001 with none
  // chosen at the end becomes 0x2000.
  if (endArrow) word = static_cast<std::uint16_t>((word & ~0x000F) | endArrow->Data());
  if (beginArrow) word = static_cast<std::uint16_t>((word & ~0xF000) | beginArrow->Data());
  if (roundCorners) word = static_cast<std::uint16_t>(roundCorners->isChecked() ? word | 0x2 : word & ~0x2);
  return word;
}

}  // namespace qv
