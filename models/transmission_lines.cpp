// Lossless transmission lines: the stamps of the port impedances and port sources, and
// the AC two-port with its delay factor.
#include <algorithm>
#include <cmath>

#include "models/passive_devices.h"
#include "models/transmission_lines.h"
#include "solver/ac_stamping.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

double PortConductance(const TransmissionLine* line) {
  return 1.0 / std::max(Options().RMIN, LineImpedance(line));
}

void StampConductancePattern(double g) {
  StampNext(-g);
  StampNext(-g);
  StampNext(g);
  StampNext(g);
}

// The first load pass of a time loop runs on the operating point just accepted, before
// the loop plans its first step.
bool TimeLoopStarts() {
  const SolverState& s = Solver();
  return s.g_runPhase == 2 && s.g_initMode == kInitSmallSignal;
}

// One port branch k, from internal to minus, whose voltage is the wave leaving the far
// port (far plus, far minus, far internal). The DC matrix writes that wave as a row of
// the matrix; the time loop as the right-hand side (the delayed value).
MessageId SetUpPortBranch(int k, int internal, int minus, int farPlus, int farMinus, int farInternal, bool dc) {
  if (dc) {
    MessageId r;
    if ((r = MatrixElement(k, farPlus)) || (r = MatrixElement(k, farMinus)) || (r = MatrixElement(k, farPlus)) ||
        (r = MatrixElement(k, farInternal)))
      return r;
  }
  return SetUpBranch(k, internal, minus);
}

void LoadPortBranch(int k, double delayedWave, bool dc) {
  SolverState& s = Solver();
  if (dc) {
    StampNext(-1.0);
    StampNext(1.0);
    StampNext(-1.0);
    StampNext(1.0);
  } else {
    s.g_rhsVector[k] = s.g_sourceFactor * delayedWave;
  }
  StampNext(1.0);
  StampNext(-1.0);
  StampNext(1.0);
  StampNext(-1.0);
}

// Branch k's voltage equals e times the far port's wave (AC).
MessageId StampAcPortBranch(int k, int internal, int minus, int farPlus, int farMinus, int farInternal, double eReal,
                            double eImaginary) {
  MessageId r;
  if ((r = StampAcReal(-2.0 * eReal, k, farPlus)) || (r = StampAcImaginary(-2.0 * eImaginary, k, farPlus)) ||
      (r = StampAcReal(eReal, k, farMinus)) || (r = StampAcImaginary(eImaginary, k, farMinus)) ||
      (r = StampAcReal(eReal, k, farInternal)) || (r = StampAcImaginary(eImaginary, k, farInternal)))
    return r;
  return StampAcBranchIncidence(k, internal, minus);
}

}  // namespace

double LineImpedance(const TransmissionLine* line) {
  return line->zo > 0.0 ? line->zo : ModelValue(line->header.model, kLineZo, 0.0);
}

double LineDelay(const TransmissionLine* line) {
  return line->delay > 0.0 ? line->delay : ModelValue(line->header.model, kLineTd, 0.0);
}

MessageId SetUpTransmissionLines() {
  for (TransmissionLine* line : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    MessageId r;
    if ((r = SetUpConductance(line->plus1, line->internal1)) || (r = SetUpConductance(line->plus2, line->internal2)) ||
        (r = SetUpConductance(line->plus1, line->minus1)) || (r = SetUpConductance(line->plus2, line->minus2)))
      return r;
  }
  return 0;
}

MessageId LoadTransmissionLines() {
  SolverState& s = Solver();
  // The time loop has no call of its own for the lines' run start: it is the loop's first
  // pass. Its result is kept for the first accepted point, since this pass goes on.
  if (DeviceCount(DeviceKind::TransmissionLine) > 0 && TimeLoopStarts()) ResetTransmissionLines(&s.g_maxTimeStep);
  const double gmin = Options().GMIN;
  for (TransmissionLine* line : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    line->td = LineDelay(line);
    const double g = PortConductance(line);
    StampConductancePattern(g);
    StampConductancePattern(g);
    StampConductancePattern(gmin);
    StampConductancePattern(gmin);
  }
  return 0;
}

MessageId SetUpTransmissionLinePorts() {
  const bool dc = Solver().g_dcSolution != 0;
  for (TransmissionLine* l : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    MessageId r;
    if ((r = SetUpPortBranch(l->branch1, l->internal1, l->minus1, l->plus2, l->minus2, l->internal2, dc)) ||
        (r = SetUpPortBranch(l->branch2, l->internal2, l->minus2, l->plus1, l->minus1, l->internal1, dc)))
      return r;
  }
  return 0;
}

MessageId LoadTransmissionLinePorts() {
  SolverState& s = Solver();
  const bool dc = s.g_dcSolution != 0;
  const std::vector<double>& x = s.g_solution;
  const bool runStart = s.g_time == Transient().g_startTime && Transient().g_stateVariablesMode != kStateLeave;
  for (TransmissionLine* l : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    if (runStart) {
      l->delayedWave[0] = PortWave(l->plus2, l->minus2, l->internal2);
      l->delayedWave[1] = PortWave(l->plus1, l->minus1, l->internal1);
    }
    const double i1 = x[l->branch1], i2 = x[l->branch2];
    if (l->header.flagsA) {
      l->header.deviceCurrent.real = i1;
      l->port2Current = i2;
    }
    if (l->header.flagsB) {
      const double p = (x[l->plus2] - x[l->minus2]) * i2 + (x[l->plus1] - x[l->minus1]) * i1;
      l->header.powers->storedPower.real = p;
      s.g_storedTotal.real += p;
    }
    LoadPortBranch(l->branch1, l->delayedWave[0], dc);
    LoadPortBranch(l->branch2, l->delayedWave[1], dc);
  }
  return 0;
}

MessageId LoadAcTransmissionLines(int powerPass) {
  SolverState& s = Solver();
  for (TransmissionLine* l : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    DeviceInstance& h = l->header;
    if (powerPass) {
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{};
      AcTwoPortPower(l->plus1, &h.powers->acStoredPower, l->minus1, l->branch2, l->branch1, l->plus2, l->minus2);
      const std::vector<double>& x = s.g_acSolution;
      h.acDeviceCurrent = {x[2 * l->branch1], x[2 * l->branch1 + 1]};
      l->acPort2Current = {x[2 * l->branch2], x[2 * l->branch2 + 1]};
      continue;
    }
    const double g = PortConductance(l);
    const double phase = s.g_omega * LineDelay(l);
    const double eReal = std::cos(phase), eImaginary = -std::sin(phase);
    MessageId r;
    if ((r = StampAcConductance(g, l->plus1, l->internal1)) || (r = StampAcConductance(g, l->plus2, l->internal2)) ||
        (r = StampAcPortBranch(l->branch1, l->internal1, l->minus1, l->plus2, l->minus2, l->internal2, eReal,
                               eImaginary)) ||
        (r = StampAcPortBranch(l->branch2, l->internal2, l->minus2, l->plus1, l->minus1, l->internal1, eReal,
                               eImaginary)))
      return r;
  }
  return 0;
}

}  // namespace qv
