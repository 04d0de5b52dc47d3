/*
 * Stamps level-1 and level-2 opamps as chains of transconductance stages into the DC, transient
 * and AC equations. Set-up reserves the matrix positions device by device and stage by stage, and
 * the load pass fills them through a cursor, so both must walk the same list in the same order.
 * Level 3 has no stages here and only gets its operating region from its clamp diodes. Device
 * currents and generated power are worked out only when the instance flags ask for them.
 */
#include "models/opamps.h"

#include <cmath>

#include "devices/model_records.h"
#include "devices/opamp_records.h"
#include "models/opamp_model.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "solver/ac_stamping.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

constexpr int kRegionLimited = 1, kRegionLinear = 6;
constexpr double kLimitedCurrent = 1e-6;
constexpr double kSlewingConductance = 1e-50;

// One stage: the current G (V(c) - V(c')) flows into o from ground.
MessageId SetUpStage(int c, int cPrime, int o) { return SetUpTransconductance(c, cPrime, o, 0); }
// The signs follow the order in which SetUpStage reserved the four positions.
void StampStage(double g) {
  StampNext(-g);
  StampNext(g);
  StampNext(g);
  StampNext(-g);
}

// The level-3 instance is limited while an output clamp diode conducts.
bool OutputLimited(const Opamp& o) {
  for (const Diode* d : o.boyle.outputDiodes)
    if (d && d->id.real > kLimitedCurrent) return true;
  return false;
}

void LoadLevel1(Opamp& o, const std::vector<double>& x, double& pg) {
  const double g = o.stageTransconductance;
  StampStage(g);
  DeviceInstance& h = o.header;
  // The stamps above come first because the matrix needs them whether or not outputs are wanted.
  if (!h.flagsA && !h.flagsB) return;
  const double current = g * (x[o.inPlus] - x[o.inMinus]);
  h.deviceCurrent.real = -current;
  if (h.flagsB) pg += current * x[o.out];
}

// Stage 1 slews in the time loop: past SRP Cs (or -SRN Cs) it becomes a current source of
// that size into x, so that the output, A^(2/3) times the first node's slope, ramps at the
// slew rate.
void LoadLevel2(Opamp& o, const SolverState& s, double& pg) {
  const std::vector<double>& x = s.g_solution;
  const double g = o.stageTransconductance;
  const double vd = x[o.inPlus] - x[o.inMinus];
  double d = g;
  if (!s.g_dcSolution && o.compensation[0]) {
    // Stages 2 and 3 together gain A^(2/3), so the capacitor is scaled down by that factor. With A
    // = 1e6 the factor is 1e4: a capacitance of 1e-8 gives cs = 1e-12, and an SRP of 5e5 gives up
    // = 5e-7.
    const double cs = o.compensation[0]->v.workingValue / std::pow(OpampParameter(o, kOpaA), 2.0 / 3.0);
    const double first = g * vd;
    const double up = std::fabs(OpampParameter(o, kOpaSrp)) * cs, down = -std::fabs(OpampParameter(o, kOpaSrn)) * cs;
    const double limit = first > up ? up : first < down ? down : 0.0;
    // A zero limit means the linear stage stays in force.
    if (limit != 0.0) {
      Solver().g_rhsVector[o.x] += limit;
      // Nearly zero rather than skipped: StampStage must still use up its four positions, or the
      // later stages would land in the wrong ones.
      d = kSlewingConductance;
      if (o.header.flagsB) pg += limit * x[o.x];
    }
  }
  StampStage(d);
  StampStage(g);
  StampStage(g);
  DeviceInstance& h = o.header;
  if (h.flagsB) pg += d * vd * x[o.x] + g * x[o.x] * x[o.y] + g * x[o.y] * x[o.out];
  if (h.flagsA) h.deviceCurrent.real = -g * x[o.y];
}

}  // namespace

MessageId SetUpOpamps() {
  for (Opamp* o : Devices<Opamp>(DeviceKind::Opamp)) {
    MessageId r = kMsgOk;
    if (o->level == 1) {
      r = SetUpStage(o->inPlus, o->inMinus, o->out);
    } else if (o->level == 2) {
      // A stage that succeeds returns zero, so the chain stops at the first failure and r keeps
      // its message.
      if (!(r = SetUpStage(o->inPlus, o->inMinus, o->x)) && !(r = SetUpStage(o->x, 0, o->y)))
        r = SetUpStage(o->y, 0, o->out);
    }
    if (r) return r;
  }
  return kMsgOk;
}

MessageId LoadOpampDevices() {
  SolverState& s = Solver();
  for (Opamp* o : Devices<Opamp>(DeviceKind::Opamp)) {
    DeviceInstance& h = o->header;
    double pg = 0.0;
    if (h.flagsB) h.region = o->level == 3 && OutputLimited(*o) ? kRegionLimited : kRegionLinear;
    if (o->level == 1) LoadLevel1(*o, s.g_solution, pg);
    else if (o->level == 2) LoadLevel2(*o, s, pg);
    if (h.flagsB) {
      h.powers->generatedPower.real = pg;
      s.g_generatedTotal.real += pg;
    }
  }
  return kMsgOk;
}

MessageId LoadAcOpamps(int powerPass) {
  for (Opamp* o : Devices<Opamp>(DeviceKind::Opamp)) {
    if (o->level != 1 && o->level != 2) continue;
    const double g = o->stageTransconductance;
    // The stages in order: (control +, control -, output).
    const int stages[3][3] = {
        {o->inPlus, o->inMinus, o->level == 1 ? o->out : o->x}, {o->x, 0, o->y}, {o->y, 0, o->out}};
    // Level 1 uses only the first row, whose output is then the output node itself.
    const int count = o->level == 1 ? 1 : 3;
    DeviceInstance& h = o->header;
    // Cleared once per device, before the loop passes the same fields for each stage.
    if (powerPass) h.acDeviceCurrent = h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0, 0};
    for (int i = 0; i < count; ++i) {
      const int* st = stages[i];
      if (!powerPass) {
        // AC takes the linear transconductance for every stage; slewing plays no part.
        if (MessageId r = StampAcComplexTransconductance(-g, 0.0, st[2], 0, st[0], st[1])) return r;
      } else {
        AcVccsPower(&h.acDeviceCurrent, ComplexValue{-g, 0.0}, &h.powers->acGeneratedPower, st[0], st[1], st[2], 0);
      }
    }
  }
  return kMsgOk;
}

void InstallOpampDevices() {
  RegisterDeviceKind(DeviceKind::Opamp, sizeof(Opamp), nullptr);
  RegisterSetUpRoutine(SetUpStep::Opamps, SetUpOpamps);
  RegisterLoadRoutine(LoadStep::OpampDevices, LoadOpampDevices);
  RegisterAcLoadRoutine(AcLoadStep::Opamps, LoadAcOpamps);
}

}  // namespace qv
