// Temperature factors of resistors, capacitors and inductors: TC1/TC2 polynomials, the
// exponential TCE, instance coefficients without a model and the device-temperature rule.
#include <cmath>

#include "models/temperature_update.h"
#include "tests/models/model_fixture.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using TemperatureTest = test::ModelFixture;

// A RES/CAP/IND model instance: the nine values with the T_ parameters not given.
ModelInstance MakeModel(int type, double p0, double p1, double p2, double p3) {
  ModelInstance m;
  m.type = type;
  // The meaning of p1 to p3 depends on the type: TC1, TC2 and TCE for 14, VC1, VC2 and TC1 for 12,
  // and IL1 first for 13. Slots 5 to 8 hold T_MEASURED, T_ABS, T_REL_GLOBAL and T_REL_LOCAL, which
  // tests overwrite by index.
  m.working.values = {p0, p1, p2, p3, 0.0, NotGivenValue, NotGivenValue, NotGivenValue, NotGivenValue};
  m.given.assign(9, 0);
  return m;
}

struct ResistorCase {
  const char* name;
  double tc1, tc2, tce;
  double runTemperature;
  double expected;
};
class ResistorTemperatureTest : public test::ModelFixture, public ::testing::WithParamInterface<ResistorCase> {};

// Only the upper resistor has the model, so the lower one stays at 1000 ohm and V(2) shows whether
// the solver uses the factor. For Linear, 1.2 gives 1000 / 2200 = 0.4545 V.
TEST_P(ResistorTemperatureTest, FactorAndDividerVoltage) {
  const ResistorCase& c = GetParam();
  ModelInstance model = MakeModel(14, 1.0, c.tc1, c.tc2, c.tce);
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 1.0);
  Resistor* r = AddResistor(1, 2, 1000.0, &model);
  AddResistor(2, 0, 1000.0);
  double temperature = c.runTemperature;
  ASSERT_EQ(UpdateModelTemperatures(temperature), 0);
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), 0);
  EXPECT_NEAR(r->v.temperatureFactor, c.expected, 1e-14);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(V(2), 1000.0 / (1000.0 * c.expected + 1000.0), 1e-12);
}
// Differences are taken from 27 degrees. Quadratic has 50: 1 + 0.01 * 50 + 1e-4 * 2500 = 1.75.
// Cold has -50, where the squared term stays positive: 1 - 0.5 + 0.25 = 0.75. Exponential has 10,
// so 1.01 is raised to TCE * 10 = 20.
INSTANTIATE_TEST_SUITE_P(
    Coefficients, ResistorTemperatureTest,
    ::testing::Values(ResistorCase{"Nominal", 0.01, 1e-4, 0.0, 27.0, 1.0},
                      ResistorCase{"Linear", 0.004, 0.0, 0.0, 77.0, 1.2},
                      ResistorCase{"Quadratic", 0.01, 1e-4, 0.0, 77.0, 1.75},
                      ResistorCase{"Cold", 0.01, 1e-4, 0.0, -23.0, 0.75},
                      ResistorCase{"Exponential", 0.0, 0.0, 2.0, 37.0, std::pow(1.01, 20.0)}),
    [](const auto& info) { return std::string(info.param.name); });

// One given instance coefficient sets aside the model's TC1 and its TCE: 1 + 0.01 * 10 = 1.1,
// where the model's TC1 of 0.5 would give 6 and its TCE about 1.22.
TEST_F(TemperatureTest, InstanceCoefficientsOverrideTheModelAndTce) {
  ModelInstance model = MakeModel(14, 1.0, 0.5, 0.0, 2.0);
  Resistor* r = AddResistor(1, 0, 1.0, &model);
  r->v.tc1 = 0.01;
  r->v.tc1Given = 1;
  double temperature = 37.0;
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), 0);
  EXPECT_NEAR(r->v.temperatureFactor, 1.1, 1e-14) << "instance TC1, no TCE";
}

TEST_F(TemperatureTest, ResistorWithoutModelUsesTnom) {
  Resistor* plain = AddResistor(1, 0, 1.0);
  plain->v.tc1 = 0.02;
  plain->v.tc1Given = 1;
  plain->v.tc2 = 1e-3;
  plain->v.tc2Given = 1;
  Resistor* untouched = AddResistor(1, 0, 1.0);
  untouched->v.tc1 = 0.02;  // not given on the instance: ignored
  // Moving the nominal temperature away from 27 shows that it is read at update time: the
  // difference is 35 - 25 = 10, giving 0.02 * 10 = 0.2 and 1e-3 * 100 = 0.1.
  Temperatures().nominalTemperature = 25.0;
  double temperature = 35.0;
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), 0);
  EXPECT_NEAR(plain->v.temperatureFactor, 1.0 + 0.2 + 0.1, 1e-14);
  EXPECT_EQ(untouched->v.temperatureFactor, 1.0);
}

TEST_F(TemperatureTest, CapacitorAndInductorFactorsAndLinearity) {
  ModelInstance cap = MakeModel(12, 1.0, 0.0, 0.0, 0.01);  // VC1 VC2 0, TC1 0.01
  ModelInstance ind = MakeModel(13, 1.0, 0.1, 0.0, 0.0);   // IL1 0.1: not linear
  Capacitor* c = AddCapacitor(1, 0, 1e-9);
  c->header.model = &cap;
  Capacitor* bare = AddCapacitor(1, 0, 1e-9);
  Inductor* l = AddInductor(1, 0, 1e-3);
  l->header.model = &ind;
  // 100 degrees above nominal, the capacitor's TC1 gives 1 + 0.01 * 100 = 2. A temperature
  // coefficient leaves a part linear; a nonzero IL1 clears the flag without touching the factor.
  double temperature = 127.0;
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), 0);
  EXPECT_NEAR(c->v.temperatureFactor, 2.0, 1e-14);
  EXPECT_EQ(c->linear, 1);
  EXPECT_EQ(bare->v.temperatureFactor, 1.0);
  EXPECT_EQ(l->linear, 0);
  EXPECT_EQ(l->v.temperatureFactor, 1.0);
}

TEST_F(TemperatureTest, DeviceTemperatureRule) {
  ModelInstance absolute = MakeModel(14, 1.0, 0.0, 0.0, 0.0);
  // The given flag stays 0, so a value other than NotGivenValue is enough for T_ABS to count.
  absolute.working.values[6] = 50.0;  // T_ABS
  double device = 0.0;
  // T_ABS replaces the run temperature of 100, and the result is device minus measured
  // temperature: 50 - 27 = 23. The call also writes the missing T_MEASURED back into the model.
  EXPECT_DOUBLE_EQ(DeviceTemperatureDelta(absolute, 5, 100.0, &device), 23.0);
  EXPECT_EQ(device, 50.0);
  EXPECT_EQ(absolute.working.values[5], 27.0) << "T_MEASURED takes TNOM";

  ModelInstance relative = MakeModel(14, 1.0, 0.0, 0.0, 0.0);
  relative.working.values[7] = 5.0;  // T_REL_GLOBAL
  // The offset is added to the run temperature: 30 + 5 - 27 = 8.
  EXPECT_DOUBLE_EQ(DeviceTemperatureDelta(relative, 5, 30.0, &device), 8.0);

  // T_REL_LOCAL against the AKO base's T_ABS.
  std::vector<ModelEntry> modelTable;
  ModelInstance base = MakeModel(14, 1.0, 0.0, 0.0, 0.0);
  base.working.values[6] = 40.0;
  base.given[6] = 1;
  ModelEntry entry;
  entry.akoInstance = &base;
  modelTable.push_back(entry);
  ModelInstance local = MakeModel(14, 1.0, 0.0, 0.0, 0.0);
  // The row selects the model table entry whose akoInstance is the base, so the device temperature
  // is 40 + 10 = 50.
  local.row = 0;
  local.working.values[8] = 10.0;
  local.given[8] = 1;
  Temperatures().modelTable = &modelTable;
  DeviceTemperatureDelta(local, 5, 27.0, &device);
  EXPECT_EQ(device, 50.0);
  // The table is a local vector, so the global pointer must be cleared before the test ends.
  // Without it the local offset of 10 is not applied either.
  Temperatures().modelTable = nullptr;
  DeviceTemperatureDelta(local, 5, 27.0, &device);
  EXPECT_EQ(device, 27.0) << "no model table: the run temperature";
}

TEST_F(TemperatureTest, RunGlobals) {
  double temperature = 27.0;
  ASSERT_EQ(UpdateModelTemperatures(temperature), 0);
  // The tolerance is smaller than the spacing of doubles near 0.0259, so the result must match
  // this product bit for bit; even reordering the factors could fail it.
  EXPECT_NEAR(Temperatures().g_thermalVoltage, 300.15 * 1.3806226e-23 * 6.241449993689894e18, 1e-18);
  // The reciprocal of a zero RMIN would be infinite; the conductance limit is expected to be the
  // finite 1e50 instead.
  Options().RMIN = 0.0;
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), 0);
  EXPECT_EQ(Temperatures().g_maxConductance, 1e50);
  EXPECT_DOUBLE_EQ(Temperatures().g_temperatureKelvin, 300.15);
}

TEST_F(TemperatureTest, PulseModelCornersOutOfOrder) {
  ModelInstance model;
  model.type = 5;
  model.scopedName = "CLK";
  model.working.values = {0.0, 5.0, 1e-7, 1.1e-7, 5e-7, 5.1e-7, 1e-6};
  EXPECT_EQ(CheckPulseModelTimes(model), 0);
  // 1e-8 lies before the preceding corner at 1.1e-7, which breaks the rising order of the times
  // from index 2 on.
  model.working.values[4] = 1e-8;  // P3 before P2
  // Declared after the passing check, so the single message counted below belongs to the failing
  // call.
  test::RecordingUi ui;
  EXPECT_EQ(CheckPulseModelTimes(model), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace qv
