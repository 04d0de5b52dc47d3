/*
 * Edits a text on the schematic's grid, or collects the values for new ones, in a property sheet
 * whose pages share one values record. Each page loads its controls from that record in
 * OnInitDialog and writes its own part back in OnOK. For an existing text, Apply copies the record
 * into the drawing at once, and EditGridText takes that back on Cancel. For a new text nothing
 * reaches the drawing until AddGridTextAt has seen OK.
 */
#include "editor/ui/grid_text_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "core/font_records.h"
#include "core/key_writers.h"
#include "core/report_message.h"
#include "editor/editor_settings.h"
#include "circuit/selection_ops.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_chooser.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/font_conversions.h"

namespace qv {
namespace {

// All sheets opened here, for flags and texts alike, share this one position, as its address goes
// to the base class.
PointValue g_sheetPosition{-1, -1};
// The turn bits share the style byte with bold, italic and the like, so they are masked out or
// kept as a group.
constexpr std::uint8_t kOrientationBits = kFontRotate90 | kFontRotate270 | kFontRotate180;
// In the order of the Orientation page's buttons: Normal, Up, Down, Upside Down.
constexpr std::uint8_t kOrientations[4] = {0, kFontRotate90, kFontRotate270, kFontRotate180};

// Heights of 0 and above are points; below 0, pixels of the screen.
int PointsOf(const FontSpec& font) {
  // A height of 0 counts as 10 points.
  if (font.height >= 0) return font.height ? font.height : 10;
  // At 96 dpi a height of -16 gives 16 * 72 / 96 = 12 points.
  return static_cast<int>(std::lround(-font.height * 72.0 / ScreenDpiY()));
}

}  // namespace

// A null text means that a new one is being made; the sheet then has no record to write to until
// it closes.
CGridTextSheet::CGridTextSheet(CCirView& view, GridTextRecord* text, bool flagMode)
    : CPropertySheet2(flagMode ? "Flag" : "Grid Text", &g_sheetPosition, &view), view_(view), text_(text) {
  setObjectName("GridTextSheet");
  // The values are filled before any page is added, since the pages read them through the sheet.
  values = text ? ValuesOfGridText(*text) : NewGridTextValues(view.Doc());
  AddPage(new CTextPage(*this));
  AddPage(new CTextColorPage(*this));
  AddPage(new COrientationPage(*this));
  AddPage(new CTextFontPage(*this));
  if (!text) {
    // Apply has nothing to act on while the text does not exist yet.
    if (QPushButton* apply = Button(kIdApply)) apply->hide();
    // Stepping repeats a text as it is placed, so it is offered for new texts only, and not for
    // flags.
    if (!flagMode) {
      AddPage(new CStepPage(*this));
      hasStepping = true;
    }
  }
}

void CGridTextSheet::ApplyAllPages() {
  // The base class call comes first, so that the pages' edits are in values before they are copied
  // to the text.
  CPropertySheet2::ApplyAllPages();
  if (!text_) return;
  ApplyToGridText(view_.Doc(), *text_, values, recordUndo_);
  // Later applies from the same sheet record no further undo step, so one undo goes back past all
  // of them.
  recordUndo_ = false;
  view_.UpdateView(0);
}

// ---- Text ----
CTextPage::CTextPage(CGridTextSheet& sheet) : CPropertyPage2(18200, "Text"), sheet_(sheet) {
  auto* layout = new QVBoxLayout(this);
  edit = new QPlainTextEdit(this);
  edit->setObjectName("Text");
  SetControlId(edit, 115);
  layout->addWidget(edit);
  connect(edit, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
}

void CTextPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  edit->setPlainText(QString::fromLatin1(sheet_.values.text.c_str()));
  // setPlainText raises textChanged, which marks the page as modified; loading is not an edit, so
  // the mark is cleared.
  SetModified(false);
}

// The edit box shows the text in its font (never turned) and colours.
void CTextPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // Works on a copy: clearing the turn bits in the shared font would lose the orientation. Since
  // this runs at each showing, the box follows what the other pages have stored.
  FontSpec font = sheet_.values.font;
  font.style &= static_cast<std::uint8_t>(~kOrientationBits);
  edit->setFont(CreateFontFromSpec(font));
  ColorTable& colors = ColorTable::Get();
  // A text without a fill has no colour of its own to paint, so the box takes table entry 15.
  const int fill = sheet_.values.fillColour == kColorNone ? 15 : sheet_.values.fillColour;
  edit->setStyleSheet(QString("QPlainTextEdit { color: %1; background-color: %2; }")
                          .arg(colors.Color(sheet_.values.font.colour).name(), colors.Color(fill).name()));
}

void CTextPage::OnOK() {
  // Line ends at the end are dropped and those inside are kept: a text "R1" followed by two empty
  // lines is stored as "R1", and one of line ends alone becomes empty.
  std::string text = edit->toPlainText().toLatin1().toStdString();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  sheet_.values.text = text;
}

// ---- Patterns ----
CTextColorPage::CTextColorPage(CGridTextSheet& sheet) : CPropertyPage2(18201, "Patterns"), sheet_(sheet) {
  auto* layout = new QHBoxLayout(this);
  // The last parameter is a reference to the member pointer, so each call fills in one of the
  // page's choosers. Border and fill may be set to none, the text colour may not.
  const auto chooser = [&](const char* title, int firstId, bool none, ColorChooser*& out) {
    auto* box = new QGroupBox(title, this);
    auto* boxLayout = new QVBoxLayout(box);
    out = new ColorChooser(firstId, none, box);
    out->setObjectName(title);
    out->changed = [this](int) { SetModified(); };
    boxLayout->addWidget(out);
    layout->addWidget(box);
  };
  chooser("Text", 19800, false, text);
  chooser("Border", 19865, true, border);
  chooser("Fill", 19930, true, fill);
  auto* weightBox = new QFormLayout;
  weight = new QComboBox(this);
  weight->setObjectName("Weight");
  SetControlId(weight, 18202);
  for (int w = 1; w <= 10; ++w) weight->addItem(QString::number(w));
  weightBox->addRow("&Weight", weight);
  layout->addLayout(weightBox);
  // activated is raised by the user's choice only, so setting the index in OnInitDialog does not
  // mark the page.
  connect(weight, &QComboBox::activated, this, [this] { SetModified(); });
}

void CTextColorPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  text->SetValue(sheet_.values.font.colour);
  border->SetValue(sheet_.values.borderColour);
  fill->SetValue(sheet_.values.fillColour);
  // Weights 1 to 10 sit at indexes 0 to 9. A weight outside the range shows as the nearest end, 0
  // as 1 and 14 as 10, and OnOK then stores that.
  weight->setCurrentIndex(std::clamp(sheet_.values.weight, 1, 10) - 1);
}

void CTextColorPage::OnOK() {
  sheet_.values.font.colour = static_cast<std::uint8_t>(text->Value());
  sheet_.values.borderColour = border->Value();
  sheet_.values.fillColour = fill->Value();
  sheet_.values.weight = weight->currentIndex() + 1;
}

// ---- Orientation ----
COrientationPage::COrientationPage(CGridTextSheet& sheet) : CPropertyPage2(18203, "Orientation"), sheet_(sheet) {
  auto* layout = new QVBoxLayout(this);
  const char* names[4] = {"Normal", "Up", "Down", "Upside Down"};
  for (int i = 0; i < 4; ++i) {
    buttons[i] = new QRadioButton(names[i], this);
    buttons[i]->setObjectName(QString(names[i]).remove(' '));
    SetControlId(buttons[i], 18204 + i);
    layout->addWidget(buttons[i]);
    // clicked is not raised by setChecked, so loading the page leaves it unmodified.
    connect(buttons[i], &QRadioButton::clicked, this, [this] { SetModified(); });
  }
  layout->addStretch(1);
}

void COrientationPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  const std::uint8_t style = sheet_.values.font.style;
  // If several turn bits are set, the first in this order wins. The number indexes both buttons
  // and kOrientations.
  const int checked = style & kFontRotate90 ? 1 : style & kFontRotate270 ? 2 : style & kFontRotate180 ? 3 : 0;
  buttons[checked]->setChecked(true);
}

void COrientationPage::OnOK() {
  std::uint8_t& style = sheet_.values.font.style;
  // Only the turn bits are replaced. The Font page in turn keeps these bits, so the two pages can
  // store in either order.
  style &= static_cast<std::uint8_t>(~kOrientationBits);
  for (int i = 0; i < 4; ++i)
    if (buttons[i]->isChecked()) style |= kOrientations[i];
}

// ---- Font ----
CTextFontPage::CTextFontPage(CGridTextSheet& sheet) : CPropertyPage2(15686, "Font"), sheet_(sheet) {
  auto* form = new QFormLayout(this);
  face = new QFontComboBox(this);
  face->setObjectName("Face");
  size = new QSpinBox(this);
  size->setObjectName("Size");
  size->setRange(4, 96);
  form->addRow("Face", face);
  form->addRow("Size", size);
  bold = new QCheckBox("Bold", this);
  italic = new QCheckBox("Italic", this);
  underline = new QCheckBox("Underline", this);
  strikeOut = new QCheckBox("Strike Out", this);
  for (QCheckBox* box : {bold, italic, underline, strikeOut}) {
    box->setObjectName(box->text().remove(' '));
    form->addRow(box);
    connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
  }
  // Unlike clicked, these two signals are also raised when OnInitDialog sets the values, which is
  // why it ends by clearing the modified mark.
  connect(face, &QFontComboBox::currentFontChanged, this, [this] { SetModified(); });
  connect(size, &QSpinBox::valueChanged, this, [this] { SetModified(); });
}

void CTextFontPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  const FontSpec& f = sheet_.values.font;
  face->setCurrentFont(CreateFontFromSpec(f));
  // The spin box limits the size to 4 to 96 points, so a font outside that range shows the nearest
  // limit.
  size->setValue(PointsOf(f));
  bold->setChecked(f.style & kFontBold);
  italic->setChecked(f.style & kFontItalic);
  underline->setChecked(f.style & kFontUnderline);
  strikeOut->setChecked(f.style & kFontStrikeOut);
  SetModified(false);
}

void CTextFontPage::OnOK() {
  FontSpec& f = sheet_.values.font;
  // The font record holds an index into the face table, so a family that is not listed yet is
  // added to it.
  f.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(face->currentFont().family().toStdString()));
  const int points = size->value();
  // The sign, and with it the unit, of the old height is kept: 12 points stay 12 in a font
  // measured in points, and become -16 at 96 dpi in one measured in pixels.
  f.height = f.height >= 0 ? static_cast<std::int16_t>(points)
                           : static_cast<std::int16_t>(-std::lround(points * ScreenDpiY() / 72.0));
  // Starts from the turn bits alone, so a style box that was unticked really clears its bit.
  std::uint8_t style = f.style & static_cast<std::uint8_t>(kOrientationBits);
  if (bold->isChecked()) style |= kFontBold;
  if (italic->isChecked()) style |= kFontItalic;
  if (underline->isChecked()) style |= kFontUnderline;
  if (strikeOut->isChecked()) style |= kFontStrikeOut;
  f.style = style;
}

// ---- Stepping ----
CStepPage::CStepPage(CGridTextSheet& sheet) : CPropertyPage2(18208, "Stepping"), sheet_(sheet) {
  auto* form = new QFormLayout(this);
  const auto field = [&](const char* label, int id, QLineEdit*& out) {
    out = new QLineEdit(this);
    out->setObjectName(QString(label).remove(' '));
    // This only restrains typing; SteppingIsValid makes the decision when the page is stored.
    out->setValidator(new QIntValidator(-100000, 100000, out));
    SetControlId(out, id);
    form->addRow(label, out);
  };
  field("Instances X", 18209, countX);
  field("Pitch X", 18210, pitchX);
  field("Instances Y", 18211, countY);
  field("Pitch Y", 18212, pitchY);
}

void CStepPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  const GridTextStepping& s = sheet_.stepping;
  countX->setText(QString::number(s.countX));
  pitchX->setText(QString::number(s.pitchX));
  countY->setText(QString::number(s.countY));
  pitchY->setText(QString::number(s.pitchY));
}

void CStepPage::OnOK() {
  // An empty field reads as 0.
  GridTextStepping s{countX->text().toInt(), pitchX->text().toInt(), countY->text().toInt(), pitchY->text().toInt()};
  if (!SteppingIsValid(s)) {
    ReportMessage("PE", static_cast<void*>(Sheet()), kMsgBadTextInstances);
    // A rejected entry sets the sheet's veto, brings this page to the front and returns before the
    // store, so sheet_.stepping keeps its previous values.
    Sheet()->okVeto = 1;
    // SetActivePage wants an index, so the page looks itself up in the sheet.
    for (int i = 0; i < Sheet()->PageCount(); ++i)
      if (Sheet()->Page(i) == this) Sheet()->SetActivePage(i);
    return;
  }
  sheet_.stepping = s;
}

// Returns true only if at least one text was made. The old selection is cleared and the view
// updated before the dialog opens, so a cancelled dialog still leaves nothing of those kinds
// selected.
bool AddGridTextAt(CCirView& view, int page, GridPoint at, bool flagMode) {
  CCirDoc& doc = view.Doc();
  SetSelection(doc.circuit, kSelectElements | kSelectGridTexts, false);
  view.UpdateView(0);
  CGridTextSheet sheet(view, nullptr, flagMode);
  if (sheet.DoModal() != kIdOk) return false;
  // In flag mode there was no Stepping page, so sheet.stepping still has its initial values here.
  const int made = AddGridTexts(doc, sheet.values, page, at, sheet.stepping, flagMode, EditorPrefs().nodeSnap);
  view.UpdateView(0);
  return made > 0;
}

void EditGridText(CCirView& view, GridTextRecord& text) {
  CGridTextSheet sheet(view, &text, (text.flags & kGridTextFlag) != 0);
  // Must be taken before the dialog runs, because Apply writes into the text itself.
  const GridTextValues before = ValuesOfGridText(text);
  const int result = sheet.DoModal();
  if (result == kIdOk) {
    // An undo step is asked for only if Apply was not used, as the first Apply has already dealt
    // with it.
    ApplyToGridText(view.Doc(), text, sheet.values, !sheet.applied);
  } else if (sheet.applied) {
    ApplyToGridText(view.Doc(), text, before, false);  // Cancel after Apply: as it was
  }
  view.UpdateView(0);
}

}  // namespace qv
