#include "digital/digital_store.h"

#include <algorithm>
#include <new>

#include "core/state_registry.h"
#include "digital/digital_records.h"

namespace qv {
namespace digital_detail {
DigitalStore* g_store = nullptr;
DigitalRunState g_run;
}  // namespace digital_detail

namespace {

using digital_detail::g_run;

std::unique_ptr<DigitalStore> g_owned;

// A fresh, empty store in place of the present one.
void NewStore() {
  g_owned = std::make_unique<DigitalStore>();
  digital_detail::g_store = g_owned.get();
}
const bool g_storeMade = (NewStore(), true);

void ResetDigital() {
  NewStore();
  auto preference = g_run.inertialCancellation;  // an installation, not state
  g_run = DigitalRunState{};
  g_run.inertialCancellation = preference;
}
const bool g_registered = RegisterStateReset(ResetDigital);

// Grows a log by whole steps of kLogGrowth entries, as many more steps as it holds already,
// so that a log of n entries has been copied fewer than 2n entries' worth on its way (one
// step at a time would copy it n / kLogGrowth times over).
template <typename T>
MessageId Append(std::vector<T>& log, const T& entry) {
  try {
    if (log.size() == log.capacity()) log.reserve(log.capacity() + std::max<std::size_t>(kLogGrowth, log.capacity()));
    log.push_back(entry);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return 0;
}

}  // namespace

DigitalStore::DigitalStore() = default;
DigitalStore::~DigitalStore() = default;

void FreeDigitalStore() { NewStore(); }

void ForceOutputValues(int p, int n, int value) {
  ++Digital().driveGeneration;  // the node's drivers' tree no longer holds this value
  ForEachOutputOn(p, n, [&](int s) {
    Digital().outputs[s].drive = static_cast<std::int16_t>(value);
    Digital().outputs[s].scheduled = static_cast<std::int16_t>(value);
  });
}

MessageId GrowAndAddChangedNode(int n) {
  DigitalStore& d = Digital();
  d.changedPosition[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(d.changedNodes.size());
  return Append(d.changedNodes, static_cast<std::int32_t>(n));
}

void ClearChangedNodes() {
  DigitalStore& d = Digital();
  for (std::int32_t n : d.changedNodes)
    if (n > 0) d.changedPosition[n] = -1;
  d.changedNodes.clear();
  d.scanPosition = -1;
}

void CommitChangedNodes() {
  DigitalStore& d = Digital();
  for (std::int32_t n : d.changedNodes)
    if (n > 0) d.previousStates[n] = d.states[n];
}

MessageId ResetDigitalMarks() {
  DigitalStore& d = Digital();
  d.transitionLog.clear();
  d.resolutionLog.clear();
  return 0;
}

MessageId GrowAndAppendTransition(const TransitionLogEntry& entry) { return Append(Digital().transitionLog, entry); }
MessageId GrowAndAppendResolution(const ResolutionLogEntry& entry) { return Append(Digital().resolutionLog, entry); }

}  // namespace qv
