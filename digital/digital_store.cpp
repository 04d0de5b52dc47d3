#include "digital/digital_store.h"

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

// Grows a log by whole steps so that a run rarely reallocates.
template <typename T>
MessageId Append(std::vector<T>& log, const T& entry) {
  try {
    if (log.size() == log.capacity()) log.reserve(log.capacity() + kLogGrowth);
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

void SetOutputValues(int p, int n, int value) {
  if (p >= 1 && p <= Digital().primitiveCount && IsPullType(Digital().prim[p].type)) return;
  ForceOutputValues(p, n, value);
}
void ForceOutputValues(int p, int n, int value) {
  ++Digital().driveGeneration;  // the node's drivers' tree no longer holds this value
  ForEachOutputOn(p, n, [&](int s) {
    Digital().outputDriveValues[s] = static_cast<std::int16_t>(value);
    Digital().outputScheduledValues[s] = static_cast<std::int16_t>(value);
  });
}

MessageId AddChangedNode(int n) {
  DigitalStore& d = Digital();
  if (n < 1 || n > d.nodeCount) return 0;
  const int at = d.changedPosition[n];
  if (at >= 0 && at >= d.scanPosition && at < static_cast<int>(d.changedNodes.size()) && d.changedNodes[at] == n)
    return 0;
  d.changedPosition[n] = static_cast<std::int32_t>(d.changedNodes.size());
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
