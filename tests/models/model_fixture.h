#pragma once
// A fixture that installs the linear device kinds on a fresh solver state and builds small
// circuits by hand (the compiler's job in a real run), with the drivers' steps for an
// operating point, a fixed-step transient and an AC point.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>

#include "core/state_registry.h"
#include "models/independent_sources.h"
#include "models/inductors.h"
#include "models/linear_devices.h"
#include "models/passive_devices.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "models/temperature_update.h"

namespace qv::test {

class ModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallLinearDevices();
    Options().RELTOL = 1e-12;
    Options().VNTOL = 1e-14;
    Options().ABSTOL = 1e-18;
  }
  void TearDown() override {
    FreeMatrixAndHandles(acHolder);
    ResetAllState();
  }

  static void InitValue(PassiveValue& v, double value) {
    v.value = v.workingValue = value;
    v.temperatureFactor = 1.0;
  }
  static Resistor* AddResistor(int p, int m, double ohms, ModelInstance* model = nullptr) {
    auto* r = reinterpret_cast<Resistor*>(NewDeviceInstance(DeviceKind::Resistor, 0));
    r->p = p;
    r->m = m;
    r->header.model = model;
    InitValue(r->v, ohms);
    return r;
  }
  static Capacitor* AddCapacitor(int p, int m, double farads) {
    auto* c = reinterpret_cast<Capacitor*>(NewDeviceInstance(DeviceKind::Capacitor, 0));
    c->p = p;
    c->m = m;
    c->linear = 1;
    InitValue(c->v, farads);
    return c;
  }
  static Inductor* AddInductor(int p, int m, double henries) {
    auto* l = reinterpret_cast<Inductor*>(NewDeviceInstance(DeviceKind::Inductor, 0));
    l->p = p;
    l->m = m;
    l->linear = 1;
    InitValue(l->v, henries);
    return l;
  }
  static InductorCoupling* AddCoupling(Inductor* a, Inductor* b, double k) {
    auto* c = reinterpret_cast<InductorCoupling*>(NewDeviceInstance(DeviceKind::InductorCoupling, 0));
    c->first = a;
    c->second = b;
    c->k = k;
    return c;
  }
  // A SPICE voltage source of a form with its parameters (V1, V2, ... then DC at [7]).
  static SpiceSource* AddVoltage(int p, int m, int form, std::initializer_list<double> parameters,
                                 double dc = 0.0) {
    auto* s = reinterpret_cast<SpiceSource*>(NewDeviceInstance(DeviceKind::SpiceSource, 0));
    s->plus = p;
    s->minus = m;
    s->typeCode = kSourceTypeVoltage;
    s->form = form;
    std::copy(parameters.begin(), parameters.end(), s->parameters);
    s->parameters[kParamDc] = dc;
    s->lastParameter = static_cast<int>(parameters.size()) - 1;
    s->timeScale = s->valueScale = 1.0;
    return s;
  }

  // A whole transient run from 0 to stop (maximum step maxStep) at 27 degrees, the models
  // and devices brought to that temperature first, as the document's branch start does.
  static MessageId TemperedTransient(double stop, double maxStep, RunSink& sink) {
    double temperature = 27.0;
    if (MessageId r = UpdateModelTemperatures(temperature)) return r;
    if (MessageId r = UpdateDeviceTemperatures(temperature)) return r;
    TransientLimits limits;
    limits.stopTime = stop;
    limits.maxTimeStep = maxStep;
    return RunTransient(limits, sink);
  }

  // The operating point as the driver solves it: DC coefficients zero.
  MessageId OperatingPoint() {
    SolverState& s = Solver();
    s.g_runPhase = 1;
    s.g_solverAnalysis = 2;
    s.g_dcSolution = 1;
    s.g_integrationCoefficients[0] = s.g_integrationCoefficients[1] = 0.0;
    if (MessageId r = EvaluateSourceValues()) return r;
    if (MessageId r = InitSolverGlobals(true, s.g_operatingPointMatrix)) return r;
    s.g_integrationCoefficients[0] = s.g_integrationCoefficients[1] = 0.0;
    s.g_integrationA0 = s.g_integrationA1 = 0.0;
    s.g_devicesSetUp = 1;
    s.g_initMode = kInitJunction;
    return NewtonIterate(nullptr, 100, Options().GMIN);
  }

  // Starts the time loop after an operating point: a matrix of its own, histories kept.
  MessageId BeginTransient(int method) {
    SolverState& s = Solver();
    s.g_runPhase = 2;
    s.g_dcSolution = 0;
    s.g_integrationMethod = method;
    s.g_devicesSetUp = 0;
    std::vector<double> solution = s.g_solution;
    std::vector<double> charges = s.g_chargeHistory, currents = s.g_currentHistory;
    // InitSolverGlobals runs a set-up load pass on the new matrix; the state it
    // computes there is put back so the first time point starts from the operating point.
    MessageId r = InitSolverGlobals(false, s.g_timeLoopMatrix);
    s.g_solution = solution;
    s.g_chargeHistory = charges;
    s.g_currentHistory = currents;
    s.g_devicesSetUp = 1;
    s.g_initMode = kInitFirstTimePoint;
    SaveAcceptedState();
    return r;
  }

  // One accepted step of size h with the given order.
  MessageId Step(double h, int order) {
    SolverState& s = Solver();
    for (int i = 7; i > 0; --i) s.g_timeStepHistory[i] = s.g_timeStepHistory[i - 1];
    s.g_timeStepHistory[0] = h;
    s.g_timeStep = h;
    s.g_time += h;
    s.g_integrationOrder = order;
    ComputeIntegrationCoefficients();
    if (MessageId r = EvaluateSourceValues()) return r;
    MessageId r = NewtonIterate(nullptr, 50, Options().GMIN);
    if (r) return r;
    ShiftStateHistory();
    SaveAcceptedState();
    s.g_initMode = kInitPredict;
    return 0;
  }

  // An AC point on a fresh complex matrix (after the operating point).
  MessageId SolveAc(double omega) {
    SolverState& s = Solver();
    s.g_solveKind = 1;
    s.g_runPhase = 3;
    s.g_equationCount = NumberBranchEquations();
    std::size_t n = static_cast<std::size_t>(s.g_equationCount) + 1;
    s.g_rhsVector.assign(2 * n, 0.0);
    s.g_acSolution.assign(2 * n, 0.0);
    if (MessageId r = CreateCircuitMatrix(&acHolder.matrix)) return r;
    s.g_circuitMatrix = acHolder.matrix;
    s.g_elementHandles = &acHolder.handles;
    s.g_omega = omega;
    s.g_acSetUpPass = 1;
    MessageId r = StampAcDevices();
    s.g_acSetUpPass = 0;
    if (r || (r = SparsePreorder(acHolder.matrix))) return r;
    if ((r = StampAcDevices())) return r;
    return SolveAcMatrix(s.g_acSolution.data());
  }
  static std::complex<double> Vac(int n) { return {Solver().g_acSolution[2 * n], Solver().g_acSolution[2 * n + 1]}; }

  static double V(int n) { return Solver().g_solution[n]; }

  // One load pass on the present solution in the given Newton mode; the devices it
  // counted as not converged (the record of them is emptied first).
  static int CountOfOneLoadPass(int mode = kInitNormal) {
    SolverState& s = Solver();
    s.g_initMode = mode;
    s.g_nonConvergedCount = 0;
    s.g_nonConvergence.count = 0;
    EXPECT_EQ(LoadAllDevices(), 0);
    return s.g_nonConvergedCount;
  }
  MatrixHolder acHolder;
};

}  // namespace qv::test
