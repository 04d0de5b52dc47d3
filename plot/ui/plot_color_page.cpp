// The Colors, Fonts, and Lines page of the plot properties sheet.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/key_writers.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/font_conversions.h"
#include "platform/qt_text.h"
#include "plot/g2d_doc.h"
#include "plot/ui/plot_color_defaults.h"
#include "plot/ui/plot_color_sample.h"
#include "plot/ui/plot_properties_pages.h"
#include "plot/ui/plot_properties_sheet.h"

namespace qv {
namespace {

// The 64 palette buttons take the ids from 19800 to 19863, in the order of the colour table.
constexpr int kFirstColorButton = 19800;
constexpr int kFaceCombo = 1664, kSizeCombo = 1665;
// The order is fixed by use: FontOfLine and ColorOfLine pick their fields by row number. A name
// inserted here shifts the constants below and the numbered cases in ColorOfLine.
const char* const kFixedLines[] = {"General Text", "Grid", "Graph Background", "Baseline Color", "Window Background",
                                   "Select", "Select Box", "Tracker", "Select Color Primary", "Select Color Secondary",
                                   "Data Point Labels"};
// kPlotAll is also the number of fixed lines (rows 0 to 10), and RefreshCurveList relies on that
// when it removes everything from this row on.
constexpr int kGeneralText = 0, kGridLine = 1, kTracker = 7, kDataPointLabels = 10, kPlotAll = 11;

// Font heights are kept as negative pixel heights; the page shows points.
int PointsOf(const FontSpec& font) {
  // A positive height is taken as points already, and zero reads as 10 points.
  if (font.height >= 0) return font.height ? font.height : 10;
  // At 96 dpi a height of -13 gives 13 * 72 / 96 = 9.75, shown as 10 points.
  return static_cast<int>(std::lround(-font.height * 72.0 / ScreenDpiY()));
}
std::int16_t HeightOfPoints(int points) {
  // The inverse of PointsOf, rounded to whole pixels: 10 points at 96 dpi are 13.33 pixels, stored
  // as -13, which PointsOf shows as 10 again.
  return static_cast<std::int16_t>(-std::lround(points * ScreenDpiY() / 72.0));
}

}  // namespace

// The page keeps a reference to the sheet's data and writes each choice straight into
// `data_.working`, so the data must outlive the page.
CG2DColorPage::CG2DColorPage(PlotSheetData& data) : CPropertyPage2(15682, "Colors, Fonts, and Lines"), data_(data) {
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  objects_ = new QListWidget(this);
  SetControlId(objects_, 20201);
  for (const char* name : kFixedLines) objects_->addItem(name);
  if (!data_.working.panels.empty()) objects_->addItem("Plot All");
  for (const PanelProperties& c : data_.working.panels) objects_->addItem(Utf8(c.yText));
  left->addWidget(objects_);
  sample_ = new PlotColorSample(data_, this);
  SetControlId(sample_, 1006);
  left->addWidget(sample_);
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* palette = new QGroupBox("Color", this);
  SetControlId(palette, 20200);
  auto* grid = new QGridLayout(palette);
  grid->setSpacing(2);
  for (int i = 0; i < 64; ++i) {
    auto* button = new QPushButton(palette);
    SetControlId(button, kFirstColorButton + i);
    button->setFixedSize(18, 18);
    button->setFlat(true);
    button->setAutoFillBackground(true);
    QPalette colors = button->palette();
    colors.setColor(QPalette::Button, ColorTable::Get().Color(i));
    button->setPalette(colors);
    button->setStyleSheet(QString("background-color: %1; border: 1px solid gray;").arg(ColorTable::Get().Color(i).name()));
    // Eight buttons to a row: colour 19 lands in row 2, column 3.
    grid->addWidget(button, i / 8, i % 8);
    connect(button, &QPushButton::clicked, this, [this, i] { ColorChosen(i); });
  }
  right->addWidget(palette);
  auto* lines = new QGridLayout;
  width_ = new QComboBox(this);
  SetControlId(width_, 20205);
  // Width w sits at index w - 1. The handler below adds the 1 back and ShowObject takes it off.
  for (int w = 1; w <= 7; ++w) width_->addItem(QString::number(w));
  pattern_ = new QComboBox(this);
  SetControlId(pattern_, 15684);
  const char* patterns[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Long Dash", "Short Dash",
                            "Sparse Dot", "Dense Dot", "Long Dash Dot", "Double Dot"};
  // The index in this list is the stored pattern number, 0 to 10, so the order must not change,
  // and a new entry also needs the clamps in ShowObject raised.
  for (const char* p : patterns) pattern_->addItem(p);
  lines->addWidget(new QLabel("Width", this), 0, 0);
  lines->addWidget(width_, 0, 1);
  lines->addWidget(new QLabel("Pattern", this), 1, 0);
  lines->addWidget(pattern_, 1, 1);
  // How a curve shows its points and its branches.
  pointStyle_ = new QComboBox(this);
  SetControlId(pointStyle_, 15685);
  for (int code = 0; code < 4; ++code) pointStyle_->addItem(PointStyleName(code));
  curveStyle_ = new QComboBox(this);
  SetControlId(curveStyle_, 15688);
  for (int code = 0; code < 2; ++code) curveStyle_->addItem(CurveStyleName(code));
  rainbow_ = new QCheckBox("Rainbow", this);
  SetControlId(rainbow_, 20206);
  rainbow_->setToolTip("Each branch of a stepped, temperature or Monte Carlo family in a colour of its own.");
  lines->addWidget(new QLabel("Point Style", this), 4, 0);
  lines->addWidget(pointStyle_, 4, 1);
  lines->addWidget(new QLabel("Curve Style", this), 5, 0);
  lines->addWidget(curveStyle_, 5, 1);
  lines->addWidget(rainbow_, 6, 1);
  face_ = new QFontComboBox(this);
  SetControlId(face_, kFaceCombo);
  size_ = new QComboBox(this);
  size_->setEditable(true);
  SetControlId(size_, kSizeCombo);
  for (int s : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36}) size_->addItem(QString::number(s));
  lines->addWidget(new QLabel("Font", this), 2, 0);
  lines->addWidget(face_, 2, 1);
  lines->addWidget(new QLabel("Size", this), 3, 0);
  lines->addWidget(size_, 3, 1);
  right->addLayout(lines);
  auto* defaults = new QHBoxLayout;
  for (const auto& [id, text] : {std::pair{kCommandLoadDefaults, "Default"}, std::pair{kCommandSaveAsDefaults, "Set Default"}}) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    SetControlId(button, id);
    // Only kinds whose new windows take colour defaults have them.
    std::array<CurveStyle, kDefaultCurveStyleCount> curves{};
    WindowProperties probe;
    // The defaults are loaded into throwaway values, because only the return value is wanted: it
    // tells whether this kind of window has any. The pointer is tested first, as it is null until
    // an access is installed.
    button->setEnabled(PlotColorDefaults().load && PlotColorDefaults().load(data_.windowKind, probe, curves));
    // `id = id` makes a plain copy of the structured binding, which lambdas could not capture
    // directly before C++20.
    connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
    defaults->addWidget(button);
  }
  defaults->addStretch();
  right->addLayout(defaults);
  right->addStretch();
  layout->addLayout(right);

  connect(objects_, &QListWidget::currentRowChanged, this, [this](int line) {
    // `filling_` is set while code changes the controls, so that such changes are not taken for
    // the user's.
    if (filling_ || line < 0) return;
    // Only a curve's row moves the sheet's selected curve; on a fixed line or "Plot All" the last
    // one is remembered.
    if (line >= FirstCurveLine()) data_.selected = CurveOfLine(line);
    ShowObject();
  });
  // `activated` is sent only when the user picks an item, so the setCurrentIndex calls in
  // ShowObject do not come back here as edits.
  connect(width_, &QComboBox::activated, this, [this](int index) { WidthChosen(index + 1); });
  connect(pointStyle_, &QComboBox::activated, this, [this](int index) { CurveStyleChosen(&CurveStyle::pointStyle, index); });
  connect(curveStyle_, &QComboBox::activated, this, [this](int index) { CurveStyleChosen(&CurveStyle::curveStyle, index); });
  connect(rainbow_, &QCheckBox::clicked, this, [this](bool on) { CurveStyleChosen(&CurveStyle::rainbow, on ? 1 : 0); });
  connect(pattern_, &QComboBox::activated, this, [this](int index) { PatternChosen(index); });
  // Unlike `activated`, these two signals are also sent when code sets the value, which is why
  // FontChosen must test `filling_`.
  connect(face_, &QFontComboBox::currentFontChanged, this, [this] { FontChosen(); });
  connect(size_, &QComboBox::currentTextChanged, this, [this] { FontChosen(); });
}

void CG2DColorPage::OnInitDialog() {
  filling_ = true;
  // The row is set with the handler muted and ShowObject is then called once by hand, which also
  // covers the case where the row does not change.
  objects_->setCurrentRow(data_.working.panels.empty() ? 0 : FirstCurveLine() + data_.selected);
  filling_ = false;
  ShowObject();
  CPropertyPage2::OnInitDialog();
}

void CG2DColorPage::LoadDefaults() {
  std::array<CurveStyle, kDefaultCurveStyleCount> curves{};
  // The window's colours are loaded directly into the working copy, while the curve styles go
  // through a local array and are handed out below.
  if (!PlotColorDefaults().load || !PlotColorDefaults().load(data_.windowKind, data_.working.window, curves)) return;
  // The ten styles repeat when there are more curves: the curve at index 11 gets style 1.
  for (std::size_t i = 0; i < data_.working.panels.size(); ++i)
    data_.working.panels[i].style = curves[i % curves.size()];
  SetModified();
  ShowObject();
}

void CG2DColorPage::SaveAsDefaults() {
  if (!PlotColorDefaults().store) return;
  std::array<CurveStyle, kDefaultCurveStyleCount> curves{};
  WindowProperties ignored;
  // The stored styles are read first, so the array holds proper values beyond the curves of this
  // window. With three curves, entries 0 to 2 are replaced and 3 to 9 stay as loaded.
  if (PlotColorDefaults().load) PlotColorDefaults().load(data_.windowKind, ignored, curves);
  const int count = std::min(static_cast<int>(data_.working.panels.size()), kDefaultCurveStyleCount);
  for (int i = 0; i < count; ++i) curves[static_cast<std::size_t>(i)] = data_.working.panels[static_cast<std::size_t>(i)].style;
  // The working copy itself is unchanged, so the page is not marked modified.
  PlotColorDefaults().store(data_.windowKind, data_.working.window, curves, count);
}

void CG2DColorPage::RefreshCurveList() {
  // Removing rows can move the current row, and without this flag the handler would overwrite
  // `data_.selected` halfway through.
  filling_ = true;
  // The fixed lines stay; "Plot All" and the curves are listed again.
  while (objects_->count() > kPlotAll) delete objects_->takeItem(objects_->count() - 1);
  if (!data_.working.panels.empty()) objects_->addItem("Plot All");
  for (const PanelProperties& c : data_.working.panels) objects_->addItem(Utf8(c.yText));
  // Keeps the selection inside a list that may have shrunk: 5 becomes 2 when three curves are
  // left. The inner max makes the upper bound 0 for an empty list, since clamp needs a bound not
  // below the lower one.
  data_.selected = std::clamp(data_.selected, 0, std::max(static_cast<int>(data_.working.panels.size()) - 1, 0));
  objects_->setCurrentRow(data_.working.panels.empty() ? 0 : FirstCurveLine() + data_.selected);
  filling_ = false;
  ShowObject();
}

// Null means the line has no font; ShowObject, ColorChosen and FontChosen use that to tell text
// lines from the others.
FontSpec* CG2DColorPage::FontOfLine(int line) {
  WindowProperties& w = data_.working.window;
  switch (line) {
    case kGeneralText: return &w.textFont;
    case kTracker: return &w.trackerFont;
    case kDataPointLabels: return &w.dataPointFont;
    default: return nullptr;
  }
}

int* CG2DColorPage::ColorOfLine(int line) {
  WindowProperties& w = data_.working.window;
  if (FontOfLine(line)) return nullptr;  // a text element's colour is its font's
  switch (line) {
    case kGridLine: return &w.colors.gridColor;
    case 2: return &w.colors.backgroundColor;
    case 3: return &w.colors.baselineColor;
    case 4: return &w.windowBackground;
    case 5: return &w.selectColor;
    case 6: return &w.selectBoxColor;
    case 8: return &w.cursorColorPrimary;
    case 9: return &w.cursorColorSecondary;
    default: break;
  }
  // The bounds are checked before the index is used. The pointer leads into the panels vector, so
  // it must be used at once and not kept across a change of the list.
  const int curve = CurveOfLine(line);
  if (line >= FirstCurveLine() && curve < static_cast<int>(data_.working.panels.size()))
    return &data_.working.panels[static_cast<std::size_t>(curve)].style.lineColor;
  return nullptr;
}

void CG2DColorPage::ShowObject() {
  // Held until the end of the method, because setting the font face and size below sends the
  // signals that lead to FontChosen.
  filling_ = true;
  const int line = objects_->currentRow();
  const bool curve = line >= FirstCurveLine();
  const bool lines = curve || line == kPlotAll || line == kGridLine;
  width_->setEnabled(lines);
  pattern_->setEnabled(lines);
  const WindowProperties& w = data_.working.window;
  // "Plot All" shows the style of the first curve in place of them all; the other fixed lines give
  // -1 and show no curve style.
  const int shown = line == kPlotAll ? 0 : curve ? CurveOfLine(line) : -1;
  const bool styled = shown >= 0 && shown < static_cast<int>(data_.working.panels.size());
  pointStyle_->setEnabled(styled);
  // "Plot All" keeps this enabled even if the first curve is digital, since CurveStyleChosen
  // passes over the digital ones one by one.
  curveStyle_->setEnabled(styled && (line == kPlotAll || !IsDigitalCurve(shown)));
  rainbow_->setEnabled(styled && data_.windowKind == 5);  // 2D analysis windows colour their branches
  // Cleared first, so a line without a curve style does not show the tick of the curve seen before
  // it.
  rainbow_->setChecked(false);
  if (styled) {
    const CurveStyle& s = data_.working.panels[static_cast<std::size_t>(shown)].style;
    // A stored value out of range is only shown as the nearest one, a width of 9 as 7 at index 6;
    // the stored width stays until the user picks another.
    width_->setCurrentIndex(std::clamp(s.lineWidth, 1, 7) - 1);
    pattern_->setCurrentIndex(std::clamp(s.linePattern, 0, 10));
    pointStyle_->setCurrentIndex(std::clamp(s.pointStyle, 0, 3));
    curveStyle_->setCurrentIndex(std::clamp(s.curveStyle, 0, 1));
    rainbow_->setChecked(s.rainbow != 0);
  } else if (line == kGridLine) {
    width_->setCurrentIndex(std::clamp(w.colors.gridWidth, 1, 7) - 1);
    pattern_->setCurrentIndex(std::clamp(w.colors.gridPenStyle, 0, 10));
  }
  const FontSpec* font = FontOfLine(line);
  face_->setEnabled(font != nullptr);
  size_->setEnabled(font != nullptr);
  if (font) {
    const std::vector<std::string>& faces = FontFaceTable();
    // The face index is checked against the table, and an empty name is skipped, which leaves the
    // face box as it was.
    if (font->faceIndex < faces.size() && !faces[font->faceIndex].empty())
      face_->setCurrentFont(QFont(Utf8(faces[font->faceIndex])));
    size_->setEditText(QString::number(PointsOf(*font)));
  }
  // The sample draws one curve, and falls back to the first when the line is not a curve's.
  static_cast<PlotColorSample*>(sample_)->curve = shown >= 0 ? shown : 0;
  sample_->updateGeometry();
  sample_->update();
  filling_ = false;
}

void CG2DColorPage::ColorChosen(int index) {
  const int line = objects_->currentRow();
  if (line == kPlotAll) {
    // -1 is passed in place of a single curve's index.
    SetCurveColor(data_.working, -1, index);
  } else if (FontSpec* font = FontOfLine(line)) {
    // The cast loses nothing, as the palette's indexes end at 63.
    font->colour = static_cast<std::uint8_t>(index);
  } else if (int* colour = ColorOfLine(line)) {
    *colour = index;
  } else {
    // With no line chosen nothing was written, so the page must not be marked modified.
    return;
  }
  SetModified();
  sample_->update();
}

void CG2DColorPage::WidthChosen(int width) {
  const int line = objects_->currentRow();
  if (line == kGridLine) data_.working.window.colors.gridWidth = width;
  // One loop serves both cases: "Plot All" matches every curve, a curve's own line just that one.
  for (int i = 0; i < static_cast<int>(data_.working.panels.size()); ++i)
    if (line == kPlotAll || CurveOfLine(line) == i) data_.working.panels[static_cast<std::size_t>(i)].style.lineWidth = width;
  SetModified();
  sample_->update();
}

bool CG2DColorPage::IsDigitalCurve(int curve) const {
  // An index outside the document's panels counts as not digital.
  return curve >= 0 && curve < data_.doc->PanelCount() && data_.doc->Panel(curve).digital;
}

// The member pointer says which field to write, so the point style, curve style and rainbow
// controls share this loop.
void CG2DColorPage::CurveStyleChosen(int CurveStyle::*field, int value) {
  if (filling_) return;
  const int line = objects_->currentRow();
  bool changed = false;
  for (int i = 0; i < static_cast<int>(data_.working.panels.size()); ++i) {
    if (line != kPlotAll && CurveOfLine(line) != i) continue;
    // A digital curve has no stick form.
    if (field == &CurveStyle::curveStyle && IsDigitalCurve(i)) continue;
    int& stored = data_.working.panels[static_cast<std::size_t>(i)].style.*field;
    // Collects over all the curves touched, so picking the value they already have does not mark
    // the page modified.
    changed = changed || stored != value;
    stored = value;
  }
  if (changed) SetModified();
  sample_->update();
}

void CG2DColorPage::PatternChosen(int pattern) {
  const int line = objects_->currentRow();
  // The list index is stored unchanged, here for the grid's pen and below for the curves.
  if (line == kGridLine) data_.working.window.colors.gridPenStyle = pattern;
  for (int i = 0; i < static_cast<int>(data_.working.panels.size()); ++i)
    if (line == kPlotAll || CurveOfLine(line) == i) data_.working.panels[static_cast<std::size_t>(i)].style.linePattern = pattern;
  SetModified();
  sample_->update();
}

void CG2DColorPage::FontChosen() {
  if (filling_) return;
  FontSpec* font = FontOfLine(objects_->currentRow());
  if (!font) return;
  const int points = size_->currentText().toInt();
  FontSpec changed = *font;
  // The change is built on a copy of the font, so its colour and other fields carry over. A face
  // that is not in the table yet is added to it.
  changed.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(face_->currentFont().family().toStdString()));
  // This runs on every keystroke in the size box. Empty or unreadable text converts to 0 and is
  // ignored, as is anything from 200 up, so the old height stays while the user types.
  if (points > 0 && points < 200) changed.height = HeightOfPoints(points);
  // Compared after rounding to pixels, so a size that gives the same height and face is no change.
  if (changed == *font) return;
  *font = changed;
  SetModified();
  sample_->updateGeometry();  // its margins follow the general text font
  sample_->update();
}

}  // namespace qv
