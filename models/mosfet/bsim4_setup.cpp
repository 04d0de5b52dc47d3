// The BSIM4 matrix set-up: per instance one element handle for every stamp of the load, in
// its stamping order. The blocks: gate (by rgateMod), external source and drain resistances
// (RDSMOD), the 34 main elements (the intrinsic device, series resistances and junctions,
// then the gate-induced drain and source leakage with handles of their own), the body
// network (rbodyMod) and the NQS charge node (trnqsMod).
#include <iterator>

#include "devices/model_records.h"
#include "models/mosfet/bsim4.h"
#include "solver/stamping.h"

namespace qv {

namespace {

using E = Bsim4Element;

// The (G',G') entry is absent here because kGateRow adds it for every rgateMod.
constexpr E kGate1[] = {{kB4G, kB4G}, {kB4Gp, kB4G}, {kB4G, kB4Gp}};
// The gate resistance depends on bias in this mode, so the row of G also needs columns for D', S'
// and B'.
constexpr E kGate2[] = {{kB4G, kB4G}, {kB4G, kB4Gp}, {kB4G, kB4Dp}, {kB4G, kB4Sp}, {kB4G, kB4Bp}, {kB4Gp, kB4G}};
// The middle node takes over the bias-dependent row. Its column also appears in the rows of D',
// G', S' and B', where the mid-gate overlap capacitors couple back.
constexpr E kGate3[] = {{kB4G, kB4G},   {kB4G, kB4Gm},  {kB4Gm, kB4G},  {kB4Gm, kB4Gm},
                        {kB4Gm, kB4Dp}, {kB4Gm, kB4Gp}, {kB4Gm, kB4Sp}, {kB4Gm, kB4Bp},
                        {kB4Dp, kB4Gm}, {kB4Gp, kB4Gm}, {kB4Sp, kB4Gm}, {kB4Bp, kB4Gm}};
// Present in every mode, so the shortest list is 4 + 34 = 38 entries.
constexpr E kGateRow[] = {{kB4Gp, kB4Gp}, {kB4Gp, kB4Dp}, {kB4Gp, kB4Sp}, {kB4Gp, kB4Bp}};
// Only the cross terms are listed, since (D,D), (D,D'), (S,S) and (S,S') are already in kMain.
constexpr E kExternalResistances[] = {{kB4D, kB4Gp}, {kB4D, kB4Sp}, {kB4D, kB4Bp},
                                      {kB4S, kB4Dp}, {kB4S, kB4Gp}, {kB4S, kB4Bp}};
// Positions repeat on purpose: (D',D') occurs for the channel and again for the drain leakage, so
// each stamp has its own entry. Removing a duplicate would shift all entries after it.
constexpr E kMain[] = {
    {kB4Dp, kB4Dp}, {kB4Dp, kB4D},  {kB4Dp, kB4Gp}, {kB4Dp, kB4Sp}, {kB4Dp, kB4Bp}, {kB4D, kB4Dp},  {kB4D, kB4D},
    {kB4Sp, kB4Dp}, {kB4Sp, kB4Gp}, {kB4Sp, kB4Sp}, {kB4Sp, kB4S},  {kB4Sp, kB4Bp}, {kB4S, kB4Sp},  {kB4S, kB4S},
    {kB4Bp, kB4Dp}, {kB4Bp, kB4Gp}, {kB4Bp, kB4Sp}, {kB4Bp, kB4Bp},
    // Gate-induced drain leakage.
    {kB4Dp, kB4Dp}, {kB4Dp, kB4Gp}, {kB4Dp, kB4Sp}, {kB4Dp, kB4Bp}, {kB4Bp, kB4Dp}, {kB4Bp, kB4Gp},
    {kB4Bp, kB4Sp}, {kB4Bp, kB4Bp},
    // Gate-induced source leakage.
    {kB4Sp, kB4Dp}, {kB4Sp, kB4Gp}, {kB4Sp, kB4Sp}, {kB4Sp, kB4Bp}, {kB4Bp, kB4Dp}, {kB4Bp, kB4Gp},
    {kB4Bp, kB4Sp}, {kB4Bp, kB4Bp}};
// (B',B') repeats an entry of kMain, again as a separate stamp.
constexpr E kBody[] = {{kB4Dp, kB4Db}, {kB4Sp, kB4Sb}, {kB4Db, kB4Dp}, {kB4Db, kB4Db}, {kB4Db, kB4Bp},
                       {kB4Db, kB4B},  {kB4Bp, kB4Db}, {kB4Bp, kB4B},  {kB4Bp, kB4Sb}, {kB4Bp, kB4Bp},
                       {kB4Sb, kB4Sp}, {kB4Sb, kB4Bp}, {kB4Sb, kB4B},  {kB4Sb, kB4Sb}, {kB4B, kB4Db},
                       {kB4B, kB4Bp},  {kB4B, kB4Sb},  {kB4B, kB4B}};
// Same order as Bsim4NqsStamps: chargeRow first, then chargeColumn.
constexpr E kChargeNode[] = {{kB4Q, kB4Q},  {kB4Q, kB4Gp},  {kB4Q, kB4Dp},  {kB4Q, kB4Sp},
                             {kB4Q, kB4Bp}, {kB4Dp, kB4Q}, {kB4Sp, kB4Q}, {kB4Gp, kB4Q}};

// Copies a block to the end of the list and returns the new count, which is the start of the next
// block. There is no bounds check, so the caller's array must hold the longest list.
template <std::size_t N>
int Append(const E (&block)[N], E* out, int count) {
  for (const E& e : block) out[count++] = e;
  return count;
}

}  // namespace

// The longest list, with rgateMod 3 and all options on, has 12 + 4 + 6 + 34 + 18 + 8 = 82 entries.
// Any change of order here must be matched wherever the entries are consumed in sequence.
int Bsim4ElementList(int rgateMod, bool rdsMod, bool rbodyMod, bool trnqsMod, Bsim4Element* elements) {
  int n = 0;
  if (rgateMod == 1) n = Append(kGate1, elements, n);
  else if (rgateMod == 2) n = Append(kGate2, elements, n);
  else if (rgateMod == 3) n = Append(kGate3, elements, n);
  n = Append(kGateRow, elements, n);
  if (rdsMod) n = Append(kExternalResistances, elements, n);
  n = Append(kMain, elements, n);
  if (rbodyMod) n = Append(kBody, elements, n);
  if (trnqsMod) n = Append(kChargeNode, elements, n);
  return n;
}

int Bsim4Node(const Bsim4Mosfet& d, Bsim4Terminal terminal) {
  switch (terminal) {
    case kB4G: return d.gateNode;
    case kB4D: return d.drainNode;
    case kB4S: return d.sourceNode;
    case kB4B: return d.bulkNode;
    case kB4Gp: return d.gateNodePrime;
    case kB4Dp: return d.drainNodePrime;
    case kB4Sp: return d.sourceNodePrime;
    case kB4Bp: return d.bulkNodePrime;
    case kB4Gm: return d.gateNodeMid;
    case kB4Db: return d.drainBulkNode;
    case kB4Sb: return d.sourceBulkNode;
    case kB4Q: return d.chargeNode;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

// Requests the elements device by device in list order, duplicates included, and stops at the
// first non-zero message. The options tested here must agree with those the load stamps by.
MessageId SetUpBsim4Devices() {
  Bsim4Element elements[kBsim4MaxElements];
  for (Bsim4Mosfet* d : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) {
    const ModelInstance* model = d->header.model;
    // A missing model or a value array too short to hold the slot counts as RDSMOD off.
    const bool rdsMod = model && model->working.values.size() > kB4Rdsmod && model->working.values[kB4Rdsmod] != 0.0;
    const int count = Bsim4ElementList(d->rgateMod, rdsMod, d->rbodyMod != 0, d->trnqsMod == 1, elements);
    for (int i = 0; i < count; ++i)
      if (MessageId r = MatrixElement(Bsim4Node(*d, elements[i].row), Bsim4Node(*d, elements[i].column))) return r;
  }
  return 0;
}

}  // namespace qv
