// The shipped N-port component placed as a user places it: a circuit of the user's with a
// gap between its source resistor and its load, the "N-Port" chosen from the Component
// menu and put into the gap with a click, the program's example Touchstone file named in
// the FILE row of the attribute dialog that opens, the schematic saved through File > Save
// As. The program run on the saved file gives the AC response of the RLC two-port the
// example describes (its closed form) at the example's frequencies.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cmath>
#include <complex>
#include <numbers>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "tests/app/program_run.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv {
namespace {

using namespace test_ui;

// The user's circuit without its two-port: V1 (AC 1) through RS 50 to node A at (20, 14),
// node B at (26, 14) through RL 50 to ground, a ground under each of the two-port's minus
// pins (20, 18) and (26, 18); the AC sweep over the example's own frequencies (1 kHz to
// 100 MHz, ten a decade) printing the real and imaginary parts of V(B).
std::string CircuitWithAGap() {
  const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
  const auto wire = [&](int x1, int y1, int x2, int y2) { return "[Wire]\nGrids=" + at(x1, y1) + "," + at(x2, y2) + "\n\n"; };
  const auto part = [&](const char* component, int x, int y, const char* name, const std::string& value) {
    return "[Comp]\nName=" + std::string(component) + "\nGrid=" + at(x, y) + "\n\n[Attr]\nONV=8,0,PART," + name +
           "\nStyle=8192\n\n[Attr]\nONV=8,12,VALUE," + value + "\nStyle=8192\n\n";
  };
  const auto ground = [&](int x, int y) { return "[Comp]\nName=Ground\nGrid=" + at(x, y) + "\n\n"; };
  std::string text =
      "[Main]\nFileType=CIR\nVersion=8.01\n\n"
      "[shapedef]\nName=QV StubV\nLine=0,0,0,48\n\n"
      "[shapedef]\nName=QV StubH\nLine=0,0,48,0\n\n"
      "[compdef]\nName=QV Source\nDefinition=VSpice\nShape=QV StubV\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",0,6\n\n"
      "[compdef]\nName=QV ResistorV\nDefinition=Resistor\nShape=QV StubV\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",0,6\n\n"
      "[compdef]\nName=QV ResistorH\nDefinition=Resistor\nShape=QV StubH\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",6,0\n\n" +
      part("QV Source", 2, 14, "V1", "DC 0 AC 1") + part("QV ResistorH", 6, 14, "RS", "50") +
      part("QV ResistorV", 32, 14, "RL", "50");
  for (int x : {2, 20, 26, 32}) text += ground(x, 22);
  text += wire(2, 20, 2, 22) + wire(20, 18, 20, 22) + wire(26, 18, 26, 22) + wire(32, 20, 32, 22) + wire(2, 14, 6, 14) +
          wire(12, 14, 20, 14) + wire(26, 14, 32, 14) + "[Grid Text]\nText=\"A\"\nGrid=" + at(16, 14) +
          "\n\n[Grid Text]\nText=\"B\"\nGrid=" + at(30, 14) +
          "\n\n"
          "[Schematic]\nGridType=Normal\n\n"
          "[Limits]\nAnalysis=AC\nFRange=100Meg,1K\nNPts=51\nTemp=27\nMaxChng=5\nNInput=NONE\nNOutput=2\n"
          "Sweep type=Log\nOPT=64\nStateVar=Zero\nRunOption=Normal\nTemperature Type=Linear\n\n";
  int alias = 0;
  for (const char* y : {"re(v(B))", "im(v(B))"})
    text += "[WaveForm]\nAnalysis=AC\nPlt=1\nAliasID=" + std::to_string(++alias) + "\nXExp=F\nYExp=" + y +
            "\nXRng=Auto\nYRng=Auto\nOptions=OUTPUT,LINEARY\nVFmtX=12E\nVFmtY=12E\n\n";
  return text + "[Page]\nIndex=0\nName=Main\n\n[Page]\nIndex=1\nType=Text\nName=Text\n";
}

// V(B) of the circuit with the example's network between A and B: series 10 ohm and 1 uH,
// 1 nF from B to ground; RS = RL = 50 ohm, the source 1 V.
std::complex<double> ExpectedOutput(double f) {
  const double w = 2 * std::numbers::pi * f;
  const std::complex<double> ys = 1.0 / std::complex<double>(10, w * 1e-6), yc(0, w * 1e-9), g = 1.0 / 50;
  // (A): (VA - 1) g + ys (VA - VB) = 0;  (B): VB g + yc VB + ys (VB - VA) = 0.
  const std::complex<double> vaPerVb = (g + yc + ys) / ys;
  return g / ((g + ys) * vaPerVb - ys);
}

// The entry of a component in its group's sub-menu of the Component menu, the menu and
// the sub-menu opened first as the user opens them (each is filled when it opens).
QAction* ComponentMenuEntry(MainWindow& window, const QString& group, const QString& component) {
  QMenu* menu = window.Menu(kMenuComponent);
  if (!menu) return nullptr;
  emit menu->aboutToShow();
  for (QAction* entry : menu->actions()) {
    QMenu* sub = entry->menu();
    if (!sub || sub->title().remove('&') != group) continue;
    emit sub->aboutToShow();
    for (QAction* a : sub->actions())
      if (a->text().remove('&') == component) return a;
  }
  return nullptr;
}

class NPortPartTest : public MainWindowTest {
 protected:
  void SetUp() override { StartWithShippedLibraries(); }
};

TEST_F(NPortPartTest, TheShippedTwoPortPlacedWithTheExampleFileRunsToItsNetwork) {
  const fs::path path = home.path() / "two_port.cir";
  std::ofstream(path, std::ios::binary) << CircuitWithAGap();
  CCirView* view = nullptr;
  {
    BoxAnswerer answer(1);  // the offer to import the circuit's own components
    view = SchematicViewOf(Open(path));
  }
  ASSERT_NE(view, nullptr);
  if (QMdiSubWindow* frame = view->Frame()) frame->showMaximized();
  QApplication::processEvents();
  view->RecalcLayout();
  // Component > Networks > N-Port, then a click where its pin 1P meets node A.
  QAction* nport = ComponentMenuEntry(*window, "Networks", "N-Port");
  ASSERT_NE(nport, nullptr) << "the shipped library has an N-port component";
  nport->trigger();
  std::string rows;
  WhenModalShows([&](QWidget* dialog) {
    auto* attributes = dynamic_cast<CAttributeDlg*>(dialog);
    ASSERT_NE(attributes, nullptr) << "the attribute dialog opens on placing";
    auto* list = attributes->findChild<QListWidget*>("AttributeList");
    ASSERT_NE(list, nullptr);
    QListWidgetItem* file = nullptr;
    for (int i = 0; i < list->count(); ++i) {
      rows += list->item(i)->text().toStdString() + "\n";
      if (list->item(i)->text().startsWith("FILE")) file = list->item(i);
    }
    ASSERT_NE(file, nullptr) << rows;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(file).center());
    auto* value = attributes->findChild<QComboBox*>("AttributeValue");
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->lineEdit(), nullptr);
    // Into the value field, its text replaced by the example's name, Enter for OK.
    QTest::mouseClick(value->lineEdit(), Qt::LeftButton);
    QTest::keyClick(value->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(value->lineEdit(), "example_rlc.s2p");
    QTest::keyClick(value->lineEdit(), Qt::Key_Return);
  });
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, view->WorldToClient(GridPoint{20, 14}, view->ActivePane()));
  QApplication::processEvents();
  view->SetMode(cirview::kModeSelect);
  const CircuitElement* placed = nullptr;
  for (const CircuitElement& e : view->Doc().circuit.elements)
    if (e.definition && e.definition->name == "N-Port") placed = &e;
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(GetAttributeValue(placed, kAttrFile), "example_rlc.s2p") << rows;
  // File > Save As, under a new name.
  const fs::path saved = home.path() / "two_port_placed.cir";
  ChooseInFileDialog(saved.string());
  window->Command(cmd::kFileSaveAs);
  ASSERT_TRUE(fs::exists(saved));

  const test::ProgramRun run = test::RunProgram(saved, "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  int compared = 0;
  for (const std::vector<double>& row : test::ValueTableRows(run.output)) {
    if (row.size() != 3) continue;
    const std::complex<double> expected = ExpectedOutput(row[0]);
    EXPECT_NEAR(row[1], expected.real(), 1e-6) << row[0];
    EXPECT_NEAR(row[2], expected.imag(), 1e-6) << row[0];
    ++compared;
  }
  EXPECT_EQ(compared, 51) << run.output;
}

}  // namespace
}  // namespace qv
