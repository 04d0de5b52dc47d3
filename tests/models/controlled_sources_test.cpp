// Controlled sources built by hand: the polynomial's term order, value, derivatives and
// clamps against an independent enumeration, the control values of each Newton mode, the
// convergence tests and their records, the branch numbering of both kinds, and the
// schematic dependent sources (which have no SPICE statement) in DC and AC against closed
// forms, with the generated powers and the AC power balance.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "models/controlled_sources.h"
#include "tests/models/model_fixture.h"

namespace qv {
namespace {

using Exponents = std::vector<int>;  // index 0 unused, as in the polynomial's own vector

// The SPICE POLY order written out: degree after degree, within a degree the exponent
// tuples in decreasing lexicographic order.
std::vector<Exponents> PolyTermsByEnumeration(int controls, int count) {
  std::vector<Exponents> terms;
  for (int degree = 0; static_cast<int>(terms.size()) < count; ++degree) {
    std::vector<Exponents> level;
    Exponents e(static_cast<std::size_t>(controls) + 1, 0);
    std::function<void(int, int)> fill = [&](int position, int left) {
      if (position == controls) {
        e[static_cast<std::size_t>(position)] = left;
        level.push_back(e);
        return;
      }
      for (int k = left; k >= 0; --k) {
        e[static_cast<std::size_t>(position)] = k;
        fill(position + 1, left - k);
      }
    };
    fill(1, degree);
    for (const Exponents& t : level)
      if (static_cast<int>(terms.size()) < count) terms.push_back(t);
  }
  return terms;
}

TEST(PolyExponents, FollowTheSpicePolyOrder) {
  for (int controls = 1; controls <= 4; ++controls) {
    const std::vector<Exponents> expected = PolyTermsByEnumeration(controls, 60);
    Exponents e(static_cast<std::size_t>(controls) + 1, 0);
    for (std::size_t i = 1; i < expected.size(); ++i) {
      NextPolyExponents(controls, e.data());
      ASSERT_EQ(e, expected[i]) << controls << " controls, term " << i + 1;
    }
  }
}

TEST(PolyPower, ProductsAndPowers) {
  for (int n = 0; n <= 7; ++n)
    for (double x : {-1.7, 0.3, 2.0})
      EXPECT_NEAR(PolyPower(x, n), std::pow(x, n), 1e-14 * std::pow(2.0, n)) << x << "^" << n;
  EXPECT_EQ(PolyPower(0.0, 7), 0.0);
  EXPECT_EQ(PolyPower(0.0, 0), 1.0);
}

// A polynomial source record made by hand; the test owns the arrays and frees them.
struct HandPoly {
  PolySource source{};
  HandPoly(int controls, std::vector<double> coefficients, std::vector<double> values) {
    source.controlCount = controls;
    source.coefficientCount = static_cast<int>(coefficients.size());
    source.controls = static_cast<PolyControl*>(std::calloc(controls + 1, sizeof(PolyControl)));
    source.coefficients = static_cast<double*>(std::calloc(coefficients.size() + 2, sizeof(double)));
    for (std::size_t i = 0; i < coefficients.size(); ++i) source.coefficients[i + 1] = coefficients[i];
    for (int j = 1; j <= controls; ++j) source.controls[j].value = values[static_cast<std::size_t>(j - 1)];
  }
  ~HandPoly() { ReleasePolySource(&source.header); }
  HandPoly(const HandPoly&) = delete;
  HandPoly& operator=(const HandPoly&) = delete;
};

TEST(PolyEvaluate, ValueAndDerivativesAgreeWithTheTermsWrittenOut) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-1.5, 1.5);
  for (int controls = 1; controls <= 3; ++controls) {
    const int count = 20;
    std::vector<double> coefficients(count), values(static_cast<std::size_t>(controls));
    for (double& c : coefficients) c = uniform(random);
    coefficients[4] = 0.0;  // a zero coefficient still takes its place in the order
    for (double& v : values) v = uniform(random);
    HandPoly poly(controls, coefficients, values);
    const std::vector<Exponents> terms = PolyTermsByEnumeration(controls, count);
    auto value = [&](const std::vector<double>& x) {
      double sum = 0.0;
      for (std::size_t i = 0; i < terms.size(); ++i) {
        double term = coefficients[i];
        for (std::size_t d = 1; d <= x.size(); ++d) term *= std::pow(x[d - 1], terms[i][d]);
        sum += term;
      }
      return sum;
    };
    EXPECT_NEAR(PolyEvaluate(poly.source, 0), value(values), 1e-12) << controls;
    for (int j = 1; j <= controls; ++j) {
      std::vector<double> up = values, down = values;
      const double h = 1e-5;
      up[static_cast<std::size_t>(j - 1)] += h;
      down[static_cast<std::size_t>(j - 1)] -= h;
      EXPECT_NEAR(PolyEvaluate(poly.source, j), (value(up) - value(down)) / (2 * h), 1e-7) << controls << " d/dx" << j;
    }
  }
}

TEST(PolyEvaluate, LinearForms) {
  // (0, 2): a gain of 2 whose derivative is 2 everywhere.
  for (double x : {-3.0, 0.0, 0.25, 40.0}) {
    HandPoly gain(1, {0.0, 2.0}, {x});
    EXPECT_DOUBLE_EQ(PolyEvaluate(gain.source, 0), 2 * x);
    EXPECT_DOUBLE_EQ(PolyEvaluate(gain.source, 1), 2.0);
  }
  // Two controls, three coefficients: c1 + c2 x1 + c3 x2.
  HandPoly plane(2, {0.5, 3.0, -4.0}, {2.0, 0.25});
  EXPECT_DOUBLE_EQ(PolyEvaluate(plane.source, 0), 0.5 + 6.0 - 1.0);
  EXPECT_DOUBLE_EQ(PolyEvaluate(plane.source, 1), 3.0);
  EXPECT_DOUBLE_EQ(PolyEvaluate(plane.source, 2), -4.0);
}

TEST(PolyEvaluate, ResultsStayWithinTheirBounds) {
  const struct {
    double constant, expected;
  } cases[] = {{1e-31, 1e-30}, {-1e-31, -1e-30}, {1e31, 1e30}, {-1e31, -1e30}, {0.0, 0.0}, {2.5, 2.5}};
  for (const auto& c : cases) {
    HandPoly poly(1, {c.constant}, {1.0});
    EXPECT_EQ(PolyEvaluate(poly.source, 0), c.expected) << c.constant;
  }
}

// ---- Control values and convergence tests ----

class PolyModeTest : public test::ModelFixture {
 protected:
  // Node 1 at present 1 V, accepted 3 V, before that 2 V; node 2 is 0 throughout.
  void SetUp() override {
    ModelFixture::SetUp();
    SolverState& s = Solver();
    s.g_solution = {0.0, 1.0, 0.0};
    s.g_acceptedSolution = {0.0, 3.0, 0.0};
    s.g_priorAcceptedSolution = {0.0, 2.0, 0.0};
    s.g_predictorFactor = 1.0;  // equal steps: 2 x accepted - prior = 4
  }
};

TEST_F(PolyModeTest, ControlValueOfEachMode) {
  const struct {
    int mode;
    double expected;
    bool changed;
  } cases[] = {
      {kInitNormal, 1.0, false}, {kInitFix, 1.0, false},       {kInitJunction, 0.75, true},
      {kInitSmallSignal, 1.0, true}, {kInitFirstTimePoint, 3.0, true},
      {kInitPredict, 1.1, true},  // the prediction 4 is far: one step of max(0.1 |1|, 0.1)
  };
  for (const auto& c : cases) {
    Solver().g_initMode = c.mode;
    bool changed = !c.changed;
    EXPECT_DOUBLE_EQ(PolyControlValue(1, 2, 0.75, &changed), c.expected) << c.mode;
    EXPECT_EQ(changed, c.changed) << c.mode;
  }
}

TEST_F(PolyModeTest, PredictionsThatAreSmallOrNearAreTaken) {
  SolverState& s = Solver();
  s.g_initMode = kInitPredict;
  const struct {
    double present, accepted, prior;
    double expected;
    bool changed;
  } cases[] = {
      {0.5, 0.7, 0.6, 0.8, false},     // |prediction| not above 1
      {2.0, 2.05, 2.0, 2.1, false},    // within 0.1 of the present value
      {5.0, 2.0, 0.0, 4.5, true},      // prediction 4 is far: one step of 0.1 x 5 down
      {-1.0, -3.0, -1.0, -1.1, true},  // prediction -5: one step of 0.1 down
  };
  for (const auto& c : cases) {
    s.g_solution[1] = c.present;
    s.g_acceptedSolution[1] = c.accepted;
    s.g_priorAcceptedSolution[1] = c.prior;
    bool changed = !c.changed;
    EXPECT_NEAR(PolyControlValue(1, 2, 0.0, &changed), c.expected, 1e-12) << c.present;
    EXPECT_EQ(changed, c.changed) << c.present;
  }
}

TEST_F(PolyModeTest, CurrentOutputConvergence) {
  Options().VNTOL = 1e-6;
  Options().ABSTOL = 1e-12;
  Options().RELTOL = 1e-3;
  const struct {
    double previous, present;
    int failed;
  } cases[] = {
      {1e-7, 2e-7, 0},          // both below VNTOL
      {1e-3, 1.0009e-3, 0},     // within RELTOL
      {1e-3, 1.0011e-3, 1},
      {1e-7, 2e-6, 1},
  };
  for (const auto& c : cases) {
    Solver().g_nonConvergedCount = 0;
    EXPECT_EQ(TestPolyCurrentConvergence(c.previous, c.present), c.failed) << c.present;
    EXPECT_EQ(Solver().g_nonConvergedCount, c.failed) << c.present;
  }
}

// ---- Loads through the solver ----

class ControlledSourceRunTest : public test::ModelFixture {
 protected:
  // A polynomial source; voltage controls are node pairs, current controls sources.
  static PolySource* AddPoly(int type, int p, int m, const std::vector<std::pair<int, int>>& nodes,
                             const std::vector<double>& coefficients, const std::vector<SpiceSource*>& sources = {}) {
    auto* s = reinterpret_cast<PolySource*>(NewDeviceInstance(DeviceKind::PolySource, 0));
    const int controls = static_cast<int>(sources.empty() ? nodes.size() : sources.size());
    s->electricalType = type;
    s->p = p;
    s->m = m;
    s->controlCount = controls;
    s->controls = static_cast<PolyControl*>(std::calloc(controls + 1, sizeof(PolyControl)));
    s->coefficientCount = static_cast<int>(coefficients.size());
    s->coefficients = static_cast<double*>(std::calloc(coefficients.size() + 2, sizeof(double)));
    for (std::size_t i = 0; i < coefficients.size(); ++i) s->coefficients[i + 1] = coefficients[i];
    for (int j = 1; j <= controls; ++j) {
      PolyControl& c = s->controls[j];
      if (sources.empty()) {
        c.plus = nodes[static_cast<std::size_t>(j - 1)].first;
        c.minus = nodes[static_cast<std::size_t>(j - 1)].second;
      } else {
        c.source = &sources[static_cast<std::size_t>(j - 1)]->header;
      }
    }
    return s;
  }
  static DependentSource* AddDependent(int type, double gain, int outPlus, int outMinus, int ctlPlus, int ctlMinus) {
    auto* s = reinterpret_cast<DependentSource*>(NewDeviceInstance(DeviceKind::DependentSource, 0));
    s->electricalType = type;
    s->gain = gain;
    s->outputPlus = outPlus;
    s->outputMinus = outMinus;
    s->controlPlus = ctlPlus;
    s->controlMinus = ctlMinus;
    return s;
  }
  static const NonConvergenceEntry* EntryOf(const void* device) {
    const NonConvergenceTable& t = Solver().g_nonConvergence;
    for (int i = 0; i < t.count; ++i)
      if (t.entries[i].device == device) return &t.entries[i];
    return nullptr;
  }
};

TEST_F(ControlledSourceRunTest, PolySourceRecordsWhatFailedToConverge) {
  // V(2) = V(1)^2 with V(1) = 3; the control's initial value is 0.5.
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 3.0);
  PolySource* e = AddPoly(kTypeEVofV, 2, 0, {{1, 0}}, {0.0, 0.0, 1.0});
  e->controls[1].initialValue = 0.5;
  AddResistor(2, 0, 1e3);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(V(2), 9.0, 1e-9);
  EXPECT_EQ(CountOfOneLoadPass(kInitNormal), 0);
  // The first iteration of an operating point takes the initial value: an input failure.
  EXPECT_EQ(CountOfOneLoadPass(kInitJunction), 1);
  EXPECT_EQ(e->controls[1].value, 0.5);
  ASSERT_NE(EntryOf(e), nullptr);
  EXPECT_EQ(EntryOf(e)->kindCode, kPolyInputNonConvergenceCode);
  // An output that moved since the last pass: an iterative failure with the old value.
  e->outputValue = 7.0;
  EXPECT_EQ(CountOfOneLoadPass(kInitNormal), 1);
  ASSERT_NE(EntryOf(e), nullptr);
  EXPECT_EQ(EntryOf(e)->kindCode, kPolyValueNonConvergenceCode);
  EXPECT_EQ(EntryOf(e)->value, 7.0);
}

TEST_F(ControlledSourceRunTest, BranchNumbersOfBothKinds) {
  Solver().g_nodeCount = 3;
  SpiceSource* sources[6];
  for (int i = 0; i < 6; ++i) sources[i] = AddVoltage(1, 0, kFormDc, {}, 0.0);  // branches 4..9
  DependentSource* iofv = AddDependent(kTypeIofV, 1, 2, 0, 1, 0);
  DependentSource* iofi = AddDependent(kTypeIofI, 1, 2, 0, 1, 3);
  DependentSource* vofv = AddDependent(kTypeVofV, 1, 2, 0, 1, 0);
  DependentSource* vofi = AddDependent(kTypeVofI, 1, 2, 0, 1, 3);
  PolySource* g = AddPoly(kTypeGIofV, 2, 0, {{1, 0}}, {0, 1});
  // Six controlling sources: every one of them gets its branch.
  PolySource* h = AddPoly(kTypeHVofI, 2, 0, {}, {0, 1, 1, 1, 1, 1, 1},
                          {sources[5], sources[4], sources[3], sources[2], sources[1], sources[0]});
  PolySource* f = AddPoly(kTypeFIofI, 2, 0, {}, {0, 1}, {sources[2]});
  EXPECT_EQ(NumberBranchEquations(), 14);
  EXPECT_EQ(iofv->branch, 0);
  EXPECT_EQ(iofi->branch, 10);
  EXPECT_EQ(vofv->branch, 11);
  EXPECT_EQ(vofi->branch, 12);  // and 13
  EXPECT_EQ(g->branch, 0);
  EXPECT_EQ(h->branch, 14);
  EXPECT_EQ(f->branch, 0);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(h->controls[j].plus, sources[6 - j]->branch) << j;
  EXPECT_EQ(f->controls[1].plus, sources[2]->branch);
}

// The schematic dependent sources from V1 = 2 V at node 1 (AC magnitude 1) into a load of
// 1k || 1 uF at node 2. The current-controlled ones sense the current of 1k from node 1
// to node 3, their control pins (3, 0) being the zero-volt sense branch.
struct DependentCase {
  const char* label;
  int type;
  double gain;
  double perVolt;  // V(2) / V(1) at DC
};

class DependentSourceTest : public ControlledSourceRunTest, public ::testing::WithParamInterface<DependentCase> {
 protected:
  DependentSource* Build() {
    const DependentCase& c = GetParam();
    Solver().g_nodeCount = 3;
    SpiceSource* v1 = AddVoltage(1, 0, kFormDc, {}, 2.0);
    v1->parameters[kParamAcMagnitude] = 1.0;
    AddResistor(1, 3, 1e3);
    AddResistor(2, 0, 1e3);
    AddCapacitor(2, 0, 1e-6);
    const bool currentOutput = c.type == kTypeIofV || c.type == kTypeIofI;
    const bool currentControl = c.type == kTypeIofI || c.type == kTypeVofI;
    // A current output drives node 2 from ground, through the source from o+ to o-.
    DependentSource* s = currentOutput ? AddDependent(c.type, c.gain, 0, 2, 0, 0)
                                       : AddDependent(c.type, c.gain, 2, 0, 0, 0);
    s->controlPlus = currentControl ? 3 : 1;
    s->header.flagsA = s->header.flagsB = 1;
    return s;
  }
};

TEST_P(DependentSourceTest, OperatingPointAndGeneratedPower) {
  const DependentCase& c = GetParam();
  DependentSource* s = Build();
  ASSERT_EQ(OperatingPoint(), 0);
  const double v2 = 2.0 * c.perVolt;
  EXPECT_NEAR(V(2), v2, 1e-9 * std::abs(v2));
  // Whatever the type, the source delivers what the load takes: V(2)^2 / 1k.
  EXPECT_NEAR(s->header.powers->generatedPower.real, v2 * v2 / 1e3, 1e-9 * v2 * v2 / 1e3);
  EXPECT_NEAR(std::abs(s->header.deviceCurrent.real), std::abs(v2) / 1e3, 1e-12);
}

TEST_P(DependentSourceTest, AcResponseAndPowerBalance) {
  const DependentCase& c = GetParam();
  DependentSource* s = Build();
  ASSERT_EQ(OperatingPoint(), 0);
  const double omega = 2 * M_PI * 300.0;
  ASSERT_EQ(SolveAc(omega), 0);
  const std::complex<double> admittance(1e-3, omega * 1e-6);
  // A current output drives the load's admittance; a voltage output fixes the voltage.
  const bool currentOutput = c.type == kTypeIofV || c.type == kTypeIofI;
  const std::complex<double> v2 = currentOutput ? c.perVolt * 1e-3 / admittance : std::complex<double>(c.perVolt);
  EXPECT_NEAR(std::abs(Vac(2) - v2), 0.0, 1e-9 * std::abs(v2));
  ResetEnergyTotals();  // as the AC run does before every frequency
  ASSERT_EQ(ComputeAcPowers(), 0);
  const std::complex<double> generated(s->header.powers->acGeneratedPower.real, s->header.powers->acGeneratedPower.imaginary);
  EXPECT_NEAR(std::abs(generated - v2 * v2 * admittance), 0.0, 1e-9 * std::abs(v2 * v2 * admittance));
  // Tellegen: what all sources generate, the resistors dissipate and the capacitor stores.
  const SolverState& st = Solver();
  EXPECT_NEAR(st.g_generatedTotal.real, st.g_dissipatedTotal.real + st.g_storedTotal.real, 1e-12);
  EXPECT_NEAR(st.g_generatedTotal.imaginary, st.g_dissipatedTotal.imaginary + st.g_storedTotal.imaginary, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Types, DependentSourceTest,
                         ::testing::Values(DependentCase{"IofV", kTypeIofV, 2e-3, 2.0},     // 2 mA/V into 1k
                                           DependentCase{"IofI", kTypeIofI, 5.0, 5.0},      // 5 x 1 mA/V into 1k
                                           DependentCase{"VofV", kTypeVofV, -3.0, -3.0},
                                           DependentCase{"VofI", kTypeVofI, 400.0, 0.4}),  // 400 ohm x 1 mA/V
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ControlledSourceRunTest, PolynomialSourcesInAcCountTheirPowerOnce) {
  // V(1) = 2 (AC 1) and V(3) = 1 (AC 0.5); E and G each of two controls into 1k loads.
  Solver().g_nodeCount = 4;
  SpiceSource* v1 = AddVoltage(1, 0, kFormDc, {}, 2.0);
  v1->parameters[kParamAcMagnitude] = 1.0;
  SpiceSource* v3 = AddVoltage(3, 0, kFormDc, {}, 1.0);
  v3->parameters[kParamAcMagnitude] = 0.5;
  // x1 x2 and 2 x1 + x2: small-signal gains (x2, x1) = (1, 2) and (2, 1).
  PolySource* e = AddPoly(kTypeEVofV, 2, 0, {{1, 0}, {3, 0}}, {0, 0, 0, 0, 1});
  PolySource* g = AddPoly(kTypeGIofV, 0, 4, {{1, 0}, {3, 0}}, {0, 2e-3, 1e-3});
  AddResistor(2, 0, 1e3);
  AddResistor(4, 0, 1e3);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(V(2), 2.0, 1e-9);
  EXPECT_NEAR(V(4), 5.0, 1e-9);
  ASSERT_EQ(SolveAc(1e3), 0);
  const double ve = 1.0 * 1.0 + 2.0 * 0.5, vg = 1e3 * (2e-3 * 1.0 + 1e-3 * 0.5);
  EXPECT_NEAR(Vac(2).real(), ve, 1e-9);
  EXPECT_NEAR(Vac(4).real(), vg, 1e-9);
  ResetEnergyTotals();  // as the AC run does before every frequency
  ASSERT_EQ(ComputeAcPowers(), 0);
  EXPECT_NEAR(e->header.powers->acGeneratedPower.real, ve * ve / 1e3, 1e-12);
  EXPECT_NEAR(e->header.acDeviceCurrent.real, -ve / 1e3, 1e-12);
  EXPECT_NEAR(g->header.powers->acGeneratedPower.real, vg * vg / 1e3, 1e-12);
  EXPECT_NEAR(g->header.acDeviceCurrent.real, vg / 1e3, 1e-12);
  const SolverState& st = Solver();
  EXPECT_NEAR(st.g_generatedTotal.real, st.g_dissipatedTotal.real + st.g_storedTotal.real, 1e-12);
}

}  // namespace
}  // namespace qv
