#include "digital/digital_store.h"

#include <new>

#include "core/state_registry.h"
#include "digital/digital_records.h"

namespace qv {
namespace {

std::unique_ptr<DigitalStore> g_store;
DigitalRunState g_run;

void ResetDigital() {
  g_store.reset();
  auto preference = g_run.inertialCancellation;  // an installation, not state
  g_run = DigitalRunState{};
  g_run.inertialCancellation = preference;
}
const bool g_registered = RegisterStateReset(ResetDigital);

bool IsPull(int type) { return type == kPullupType || type == kPulldownType; }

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

DigitalStore& Digital() {
  if (!g_store) g_store = std::make_unique<DigitalStore>();
  return *g_store;
}
DigitalRunState& DigitalRun() { return g_run; }

void FreeDigitalStore() { g_store.reset(); }

int OutputSlotOf(int p, int n) {
  const DigitalStore& d = Digital();
  if (p < 1 || p > d.primitiveCount) return -1;
  const int trailer = TrailerIndex(d, p);
  const int outputs = d.pinList[trailer];
  for (int i = 1; i <= outputs; ++i)
    if (d.pinList[trailer - i] == n) return d.outputEnd[p] - i;
  return -1;
}

int GetOutputDriveValue(int p, int n) {
  const int slot = OutputSlotOf(p, n);
  return slot < 0 ? 0 : Digital().outputDriveValues[slot];
}
int GetOutputScheduledValue(int p, int n) {
  const int slot = OutputSlotOf(p, n);
  return slot < 0 ? 0 : Digital().outputScheduledValues[slot];
}
int GetOutputScheduledTick(int p, int n) {
  const int slot = OutputSlotOf(p, n);
  return slot < 0 ? 0 : Digital().outputScheduledTicks[slot];
}

namespace {
// Calls set(slot) for every output of p on n.
template <typename Set>
void ForEachOutputOn(int p, int n, Set set) {
  DigitalStore& d = Digital();
  if (p < 1 || p > d.primitiveCount) return;
  const int trailer = TrailerIndex(d, p);
  const int outputs = d.pinList[trailer];
  for (int i = 1; i <= outputs; ++i)
    if (d.pinList[trailer - i] == n) set(d.outputEnd[p] - i);
}
}  // namespace

void SetOutputScheduledValue(int p, int n, int value) {
  ForEachOutputOn(p, n, [&](int s) { Digital().outputScheduledValues[s] = static_cast<std::int16_t>(value); });
}
void SetOutputScheduledTick(int p, int n, int tick) {
  ForEachOutputOn(p, n, [&](int s) { Digital().outputScheduledTicks[s] = tick; });
}
void SetOutputDriveValue(int p, int n, int value) {
  if (p >= 1 && p <= Digital().primitiveCount && IsPull(Digital().types[p])) return;
  ForEachOutputOn(p, n, [&](int s) { Digital().outputDriveValues[s] = static_cast<std::int16_t>(value); });
}
void SetOutputValues(int p, int n, int value) {
  if (p >= 1 && p <= Digital().primitiveCount && IsPull(Digital().types[p])) return;
  ForceOutputValues(p, n, value);
}
void ForceOutputValues(int p, int n, int value) {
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

MessageId AppendTransition(const TransitionLogEntry& entry) { return Append(Digital().transitionLog, entry); }
MessageId AppendResolution(const ResolutionLogEntry& entry) { return Append(Digital().resolutionLog, entry); }

}  // namespace qv
