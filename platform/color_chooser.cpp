/*
 * Shows colour swatches as a button group whose button ids are the colour indices themselves, so a
 * click's id is directly the new value. Clicks store the value and then call the callback, while
 * SetValue changes the value and the pressed swatch silently. Swatch colours are baked into style
 * sheets, so they change on screen only when RefreshColours writes them again.
 */
#include "platform/color_chooser.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

#include "core/color_table.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"

namespace qv {

namespace {

QString SwatchStyle(const QColor& colour) {
  return QString("QToolButton { background-color: %1; border: 1px solid gray; }"
                 "QToolButton:checked { border: 2px solid black; }")
      .arg(colour.name());
}

}  // namespace

ColorChooser::ColorChooser(int firstId, bool allowNone, QWidget* parent, int firstColour)
    : QWidget(parent), first_(firstColour) {
  auto* grid = new QGridLayout(this);
  grid->setSpacing(2);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  for (int i = firstColour; i < 64; ++i) {
    auto* swatch = new QToolButton(this);
    swatch->setCheckable(true);
    swatch->setFixedSize(16, 16);
    swatch->setObjectName(QString("Colour%1").arg(i));
    swatch->setStyleSheet(SwatchStyle(ColorTable::Get().Color(i)));
    SetControlId(swatch, firstId + i);
    group_->addButton(swatch, i);
    // Position counts from the first colour shown, but ids count from colour 0: with firstColour
    // 16, colour 27 sits in row 1, column 3 and has control id firstId + 27.
    grid->addWidget(swatch, (i - firstColour) / 8, (i - firstColour) % 8);
  }
  if (allowNone) {
    auto* none = new QToolButton(this);
    none->setCheckable(true);
    none->setText("None");
    none->setObjectName("ColourNone");
    SetControlId(none, firstId + 64);
    group_->addButton(none, kColorNone);
    grid->addWidget(none, 8, 0, 1, 8);
  }
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    value_ = id;
    if (changed) changed(id);
  });
}

void ColorChooser::SetValue(int colour) {
  value_ = colour;
  // Checking a button from code emits no idClicked, so the callback stays quiet here.
  if (QAbstractButton* button = group_->button(colour)) button->setChecked(true);
}

QAbstractButton* ColorChooser::Swatch(int colour) const { return group_->button(colour); }

void ColorChooser::RefreshColours(bool editedPalette) {
  for (int i = first_; i < 64; ++i) {
    QAbstractButton* swatch = group_->button(i);
    // The loop covers colours only; the "None" button has no colour to repaint.
    if (!swatch) continue;
    QColor colour = ColorTable::Get().Color(i);
    if (editedPalette) {
      const ColorRef rgb = GetEditingPaletteColor(i, true);
      colour = QColor(ColorRed(rgb), ColorGreen(rgb), ColorBlue(rgb));
    }
    swatch->setStyleSheet(SwatchStyle(colour));
  }
}

void ColorChooser::SetPressOnly() {
  group_->setExclusive(false);
  // Buttons that can't be checked still emit idClicked, so a click goes on setting the value and
  // calling the callback.
  for (QAbstractButton* swatch : group_->buttons()) swatch->setCheckable(false);
}

}  // namespace qv
