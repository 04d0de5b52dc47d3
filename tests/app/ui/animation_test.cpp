// Animated parts through the main window: a battery, an SPST switch (RON 10, ROFF 1G), an
// animated LED (1.8 V at 10 mA) and a 220 ohm resistor in one loop. Clicked with the mouse in Dynamic DC the
// switch flips, the circuit runs again and the LED lights or goes dark; with "Wait for Key
// Press" chosen in Animate Options a transient run waits at each point for Ctrl+Space, and
// a click on the switch during a wait changes the circuit the run goes on with. The
// switch's resistance is checked by the loop's own current: (5 - V(A)) / RON = V(B) / 220.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QTest>
#include <QMdiArea>
#include <QTimer>
#include <vector>
#include <cmath>

#include "app/dynamic_mode.h"
#include "app/run_entry.h"
#include "app/run_value_labels.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/animate_options_dialog.h"
#include "app/preferences.h"
#include "circuit/animation_states.h"
#include "plot/run_end_values.h"
#include "solver/solver_state.h"
#include "analysis/limits_fields.h"
#include "analysis/ui/run_pause.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/number_eval.h"
#include "editor/animated_readings.h"
#include "editor/element_geometry.h"
#include "editor/text_placement.h"
#include "circuit/pin_geometry.h"
#include "editor/interactive_parts.h"
#include "editor/probe_target.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

constexpr double kLoopSupply = 5.0, kLoopRon = 10.0, kLoopLoad = 220.0;

// Shapes and components of the loop, parts joined by node-name texts at their pins.
const char* const kSwitchedLedCircuit =
    "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n"
    "[shapedef]\r\nName=QV Battery\r\nLine=0,0,20,0\r\nLine=20,-12,20,12\r\nLine=28,-6,28,6\r\nLine=28,0,48,0\r\n\r\n"
    "[shapedef]\r\nName=QV Resistor\r\nRectangle=8,-4,40,4\r\nLine=0,0,8,0\r\nLine=40,0,48,0\r\n\r\n"
    "[shapedef]\r\nName=QV Ground\r\nLine=0,0,0,8\r\nLine=-10,8,10,8\r\nLine=-6,12,6,12\r\n\r\n"
    "[shapedef]\r\nName=QV Switch\r\nAnimated SPST Switch=0,-8,32,8\r\n\r\n"
    "[shapedef]\r\nName=QV LED\r\nAnimated Analog Led=4,-24,28,8\r\nLine=0,0,4,0\r\nLine=28,0,32,0\r\n\r\n"
    "[compdef]\r\nName=QV Battery\r\nDefinition=Battery\r\nShape=QV Battery\r\nMask=4096\r\nPinCnt=2\r\n"
    "Pin=\"Plus\",6,0\r\nPin=\"Minus\",0,0\r\n\r\n"
    "[compdef]\r\nName=QV Resistor\r\nDefinition=Resistor\r\nShape=QV Resistor\r\nMask=4096\r\nPinCnt=2\r\n"
    "Pin=\"Plus\",0,0\r\nPin=\"Minus\",6,0\r\n\r\n"
    "[compdef]\r\nName=QV Ground\r\nDefinition=Ground\r\nShape=QV Ground\r\nMask=4096\r\nPinCnt=1\r\nPin=\"PinA\",0,0\r\n\r\n"
    "[compdef]\r\nName=QV Switch\r\nDefinition=ANIMATED SPST SWITCH\r\nShape=QV Switch\r\nMask=4096\r\nPinCnt=2\r\n"
    "Pin=\"A\",0,0\r\nPin=\"B\",4,0\r\n\r\n"
    "[compdef]\r\nName=QV LED\r\nDefinition=ANIMATED ANALOG LED\r\nShape=QV LED\r\nMask=4096\r\nPinCnt=2\r\n"
    "Pin=\"Anode\",0,0\r\nPin=\"Cathode\",4,0\r\n\r\n"
    "[Comp]\r\nName=QV Battery\r\nGrid=4,12\r\n\r\n"
    "[Attr]\r\nONV=8,-24,PART,V1\r\nStyle=8192\r\n\r\n[Attr]\r\nONV=8,12,VALUE,5\r\nStyle=8192\r\n\r\n"
    "[Comp]\r\nName=QV Ground\r\nGrid=4,12\r\n\r\n"
    "[Comp]\r\nName=QV Switch\r\nGrid=14,12\r\n\r\n"
    "[Attr]\r\nONV=4,-24,PART,S1\r\nStyle=8192\r\n\r\n[Attr]\r\nONV=4,12,STATE,OPEN\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=4,24,RON,10\r\nStyle=0\r\n\r\n[Attr]\r\nONV=4,36,ROFF,1G\r\nStyle=0\r\n\r\n"
    "[Comp]\r\nName=QV LED\r\nGrid=22,12\r\n\r\n"
    "[Attr]\r\nONV=4,12,PART,D1\r\nStyle=8192\r\n\r\n[Attr]\r\nONV=4,24,COLOR,RED,1.8,0.01\r\nStyle=0\r\n\r\n"
    "[Comp]\r\nName=QV Resistor\r\nGrid=30,12\r\n\r\n"
    "[Attr]\r\nONV=8,-20,PART,R1\r\nStyle=8192\r\n\r\n[Attr]\r\nONV=8,12,VALUE,220\r\nStyle=8192\r\n\r\n"
    "[Comp]\r\nName=QV Ground\r\nGrid=36,12\r\n\r\n"
    "[Grid Text]\r\nText=\"VIN\"\r\nGrid=10,12\r\n\r\n[Grid Text]\r\nText=\"VIN\"\r\nGrid=14,12\r\n\r\n"
    "[Grid Text]\r\nText=\"A\"\r\nGrid=18,12\r\n\r\n[Grid Text]\r\nText=\"A\"\r\nGrid=22,12\r\n\r\n"
    "[Grid Text]\r\nText=\"B\"\r\nGrid=26,12\r\n\r\n[Grid Text]\r\nText=\"B\"\r\nGrid=30,12\r\n\r\n"
    "[Limits]\r\nAnalysis=Transient\r\nTRange=10u\r\nTStep=1u\r\nNPts=11\r\nTemp=27\r\nOPT=0\r\n"
    "StateVar=Zero\r\nRunOption=Normal\r\nTemperature Type=Linear\r\n\r\n"
    "[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\nAliasID=1\r\nXExp=T\r\nYExp=v(B)\r\nXRng=Auto\r\nYRng=Auto\r\n"
    "Options=LINEARX,LINEARY\r\n\r\n"
    "[Page]\r\nIndex=0\r\nName=Main\r\n\r\n[Page]\r\nIndex=1\r\nType=Text\r\nName=Text\r\n\r\n"
    "[Text Area]\r\nPage=1\r\nLen=0\r\n\r\n";

// A digital switch alone, its output named OUT and plotted.
const char* const kDigitalSwitchCircuit =
    "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n"
    "[shapedef]\r\nName=QV DSwitch\r\nSwitch=0,-8,24,8\r\n\r\n"
    "[compdef]\r\nName=QV DSwitch\r\nDefinition=DIGITAL SWITCH\r\nShape=QV DSwitch\r\nMask=4096\r\nPinCnt=1\r\n"
    "Pin=\"Out\",4,0\r\n\r\n"
    "[Comp]\r\nName=QV DSwitch\r\nGrid=14,12\r\n\r\n"
    "[Attr]\r\nONV=4,-24,PART,U1\r\nStyle=8192\r\n\r\n[Attr]\r\nONV=4,12,STATE,0\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=4,24,I/O MODEL,IO_STD\r\nStyle=0\r\n\r\n"
    "[Grid Text]\r\nText=\"OUT\"\r\nGrid=18,12\r\n\r\n"
    "[Limits]\r\nAnalysis=Transient\r\nTRange=10u\r\nTStep=1u\r\nNPts=11\r\nTemp=27\r\nOPT=0\r\n"
    "StateVar=Zero\r\nRunOption=Normal\r\nTemperature Type=Linear\r\n\r\n"
    "[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\nAliasID=1\r\nXExp=T\r\nYExp=d(OUT)\r\nXRng=Auto\r\nYRng=Auto\r\n"
    "Options=LINEARX,LINEARY\r\n\r\n"
    "[Page]\r\nIndex=0\r\nName=Main\r\n\r\n[Page]\r\nIndex=1\r\nType=Text\r\nName=Text\r\n\r\n"
    "[Text Area]\r\nPage=1\r\nLen=19\r\n.MODEL IO_STD UIO\r\n\r\n";

// dc_motor.cir: a 2 V battery across a DC motor of RPSPV 0.1: the shaft turns at 0.2
// revolutions, 72 degrees, a second; its transient of 7 s turns it 1.4 revolutions.
constexpr double kMotorDegreesPerSecond = 0.1 * 2.0 * 360.0;
constexpr double kMotorRunSeconds = 7.0;
// The shaft's angle after turning at a steady speed for a time, 0 to 360 degrees.
double SteadyShaftAngle(double seconds) {
  const double a = std::fmod(kMotorDegreesPerSecond * seconds, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// The difference of two angles, -180 to 180 degrees.
double AngleApart(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

struct LoopValues {
  double a = 0, b = 0;
  bool ok = false;
};

// The node voltages the schematic shows (its node labels), by node-name text.
LoopValues LoopNow(CCirDoc& doc) {
  LoopValues v;
  int found = 0;
  for (int n = 1; n <= doc.circuit.nodeLabelCount && n < static_cast<int>(doc.circuit.nodeLabels.size()); ++n) {
    const NodeLabelEntry& entry = doc.circuit.nodeLabels[static_cast<std::size_t>(n)];
    if (entry.kind == kNodeLabelUnused) continue;
    const std::string name = ProbeNodeName(doc, n, entry.page);
    if (name != "A" && name != "B") continue;
    (name == "A" ? v.a : v.b) = entry.value;
    ++found;
  }
  v.ok = found == 2;
  return v;
}

class AnimationTest : public MainWindowTest {
 protected:
  CCirView* OpenLoop() {
    path = home.path() / "switched_led.cir";
    std::ofstream(path, std::ios::binary) << kSwitchedLedCircuit;
    BoxAnswerer answer(1);
    CCirView* view = SchematicViewOf(Open(path));
    if (!view) return nullptr;
    view->Frame()->showMaximized();
    view->ActivateFrame();
    view->Area()->repaint();  // the drawing leaves the switch's hot spot
    QApplication::processEvents();
    return view;
  }
  CCirView* OpenMotor() {
    path = home.path() / "motor.cir";
    fs::copy_file(test::TestDataDir() / "app" / "dc_motor.cir", path);
    BoxAnswerer answer(1);
    CCirView* view = SchematicViewOf(Open(path));
    if (!view) return nullptr;
    view->Frame()->showMaximized();
    view->ActivateFrame();
    QApplication::processEvents();
    return view;
  }
  // Draws the schematic's pane as the window does, which turns the motors' shafts.
  static void DrawPane(CCirView& view) {
    view.UpdateView(0);
    view.PaneImage(view.ActivePane());
  }
  static DcMotorAnimationState* ShaftOf(CircuitElement* motor) {
    return motor ? dynamic_cast<DcMotorAnimationState*>(motor->Animation()) : nullptr;
  }
  static CircuitElement* PartNamed(CCirView& view, const std::string& name) {
    for (CircuitElement& e : view.Doc().circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return &e;
    return nullptr;
  }
  // The client point of the middle of the switch's drawn switch area.
  static QPoint SwitchPoint(CCirView& view, const CircuitElement& part) {
    const InteractiveHotSpots* spots = HotSpotsOf(part);
    if (!spots) return {-1, -1};
    const int pane = view.ActivePane();
    const GridRect r = view.PaneRect(pane);
    const GridPoint origin = view.PaneOrigin(pane);
    const double zoom = view.PaneZoom(pane);
    const double x = (spots->switchArea.left + spots->switchArea.right) / 2.0;
    const double y = (spots->switchArea.top + spots->switchArea.bottom) / 2.0;
    return {r.left + static_cast<int>((x - origin.x) / zoom), r.top + static_cast<int>((y - origin.y) / zoom)};
  }
  static void ClickSwitch(CCirView& view, const CircuitElement& part) {
    QTest::mouseClick(view.Area(), Qt::LeftButton, {}, SwitchPoint(view, part));
    QApplication::processEvents();
    view.Area()->repaint();
  }
  // The switch's resistance from the loop's current.
  static double MeasuredRon(const LoopValues& v) { return (kLoopSupply - v.a) * kLoopLoad / v.b; }
  // The closed loop's current: the supply across RON, the load, the LED's series
  // resistance (1 mohm) and its diode, which passes 10 mA at 1.8 V:
  // I (RON + R + RS) + VT ln(I / IS + 1) = 5 V, solved by Newton's method.
  static double LoopCurrent() {
    const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    const double is = 0.01 / std::exp(1.8 * 38.66377977111042);
    const double r = kLoopRon + kLoopLoad + 0.001;
    double i = 0.01;
    for (int k = 0; k < 50; ++k) i -= (i * r + vt * std::log(i / is + 1) - kLoopSupply) / (r + vt / (i + is));
    return i;
  }
  // Whether the LED's body is filled: the colour inside it differs from the background.
  static bool LedBodyFilled(CCirView& view) {
    const QImage image = view.Area()->grab().toImage();
    const QColor background = ColorTable::Get().Color(view.Doc().styles.backgroundColor);
    return image.pixelColor(view.WorldToClient({24, 11}, view.ActivePane())) != background;
  }
  // The dynamic label between the part's pins (world x of their middle), as a number.
  static double DynamicCurrentAt(CCirView& view, int x) {
    const std::vector<ValueLabel>* labels = DynamicLabelsOf(view.Doc());
    if (!labels) return -1;
    for (const ValueLabel& label : *labels)
      if (label.current && label.world.x == x && label.world.y == 12 && label.text.size() > 1) {
        MessageId error = kMsgOk;
        const double value = EvaluateNumberText(label.text.substr(0, label.text.size() - 1).c_str(), &error);
        return error == kMsgOk ? value : -1;
      }
    return -1;
  }
  fs::path path;
};

TEST_F(AnimationTest, AClickedSwitchRerunsDynamicDcAndTheLedFollows) {
  CCirView* view = OpenLoop();
  ASSERT_NE(view, nullptr);
  CircuitElement* s1 = PartNamed(*view, "S1");
  CircuitElement* d1 = PartNamed(*view, "D1");
  ASSERT_TRUE(s1 && d1);
  ASSERT_TRUE(HotSpotsOf(*s1)) << "the drawn switch has its switch area";
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  QApplication::processEvents();
  ASSERT_TRUE(ReadingOf(d1));
  EXPECT_FALSE(ReadingOf(d1)->lit) << "the open switch leaves the LED dark";
  LoopValues open = LoopNow(view->Doc());
  ASSERT_TRUE(open.ok);
  EXPECT_LT(open.b, 1e-5) << "only ROFF's nanoamperes flow";

  view->Area()->repaint();
  EXPECT_FALSE(LedBodyFilled(*view)) << "a dark LED is drawn hollow";

  ClickSwitch(*view, *s1);
  EXPECT_EQ(GetAttributeValue(s1, kAttrState), "CLOSED");
  EXPECT_TRUE(view->Doc().IsDirty());
  ASSERT_TRUE(ReadingOf(d1));
  EXPECT_TRUE(ReadingOf(d1)->lit) << "the re-run lights the LED";
  EXPECT_TRUE(LedBodyFilled(*view)) << "the drawing follows the re-run: the lit LED is filled";
  // The switch's and the LED's own currents are the loop's (each read through the sense
  // source built in series with its first pin).
  const double loop = LoopCurrent();
  EXPECT_NEAR(DynamicCurrentAt(*view, 16), loop, 1e-3 * loop) << "I(S1)";
  EXPECT_NEAR(DynamicCurrentAt(*view, 24), loop, 1e-3 * loop) << "I(D1)";
  // Each current label stands beside its part, clear of the part's name (the labels were
  // drawn across the names between the pins).
  for (const ValueLabel& label : *DynamicLabelsOf(view->Doc())) {
    if (!label.current) continue;
    const CircuitElement* part = nullptr;
    for (const CircuitElement& e : view->Doc().circuit.elements)
      if (e.kind == kElementPart && e.PinCount() == 2 &&
          (GetPinPosition(&e, 0).x + GetPinPosition(&e, 1).x) / 2 == label.world.x &&
          (GetPinPosition(&e, 0).y + GetPinPosition(&e, 1).y) / 2 == label.world.y)
        part = &e;
    ASSERT_TRUE(part) << label.text;
    const GridRect name = MeasureAttributeText(*part, *FindAttribute(part, kAttrPart), EstimatedTextMeasure());
    const int left = label.world.x * 8 + label.fine.x + 3, top = label.world.y * 8 + label.fine.y - 13;
    const GridRect box{left, top, left + 6 * static_cast<int>(label.text.size()), top + 13};
    EXPECT_FALSE(box.left < name.right && name.left < box.right && box.top < name.bottom && name.top < box.bottom)
        << GetAttributeValue(part, kAttrPart) << " " << label.text;
  }
  window->Command(kShowCurrentCommand);
  ASSERT_TRUE(ValueDisplayChecked(view->Doc(), kShowCurrentCommand));
  int currents = 0;
  for (const PartValueLabel& label : RunValueLabelsOf(view->Doc()).parts)
    if ((label.flags & kLabelCurrent) && (label.part == s1 || label.part == d1)) {
      ++currents;
      EXPECT_NEAR(label.value[0][0], loop, 1e-4 * loop) << label.partName;
    }
  EXPECT_EQ(currents, 2);
  window->Command(kShowCurrentCommand);
  const LoopValues closed = LoopNow(view->Doc());
  ASSERT_TRUE(closed.ok);
  EXPECT_GT(closed.b, 1.0);
  EXPECT_LT(closed.a - closed.b, 2.5) << "the LED's forward voltage";
  EXPECT_NEAR(MeasuredRon(closed), kLoopRon, 1e-3 * kLoopRon);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    view->Area()->grab(QRect(QPoint(0, 0), view->WorldToClient({46, 17}, view->ActivePane())))
        .save(QString(shots) + "/animation.png");

  ClickSwitch(*view, *s1);
  EXPECT_EQ(GetAttributeValue(s1, kAttrState), "OPEN");
  EXPECT_FALSE(ReadingOf(d1)->lit);
  window->Command(kDynamicDcCommand);
  EXPECT_FALSE(DynamicModeOn(kDynamicDcCommand));
}

TEST_F(AnimationTest, AnimateOptionsAreSetThroughTheAnalysisMenu) {
  CCirView* view = OpenLoop();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(Enabled(kAnimateOptionsCommand)) << "no analysis";
  window->Command(cmd::kTransient);
  ASSERT_TRUE(Enabled(kAnimateOptionsCommand));
  CG2DDoc& analysis = AnalysisDocumentOf(view->Doc());
  KindPlotSettings& settings = analysis.kindSettings[kLimitsTransient];
  settings.animateWait = 0;
  settings.animateWaitTime = 250;
  // The dialog shows the kind's settings; the delay field is only open for a delay.
  bool delayWasOpen = true;
  std::string shownDelay;
  WhenModalShows([&](QWidget* dialog) {
    auto* delay = FindControlAs<QLineEdit>(dialog, kAnimateDelayEdit);
    shownDelay = delay->text().toStdString();
    delayWasOpen = delay->isEnabled();
    QTest::mouseClick(FindControlAs<QRadioButton>(dialog, kAnimateWaitForDelay), Qt::LeftButton);
    EXPECT_TRUE(delay->isEnabled());
    delay->setText("0.5");
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Action(kAnimateOptionsCommand)->trigger();
  EXPECT_EQ(shownDelay, "0.25");
  EXPECT_FALSE(delayWasOpen);
  EXPECT_EQ(settings.animateWait, 2);
  EXPECT_EQ(settings.animateWaitTime, 500);
  // A delay that is no number is refused with a message; the dialog stays open.
  BoxAnswerer answer(1);
  int closes = 0;
  WhenModalShows([&](QWidget* dialog) {
    QTest::mouseClick(FindControlAs<QRadioButton>(dialog, kAnimateWaitForKey), Qt::LeftButton);
    EXPECT_FALSE(FindControlAs<QLineEdit>(dialog, kAnimateDelayEdit)->isEnabled());
    FindControlAs<QLineEdit>(dialog, kAnimateDelayEdit)->setText("soon");
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
    closes += dialog->isVisible() ? 0 : 1;
    FindControlAs<QPushButton>(dialog, kIdCancel)->click();
  });
  window->Action(kAnimateOptionsCommand)->trigger();
  EXPECT_EQ(closes, 0);
  ASSERT_EQ(answer.texts.size(), 1u);
  EXPECT_NE(answer.texts[0].find("Illegal number 'soon'"), std::string::npos) << answer.texts[0];
  EXPECT_EQ(settings.animateWait, 2) << "Cancel keeps the settings";
  window->Command(cmd::kExitAnalysis);
}

TEST_F(AnimationTest, ARunWaitingForAKeyGoesOnWithTheSwitchClickedMeanwhile) {
  CCirView* view = OpenLoop();
  ASSERT_NE(view, nullptr);
  CircuitElement* s1 = PartNamed(*view, "S1");
  CircuitElement* d1 = PartNamed(*view, "D1");
  ASSERT_TRUE(s1 && d1 && HotSpotsOf(*s1));
  window->Command(cmd::kTransient);
  CG2DDoc& analysis = AnalysisDocumentOf(view->Doc());
  analysis.kindSettings[kLimitsTransient].animateWait = 1;  // Wait for Key Press
  int waits = 0;
  LoopValues beforeClick, afterClick;
  bool litBefore = true;
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, [&] {
    if (!RunWaitsAtBreakpoint()) return;
    ++waits;
    if (waits == 2) {
      beforeClick = LoopNow(view->Doc());
      litBefore = ReadingOf(d1) && ReadingOf(d1)->lit;
      view->ActivateFrame();
      view->Area()->repaint();
      QTest::mouseClick(view->Area(), Qt::LeftButton, {}, SwitchPoint(*view, *s1));
    }
    if (waits == 4) {
      afterClick = LoopNow(view->Doc());
    }
    QTest::keyClick(view->Area(), Qt::Key_Space, Qt::ControlModifier);
  });
  keys.start(10);
  window->Command(cmd::kRun);
  keys.stop();
  EXPECT_GE(waits, 5) << "the run waited at its points";
  EXPECT_EQ(GetAttributeValue(s1, kAttrState), "CLOSED");
  ASSERT_TRUE(beforeClick.ok && afterClick.ok);
  EXPECT_LT(beforeClick.b, 1e-5) << "before the click the switch was open";
  EXPECT_FALSE(litBefore);
  EXPECT_NEAR(MeasuredRon(afterClick), kLoopRon, 1e-3 * kLoopRon) << "the run went on with the closed switch";
  // The LED's capacitance takes a few microseconds to charge: lit by the end of the run.
  ASSERT_TRUE(ReadingOf(d1));
  EXPECT_TRUE(ReadingOf(d1)->lit);
  const LoopValues end = LoopNow(view->Doc());
  ASSERT_TRUE(end.ok);
  EXPECT_NEAR(MeasuredRon(end), kLoopRon, 1e-3 * kLoopRon);
  window->Command(cmd::kExitAnalysis);
}

// A digital switch clicked while a digital run waits at a point: its output takes the new
// level from that time on, the run goes on.
TEST_F(AnimationTest, ADigitalSwitchClickedDuringARunChangesItsOutputFromThen) {
  path = home.path() / "digital_switch.cir";
  std::ofstream(path, std::ios::binary) << kDigitalSwitchCircuit;
  CCirView* view = nullptr;
  {
    BoxAnswerer answer(1);
    view = SchematicViewOf(Open(path));
  }
  ASSERT_NE(view, nullptr);
  view->Frame()->showMaximized();
  view->ActivateFrame();
  view->Area()->repaint();
  QApplication::processEvents();
  CircuitElement* u1 = PartNamed(*view, "U1");
  ASSERT_TRUE(u1 && HotSpotsOf(*u1));
  BoxAnswerer boxes(kButtonOk);
  window->Command(cmd::kTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
  CG2DDoc& analysis = AnalysisDocumentOf(view->Doc());
  analysis.kindSettings[kLimitsTransient].animateWait = 1;  // Wait for Key Press
  int waits = 0;
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, [&] {
    if (!RunWaitsAtBreakpoint()) return;
    ++waits;
    if (waits == 4) {
      view->ActivateFrame();
      view->Area()->repaint();
      QTest::mouseClick(view->Area(), Qt::LeftButton, {}, SwitchPoint(*view, *u1));
    }
    QTest::keyClick(view->Area(), Qt::Key_Space, Qt::ControlModifier);
  });
  keys.start(10);
  window->Command(cmd::kRun);
  keys.stop();
  EXPECT_GE(waits, 6);
  EXPECT_EQ(GetAttributeValue(u1, kAttrState), "1");
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
  ASSERT_EQ(analysis.PanelCount(), 1);
  // A digital curve keeps the points where its own state changes: the start, the change and
  // the end at the least.
  const int n = analysis.BranchPointCount(0, 0);
  ASSERT_GE(n, 3);
  // Low at the start, high at the end: the level changed in the middle of the run.
  const double first = analysis.BranchPointValue(0, 0, 1, 0);
  const double last = analysis.BranchPointValue(0, 0, 1, n - 1);
  EXPECT_LT(first, last);
  double changedAt = -1;
  for (int i = 1; i < n && changedAt < 0; ++i)
    if (analysis.BranchPointValue(0, 0, 1, i) != first) changedAt = analysis.BranchPointValue(0, 0, 0, i);
  EXPECT_GT(changedAt, 1e-6) << "not from the start";
  EXPECT_LT(changedAt, 9e-6) << "before the end";
  window->Command(cmd::kExitAnalysis);
}

// "Wait for Time Delay": consecutive points are shown at least the delay apart, so a run
// of n points takes at least n - 1 delays; the run itself needs no key.
TEST_F(AnimationTest, ARunWaitingForATimeDelayShowsItsPointsTheDelayApart) {
  CCirView* view = OpenLoop();
  ASSERT_NE(view, nullptr);
  window->Command(cmd::kTransient);
  CG2DDoc& analysis = AnalysisDocumentOf(view->Doc());
  analysis.kindSettings[kLimitsTransient].animateWait = 2;
  analysis.kindSettings[kLimitsTransient].animateWaitTime = 40;
  QElapsedTimer clock;
  clock.start();
  window->Command(cmd::kRun);
  const qint64 elapsed = clock.elapsed();
  const int points = PlotRun().g_enginePointCounter;
  ASSERT_GE(points, 3);
  EXPECT_GE(elapsed, 40 * (points - 1)) << points << " points";
  EXPECT_TRUE(LoopNow(view->Doc()).ok) << "the schematic shows the last point";
  window->Command(cmd::kExitAnalysis);
}

// A transient waiting for a key at each point: every time the run stops, the drawn shaft
// stands at the angle the steady speed gives for the time reached; after the run at that of
// the whole 7 s. A second run (without waits) turns it as far again.
TEST_F(AnimationTest, AMotorTurnsByItsSpeedIntegratedOverTheRunTime) {
  CCirView* view = OpenMotor();
  ASSERT_NE(view, nullptr);
  CircuitElement* m1 = PartNamed(*view, "M1");
  ASSERT_NE(m1, nullptr);
  window->Command(cmd::kTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, kLimitsTransient);
  // The schematic beside the analysis window, where its drawing shows.
  window->Frame()->MdiArea()->tileSubWindows();
  QApplication::processEvents();
  DcMotorAnimationState* shaft = ShaftOf(m1);
  ASSERT_NE(shaft, nullptr) << "the compile gives the motor its shaft";
  EXPECT_EQ(shaft->angle, 0.0);
  CG2DDoc& analysis = AnalysisDocumentOf(view->Doc());
  analysis.kindSettings[kLimitsTransient].animateWait = 1;  // Wait for Key Press
  struct Stop {
    double time, angle;
  };
  std::vector<Stop> stops;
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, [&] {
    if (!RunWaitsAtBreakpoint()) return;
    DrawPane(*view);
    stops.push_back({Solver().g_time, shaft->angle});
    QTest::keyClick(view->Area(), Qt::Key_Space, Qt::ControlModifier);
  });
  keys.start(5);
  window->Command(cmd::kRun);
  keys.stop();
  ASSERT_GE(stops.size(), 5u) << "the run waited at its points";
  double last = -1;
  for (const Stop& stop : stops) {
    EXPECT_NEAR(AngleApart(stop.angle, SteadyShaftAngle(stop.time)), 0.0, 1e-6) << "at " << stop.time << " s";
    EXPECT_GE(stop.time, last);
    last = stop.time;
  }
  EXPECT_GT(stops.back().angle, 0.0);
  DrawPane(*view);
  EXPECT_NEAR(shaft->angle, SteadyShaftAngle(kMotorRunSeconds), 1e-6);  // 1.4 turns: 144 degrees
  // The speed output is the armature volts times RPSPV.
  double speed = 0;
  ASSERT_TRUE(EvaluateAtRunEnd("V(SPEED)", kLimitsTransient, speed));
  EXPECT_NEAR(speed, 0.2, 1e-9);

  analysis.kindSettings[kLimitsTransient].animateWait = 0;
  window->Command(cmd::kRun);
  DrawPane(*view);
  EXPECT_NEAR(shaft->angle, SteadyShaftAngle(2 * kMotorRunSeconds), 1e-6) << "the second run turned it 1.4 turns more";
  DrawPane(*view);
  EXPECT_NEAR(shaft->angle, SteadyShaftAngle(2 * kMotorRunSeconds), 1e-6) << "drawing again takes no time";
  window->Command(cmd::kExitAnalysis);
}

// Dynamic DC: the operating point takes no time, so the shaft stands still; with the
// motors turning by the wall clock, the mode's timer draws the motor on its own and the
// shaft turns by the operating point's speed times the time between its drawings. The
// timer stops with the mode.
TEST_F(AnimationTest, DynamicDcTurnsTheMotorByTheWallClockWithItsTimer) {
  CCirView* view = OpenMotor();
  ASSERT_NE(view, nullptr);
  CircuitElement* m1 = PartNamed(*view, "M1");
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  DcMotorAnimationState* shaft = ShaftOf(m1);
  ASSERT_NE(shaft, nullptr);
  const QTimer* motorTimer = qApp->findChild<QTimer*>("motor timer");
  ASSERT_NE(motorTimer, nullptr);
  EXPECT_TRUE(motorTimer->isActive());
  // The timer's ticks, counted: the test waits for them, not for a length of time.
  int ticks = 0;
  QObject counter;  // the count's connection ends with the test, whichever way it ends
  QObject::connect(motorTimer, &QTimer::timeout, &counter, [&ticks] { ++ticks; });
  const auto waitTicks = [&](int more) {
    const int until = ticks + more;
    return test::ProcessEventsUntil([&] { return ticks >= until; }, 60000);
  };
  DrawPane(*view);
  ASSERT_TRUE(waitTicks(5));
  QApplication::processEvents();  // the drawings the ticks asked for
  EXPECT_EQ(shaft->angle, 0.0) << "no simulation time passes in an operating point";

  // The clock starts before the drawing that takes the motor's start time, so its span
  // holds the motor's (started after it, a drawing's time could pass the clock's).
  QElapsedTimer clock;
  clock.start();
  Preferences().motorRealTime = 1;
  PublishPreferences();
  DrawPane(*view);
  const double startAngle = shaft->angle, startTime = shaft->lastTime;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return shaft->lastTime > startTime; }, 60000)) << "the timer drew the motor";
  ASSERT_TRUE(waitTicks(5));
  QApplication::processEvents();
  const double turnedFor = shaft->lastTime - startTime;
  EXPECT_GT(turnedFor, 0.0) << "the timer drew the motor";
  // The motor's clock counts whole milliseconds: its span may pass the true one by one.
  EXPECT_LE(turnedFor, clock.nsecsElapsed() / 1e9 + 1e-3);
  EXPECT_NEAR(AngleApart(shaft->angle, startAngle), kMotorDegreesPerSecond * turnedFor, 1e-6);

  window->Command(kDynamicDcCommand);
  EXPECT_FALSE(DynamicModeOn(kDynamicDcCommand));
  // The timer stops on its first tick after the mode.
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return !motorTimer->isActive(); }, 60000));
  const double stopped = shaft->lastTime;
  const int ticksWhenStopped = ticks;
  QApplication::processEvents();
  EXPECT_EQ(ticks, ticksWhenStopped);
  EXPECT_EQ(shaft->lastTime, stopped) << "nothing draws the motor after the mode";
  Preferences().motorRealTime = 0;
  PublishPreferences();
}

}  // namespace
}  // namespace qv::test_ui
