/*
 * Shows two columns of radio buttons for a pair of values kept in the document's analysis limits.
 * A click in either column reads both, lets MakeComplexDisplayConsistent adjust the pair, shows
 * the result, stores it and refreshes the schematic's texts. The control ids double as the stored
 * values, so no mapping between them is needed.
 */
#include "app/ui/complex_value_group.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/complex_value_display.h"
#include "app/dynamic_mode.h"
#include "app/dynamic_mode_text.h"
#include "app/run_entry.h"
#include "app/ui/analysis_modes.h"
#include "circuit/cir_doc.h"
#include "platform/control_ids.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

struct Choice {
  int id;
  const char* text;
};
constexpr Choice kFirst[] = {{kDynamicFirstMagnitude, "Magnitude"}, {kDynamicFirstDb, "Magnitude in dB"},
                             {kDynamicFirstReal, "Real Part"}, {kDynamicFirstNone, "None"}};
// Show enables these buttons by position, so the order must stay: both phases, the imaginary part,
// none.
constexpr Choice kSecond[] = {{kDynamicSecondDegrees, "Phase in Degrees"}, {kDynamicSecondRadians, "Phase in Radians"},
                              {kDynamicSecondImaginary, " Imaginary Part"}, {kDynamicSecondNone, "None"}};

class ComplexValueGroup : public QGroupBox {
 public:
  ComplexValueGroup(CCirDoc& document, QWidget* parent) : QGroupBox("Complex Value Display", parent), document_(document) {
    auto* row = new QHBoxLayout(this);
    row->addWidget(Column("First Value", kFirst, first_));
    row->addWidget(Column("Second Value", kSecond, second_));
    AnalysisLimitsData& limits = AnalysisDocumentOf(document_).limits;
    Show(limits.dynamicAcFirstValue, limits.dynamicAcSecondValue);
  }

 private:
  template <std::size_t N>
  QGroupBox* Column(const char* title, const Choice (&choices)[N], QRadioButton* (&buttons)[4]) {
    // Each column has its own box as the buttons' parent, which makes them exclusive within the
    // column and independent of the other one.
    auto* box = new QGroupBox(title, this);
    auto* column = new QVBoxLayout(box);
    for (std::size_t i = 0; i < N; ++i) {
      buttons[i] = new QRadioButton(choices[i].text, box);
      SetControlId(buttons[i], choices[i].id);
      column->addWidget(buttons[i]);
      // Unlike toggled, clicked is not emitted by setChecked, so Show can set the buttons without
      // running Clicked again.
      connect(buttons[i], &QRadioButton::clicked, this, [this] { Clicked(); });
    }
    return box;
  }
  static int Checked(QRadioButton* const (&buttons)[4], const Choice (&choices)[4]) {
    for (int i = 0; i < 4; ++i)
      if (buttons[i]->isChecked()) return choices[i].id;
    return choices[0].id;
  }
  // The buttons show the (consistent) pair; those that would make it inconsistent are off.
  void Show(int first, int second) {
    // This adjusts local copies, so opening the group leaves the limits unchanged until a click.
    MakeComplexDisplayConsistent(first, second);
    for (int i = 0; i < 4; ++i) {
      first_[i]->setChecked(kFirst[i].id == first);
      second_[i]->setChecked(kSecond[i].id == second);
    }
    const bool real = first == kDynamicFirstReal;
    const bool magnitude = first == kDynamicFirstMagnitude || first == kDynamicFirstDb;
    // With the real part first, both phases are off; with a magnitude first, the imaginary part is
    // off. With None first, the second None is off, so one value stays displayed.
    second_[0]->setEnabled(!real);
    second_[1]->setEnabled(!real);
    second_[2]->setEnabled(!magnitude);
    second_[3]->setEnabled(first != kDynamicFirstNone);
  }
  void Clicked() {
    int first = Checked(first_, kFirst), second = Checked(second_, kSecond);
    MakeComplexDisplayConsistent(first, second);
    Show(first, second);
    AnalysisLimitsData& limits = AnalysisDocumentOf(document_).limits;
    limits.dynamicAcFirstValue = first;
    limits.dynamicAcSecondValue = second;
    // The refresh calls receive just the document, so the new pair is stored in its limits
    // beforehand.
    ReformatDynamicAcLabels(document_);
    UpdateDynamicText(document_);
    RepaintValueLabels(document_);
  }
  CCirDoc& document_;
  QRadioButton* first_[4] = {};
  QRadioButton* second_[4] = {};
};

}  // namespace

// The parent owns the returned group, which holds a reference to the document, so the document
// must outlive it.
QGroupBox* MakeComplexValueGroup(CCirDoc& document, QWidget* parent) { return new ComplexValueGroup(document, parent); }

}  // namespace qv
