/*
 * Edits colours and fonts in place through the pointers held by the rows. Selecting a row first
 * stores the one being left, then ShowRow loads the new one into the font controls, the grid and
 * the style combo. A chosen style or colour is written at once, while edits in the font controls
 * wait behind fontEdited_ until StoreRows runs. OnInitDialog copies the values it finds, and
 * OnCancel writes those copies back by row index.
 */
#include "app/ui/color_font_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/text_styles.h"
#include "platform/color_chooser.h"
#include "platform/control_ids.h"

namespace qv {

// A font takes precedence over colour, and colour over wideColour; SetColour tests them in the
// same order. A row with no pointer reads as 0 and ignores writes.
int ColorFontRow::Colour() const {
  if (font) return font->colour;
  if (colour) return *colour;
  return wideColour ? *wideColour : 0;
}

// Const because just the value pointed to changes. The cast keeps the low eight bits, so 256 would
// be stored as 0 in a font or colour row, while a wideColour row keeps the full int.
void ColorFontRow::SetColour(int index) const {
  if (font) font->colour = static_cast<std::uint8_t>(index);
  else if (colour) *colour = static_cast<std::uint8_t>(index);
  else if (wideColour) *wideColour = index;
}

CColorFontPage::CColorFontPage(int templateId, std::string caption) : CFontPage(templateId, std::move(caption), true) {
  // The cast is unchecked: CFontPage must already have installed a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(layout());
  auto* top = new QHBoxLayout;
  list_ = new QListWidget(this);
  list_->setMinimumWidth(170);
  SetControlId(list_, kColorFontObjectList);
  top->addWidget(list_);
  colours_ = new ColorChooser(kColorFontGridFirst, false, this);
  top->addWidget(colours_, 0, Qt::AlignTop);
  column->insertLayout(0, top);
  auto* styleRow = new QHBoxLayout;
  auto* styleLabel = new QLabel("Te&xt Style:", this);
  styles_ = new QComboBox(this);
  SetControlId(styles_, kColorFontStyleCombo);
  styleLabel->setBuddy(styles_);
  styleRow->addWidget(styleLabel);
  styleRow->addWidget(styles_, 1);
  column->insertLayout(2, styleRow);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The order matters: ShowRow moves shownRow_ and clears fontEdited_, so storing afterwards
    // would lose the edits of the row being left.
    StoreRows();
    ShowRow(row);
  });
  connect(styles_, &QComboBox::activated, this, [this](int item) { StyleChosen(item); });
  colours_->changed = [this](int colour) { ColourChosen(colour); };
}

void CColorFontPage::RebuildRows(std::vector<ColorFontRow> rows, int select) {
  rows_ = std::move(rows);
  pendingSelect_ = select;
  if (!shown) return;
  // Signals are blocked so that refilling the list does not run the row handler halfway; ShowRow
  // is called directly at the end instead.
  const QSignalBlocker block(list_);
  list_->clear();
  for (const ColorFontRow& row : rows_) list_->addItem(QString::fromStdString(row.name));
  ShowEveryRow();
  FillStyleCombo();
  const int count = static_cast<int>(rows_.size());
  // With 5 rows, a select of 7 falls back to row 0; with no rows the result is -1, which ShowRow
  // treats as nothing selected.
  const int chosen = count == 0 ? -1 : select >= 0 && select < count ? select : 0;
  list_->setCurrentRow(chosen);
  ShowRow(chosen);
}

void CColorFontPage::ShowEveryRow() {
  // A list sized by the layout alone stopped in the middle of a row, and the rows after it
  // were out of sight: it asks for room for all of them (a very long list for a whole
  // number of rows, and scrolls).
  constexpr int kMostRowsShown = 24;
  // Ten rows give a minimum height the layout may exceed; thirty rows fix the height at that of
  // the first 24.
  const int rows = std::min(list_->count(), kMostRowsShown);
  int height = 2 * list_->frameWidth();
  for (int row = 0; row < rows; ++row) height += list_->sizeHintForRow(row);
  if (list_->count() > kMostRowsShown) list_->setFixedHeight(height);  // taller would cut a row again
  else list_->setMinimumHeight(height);
}

void CColorFontPage::FillStyleCombo() {
  const QSignalBlocker block(styles_);
  styles_->clear();
  for (const std::string& item : TextStyleComboItems()) styles_->addItem(QString::fromStdString(item));
}

void CColorFontPage::OnInitDialog() {
  CFontPage::OnInitDialog();
  foundFonts_.clear();
  foundColours_.clear();
  for (const ColorFontRow& row : rows_) {
    // A colour-only row gets a default FontSpec as a filler, so both copies keep the same indexes
    // as rows_.
    foundFonts_.push_back(row.font ? *row.font : FontSpec{});
    foundColours_.push_back(row.Colour());
  }
  RebuildRows(rows_, pendingSelect_);
}

int CColorFontPage::SelectedRow() const { return shownRow_; }

void CColorFontPage::ShowRow(int row) {
  // Any index outside the rows becomes -1, which leaves the grid and the style combo disabled.
  shownRow_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
  fontEdited_ = false;
  const ColorFontRow* shownRow = shownRow_ >= 0 ? &rows_[static_cast<std::size_t>(shownRow_)] : nullptr;
  SetFont(shownRow ? shownRow->font : nullptr);
  colours_->setEnabled(shownRow != nullptr);
  styles_->setEnabled(shownRow && shownRow->font);
  {
    const QSignalBlocker block(styles_);
    styles_->setCurrentIndex(shownRow && shownRow->font ? FindMatchingTextStyle(*shownRow->font) : 0);
  }
  if (shownRow) {
    colours_->SetValue(shownRow->Colour());
    SetPreviewColor(shownRow->Colour());
  }
  RowSelected(shownRow_);
}

void CColorFontPage::StoreRows() {
  if (shownRow_ < 0 || !fontEdited_) return;
  if (FontSpec* font = rows_[static_cast<std::size_t>(shownRow_)].font) StoreFont(*font);
  fontEdited_ = false;
}

void CColorFontPage::StyleChosen(int item) {
  // Item 0 of the combo stands for no style, so item 3 means styles[2].
  if (shownRow_ < 0 || item <= 0) return;
  const std::vector<TextStyle>& styles = TextStyleList();
  if (item > static_cast<int>(styles.size())) return;
  const ColorFontRow& row = rows_[static_cast<std::size_t>(shownRow_)];
  if (row.font) *row.font = styles[static_cast<std::size_t>(item - 1)].font;
  else row.SetColour(styles[static_cast<std::size_t>(item - 1)].font.colour);
  // Showing the row again loads the style's font into the controls and clears fontEdited_, so
  // earlier unsaved edits cannot later overwrite the style.
  ShowRow(shownRow_);
  SetModified();
}

void CColorFontPage::ColourChosen(int colour) {
  if (shownRow_ < 0) return;
  // Pending edits go into the font first, so that the style match below compares the complete font
  // with its new colour.
  StoreRows();
  rows_[static_cast<std::size_t>(shownRow_)].SetColour(colour);
  SetPreviewColor(colour);
  {
    const ColorFontRow& row = rows_[static_cast<std::size_t>(shownRow_)];
    const QSignalBlocker block(styles_);
    styles_->setCurrentIndex(row.font ? FindMatchingTextStyle(*row.font) : 0);
  }
  SetModified();
}

void CColorFontPage::OnOK() { StoreRows(); }

void CColorFontPage::OnCancel() {
  for (std::size_t i = 0; i < rows_.size() && i < foundFonts_.size(); ++i) {
    // A font is restored whole, its colour included; foundColours_ serves the rows without a font.
    if (rows_[i].font) *rows_[i].font = foundFonts_[i];
    else rows_[i].SetColour(foundColours_[i]);
  }
}

}  // namespace qv
