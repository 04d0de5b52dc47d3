#pragma once
// The Header, Numeric Output and FFT pages of the plot properties sheet: per analysis
// kind the numeric output file's header texts and delimiter, what the file includes, and
// the parameters of the plot's FFT functions.
#include "analysis/numeric_output.h"
#include "expr/waveform_functions.h"
#include "platform/property_sheet.h"
#include "plot/ui/plot_properties_sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace qv {

// Control ids.
inline constexpr int kControlHeaderLeft = 15691, kControlHeaderCenter = 15692, kControlHeaderRight = 15693;
inline constexpr int kControlDelimiterTab = 15694, kControlDelimiterSemicolon = 15695, kControlDelimiterComma = 15696,
                     kControlDelimiterSpace = 15697, kControlDelimiterOther = 15698, kControlDelimiterText = 15699;
inline constexpr int kControlIncludeOutput = 1563, kControlIncludeModels = 1564, kControlIncludeLimits = 1565,
                     kControlIncludeValues = 1566, kControlIncludeOperatingPoint = 1567, kControlIncludeZero = 1568,
                     kControlIncludeUndefined = 1569;
inline constexpr int kButtonDefault = 1348, kButtonSetDefault = 1349;
inline constexpr int kControlFftEnd = 1670, kControlFftStart = 1671, kControlFftPoints = 1672, kControlFftDc = 1673,
                     kControlFftHarmonics = 1674;

// "Header": the three header texts (a line break kept as backslash and "n") and the
// delimiter, which changes at once (Cancel puts it back).
class CG2DNumOutPage : public CPropertyPage2 {
 public:
  explicit CG2DNumOutPage(PlotSheetData& data);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  NumericOutputSettings& Target();
  void DelimiterChosen();
  PlotSheetData& data_;
  NumericOutputSettings remembered_;
  QPlainTextEdit* text_[3] = {};
  QRadioButton* radio_[5] = {};
  QLineEdit* other_ = nullptr;
  bool filling_ = false;
};

// "Numeric Output": what the numeric output file includes.
class CG2DNumericOutputPage : public CPropertyPage2 {
 public:
  explicit CG2DNumericOutputPage(PlotSheetData& data);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;

 private:
  NumericOutputSettings& Target();
  void Show(const NumericOutputSettings& s);
  void Store(NumericOutputSettings& s) const;
  void Enable();
  PlotSheetData& data_;
  NumericOutputSettings remembered_;
  QCheckBox* box_[7] = {};  // output, models, zero, undefined, limits, values, operating point
};

// "FFT": range, number of points, DC harmonic and the harmonics auto scaling shows.
class CFFTPage : public CPropertyPage2 {
 public:
  explicit CFFTPage(PlotSheetData& data);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;

 private:
  FftParameters& Target();
  void Show();
  PlotSheetData& data_;
  FftParameters copy_, remembered_;
  QLineEdit* end_ = nullptr;
  QLineEdit* start_ = nullptr;
  QComboBox* points_ = nullptr;
  QCheckBox* dc_ = nullptr;
  QLineEdit* harmonics_ = nullptr;
  bool filling_ = false;
};

}  // namespace qv
