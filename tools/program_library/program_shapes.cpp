#include "tools/program_library/program_shapes.h"

#include <string>

#include "tools/program_library/digital_shapes.h"
#include "tools/program_library/msi_parts.h"
#include "tools/program_library/shape_builder.h"

namespace qv::symbols {
namespace {

using P = GridPoint;

// ---- Two-terminal parts: pins at (0, 0) and (32, 0) -------------------------------------

ShapeRecord Resistor() {
  // A zigzag of seven strokes, amplitude one grid step.
  return ShapeBuilder("Resistor")
      .Polyline({{0, 0}, {5, 0}, {7, -4}, {10, 4}, {13, -4}, {16, 4}, {19, -4}, {22, 4}, {25, -4}, {27, 0}, {32, 0}})
      .Finish();
}

ShapeRecord Capacitor() {
  return ShapeBuilder("Capacitor").Line(0, 0, 14, 0).Line(14, -8, 14, 8).Line(18, -8, 18, 8).Line(18, 0, 32, 0).Finish();
}

// Four turns over the line, x from 4 to 28.
void Coil(ShapeBuilder& b) {
  for (int x = 4; x < 28; x += 6) b.Arc({x, -4, x + 6, 4}, {x + 6, 0}, {x, 0});
}

ShapeRecord Inductor() {
  ShapeBuilder b("Inductor");
  b.Line(0, 0, 4, 0);
  Coil(b);
  return b.Line(28, 0, 32, 0).Finish();
}

// A vertical winding on x = axis from y0 down to y1 in turns of 6, bulging right or left.
void Winding(ShapeBuilder& b, int axis, int y0, int y1, bool bulgeRight) {
  for (int y = y0; y < y1; y += 6) {
    const GridRect box{axis - 4, y, axis + 4, y + 6};
    if (bulgeRight) b.Arc(box, {axis, y + 6}, {axis, y});
    else b.Arc(box, {axis, y}, {axis, y + 6});
  }
}

ShapeRecord Coupling() {
  // The coupling of two inductors: two windings on a core, without leads of its own.
  ShapeBuilder b("Coupling");
  Winding(b, 4, -9, 9, true);
  b.Line(11, -10, 11, 10).Line(13, -10, 13, 10);
  Winding(b, 20, -9, 9, false);
  return b.Finish();
}

ShapeRecord Transformer() {
  // Input winding between (0, 0) and (0, 32), output winding between (32, 0) and (32, 32);
  // the dots mark the plus ends.
  ShapeBuilder b("Transformer");
  b.Polyline({{0, 0}, {9, 0}, {9, 4}});
  Winding(b, 9, 4, 28, true);
  b.Polyline({{9, 28}, {9, 32}, {0, 32}});
  b.Line(15, 2, 15, 30).Line(17, 2, 17, 30);
  b.Polyline({{32, 0}, {23, 0}, {23, 4}});
  Winding(b, 23, 4, 28, false);
  b.Polyline({{23, 28}, {23, 32}, {32, 32}});
  b.Ellipse(2, 6, 5, 9, true).Ellipse(27, 6, 30, 9, true);
  return b.Finish();
}

// A line as a cylinder between x = 6 and 42: pins A+ (0, 0), A- (0, 16), B+ (48, 0), B- (48, 16).
ShapeBuilder LineBody(const char* name) {
  ShapeBuilder b(name);
  b.Line(0, 0, 9, 0).Ellipse(6, -6, 12, 6);
  b.Line(9, -6, 39, -6).Line(9, 6, 39, 6).Arc({36, -6, 42, 6}, {39, 6}, {39, -6});
  b.Line(42, 0, 48, 0);
  b.Polyline({{0, 16}, {14, 16}, {14, 6}}).Polyline({{48, 16}, {34, 16}, {34, 6}});
  return b;
}

ShapeRecord LosslessLine() { return LineBody("Tline").Finish(); }

ShapeRecord LossyLine() {
  // The loss: a resistor drawn inside the line.
  return LineBody("Lossy Line").Polyline({{17, 0}, {19, -3}, {22, 3}, {25, -3}, {28, 3}, {31, -3}, {33, 0}}).Finish();
}

ShapeRecord Jumper() {
  return ShapeBuilder("Jumper").Arc({0, -10, 32, 10}, {32, 0}, {0, 0}).Circle(0, 0, 2, true).Circle(32, 0, 2, true).Finish();
}

// ---- Diodes: anode (0, 0), cathode (32, 0) -----------------------------------------------

ShapeBuilder DiodeBody(const char* name) {
  ShapeBuilder b(name);
  b.Line(0, 0, 10, 0).Polygon({{10, -6}, {10, 6}, {22, 0}}, false).Line(22, 0, 32, 0);
  return b;
}

ShapeRecord Diode() { return DiodeBody("Diode").Line(22, -6, 22, 6).Finish(); }

ShapeRecord Zener() { return DiodeBody("Zener").Polyline({{19, -9}, {22, -6}, {22, 6}, {25, 9}}).Finish(); }

ShapeRecord Led() {
  // Two arrows of emitted light.
  return DiodeBody("LED")
      .Line(22, -6, 22, 6)
      .Arrow({11, -8}, {18, -15}, 4, 2)
      .Arrow({16, -8}, {23, -15}, 4, 2)
      .Finish();
}

// ---- Transistors: control pin at (0, 0), the others at (24, -16) and (24, 16) ------------

// A bipolar transistor; `emitterUp` puts the emitter on top (PNP), `arrowOut` points the
// emitter arrow away from the base (NPN).
ShapeBuilder BjtBody(const char* name, bool emitterUp, bool arrowOut) {
  ShapeBuilder b(name);
  b.Circle(16, 0, 14).Line(0, 0, 9, 0).Rect(9, -8, 11, 8, true);
  const int e = emitterUp ? -1 : 1;  // the emitter's side
  b.Polyline({{10, -5 * e}, {24, -12 * e}, {24, -16 * e}});
  b.Polyline({{10, 5 * e}, {24, 12 * e}, {24, 16 * e}});
  if (arrowOut) b.Arrowhead({10, 5 * e}, {20, 10 * e}, 5, 2);
  else b.Arrowhead({24, 12 * e}, {14, 7 * e}, 5, 2);
  return b;
}

ShapeRecord Npn() { return BjtBody("NPN", false, true).Finish(); }
ShapeRecord Pnp() { return BjtBody("PNP", true, false).Finish(); }
ShapeRecord Npn4() { return BjtBody("NPN4", false, true).Line(22, 0, 32, 0).Finish(); }
ShapeRecord Pnp4() { return BjtBody("PNP4", true, false).Line(22, 0, 32, 0).Finish(); }

// An enhancement MOSFET: insulated gate, a channel in three pieces, drain and source on
// the right. `sourceUp` puts the source on top (P channel). The body arrow points into
// the channel for N, out of it for P. With `bodyPin` the body has its own pin at (32, 0);
// without, it is tied to the source inside the symbol.
ShapeRecord Mosfet(const char* name, bool sourceUp, bool bodyPin) {
  ShapeBuilder b(name);
  const int s = sourceUp ? -1 : 1;  // the source's side
  b.Line(0, 0, 8, 0).Line(8, -10, 8, 10);
  b.Line(12, -11, 12, -5).Line(12, -3, 12, 3).Line(12, 5, 12, 11);
  b.Polyline({{12, -8 * s}, {24, -8 * s}, {24, -16 * s}});
  b.Polyline({{12, 8 * s}, {24, 8 * s}, {24, 16 * s}});
  if (bodyPin) b.Line(16, 0, 32, 0);
  else b.Polyline({{16, 0}, {24, 0}, {24, 8 * s}});
  if (sourceUp) b.Arrowhead({12, 0}, {18, 0}, 5, 2).Line(12, 0, 14, 0);
  else b.Arrowhead({20, 0}, {12, 0}, 5, 2);
  return b.Finish();
}

// A junction FET; the gate arrow points into the channel for N, out of it for P.
ShapeRecord Jfet(const char* name, bool sourceUp) {
  ShapeBuilder b(name);
  const int s = sourceUp ? -1 : 1;
  b.Line(12, -10, 12, 10);
  b.Polyline({{12, -8 * s}, {24, -8 * s}, {24, -16 * s}});
  b.Polyline({{12, 8 * s}, {24, 8 * s}, {24, 16 * s}});
  if (sourceUp) b.Line(0, 0, 12, 0).Arrowhead({12, 0}, {5, 0}, 5, 2);
  else b.Arrow({0, 0}, {12, 0}, 5, 2);
  return b.Finish();
}

ShapeRecord GaAsFet() {
  // A metal-semiconductor FET: a heavy channel and a plain gate.
  return ShapeBuilder("GaAsFET")
      .Rect(11, -10, 13, 10, true)
      .Line(0, 0, 11, 0)
      .Polyline({{12, -8}, {24, -8}, {24, -16}})
      .Polyline({{12, 8}, {24, 8}, {24, 16}})
      .Finish();
}

ShapeRecord Igbt() {
  // Insulated gate, channel in three pieces, collector and emitter as a bipolar's.
  return ShapeBuilder("IGBT")
      .Line(0, 0, 6, 0)
      .Line(6, -10, 6, 10)
      .Line(10, -11, 10, -5)
      .Line(10, -3, 10, 3)
      .Line(10, 5, 10, 11)
      .Polyline({{10, -6}, {24, -13}, {24, -16}})
      .Polyline({{10, 6}, {24, 13}, {24, 16}})
      .Arrowhead({10, 6}, {20, 11}, 5, 2)
      .Finish();
}

// ---- Opamp -------------------------------------------------------------------------------

ShapeRecord Opamp() {
  // Minus input (0, 0), plus input (0, 16), output (48, 8), VCC (24, -8), VEE (24, 24).
  return ShapeBuilder("Opamp")
      .Polygon({{8, -12}, {8, 28}, {40, 8}}, false)
      .Line(0, 0, 8, 0)
      .Line(0, 16, 8, 16)
      .Line(40, 8, 48, 8)
      .Line(24, -2, 24, -8)
      .Line(24, 18, 24, 24)
      .Minus(13, 0)
      .Plus(13, 16)
      .Finish();
}

// ---- Independent sources: plus (0, 0), minus (32, 0) ------------------------------------

ShapeBuilder SourceBody(const char* name) {
  ShapeBuilder b(name);
  b.Line(0, 0, 6, 0).Circle(16, 0, 10).Line(26, 0, 32, 0);
  return b;
}

ShapeRecord VoltageSource() { return SourceBody("V Source").Plus(11, 0).Minus(21, 0).Finish(); }

ShapeRecord CurrentSource() { return SourceBody("I Source").Arrow({9, 0}, {23, 0}, 5, 3).Finish(); }

ShapeRecord Battery() {
  return ShapeBuilder("Battery")
      .Line(0, 0, 14, 0)
      .Line(14, -10, 14, 10)
      .Line(18, -5, 18, 5)
      .Line(18, 0, 32, 0)
      .Plus(8, -6)
      .Finish();
}

// The waveform glyphs drawn inside a source's circle (x 9 to 23).
enum class Wave { kPulse, kSine, kPwl, kExp, kSffm, kUser, kSampleHold };

void DrawWave(ShapeBuilder& b, Wave wave) {
  switch (wave) {
    case Wave::kPulse:
      b.Polyline({{9, 4}, {12, 4}, {12, -4}, {19, -4}, {19, 4}, {23, 4}});
      break;
    case Wave::kSine:
      b.Arc({9, -5, 16, 5}, {16, 0}, {9, 0}).Arc({16, -5, 23, 5}, {16, 0}, {23, 0});
      break;
    case Wave::kPwl:
      b.Polyline({{9, 4}, {12, -3}, {15, 1}, {19, -5}, {23, 2}});
      break;
    case Wave::kExp:
      b.Polyline({{9, 4}, {10, 0}, {11, -2}, {13, -4}, {16, -4}, {17, 0}, {18, 2}, {20, 4}, {23, 4}});
      break;
    case Wave::kSffm:
      b.Polyline({{9, 0}, {10, -4}, {11, 4}, {12, -4}, {13, 4}, {15, -4}, {17, 4}, {20, -4}, {23, 0}});
      break;
    case Wave::kUser:
      b.Polyline({{9, 1}, {11, -3}, {13, 2}, {15, -1}, {17, 4}, {19, -4}, {21, 1}, {23, -2}});
      break;
    case Wave::kSampleHold:
      b.Polyline({{9, 5}, {12, 5}, {12, 2}, {15, 2}, {15, -1}, {18, -1}, {18, -4}, {23, -4}});
      break;
  }
}

// A voltage source whose waveform is shown: the plus end is marked outside the circle.
ShapeRecord WaveVoltageSource(const char* name, Wave wave) {
  ShapeBuilder b = SourceBody(name);
  DrawWave(b, wave);
  return b.Plus(3, -5).Finish();
}

// A current source whose waveform is shown: the arrow runs above the circle.
ShapeRecord WaveCurrentSource(const char* name, Wave wave) {
  ShapeBuilder b = SourceBody(name);
  DrawWave(b, wave);
  return b.Arrow({10, -15}, {22, -15}, 4, 2).Finish();
}

ShapeRecord FixedAnalog() {
  // A source from its one pin to ground.
  return SourceBody("Fixed Analog")
      .Plus(11, 0)
      .Minus(21, 0)
      .Line(32, -6, 32, 6)
      .Line(35, -4, 35, 4)
      .Line(38, -2, 38, 2)
      .Finish();
}

// ---- Controlled sources ------------------------------------------------------------------

// Four pins: plus input (0, 0), minus input (0, 32), plus output (32, 0), minus output
// (32, 32). Voltage sensed between two terminals, current sensed through a path; the
// output a diamond with its polarity or the direction of its current.
void SensedInput(ShapeBuilder& b, bool current, int innerX) {
  if (current) {
    b.Polyline({{0, 0}, {innerX, 0}, {innerX, 32}, {0, 32}}).Arrowhead({innerX, 10}, {innerX, 20}, 5, 3);
  } else {
    b.Line(0, 0, innerX - 2, 0).Ellipse(innerX - 2, -2, innerX + 2, 2);
    b.Line(0, 32, innerX - 2, 32).Ellipse(innerX - 2, 30, innerX + 2, 34);
    b.Plus(innerX, 7).Minus(innerX, 25);
  }
}

ShapeRecord ControlledSource(const char* name, bool currentOut, bool currentIn) {
  ShapeBuilder b(name);
  SensedInput(b, currentIn, 10);
  b.Line(32, 0, 32, 6).Diamond(22, 6, 42, 26).Line(32, 26, 32, 32);
  if (currentOut) b.Arrow({32, 10}, {32, 22}, 5, 3);
  else b.Plus(32, 11).Minus(32, 21);
  return b.Finish();
}

// Two pins, (0, 0) and (32, 0): a source whose controls are named in its value.
ShapeRecord DependentSource2(const char* name, bool current) {
  ShapeBuilder b(name);
  b.Line(0, 0, 6, 0).Diamond(6, -10, 26, 10).Line(26, 0, 32, 0);
  if (current) b.Arrow({9, 0}, {23, 0}, 5, 3);
  else b.Plus(11, 0).Minus(21, 0);
  return b.Finish();
}

// A function block: inputs at x = 0, outputs at x = 48 (y 0 and 32), the function named
// in the box between them (`labelLeft` places the text, which runs from there, centred).
ShapeRecord FunctionSource(const std::string& name, const char* label, int labelLeft, bool currentOut, bool currentIn) {
  ShapeBuilder b(name);
  b.Rect(8, -6, 40, 38);
  if (currentIn) {
    b.Polyline({{0, 0}, {11, 0}, {11, 32}, {0, 32}}).Arrowhead({11, 10}, {11, 20}, 5, 2);
  } else {
    b.Line(0, 0, 8, 0).Line(0, 32, 8, 32).Plus(12, 4).Minus(12, 28);
  }
  b.Line(40, 0, 48, 0).Line(40, 32, 48, 32);
  if (currentOut) b.Arrow({37, 6}, {37, 26}, 5, 2);
  else b.Plus(36, 4).Minus(36, 28);
  return b.Text(label, {labelLeft, 12, 34, 19}, 6).Finish();
}

// ---- Switches ----------------------------------------------------------------------------

// The output contact of a four-pin switch on x = 32, open, its blade reaching up to the
// fixed contact; a dashed link from the control at x = 16 to the blade.
void SwitchContact(ShapeBuilder& b) {
  b.Line(32, 0, 32, 6).Ellipse(30, 6, 34, 10);
  b.Ellipse(30, 22, 34, 26).Line(32, 26, 32, 32);
  b.Line(31, 22, 25, 9);
  for (int x = 17; x < 28; x += 4) b.Line(x, 16, x + 2, 16);
}

ShapeRecord ControlledSwitch() {
  // The control drives an actuator between the input pins.
  ShapeBuilder b("Switch");
  b.Polyline({{0, 0}, {11, 0}, {11, 8}}).Rect(6, 8, 16, 24).Polyline({{11, 24}, {11, 32}, {0, 32}});
  SwitchContact(b);
  return b.Finish();
}

ShapeRecord VoltageSwitch() {
  ShapeBuilder b("V Switch");
  SensedInput(b, false, 10);
  SwitchContact(b);
  return b.Finish();
}

ShapeRecord CurrentSwitch() {
  // Two pins; the controlling current flows elsewhere (an arrow marks the control).
  return ShapeBuilder("I Switch")
      .Line(0, 0, 6, 0)
      .Ellipse(6, -2, 10, 2)
      .Line(9, -2, 23, -9)
      .Ellipse(22, -2, 26, 2)
      .Line(26, 0, 32, 0)
      .Arrow({10, -16}, {22, -16}, 4, 2)
      .Line(16, -13, 16, -11)
      .Line(16, -9, 16, -7)
      .Finish();
}

// ---- Animated parts and meters -----------------------------------------------------------

ShapeRecord Display(const char* name, int code, const GridRect& box) {
  return ShapeBuilder(name).Display(code, box).Finish();
}

ShapeRecord Meter() {
  return ShapeBuilder("Meter").Display(kPrimMeter, {8, -28, 56, 4}).Line(0, 0, 8, 0).Line(56, 0, 64, 0).Finish();
}

ShapeRecord AnalogBar() {
  return ShapeBuilder("Analog Bar").Display(kPrimAnalogBar, {4, -32, 12, 0}).Line(8, -40, 8, -32).Line(8, 0, 8, 8).Finish();
}

ShapeRecord Relay() {
  // Coil pins on the left, contact pins on the right.
  return ShapeBuilder("Relay")
      .Display(kPrimRelay, {8, -8, 40, 40})
      .Line(0, 0, 8, 0)
      .Line(0, 32, 8, 32)
      .Line(40, 0, 48, 0)
      .Line(40, 32, 48, 32)
      .Finish();
}

ShapeRecord Motor() {
  return ShapeBuilder("DC Motor")
      .Display(kPrimMotor, {8, -16, 40, 16})
      .Line(0, 0, 8, 0)
      .Line(40, 0, 48, 0)
      .Line(24, 16, 24, 24)
      .Finish();
}

ShapeRecord SevenSegment() {
  ShapeBuilder b("Seven Segment");
  b.Display(kPrimSevenSegment, {8, -8, 40, 56});
  for (int k = 0; k < 7; ++k) b.Line(0, 8 * k, 8, 8 * k);
  return b.Finish();
}

ShapeRecord DigitalLed() { return ShapeBuilder("Digital LED").Display(kPrimLed, {8, -8, 24, 8}).Line(0, 0, 8, 0).Finish(); }

ShapeRecord Timer() {
  // Reset in on the left; elapsed time, count and last time out on the right.
  return ShapeBuilder("Timer")
      .Rect(8, -8, 40, 40)
      .Line(0, 16, 8, 16)
      .Line(40, 0, 48, 0)
      .Line(40, 16, 48, 16)
      .Line(40, 32, 48, 32)
      .Circle(22, 16, 8)
      .Line(22, 16, 22, 10)
      .Line(22, 16, 27, 16)
      .Text("R", {9, 12, 15, 20}, 7)
      .Text("E", {32, -4, 39, 4}, 7)
      .Text("C", {32, 12, 39, 20}, 7)
      .Text("L", {32, 28, 39, 36}, 7)
      .Finish();
}

// ---- Connectors and blocks ---------------------------------------------------------------

ShapeRecord Ground() {
  return ShapeBuilder("Ground").Line(0, 0, 0, 8).Line(-8, 8, 8, 8).Line(-5, 11, 5, 11).Line(-2, 14, 2, 14).Finish();
}

ShapeRecord Tie() {
  // A node label: a flag whose name joins every tie of that name.
  return ShapeBuilder("Tie").Line(0, 0, 4, 0).Polygon({{4, -5}, {16, -5}, {21, 0}, {16, 5}, {4, 5}}, false).Finish();
}

// A subcircuit block with `pins` pins: the first half down the left side, the rest down
// the right, two grid steps apart.
ShapeRecord Block(int pins) {
  const int left = (pins + 1) / 2, right = pins - left;
  ShapeBuilder b("Block " + std::to_string(pins));
  b.Rect(8, -8, 40, 16 * (left - 1) + 8);
  for (int i = 0; i < left; ++i) b.Line(0, 16 * i, 8, 16 * i);
  for (int i = 0; i < right; ++i) b.Line(40, 16 * i, 48, 16 * i);
  return b.Finish();
}

// A two-port network read from a Touchstone file: port 1 on the left, port 2 on the
// right, each plus pin above its minus pin.
ShapeRecord TwoPort() {
  return ShapeBuilder("N-Port 2")
      .Rect(8, -8, 40, 40)
      .Line(0, 0, 8, 0)
      .Line(0, 32, 8, 32)
      .Line(40, 0, 48, 0)
      .Line(40, 32, 48, 32)
      .Plus(13, 0)
      .Minus(13, 32)
      .Plus(35, 0)
      .Minus(35, 32)
      .Text("S", {16, 8, 32, 24}, 12)
      .Finish();
}

}  // namespace

std::vector<ShapeRecord> MakeProgramShapes() {
  std::vector<ShapeRecord> shapes = {
      Resistor(), Capacitor(), Inductor(), Coupling(), Transformer(), LosslessLine(), LossyLine(),
      Diode(), Zener(), Led(), Npn(), Pnp(), Npn4(), Pnp4(),
      Mosfet("NMOS", false, true), Mosfet("PMOS", true, true), Mosfet("NMOS3", false, false),
      Mosfet("PMOS3", true, false), Jfet("NJFET", false), Jfet("PJFET", true), GaAsFet(), Igbt(), Opamp(),
      Battery(), VoltageSource(), CurrentSource(),
      WaveVoltageSource("V Pulse", Wave::kPulse), WaveVoltageSource("V Sine", Wave::kSine),
      WaveVoltageSource("V PWL", Wave::kPwl), WaveVoltageSource("V Exp", Wave::kExp),
      WaveVoltageSource("V SFFM", Wave::kSffm), WaveVoltageSource("V User", Wave::kUser),
      WaveVoltageSource("Sample Hold", Wave::kSampleHold), WaveCurrentSource("I Pulse", Wave::kPulse),
      WaveCurrentSource("I Sine", Wave::kSine), WaveCurrentSource("I PWL", Wave::kPwl), FixedAnalog(),
      ControlledSource("VofV", false, false), ControlledSource("IofV", true, false),
      ControlledSource("IofI", true, true), ControlledSource("VofI", false, true),
      DependentSource2("V Dependent", false), DependentSource2("I Dependent", true),
      ControlledSwitch(), VoltageSwitch(), CurrentSwitch(),
      Display("SPST Switch", kPrimSpstSwitch, {0, -8, 32, 8}), Display("SPDT Switch", kPrimSpdtSwitch, {0, -8, 32, 8}),
      Display("DPST Switch", kPrimDpstSwitch, {0, -16, 32, 8}),
      Display("Traffic Light", kPrimTrafficLight, {0, -8, 32, 40}), Meter(), AnalogBar(), Relay(),
      Display("Analog LED", kPrimAnalogLed, {0, -32, 24, 8}), Motor(), SevenSegment(), DigitalLed(), Timer(),
      Ground(), Tie(), Jumper(), TwoPort(),
  };
  // The function sources: a block per function and per kind of input and output.
  struct Function {
    const char* prefix;
    const char* label;
    int labelLeft;
  };
  for (const Function f : {Function{"LAPLACE", "H(s)", 18}, Function{"TABLE", "TABLE", 15},
                           Function{"FREQ", "FREQ", 16}, Function{"Z", "H(z)", 18}}) {
    shapes.push_back(FunctionSource(std::string(f.prefix) + " VofV", f.label, f.labelLeft, false, false));
    shapes.push_back(FunctionSource(std::string(f.prefix) + " IofV", f.label, f.labelLeft, true, false));
    shapes.push_back(FunctionSource(std::string(f.prefix) + " IofI", f.label, f.labelLeft, true, true));
    shapes.push_back(FunctionSource(std::string(f.prefix) + " VofI", f.label, f.labelLeft, false, true));
  }
  for (int pins : {2, 3, 4, 6, 8}) shapes.push_back(Block(pins));
  for (ShapeRecord& shape : MakeDigitalShapes()) shapes.push_back(std::move(shape));
  for (ShapeRecord& shape : MakeMsiShapes()) shapes.push_back(std::move(shape));
  return shapes;
}

}  // namespace qv::symbols
