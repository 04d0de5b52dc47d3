/*
 * Lets the user edit one font through face, style, size and effect controls, with a live sample.
 * SetFont keeps a pointer to the caller's font and a copy of it; ShowSpec loads the controls from
 * the copy, and ChosenFont turns the controls back into a logical font. The sample calls
 * ChosenFont each time it paints, so a repaint is enough to show a change. The caller's font is
 * written only by OnOK, through StoreFont, and by OnCancel, which puts the copy back.
 */
#include "app/ui/font_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/font_conversions.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Style list items: their text and the bold and italic bits.
const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};

// The sample text in the page's font, centred on white.
class FontSample : public QWidget {
 public:
  FontSample(const CFontPage& page, QWidget* parent) : QWidget(parent), page_(page) { setMinimumSize(220, 60); }
  int colour = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ColorTable::Get().Color(15));
    painter.setPen(QColor(Qt::gray));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // SetFont disables the sample when there is no font, which leaves just the white frame.
    if (!isEnabled()) return;
    painter.setFont(QFontFromLogFont(page_.ChosenFont()));
    painter.setPen(ColorTable::Get().Color(colour));
    painter.drawText(rect(), Qt::AlignCenter, "AaBbYyZz123");
  }

 private:
  const CFontPage& page_;
};

}  // namespace

CFontPage::CFontPage(int templateId, std::string caption, bool effects)
    : CPropertyPage2(templateId, std::move(caption)), effects_(effects) {
  auto* column = new QVBoxLayout(this);
  fontBox_ = new QWidget(this);
  auto* grid = new QGridLayout(fontBox_);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* faceLabel = new QLabel("&Font:", fontBox_);
  auto* styleLabel = new QLabel("Font St&yle:", fontBox_);
  auto* sizeLabel = new QLabel("&Size:", fontBox_);
  grid->addWidget(faceLabel, 0, 0);
  grid->addWidget(styleLabel, 0, 1);
  grid->addWidget(sizeLabel, 0, 2);
  face_ = new QComboBox(fontBox_);
  face_->setEditable(true);
  face_->addItems(ProgramFaceNames());
  face_->lineEdit()->setMaxLength(32);
  style_ = new QComboBox(fontBox_);
  for (const char* s : kStyles) style_->addItem(s);
  size_ = new QComboBox(fontBox_);
  size_->setEditable(true);
  FillSizes();
  faceLabel->setBuddy(face_);
  styleLabel->setBuddy(style_);
  sizeLabel->setBuddy(size_);
  SetControlId(face_, kFontFaceCombo);
  SetControlId(style_, kFontStyleCombo);
  SetControlId(size_, kFontSizeCombo);
  grid->addWidget(face_, 1, 0);
  grid->addWidget(style_, 1, 1);
  grid->addWidget(size_, 1, 2);
  if (effects_) {
    strikeOut_ = new QCheckBox("Stri&keout", fontBox_);
    underline_ = new QCheckBox("&Underline", fontBox_);
    SetControlId(strikeOut_, kFontStrikeOutBox);
    SetControlId(underline_, kFontUnderlineBox);
    grid->addWidget(strikeOut_, 2, 0);
    grid->addWidget(underline_, 3, 0);
    // clicked is not sent by setChecked, so ShowSpec can load these two boxes without blocking
    // their signals.
    for (QCheckBox* box : {strikeOut_, underline_}) connect(box, &QCheckBox::clicked, this, [this] { FontChanged(); });
  }
  auto* sample = new FontSample(*this, fontBox_);
  sample_ = sample;
  SetControlId(sample_, kFontSample);
  grid->addWidget(sample_, 2, 1, 2, 2);
  column->addWidget(fontBox_);
  column->addStretch();
  // Connected after the lists are filled, so building the page does not count as an edit.
  connect(face_, &QComboBox::currentTextChanged, this, [this] { FontChanged(); });
  connect(style_, &QComboBox::currentIndexChanged, this, [this] { FontChanged(); });
  connect(size_, &QComboBox::currentTextChanged, this, [this] { FontChanged(); });
}

// The font behind the pointer must stay alive until another SetFont replaces it, since OnOK and
// OnCancel write through it. With null the controls go off and the earlier copy is left alone.
void CFontPage::SetFont(FontSpec* spec) {
  target_ = spec;
  if (spec) loaded_ = *spec;
  for (QWidget* w : std::initializer_list<QWidget*>{face_, style_, size_, sample_}) w->setEnabled(spec != nullptr);
  if (effects_) {
    strikeOut_->setEnabled(spec != nullptr);
    underline_->setEnabled(spec != nullptr);
  }
  ShowSpec();
}

void CFontPage::ShowSpec() {
  // Without the blockers, loading a font would run FontChanged and mark the page as modified.
  const QSignalBlocker a(face_), b(style_), c(size_);
  if (!target_) {
    size_->setCurrentText("");
    style_->setCurrentIndex(-1);
    sample_->update();
    return;
  }
  FontSpec working = loaded_;
  // Rotation is dropped from the working copy only; loaded_ keeps it for Cancel.
  working.style &= static_cast<std::uint8_t>(~(kFontRotate90 | kFontRotate270 | kFontRotate180));
  const LogFontRecord font = FontSpecToLogFont(working);
  const int index = face_->findText(QString::fromStdString(font.faceName), Qt::MatchFixedString);
  // The lookup ignores case. A face missing from the list is put in as typed text, so it is not
  // replaced by another face.
  if (index >= 0) face_->setCurrentIndex(index);
  else face_->setEditText(QString::fromStdString(font.faceName));
  // The list row is made of two bits, 1 for bold and 2 for italic: weight 700 with italic gives 1
  // + 2 = 3, "Bold Italic". ChosenFont reads the row back the same way.
  style_->setCurrentIndex((font.weight >= 700 ? 1 : 0) + (font.italic ? 2 : 0));
  size_->setCurrentText(QString::number(std::abs(FontHeightToPointSize(font.height))));
  if (effects_) {
    strikeOut_->setChecked(font.strikeOut != 0);
    underline_->setChecked(font.underline != 0);
  }
  sample_->update();
}

// Starts from the loaded font, so whatever has no control here keeps its value. No selected style
// (-1) counts as row 0, Regular.
LogFontRecord CFontPage::ChosenFont() const {
  LogFontRecord font = FontSpecToLogFont(loaded_);
  font.faceName = face_->currentText().trimmed().left(32).toStdString();
  const int style = std::max(style_->currentIndex(), 0);
  font.weight = style & 1 ? 700 : 400;
  font.italic = style & 2 ? 1 : 0;
  bool ok = false;
  const int points = size_->currentText().trimmed().toInt(&ok);
  // Text that is not a positive whole number, such as "abc" or "0", leaves the loaded height in
  // place.
  if (ok && points > 0) font.height = PointSizeToFontHeight(points);
  font.height = std::clamp(font.height, -96, 72);
  // Without effects the boxes do not exist, so effects_ must be tested before the pointers are
  // used; both effects then come out as 0.
  font.underline = effects_ && underline_->isChecked() ? 1 : 0;
  font.strikeOut = effects_ && strikeOut_->isChecked() ? 1 : 0;
  font.escapement = font.orientation = 0;
  return font;
}

void CFontPage::StoreFont(FontSpec& spec) const {
  // Rotation and colour are taken before the conversion and put back after it, because ChosenFont
  // sets the angles to 0 and has no control for colour.
  const std::uint8_t rotation = spec.style & (kFontRotate90 | kFontRotate270 | kFontRotate180);
  const std::uint8_t colour = spec.colour;
  LogFontToFontSpec(spec, ChosenFont());
  spec.style = static_cast<std::uint8_t>((spec.style & ~(kFontRotate90 | kFontRotate270 | kFontRotate180)) | rotation);
  spec.colour = colour;
}

// The typed face survives the clearing of the list, but with a font set ShowSpec then reloads the
// controls from loaded_, so edits not yet stored disappear from them.
void CFontPage::ListFixedPitchFacesOnly() {
  const QSignalBlocker block(face_);
  const QString shown = face_->currentText();
  face_->clear();
  for (const QString& name : ProgramFaceNames())
    if (ProgramFaceOf(name.toStdString()) == ProgramFace::kMono) face_->addItem(name);
  face_->setEditText(shown);
  ShowSpec();
}

void CFontPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  // Loads the font again as the page opens, so Cancel goes back to its value at this moment even
  // if it changed after the first SetFont.
  SetFont(target_);
}

void CFontPage::OnOK() {
  if (target_) StoreFont(*target_);
}

void CFontPage::OnCancel() {
  if (target_) *target_ = loaded_;
}

// Affects the sample alone; StoreFont keeps the colour already in the font. The cast holds because
// the constructor makes sample_ a FontSample.
void CFontPage::SetPreviewColor(int colorIndex) {
  static_cast<FontSample*>(sample_)->colour = colorIndex;
  sample_->update();
}

void CFontPage::FontChanged() {
  sample_->update();
  SetModified();
  FontEdited();
}

void CFontPage::FillSizes() {
  // Clearing the list empties the box, so the text is saved and restored; a size outside the list,
  // such as 13, survives.
  const QSignalBlocker block(size_);
  const QString current = size_->currentText();
  size_->clear();
  for (int s : kSizes) size_->addItem(QString::number(s));
  size_->setCurrentText(current);
}

}  // namespace qv
