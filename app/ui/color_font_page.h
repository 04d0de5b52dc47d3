#pragma once
// A colour/font page: the list of elements a sheet colours (each a font with its colour,
// or a colour alone), the colour grid, the font controls and the named text styles. The
// page edits the elements' live values and puts back what it found on Cancel; a font is
// written back only when the user changed its controls, so looking at a row changes
// nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/font_page.h"

class QComboBox;
class QListWidget;

namespace qv {

class ColorChooser;

inline constexpr int kColorFontObjectList = 20201, kColorFontStyleCombo = 1663, kColorFontGridFirst = 1700;

struct ColorFontRow {
  std::string name;
  FontSpec* font = nullptr;        // a font row: its colour is the font's
  std::uint8_t* colour = nullptr;  // a colour-only row
  int* wideColour = nullptr;       // a colour-only row kept as an int
  int Colour() const;
  void SetColour(int index) const;
};

class CColorFontPage : public CFontPage {
 public:
  CColorFontPage(int templateId, std::string caption);

  // The rows and the row to select (the first when out of range). Before the page is
  // shown the rows only wait for it.
  void RebuildRows(std::vector<ColorFontRow> rows, int select);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The font controls into the selected row's font, when the user changed them.
  void StoreRows();
  int SelectedRow() const;
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const ColorFontRow& Row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  QListWidget* ObjectList() const { return list_; }
  // Test seams: what the tests read of the window.
  QComboBox* StyleCombo() const { return styles_; }
  ColorChooser* Colours() const { return colours_; }
  // The list asks for room for every row (or a whole number of them, the rest a scroll away).
  void ShowEveryRow();
  // The style list offered again (after the styles changed).
  void FillStyleCombo();

 protected:
  void FontEdited() override { fontEdited_ = true; }
  // A row became the selected one (its colour and font are shown).
  virtual void RowSelected(int /*row*/) {}

 private:
  void ShowRow(int row);
  void StyleChosen(int item);
  void ColourChosen(int colour);

  std::vector<ColorFontRow> rows_;
  std::vector<FontSpec> foundFonts_;
  std::vector<int> foundColours_;
  int shownRow_ = -1;
  int pendingSelect_ = 0;
  bool fontEdited_ = false;
  QListWidget* list_ = nullptr;
  QComboBox* styles_ = nullptr;
  ColorChooser* colours_ = nullptr;
};

}  // namespace qv
