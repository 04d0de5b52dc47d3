/*
 * Edits one graphic object of a plot window and leaves the edited copy in `result`. The
 * constructor builds the controls that the object's type calls for, OnInitDialog fills them from
 * the object, and OnOK reads them back. A control that was not built stays null, and the later
 * methods test those pointers to know which fields they may touch. The document and the object are
 * held by reference, so both must outlive the dialog.
 */
#include "plot/ui/plot_change_object_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "circuit/object_style_words.h"
#include "circuit/ui/object_style_controls.h"
#include "platform/color_chooser.h"
#include "platform/control_ids.h"
#include "platform/dialog_ok_cancel.h"
#include "plot/analysis_doc.h"
#include "plot/plot_objects.h"
#include "plot/ui/plot_object_dialogs.h"
#include "plot/ui/polygon_point_rows.h"

namespace qv {
namespace {

// The bits of the style word that hold the end marks. OnOK replaces these alone: a word of 0x0123
// with end data 5 becomes 0x0125.
constexpr std::uint16_t kEndMarks = 0x000F;
// These share one switch with the kPlotObject codes below, so their values must stay distinct from
// those.
constexpr int kArc = 5, kPie = 6, kLeftBrace = 13, kRightBrace = 14, kBothBraces = 15;

struct PlotObjectTemplate {
  int id;
  const char* caption;
};

// Types may share an id and differ only in caption. A type with no case of its own, such as text,
// falls to the default pair.
PlotObjectTemplate TemplateOfPlotObject(int type) {
  switch (type) {
    case kPlotObjectLine: return {18820, "Line"};
    case kPlotObjectEllipse: return {18819, "Ellipse"};
    case kPlotObjectDiamond: return {18819, "Diamond"};
    case kPie: return {18819, "Pie"};
    case kPlotObjectRectangle: return {18821, "Rectangle"};
    case kArc: return {18818, "Arc"};
    case kLeftBrace: return {18818, "Left Brace"};
    case kRightBrace: return {18818, "Right Brace"};
    case kBothBraces: return {18818, "Both Brace"};
    case kPlotObjectMeasureV:
    case kPlotObjectMeasureH: return {18805, "Measure"};
    case kPlotObjectTag: return {18817, "Tag"};
    case kPlotObjectPoly: return {17510, "Polygon"};
    default: return {18818, "Object"};
  }
}

// Asked both when the fill controls are set up and when OnOK stores the fill. The two uses must
// agree, or a fill would be offered and then dropped.
bool IsClosedPlotFigure(int type) {
  return type == kPlotObjectEllipse || type == kPlotObjectRectangle || type == kPlotObjectDiamond || type == kPie ||
         type == kPlotObjectPoly;
}

// The figures whose dialog ties them to a curve or to the window.
bool HasAnchorChoice(int type) {
  // Decided by exclusion, so arcs, braces and types with no case above get the Position box too.
  // Measures choose their curves in BuildMeasureCurves instead.
  return !IsMeasureOrTagType(type) && type != kPlotObjectPoly && type != kPlotObjectText;
}

}  // namespace

// `font_` starts as a copy of the object's font, so the Font button can change it repeatedly while
// the object stays as it was.
CChangePlotObjectDlg::CChangePlotObjectDlg(QWidget* parent, const CAPDoc& doc, const PlotObject& object,
                                           const PlotObjectPlace& place)
    : CDialog2(TemplateOfPlotObject(object.type).id, static_cast<PointValue*>(nullptr), parent),
      doc_(doc),
      object_(object),
      place_(place),
      font_(object.font) {
  setObjectName("ChangeObject");
  setWindowTitle(TemplateOfPlotObject(object.type).caption);
  const int type = object.type;
  const bool measureOrTag = IsMeasureOrTagType(type);
  auto* columns = new QHBoxLayout(Body());
  auto* layout = new QVBoxLayout;
  columns->addLayout(layout);
  controls_ = new ObjectStyleControls(Body(), layout, IsClosedPlotFigure(type), type == kPlotObjectLine,
                                      type == kPlotObjectRectangle);
  if (measureOrTag) {
    auto* text = new QGroupBox("Text", Body());
    auto* textLayout = new QVBoxLayout(text);
    textColour_ = new ColorChooser(kControlFillColour, false, text);
    textColour_->setObjectName("TextColor");
    textLayout->addWidget(textColour_);
    auto* font = new QPushButton("&Font...", text);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise open the font dialog
    // instead of pressing OK.
    font->setAutoDefault(false);
    SetControlId(font, kControlObjectFont);
    connect(font, &QPushButton::clicked, this, [this] { OnCommand(kControlObjectFont); });
    textLayout->addWidget(font);
    layout->addWidget(text);
    endStyle_ = new StyleComboBox(StyleComboBox::kEndArrows, kControlEndArrow, Body());
    endStyle_->setObjectName("EndStyle");
    layout->addWidget(endStyle_);
    // For a tag the two curve lists stay null, which makes OnOK skip the step that moves ends
    // between curves.
    if (type != kPlotObjectTag) BuildMeasureCurves(Body(), layout);
  }
  if (measureOrTag || type == kPlotObjectPoly) {
    lock_ = new QCheckBox("&Lock", Body());
    SetControlId(lock_, kControlObjectLock);
    layout->addWidget(lock_);
  }
  if (type == kPlotObjectPoly) {
    background_ = new QCheckBox("Background", Body());
    SetControlId(background_, kControlPolyBackground);
    background_->setEnabled(place.backgroundAllowed);
    layout->addWidget(background_);
    // The panel index may be -1 or beyond the document's panels, so it is checked before Panel()
    // is called; the rows get null for a polygon tied to no curve.
    const bool anchored = object.panel >= 0 && object.panel < doc.PanelCount();
    points_ = new PolygonPointRows(object.points, anchored ? &doc.Panel(object.panel) : nullptr, Body());
    auto* pointsBox = new QGroupBox("Points", Body());
    auto* pointsLayout = new QVBoxLayout(pointsBox);
    pointsLayout->addWidget(points_);
    pointsLayout->addStretch();
    columns->addWidget(pointsBox);
  }
  if (HasAnchorChoice(type)) BuildAnchor(Body(), layout);
  layout->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  AddOkCancelButtons(*this, buttons);
  layout->addLayout(buttons);
}

// Written here because the header only declares ObjectStyleControls, and delete needs the complete
// type. Widgets created with a parent are deleted by Qt.
CChangePlotObjectDlg::~CChangePlotObjectDlg() { delete controls_; }

void CChangePlotObjectDlg::BuildAnchor(QWidget* body, QBoxLayout* layout) {
  auto* group = new QGroupBox("Position", body);
  auto* row = new QHBoxLayout(group);
  absolute_ = new QRadioButton("Absolute", group);
  relative_ = new QRadioButton("Relative", group);
  SetControlId(absolute_, kControlAnchorAbsolute);
  SetControlId(relative_, kControlAnchorRelative);
  panels_ = new QComboBox(group);
  panels_->setObjectName("Plot");
  SetControlId(panels_, kControlAnchorPanel);
  panels_->setMinimumContentsLength(12);
  row->addWidget(absolute_);
  row->addWidget(relative_);
  row->addWidget(panels_, 1);
  layout->addWidget(group);
  // The curves offered are those of the plot the object lies on.
  const bool tied = object_.panel >= 0 && object_.panel < doc_.PanelCount();
  // An untied object is offered the curves of the plot under its first point, so that it can be
  // tied to one of them. With neither panel valid the list stays empty.
  const int near = tied ? object_.panel : place_.panelUnder;
  if (near >= 0 && near < doc_.PanelCount()) {
    // Each item carries its panel index as data, because the place in the list differs from it:
    // for group panels 2, 4 and 5, item 1 is panel 4.
    for (int i : doc_.GroupPanels(doc_.Panel(near).plotGroup))
      panels_->addItem(QString::fromStdString(doc_.Panel(i).yText), i);
  }
  (tied ? relative_ : absolute_)->setChecked(true);
  if (tied) panels_->setCurrentIndex(std::max(0, panels_->findData(object_.panel)));
  else panels_->setCurrentIndex(-1);
  panels_->setEnabled(tied);
  // With no curve to tie to, both choices are locked and the object stays as it is.
  if (panels_->count() == 0) {
    absolute_->setEnabled(false);
    relative_->setEnabled(false);
  }
  // `clicked` is sent for the user's action but not by setChecked, so setting the initial state
  // never runs AnchorChosen.
  connect(absolute_, &QRadioButton::clicked, this, [this] { AnchorChosen(false); });
  connect(relative_, &QRadioButton::clicked, this, [this] { AnchorChosen(true); });
}

// Two lists of the curves of the measure's plot: the first end's and the second end's.
void CChangePlotObjectDlg::BuildMeasureCurves(QWidget* body, QBoxLayout* layout) {
  auto* group = new QGroupBox("Curves", body);
  auto* grid = new QGridLayout(group);
  const bool tied = object_.panel >= 0 && object_.panel < doc_.PanelCount();
  int row = 0;
  // The tuples hold the addresses of the member pointers, so one loop body can fill both. The
  // first id equals that of the Position list, but HasAnchorChoice keeps the two from being in one
  // dialog.
  for (auto [combo, id, caption, panel] : {std::tuple{&firstCurve_, kControlMeasureAlias, "Alias", object_.panel},
                                           std::tuple{&secondCurve_, kControlMeasureAlias2, "Alias2", object_.panel2}}) {
    auto* list = new QComboBox(group);
    SetControlId(list, id);
    list->setObjectName(caption);
    list->setMinimumContentsLength(12);
    auto* label = new QLabel(caption, group);
    label->setBuddy(list);
    grid->addWidget(label, row, 0);
    grid->addWidget(list, row++, 1);
    if (tied) {
      for (int i : doc_.GroupPanels(doc_.Panel(object_.panel).plotGroup))
        list->addItem(QString::fromStdString(doc_.Panel(i).yText), i);
    }
    // findData gives -1 for a panel that is not listed. The list then shows no choice, and OnOK
    // leaves that end alone.
    list->setCurrentIndex(list->findData(panel));
    list->setEnabled(list->count() > 1);
    *combo = list;
  }
  layout->addWidget(group);
}

void CChangePlotObjectDlg::AnchorChosen(bool relative) {
  panels_->setEnabled(relative);
  if (!relative) {
    panels_->setCurrentIndex(-1);
    return;
  }
  // A curve already chosen is kept. Otherwise the panel under the object is preferred, and the
  // first curve is taken when that panel is not in the list.
  if (panels_->currentIndex() >= 0) return;
  const int under = panels_->findData(place_.panelUnder);
  panels_->setCurrentIndex(under >= 0 ? under : 0);
}

int CChangePlotObjectDlg::ChosenPanel() const {
  // -1 stands for the window, and is also the answer when there is no Position box or no curve is
  // chosen.
  if (!relative_ || !relative_->isChecked() || panels_->currentIndex() < 0) return -1;
  return panels_->currentData().toInt();
}

void CChangePlotObjectDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  ObjectStyle shown = object_.style;
  // The flags are cleared in the copy because the object's style word is handed to Show
  // separately.
  shown.flags = 0;
  controls_->Show(shown, object_.styleFlags);
  if (textColour_) textColour_->SetValue(object_.font.colour);
  if (endStyle_) endStyle_->SelectData(object_.styleFlags & kEndMarks);
  if (lock_) lock_->setChecked(object_.styleFlags & kPlotObjectLocked);
  if (background_) background_->setChecked(object_.first != 0);
}

void CChangePlotObjectDlg::OnCommand(int id) {
  if (id == kControlObjectFont) {
    // The dialog edits the font's face, size and weight; its colour is the text colour.
    FontSpec font = font_;
    // The font dialog works on a local copy, so `font_` changes only when it returns true.
    if (RunPlotFontDialog(this, font)) font_ = font;
  }
}

void CChangePlotObjectDlg::OnOK() {
  // Starting from a full copy carries over the fields that have no control in this dialog.
  PlotObject o = object_;
  const ObjectStyle style = controls_->Style();
  o.style.weight = style.weight;
  o.style.linePattern = style.linePattern;
  o.style.colour = style.colour;
  // A figure that takes no fill keeps what it had.
  if (IsClosedPlotFigure(o.type)) {
    o.style.fillColour = style.fillColour;
    o.style.fillPattern = style.fillPattern;
  }
  std::uint16_t word = controls_->StyleWord();
  // The end marks and then the lock are laid over the word from the style controls, and every
  // other bit is kept from it.
  if (endStyle_) word = static_cast<std::uint16_t>((word & ~kEndMarks) | endStyle_->Data());
  if (lock_) word = static_cast<std::uint16_t>(lock_->isChecked() ? word | kPlotObjectLocked : word & ~kPlotObjectLocked);
  o.styleFlags = word;
  if (textColour_) {
    o.font = font_;
    // Must follow the assignment of `font_`, which would otherwise bring back the old colour.
    o.font.colour = static_cast<std::uint8_t>(textColour_->Value());
  }
  if (background_) o.first = background_->isChecked() ? 1 : 0;
  if (firstCurve_) {
    // An end put on another curve moves onto that curve's points.
    for (auto [list, end] : {std::pair{firstCurve_, 0}, std::pair{secondCurve_, 1}}) {
      const int chosen = list->currentIndex() >= 0 ? list->currentData().toInt() : -1;
      // An end is moved only if its curve differs from the present one, so pressing OK without a
      // new choice keeps its coordinates.
      if (chosen >= 0 && chosen != (end == 0 ? o.panel : o.panel2)) MoveMeasureEndToCurve(doc_, o, end, chosen, place_.drawRect);
    }
  }
  if (points_) o.points = points_->Points();
  if (absolute_) {
    const int panel = ChosenPanel();
    if (panel != o.panel) {
      // The figure stays where it is on the screen, now measured against its new anchor.
      const PointValue a = ObjectPointToDevice(doc_, o.panel, o.anchors[0], o.anchors[1], place_.drawRect);
      const PointValue b = ObjectPointToDevice(doc_, o.panel2, o.anchors[2], o.anchors[3], place_.drawRect);
      o.panel = o.panel2 = panel;
      // The alias follows the panel, and is 0 when the object is tied to the window.
      o.alias = o.alias2 = panel >= 0 ? doc_.Panel(panel).alias : 0;
      SetObjectCoordinates(doc_, o, RectValue{a.x, a.y, b.x, b.y}, kSetAll, place_.drawRect);
    }
  }
  // The next object of this type is drawn with these ends, corners and lock.
  SetGraphicObjectStyleWord(o.type, o.styleFlags);
  result = o;
  CDialog2::OnOK();
}

}  // namespace qv
