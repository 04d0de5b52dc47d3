// Writes the program's demo script (demo.qv8) beside its other data: the General Demo of
// the Help menu. The script is assembled here from named steps; the build runs this
// program and puts the file in build/share/quasivolt.
//
// The General Demo writes a small circuit as SPICE text in a new window, opens its
// transient analysis, runs it and explains the curves. The Schematic Demo draws an RC
// circuit in a new schematic: components chosen in the Component menu and on the tool
// bar, placed, turned and given values, then wired. The Stepping Demo writes an RC
// low-pass whose resistor is stepped over three values and runs it: one curve per value.
// The demo player puts the user's open work aside meanwhile and brings it back at the end.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/demo_script.h"
#include "app/main_commands.h"

namespace {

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
  // Alt with a key, as the keyboard gives it (Alt+1 opens the transient analysis).
  Script& AltKey(char key) { return Op(40).Op(static_cast<unsigned char>(key)).Pause(5); }
  // A drag on the schematic from one grid point to another (in Wire mode: a wire).
  Script& Drag(int x1, int y1, int x2, int y2) { return Op(9).Word(x1).Word(y1).Word(x2).Word(y2); }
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
  static constexpr int kEnterKey = 13;
  qv::DemoScriptFile file_;
};

constexpr int kGeneralDemo = 17820;
constexpr int kSchematicDemo = 17832;
constexpr int kSteppingDemo = 17834;
constexpr int kNewSchematicChoice = 11401;
constexpr int kSelectMode = 17561, kWireMode = 17564;
constexpr int kNewSpiceTextChoice = 11402;
constexpr int kOkButton = 1;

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_script demo.qv8\n");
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
  // Parts with two pins four grid steps apart: the battery stands on the left (turned so
  // its pins run up), the resistor lies along the top, the capacitor stands on the right
  // and the ground sits on the bottom wire.
  s.Entry(kSchematicDemo)
      .Fast(true)
      .GlideStep(4)
      .Message("This demo draws an RC circuit in a new schematic: components are chosen in the "
               "Component menu or on the tool bar, placed, turned and given values, then wired. "
               "Esc stops the demo at any time.")
      .MenuWalk(qv::cmd::kFileNew)
      .Pause(5)
      .ClickControl(kNewSchematicChoice)
      .Pause(3)
      .ClickControl(kOkButton)
      .Pause(10)
      .ComponentFromMenu("Battery")
      .Place(10, 14, 3)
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
      .MenuWalk(qv::cmd::kFileNew)
      .Pause(5)
      .ClickControl(kNewSpiceTextChoice)
      .Pause(3)
      .ClickControl(kOkButton)
      .Pause(10)
      .TypeText(kSteppedCircuit)
      .Pause(10)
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
  const qv::MessageId written = qv::WriteDemoScriptFile(argv[1], s.File());
  if (written != 0) {
    std::fprintf(stderr, "make_demo_script: cannot write %s (%d)\n", argv[1], static_cast<int>(written));
    return 1;
  }
  return 0;
}
