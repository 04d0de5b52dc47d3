#pragma once
// The plot colour page of Default Properties' Analysis Plots, Performance Plots and FFT
// tabs: the colours new plot windows of the kind take (text, grid, backgrounds, select,
// tracker, for analysis windows the cursors and data point labels) and the ten default
// curves' colours and widths. It edits a copy; OK stores it in the kind's preferences,
// "Default" shows the program's own colours.
#include <string>
#include <vector>

#include "app/preferences.h"
#include "platform/property_sheet.h"

class QComboBox;
class QListWidget;

namespace qv {

class ColorChooser;

inline constexpr int kPlotColorObjectList = 20201;
inline constexpr int kPlotColorWidthCombo = 20205;

class PlotColorDefaultsPage : public CPropertyPage2 {
 public:
  // kind: 5 analysis windows, 12 performance windows, 13 FFT windows.
  explicit PlotColorDefaultsPage(int kind);
  void OnInitDialog() override;
  void OnOK() override;

 private:
  // One row: the colour it edits, the second colour (a background or a curve's text),
  // and the line width (grid and curves).
  struct Row {
    std::string name;
    std::uint8_t* colour = nullptr;
    int* wideColour = nullptr;
    std::uint8_t* second = nullptr;
    int* wideSecond = nullptr;
    std::uint8_t* width = nullptr;
    int* wideWidth = nullptr;
  };
  PlotWindowPreferences& Target() const;
  void BuildRows();
  void ShowRow();
  void Chosen(bool second, int colour);
  int kind_;
  PlotWindowPreferences window_;
  CursorColorSet cursors_;
  std::vector<Row> rows_;
  QListWidget* list_ = nullptr;
  ColorChooser* main_ = nullptr;
  ColorChooser* second_ = nullptr;
  QComboBox* width_ = nullptr;
  bool filling_ = false;
};

}  // namespace qv
