// The Dynamic AC limits dialog through the main window: the example schematic with an AC
// source, Dynamic AC from the Analysis menu, Limits (F9) opens the dialog; Start, Next,
// Previous and Stop show the schematic's values one frequency and temperature at a time,
// compared with the closed form of the RC low-pass, |V(OUT)| = 1 / sqrt(1 + (2 pi f RC)^2).
#include <QPushButton>
#include <cmath>

#include "app/dynamic_mode.h"
#include "app/run_entry.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/document_views.h"
#include "app/ui/dynamic_ac_dialog.h"
#include "app/ui/dynamic_dc_dialog.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/ui/schematic_view.h"
#include "platform/control_ids.h"
#include "plot/g2d_doc.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class DynamicAcDialogTest : public MainWindowTest {};

// Reads the schematic's own value label at the output wire: the y must match exactly, the x may be
// off by up to 2, and the first hit wins. Without labels, or with none at that spot, the result is
// empty, so a comparison with an expected value fails instead of crashing.
std::string OutLabel(const CCirDoc& document) {
  if (const std::vector<ValueLabel>* labels = DynamicLabelsOf(document))
    for (const ValueLabel& label : *labels)
      if (label.world.y == kOutWire.y && std::abs(label.world.x - kOutWire.x) <= 2) return label.text;
  return "";
}

// RC is 1e3 * 100e-9 = 1e-4 s, so 1 kHz gives w = 0.628 and about 0.847, and 10 kHz gives w =
// 6.283 and about 0.157. The closing comma pins the end of the number: a label whose magnitude
// merely starts with the same digits doesn't match.
std::string Magnitude(double f) {
  const double w = 2 * M_PI * f * 1e3 * 100e-9;
  return DynamicValueText(1 / std::sqrt(1 + w * w), "V") + ",";
}

TEST_F(DynamicAcDialogTest, StartNextPreviousStop) {
  const fs::path path = home.path() / "rc_schematic.cir";
  std::ofstream(path, std::ios::binary) << ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
  CDoc* opened = nullptr;
  {
    // The answerer lives only for the opening, so it is gone before the limits dialog appears.
    BoxAnswerer answer(1);
    opened = Open(path);
  }
  CCirView* view = SchematicViewOf(opened);
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  for (CircuitElement& e : doc.circuit.elements) {
    // An AC amplitude of 1 makes the voltage at OUT equal to the closed form, with no scaling.
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "V1") SetAttributeValue(doc.circuit, e, kAttrValue, "1 AC 1");
  }
  view->Frame()->showMaximized();
  QApplication::processEvents();
  window->Command(kDynamicAcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicAcCommand));
  ASSERT_TRUE(Enabled(16071)) << "Limits opens the mode's dialog";
  CG2DDoc& analysis = AnalysisDocumentOf(doc);
  const std::string listBefore = analysis.limits.dynamicAcFrequencies;

  std::vector<std::string> labels, temperatures;
  bool previousBeforeStart = true, stopAfter = false;
  // This has to be set up before the command below: the dialog is modal, so everything done to it
  // happens in here, and the last step closes it.
  WhenModalShows([&](QWidget* widget) {
    auto* dialog = dynamic_cast<CDynamicACLimitDlg*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Dynamic AC Limits");
    static_cast<QLineEdit*>(FindControl(dialog, 117))->setText("1k,10k");
    static_cast<QLineEdit*>(FindControl(dialog, 116))->setText("27,50");
    auto* start = static_cast<QPushButton*>(FindControl(dialog, kDynamicStartButton));
    previousBeforeStart = FindControl(dialog, kDynamicPreviousButton)->isEnabled();
    // Takes the label together with the temperature limit, which holds the one value in effect
    // during stepping, not the list typed above.
    auto record = [&] {
      labels.push_back(OutLabel(doc));
      temperatures.push_back(analysis.limits.dynamicAcTemperature);
    };
    start->click();
    EXPECT_EQ(start->text().toStdString(), "Next");
    record();
    // Start shows the first point and three more clicks on the same button, now Next, reach the
    // fourth. Frequency runs fastest: 1k and 10k at 27, then 1k and 10k at 50.
    for (int i = 0; i < 3; ++i) {
      start->click();
      record();
    }
    static_cast<QPushButton*>(FindControl(dialog, kDynamicPreviousButton))->click();
    record();
    static_cast<QPushButton*>(FindControl(dialog, kDynamicStopButton))->click();
    // Noted while the dialog is still open: Stop brings back the Start caption and unlocks the
    // frequency list.
    stopAfter = start->text() == "Start" && FindControl(dialog, 117)->isEnabled();
    dialog->DispatchCommand(kIdOk);
  });
  window->Command(16071);
  EXPECT_FALSE(previousBeforeStart);
  EXPECT_TRUE(stopAfter);
  // The fifth entry is the step back by Previous, from 10k to 1k with the temperature still 50.
  const double f[] = {1e3, 1e4, 1e3, 1e4, 1e3};
  const char* t[] = {"27", "27", "50", "50", "50"};
  ASSERT_EQ(labels.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    // Only the leading part is compared, since the label goes on after the magnitude.
    EXPECT_EQ(labels[i].substr(0, Magnitude(f[i]).size()), Magnitude(f[i])) << i << " " << labels[i];
    EXPECT_EQ(temperatures[i], t[i]) << i;
  }
  // OK keeps the lists the dialog shows.
  EXPECT_EQ(analysis.limits.dynamicAcFrequencies, "1k,10k");
  EXPECT_NE(listBefore, "1k,10k");
  // The same command that switched the mode on switches it off.
  window->Command(kDynamicAcCommand);
  EXPECT_FALSE(DynamicModeOn(kDynamicAcCommand));
}

// Dynamic DC's dialog: OK keeps the temperature list and slider step, Cancel keeps the old
// ones; the schematic is re-run after it (the divider's output stays at its 3/4).
TEST_F(DynamicAcDialogTest, DynamicDcDialogKeepsItsTextsOnOkOnly) {
  std::string text = ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
  // Turns the low-pass into a resistive divider. The new text doesn't contain the searched one, so
  // the loop ends; 20 is the length of "Definition=Capacitor".
  for (std::size_t at = text.find("Definition=Capacitor"); at != std::string::npos; at = text.find("Definition=Capacitor"))
    text.replace(at, 20, "Definition=Resistor");
  const fs::path path = home.path() / "divider.cir";
  std::ofstream(path, std::ios::binary) << text;
  CDoc* opened = nullptr;
  {
    BoxAnswerer answer(1);
    opened = Open(path);
  }
  CCirView* view = SchematicViewOf(opened);
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  for (CircuitElement& e : doc.circuit.elements) {
    // C1 is a resistor by now: 3K below 1K leaves 3 / (1 + 3) = 0.75 of the source.
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "C1") SetAttributeValue(doc.circuit, e, kAttrValue, "3K");
  }
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  CG2DDoc& analysis = AnalysisDocumentOf(doc);
  const std::string before = analysis.limits.dynamicDcTemperature;
  // Cancel goes first, while the old temperature is still in place to compare with; after OK it
  // would already be "50".
  for (int button : {kIdCancel, kIdOk}) {
    WhenModalShows([button](QWidget* dialog) {
      ASSERT_EQ(dialog->windowTitle().toStdString(), "Dynamic DC Limits");
      static_cast<QLineEdit*>(FindControl(dialog, 116))->setText("50");
      static_cast<QLineEdit*>(FindControl(dialog, 1441))->setText("5");
      static_cast<CDialog2*>(dialog)->DispatchCommand(button);
    });
    window->Command(16071);
    if (button == kIdCancel) {
      EXPECT_EQ(analysis.limits.dynamicDcTemperature, before);
    }
  }
  EXPECT_EQ(analysis.limits.dynamicDcTemperature, "50");
  EXPECT_EQ(analysis.limits.dynamicDcSliderPercent, "5");
  EXPECT_EQ(OutLabel(doc), DynamicValueText(0.75, "V"));
  window->Command(kDynamicDcCommand);
}

}  // namespace
}  // namespace qv::test_ui
