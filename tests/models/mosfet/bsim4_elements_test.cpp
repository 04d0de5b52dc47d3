// The BSIM4 matrix set-up: the number of elements for each combination of the gate
// resistance, external resistance, body network and charge-node modes (38 with every mode
// 0, 82 with all of them), where each block sits in the order, and the handles a list of
// instances allocates in the solver's matrix.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "models/mosfet/bsim4.h"
#include "solver/sparse_matrix.h"
#include "solver/stamping.h"

namespace qv {
namespace {

TEST(Bsim4Elements, CountsForEachModeCombination) {
  const struct {
    int rgate;
    bool rds, rbody, trnqs;
    int count;
  } cases[] = {
      {0, false, false, false, 38}, {0, true, false, false, 44}, {1, false, false, false, 41},
      {2, false, false, false, 44}, {3, false, false, false, 50}, {4, false, false, false, 38},
      {0, false, true, false, 56},  {0, false, false, true, 46}, {2, true, true, false, 68},
      {1, false, true, true, 67},   {3, true, false, true, 64},  {3, true, true, true, 82},
  };
  for (const auto& c : cases) {
    Bsim4Element elements[kBsim4MaxElements];
    EXPECT_EQ(Bsim4ElementList(c.rgate, c.rds, c.rbody, c.trnqs, elements), c.count)
        << "rgateMod " << c.rgate << " rds " << c.rds << " rbody " << c.rbody << " trnqs " << c.trnqs;
  }
}

bool Same(const Bsim4Element& e, Bsim4Terminal row, Bsim4Terminal column) {
  return e.row == row && e.column == column;
}

TEST(Bsim4Elements, BlocksSitInTheStampingOrder) {
  Bsim4Element e[kBsim4MaxElements];
  // rgateMod 2: the external gate row first, then (G', G) and the gate row.
  Bsim4ElementList(2, false, false, false, e);
  EXPECT_TRUE(Same(e[0], kB4G, kB4G));
  EXPECT_TRUE(Same(e[4], kB4G, kB4Bp));
  EXPECT_TRUE(Same(e[5], kB4Gp, kB4G));
  EXPECT_TRUE(Same(e[6], kB4Gp, kB4Gp));
  // The external resistances follow the gate row; the main block starts with (D', D').
  const int n = Bsim4ElementList(0, true, true, true, e);
  EXPECT_TRUE(Same(e[4], kB4D, kB4Gp));
  EXPECT_TRUE(Same(e[9], kB4S, kB4Bp));
  EXPECT_TRUE(Same(e[10], kB4Dp, kB4Dp));
  // The leakage elements repeat entries of the main block with handles of their own.
  EXPECT_TRUE(Same(e[10 + 18], kB4Dp, kB4Dp));
  EXPECT_TRUE(Same(e[10 + 26], kB4Sp, kB4Dp));
  EXPECT_TRUE(Same(e[10 + 33], kB4Bp, kB4Bp));
  // The body block after the 34, the charge node last.
  EXPECT_TRUE(Same(e[44], kB4Dp, kB4Db));
  EXPECT_TRUE(Same(e[61], kB4B, kB4B));
  EXPECT_TRUE(Same(e[62], kB4Q, kB4Q));
  EXPECT_TRUE(Same(e[n - 1], kB4Gp, kB4Q));
}

// Two instances in a matrix: every element gets a handle, also where internal nodes are
// their terminals and the bulk is ground.
TEST(Bsim4Elements, SetUpAllocatesOneHandlePerElement) {
  ResetAllState();
  RegisterDeviceKind(DeviceKind::Bsim4Mosfet, sizeof(Bsim4Mosfet), nullptr);
  ModelInstance model;
  model.working.values.assign(kBsim4ValueCount, 0.0);
  model.working.values[kB4Rdsmod] = 1.0;
  MatrixHolder holder;
  SolverState& s = Solver();
  ASSERT_EQ(SparseCreate(&holder.matrix, SparseThresholds{}, nullptr), 0);
  s.g_circuitMatrix = holder.matrix;
  s.g_elementHandles = &holder.handles;
  s.g_equationCount = 12;
  for (int k = 0; k < 2; ++k) {
    auto* d = reinterpret_cast<Bsim4Mosfet*>(NewDeviceInstance(DeviceKind::Bsim4Mosfet, 46));
    d->header.model = &model;
    d->drainNode = d->drainNodePrime = 1;
    d->gateNode = d->gateNodePrime = d->gateNodeMid = 2;
    d->sourceNode = d->sourceNodePrime = 3;
    d->bulkNode = d->bulkNodePrime = d->drainBulkNode = d->sourceBulkNode = 0;
    if (k == 1) {
      d->rgateMod = 3;
      d->gateNodePrime = 4;
      d->gateNodeMid = 5;
      d->trnqsMod = 1;
      d->chargeNode = 6;
    }
  }
  ASSERT_EQ(SetUpBsim4Devices(), 0);
  EXPECT_EQ(holder.handles.count(), 44 + 64);
  FreeMatrixAndHandles(holder);
  ResetAllState();
}

// The time-step control tests the gate, bulk and drain states always, and the junction
// charge states 5 and 6 only where the body network gives them.
TEST(Bsim4Elements, StatesOfTheTimeStepControl) {
  Bsim4Mosfet d{};
  EXPECT_EQ(Bsim4TestedStates(&d.header), 0u);
  d.rbodyMod = 1;
  EXPECT_EQ(Bsim4TestedStates(&d.header), (1u << 5) | (1u << 6));
}

}  // namespace
}  // namespace qv
