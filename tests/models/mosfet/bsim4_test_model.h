#pragma once
// A BSIM4 model of the parameter table's values (nothing given) and instances of it, for
// the BSIM4 model tests.
#include <memory>

#include "core/state_registry.h"
#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "devices/model_type_table.h"

namespace qv::test {

// A model with every value of the table and no given flag.
inline std::unique_ptr<ModelInstance> Bsim4TableModel(int type = kModelBsim4N) {
  auto model = std::make_unique<ModelInstance>();
  model->type = type;
  model->working.values.assign(kBsim4ValueCount, 0.0);
  for (int i = 0; i < kBsim4ParameterCount; ++i) model->working.values[i] = g_bsim4Parameters[i].defaultValue;
  model->given.assign(kBsim4ValueCount, 0);
  return model;
}

// Clears the engine's state and registers the BSIM4 kind; the model of the table's values.
inline std::unique_ptr<ModelInstance> NewBsim4Model(int type = kModelBsim4N) {
  ResetAllState();
  RegisterDeviceKind(DeviceKind::Bsim4Mosfet, sizeof(Bsim4Mosfet), nullptr);
  return Bsim4TableModel(type);
}

inline void GiveBsim4(ModelInstance& model, int slot, double value) {
  model.working.values[slot] = value;
  model.given[slot] = 1;
}

// An instance on the terminals drain 1, gate 2, source 3, bulk 4 with no internal node yet.
inline Bsim4Mosfet* NewBsim4Instance(ModelInstance& model) {
  auto* d = reinterpret_cast<Bsim4Mosfet*>(NewDeviceInstance(DeviceKind::Bsim4Mosfet, 46));
  d->header.model = &model;
  d->drainNode = 1;
  d->gateNode = 2;
  d->sourceNode = 3;
  d->bulkNode = 4;
  d->mode = 1;
  return d;
}

// The internal nodes on their terminals (every mode 0).
inline void UseTerminalNodes(Bsim4Mosfet& d) {
  d.drainNodePrime = d.drainNode;
  d.gateNodePrime = d.gateNodeMid = d.gateNode;
  d.sourceNodePrime = d.sourceNode;
  d.bulkNodePrime = d.drainBulkNode = d.sourceBulkNode = d.bulkNode;
}

}  // namespace qv::test
