#pragma once
// Editing a number display format: four kind buttons (Scientific, Engineering, Decimal,
// Default) and a digits field of any page, and the small "Format" dialog with a live
// sample.
#include <string>

#include "core/number_format.h"
#include "platform/dialog2.h"

class QLabel;
class QSpinBox;

namespace qv {

class NumberFormatControls {
 public:
  // Makes the controls in the page (ids 5801..5806 plus the offset; the page has a box
  // layout or none) under a group of the title, and shows the format.
  void Attach(QWidget* page, NumberFormat* format, int idOffset = 0, const char* title = "Format");
  void ShowSpec();
  // The specifier the controls describe ("%dE", "%d", "%dF", "%dG"), parsed into out;
  // true when it differs from the format's specifier.
  bool ReadSpec(NumberFormat& out) const;
  bool HasChanged() const;
  QSpinBox* Digits() const { return digits_; }

 private:
  QWidget* page_ = nullptr;
  NumberFormat* format_ = nullptr;
  int offset_ = 0;
  QSpinBox* digits_ = nullptr;
};

class CNumberFormatDlg : public CDialog2 {
 public:
  CNumberFormatDlg(QWidget* parent, NumberFormat& format);
  void OnInitDialog() override;
  void OnOK() override;
  // The sample value written with the controls' format.
  std::string SampleText() const;

  bool changed = false;

 private:
  void UpdateSample();
  NumberFormat& format_;
  NumberFormatControls controls_;
  QLabel* sample_ = nullptr;
};

}  // namespace qv
