#pragma once
// The colours and brushes of the program's colour indices: 0 to 15 the fixed colours, 16 to
// 63 the user palette (core/color_table.h), 64 to 71 the system's window colours.
// They are made once and shared: drawing code selects them and never deletes them. Any
// other index (74 "no colour") gives no brush and a transparent colour.
// Qt draws in true colour, so the palette variant of a row is the row itself.
#include <QBrush>
#include <QColor>
#include <array>

namespace qv {

inline constexpr int kColorRowCount = 72;

struct ScreenColorRow {
  QColor color;
  QBrush brush;  // solid
};

class ColorTable {
 public:
  static ColorTable& Get();
  // The row of an index, its palette rows rebuilt first when the palette changed.
  const ScreenColorRow& Row(int index);
  QColor Color(int index) { return Row(index).color; }
  const QBrush& Brush(int index) { return Row(index).brush; }

  // Rows 16 to 63 from the palette's current entries.
  void RebuildPaletteRows();
  // Rows 64 to 71 from the application palette (window, button face, button text, frame,
  // shadow, highlight); called again when the system colours change.
  void RefreshSystemColorRows();

  QBrush halftoneBrush;  // 8 x 8 black and white checkerboard

 private:
  ColorTable();
  void SetRow(int index, const QColor& color);
  std::array<ScreenColorRow, kColorRowCount> rows_;
  ScreenColorRow none_;
  int paletteGeneration_ = -1;
};

}  // namespace qv
