#pragma once
// The numeric output and FFT pages of Default Properties' plot tabs: what the numeric
// output of new analysis windows includes ("G2D Num Out Write" ...), and the FFT
// parameters new analysis windows (kind 5) and new FFT windows (kind 13) start with.
// Nothing changes before OK; "Default" shows the program's own values.
#include "platform/property_sheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qv {

struct PlotFftPreferences;

class NumericOutputDefaultsPage : public CPropertyPage2 {
 public:
  NumericOutputDefaultsPage();
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void Show(const int (&values)[7]);
  void Enable();
  QCheckBox* box_[7] = {};  // output, models, zero, undefined, limits, values, operating point
};

class FftDefaultsPage : public CPropertyPage2 {
 public:
  // kind: 5 analysis windows, 13 FFT windows.
  explicit FftDefaultsPage(int kind);
  void OnInitDialog() override;
  void OnOK() override;

 private:
  PlotFftPreferences& Target() const;
  void Show(const PlotFftPreferences& values);
  int kind_;
  QLineEdit* end_ = nullptr;
  QLineEdit* start_ = nullptr;
  QComboBox* points_ = nullptr;
  QCheckBox* dc_ = nullptr;
  QLineEdit* harmonics_ = nullptr;
};

}  // namespace qv
