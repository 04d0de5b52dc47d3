// Each MOSFET family's counts: the charge states every instance of its list owns and the
// matrix elements its set-up allocates per instance (the load and the stamp-contract check
// of the solver walk the same number): for BSIM1/BSIM2 all 32 with every series resistance
// and RDS, 20 with RDS alone; for EKV always 28, whatever the instance's terminals.
#include <gtest/gtest.h>

#include <memory>

#include "core/state_registry.h"
#include "devices/bsim12_records.h"
#include "devices/ekv_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/mosfet_frame.h"
#include "solver/sparse_matrix.h"
#include "solver/stamping.h"

namespace qv {
namespace {

class MosfetFamilyCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    RegisterMosfetRoutines();
    RegisterDeviceKind(DeviceKind::EkvMosfet, sizeof(EkvMosfet), nullptr);
    model.working.values.assign(kB1DeviceTemperature + 1, 0.0);
    model.working.values[kB12Rds] = 1e6;  // RDS as a resistance: its shunt elements are made
    SolverState& s = Solver();
    ASSERT_EQ(SparseCreate(&holder.matrix, SparseThresholds{}, nullptr), 0);
    s.g_circuitMatrix = holder.matrix;
    s.g_elementHandles = &holder.handles;
    s.g_equationCount = 8;
  }
  void TearDown() override {
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
      delete d->bsim12;
      d->bsim12 = nullptr;
    }
    FreeMatrixAndHandles(holder);
    ResetAllState();
  }
  MatrixHolder holder;
  ModelInstance model;
};

TEST_F(MosfetFamilyCounts, StatesAndElementsPerInstance) {
  // Two instances each, one with internal nodes and one on its terminals with ground.
  for (int k = 0; k < 2; ++k) {
    auto* m = reinterpret_cast<Mosfet*>(NewDeviceInstance(DeviceKind::Mosfet, 33));
    m->level = 4;
    m->bsim12 = new Bsim12Record{};
    m->header.model = &model;
    const double g = k ? 0.0 : 1e-3;  // the first with all series conductances, the second none
    m->drainConductance = m->gateConductance = m->sourceConductance = m->bulkConductance = g;
    m->drainNode = 1;
    m->gateNode = 2;
    m->sourceNode = k;
    m->bulkNode = 0;
    m->drainPrimeNode = k ? 5 : 1;
    m->gatePrimeNode = 2;
    m->sourcePrimeNode = k ? 6 : 0;
    m->bulkPrimeNode = 0;
    auto* e = reinterpret_cast<EkvMosfet*>(NewDeviceInstance(DeviceKind::EkvMosfet, 47));
    e->drainNode = 3;
    e->gateNode = 2;
    e->sourceNode = k;
    e->bulkNode = 0;
    e->drainNodePrime = k ? 7 : 3;
    e->gateNodePrime = k ? 8 : 2;
    e->sourceNodePrime = k;
    e->bulkNodePrime = 0;
  }
  const struct {
    MosfetFamily family;
    DeviceKind kind;
    int level;
    int states;
    int elements;  // of the two instances together
  } rows[] = {
      {MosfetFamily::Bsim1, DeviceKind::Mosfet, 4, 7, 32 + 20},
      {MosfetFamily::Bsim2, DeviceKind::Mosfet, 5, 7, 32 + 20},
      {MosfetFamily::Ekv, DeviceKind::EkvMosfet, 0, 5, 28 + 28},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.family));
    const MosfetRoutineRow* row = FindMosfetRoutine(r.kind, r.level);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->statesPerInstance, r.states);
    ASSERT_NE(row->setUpRoutine, nullptr);
    // The Mosfet instances take the row's level (BSIM1 and BSIM2 share one set-up).
    if (r.kind == DeviceKind::Mosfet)
      for (Mosfet* m : Devices<Mosfet>(DeviceKind::Mosfet)) m->level = r.level;
    const int before = holder.handles.count();
    ASSERT_EQ(row->setUpRoutine(), 0);
    EXPECT_EQ(holder.handles.count() - before, r.elements);
  }
  // The EKV block follows the Mosfet and BSIM4 blocks.
  EXPECT_EQ(MosfetStateBase(DeviceKind::EkvMosfet) - MosfetStateBase(DeviceKind::Mosfet),
            4 * (7 * 2 + 9 * DeviceCount(DeviceKind::Bsim4Mosfet)));
}

}  // namespace
}  // namespace qv
