/*
 * Builds the complex small-signal matrix one device group at a time and, from the solved vector,
 * works out device currents and powers. Device code registers one routine per load step;
 * StampAcDevices calls these with 0 to stamp, and ComputeAcPowers calls the same ones with 1 after
 * the solve. A set-up pass creates a list of element handles, and later passes walk that list with
 * a shared cursor, so each routine must make the same stamps in the same order every time. The
 * matrix, right side, solution, cursor and power totals all live in the shared solver state.
 */
#include "solver/ac_stamping.h"

#include <algorithm>
#include <cmath>

#include "solver/solver_state.h"
#include "solver/stamp_contract.h"
#include "solver/stamping.h"
#include "expr/evaluator.h"

namespace qv {

namespace {

// Indexed by AcLoadStep. An empty slot means no routine is registered for that step, and both
// passes skip it.
AcLoadRoutine g_acLoadRoutines[static_cast<int>(AcLoadStep::Count)] = {};

// The stamping order of the AC passes, with each routine's devices' name.
struct AcStampEntry {
  AcLoadStep step;
  const char* devices;
};
// The set-up pass and every load pass walk this one table, which keeps the handle list and the
// cursor in step. Reordering it is harmless only if the matrix is set up again afterwards.
constexpr AcStampEntry kStampOrder[] = {
    {AcLoadStep::Capacitors, "capacitor"},
    {AcLoadStep::Inductors, "inductor"},
    {AcLoadStep::Couplings, "inductor coupling"},
    {AcLoadStep::Resistors, "resistor"},
    {AcLoadStep::Switches, "switch"},
    {AcLoadStep::Diodes, "diode"},
    {AcLoadStep::Bjts, "bipolar transistor"},
    {AcLoadStep::Jfets, "JFET"},
    {AcLoadStep::GaasFets, "GaAsFET"},
    {AcLoadStep::Mosfets, "MOSFET"},
    {AcLoadStep::Bsim3, "BSIM3 MOSFET"},
    {AcLoadStep::Bsim4, "BSIM4 MOSFET"},
    {AcLoadStep::Ekv, "EKV MOSFET"},
    {AcLoadStep::Igbts, "IGBT"},
    {AcLoadStep::DependentSources, "dependent source"},
    {AcLoadStep::Sources, "independent source"},
    {AcLoadStep::PolySources, "polynomial source"},
    {AcLoadStep::Opamps, "opamp"},
    {AcLoadStep::TransmissionLines, "transmission line"},
    {AcLoadStep::LossyLines, "lossy line"},
    {AcLoadStep::LaplaceSources, "Laplace source"},
    {AcLoadStep::Table3Sources, "frequency table source"},
    {AcLoadStep::FunctionSources, "function source"},
    {AcLoadStep::TableSources, "table source"}};
// Powers only read the solution, so this order need not match kStampOrder. Couplings are absent,
// so that routine is never called with 1.
constexpr AcLoadStep kPowerOrder[] = {
    AcLoadStep::Capacitors,     AcLoadStep::Inductors,      AcLoadStep::Resistors,
    AcLoadStep::Switches,       AcLoadStep::Diodes,         AcLoadStep::Bjts,
    AcLoadStep::Jfets,          AcLoadStep::GaasFets,       AcLoadStep::Mosfets,
    AcLoadStep::Bsim3,          AcLoadStep::Bsim4,          AcLoadStep::Ekv,
    AcLoadStep::Igbts,          AcLoadStep::DependentSources, AcLoadStep::PolySources,
    AcLoadStep::Opamps,         AcLoadStep::LaplaceSources, AcLoadStep::Sources,
    AcLoadStep::FunctionSources, AcLoadStep::Table3Sources, AcLoadStep::TableSources,
    AcLoadStep::TransmissionLines, AcLoadStep::LossyLines};

// Adds value to one matrix element; part 0 is the real half and part 1 the imaginary half. Outside
// the set-up pass row and column are ignored and the cursor alone picks the element. A routine
// must therefore stamp even a zero value, since skipping one would shift every later stamp onto
// the wrong element.
MessageId Stamp(double value, int row, int column, int part) {
  SolverState& s = Solver();
  if (!s.g_acSetUpPass) {
    s.g_stampCursor->value[part] += value;
    ++s.g_stampCursor;
    return 0;
  }
  // Set-up takes one new handle per stamp, not per element: two stamps at the same row and column
  // get two handles, both adding to that element.
  ElementHandle* handle = s.g_elementHandles ? s.g_elementHandles->NewNode() : nullptr;
  if (!handle) return kMsgOutOfMemory;
  s.g_stampCursor = handle;
  // The adjoint matrix is the transpose, made by swapping the indices here, so device routines
  // stamp the same way in both modes. The swap happens only at set-up, so a change of mode needs a
  // new set-up pass.
  handle->value = s.g_adjointMode ? SparseGetElement(s.g_circuitMatrix, column, row)
                                  : SparseGetElement(s.g_circuitMatrix, row, column);
  if (!handle->value) return kMsgOutOfMemory;
  handle->value[part] += value;
  return 0;
}

// Complex helpers over g_acSolution.
ComplexValue V(int n) {
  // Unknown n, a node voltage or a branch current, is held as a real and imaginary pair: n = 3
  // reads entries 6 and 7.
  const std::vector<double>& x = Solver().g_acSolution;
  return {x[2 * n], x[2 * n + 1]};
}
ComplexValue Sub(ComplexValue a, ComplexValue b) { return {a.real - b.real, a.imaginary - b.imaginary}; }
ComplexValue Mul(ComplexValue a, ComplexValue b) {
  return {a.real * b.real - a.imaginary * b.imaginary, a.real * b.imaginary + a.imaginary * b.real};
}
ComplexValue Neg(ComplexValue a) { return {-a.real, -a.imaginary}; }
void AddTo(ComplexValue* target, ComplexValue v) {
  target->real += v.real;
  target->imaginary += v.imaginary;
}

// Gain G at (row, column): real part, then imaginary part.
MessageId StampGain(ComplexValue g, int row, int column) {
  // Uses two stamps even when one part is zero, so the stamp count doesn't depend on the gain.
  if (MessageId r = StampAcReal(g.real, row, column)) return r;
  return StampAcImaginary(g.imaginary, row, column);
}

}  // namespace

// A later registration for the same step replaces the earlier one. The constant return value lets
// a call initialise a namespace-scope variable.
bool RegisterAcLoadRoutine(AcLoadStep step, AcLoadRoutine routine) {
  g_acLoadRoutines[static_cast<int>(step)] = routine;
  return true;
}

MessageId StampAcReal(double value, int row, int column) { return Stamp(value, row, column, 0); }
MessageId StampAcImaginary(double value, int row, int column) { return Stamp(value, row, column, 1); }

// Admittance between nodes a and b: +g on both diagonals, -g on both cross terms. The || chain
// stops at the first non-zero message and leaves it in r.
MessageId StampAcConductance(double g, int a, int b) {
  MessageId r;
  if ((r = StampAcReal(g, a, a)) || (r = StampAcReal(g, b, b)) || (r = StampAcReal(-g, a, b)) ||
      (r = StampAcReal(-g, b, a)))
    return r;
  return 0;
}

// Current g * (V(ctlPlus) - V(ctlMinus)) leaves node outPlus and enters outMinus.
MessageId StampAcTransconductance(double g, int outPlus, int outMinus, int ctlPlus, int ctlMinus) {
  MessageId r;
  if ((r = StampAcReal(g, outPlus, ctlPlus)) || (r = StampAcReal(-g, outPlus, ctlMinus)) ||
      (r = StampAcReal(-g, outMinus, ctlPlus)) || (r = StampAcReal(g, outMinus, ctlMinus)))
    return r;
  return 0;
}

MessageId StampAcComplexTransconductance(double g, double b, int outPlus, int outMinus, int ctlPlus, int ctlMinus) {
  if (MessageId r = StampAcTransconductance(g, outPlus, outMinus, ctlPlus, ctlMinus)) return r;
  MessageId r;
  if ((r = StampAcImaginary(b, outPlus, ctlPlus)) || (r = StampAcImaginary(-b, outPlus, ctlMinus)) ||
      (r = StampAcImaginary(-b, outMinus, ctlPlus)) || (r = StampAcImaginary(b, outMinus, ctlMinus)))
    return r;
  return 0;
}

// Row k gets V(nPlus) - V(nMinus), the branch's voltage equation, and column k carries the branch
// current out of nPlus and into nMinus. With nothing else in row k and a zero right side, the
// branch is a short that senses current.
MessageId StampAcBranchIncidence(int k, int nPlus, int nMinus) {
  MessageId r;
  if ((r = StampAcReal(1.0, k, nPlus)) || (r = StampAcReal(-1.0, k, nMinus)) || (r = StampAcReal(1.0, nPlus, k)) ||
      (r = StampAcReal(-1.0, nMinus, k)))
    return r;
  return 0;
}

// Stamps one term of a controlled source with gain g + jb. Type 0 is voltage to current, 1 current
// to current, 2 voltage to voltage, 3 current to voltage; other types stamp nothing. ownSense
// makes types 1 and 3 add their own sensing branch between the control nodes, while without it
// branch1 must be a branch stamped elsewhere.
MessageId StampAcControlledSource(int term, int branch1, int branch2, int ctlPlus, int outPlus, int outMinus,
                                  double g, double b, int type, int ownSense, int ctlMinus) {
  const ComplexValue gain{g, b};
  MessageId r = 0;
  switch (type) {
    case 0:
      return StampAcComplexTransconductance(g, b, outPlus, outMinus, ctlPlus, ctlMinus);
    case 1:
      if (ownSense && (r = StampAcBranchIncidence(branch1, ctlPlus, ctlMinus))) return r;
      if ((r = StampGain(gain, outPlus, branch1)) || (r = StampGain(Neg(gain), outMinus, branch1))) return r;
      return 0;
    case 2: {
      int k = ownSense ? branch1 : branch2;
      // With the incidence below, row k reads V(outPlus) - V(outMinus) - gain * (V(ctlPlus) -
      // V(ctlMinus)). For a gain of 10 and 0.2 V of control, the output is 2 V when the right side
      // is zero.
      if ((r = StampGain(Neg(gain), k, ctlPlus)) || (r = StampGain(gain, k, ctlMinus))) return r;
      // Terms of one source share the output branch, so only term 1 adds its incidence; a second
      // copy would turn the 1.0 entries into 2.0.
      if (term == 1) return StampAcBranchIncidence(k, outPlus, outMinus);
      return 0;
    }
    case 3:
      if (ownSense && (r = StampAcBranchIncidence(branch1, ctlPlus, ctlMinus))) return r;
      if (term == 1 && (r = StampAcBranchIncidence(branch2, outPlus, outMinus))) return r;
      return StampGain(Neg(gain), branch2, branch1);
    default:
      return 0;
  }
}

// G, D and S are the outer terminals, joined to the inner nodes Gp, Dp and Sp by gG, gD and gS. In
// every row the real entries sum to zero, and so do the imaginary ones, so equal voltages on all
// nodes give no current. Row Dp, for example, has gds + ggd + gD, -gD, gm - ggd and -gds - gm. A
// change to one entry needs its counterpart in the same row. The table order is the stamp order.
MessageId StampAcFetAdmittances(int G, int Gp, int Sp, int Dp, int S, int D, const FetAdmittances& y) {
  struct Entry {
    bool imaginary;
    int row, column;
    double value;
  };
  const Entry entries[] = {
      {false, G, G, y.gG},
      {false, G, Gp, -y.gG},
      {false, Gp, G, -y.gG},
      {false, D, D, y.gD},
      {false, Gp, Gp, y.ggs + y.ggd + y.gG},
      {true, Gp, Gp, y.sgs + y.sgd},
      {false, S, S, y.gS},
      {false, Dp, Dp, y.gds + y.ggd + y.gD},
      {true, Dp, Dp, y.sgd + y.sds},
      {false, Sp, Sp, y.gm + y.gds + y.ggs + y.gS},
      {true, Sp, Sp, y.sgs + y.sds},
      {false, D, Dp, -y.gD},
      {false, Gp, Dp, -y.ggd},
      {true, Gp, Dp, -y.sgd},
      {false, Gp, Sp, -y.ggs},
      {true, Gp, Sp, -y.sgs},
      {false, S, Sp, -y.gS},
      {false, Dp, D, -y.gD},
      {false, Dp, Gp, y.gm - y.ggd},
      {true, Dp, Gp, -y.sgd},
      {false, Dp, Sp, -y.gds - y.gm},
      {false, Sp, Gp, -y.ggs - y.gm},
      {true, Sp, Gp, -y.sgs},
      {false, Sp, S, -y.gS},
      {false, Sp, Dp, -y.gds},
      {true, Sp, Dp, -y.sds},
      {true, Dp, Sp, -y.sds},
  };
  for (const Entry& e : entries) {
    MessageId r = e.imaginary ? StampAcImaginary(e.value, e.row, e.column) : StampAcReal(e.value, e.row, e.column);
    if (r) return r;
  }
  return 0;
}

// Linearises an expression in unknown k by a forward difference on its real part. f0 must be the
// expression's value at the present solution. The constants are reduced by derivative * x, so a
// caller that starts them at f0 and sums over its unknowns gets the tangent's offset. For x
// squared at x = 2, h is 2e-6, the slope about 4, and a constant of 4 becomes about -4; 4 * 2 - 4
// gives back 4.
MessageId AcExpressionDerivative(double* derivativeReal, DeviceInstance*, int k, double* derivativeImaginary,
                                 void* expression, double f0Real, double f0Imaginary, double* constantReal,
                                 double* constantImaginary) {
  std::vector<double>& x = Solver().g_acSolution;
  double value = x[2 * k];
  const double imaginary = x[2 * k + 1];
  double h;
  if (value == 0.0) {
    h = 1e-6;
  } else {
    // Keeps the step from underflowing to zero, which would make the divisions by h fail.
    if (std::fabs(value) < 1e-50) value = std::copysign(1e-50, value);
    h = value * 1e-6;
  }
  double result[2] = {0.0, 0.0};
  x[2 * k] = value + h;
  MessageId r = EvaluateExpression(*static_cast<CompiledExpression*>(expression), result);
  // The step is undone before the message is tested, so a failed evaluation doesn't leave the
  // perturbed value in the shared solution.
  x[2 * k] = value;
  x[2 * k + 1] = imaginary;
  if (r) return r;
  *derivativeReal = (result[0] - f0Real) / h;
  *derivativeImaginary = (result[1] - f0Imaginary) / h;
  ComplexValue product = Mul({*derivativeReal, *derivativeImaginary}, {value, imaginary});
  *constantReal -= product.real;
  *constantImaginary -= product.imaginary;
  return 0;
}

// Power is the plain complex product of voltage and current, with no conjugate, as in the other
// power routines here: 1 + j volts across an admittance of 1 gives 2j. power is overwritten, while
// total accumulates.
void AcAdmittancePower(ComplexValue* current, ComplexValue* total, ComplexValue* power, int a, int b, double yReal,
                       double yImaginary) {
  ComplexValue v = Sub(V(a), V(b));
  *current = Mul({yReal, yImaginary}, v);
  *power = Mul(v, *current);
  AddTo(total, *power);
}

// The current is the solved unknown of branch k, and the product is not negated, unlike in the
// controlled-source routines.
void AcSourcePower(DeviceInstance* device, int k, int a, int b) {
  ComplexValue i = V(k);
  ComplexValue p = Mul(Sub(V(a), V(b)), i);
  device->powers->acGeneratedPower = p;
  device->acDeviceCurrent = i;
  AddTo(&Solver().g_generatedTotal, p);
}

// Types 0 and 1 compute the output current from the gain; any other type reads the solved output
// branch current and ignores the gain. The current runs from outPlus to outMinus inside the
// source, hence the minus sign: 5 V and 2 A give -10. power is overwritten, not added to.
void AcTransferSourcePower(ComplexValue* current, ComplexValue gain, ComplexValue* power, int type, int controlBranch,
                           int outputBranch, int ctlPlus, int ctlMinus, int outPlus, int outMinus) {
  if (type == 0) *current = Mul(gain, Sub(V(ctlPlus), V(ctlMinus)));
  else if (type == 1) *current = Mul(gain, V(controlBranch));
  else *current = V(outputBranch);
  *power = Neg(Mul(Sub(V(outPlus), V(outMinus)), *current));
  AddTo(&Solver().g_generatedTotal, *power);
}

// The voltage is taken as b minus a, which sets the sign of current but cancels out of the power.
// devicePower accumulates, so the caller must clear it before a device's first contribution.
void AcConductancePower(ComplexValue* devicePower, int a, int b, ComplexValue* current, double g) {
  ComplexValue v = Sub(V(b), V(a));
  *current = Mul({g, 0.0}, v);
  ComplexValue p = Mul(v, *current);
  AddTo(devicePower, p);
  AddTo(&Solver().g_dissipatedTotal, p);
}

// The admittance is purely imaginary and its power goes to the stored total: 2 V across s = 3
// gives a current of 6j and a power of 12j.
void AcSusceptancePower(ComplexValue* devicePower, int a, int b, ComplexValue* current, double s) {
  ComplexValue v = Sub(V(b), V(a));
  *current = Mul({0.0, s}, v);
  ComplexValue p = Mul(v, *current);
  AddTo(devicePower, p);
  AddTo(&Solver().g_storedTotal, p);
}

// The control pair sets the current, but the power uses the voltage across the output pair, b
// minus a.
void AcTranssusceptancePower(ComplexValue* devicePower, double s, int a, ComplexValue* current, int ctlPlus,
                             int ctlMinus, int b) {
  *current = Mul({0.0, s}, Sub(V(ctlPlus), V(ctlMinus)));
  ComplexValue p = Mul(Sub(V(b), V(a)), *current);
  AddTo(devicePower, p);
  AddTo(&Solver().g_storedTotal, p);
}

// Sums both ports, a1-b1 with branch current k1 and a2-b2 with k2, before adding to the totals.
// Note that k2 comes before k1 in the argument list.
void AcTwoPortPower(int a1, ComplexValue* devicePower, int b1, int k2, int k1, int a2, int b2) {
  ComplexValue p = Mul(Sub(V(a1), V(b1)), V(k1));
  AddTo(&p, Mul(Sub(V(a2), V(b2)), V(k2)));
  AddTo(devicePower, p);
  AddTo(&Solver().g_storedTotal, p);
}

namespace {
// Shared ending of the four controlled-source routines below; it adds to devicePower, so a source
// with several terms can sum them.
void GeneratedPower(ComplexValue* devicePower, const ComplexValue& current, int outPlus, int outMinus) {
  ComplexValue p = Neg(Mul(Sub(V(outPlus), V(outMinus)), current));
  AddTo(devicePower, p);
  AddTo(&Solver().g_generatedTotal, p);
}
}  // namespace

void AcVccsPower(ComplexValue* current, ComplexValue gain, ComplexValue* devicePower, int ctlPlus, int ctlMinus,
                 int outPlus, int outMinus) {
  *current = Mul(gain, Sub(V(ctlPlus), V(ctlMinus)));
  GeneratedPower(devicePower, *current, outPlus, outMinus);
}

void AcCccsPower(ComplexValue* current, ComplexValue* devicePower, int outMinus, ComplexValue gain, int controlBranch,
                 int outPlus) {
  *current = Mul(gain, V(controlBranch));
  GeneratedPower(devicePower, *current, outPlus, outMinus);
}

void AcVcvsPower(ComplexValue* current, ComplexValue* devicePower, int outMinus, int outputBranch, int outPlus) {
  *current = V(outputBranch);
  GeneratedPower(devicePower, *current, outPlus, outMinus);
}

void AcCcvsPower(ComplexValue* current, ComplexValue* devicePower, int outMinus, int outputBranch, int outPlus) {
  *current = V(outputBranch);
  GeneratedPower(devicePower, *current, outPlus, outMinus);
}

// Uses the same type numbers as StampAcControlledSource; an unknown type leaves current and the
// totals untouched.
void AcControlledSourcePower(ComplexValue* current, ComplexValue gain, int outMinus, ComplexValue* devicePower,
                             int type, int controlBranch, int outputBranch, int ctlPlus, int ctlMinus, int outPlus) {
  switch (type) {
    case 0: AcVccsPower(current, gain, devicePower, ctlPlus, ctlMinus, outPlus, outMinus); break;
    case 1: AcCccsPower(current, devicePower, outMinus, gain, controlBranch, outPlus); break;
    case 2: AcVcvsPower(current, devicePower, outMinus, outputBranch, outPlus); break;
    case 3: AcCcvsPower(current, devicePower, outMinus, outputBranch, outPlus); break;
    default: break;
  }
}

// Runs one stamping pass, either set-up or load, as g_acSetUpPass says. The first non-zero message
// ends the pass at once, leaving the matrix partly stamped.
MessageId StampAcDevices() {
  SolverState& s = Solver();
  s.g_acIterationNeeded = 0;
  const bool setUpPass = s.g_acSetUpPass != 0;
  BeginLoadPass(setUpPass);
  ElementHandleList* handles = s.g_circuitMatrix ? s.g_elementHandles : nullptr;
  for (const AcStampEntry& entry : kStampOrder) {
    const int step = static_cast<int>(entry.step);
    // Kept so the check can tell where this routine started as well as where it stopped.
    const ElementHandle* before = s.g_stampCursor;
    if (AcLoadRoutine routine = g_acLoadRoutines[step])
      if (MessageId r = routine(0)) return r;
    if (!handles) continue;
    // The set-up pass marks where each routine's elements end; a load must end there.
    if (setUpPass) handles->MarkStep(step);
    else if (MessageId r = CheckStampCursor(before, s.g_stampCursor, handles->CursorAfter(step), handles->end(), entry.devices))
      return r;
  }
  // Noise solves want the response at the output, so the source values the routines wrote are
  // saved aside and replaced by a unit excitation at the output nodes. This must follow the loop,
  // or the routines would add to it. The save overwrites g_priorAcceptedSolution.
  if (s.g_adjointMode) {
    std::vector<double>& saved = s.g_priorAcceptedSolution;
    if (saved.size() < s.g_rhsVector.size()) saved.resize(s.g_rhsVector.size(), 0.0);
    std::copy(s.g_rhsVector.begin(), s.g_rhsVector.end(), saved.begin());
    std::fill(s.g_rhsVector.begin(), s.g_rhsVector.end(), 0.0);
    // The index 2 * node is the real half of the entry. Node numbers of zero or less are skipped,
    // which allows an output with a single node.
    if (s.g_noiseOutputNode1 > 0) s.g_rhsVector[2 * s.g_noiseOutputNode1] -= 1.0;
    if (s.g_noiseOutputNode2 > 0) s.g_rhsVector[2 * s.g_noiseOutputNode2] += 1.0;
  }
  return 0;
}

// Needs the solution of the present frequency in g_acSolution. The shared totals are added to and
// not cleared here.
MessageId ComputeAcPowers() {
  // An adjoint solution holds transfer values, not circuit voltages and currents, so powers from
  // it would mean nothing.
  if (Solver().g_adjointMode) return 0;
  for (AcLoadStep step : kPowerOrder) {
    AcLoadRoutine routine = g_acLoadRoutines[static_cast<int>(step)];
    if (routine)
      if (MessageId r = routine(1)) return r;
  }
  return 0;
}

}  // namespace qv
