/*
 * Holds one shared table of colours with ready brushes: fixed default colours first, then the user
 * palette, then eight system colours from row 64. The first Get fills it. User rows follow the
 * palette lazily, by comparing generation numbers when a row is asked for, whereas system rows
 * change only when RefreshSystemColorRows is called.
 */
#include "platform/color_table.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include "core/color_table.h"

namespace qv {

ColorTable& ColorTable::Get() {
  static ColorTable table;
  return table;
}

ColorTable::ColorTable() {
  none_.color = Qt::transparent;
  none_.brush = QBrush(Qt::NoBrush);
  for (int i = 0; i < kFirstUserColor; ++i) {
    const ColorRef c = DefaultPaletteColor(i);
    SetRow(i, QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
  }
  RebuildPaletteRows();
  RefreshSystemColorRows();
  QImage checker(8, 8, QImage::Format_Mono);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) checker.setPixel(x, y, (x + y) % 2);
  halftoneBrush = QBrush(checker);
}

void ColorTable::SetRow(int index, const QColor& color) {
  ScreenColorRow& row = rows_[static_cast<std::size_t>(index)];
  row.color = color;
  row.brush = QBrush(color);
}

void ColorTable::RebuildPaletteRows() {
  // Noting the generation keeps Row from rebuilding again until the palette's number next differs.
  paletteGeneration_ = Colors().generation;
  for (int i = kFirstUserColor; i < kPaletteEntries; ++i) {
    const ColorRef c = PaletteColor(i);
    SetRow(i, QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
  }
}

void ColorTable::RefreshSystemColorRows() {
  const QPalette palette = QGuiApplication::palette();
  const QPalette::ColorRole roles[8] = {QPalette::Base,       QPalette::Button, QPalette::ButtonText, QPalette::ButtonText,
                                        QPalette::WindowText, QPalette::Button, QPalette::Dark,       QPalette::Light};
  for (int i = 0; i < 8; ++i) SetRow(64 + i, palette.color(QPalette::Active, roles[i]));
}

const ScreenColorRow& ColorTable::Row(int index) {
  // An index outside the table, such as -1, gives the transparent row with no brush instead of
  // reading past the array.
  if (index < 0 || index >= kColorRowCount) return none_;
  if (index >= kFirstUserColor && index < kPaletteEntries && paletteGeneration_ != Colors().generation)
    RebuildPaletteRows();
  return rows_[static_cast<std::size_t>(index)];
}

}  // namespace qv
