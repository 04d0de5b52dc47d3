#pragma once
// The pages of the plot properties sheet (plot/ui/plot_properties_sheet.h).
#include "platform/property_sheet.h"
#include "plot/ui/plot_properties_sheet.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qv {

// Plot: the title, and per curve "Show", its plot group and chart type; in probe mode
// its X and Y expressions.
class CG2DPlotPage : public CPropertyPage2 {
 public:
  explicit CG2DPlotPage(PlotSheetData& data);
  void OnInitDialog() override;
  void ShowCurve();

 private:
  // A typed X or Y expression of probe mode's curve, taken when the field is left.
  void ExpressionEdited(int axis);
  PlotSheetData& data_;
  QLineEdit* expression_[2] = {};  // probe mode only: X and Y
  QLineEdit* title_ = nullptr;
  QCheckBox* autoTitle_ = nullptr;
  QListWidget* curves_ = nullptr;
  QCheckBox* show_ = nullptr;
  QComboBox* group_ = nullptr;
  QComboBox* plotType_ = nullptr;
  bool plotTypeEnabled_ = false;  // an AC analysis's 2D window outside probe mode
  bool filling_ = false;
};

// Scales and Formats: per curve the ranges, grids and log axes; the window's scaling flags.
class CG2DFormatPage : public CPropertyPage2 {
 public:
  explicit CG2DFormatPage(PlotSheetData& data);
  void OnInitDialog() override;
  void ShowCurve();
  // The curve list again after curves were added or deleted (derived windows' sheets).
  void RefreshCurveList();

 private:
  void RangeEdited(int axis, bool high);
  void GridEdited(int axis, bool bold);
  void FormatClicked(int axis, bool value);
  void AutoScaleClicked(int axis);
  void UnitsEdited(int axis);
  PlotSheetData& data_;
  QLabel* formatText_[2][2] = {};  // [axis][scale, value]
  QListWidget* curves_ = nullptr;
  QLineEdit* low_[2] = {};
  QLineEdit* high_[2] = {};
  QLineEdit* grid_[2] = {};
  QLineEdit* bold_[2] = {};
  QCheckBox* log_[2] = {};
  QComboBox* scaleFactor_[2] = {};
  QComboBox* units_[2] = {};
  QLineEdit* gridCount_[2] = {};  // Auto/Static Grids: divisions of the axis
  QCheckBox* enableScaling_[2] = {};
  QCheckBox* staticGrids_ = nullptr;
  QCheckBox* keepXSame_ = nullptr;
  QCheckBox* sameY_ = nullptr;
  QCheckBox* saveRanges_ = nullptr;
  QComboBox* slope_ = nullptr;
  QLineEdit* smith_ = nullptr;
  bool filling_ = false;
};

// Colors, Fonts, and Lines: the window's fixed elements, "Plot All" and every curve; a
// palette of 64 colours, line width and pattern, and the font of the text elements.
class CG2DColorPage : public CPropertyPage2 {
 public:
  explicit CG2DColorPage(PlotSheetData& data);
  void OnInitDialog() override;
  // "Default": the colours, lines and fonts of new windows of the kind; "Set Default":
  // these become them (the first ten curves' styles).
  void LoadDefaults() override;
  void SaveAsDefaults() override;
  void ShowObject();
  // The curve lines again after curves were added or deleted (derived windows' sheets).
  void RefreshCurveList();

 private:
  int FirstCurveLine() const { return 12; }  // eleven fixed lines, then "Plot All"
  int CurveOfLine(int line) const { return line - FirstCurveLine(); }
  FontSpec* FontOfLine(int line);
  int* ColorOfLine(int line);
  void ColorChosen(int index);
  void WidthChosen(int width);
  void PatternChosen(int pattern);
  void FontChosen();
  // Point style, curve style or the rainbow flag of the selected curve (all on "Plot All").
  void CurveStyleChosen(int CurveStyle::*field, int value);
  bool IsDigitalCurve(int curve) const;
  PlotSheetData& data_;
  QListWidget* objects_ = nullptr;
  QComboBox* width_ = nullptr;
  QComboBox* pattern_ = nullptr;
  QComboBox* pointStyle_ = nullptr;
  QComboBox* curveStyle_ = nullptr;
  QCheckBox* rainbow_ = nullptr;
  QFontComboBox* face_ = nullptr;
  QComboBox* size_ = nullptr;
  QWidget* sample_ = nullptr;
  bool filling_ = false;
};

// Save Curves: a branch of chosen curves written as named waveforms into a .USR file.
class CG2DWaveformPage : public CPropertyPage2 {
 public:
  explicit CG2DWaveformPage(PlotSheetData& data);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;
  int saved = 0;  // something was written to a file

 private:
  void CurveChanged();
  // "Delete": the waveforms of the file chosen from a list leave it.
  void DeleteWaveforms();
  PlotSheetData& data_;
  QListWidget* curves_ = nullptr;
  QLabel* curveName_ = nullptr;
  QLineEdit* saveName_ = nullptr;
  QLineEdit* points_ = nullptr;
  QCheckBox* actual_ = nullptr;
  QLineEdit* file_ = nullptr;
  QComboBox* branch_ = nullptr;
  std::vector<std::string> names_;
};

}  // namespace qv
