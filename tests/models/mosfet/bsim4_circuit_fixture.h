#pragma once
// A fixture for small BSIM4 circuits solved by the engine: the linear devices and the
// MOSFET kinds installed, the usual tolerances, and transistors of the table's model with
// their body on their source and no internal node.
#include <memory>

#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "models/mosfet/mosfet_install.h"
#include "solver/solver_options.h"
#include "tests/models/model_fixture.h"
#include "tests/models/mosfet/bsim4_test_model.h"

namespace qv::test {

class Bsim4CircuitFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    InstallMosfetDevices();
    RegisterDeviceKind(DeviceKind::Bsim4Mosfet, sizeof(Bsim4Mosfet), nullptr);
    Options().RELTOL = 1e-3;
    Options().VNTOL = 1e-6;
    Options().ABSTOL = 1e-12;
  }
  static std::unique_ptr<ModelInstance> Model(int type) { return Bsim4TableModel(type); }
  // L = 0.5 um, the width given.
  static Bsim4Mosfet* AddTransistor(ModelInstance* model, int drain, int gate, int source, double w) {
    auto* d = reinterpret_cast<Bsim4Mosfet*>(NewDeviceInstance(DeviceKind::Bsim4Mosfet, 46));
    d->header.model = model;
    d->drainNode = d->drainNodePrime = drain;
    d->gateNode = d->gateNodePrime = d->gateNodeMid = gate;
    d->sourceNode = d->sourceNodePrime = source;
    d->bulkNode = d->bulkNodePrime = d->drainBulkNode = d->sourceBulkNode = source;
    d->l = 0.5e-6;
    d->w = w;
    d->lGiven = d->wGiven = 1;
    d->mode = 1;
    return d;
  }
};

}  // namespace qv::test
