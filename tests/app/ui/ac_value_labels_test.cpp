// The part value labels in Dynamic AC, through the main window: the example RC schematic
// (1 V AC through R1 = 1K into C1 = 100n) at 1 kHz with Current on. R1's current is
// I = jwC / (1 + jwRC); its label shows it in the form chosen in the Dynamic AC Limits
// dialog's "Complex Value Display" (F9): magnitude and phase in degrees first, then the
// real and imaginary parts, then the level in dB alone.
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <complex>

#include "app/dynamic_mode.h"
#include "app/dynamic_mode_text.h"
#include "app/run_entry.h"
#include "app/run_value_labels.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/dynamic_ac_dialog.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/number_eval.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/control_ids.h"
#include "plot/g2d_doc.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

constexpr double kAcLabelFrequency = 1e3, kAcLabelR = 1e3, kAcLabelC = 100e-9;

std::complex<double> ResistorCurrentAt1k() {
  const std::complex<double> jwc(0.0, 2 * M_PI * kAcLabelFrequency * kAcLabelC);
  return jwc / (1.0 + jwc * kAcLabelR);
}

// The numbers of a label text "a,b" (or "a"), each read as a number text.
std::vector<double> LabelNumbers(const std::string& text) {
  std::vector<double> numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    MessageId error = kMsgOk;
    numbers.push_back(EvaluateNumberText(part.c_str(), &error));
    if (error != kMsgOk) return {};
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return numbers;
}

// A click on a radio button's round indicator (a wide button ignores clicks right of its text).
void ClickRadio(QWidget* dialog, int id) {
  auto* radio = FindControlAs<QRadioButton>(dialog, id);
  ASSERT_NE(radio, nullptr) << id;
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

class AcValueLabelsTest : public MainWindowTest {
 protected:
  CCirView* OpenRcAtOneKilohertz() {
    const fs::path path = home.path() / "rc_ac_labels.cir";
    std::ofstream(path, std::ios::binary) << ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    CDoc* opened = nullptr;
    {
      BoxAnswerer answer(1);
      opened = Open(path);
    }
    CCirView* view = SchematicViewOf(opened);
    if (!view) return nullptr;
    for (CircuitElement& e : view->Doc().circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "V1")
        SetAttributeValue(view->Doc().circuit, e, kAttrValue, "1 AC 1");
    AnalysisDocumentOf(view->Doc()).limits.dynamicAcFrequencies = "1K";
    view->Frame()->showMaximized();
    QApplication::processEvents();
    return view;
  }
  // The drawn text of R1's current label.
  static std::string ResistorLabel(CCirDoc& doc) {
    const RunValueLabels& table = RunValueLabelsOf(doc);
    const std::vector<ValueLabel>* drawn = DrawnRunValueLabels(doc);
    if (!drawn) return "";
    for (std::size_t i = 0; i < drawn->size() && i < table.drawnParts.size(); ++i) {
      const int index = table.drawnParts[i];
      if (index < 0) continue;
      const PartValueLabel& label = table.parts[static_cast<std::size_t>(index)];
      if ((label.flags & kLabelCurrent) && label.partName == "R1") return (*drawn)[i].text;
    }
    return "";
  }
  // Chooses a first and a second value in the dialog by clicking their radio buttons.
  void Choose(int first, int second) {
    WhenModalShows([=](QWidget* dialog) {
      for (int id : {first, second})
        if (id) ClickRadio(dialog, id);
      FindControlAs<QPushButton>(dialog, kIdOk)->click();
    });
    window->Command(16071);
  }
};

TEST_F(AcValueLabelsTest, CurrentLabelsFollowTheComplexValueDisplay) {
  CCirView* view = OpenRcAtOneKilohertz();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  window->Command(kDynamicAcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicAcCommand));
  ASSERT_TRUE(Enabled(kShowCurrentCommand)) << "Dynamic AC builds the part labels";
  window->Command(kShowCurrentCommand);
  const std::complex<double> i = ResistorCurrentAt1k();

  // Magnitude and phase in degrees (the default).
  std::vector<double> shown = LabelNumbers(ResistorLabel(doc));
  ASSERT_EQ(shown.size(), 2u) << ResistorLabel(doc);
  EXPECT_NEAR(shown[0], std::abs(i), 1e-3 * std::abs(i));
  EXPECT_NEAR(shown[1], std::arg(i) * 180 / M_PI, 0.05);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) {
    view->Area()->repaint();
    view->Area()->grab(QRect(QPoint(0, 0), view->WorldToClient({30, 16}, view->ActivePane())))
        .save(QString(shots) + "/ac-value-labels.png");
  }

  // Real part: the second value becomes the imaginary part by itself.
  Choose(kDynamicFirstReal, 0);
  EXPECT_EQ(AnalysisDocumentOf(doc).limits.dynamicAcSecondValue, kDynamicSecondImaginary);
  shown = LabelNumbers(ResistorLabel(doc));
  ASSERT_EQ(shown.size(), 2u) << ResistorLabel(doc);
  EXPECT_NEAR(shown[0], i.real(), 1e-3 * std::abs(i));
  EXPECT_NEAR(shown[1], i.imag(), 1e-3 * std::abs(i));

  // The level in dB alone: one number, and the node labels follow the same choice.
  Choose(kDynamicFirstDb, kDynamicSecondNone);
  shown = LabelNumbers(ResistorLabel(doc));
  ASSERT_EQ(shown.size(), 1u) << ResistorLabel(doc);
  EXPECT_NEAR(shown[0], 20 * std::log10(std::abs(i)), 0.01);
  const std::vector<ValueLabel>* nodes = DynamicLabelsOf(doc);
  ASSERT_NE(nodes, nullptr);
  bool out = false;
  const double vout = std::abs(1.0 - i * kAcLabelR);
  for (const ValueLabel& label : *nodes)
    if (!label.current && label.world.y == kOutWire.y && std::abs(label.world.x - kOutWire.x) <= 2) {
      out = true;
      ASSERT_GT(label.text.size(), 2u);
      EXPECT_EQ(label.text.substr(label.text.size() - 2), "dB") << label.text;
      MessageId error = kMsgOk;
      EXPECT_NEAR(EvaluateNumberText(label.text.substr(0, label.text.size() - 2).c_str(), &error), 20 * std::log10(vout),
                  0.01);
    }
  EXPECT_TRUE(out);

  // Cancel puts the choice back; the mode's end takes the labels away.
  WhenModalShows([](QWidget* dialog) {
    ClickRadio(dialog, kDynamicFirstMagnitude);
    FindControlAs<QPushButton>(dialog, kIdCancel)->click();
  });
  window->Command(16071);
  EXPECT_EQ(AnalysisDocumentOf(doc).limits.dynamicAcFirstValue, kDynamicFirstDb);
  EXPECT_EQ(LabelNumbers(ResistorLabel(doc)).size(), 1u);
  window->Command(kShowCurrentCommand);
  window->Command(kDynamicAcCommand);
  EXPECT_FALSE(DynamicModeOn(kDynamicAcCommand));
}

TEST_F(AcValueLabelsTest, TheRadioButtonsStayConsistent) {
  CCirView* view = OpenRcAtOneKilohertz();
  ASSERT_NE(view, nullptr);
  window->Command(kDynamicAcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicAcCommand));
  struct Case {
    int first;
    bool degrees, radians, imaginary, none;  // which second values may be chosen
  };
  for (const Case c : {Case{kDynamicFirstMagnitude, true, true, false, true}, Case{kDynamicFirstDb, true, true, false, true},
                       Case{kDynamicFirstReal, false, false, true, true}, Case{kDynamicFirstNone, true, true, true, false}}) {
    WhenModalShows([&](QWidget* dialog) {
      ClickRadio(dialog, c.first);
      EXPECT_EQ(FindControl(dialog, kDynamicSecondDegrees)->isEnabled(), c.degrees) << c.first;
      EXPECT_EQ(FindControl(dialog, kDynamicSecondRadians)->isEnabled(), c.radians) << c.first;
      EXPECT_EQ(FindControl(dialog, kDynamicSecondImaginary)->isEnabled(), c.imaginary) << c.first;
      EXPECT_EQ(FindControl(dialog, kDynamicSecondNone)->isEnabled(), c.none) << c.first;
      FindControlAs<QPushButton>(dialog, kIdOk)->click();
    });
    window->Command(16071);
  }
  window->Command(kDynamicAcCommand);
}

}  // namespace
}  // namespace qv::test_ui
