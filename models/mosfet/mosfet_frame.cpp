/*
 * Ties the MOSFET families to the solver and supplies the steps their loads have in common. A
 * constant table maps device kind and level to set-up, load and AC routines; registration walks it
 * once to claim charge states and once to hand over the routines. Matrix set-up turns terminal
 * roles into node numbers and allocates the elements a mask selects, in an order the load must
 * repeat. The remaining functions check sizes, compute junction charge and pick the values printed
 * for an instance that failed to converge.
 */
#include "models/mosfet/mosfet_frame.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "core/report_message.h"
#include "devices/ekv_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/bsim3.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/ekv.h"
#include "models/mosfet/mosfet_level123.h"
#include "models/semiconductor_devices.h"

namespace qv {

namespace {

// Levels 1-3 keep their polarity in value 60, BSIM1 in 98, BSIM2 in 158, BSIM3 in 428, BSIM4 in 712,
// EKV in 85. A family without its load: the compiler refuses its parts.
// BSIM1 and BSIM2 stamp their AC admittances from the levels 1-3 AC routine (one routine
// per list).
constexpr MosfetRoutineRow kRows[] = {
    {MosfetFamily::Level123, DeviceKind::Mosfet, 1, 3, 60, kMosfetStates, SetUpStep::MosfetDevices,
     LoadStep::MosfetDevices, AcLoadStep::Mosfets, SetUpMosfetDevices, LoadMosfetDevices, LoadAcMosfets,
     "MOSFET levels 1 to 3"},
    {MosfetFamily::Bsim1, DeviceKind::Mosfet, 4, 4, 98, kMosfetStates, SetUpStep::Bsim12Devices,
     LoadStep::Bsim12Devices, AcLoadStep::Mosfets, SetUpBsim12Devices, LoadBsim12Devices, nullptr, "BSIM1"},
    {MosfetFamily::Bsim2, DeviceKind::Mosfet, 5, 5, 158, kMosfetStates, SetUpStep::Bsim12Devices,
     LoadStep::Bsim12Devices, AcLoadStep::Mosfets, SetUpBsim12Devices, LoadBsim12Devices, nullptr, "BSIM2"},
    {MosfetFamily::Bsim3, DeviceKind::Mosfet, 8, 8, 428, kMosfetStates, SetUpStep::Bsim3Devices,
     LoadStep::Bsim3Devices, AcLoadStep::Bsim3, SetUpBsim3Devices, LoadBsim3Devices, LoadBsim3Ac, "BSIM3"},
    {MosfetFamily::Bsim4, DeviceKind::Bsim4Mosfet, 0, 0, 712, kBsim4States, SetUpStep::Bsim4Devices,
     LoadStep::Bsim4Devices, AcLoadStep::Bsim4, SetUpBsim4Devices, LoadBsim4Devices, LoadBsim4AcDevices, "BSIM4"},
    {MosfetFamily::Ekv, DeviceKind::EkvMosfet, 0, 0, 85, kEkvStates, SetUpStep::EkvDevices, LoadStep::EkvDevices,
     AcLoadStep::Ekv, SetUpEkvDevices, LoadEkvDevices, LoadEkvAc, "EKV"},
};

}  // namespace

// The level matters for the Mosfet kind alone: level 4 finds BSIM1, levels 6 and 7 find nothing,
// and a BSIM4 or EKV instance matches at any level.
const MosfetRoutineRow* FindMosfetRoutine(DeviceKind kind, int level) {
  for (const MosfetRoutineRow& row : kRows) {
    if (row.kind != kind) continue;
    if (kind != DeviceKind::Mosfet || (level >= row.firstLevel && level <= row.lastLevel)) return &row;
  }
  return nullptr;
}

bool MosfetLevelLoads(DeviceKind kind, int level) {
  const MosfetRoutineRow* row = FindMosfetRoutine(kind, level);
  // A missing AC routine does not count against a row: BSIM1 and BSIM2 have none of their own
  // because LoadAcMosfets serves them.
  return row && row->setUpRoutine && row->loadRoutine;
}

void RegisterMosfetRoutines() {
  RegisterDeviceKind(DeviceKind::Mosfet, sizeof(Mosfet), ReleaseMosfet);
  // The Mosfet kind claims its states once, through the level 1 to 3 row, while BSIM4 and EKV
  // claim theirs from their own rows.
  for (const MosfetRoutineRow& row : kRows) {
    // Every instance of a list takes its kind's states, whatever its level.
    if (row.kind == DeviceKind::Mosfet && row.family != MosfetFamily::Level123) continue;
    if (row.setUpRoutine) ClaimStateSlots(row.kind, row.statesPerInstance);
  }
  for (const MosfetRoutineRow& row : kRows) {
    if (row.setUpRoutine) RegisterSetUpRoutine(row.setUpStep, row.setUpRoutine);
    if (row.loadRoutine) RegisterLoadRoutine(row.loadStep, row.loadRoutine);
    if (row.acLoadRoutine) RegisterAcLoadRoutine(row.acStep, row.acLoadRoutine);
  }
}

void ClaimMosfetListStates(int level) {
  const int needed = IsLevel123(level) ? kLevel123States : kMosfetStates;
  // Starting with a level 1 transistor sets five states; a BSIM3 instance raises that to seven,
  // and a later level 1 instance leaves it at seven. The instance must already be in the list,
  // since a count of 1 marks the first.
  if (DeviceCount(DeviceKind::Mosfet) <= 1 || StatesPerInstance(DeviceKind::Mosfet) < needed)
    ClaimStateSlots(DeviceKind::Mosfet, needed);
}

int MosfetStateBase(DeviceKind kind) {
  const StateLayout layout = ComputeStateLayout();
  switch (kind) {
    case DeviceKind::Bsim4Mosfet:
      return layout.bsim4Base;
    case DeviceKind::EkvMosfet:
      return layout.ekvBase;
    default:
      return layout.mosfetBase;
  }
}

int MosfetNode(const Mosfet& d, MosfetTerminal terminal) {
  switch (terminal) {
    case kTermG: return d.gateNode;
    case kTermD: return d.drainNode;
    case kTermS: return d.sourceNode;
    case kTermB: return d.bulkNode;
    case kTermGp: return d.gatePrimeNode;
    case kTermDp: return d.drainPrimeNode;
    case kTermSp: return d.sourcePrimeNode;
    case kTermBp: return d.bulkPrimeNode;
    case kTermQ: return d.extraNode;
  }
  return 0;
}

// Starts from all 32 elements and clears groups: with only gD non-zero, the 16 plain elements and
// 5, 17 and 25 remain, 19 in all. The groups fit kMosfetElementOrder only; in BSIM3's order
// element 29 is a source-gate entry, not part of the source resistance.
std::uint32_t MosfetElementMask(bool shunt, double gD, double gG, double gS, double gB) {
  std::uint32_t mask = 0xFFFFFFFFu;
  if (!shunt) mask &= ~kMosfetShuntElements;
  if (gD == 0.0) mask &= ~kMosfetDrainElements;
  if (gG == 0.0) mask &= ~kMosfetGateElements;
  if (gS == 0.0) mask &= ~kMosfetSourceElements;
  if (gB == 0.0) mask &= ~kMosfetBulkElements;
  return mask;
}

MessageId CheckMosfetSizes(const DeviceInstance& instance, double effectiveWidth, double effectiveLength) {
  constexpr MessageId kMsgEffectiveLength = 14548;  // "%EThe effective channel length is %g. ..."
  constexpr MessageId kMsgEffectiveWidth = 14549;   // "%EThe effective channel width is %g. ..."
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  // Width is tested first, so an instance gets at most one message.
  if (!(effectiveWidth > 0.0)) {
    ReportMessage("NE", instance.part, kMsgEffectiveWidth, effectiveWidth);
    return kMsgAlreadyReported;
  }
  if (!(effectiveLength > 0.0)) {
    ReportMessage("NE", instance.part, kMsgEffectiveLength, effectiveLength);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

void MosfetJunctionCharge(double v, double cz, double czsw, double f2, double f3, double f4, double depCap,
                          double pb, double mj, double mjsw, double tt, double current, double conductance, double* q,
                          double* cap) {
  // Without bottom and sidewall capacitance the transit-time charge is dropped as well.
  if (cz == 0.0 && czsw == 0.0) {
    *q = 0.0;
    *cap = 0.0;
    return;
  }
  // Here the capacitance is the straight line f2 + f3 v, and the charge is its integral plus the
  // constant f4.
  if (v >= depCap) {
    *q = tt * current + f4 + v * (f2 + v * f3 / 2.0);
    *cap = tt * conductance + f2 + f3 * v;
    return;
  }
  // Below depCap this must stay positive for the logarithm, and neither exponent may be 1, which
  // would divide by zero. With v = -3, pb = 1 and mj = 0.5, arg is 4 and sarg 0.5: the bottom part
  // gives half of cz as capacitance and -2 cz as charge.
  const double arg = 1.0 - v / pb;
  auto power = [&](double g) { return g == 0.5 ? 1.0 / std::sqrt(std::fabs(arg)) : std::exp(-g * std::log(arg)); };
  const double sarg = power(mj);
  const double sargsw = mj == mjsw ? sarg : power(mjsw);
  *q = tt * current + pb * (cz * (1.0 - arg * sarg) / (1.0 - mj) + czsw * (1.0 - arg * sargsw) / (1.0 - mjsw));
  *cap = tt * conductance + cz * sarg + czsw * sargsw;
}

MessageId SetUpMosfetElements(const Mosfet& d, std::uint32_t mask, const MosfetElement (&order)[32]) {
  for (int i = 0; i < 32; ++i) {
    // Bits are taken in ascending order, as the load's walk over the same mask does; a different
    // mask or order would send values to the wrong elements.
    if (!(mask >> i & 1u)) continue;
    const MosfetElement& e = order[i];
    if (MessageId r = MatrixElement(MosfetNode(d, e.row), MosfetNode(d, e.column))) return r;
  }
  return 0;
}

MessageId SetUpMosfetElementList(const Mosfet& d, const MosfetElement* elements, int count) {
  for (int i = 0; i < count; ++i)
    if (MessageId r = MatrixElement(MosfetNode(d, elements[i].row), MosfetNode(d, elements[i].column))) return r;
  return 0;
}

void MosfetNonConvergenceValues(const void* device, int code, double values[4]) {
  // The device may really be an EkvMosfet; this pointer is then left unread and the EKV case casts
  // again.
  const auto* m = static_cast<const Mosfet*>(device);
  switch (code) {
    case kMosPnCheck:
      values[0] = m->vbs;
      values[1] = m->vbd;
      values[2] = m->vcritSource;
      values[3] = m->vcritDrain;
      return;
    case kMosDrainCurrent:
      values[0] = m->cd;
      return;
    case kBsim3DrainCurrent:
      values[0] = m->bsim3 ? m->bsim3->idtot : 0.0;
      return;
    case kMosBulkCurrent:
      values[0] = m->cbs + m->cbd;
      return;
    case kMosVdsReversal:
      values[0] = m->vds;
      return;
    case kEkvPnCheck: {
      const auto* e = static_cast<const EkvMosfet*>(device);
      values[0] = e->vbs;
      values[1] = e->vbd;
      values[2] = e->vcritSource;
      values[3] = e->vcritDrain;
      return;
    }
    default:
      // Codes not listed go to the junction devices' handler. The cases above write only the
      // entries they need and leave the others as the caller set them.
      JunctionNonConvergenceValues(device, code, values);
  }
}

}  // namespace qv
