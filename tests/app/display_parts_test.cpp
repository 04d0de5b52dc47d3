// The analog LED, the meter and the animated parts in schematic circuits: the devices
// each builds and what they do electrically, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "circuit/animation_states.h"
#include "devices/display_records.h"
#include "devices/model_records.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "devices/switch_records.h"
#include "devices/timed_part_records.h"
#include "expr/run_data.h"
#include "solver/solver_hooks.h"
#include "tests/app/schematic_fixture.h"

namespace qv {
namespace {

using test::SchematicPart;

class DisplayPartTest : public test::SchematicCircuitTest {
 protected:
  template <class T>
  T& Only(DeviceKind kind) {
    EXPECT_EQ(DeviceCount(kind), 1);
    return **Devices<T>(kind).begin();
  }
  double Voltage(const std::string& node) { return sink.points.back().solution[Node(node)]; }
  // The current a voltage source carries (from its + node through it).
  double Current(const SpiceSource* source) { return sink.points.back().solution[source->branch]; }
};

// The LED's diode carries the COLOR current at the COLOR voltage: driven with that
// current, the anode sits at that voltage.
TEST_F(DisplayPartTest, AnalogLedCarriesItsColorCurrentAtItsVoltage) {
  const std::vector<SchematicPart> parts = {{"ISpice", "I1", {"0", "A"}, {{"VALUE", "DC 10M"}}},
                                            {"ANIMATED ANALOG LED", "LED1", {"A", "0"}, {{"COLOR", "RED,1.8,0.01"}}}};
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  const AnalogLed& led = Only<AnalogLed>(DeviceKind::AnalogLed);
  EXPECT_DOUBLE_EQ(led.turnOnVoltage, 1.8 * 1.001);
  EXPECT_DOUBLE_EQ(led.onCurrent, 0.01);
  const double is = led.diode->header.model->working.values[kDioIs];
  EXPECT_DOUBLE_EQ(is, 0.01 / std::exp(1.8 * 38.66377977111042));
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 2);  // R_NODE_GND from each pin
  EXPECT_EQ(doc->circuit.nodeCount, 2);             // A and the junction
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  // The junction law at the simulator's thermal voltage, which is a hair above 0.025864 V.
  // (The model's RS of 1 milliohm comes after the diode is built, which then has no
  // internal node for it.)
  const double vt = led.diode->header.model->working.values[kDioVt];
  EXPECT_NEAR(Voltage("A"), 1.8 * 38.66377977111042 * vt, 1e-9);
  EXPECT_NEAR(Current(led.sense), 0.01, 1e-9);
}

// The LED's diode is no part's own: the non-convergence report names it by the LED.
TEST_F(DisplayPartTest, NonConvergenceNamesTheLed) {
  const std::vector<SchematicPart> parts = {{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 0"}}},
                                            {"Resistor", "R1", {"IN", "A"}, {{"VALUE", "1"}}},
                                            {"ANIMATED ANALOG LED", "LED1", {"A", "0"}, {{"COLOR", "RED,1.8,0.01"}}}};
  ASSERT_EQ(CompileSchematic(parts, ".OPTIONS ITL1=2 ITL2=2\n"), kMsgOk) << Messages();
  test::CapturedReportLines().clear();
  Hooks().writeReportLine = test::CaptureReportLine;
  DcSweep("V1", "12,10,1");
  EXPECT_NE(test::CapturedReportLines().find("Diode LED1 failed"), std::string::npos) << test::CapturedReportLines();
}

TEST_F(DisplayPartTest, AnalogLedColorThatDoesNotComputeNamesThePart) {
  const std::vector<SchematicPart> parts = {{"ISpice", "I1", {"0", "A"}, {{"VALUE", "DC 10M"}}},
                                            {"ANIMATED ANALOG LED", "LED1", {"A", "0"}, {{"COLOR", "RED,X,0.01"}}}};
  EXPECT_EQ(CompileSchematic(parts, ""), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("LED1"), std::string::npos) << Messages();
}

struct MeterCase {
  const char* mode;           // AMPS OR VOLTS
  const char* inputResistance;
  double expectedResistance;  // the resistance in series with the meter's sense source
};

class MeterTest : public DisplayPartTest, public ::testing::WithParamInterface<MeterCase> {};

// The meter in series with 1 kohm from 1 V: its sense source carries 1 / (1000 + Rin).
TEST_P(MeterTest, InputResistanceInSeriesWithTheSenseSource) {
  const MeterCase& c = GetParam();
  std::vector<std::pair<std::string, std::string>> attributes = {
      {"AMPS OR VOLTS", c.mode}, {"LOW", "0"}, {"HIGH", "20"}, {"SCALE", "m"}, {"AUTOSCALE", "on"}};
  if (*c.inputResistance) attributes.push_back({"INPUT_RESISTANCE", c.inputResistance});
  const std::vector<SchematicPart> parts = {{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 1"}}},
                                            {"Resistor", "R1", {"IN", "M"}, {{"VALUE", "1K"}}},
                                            {"ANIMATED METER", "M1", {"M", "0"}, attributes}};
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  const AnimatedMeter& meter = Only<AnimatedMeter>(DeviceKind::AnimatedMeter);
  EXPECT_EQ(meter.high, 20.0);
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Current(meter.sense) * (1000.0 + c.expectedResistance), 1.0, 1e-6);
  const auto* state = dynamic_cast<const MeterDisplayState*>(Part("M1")->Animation());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->scaleText, "M");  // as expanded: upper case, milli to SPICE
  EXPECT_EQ(state->autoscale, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeterTest,
                         ::testing::Values(MeterCase{"AMPS", "", 0.001}, MeterCase{"VOLTS", "", 1e12},
                                           MeterCase{"AMPS", "10", 10.0}));

TEST_F(DisplayPartTest, MeterScaleMustBeASuffix) {
  const std::vector<SchematicPart> parts = {{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 1"}}},
                                            {"ANIMATED METER", "M1", {"IN", "0"}, {{"SCALE", "+"}}}};
  EXPECT_EQ(CompileSchematic(parts, ""), kMsgAlreadyReported);
  EXPECT_NE(Messages().find("M1"), std::string::npos) << Messages();
}

// 10 V through a switch and 1 ohm: RON = 1 halves it, ROFF = 1e9 leaves nanovolts.
TEST_F(DisplayPartTest, SwitchesConductThroughTheirStateResistance) {
  const std::vector<std::pair<std::string, std::string>> closed = {{"STATE", "CLOSED"}, {"RON", "1"}, {"ROFF", "1G"}};
  const std::vector<std::pair<std::string, std::string>> up = {{"STATE", "UP"}, {"RON", "1"}, {"ROFF", "1G"}};
  const std::vector<SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 10"}}},
      {"ANIMATED SPST SWITCH", "S1", {"IN", "A"}, closed},
      {"Resistor", "RA", {"A", "0"}, {{"VALUE", "1"}}},
      {"ANIMATED SPDT SWITCH", "S2", {"B", "C", "IN"}, up},
      {"Resistor", "RB", {"B", "0"}, {{"VALUE", "1"}}},
      {"Resistor", "RC", {"C", "0"}, {{"VALUE", "1"}}},
      {"ANIMATED DPST SWITCH", "S3", {"IN", "D", "IN", "E"}, {{"STATE", "OPEN"}, {"RON", "1"}, {"ROFF", "1G"}}},
      {"Resistor", "RD", {"D", "0"}, {{"VALUE", "1"}}},
      {"Resistor", "RE", {"E", "0"}, {{"VALUE", "1"}}},
  };
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("A"), 5.0, 1e-6);
  // Up: throw 0 through RON from the common pin, throw 1 through ROFF.
  EXPECT_NEAR(Voltage("B"), 5.0, 1e-6);
  EXPECT_NEAR(Voltage("C"), 10.0 / (1.0 + 1e9), 1e-12);
  EXPECT_NEAR(Voltage("D"), 10.0 / (1.0 + 1e9), 1e-12);
  EXPECT_NEAR(Voltage("E"), 10.0 / (1.0 + 1e9), 1e-12);
  const SpstSwitch& spst = Only<SpstSwitch>(DeviceKind::SpstSwitch);
  EXPECT_NEAR(Current(spst.sense), 5.0, 1e-6);
}

// A coil current above ION closes the contact through RON; two relays have models of
// their own.
TEST_F(DisplayPartTest, RelayContactFollowsTheCoilCurrent) {
  auto relay = [](const char* name, const char* coil, const char* out) {
    return SchematicPart{"ANIMATED RELAY",
                         name,
                         {"IN", out, coil, "0"},
                         {{"LIN", "1M"}, {"ION", "10M"}, {"IOFF", "5M"}, {"RON", "1"}, {"ROFF", "1G"}, {"RIN", "100"}}};
  };
  const std::vector<SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 10"}}},       {"VSpice", "VON", {"COIL1", "0"}, {{"VALUE", "DC 5"}}},
      {"VSpice", "VOFF", {"COIL2", "0"}, {{"VALUE", "DC 0.1"}}}, relay("K1", "COIL1", "A"),
      {"Resistor", "RA", {"A", "0"}, {{"VALUE", "1"}}},          relay("K2", "COIL2", "B"),
      {"Resistor", "RB", {"B", "0"}, {{"VALUE", "1"}}},
  };
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  ASSERT_EQ(DeviceCount(DeviceKind::AnimatedRelay), 2);
  const AnimatedRelay* relays[2] = {nullptr, nullptr};
  int i = 0;
  for (const AnimatedRelay* r : Devices<AnimatedRelay>(DeviceKind::AnimatedRelay)) relays[i++] = r;
  EXPECT_NE(relays[0]->contactSwitch->header.model, relays[1]->contactSwitch->header.model);
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Current(relays[0]->coilSense), 0.05, 1e-9);
  EXPECT_NEAR(Voltage("A"), 5.0, 1e-6);
  EXPECT_NEAR(Voltage("B"), 10.0 / (1.0 + 1e9), 1e-12);
}

// The speed output is the armature voltage times RPSPV; the armature draws 5 V / RMOTOR.
TEST_F(DisplayPartTest, DcMotorSpeedIsTheArmatureVoltageTimesRpspv) {
  const std::vector<SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 5"}}},
      {"ANIMATED DC MOTOR", "MOT1", {"IN", "0", "SPEED"}, {{"RPSPV", "10"}, {"RMOTOR", "2"}, {"LMOTOR", "1M"}}}};
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("SPEED"), 50.0, 1e-9);
  EXPECT_NEAR(Current(Only<DcMotor>(DeviceKind::DcMotor).sense), 2.5, 1e-9);
  const auto* state = dynamic_cast<const DcMotorAnimationState*>(Part("MOT1")->Animation());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->rpspv, 10.0);
}

// Every rising pass of INPUTEXPR through 1 adds INCREMENT to the count output; the sine
// of 250 kHz passes 1 rising at 0.33, 4.33 and 8.33 us and re-arms below 0.
TEST_F(DisplayPartTest, TimerCountsItsInputExpression) {
  const std::vector<SchematicPart> parts = {
      {"Timer", "T1", {"ELAPSED", "COUNT", "LAST", "0"},
       {{"INPUTEXPR", "2*SIN(2*PI*250K*T)"}, {"ELAPSED_SCALE", "1"}, {"INCREMENT", "2"}, {"INITIAL", "1"},
        {"MIN", "0"}, {"MAX", "100"}}}};
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  test::TimedSink timed;
  TransientLimits limits;
  limits.stopTime = 10e-6;
  limits.maxTimeStep = 0.05e-6;
  ASSERT_EQ(RunTransient(limits, timed), kMsgOk) << Messages();
  const std::vector<double>& last = timed.points.back().solution;
  EXPECT_NEAR(last[Node("COUNT")], 1.0 + 3 * 2.0, 1e-9);
  EXPECT_NEAR(last[Node("LAST")], 8.33e-6, 0.1e-6);
}

TEST_F(DisplayPartTest, TimerWithoutInputExpressionIsRefused) {
  const std::vector<SchematicPart> parts = {{"Timer", "T1", {"ELAPSED", "COUNT", "LAST", "0"}, {}}};
  EXPECT_EQ(CompileSchematic(parts, ""), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, 10894);
}

// Lamps and bars sense their currents in zero-volt sources; the displays of digital
// nodes build their device alone.
TEST_F(DisplayPartTest, LampsBarsAndDisplaysBuildTheirDevices) {
  const std::vector<SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 2"}}},
      {"ANIMATED TRAFFIC LIGHT", "L1", {"IN", "IN", "0"}, {{"TURN-ON VOLTAGES", "1.5"}}},
      {"ANIMATED ANALOG BAR", "B1", {"IN", "0"}, {{"LOW", "0"}, {"HIGH", "5"}}},
  };
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  const TrafficLight& light = Only<TrafficLight>(DeviceKind::TrafficLight);
  EXPECT_EQ(light.turnOnVoltage, 1.5);
  const AnalogBar& bar = Only<AnalogBar>(DeviceKind::AnalogBar);
  EXPECT_EQ(bar.high, 5.0);
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  // Each lamp draws its voltage over R_NODE_GND.
  EXPECT_NEAR(Current(light.sense[0]), 2.0 / 1e12, 1e-18);
  EXPECT_NEAR(Current(bar.sense), 0.0, 1e-18);
}

}  // namespace
}  // namespace qv
