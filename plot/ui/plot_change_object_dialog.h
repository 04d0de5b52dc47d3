#pragma once
// Change Object for the graphic objects of a plot window: the border and fill, weight,
// line style and fill pattern of a figure; the arrow ends of a line; round corners of a
// rectangle; whether a figure is tied to a curve ("Relative", with the curve chosen) or
// to the window ("Absolute"); the text colour, font, end and lock of measures and tags;
// the curves a measure's two ends lie on; and for a polygon its lock, whether it lies behind the curves, and its points.
#include "platform/dialog2.h"
#include "plot/plot_object.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace qv {

class ColorChooser;
class CAPDoc;
class ObjectStyleControls;
class PolygonPointRows;
class StyleComboBox;

// Control ids.
inline constexpr int kControlAnchorAbsolute = 201;
inline constexpr int kControlAnchorRelative = 202;
inline constexpr int kControlAnchorPanel = 18813;
inline constexpr int kControlObjectLock = 111;
inline constexpr int kControlPolyBackground = 17560;
inline constexpr int kControlObjectFont = 18022;
// The curves of a measure's two ends ("Alias" shares its id with the figures' plot list).
inline constexpr int kControlMeasureAlias = 18813;
inline constexpr int kControlMeasureAlias2 = 18816;

// Where the object is shown, and what the window allows.
struct PlotObjectPlace {
  RectValue drawRect;
  int panelUnder = -1;           // the panel under the object's first point, -1 none
  bool backgroundAllowed = true; // false in Monte Carlo and 3D windows
};

class CChangePlotObjectDlg : public CDialog2 {
 public:
  CChangePlotObjectDlg(QWidget* parent, const CAPDoc& doc, const PlotObject& object, const PlotObjectPlace& place);
  ~CChangePlotObjectDlg() override;
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;
  // What OK collected: the object as edited.
  PlotObject result;

 private:
  void BuildAnchor(QWidget* body, QBoxLayout* layout);
  void BuildMeasureCurves(QWidget* body, QBoxLayout* layout);
  void AnchorChosen(bool relative);
  int ChosenPanel() const;

  const CAPDoc& doc_;
  const PlotObject& object_;
  PlotObjectPlace place_;
  FontSpec font_;
  ObjectStyleControls* controls_ = nullptr;
  ColorChooser* textColour_ = nullptr;
  StyleComboBox* endStyle_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QCheckBox* background_ = nullptr;
  QRadioButton* absolute_ = nullptr;
  QRadioButton* relative_ = nullptr;
  QComboBox* panels_ = nullptr;
  QComboBox* firstCurve_ = nullptr;
  QComboBox* secondCurve_ = nullptr;
  PolygonPointRows* points_ = nullptr;
};

}  // namespace qv
