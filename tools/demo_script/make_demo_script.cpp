// Writes the program's demo script (demo.qv8) beside its other data: the demos of the
// Help menu. The script is assembled here from named steps; the build runs this
// program and puts the file in build/share/quasivolt.
//
// The General Demo writes a small circuit as SPICE text in a new window, opens its
// transient analysis, runs it and explains the curves. The Schematic Demo draws an RC
// circuit in a new schematic: components chosen in the Component menu and on the tool
// bar, placed, turned and given values, then wired. The Stepping Demo writes an RC
// low-pass whose resistor is stepped over three values and runs it: one curve per value.
// The Analysis Demo runs one RC low-pass in its transient, AC and DC analyses in turn; the
// Analog and Digital Demo runs a ring of a digital inverter and an analog RC; the Monte
// Carlo Analysis Demo runs a toleranced divider twenty times; the Transfer Function Demo
// calculates a gain stage's gain and impedances in the Transfer Function dialog; the
// Sensitivity Demo works out how a divider's output moves with each of its resistors; the
// Filter Demo designs a Butterworth low-pass in the filter designer and shows its Bode plot;
// the Dynamic DC Demo draws a divider and shows its operating point on the schematic; the
// Fourier Demo runs a square wave and adds an FFT window of its harmonics; the Performance
// Plots and 3D Plots Demos add the windows that measure each run of a stepped analysis; the
// Optimizer Demo finds the resistor that puts an RC low-pass's corner at 1 kHz; the
// Dynamic AC Demo shows an RC low-pass's AC values at its corner frequency; the Probe Demo
// plots the clicked node and part of a divider under a sine source; the Animation Demo closes and opens a
// switch in Dynamic DC; the Adding New Parts Demo makes a part for a library model with the
// Component Editor's Add Part Wizard; the IBIS Demo reads the buffer file demo.ibs (written
// here into the program's library folder) and shows its waveforms and I-V tables; the RF
// Demo runs a quarter-wave transformer in AC.
// The demo player puts the user's open work aside meanwhile and brings it back at the end.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/demo_script.h"
#include "app/main_commands.h"

namespace {

constexpr int kNewSpiceTextChoice = 11402;
constexpr int kNewSchematicChoice = 11401;
constexpr int kOkButton = 1;

class Script {
 public:
  // The start of a demo: the Help menu command that plays it.
  Script& Entry(int command) {
    file_.keys.push_back(command);
    file_.offsets.push_back(static_cast<std::int32_t>(file_.code.size()));
    return *this;
  }
  Script& Fast(bool on) { return Op(24).Word(on ? 1 : 0); }
  Script& Pause(int tenths) { return Op(15).Word(tenths); }
  // A message box shown for as long as its text takes to read, then closed; the demo goes
  // on after it. Its place is an offset from the screen's centre in percent of half the
  // screen.
  Script& Message(const std::string& text, int x = 0, int y = 0) {
    Op(12).Op(1).Text("").Text(text).Word(x).Word(y);
    const int readingTenths = 20 + static_cast<int>(text.size()) / 5;
    return Pause(readingTenths).Op(39).Pause(5);
  }
  Script& MainCommand(int command) { return Op(56).Word(command); }
  // A command posted to the active dialog, as its tool bar or keys give it.
  Script& DialogCommand(int command) { return Op(47).Word(command); }
  Script& ClickControl(int id) { return Op(28).Word(id); }
  // The text of the new window's editor.
  Script& TypeText(const std::string& text) { return Op(34).Text(text); }
  Script& Key(int virtualKey) { return Op(4).Word(virtualKey); }
  Script& GlideStep(int pixels) { return Op(22).Word(pixels); }
  // A command chosen in the menus, the pointer walking there.
  Script& MenuWalk(int command) { return Op(36).Word(command); }
  // A component chosen by name in the Component menu, or with its tool bar button.
  Script& ComponentFromMenu(const std::string& name) { return Op(17).Text(name); }
  Script& ComponentFromButton(const std::string& name) { return Op(46).Text(name); }
  // Places the chosen component at a grid point, turned to the orientation (0..7).
  Script& Place(int x, int y, int orientation) { return Op(38).Op(x).Op(y).Op(orientation); }
  // The value typed into the component's dialog, which opens as it is placed, and Enter.
  Script& Value(const std::string& value) { return Pause(5).TypeText(value).Key(kEnterKey).Pause(5); }
  Script& ToolBarButton(int command) { return Op(27).Word(command); }
  // The schematic zoomed in by steps, each chosen in the Windows menu (a narrow screen
  // may leave the tool bar's button out of sight); each step keeps the drawing in the
  // middle of the window.
  Script& ZoomIn(int steps) {
    for (int i = 0; i < steps; ++i) MenuWalk(qv::cmd::kZoomIn).Pause(3);
    return Pause(5);
  }
  // Alt with a key, as the keyboard gives it (Alt+1 opens the transient analysis).
  Script& AltKey(char key) { return Op(40).Op(static_cast<unsigned char>(key)).Pause(5); }
  // A drag on the schematic from one grid point to another (in Wire mode: a wire).
  Script& Drag(int x1, int y1, int x2, int y2) { return Op(9).Word(x1).Word(y1).Word(x2).Word(y2); }
  // A new SPICE text window through File > New, walked in the menu, holding the text.
  Script& NewSpiceText(const std::string& text) {
    return MenuWalk(qv::cmd::kFileNew)
        .Pause(5)
        .ClickControl(kNewSpiceTextChoice)
        .Pause(3)
        .ClickControl(kOkButton)
        .Pause(10)
        .TypeText(text)
        .Pause(10);
  }
  // A new schematic window through File > New, walked in the menu.
  Script& NewSchematic() {
    return MenuWalk(qv::cmd::kFileNew).Pause(5).ClickControl(kNewSchematicChoice).Pause(3).ClickControl(kOkButton).Pause(10);
  }
  // A clicked grid point of the schematic (in probe mode the click plots what lies there).
  Script& ClickGridPoint(int x, int y) { return Op(37).Word(x).Word(y).Word(5); }
  // A loop drawn in the new schematic: a source on the left with its plus terminal (its
  // first pin) at the top, a two-pin part along the top, another down the right side and
  // the ground on the bottom wire, each chosen, placed and given its value; the wires are
  // drawn in Wire mode, then Select mode is chosen in the menu. Parts with two pins have
  // them four grid steps apart; the top part starts six steps right of the source, so that
  // the source's texts (right of it) keep clear of the top part's (under it).
  Script& Loop(const std::string& source, const std::string& sourceValue, const std::string& top,
               const std::string& topValue, const std::string& right, const std::string& rightValue) {
    ComponentFromMenu(source).Place(10, 10, 1).PlacedValue(sourceValue);
    ComponentFromButton(top).Place(16, 10, 0).PlacedValue(topValue);
    ComponentFromButton(right).Place(24, 10, 1).PlacedValue(rightValue);
    ComponentFromButton("Ground").Place(18, 14, 0);
    ToolBarButton(kWireModeCommand).Drag(10, 10, 16, 10).Drag(20, 10, 24, 10).Drag(10, 14, 18, 14).Drag(18, 14, 24, 14);
    return MenuWalk(kSelectModeCommand);
  }
  // A combo box of the active dialog made to hold the text (clicked and typed into unless
  // it holds it already).
  Script& ComboText(int id, const std::string& text) { return Op(68).Word(id).Op(34).Text(text).Pause(3); }
  // The row of a list view (or tree) of the active dialog that holds exactly the text.
  Script& ListViewChoice(int id, const std::string& text) { return Op(65).Word(id).Text(text).Pause(5); }
  // The entry of a list box of the active dialog that begins with the text.
  Script& ListChoice(int id, const std::string& text) { return Op(43).Word(id).Text(text).Pause(5); }
  // A radio button or check box of the active dialog set to the state (clicked when it
  // differs).
  Script& CheckState(int id, bool on) { return Op(11).Word(id).Op(on ? 1 : 0).Pause(3); }
  // An edit of the active dialog made to hold the text, then Tab to the next control (the
  // dialog takes the value as the edit loses the focus).
  Script& EditText(int id, const std::string& text) {
    return Op(8).Word(id).Op(34).Text(text).Pause(3).Key(kTabKey).Pause(5);
  }
  // The value typed into the dialog of the component just placed, brought to the top first.
  // An empty value stands for a part that opens no dialog as it is placed (a switch).
  Script& PlacedValue(const std::string& value) {
    if (value.empty()) return Pause(5);
    return Pause(5).Op(63).Pause(3).TypeText(value).Key(kEnterKey).Pause(5);
  }
  // The entry of a combo box of the active dialog that begins with the text.
  Script& ComboChoice(int id, const std::string& text) { return Op(52).Word(id).Text(text).Pause(3); }
  // The optimizer's set-up of the current analysis emptied.
  Script& ClearOptimizer() { return Op(66); }
  Script& FilterDesignerOnTop() { return Op(57).Pause(5); }
  // The circuit's window brought to the top (from the plot beside it).
  Script& CircuitOnTop() { return Op(5).Pause(5); }
  Script& FilterResponseOnTop() { return Op(58).Pause(5); }
  Script& End() { return Op(100); }
  const qv::DemoScriptFile& File() const { return file_; }

 private:
  Script& Op(int byte) {
    file_.code.push_back(static_cast<std::uint8_t>(byte));
    return *this;
  }
  Script& Word(int value) { return Op(value & 0xff).Op((value >> 8) & 0xff); }
  Script& Text(const std::string& text) {
    for (char c : text) Op(static_cast<unsigned char>(c));
    return Op(0);
  }
  static constexpr int kEnterKey = 13, kTabKey = 9;
  static constexpr int kSelectModeCommand = 17561, kWireModeCommand = 17564;
  qv::DemoScriptFile file_;
};

constexpr int kGeneralDemo = 17820;
constexpr int kSchematicDemo = 17832;
constexpr int kSteppingDemo = 17834;
constexpr int kAnalogDigitalDemo = 17823;
constexpr int kAnalysisDemo = 17824;
constexpr int kMonteCarloDemo = 17829;
constexpr int kTransferFunctionDemo = 17836;
constexpr int kSensitivityDemo = 17833;
constexpr int kFilterDemo = 17827;
constexpr int kDynamicDcDemo = 17826;
constexpr int kFourierDemo = 17828;
constexpr int kPerformanceDemo = 17830, k3DDemo = 17821;
constexpr int kOptimizerDemo = 17837;
constexpr int kOptimize = 18899;
constexpr int kFindParameter = 18905, kFindLow = 18909, kFindHigh = 18913, kThatType = 18925, kThatFunction = 18929,
              kThatTo = 18964, kOptimizeButton = 18939, kApplyButton = 18975, kOptimizeClose = 8;
constexpr int kAddPerformanceWindow = 14570, kAdd3DWindow = 14600, kDerivedFunctionEdit = 20556;
constexpr int kAddFftWindow = 14650, kFftMagnitude = 1656;
constexpr int kDynamicDc = 17627;
constexpr int kLowPass = 16200, kButterworth = 16205, kOrderGiven = 16293, kPassbandEdit = 16221, kOrderEdit = 16223;
constexpr int kBodeButton = 16130, kCancelButton = 2;
constexpr int kSensitivityItems = 17262, kSensitivityParameters = 17258, kSensitivityCalculate = 17255;
constexpr int kTransferOutput = 17231, kTransferSource = 17232, kTransferCalculate = 17236, kCloseButton = 23;
constexpr int kSelectMode = 17561, kWireMode = 17564;
constexpr int kDynamicAcDemo = 17839, kProbeDemo = 17831, kAnimationDemo = 17825;
constexpr int kDynamicAc = 17626, kLimits = 16071, kDynamicAcFrequencies = 117;
constexpr int kProbeTransient = 17623;
constexpr int kAddingNewPartsDemo = 17822, kIbisDemo = 17840, kRfDemo = 17838;
constexpr int kComponentEditor = 17306, kAddPartWizard = 12310, kLibraryTree = 12309;
constexpr int kWizardNext = 0x3024, kWizardFinish = 0x3025;
constexpr int kWizardName = 12301, kWizardDefinitions = 12303, kWizardFile = 12612, kWizardShapes = 12302,
              kWizardMemo = 12327, kWizardPalettes = 12315, kWizardShowModel = 12320;
constexpr int kEnter = 13;
constexpr int kIbisToSpice = 18509, kIbisBrowse = 1385, kIbisPullup = 1403, kIbisPulldown = 1402, kCloseCommand = 8;

const char* const kCircuit =
    "RC low-pass filter (the General Demo)\r\n"
    "* A 1 kOhm resistor and a 100 nF capacitor driven by a 1 V step at 0.1 ms.\r\n"
    "V1 IN 0 PULSE(0 1 0.1M 1U 1U 1 2)\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    ".TRAN 20U 1M\r\n"
    ".PRINT TRAN V(IN) V(OUT)\r\n"
    ".END\n";

const char* const kSteppedCircuit =
    "RC low-pass stepped over R (the Stepping Demo)\r\n"
    "* R1 takes 1k, 2k and 3k: time constants of 0.1, 0.2 and 0.3 ms with C1.\r\n"
    "V1 IN 0 PULSE(0 1 0.1M 1U 1U 1 2)\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    ".STEP R1 LIST 1K 2K 3K\r\n"
    ".TRAN 20U 1M\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".END\n";

const char* const kAnalysesCircuit =
    "RC low-pass in three analyses (the Analysis Demo)\r\n"
    "* R1 = 1 kOhm and C1 = 100 nF: a time constant of 100 us and a corner at 1.59 kHz.\r\n"
    "V1 IN 0 PULSE(0 1 0.1M 1U 1U 1 2) AC 1\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    "RL OUT 0 1G\r\n"
    ".TRAN 20U 1M\r\n"
    ".AC DEC 20 10 100K\r\n"
    ".DC V1 0 10 1\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".PRINT AC DB(V(OUT))\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\n";

const char* const kMixedCircuit =
    "Digital inverter and analog RC in a ring (the Analog and Digital Demo)\r\n"
    "* The inverter (1 us delay) drives C1 through R1 and reads it back: the ring swings\r\n"
    "* with a period of about 3 us.\r\n"
    ".MODEL INV_DLY UGATE (TPLHTY=1US TPHLTY=1US)\r\n"
    "U1 INV $G_DPWR $G_DGND CAP OUT INV_DLY IO_STD\r\n"
    "R1 OUT CAP 10K\r\n"
    "C1 CAP 0 100P\r\n"
    ".TRAN 10NS 20US 0 2NS UIC\r\n"
    ".PRINT TRAN V(CAP) V(OUT)\r\n"
    ".END\n";

const char* const kMonteCarloCircuit =
    "Monte Carlo of a divider (the Monte Carlo Analysis Demo)\r\n"
    "* Both resistors use the model RTOL: LOT moves them together by up to 5 %, DEV moves\r\n"
    "* each on its own by up to 1 %.\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT RTOL 10K\r\n"
    "R2 OUT 0 RTOL 10K\r\n"
    ".MODEL RTOL RES(R=1 LOT=5% DEV=1%)\r\n"
    ".MC 20 UNIFORM SEED=42\r\n"
    ".DC V1 0 10 5\r\n"
    ".PRINT DC V(OUT) I(R1)\r\n"
    ".END\n";

const char* const kTransferCircuit =
    "Divider driving a gain stage (the Transfer Function Demo)\r\n"
    "* R1 and R2 divide V1 by four; E1 amplifies the divided voltage ten times through RO.\r\n"
    "V1 IN 0 DC 1\r\n"
    "R1 IN MID 3K\r\n"
    "R2 MID 0 1K\r\n"
    "E1 AMP 0 MID 0 10\r\n"
    "RO AMP OUT 50\r\n"
    "RL OUT 0 950\r\n"
    ".END\n";

const char* const kSensitivityCircuit =
    "Divider of a 10 V supply (the Sensitivity Demo)\r\n"
    "* V(OUT) = 10 V x R2 / (R1 + R2) = 2.5 V; the .SENS statement names the output.\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT 3K\r\n"
    "R2 OUT 0 1K\r\n"
    ".SENS V(OUT)\r\n"
    ".END\n";

const char* const kSquareWaveCircuit =
    "1 kHz square wave (the Fourier Demo)\r\n"
    "* A square wave of +-1 V holds only odd harmonics, of amplitude 4 / (n pi).\r\n"
    "V1 OUT 0 PULSE(-1 1 488.28125n 1n 1n 499.999u 1m)\r\n"
    "R1 OUT 0 1k\r\n"
    ".TRAN 1u 1m 0 1u\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".END\n";

const char* const kSteppedRiseCircuit =
    "RC charged by a step, R stepped (the Performance Plots Demo)\r\n"
    "* Each run's 10 % to 90 % rise time is R1 x C1 x ln 9.\r\n"
    "V1 IN 0 PULSE(0 1 0 1N 1N 1 2)\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 1U\r\n"
    ".TRAN 10U 30M 0 10U\r\n"
    ".STEP R1 LIST 1K 2K 3K 4K 5K\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".END\n";

const char* const kTwoSteppedDivider =
    "Divider with both resistors stepped (the 3D Plots Demo)\r\n"
    "* V(OUT) = 10 V x R2 / (R1 + R2) for every pair of values.\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT 1K\r\n"
    "R2 OUT 0 1K\r\n"
    ".DC V1 0 10 5\r\n"
    ".STEP R1 LIST 1K 2K 3K 5K\r\n"
    ".STEP R2 LIST 1K 2K 3K 5K\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\n";

const char* const kCornerCircuit =
    "RC low-pass whose corner the optimizer moves (the Optimizer Demo)\r\n"
    "* C1 = 100 nF: a 1 kHz corner needs R1 = 1 / (2 pi 1 kHz 100 nF) = 1591.5 Ohm.\r\n"
    "V1 IN 0 AC 1\r\n"
    "R1 IN OUT 5K\r\n"
    "C1 OUT 0 100N\r\n"
    ".AC DEC 10 100 10K\r\n"
    ".PRINT AC DB(V(OUT))\r\n"
    ".END\n";

const char* const kQuarterWaveCircuit =
    "Quarter-wave transformer (the RF Demo)\r\n"
    "* A 100 Ohm line 2.5 ns long, a quarter wave at 100 MHz, matches the 200 Ohm load RL\r\n"
    "* to the 50 Ohm source: 100 x 100 / 200 = 50 Ohm. V1 gives 1 V into a matched load,\r\n"
    "* so MAG(V(A)-1) is the size of the reflection at the line's input.\r\n"
    "V1 IN 0 AC 2\r\n"
    "RS IN A 50\r\n"
    "T1 A 0 LOAD 0 Z0=100 TD=2.5N\r\n"
    "RL LOAD 0 200\r\n"
    ".AC LIN 201 1MEG 201MEG\r\n"
    ".PRINT AC MAG(V(LOAD)) MAG(V(A)-1)\r\n"
    ".END\n";

// The IBIS Demo's buffer: straight-line tables, so that what it shows has closed forms.
const char* const kDemoIbis =
    "[IBIS Ver]       3.2\n"
    "[File Name]      demo.ibs\n"
    "[File Rev]       1.0\n"
    "[Date]           December 2026\n"
    "[Source]         The IBIS Demo's buffer: its tables are straight lines.\n"
    "[Notes]          The pull-up is 25 ohm to VCC, the pull-down 20 ohm to GND;\n"
    "                 into 50 ohm to GND the output rises to 3.3 x 50 / 75 = 2.2 V.\n"
    "[Disclaimer]     An example of the file format, no real part.\n"
    "[Copyright]      None.\n"
    "|\n"
    "[Component]      DemoBuf\n"
    "[Manufacturer]   Quasivolt demo\n"
    "[Package]\n"
    "| variable       typ        min        max\n"
    "R_pkg            0.01       0.01       0.01\n"
    "L_pkg            1e-12      1e-12      1e-12\n"
    "C_pkg            1e-15      1e-15      1e-15\n"
    "|\n"
    "[Pin]  signal_name  model_name\n"
    "1      OUT1         buf\n"
    "2      GND          GND\n"
    "3      IN1          rcv\n"
    "|\n"
    "[Model]          buf\n"
    "Model_type       Output\n"
    "Vinl = 0.8\n"
    "Vinh = 2.0\n"
    "C_comp           1e-15      1e-15      1e-15\n"
    "[Voltage Range]  3.3        3.3        3.3\n"
    "[Pulldown]\n"
    "| voltage  I(typ)  I(min)  I(max)\n"
    "-3.3     -0.165     -0.165     -0.165\n"
    "0        0          0          0\n"
    "3.3      0.165      0.165      0.165\n"
    "6.6      0.33       0.33       0.33\n"
    "[Pullup]\n"
    "-3.3     0.132      0.132      0.132\n"
    "0        0          0          0\n"
    "3.3      -0.132     -0.132     -0.132\n"
    "6.6      -0.264     -0.264     -0.264\n"
    "[GND Clamp]\n"
    "-3.3     -0.5       -0.5       -0.5\n"
    "-1       -0.1       -0.1       -0.1\n"
    "-0.6     0          0          0\n"
    "0        0          0          0\n"
    "3.3      0          0          0\n"
    "[POWER Clamp]\n"
    "-3.3     0.5        0.5        0.5\n"
    "-1       0.1        0.1        0.1\n"
    "-0.6     0          0          0\n"
    "0        0          0          0\n"
    "3.3      0          0          0\n"
    "[Ramp]\n"
    "| variable  typ             min             max\n"
    "dV/dt_r     1.32/0.6n       1.32/0.6n       1.32/0.6n\n"
    "dV/dt_f     1.32/0.6n       1.32/0.6n       1.32/0.6n\n"
    "R_load = 50\n"
    "[Rising Waveform]\n"
    "R_fixture = 50\n"
    "V_fixture = 0\n"
    "| time  V(typ)  V(min)  V(max)\n"
    "0n 0 0 0\n"
    "0.2n 0.2 0.2 0.2\n"
    "0.4n 0.7 0.7 0.7\n"
    "0.6n 1.4 1.4 1.4\n"
    "0.8n 1.9 1.9 1.9\n"
    "1n 2.15 2.15 2.15\n"
    "1.2n 2.2 2.2 2.2\n"
    "2n 2.2 2.2 2.2\n"
    "[Falling Waveform]\n"
    "R_fixture = 50\n"
    "V_fixture = 0\n"
    "0n 2.2 2.2 2.2\n"
    "0.2n 2 2 2\n"
    "0.4n 1.5 1.5 1.5\n"
    "0.6n 0.8 0.8 0.8\n"
    "0.8n 0.3 0.3 0.3\n"
    "1n 0.05 0.05 0.05\n"
    "1.2n 0 0 0\n"
    "2n 0 0 0\n"
    "|\n"
    "[Model]          rcv\n"
    "Model_type       Input\n"
    "Vinl = 0.8\n"
    "Vinh = 2.0\n"
    "C_comp           2e-12      1.5e-12    2.5e-12\n"
    "[Voltage Range]  3.3        3.0        3.6\n"
    "[GND Clamp]\n"
    "-3.3     -0.5       -0.5       -0.5\n"
    "-1       -0.1       -0.1       -0.1\n"
    "-0.6     0          0          0\n"
    "0        0          0          0\n"
    "3.3      0          0          0\n"
    "[POWER Clamp]\n"
    "-3.3     0.5        0.5        0.5\n"
    "-1       0.1        0.1        0.1\n"
    "-0.6     0          0          0\n"
    "0        0          0          0\n"
    "3.3      0          0          0\n"
    "|\n"
    "[End]\n";

bool WriteTextFile(const char* path, const char* text) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool written = std::fputs(text, out) >= 0;
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_demo_script demo.qv8 demo.ibs\n");
    return 2;
  }
  Script s;
  s.End();  // the start of the file: nothing
  s.Entry(kGeneralDemo)
      .Fast(false)
      .Message("This demo writes a small circuit as SPICE text, runs its transient analysis and "
               "shows the curves. Your open work is put aside meanwhile and comes back at the end; "
               "Esc stops the demo at any time.")
      .MainCommand(qv::cmd::kFileNew)
      .Pause(5)
      .ClickControl(kNewSpiceTextChoice)
      .Pause(5)
      .ClickControl(kOkButton)
      .Pause(10)
      .TypeText(kCircuit)
      .Pause(10)
      .Message("The circuit is an RC low-pass filter: R1 and C1 make a time constant of 100 us. "
               "Its .TRAN statement sets the time range and .PRINT the curves. Alt+1 opens the "
               "transient analysis, F2 runs it.",
               40, 40)
      .MainCommand(qv::cmd::kTransient)
      .Pause(10)
      .MainCommand(qv::cmd::kRun)
      .Pause(20)
      .Message("V(IN) steps to 1 V at 0.1 ms; V(OUT) follows it with the time constant of 100 us. "
               "The AC (Alt+2) and DC (Alt+3) analyses work the same way. This is the end of the demo.",
               30, 60)
      .End();
  // Parts with two pins four grid steps apart: the battery stands on the left with its
  // plus terminal (its first pin) at the top, the resistor lies along the top, the
  // capacitor stands on the right and the ground sits on the bottom wire.
  s.Entry(kSchematicDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo draws an RC circuit in a new schematic: components are chosen in the "
               "Component menu or on the tool bar, placed, turned and given values, then wired. "
               "Esc stops the demo at any time.")
      .NewSchematic()
      .ComponentFromMenu("Battery")
      .Place(10, 10, 1)
      .Value("1")
      .ComponentFromButton("Resistor")
      .Place(14, 10, 0)
      .Value("1K")
      .ComponentFromMenu("Capacitor")
      .Place(22, 10, 1)
      .Value("100N")
      .ComponentFromButton("Ground")
      .Place(16, 14, 0)
      .Pause(5)
      .Message("Wire mode draws a wire from where the mouse button goes down to where it comes up.", 30, 60)
      .ToolBarButton(kWireMode)
      .Drag(10, 10, 14, 10)
      .Drag(18, 10, 22, 10)
      .Drag(10, 14, 16, 14)
      .Drag(16, 14, 22, 14)
      .MenuWalk(kSelectMode)
      .Pause(10)
      .Message("The circuit is complete: Analysis > Transient (Alt+1) would simulate it. This is the end "
               "of the demo.",
               30, 60)
      .End();
  s.Entry(kSteppingDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo steps a part's value: the same circuit runs once for each value, and each "
               "run draws its own curve. Esc stops the demo at any time.")
      .NewSpiceText(kSteppedCircuit)
      .Message("The .STEP statement gives R1 the values 1K, 2K and 3K. Alt+1 opens the transient "
               "analysis; Run (F2) makes one run for each value.",
               40, 40)
      .AltKey('1')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(30)
      .Message("Three curves: the larger the resistance, the slower the capacitor charges (time "
               "constants of 0.1, 0.2 and 0.3 ms). This is the end of the demo.",
               30, 60)
      .End();
  s.Entry(kAnalysisDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo runs one circuit in three analyses: transient (Alt+1), AC (Alt+2) and DC "
               "(Alt+3). Each takes its range from the circuit's own statement. Esc stops the demo at "
               "any time.")
      .NewSpiceText(kAnalysesCircuit)
      .AltKey('1')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("Transient: V(OUT) charges towards 1 V with the time constant of 100 us. F3 ends the "
               "analysis.",
               30, 60)
      .MenuWalk(qv::cmd::kExitAnalysis)
      .Pause(10)
      .AltKey('2')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("AC: the gain is flat at low frequencies, 3 dB down at 1.59 kHz and falls by 20 dB "
               "per decade above it.",
               30, 60)
      .MenuWalk(qv::cmd::kExitAnalysis)
      .Pause(10)
      .AltKey('3')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("DC: V1 swept from 0 to 10 V; at DC the capacitor carries no current, so V(OUT) follows "
               "V1. This is the end of the demo.",
               30, 60)
      .End();
  s.Entry(kAnalogDigitalDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo simulates analog and digital parts together: a digital inverter drives an "
               "analog RC network whose voltage it reads back. Esc stops the demo at any time.")
      .NewSpiceText(kMixedCircuit)
      .Message("U1 is a digital inverter with a delay of 1 us; R1 and C1 are analog. The program "
               "converts between the two where they meet. Alt+1 opens the transient analysis.",
               40, 40)
      .AltKey('1')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(30)
      .Message("V(OUT), the inverter's output, switches each time C1 crosses the input threshold: "
               "the ring oscillates with a period of about 3 us. This is the end of the demo.",
               30, 60)
      .End();
  s.Entry(kMonteCarloDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo runs a Monte Carlo analysis: the circuit runs many times, each time with "
               "its toleranced parts drawn at random. Esc stops the demo at any time.")
      .NewSpiceText(kMonteCarloCircuit)
      .Message("The .MC statement asks for 20 runs; the resistors' model gives them a 5 % lot and a "
               "1 % device tolerance. Alt+3 opens the DC analysis.",
               40, 40)
      .AltKey('3')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(30)
      .Message("Twenty curves: the lot tolerance moves both resistors together, so the current spreads "
               "by 5 % while the divided voltage spreads by only 1 %. This is the end of the demo.",
               30, 60)
      .End();
  s.Entry(kTransferFunctionDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo calculates a transfer function: the small-signal gain from a source to an "
               "output, with the input and output impedances. Esc stops the demo at any time.")
      .NewSpiceText(kTransferCircuit)
      .AltKey('7')
      .Pause(10)
      .ComboText(kTransferOutput, "V(OUT)")
      .ComboText(kTransferSource, "V1")
      .ClickControl(kTransferCalculate)
      .Pause(20)
      .Message("The gain is 1/4 from the divider times 10 from E1, less the loss in RO: 2.375. V1 "
               "sees R1 and R2 in series, 4 kOhm; OUT sees RO and RL in parallel, 47.5 Ohm. This is "
               "the end of the demo.",
               30, 60)
      .ClickControl(kCloseButton)
      .Pause(10)
      .End();
  s.Entry(kSensitivityDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo calculates sensitivities: how much an output moves when one part value "
               "moves. Esc stops the demo at any time.")
      .NewSpiceText(kSensitivityCircuit)
      .AltKey('6')
      .Pause(10)
      .ListChoice(kSensitivityItems, "R1")
      .ListChoice(kSensitivityParameters, "Value")
      .ClickControl(kSensitivityCalculate)
      .Pause(15)
      .Message("V(OUT) falls by 0.625 mV for each ohm R1 gains; in relative terms, -0.75 % for each "
               "percent of R1.",
               30, 60)
      .ListChoice(kSensitivityItems, "R2")
      .ListChoice(kSensitivityParameters, "Value")
      .ClickControl(kSensitivityCalculate)
      .Pause(15)
      .Message("R2 works the other way: +1.875 mV per ohm, +0.75 % per percent. This is the end of the "
               "demo.",
               30, 60)
      .ClickControl(kCloseButton)
      .Pause(10)
      .End();
  s.Entry(kFilterDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo designs an active filter: a Butterworth low-pass of the 4th order with its "
               "corner at 1 kHz, and shows its Bode plot. Esc stops the demo at any time.")
      .MenuWalk(qv::cmd::kActiveFilters)
      .Pause(10)
      .FilterDesignerOnTop()
      .CheckState(kLowPass, true)
      .CheckState(kButterworth, true)
      .CheckState(kOrderGiven, true)
      .EditText(kPassbandEdit, "1k")
      .EditText(kOrderEdit, "4")
      .ClickControl(kBodeButton)
      .Pause(10)
      .FilterResponseOnTop()
      .Message("The gain is flat in the passband, 3 dB down at 1 kHz and falls by 80 dB per decade "
               "above it: 20 dB for each order.",
               30, 60)
      .FilterDesignerOnTop()
      .Message("OK would build the filter as a circuit; Cancel leaves the designer. This is the end of "
               "the demo.",
               30, 60)
      .ClickControl(kCancelButton)
      .Pause(10)
      .End();
  // The divider stands like the Schematic Demo's RC circuit, with a second resistor in
  // place of the capacitor; the drawing is zoomed in so that its values have room.
  s.Entry(kDynamicDcDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo draws a voltage divider and turns Dynamic DC on: the schematic shows the "
               "DC voltages of its nodes and the currents of its parts. Esc stops the demo at any time.")
      .NewSchematic()
      .Loop("Battery", "10", "Resistor", "1K", "Resistor", "3K")
      .ZoomIn(3)
      .Message("Analysis > Dynamic DC (Alt+4) works out the DC operating point and shows it on the "
               "schematic.",
               30, 60)
      .MenuWalk(kDynamicDc)
      .Pause(20)
      .Message("The top of the divider lies at the battery's 10 V and its middle node at "
               "10 V x 3k / 4k = 7.5 V; 2.5 mA flows through both resistors. An edit of the circuit "
               "updates the values at once. This is the end of the demo.",
               30, 60)
      .End();
  s.Entry(kFourierDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo runs a square wave and shows its spectrum in an FFT window. Esc stops the "
               "demo at any time.")
      .NewSpiceText(kSquareWaveCircuit)
      .AltKey('1')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("One period of a 1 kHz square wave. Analysis > Add FFT Window turns a curve of the run "
               "into its spectrum.",
               30, 60)
      .MenuWalk(kAddFftWindow)
      .Pause(10)
      .ClickControl(kFftMagnitude)
      .Pause(5)
      .ClickControl(kOkButton)
      .Pause(20)
      .Message("The harmonics of the square wave: 1.27 V at 1 kHz, a third of that at 3 kHz, a fifth "
               "at 5 kHz, and nothing at the even ones. This is the end of the demo.",
               30, 60)
      .End();
  s.Entry(kPerformanceDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo plots a performance function: one number measured on each run of a stepped "
               "analysis, drawn against the stepped value. Esc stops the demo at any time.")
      .NewSpiceText(kSteppedRiseCircuit)
      .AltKey('1')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("Five runs, one for each value of R1. Analysis > Add Performance Window measures the "
               "rise time of each.",
               30, 60)
      .MenuWalk(kAddPerformanceWindow)
      .Pause(10)
      .EditText(kDerivedFunctionEdit, "Rise_Time(V(OUT),1,1,0.1,0.9)")
      .ClickControl(kOkButton)
      .Pause(20)
      .Message("The rise time grows in proportion to R1: 2.2 ms for each kilohm with C1 = 1 uF. This "
               "is the end of the demo.",
               30, 60)
      .End();
  s.Entry(k3DDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo draws a 3D plot: a divider's two resistors are both stepped, and one "
               "number of each run becomes a point of a surface over the two values. Esc stops the "
               "demo at any time.")
      .NewSpiceText(kTwoSteppedDivider)
      .AltKey('3')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("Sixteen runs, one for each pair of values. Analysis > Add 3D Window plots the highest "
               "V(OUT) of each run over R1 and R2.",
               30, 60)
      .MenuWalk(kAdd3DWindow)
      .Pause(10)
      .EditText(kDerivedFunctionEdit, "High_Y(V(OUT),1)")
      .ClickControl(kOkButton)
      .Pause(20)
      .Message("V(OUT) is highest where R2 is large and R1 small. This is the end of the demo.", 30, 60)
      .End();
  s.Entry(kOptimizerDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo uses the optimizer: it searches for the part value that makes a measured "
               "quantity take a wanted value. Esc stops the demo at any time.")
      .NewSpiceText(kCornerCircuit)
      .AltKey('2')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("With R1 = 5 kOhm the corner lies at 318 Hz. The optimizer will find the R1 that puts "
               "it at 1 kHz.",
               30, 60)
      .ClearOptimizer()
      .MenuWalk(kOptimize)
      .Pause(10)
      .EditText(kFindParameter, "R1")
      .EditText(kFindLow, "100")
      .EditText(kFindHigh, "10K")
      .ComboChoice(kThatType, "Equates")
      .EditText(kThatFunction, "Y_LEVEL(DB(V(OUT)),1,1,1K)")
      .EditText(kThatTo, "-3.0103")
      .Message("Find R1 between 100 Ohm and 10 kOhm such that the gain at 1 kHz equates -3.01 dB.", 30, 60)
      .ClickControl(kOptimizeButton)
      .Pause(20)
      .Message("R1 = 1.59 kOhm, as 1 / (2 pi 1 kHz 100 nF) says. Apply writes it into the circuit. This "
               "is the end of the demo.",
               30, 60)
      .ClickControl(kApplyButton)
      .Pause(5)
      .ClickControl(kOptimizeClose)
      .Pause(10)
      .End();
  // The Schematic Demo's RC circuit with an AC source: at the corner frequency the output
  // is 1 / sqrt 2 of the input, 45 degrees behind it.
  s.Entry(kDynamicAcDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo draws an RC low-pass and turns Dynamic AC on: the schematic shows the "
               "magnitude and phase of the AC voltages and currents at a frequency of your choice. "
               "Esc stops the demo at any time.")
      .NewSchematic()
      .Loop("Battery", "0 AC 1", "Resistor", "1K", "Capacitor", "100N")
      .ZoomIn(3)
      .Message("The battery's value 0 AC 1 gives no DC voltage and 1 V of AC. Analysis > Dynamic AC "
               "(Alt+5) shows the circuit's AC values; its limits (F9) choose the frequency.",
               30, 60)
      .MenuWalk(kDynamicAc)
      .Pause(10)
      .MenuWalk(kLimits)
      .Pause(5)
      .EditText(kDynamicAcFrequencies, "1.5915K")
      .ClickControl(kOkButton)
      .Pause(20)
      .Message("Each label reads magnitude, phase in degrees. At 1.59 kHz, where R1 and C1 have the "
               "same impedance, the output is 0.707 V at -45 degrees and 0.707 mA flows, 45 degrees "
               "ahead. This is the end of the demo.",
               30, 60)
      .End();
  // The Dynamic DC Demo's divider under a 1 MHz sine of 10 V run in Probe Transient: a
  // new schematic's run lasts 1 us, one period.
  s.Entry(kProbeDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo draws a voltage divider under a sine source and probes it: Probe Transient "
               "runs the analysis once, and each click on the schematic plots what it lands on. Esc stops "
               "the demo at any time.")
      .NewSchematic()
      .Loop("Voltage Source", "SIN(0 10 1MEG)", "Resistor", "1K", "Resistor", "3K")
      .Message("Analysis > Probe Transient (Ctrl+Alt+1) runs the circuit and puts a plot beside the "
               "schematic.",
               30, 60)
      .MenuWalk(kProbeTransient)
      .Pause(20)
      .Message("A click on a wire plots the voltage of its node: here the divider's middle.", 30, 60)
      .CircuitOnTop()
      .ClickGridPoint(22, 10)
      .Pause(15)
      .Message("A click on a part plots the voltage across it: here the top resistor's.", 30, 60)
      .CircuitOnTop()
      .ClickGridPoint(18, 10)
      .Pause(15)
      .Message("One period of the 1 MHz sine: the middle node swings 3k / 4k of the source's 10 V, "
               "7.5 V at its peak, and R1 the other 2.5 V, in step with the source. This is the end of "
               "the demo.",
               30, 60)
      .End();
  // A switch in series with a resistor: open, nothing flows; closed, 10 V / 1 kOhm.
  s.Entry(kAnimationDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo animates a circuit: in Dynamic DC a click on a switch opens or closes it, and "
               "the schematic's values follow at once. Esc stops the demo at any time.")
      .NewSchematic()
      .Loop("Battery", "10", "SPST Switch", "", "Resistor", "1K")
      .ZoomIn(3)
      .MenuWalk(kDynamicDc)
      .Pause(20)
      .Message("The switch is open: no current flows and the resistor's top lies at 0 V. A click on the "
               "switch closes it.",
               30, 60)
      .ClickGridPoint(18, 10)
      .Pause(20)
      .Message("Closed: the battery's 10 V lie across the 1 kOhm resistor, and 10 mA flow. Another click "
               "opens it again.",
               30, 60)
      .ClickGridPoint(18, 10)
      .Pause(20)
      .Message("Switches, relays, meters, LEDs and motors move as the circuit runs, in Dynamic DC and "
               "AC and in a transient run that Analysis > Animate Options slows down. This is the end "
               "of the demo.",
               30, 60)
      .End();
  // The Component Editor's Add Part Wizard makes a part for the zener diode model of the
  // default model library; the demo closes the editor, and a demo's library edits are
  // dropped, so the library stays as it was.
  s.Entry(kAddingNewPartsDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo adds a new part to the component library with the Add Part Wizard of the "
               "Component Editor. Esc stops the demo at any time.")
      .MenuWalk(kComponentEditor)
      .Pause(10)
      .ListViewChoice(kLibraryTree, "Zener")
      .Message("The Component Editor lists the library's groups and parts; the zener diode is chosen, so "
               "the new part joins it among the semiconductors. The Add Part Wizard asks for everything "
               "a new part needs, page by page.",
               30, 60)
      .DialogCommand(kAddPartWizard)
      .Pause(10)
      .EditText(kWizardName, "GENERIC_ZENER")
      .Message("The part's name: GENERIC_ZENER, the name of a zener diode model in the default model "
               "library NOM.LIB.",
               30, 60)
      .ClickControl(kWizardNext)
      .Pause(5)
      .ListChoice(kWizardDefinitions, "Diode")
      .ClickControl(kWizardNext)
      .Pause(5)
      .EditText(kWizardFile, "NOM.LIB")
      .Message("The file that holds the part's .MODEL statement. A subcircuit's file gives the part its "
               "pins from the .SUBCKT line.",
               30, 60)
      .ClickControl(kWizardNext)
      .Pause(5)
      .ListChoice(kWizardShapes, "Zener")
      .Message("The shapes of similar parts are offered: the zener's shape is chosen.", 30, 60)
      .ClickControl(kWizardNext)
      .Pause(5)
      .EditText(kWizardMemo, "5.1 V zener diode")
      .ClickControl(kWizardNext)
      .Pause(5)
      .ListChoice(kWizardPalettes, "Palette 1")
      .ClickControl(kWizardNext)
      .Pause(5)
      .CheckState(kWizardShowModel, true)
      .ClickControl(kWizardNext)
      .Pause(5)
      .ClickControl(kWizardNext)
      .Pause(5)
      .ClickControl(kWizardFinish)
      .Pause(10)
      .Message("GENERIC_ZENER now stands in the library beside the zener, with its shape and pins, its "
               "memo and palette; placed in a schematic its MODEL names the model. OK closes the editor "
               "(a demo leaves the library as it was). This is the end of the demo.",
               30, 60)
      .DialogCommand(kOkButton)
      .Pause(10)
      .End();
  // The IBIS dialog is wide (its preview and log beside the lists): its buttons are given
  // their commands, which reach them wherever the dialog lies on a narrow screen.
  s.Entry(kIbisDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo reads an IBIS file, the buffer description chip makers publish, in File > IBIS "
               "to SPICE File. Esc stops the demo at any time.")
      .MenuWalk(kIbisToSpice)
      .Pause(10)
      .DialogCommand(kIbisBrowse)
      .Pause(10)
      .TypeText("demo.ibs")
      .Pause(5)
      .Key(kEnter)
      .Pause(20)
      .Message("The file is read and checked (the log on the right), its component, pins and models are "
               "listed, and the waveforms of the output pin's model are drawn: into a 50 Ohm load the "
               "output rises to 3.3 V x 50 / (25 + 50) = 2.2 V and falls back to 0.",
               30, 60)
      .DialogCommand(kIbisPulldown)
      .Pause(5)
      .DialogCommand(kIbisPullup)
      .Pause(10)
      .Message("The I-V tables of the same model: the pull-down is a 20 Ohm line (165 mA at 3.3 V), the "
               "pull-up a 25 Ohm line from the supply. Create Standard IBIS Models would write them as "
               "SPICE buffer models. This is the end of the demo.",
               30, 60)
      .DialogCommand(kCloseCommand)
      .Pause(10)
      .End();
  s.Entry(kRfDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo runs an RF circuit: a transmission line used as a quarter-wave transformer, "
               "in an AC analysis from 1 to 201 MHz. Esc stops the demo at any time.")
      .NewSpiceText(kQuarterWaveCircuit)
      .AltKey('2')
      .Pause(10)
      .MenuWalk(qv::cmd::kRun)
      .Pause(20)
      .Message("At 100 MHz the line is a quarter wave long: it turns the 200 Ohm load into 50 Ohm, the "
               "reflection falls to 0 and the load takes all the power, 2 V. At low frequencies and at "
               "200 MHz, half a wave, the load is seen as it is: a reflection of (200 - 50) / (200 + 50) "
               "= 0.6 and 1.6 V. This is the end of the demo.",
               30, 60)
      .End();
  if (!WriteTextFile(argv[2], kDemoIbis)) {
    std::fprintf(stderr, "make_demo_script: cannot write %s\n", argv[2]);
    return 1;
  }
  const qv::MessageId written = qv::WriteDemoScriptFile(argv[1], s.File());
  if (written != 0) {
    std::fprintf(stderr, "make_demo_script: cannot write %s (%d)\n", argv[1], static_cast<int>(written));
    return 1;
  }
  return 0;
}
