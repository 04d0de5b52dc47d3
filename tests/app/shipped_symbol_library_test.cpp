// The symbols the program ships: the shape library Standard.shp and the component library
// Demo.cmp beside the program. Every component draws with a shape of the library, its pins
// are the ones its electrical type names, on the grid, inside the shape and at the end of
// a line of the drawing; every kind of device the simulator builds has a component; and
// the program's start-up loads both, so that a schematic drawn with them runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/shape_primitives.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "tests/app/program_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class ShippedSymbolLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    const int index = AddShapeLibrary(test::ProgramDataFile("Standard.shp").string());
    ASSERT_EQ(index, 0);
    ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[0], test::ProgramDataFile("Standard.shp").string(),
                               false),
              kMsgOk);
    ASSERT_EQ(ReadComponentLibrary(components, test::ProgramDataFile("Demo.cmp").string(), false), kMsgOk);
  }
  void TearDown() override { ResetAllState(); }

  const ComponentDefinition* Component(const std::string& name) const {
    for (const ComponentDefinition& d : components.definitions)
      if (d.name == name) return &d;
    return nullptr;
  }
  static std::vector<std::string> PinNames(const ComponentDefinition& d) {
    std::vector<std::string> names;
    for (int n = 0; n < d.PinCount(); ++n) names.push_back(GetPinName(d, n));
    return names;
  }

  test::TempHome home;
  test::RecordingUi ui;
  ComponentLibraryFile components;
};

// Whether the drawing reaches the point (shape units): a line's end, a corner of a
// polyline or polygon, an arc's end, or the edge of an animated display, whose own
// drawing runs its leads to its edges.
bool DrawingReaches(const std::vector<PackedPrimitive>& primitives, GridPoint point) {
  for (const PackedPrimitive& p : primitives) {
    const PrimitivePayload& d = p.payload;
    switch (p.code) {
      case kPrimLine:
        if (point == GridPoint{ReadInt32(d, 0), ReadInt32(d, 4)} || point == GridPoint{ReadInt32(d, 8), ReadInt32(d, 12)})
          return true;
        break;
      case kPrimPolyOpen:
      case kPrimPolyClosed:
        for (int i = 0; i < ReadInt16(d, 0); ++i)
          if (point == GridPoint{ReadInt32(d, kPolygonHeaderSize + 8 * i), ReadInt32(d, kPolygonHeaderSize + 8 * i + 4)})
            return true;
        break;
      case kPrimArc:
        if (point == GridPoint{ReadInt32(d, 16), ReadInt32(d, 20)} || point == GridPoint{ReadInt32(d, 24), ReadInt32(d, 28)})
          return true;
        break;
      default:
        if (p.code <= kPrimSevenSegment && p.code >= kPrimMotor) {
          const GridRect r = NormalizeRect(ReadRect(d, 0));
          const bool onSide = (point.x == r.left || point.x == r.right) && point.y >= r.top && point.y <= r.bottom;
          const bool onEnd = (point.y == r.top || point.y == r.bottom) && point.x >= r.left && point.x <= r.right;
          if (onSide || onEnd) return true;
        }
        break;
    }
  }
  return false;
}

TEST_F(ShippedSymbolLibraryTest, EveryComponentDrawsWithAShapeThatReachesItsPins) {
  const ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[0];
  EXPECT_EQ(shapes.version, kShapeLibraryVersion);
  ASSERT_GE(components.definitions.size(), 60u);
  // Components whose pins share a point on purpose: the three-pin MOSFETs tie the body to
  // the source.
  const std::map<std::string, std::pair<std::string, std::string>> tied = {{"NMOS3", {"Source", "Body"}},
                                                                           {"PMOS3", {"Source", "Body"}}};
  std::set<std::string> names;
  for (const ComponentDefinition& d : components.definitions) {
    SCOPED_TRACE(d.name);
    EXPECT_TRUE(names.insert(d.name).second) << "a second component of this name";
    ASSERT_NE(d.shape, nullptr) << d.shapeName;
    EXPECT_NE(d.shape, &g_autoMacroShape);
    EXPECT_EQ(FindShapeByName(d.shapeName), d.shape);
    const auto primitives = UnpackPrimitives(d.shape->primitives);
    ASSERT_TRUE(primitives.has_value());
    EXPECT_FALSE(primitives->empty());
    // The pins the type asks for, each with a name of its type's rule, no name twice.
    EXPECT_EQ(d.PinCount(), GetComponentPinCount(d));
    const std::vector<std::string> pinNames = PinNames(d);
    EXPECT_EQ(std::set<std::string>(pinNames.begin(), pinNames.end()).size(), pinNames.size());
    std::map<std::pair<int, int>, std::string> points;
    for (int n = 0; n < d.PinCount(); ++n) {
      const ComponentPin& pin = d.pins[static_cast<std::size_t>(n)];
      const std::string& name = pinNames[static_cast<std::size_t>(n)];
      EXPECT_FALSE(name.empty());
      // Pins are grid steps; the drawing is in shape units, 8 to a step.
      const GridPoint at{8 * pin.x, 8 * pin.y};
      const GridRect& b = d.shape->bounds;
      EXPECT_TRUE(at.x >= b.left && at.x <= b.right && at.y >= b.top && at.y <= b.bottom)
          << name << " at " << at.x << "," << at.y << " outside the shape";
      EXPECT_TRUE(DrawingReaches(*primitives, at)) << name << " at " << at.x << "," << at.y << " is not drawn to";
      const auto [other, fresh] = points.insert({{pin.x, pin.y}, name});
      if (!fresh) {
        const auto t = tied.find(d.name);
        EXPECT_TRUE(t != tied.end() && t->second == std::make_pair(other->second, name))
            << name << " lies on " << other->second;
      }
    }
  }
  // Every shape of the library draws some component.
  std::set<std::string> used;
  for (const ComponentDefinition& d : components.definitions) used.insert(d.shapeName);
  for (const ShapeRecord& s : shapes.shapes) EXPECT_TRUE(used.count(s.name)) << s.name << " is used by no component";
}

// One component of each kind of device, with the pins its type names, in the type's
// order. Several components share a type where the kind differs only by its values (the
// source waveforms, zener and LED diodes, three- and four-pin MOSFETs).
TEST_F(ShippedSymbolLibraryTest, EveryKindOfDeviceHasItsComponent) {
  struct Kind {
    const char* component;
    const char* type;
    std::vector<std::string> pins;
  };
  const std::vector<std::string> two = {"Plus", "Minus"};
  const std::vector<std::string> controlled = {"Plus Output", "Minus Output", "Plus Input", "Minus Input"};
  const std::vector<std::string> mos = {"Drain", "Gate", "Source", "Body"};
  const std::vector<std::string> fet = {"Drain", "Gate", "Source"};
  const std::vector<std::string> bjt = {"Collector", "Base", "Emitter"};
  const std::vector<std::string> bjt4 = {"Collector", "Base", "Emitter", "Substrate"};
  const std::vector<std::string> diode = {"Anode", "Cathode"};
  const std::vector<Kind> kinds = {
      {"Resistor", "Resistor", two},
      {"Capacitor", "Capacitor", two},
      {"Inductor", "Inductor", two},
      {"K", "K", {}},
      {"Transformer", "Transformer", controlled},
      {"Tline", "Tline", {"A+", "A-", "B+", "B-"}},
      {"Lossy Line", "Tline", {"A+", "A-", "B+", "B-"}},
      {"Battery", "Battery", two},
      {"Voltage Source", "VSpice", two},
      {"Current Source", "ISpice", two},
      {"Isource", "Isource", two},
      {"Pulse Source", "Pulse source", two},
      {"Sine Source", "Sine source", two},
      {"PWL Source", "VSpice", two},
      {"Exp Source", "VSpice", two},
      {"SFFM Source", "VSpice", two},
      {"Pulse Current Source", "ISpice", two},
      {"Sine Current Source", "ISpice", two},
      {"PWL Current Source", "ISpice", two},
      {"User Source", "User source", two},
      {"Sample and Hold", "SAMPLE_AND_HOLD", two},
      {"Fixed Analog", "ANALOG STATE", {"Out"}},
      {"VofV", "VofV", controlled},
      {"IofV", "IofV", controlled},
      {"IofI", "IofI", controlled},
      {"VofI", "VofI", controlled},
      {"EVofV", "EVofV", two},
      {"GIofV", "GIofV", two},
      {"FIofI", "FIofI", two},
      {"HVofI", "HVofI", two},
      {"NFV", "NFV", two},
      {"NFI", "NFI", two},
      {"LFVofV", "LFVofV", controlled},
      {"LFIofI", "LFIofI", controlled},
      {"NTIofV", "NTIofV", controlled},
      {"NTVofI", "NTVofI", controlled},
      {"LTVofV", "LTVofV", controlled},
      {"LTIofI", "LTIofI", controlled},
      {"ZLFVofV", "ZLFVofV", controlled},
      {"ZLFIofV", "ZLFIofV", controlled},
      {"Switch", "Switch", controlled},
      {"S", "S", {"Plus Output", "Minus Output", "Plus Control", "Minus Control"}},
      {"W", "W", {"Plus Output", "Minus Output"}},
      {"Diode", "Diode", diode},
      {"Zener", "Diode", diode},
      {"LED", "Diode", diode},
      {"NPN", "NPN", bjt},
      {"PNP", "PNP", bjt},
      {"NPN4", "NPN4", bjt4},
      {"PNP4", "PNP4", bjt4},
      {"NJFET", "NJFET", fet},
      {"PJFET", "PJFET", fet},
      {"NMOS", "NMOS", mos},
      {"PMOS", "PMOS", mos},
      {"NMOS3", "NMOS", mos},
      {"PMOS3", "PMOS", mos},
      {"GaAsFET", "GaAsFET", fet},
      {"IGBT", "IGBT", {"Collector", "Gate", "Emitter"}},
      {"Opamp", "Opamp", {"Plus input", "Minus input", "VEE", "Output", "VCC"}},
      {"SPST Switch", "ANIMATED SPST SWITCH", {"A", "B"}},
      {"SPDT Switch", "ANIMATED SPDT SWITCH", {"A", "B", "C"}},
      {"DPST Switch", "ANIMATED DPST SWITCH", {"A", "B", "C", "D"}},
      {"Traffic Light", "ANIMATED TRAFFIC LIGHT", {"Red", "Yellow", "Green"}},
      {"Animated LED", "ANIMATED ANALOG LED", diode},
      {"Meter", "ANIMATED METER", two},
      {"Analog Bar", "ANIMATED ANALOG BAR", two},
      {"Relay", "ANIMATED RELAY", controlled},
      {"DC Motor", "ANIMATED DC MOTOR", {"Plus", "Minus", "Velocity"}},
      {"Timer", "Timer", {"ELAPSED", "COUNT", "LAST", "RESET"}},
      {"Seven Segment", "SEVEN SEGMENT", {"A", "B", "C", "D", "E", "F", "G"}},
      {"Digital LED", "DIGITAL LED", {"In"}},
      {"Ground", "Ground", {"PinA"}},
      {"Tie", "Tie", {"PinA"}},
      {"Jumper", "Jumper", {"PinA", "PinB"}},
      {"Subckt 3", "Subckt", {"1", "2", "3"}},
      {"Subckt 8", "Subckt", {"1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.component);
    const ComponentDefinition* d = Component(k.component);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, FindElectricalTypeByName(k.type));
    EXPECT_EQ(PinNames(*d), k.pins);
  }
  // The MOSFETs drawn with three pins tie the body to the source: one node.
  for (const char* name : {"NMOS3", "PMOS3"}) {
    const ComponentDefinition* d = Component(name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pins[2].x, d->pins[3].x) << name;
    EXPECT_EQ(d->pins[2].y, d->pins[3].y) << name;
  }
  // Every type a schematic part can be (not a digital primitive) has a component, but for
  // the placeholder types and the macro (a macro's component is made for each macro file);
  // the N-port's is a two-port.
  const std::set<std::string> none = {"NULL", "Short", "Blank", "Macro", ""};
  std::set<int> types;
  for (const ComponentDefinition& d : components.definitions) types.insert(d.type);
  for (int type = 0; type < kElectricalTypeCount; ++type) {
    const ElectricalTypeEntry& row = ElectricalTypeTable[type];
    if (row.kind == 1 || none.count(row.typeName)) continue;
    EXPECT_TRUE(types.count(type)) << "no component of type " << row.typeName;
  }
}

// The shapes load the way start-up loads them (shape libraries first, then components,
// which find their shapes by name), from the program's own folder.
TEST_F(ShippedSymbolLibraryTest, StartUpOrderGivesEveryComponentItsShape) {
  ResetAllState();
  SetProgramDirectory(test::ProgramDataFile("").string());
  ASSERT_EQ(LoadShapeLibraries(), kMsgOk);
  ASSERT_EQ(LoadAllComponentLibraries(), kMsgOk);
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(ComponentLibraries().g_componentLibraries.size(), 1u);
  const ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[0];
  ASSERT_FALSE(library.definitions.empty());
  for (const ComponentDefinition& d : library.definitions) {
    ASSERT_NE(d.shape, nullptr) << d.name;
    EXPECT_EQ(d.shape->name, d.shapeName) << d.name;
  }
  // Nothing written back at exit: the shipped library is saved by no one.
  EXPECT_EQ(SaveAllComponentLibraries(), kMsgOk);
}

// The program started on a schematic drawn with the shipped components: 10 V through 1k
// into a reverse zener, and through 1k into an LED, with the generic models of NOM.LIB.
// The LED: ngspice gives V(L) = 1.911005 for the same circuit and model (V1 IN 0 DC 10,
// R2 IN L 1k, D2 L 0 GENERIC_LED, .op). The zener: its breakdown is matched so that the
// terminal voltage is BV = 5.1 at IBV = 5m, series resistance included; near IBV,
// V = BV + Vt ln(I / IBV) + RS (I - IBV) with I = (10 - V) / 1k, which gives 5.0993.
TEST_F(ShippedSymbolLibraryTest, TheProgramLoadsBothLibrariesAndRunsACircuitOfThem) {
  const test::ProgramRun run =
      test::RunProgramWith("\"" + (test::TestDataDir() / "app" / "zener_and_led.cir").string() + "\" /T /DEBUG",
                           home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  EXPECT_EQ(run.messages, "");
  const std::string log = test::ReadBytes(home.path() / "Verbose.Doc");
  EXPECT_NE(log.find("Standard.shp."), std::string::npos) << log;
  EXPECT_NE(log.find("Finished Load Shape Files."), std::string::npos) << log;
  std::smatch z, l;
  ASSERT_TRUE(std::regex_search(run.output, z, std::regex(R"(\sZ +([0-9.]+)\s)"))) << run.output;
  ASSERT_TRUE(std::regex_search(run.output, l, std::regex(R"(\sL +([0-9.]+)\s)"))) << run.output;
  EXPECT_NEAR(std::stod(z[1]), 5.0993, 2e-3);
  EXPECT_NEAR(std::stod(l[1]), 1.911005, 2e-3);
}

}  // namespace
}  // namespace qv
