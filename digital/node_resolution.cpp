#include "digital/node_resolution.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "digital/digital_records.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/imported_states.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

constexpr int kDrvhIndex = 2;
constexpr int kDrvlIndex = 3;

double IoParameter(const ModelInstance* model, int index) {
  const double fallback = ModelTypeTable[kModelUio].parameters[index].defaultValue;
  if (!model || index >= static_cast<int>(model->working.values.size())) return fallback;
  const double v = model->working.values[static_cast<std::size_t>(index)];
  return IsNotGiven(v) ? fallback : v;
}

bool IsPull(int type) { return type == kPullupType || type == kPulldownType; }

// The strength of one PINDLY output on node n (its record keeps them per output).
int PinDelayStrength(int level, int p, int n) {
  const DigitalStore& d = Digital();
  const int index = d.prim[p].privateIndex;
  if (index < 0 || index >= static_cast<int>(d.pinDelays.size())) return 0;
  const PinDelayRecord& r = *d.pinDelays[index];
  const int trailer = TrailerIndex(d, p);
  const int outputs = d.pinList[trailer];
  for (int k = 0; k < outputs && k < static_cast<int>(r.lowStrengths.size()); ++k)
    if (d.pinList[trailer - outputs + k] == n)
      return FinalLevelOfState(level) == kLevel0 ? r.lowStrengths[k] : r.highStrengths[k];
  return 0;
}

// A driver slot's leaf of its node's tree: its strength at the level of its stored value.
DriverRank StoredRank(int slot, int n) {
  const DigitalStore& d = Digital();
  const int driver = d.nodeDrivers[slot];
  if (driver == 0) return {};
  const int level = LevelOf(GetOutputDriveValue(driver, n));
  const int strength = DriverStrength(level, slot, driver, n);
  if (strength <= 0) return {};
  return {strength, level, slot};
}

// The tree of a node with many driver slots, valid; null for a node walked as it is.
DriverTree* TreeOf(int n) {
  DigitalStore& d = Digital();
  const int start = d.nodeDriverStart[n], end = d.nodeDriverStart[n + 1];
  if (end - start < kDriverTreeSlots) return nullptr;
  if (d.driverTrees.size() <= static_cast<std::size_t>(n)) d.driverTrees.resize(static_cast<std::size_t>(d.nodeCount) + 1);
  std::unique_ptr<DriverTree>& tree = d.driverTrees[static_cast<std::size_t>(n)];
  if (!tree) tree = std::make_unique<DriverTree>();
  if (tree->Generation() != d.driveGeneration) {
    tree->Build(start, end, d.driveGeneration, [n](int slot) { return StoredRank(slot, n); });
    tree->slotOfDriver.clear();
    for (int slot = start; slot < end; ++slot) {
      const int driver = d.nodeDrivers[slot];
      if (driver == 0) continue;
      const auto [at, added] = tree->slotOfDriver.emplace(driver, slot);
      if (!added) at->second = -1;  // two outputs of one primitive on the node
    }
  }
  return tree.get();
}

// The node's two deciding drivers through its tree after p's change, when p's one slot on
// the node holds the value resolved; false when the tree cannot tell (walk them instead).
bool DecideThroughTree(int n, int p, bool known, int value, int& s1, int& l1, int& s2, int& l2) {
  DigitalStore& d = Digital();
  DriverTree* tree = TreeOf(n);
  if (!tree) return false;
  if (known) {
    // A pull's value is never stored, and a primitive with two outputs on the node (or
    // none here) has no one leaf to change.
    if (IsPull(d.prim[p].type)) return false;
    const auto at = tree->slotOfDriver.find(p);
    if (at == tree->slotOfDriver.end() || at->second < 0) return false;
    tree->Set(at->second, StoredRank(at->second, n));
  }
  // The walk starts from two entries of strength 0 at the new value's level, which no
  // driver of strength 0 displaces.
  const int level = LevelOf(value);
  const TopTwo start{DriverRank{0, level, -2}, DriverRank{0, level, -1}};
  const TopTwo top = MergeTopTwo(tree->Root(), start);
  s1 = top.first.strength;
  l1 = top.first.level;
  s2 = top.second.strength;
  l2 = top.second.level;
  return true;
}

}  // namespace

void MarkDriverTreesStale() { ++Digital().driveGeneration; }

int StrengthOfResistance(double r, double drvf, double drvz) {
  r = std::min(std::max(r, drvf), drvz);
  const double d = std::trunc(std::log(r) - std::log(drvz));
  const double span = std::log(drvf) - std::log(drvz);
  if (span == 0.0) return 0;
  const double s = std::trunc(d / span * 63.0);
  return static_cast<int>(std::clamp(s, 0.0, 63.0));
}

void ComputeDriveStrengths() {
  DigitalStore& d = Digital();
  MarkDriverTreesStale();
  DigitalOptions& o = DigitalRun().options;
  if (o.DIGDRVZ <= 0.001) o.DIGDRVZ = 0.001;
  if (o.DIGDRVF <= 0.001) o.DIGDRVF = 0.001;
  if (d.prim.empty()) return;
  d.prim[0].low = d.prim[0].high = d.prim[0].nominalLow = d.prim[0].nominalHigh = 0;
  for (int p = 1; p <= d.primitiveCount; ++p) {
    const ModelInstance* io = d.ioModels[p];
    const int low = StrengthOfResistance(IoParameter(io, kDrvlIndex), o.DIGDRVF, o.DIGDRVZ);
    const int high = StrengthOfResistance(IoParameter(io, kDrvhIndex), o.DIGDRVF, o.DIGDRVZ);
    d.prim[p].low = d.prim[p].nominalLow = static_cast<std::uint8_t>(low);
    d.prim[p].high = d.prim[p].nominalHigh = static_cast<std::uint8_t>(high);
  }
}

int DriverStrength(int level, int slot, int p, int n) {
  const DigitalStore& d = Digital();
  if (d.nodeDriverTypes[slot] == kPinDelayType) return PinDelayStrength(level, p, n);
  const int stored = GetOutputDriveValue(p, n);
  return IsLowLevel(LevelOf(stored)) ? d.prim[p].low : d.prim[p].high;
}

MessageId ResolveNodeState(int n, int low, int high, int p, int& value, int tick) {
  if (n <= 0) return 0;
  DigitalStore& d = Digital();
  if (n > d.nodeCount) return 0;
  // The arrays' addresses in locals: the strength stores below are bytes, which may alias
  // anything, and would have every later access load its array's address again.
  std::int16_t* const states = d.states.data();
  OutputSlot* const outputs = d.outputs.data();
  const int drivers = d.driverCounts[static_cast<std::size_t>(n)];
  const bool known = p >= 1 && p <= d.primitiveCount;
  const int slot = known ? OutputSlotOf(p, n) : -1;
  if (known) {
    PrimitiveRecord& record = d.prim[static_cast<std::size_t>(p)];
    const bool pull = IsPull(record.type), shared = record.sharedOutputNode;
    // New strengths of a primitive with other outputs change its leaves on other nodes.
    if ((record.low != low || record.high != high) && OutputCount(d, p) > 1) MarkDriverTreesStale();
    record.low = static_cast<std::uint8_t>(low);
    record.high = static_cast<std::uint8_t>(high);
    if (pull) {
    } else if (slot >= 0 && !shared) {
      outputs[slot].drive = static_cast<std::int16_t>(value);
    } else {
      SetOutputDriveValue(p, n, value);
      MarkDriverTreesStale();
    }
  }
  int result;
  if (p == kImportedDriver) {
    // An imported curve's state stands as it is, whatever drives the node besides.
    result = value;
  } else if (drivers <= 1) {
    int strength = 0;
    if (known) strength = IsLowLevel(LevelOf(slot < 0 ? 0 : outputs[slot].drive)) ? low : high;
    result = MakeState(LevelOf(value), strength);
  } else {
    int s1 = 0, s2 = 0;
    int l1 = LevelOf(value), l2 = LevelOf(value);
    const bool decided = DecideThroughTree(n, p, known, value, s1, l1, s2, l2);
    const int end = decided ? 0 : d.nodeDriverStart[n + 1];
    for (int slot = d.nodeDriverStart[n]; slot < end; ++slot) {
      const int driver = d.nodeDrivers[slot];
      if (driver == 0) continue;
      const int level = driver == p ? LevelOf(value) : LevelOf(GetOutputDriveValue(driver, n));
      const int s = DriverStrength(level, slot, driver, n);
      if (s > s1) {
        s2 = s1;
        l2 = l1;
        s1 = s;
        l1 = level;
      } else if (s > s2) {
        s2 = s;
        l2 = level;
      }
    }
    int level = l1;
    if (s2 >= s1 - DigitalRun().options.DIGOVRDRV && l1 != l2) level = kLevelX;
    result = MakeState(level, s1);
  }
  value = result;
  const int before = states[n];
  if (result == before) return 0;
  DigitalRunState& run = DigitalRun();
  run.settled = false;
  if (!run.dcSolution) {
    if (MessageId r = AddChangedNode(n)) return r;
    const auto& log = d.resolutionLog;
    const bool repeat = !log.empty() && log.back().node == n && log.back().primitive == p && log.back().tick == tick &&
                        log.back().value == result;
    if (!repeat) {
      ResolutionLogEntry e;
      e.node = n;
      e.primitive = p;
      e.value = static_cast<std::int16_t>(result);
      e.stateBefore = static_cast<std::int16_t>(before);
      e.projectedBefore = d.projectedStates[n];
      e.tick = tick;
      if (MessageId r = AppendResolution(e)) return r;
    }
  }
  states[n] = static_cast<std::int16_t>(result);
  return 0;
}

void InitDigitalNodeStates(bool withOutputs) {
  DigitalStore& d = Digital();
  MarkDriverTreesStale();
  auto setAll = [&](int n, int state) {
    if (n < 1 || n > d.nodeCount) return;
    d.states[n] = d.previousStates[n] = d.projectedStates[n] = static_cast<std::int16_t>(state);
  };
  if (withOutputs) {
    for (int p = 1; p <= d.primitiveCount; ++p) {
      const int type = d.prim[p].type;
      if (type < kPullupType || type > kPlnxorcType) continue;
      int state;
      switch (type) {
        case kPullupType: case kPlandType: case kPlnorType: case kPlnxorType: case kPlandcType:
        case kPlnorcType: case kPlnxorcType:
          state = MakeState(kLevel1, d.prim[p].high);
          break;
        case kDelayLineType:
          state = kStateXStrong;
          break;
        default:
          state = MakeState(kLevel0, d.prim[p].low);
          break;
      }
      const int trailer = TrailerIndex(d, p);
      const int outputs = d.pinList[trailer];
      for (int i = 1; i <= outputs; ++i) {
        const int n = d.pinList[trailer - i];
        ForceOutputValues(p, n, state);
        setAll(n, state);
      }
    }
  }
  setAll(d.highNode, kStateOneStrong);
  setAll(d.lowNode, kStateZeroStrong);
  setAll(d.unknownNode, kStateXStrong);
  DigitalRun().warningCount = 0;
}

}  // namespace qv
