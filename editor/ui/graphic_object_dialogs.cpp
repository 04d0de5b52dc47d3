#include "editor/ui/graphic_object_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "circuit/cir_doc.h"
#include "editor/graphic_objects.h"
#include "circuit/ui/object_style_controls.h"
#include "perf/ui/font_page_maker.h"
#include "platform/color_chooser.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/dialog_ok_cancel.h"
#include "platform/draw_context.h"
#include "platform/font_conversions.h"

namespace qv {
namespace {

constexpr int kControlApplyBorderToText = 18822;
constexpr int kControlApplyFillToText = 18823;
constexpr int kControlSample = 18824;
constexpr int kControlTextColour = 19930;

// The dialog template and caption of an object type.
struct ChangeObjectTemplate {
  int id;
  const char* caption;
};
ChangeObjectTemplate TemplateOf(int type) {
  switch (type) {
    case kObjectLine: return {18806, "Line"};
    case kObjectEllipse: return {18807, "Ellipse"};
    case kObjectDiamond: return {18807, "Diamond"};
    case kObjectPie: return {18807, "Pie"};
    case kObjectRectangle: return {18803, "Rectangle"};
    case kObjectArc: return {18808, "Arc"};
    case kObjectLeftBracket: return {18808, "Left Brace"};
    case kObjectRightBracket: return {18808, "Right Brace"};
    case kObjectBothBrackets: return {18808, "Both Brace"};
    default: return {18808, GraphicObjectTypeName(type)};
  }
}

ObjectStyle StyleOfDefaults(const DrawStyle& s) {
  return ObjectStyle{s.width, s.pattern, s.color, s.fillColor, s.fillPattern, 0};
}

void StoreDefaults(DrawStyle& s, const ObjectStyle& style) {
  s.width = style.weight;
  s.pattern = style.linePattern;
  s.color = style.colour;
  s.fillColor = style.fillColour;
  s.fillPattern = style.fillPattern;
}

QPen SamplePen(const ObjectStyle& style) {
  // A border and fill both left to the document draw dashed in the default colour.
  int pattern = style.linePattern, colour = style.colour;
  if (style.colour == kDefaultColour && style.fillColour == kDefaultColour) pattern = 4, colour = 0;
  if (colour == kDefaultColour) return Qt::NoPen;
  QPen pen(ColorTable::Get().Color(colour), std::max<int>(1, style.weight));
  if (pattern > 0) {
    QList<qreal> dashes;
    for (int d : DashPattern(pattern, 1, false)) dashes << std::max(1, d);
    if (dashes.size() % 2) dashes << 1;
    pen.setDashPattern(dashes);
  }
  return pen;
}

QBrush SampleBrush(const ObjectStyle& style) {
  if (style.fillColour == kDefaultColour) return Qt::NoBrush;
  return QBrush(ColorTable::Get().Color(style.fillColour), HatchOfFillPattern(style.fillPattern));
}

}  // namespace

// ---- Change Object ----

CChangeObjectDlg::CChangeObjectDlg(QWidget* parent, const CircuitElement& object)
    : CDialog2(TemplateOf(object.objectType).id, static_cast<PointValue*>(nullptr), parent), object_(object) {
  setObjectName("ChangeObject");
  setWindowTitle(TemplateOf(object.objectType).caption);
  auto* layout = new QVBoxLayout(Body());
  const int type = object.objectType;
  controls_ = new ObjectStyleControls(Body(), layout, GraphicObjectTakesFill(type), type == kObjectLine,
                                      type == kObjectRectangle);
  AddOkCancelButtons(*this, layout);
}

CChangeObjectDlg::~CChangeObjectDlg() { delete controls_; }

void CChangeObjectDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const ObjectStyleEdit now = ObjectStyleOf(object_);
  controls_->Show(now.style, now.styleWord);
}

void CChangeObjectDlg::OnOK() {
  result.style = controls_->Style();
  result.styleWord = controls_->StyleWord();
  CDialog2::OnOK();
}

bool EditObjectProperties(QWidget* parent, CCirDoc& document, CircuitElement& object) {
  if (object.kind != kElementGraphic) return false;
  CChangeObjectDlg dialog(parent, object);
  if (dialog.DoModal() != kIdOk) return false;
  return ChangeObjectStyle(document, object, dialog.result);
}

// ---- Graphic Object Properties ----

CObjPropPage::CObjPropPage(CCirDoc& document) : CObjPropPage(document.styles) { doc_ = &document; }

CObjPropPage::CObjPropPage(SchematicStyles& styles)
    : CPropertyPage2(299, "Graphical Object"), styles_(styles), font_(styles.defaultObjectFont) {
  setObjectName("GraphicalObject");
  auto* layout = new QVBoxLayout(this);
  controls_ = new ObjectStyleControls(this, layout, true, false, false);
  controls_->changed = [this] {
    SetModified();
    DrawSample();
  };
  borderToText_ = new QCheckBox("Apply to Analysis Text", this);
  borderToText_->setObjectName("BorderToText");
  SetControlId(borderToText_, kControlApplyBorderToText);
  fillToText_ = new QCheckBox("Apply to Analysis Text", this);
  fillToText_->setObjectName("FillToText");
  SetControlId(fillToText_, kControlApplyFillToText);
  auto* checks = new QHBoxLayout;
  checks->addWidget(new QLabel("Border/Line:", this));
  checks->addWidget(borderToText_);
  checks->addWidget(new QLabel("Fill:", this));
  checks->addWidget(fillToText_);
  layout->addLayout(checks);
  BuildFontGroup(layout);
  sample_ = new QLabel(this);
  sample_->setObjectName("Sample");
  SetControlId(sample_, kControlSample);
  sample_->setFixedSize(240, 90);
  auto* row = new QHBoxLayout;
  row->addWidget(sample_);
  auto* defaults = new QPushButton("Default", this);
  defaults->setAutoDefault(false);
  SetControlId(defaults, kCommandLoadDefaults);
  connect(defaults, &QPushButton::clicked, this, [this] { OnCommand(kCommandLoadDefaults); });
  row->addWidget(defaults);
  layout->addLayout(row);
  for (QCheckBox* box : {borderToText_, fillToText_})
    connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
}

CObjPropPage::~CObjPropPage() { delete controls_; }

// The program's font page (face, style, size and sample) inside the page, and the text
// colour beside it. Without a font page from the program the group is left out.
void CObjPropPage::BuildFontGroup(QBoxLayout* layout) {
  fontPage_ = MakeFontPage(font_, true);
  if (!fontPage_) return;
  auto* group = new QGroupBox("Text", this);
  group->setObjectName("TextFont");
  auto* row = new QHBoxLayout(group);
  fontPage_->setParent(group);
  row->addWidget(fontPage_, 1);
  // The sample shows the font as it is being chosen: each change the user makes on the
  // font page is taken into the copy at once (the page's own loading changes nothing).
  auto fontEdited = [this] {
    if (fontPage_->IsModified()) fontPage_->OnOK();
    DrawSample();
  };
  for (QComboBox* list : fontPage_->findChildren<QComboBox*>())
    connect(list, &QComboBox::currentTextChanged, this, fontEdited);
  for (QCheckBox* box : fontPage_->findChildren<QCheckBox*>()) connect(box, &QCheckBox::clicked, this, fontEdited);
  textColour_ = new ColorChooser(kControlTextColour, false, group);
  textColour_->setObjectName("TextColor");
  textColour_->changed = [this](int) {
    SetModified();
    DrawSample();
  };
  row->addWidget(textColour_);
  layout->addWidget(group);
}

void CObjPropPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  saved_ = styles_;
  ShowValues();
}

void CObjPropPage::ShowValues() {
  controls_->Show(StyleOfDefaults(styles_.defaultObject), 0);
  borderToText_->setChecked(styles_.applyBorderToText != 0);
  fillToText_->setChecked(styles_.applyFillToText != 0);
  if (fontPage_) {
    // The font page reads the copy again when it is set up.
    font_ = styles_.defaultObjectFont;
    fontPage_->OnInitDialog();
    fontPage_->SetModified(false);
    textColour_->SetValue(font_.colour);
  }
  DrawSample();
}

void CObjPropPage::OnOK() {
  SchematicStyles edited = styles_;
  StoreDefaults(edited.defaultObject, controls_->Style());
  edited.applyBorderToText = borderToText_->isChecked() ? 1 : 0;
  edited.applyFillToText = fillToText_->isChecked() ? 1 : 0;
  if (fontPage_) {
    // The page's own conversion of an untouched font could differ from the record in
    // its face index or pixel height: the font is read back only when it was chosen.
    if (fontPage_->IsModified()) fontPage_->OnOK();
    edited.defaultObjectFont = font_;
    edited.defaultObjectFont.colour = static_cast<std::uint8_t>(textColour_->Value());
  }
  // "Default" may have changed the live record already: compare with what was opened.
  styles_ = saved_;
  if (edited == saved_) return;
  // The defaults are part of the drawing's undo state (an object's style change sets
  // them too), so changing them here is a step of its own.
  if (doc_) doc_->SaveUndo("Graphic Object Properties");
  styles_ = edited;
  if (doc_) doc_->SetDirty(1);
}

void CObjPropPage::OnCancel() { styles_ = saved_; }

void CObjPropPage::LoadDefaults() {
  const SchematicStyles builtIn{};
  const SchematicStyles& program = doc_ ? SchematicStyleDefaults() : builtIn;
  styles_.defaultObject = program.defaultObject;
  styles_.applyBorderToText = program.applyBorderToText;
  styles_.applyFillToText = program.applyFillToText;
  styles_.defaultObjectFont = program.defaultObjectFont;
  ShowValues();
  SetModified();
}

// A rectangle and an arc in the border pen and fill; a measure's "100m" on its leader line
// and a boxed " Text " (border and fill as set), both in the text font and colour.
void CObjPropPage::DrawSample() {
  const ObjectStyle style = controls_->Style();
  QPixmap pixmap(sample_->size());
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setPen(SamplePen(style));
  painter.setBrush(SampleBrush(style));
  painter.drawRect(6, 10, 44, 40);
  painter.drawPie(56, 10, 44, 40, 0, 180 * 16);
  const FontSpec& font = fontPage_ ? font_ : styles_.defaultObjectFont;
  const QColor text = ColorTable::Get().Color(textColour_ ? textColour_->Value() : font.colour);
  painter.setFont(CreateFontFromSpec(font));
  const QFontMetrics metrics(painter.font());
  // The measure's value stands on a line that leads down to the arc.
  const int valueWidth = metrics.horizontalAdvance("100m");
  const int baseline = 6 + metrics.ascent();
  painter.setPen(QPen(text, 1));
  painter.drawLine(92, 30, 106, baseline + 2);
  painter.drawLine(106, baseline + 2, 108 + valueWidth, baseline + 2);
  painter.drawText(QPoint(107, baseline), "100m");
  const QRect box(QPoint(112, baseline + 10), metrics.size(0, " Text ") + QSize(2, 2));
  painter.setPen(SamplePen(style));
  painter.setBrush(SampleBrush(style));
  painter.drawRect(box);
  painter.setPen(text);
  painter.drawText(box, Qt::AlignCenter, " Text ");
  painter.end();
  sample_->setPixmap(pixmap);
}

bool RunGraphicObjectPropertiesSheet(QWidget* parent, CCirDoc& document) {
  CPropertySheet2 sheet("Graphic Objects", nullptr, parent);
  sheet.setObjectName("GraphicObjects");
  sheet.AddPage(new CObjPropPage(document));
  return sheet.DoModal() == kIdOk;
}

}  // namespace qv
