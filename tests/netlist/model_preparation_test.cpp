#include "netlist/models/model_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "netlist/models/model_instance.h"
#include "circuit/circuit_settings.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

TEST(ModelPreparationSlots, NameTheTableRows) {
  const struct {
    int type;
    int slot;
    const char* name;
  } cases[] = {
      {kModelNmos, kMosTox, "TOX"},      {kModelNmos, kMosNsub, "NSUB"},   {kModelNmos, kMosUcrit, "UCRIT"},
      {kModelNmos, kMosKappa, "KAPPA"},  {kModelNmos, kMosRds, "RDS"},     {kModelNmos, kMosTMeasured, "T_MEASURED"},
      {kModelNmos, kMosXqc, "XQC"},      {kModelNmos, kMosRsh, "RSH"},     {kModelNpn, kBjtRbm, "RBM"},
      {kModelNpn, kBjtPtf, "PTF"},       {kModelNpn, kBjtAf, "AF"},        {kModelNpn, kBjtTMeasured, "T_MEASURED"},
      {kModelNpn, kBjtMjs, "MJS"},       {kModelNjf, kJfetFc, "FC"},       {kModelNjf, kJfetTMeasured, "T_MEASURED"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetModelParameterName(c.type, c.slot), c.name);
}

TEST(CriticalVoltage, SmallSaturationCurrentsAndSmallRatios) {
  EXPECT_DOUBLE_EQ(CriticalVoltage(0.025, 0), 0.025 * std::log(0.025 / (1e-6 * std::sqrt(2.0))));
  EXPECT_DOUBLE_EQ(CriticalVoltage(0.025, -1), CriticalVoltage(0.025, 1e-6));
  EXPECT_DOUBLE_EQ(CriticalVoltage(0.025, 1e-14), 0.025 * std::log(0.025 / (1e-14 * std::sqrt(2.0))));
  EXPECT_EQ(CriticalVoltage(1e-3, 1), 0.1);
  EXPECT_EQ(CriticalVoltage(std::sqrt(2.0), 1), 0.1);  // ratio exactly 1
}

// The depletion capacitance beyond FC x PB is continued by a linear term; the
// coefficients make the charge and capacitance continuous there, which the test checks.
TEST(JunctionCapCoefficients, ContinueTheDepletionChargeSmoothly) {
  const double fc = 0.5, pb = 0.8, m = 0.33;
  double v[8] = {};
  const int at[4] = {1, 3, 5, 7};
  JunctionCapCoefficients(fc, pb, m, v, at);
  EXPECT_DOUBLE_EQ(v[1], fc * pb);
  // Capacitance per CJ at the limit: (1 - vd / PB)^-m there equals the linear form F2 + F3 vd.
  double vd = fc * pb;
  double depletion = std::pow(1 - vd / pb, -m);
  double linear = v[3] + v[5] * vd;
  EXPECT_NEAR(linear, depletion, 1e-12);
  // Charge at the limit: the depletion charge pb (1 - (1 - fc)^(1-m)) / (1 - m) equals
  // F4 + F2 vd + F3 vd^2 / 2.
  double charge = pb * (1 - std::pow(1 - fc, 1 - m)) / (1 - m);
  EXPECT_NEAR(v[7] + v[3] * vd + v[5] * vd * vd / 2, charge, 1e-12);
}

TEST(JunctionCapCoefficients, GuardsOfGradingOneAndZeroPotential) {
  double v[4] = {};
  const int at[4] = {0, 1, 2, 3};
  JunctionCapCoefficients(0.5, 0.0, 0.5, v, at);
  EXPECT_EQ(v[0], 0.5 * 1e-50);
  EXPECT_TRUE(std::isfinite(v[2]));
  EXPECT_DOUBLE_EQ(v[2], std::pow(0.5, -1.5) * 0.5 / 1e-50);
  JunctionCapCoefficients(0.5, 1.0, 1.0, v, at);
  EXPECT_TRUE(std::isfinite(v[3]));
  EXPECT_DOUBLE_EQ(v[1], std::pow(0.5, -2.0) * (1 - 0.5 * 2));
}

class ModelPreparationTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  ModelInstance* Get(const std::string& statement) {
    ModelSourceLocation source;
    EXPECT_EQ(ParseModelStatement(doc, statement, source, 0, ""), 0) << statement;
    return GetModelInstance(doc, -1, static_cast<int>(doc.modelTable.size()) - 1);
  }
  static double At(const ModelInstance* m, int slot) { return m->working.values[static_cast<std::size_t>(slot)]; }

  ModelDocument doc;
  test::RecordingUi ui;
};

TEST_F(ModelPreparationTest, LevelOneWithoutOxideKeepsPlainDefaults) {
  ModelInstance* m = Get(".MODEL M1 NMOS (LEVEL=1)");
  EXPECT_EQ(PrepareMosfetModelTemperature(doc, kModelNmos, 27), 0);
  EXPECT_EQ(At(m, kMosTox), 0);
  EXPECT_EQ(At(m, kMosGamma), 0);
  EXPECT_EQ(At(m, kMosKp), 2e-5);
  EXPECT_EQ(At(m, kMosVto), 0);
  EXPECT_EQ(At(m, kMosPhi), 0.6);
  EXPECT_EQ(At(m, kMosPolarity), 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ModelPreparationTest, BadOxideAndDopingAreReported) {
  ModelInstance* m = Get(".MODEL M1 NMOS (TOX=-1)");
  EXPECT_EQ(PrepareMosfetModelTemperature(doc, kModelNmos, 27), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 13662);
  EXPECT_EQ(At(m, kMosTox), 1);
  EXPECT_TRUE(Models().runErrorFlag);
  ModelInstance* p = Get(".MODEL M2 PMOS (TOX=1e-7 NSUB=1e9)");
  EXPECT_EQ(PrepareMosfetModelTemperature(doc, kModelPmos, 27), kMsgAlreadyReported);
  EXPECT_EQ(ui.messages.back().messageId, 13661);
  EXPECT_EQ(At(p, kMosNsub), 0);
  EXPECT_EQ(At(p, kMosPolarity), -1);
}

TEST_F(ModelPreparationTest, ProcessParametersFromDopingAndOxide) {
  ModelInstance* m = Get(".MODEL M1 NMOS (TOX=1e-7 NSUB=1e15 UO=500)");
  ASSERT_EQ(PrepareMosfetModelTemperature(doc, kModelNmos, 27), 0);
  const double cox = 3.45314379969e-11 / 1e-7;                       // eps_ox / tox
  const double vt = 1.3806226e-23 * 300.15 / 1.6021918e-19;            // kT/q at TNOM
  EXPECT_NEAR(At(m, kMosKp), 500 * cox * 1e-4, 1e-15);
  EXPECT_NEAR(At(m, kMosPhi), 2 * vt * std::log(1e21 / 1.45e16), 1e-12);
  // Body effect coefficient sqrt(2 q eps_si NSUB) / Cox.
  EXPECT_NEAR(At(m, kMosGamma), std::sqrt(2 * 1.6021918e-19 * 11.7 * 8.854214871e-12 * 1e21) / cox, 1e-4);
  EXPECT_NEAR(At(m, kMosTMeasured), 27, 0);
  EXPECT_EQ(At(m, kMosTpg), 1);
  // VTO = flat band + PHI + GAMMA sqrt(PHI) for an n-channel device.
  EXPECT_NEAR(At(m, kMosVto), At(m, kMosFlatBand) + At(m, kMosPhi) + At(m, kMosGamma) * std::sqrt(At(m, kMosPhi)),
              1e-12);
  EXPECT_NEAR(At(m, kMosDepletionCoefficient), std::sqrt(2.0718862798139998e-10 / (1e21 * 1.6021918e-19)), 1e-18);
  // A given VTO is kept and the flat-band value follows from it.
  ModelInstance* g = Get(".MODEL M2 NMOS (TOX=1e-7 NSUB=1e15 VTO=0.7)");
  PrepareMosfetModelTemperature(doc, kModelNmos, 27);
  EXPECT_EQ(At(g, kMosVto), 0.7);
  EXPECT_NEAR(At(g, kMosFlatBand), 0.7 - (std::sqrt(At(g, kMosPhi)) * At(g, kMosGamma) + At(g, kMosPhi)), 1e-12);
}

TEST_F(ModelPreparationTest, LevelThreeDefaults) {
  ModelInstance* m = Get(".MODEL M3 NMOS (LEVEL=3 LAMBDA=0.1)");
  PrepareMosfetModelTemperature(doc, kModelNmos, 27);
  EXPECT_EQ(At(m, kMosTox), 1e-7);
  EXPECT_EQ(At(m, kMosKappa), 0.2);
  EXPECT_EQ(At(m, kMosUtra), 0.2);
  EXPECT_EQ(At(m, kMosLambda), 0);
  EXPECT_EQ(At(m, kMosUcrit), 0);
}

TEST_F(ModelPreparationTest, BipolarModelLimitsScalingAndReciprocals) {
  ModelInstance* q = Get(".MODEL Q1 NPN (IS=1e-16 ISE=2 ISC=0.5 MJE=1.0005 XCJC=1 AF=0.01 FC=0.99 "
                         "RB=100 RBM=200 VAF=100 RE=0 RC=1e-9 VTF=2 TF=1n PTF=30)");
  ModelInstance* lateral = Get(".MODEL Q2 LPNP (RB=50)");
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  EXPECT_EQ(At(q, kBjtMje), 0.999);
  EXPECT_DOUBLE_EQ(At(q, kBjtIse), 2e-16);
  EXPECT_EQ(At(q, kBjtIsc), 0.5);
  EXPECT_EQ(At(q, kBjtAf), 0.1);
  EXPECT_EQ(At(q, kBjtRbm), 100);
  EXPECT_EQ(At(lateral, kBjtRbm), 50);
  EXPECT_DOUBLE_EQ(At(q, kBjtVaf), 0.01);
  EXPECT_EQ(At(q, kBjtRe), 0);
  EXPECT_DOUBLE_EQ(At(q, kBjtRc), 1 / 1e-6);
  EXPECT_DOUBLE_EQ(At(q, kBjtVtf), 0.6944444444444444 / 2);
  EXPECT_DOUBLE_EQ(At(q, kBjtPtf), 1e-9 * 30 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(At(q, kBjtTMeasured), 27);
  // FC was held to 0.95 and then became the depletion limit FC x VJE.
  EXPECT_DOUBLE_EQ(At(q, kBjtFc), 0.95 * 0.75);
  EXPECT_DOUBLE_EQ(At(q, 61), 0.95 * 0.75);  // base-collector limit from the original FC
}

TEST_F(ModelPreparationTest, ConversionsHappenOncePerUpdate) {
  ModelInstance* m = Get(".MODEL M1 NMOS (LEVEL=1 TOX=2e-8 RD=10 RS=1e-9 NSUB=1e16 UO=450)");
  ModelInstance* q = Get(".MODEL Q1 NPN (VAF=50 RC=4 ISE=3 IS=1e-15)");
  ModelInstance* j = Get(".MODEL J1 NJF (RD=20)");
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  const std::vector<double> first = m->working.values;
  const std::vector<double> firstBjt = q->working.values;
  const std::vector<double> firstJfet = j->working.values;
  EXPECT_DOUBLE_EQ(At(m, kMosRd), 0.1);
  EXPECT_DOUBLE_EQ(At(m, kMosRs), 1e6);
  EXPECT_DOUBLE_EQ(At(m, kMosNsub), 1e22);
  EXPECT_DOUBLE_EQ(At(m, kMosUo), 450e-4);
  EXPECT_DOUBLE_EQ(At(m, kMosTox), 3.45314379969e-11 / 2e-8);
  EXPECT_DOUBLE_EQ(At(q, kBjtIse), 3e-15);
  EXPECT_DOUBLE_EQ(At(j, kJfetRd), 0.05);
  // A second and third update start from the user's values again.
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  EXPECT_EQ(m->working.values, first);
  EXPECT_EQ(q->working.values, firstBjt);
  EXPECT_EQ(j->working.values, firstJfet);
  // A stepped value set between updates survives the restore.
  SetModelWorkingValue(*m, kMosRd, 20);
  PrepareOtherModelTypes(doc, 27);
  EXPECT_DOUBLE_EQ(At(m, kMosRd), 0.05);
  // Restoring from the nominal values starts a fresh cycle.
  CopyInstanceValues(*m, *m, kModelNmos, true);
  EXPECT_EQ(At(m, kMosRd), 10);
  PrepareOtherModelTypes(doc, 27);
  EXPECT_DOUBLE_EQ(At(m, kMosRd), 0.1);
}

// Private copies of one model (one per device) keep their user-unit values in one block
// while they agree; a value stepped on one copy, or a copy whose values differ only in the
// sign of a zero, restores as its own. (A tolerance keeps the level-1 copies, which are
// otherwise dropped while they equal their source.)
TEST_F(ModelPreparationTest, PrivateCopiesRestoreTheirOwnUserValues) {
  Models().optionPrivateAnalog = 1;
  ModelInstance* first = Get(".MODEL M1 NMOS (LEVEL=1 TOX=2e-8 RD=10 VTO=0 KP=2e-5 LOT=10%)");
  const int row = static_cast<int>(doc.modelTable.size()) - 1;
  ModelInstance* a = GetModelInstance(doc, -1, row);
  ModelInstance* b = GetModelInstance(doc, -1, row);
  ModelInstance* c = GetModelInstance(doc, -1, row);
  ASSERT_TRUE(first && a && b && c);
  ASSERT_EQ(a->sourceInstance, first);
  c->working.values[kMosVto] = -0.0;
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  EXPECT_EQ(a->userValues, first->userValues);  // one block for the copies that agree
  EXPECT_EQ(b->userValues, first->userValues);
  const std::vector<double> prepared = a->working.values;
  // Stepping RD on copy a alone.
  SetModelWorkingValue(*a, kMosRd, 20);
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  EXPECT_DOUBLE_EQ(At(a, kMosRd), 0.05);
  EXPECT_DOUBLE_EQ(At(b, kMosRd), 0.1);
  EXPECT_DOUBLE_EQ(At(first, kMosRd), 0.1);
  EXPECT_EQ(b->working.values, prepared);
  EXPECT_FALSE(std::signbit(At(b, kMosVto)));
  EXPECT_TRUE(std::signbit(At(c, kMosVto)));
  // And back: a's own block follows a alone.
  SetModelWorkingValue(*a, kMosRd, 10);
  SetModelWorkingValue(*b, kMosRd, 40);
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  EXPECT_EQ(a->working.values, prepared);
  EXPECT_DOUBLE_EQ(At(b, kMosRd), 0.025);
  EXPECT_DOUBLE_EQ(At(first, kMosRd), 0.1);
  EXPECT_TRUE(std::signbit(At(c, kMosVto)));
}

TEST_F(ModelPreparationTest, KeepResistancesLeavesResistances) {
  ModelInstance* m = Get(".MODEL M1 NMOS (RD=10 RSH=5)");
  ModelInstance* q = Get(".MODEL Q1 NPN (RE=2 VAF=50)");
  doc.keepResistances = true;
  PrepareOtherModelTypes(doc, 27);
  EXPECT_EQ(At(m, kMosRd), 10);
  EXPECT_EQ(At(m, kMosRsh), 5);
  EXPECT_EQ(At(q, kBjtRe), 2);
  EXPECT_DOUBLE_EQ(At(q, kBjtVaf), 0.02);  // not a resistance
}

TEST_F(ModelPreparationTest, MosfetModelsAndLevelTwoMobility) {
  ModelInstance* m = Get(".MODEL M2 NMOS (LEVEL=2 NSUB=1e15 PB=0.8 UCRIT=0 AF=0.05 FC=0.97 XQC=0.4 IS=0)");
  ASSERT_EQ(PrepareOtherModelTypes(doc, 27), 0);
  EXPECT_DOUBLE_EQ(At(m, kMosCj), std::sqrt(1e15 * 1.6597796040252483e-23 / 1.6));
  EXPECT_EQ(At(m, kMosXqc), 0.4);  // level 2 keeps XQC
  EXPECT_EQ(At(m, kMosAf), 0.1);
  EXPECT_DOUBLE_EQ(At(m, kMosFc), 0.95 * 0.8);
  EXPECT_DOUBLE_EQ(At(m, kMosUcrit), 1e4 * 100 / At(m, kMosTox) * 1.0359431399069999e-10);
  EXPECT_EQ(At(m, kMosIs), 1e-14);
  ModelInstance* one = Get(".MODEL M1 NMOS (XQC=0.4)");
  PrepareOtherModelTypes(doc, 27);
  EXPECT_EQ(At(one, kMosXqc), 1);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Independent reference: the same two models run through ngspice
// (tests/data/netlist/models/mos1_process.cir and its reference file).
TEST_F(ModelPreparationTest, ProcessParametersMatchTheReferenceSimulator) {
  ModelInstance* n = Get(".MODEL NM NMOS (LEVEL=1 TOX=1e-7 NSUB=1e15 UO=500)");
  ModelInstance* p = Get(".MODEL PM PMOS (LEVEL=1 TOX=2e-8 NSUB=5e16 UO=200 NSS=1e10 TPG=-1)");
  ASSERT_EQ(PrepareMosfetModelTemperature(doc, kModelNmos, 27), 0);
  ASSERT_EQ(PrepareMosfetModelTemperature(doc, kModelPmos, 27), 0);
  const struct {
    const ModelInstance* m;
    int slot;
    double reference;
  } cases[] = {
      {n, kMosVto, 0.131182},   {n, kMosKp, 1.72657e-05}, {n, kMosGamma, 0.527623}, {n, kMosPhi, 0.576341},
      {p, kMosVto, -1.61463},   {p, kMosKp, 3.45314e-05}, {p, kMosGamma, 0.746171}, {p, kMosPhi, 0.778709},
  };
  for (const auto& c : cases) {
    // ngspice takes k/q from newer constants (8.61733e-5 against 8.61708e-5 V/K here).
    double tolerance = c.slot == kMosVto ? 5e-5 : 5e-5 * std::fabs(c.reference);
    EXPECT_NEAR(At(c.m, c.slot), c.reference, tolerance) << GetModelParameterName(kModelNmos, c.slot);
  }
}

}  // namespace
}  // namespace qv
