/*
 * Turns the outputs driving a digital node into the one state that the node shows.
 * ComputeDriveStrengths first derives each primitive's strengths from its I/O model, and
 * InitDigitalNodeStates gives the nodes their starting states. ResolveNodeState then takes one new
 * output value at a time, stores it for its driver, weighs it against the node's other drivers and
 * updates the node. Outside the DC solution it also records the change in the changed-node list
 * and the resolution log.
 */
#include "digital/node_resolution.h"

#include <algorithm>
#include <cmath>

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

// Falls back to the model type's default when there is no model, when the model holds fewer values
// than the index needs, or when the value was not given.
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
  // The trailer entry holds the output count and the output nodes stand just before it: with the
  // trailer at 20 and 3 outputs they are entries 17 to 19. A node not found there gets strength 0.
  const int outputs = d.pinList[trailer];
  for (int k = 0; k < outputs && k < static_cast<int>(r.lowStrengths.size()); ++k)
    if (d.pinList[trailer - outputs + k] == n)
      return FinalLevelOfState(level) == kLevel0 ? r.lowStrengths[k] : r.highStrengths[k];
  return 0;
}

}  // namespace

int StrengthOfResistance(double r, double drvf, double drvz) {
  r = std::min(std::max(r, drvf), drvz);
  // Truncating here makes the scale coarse, one step for each factor of e below drvz. With drvf 2
  // and drvz 20000, 200 ohms gives -4.6, cut to -4, and -4 / -9.21 * 63 is cut to 27; 10000 ohms
  // gives strength 0.
  const double d = std::trunc(std::log(r) - std::log(drvz));
  const double span = std::log(drvf) - std::log(drvz);
  // Equal limits leave no range to scale, and the division below would be 0 / 0.
  if (span == 0.0) return 0;
  const double s = std::trunc(d / span * 63.0);
  return static_cast<int>(std::clamp(s, 0.0, 63.0));
}

void ComputeDriveStrengths() {
  DigitalStore& d = Digital();
  DigitalOptions& o = DigitalRun().options;
  // StrengthOfResistance takes logarithms of both limits, so they must be above zero; the raised
  // values stay in the run's options.
  if (o.DIGDRVZ <= 0.001) o.DIGDRVZ = 0.001;
  if (o.DIGDRVF <= 0.001) o.DIGDRVF = 0.001;
  if (d.prim.empty()) return;
  // Primitives count from 1; record 0 stands for no primitive and has no strength.
  d.prim[0].low = d.prim[0].high = d.prim[0].nominalLow = d.prim[0].nominalHigh = 0;
  for (int p = 1; p <= d.primitiveCount; ++p) {
    const ModelInstance* io = d.ioModels[p];
    const int low = StrengthOfResistance(IoParameter(io, kDrvlIndex), o.DIGDRVF, o.DIGDRVZ);
    const int high = StrengthOfResistance(IoParameter(io, kDrvhIndex), o.DIGDRVF, o.DIGDRVZ);
    // The nominal copy keeps the model's strength, while ResolveNodeState overwrites the working
    // one with whatever strength comes with an output value.
    d.prim[p].low = d.prim[p].nominalLow = static_cast<std::uint8_t>(low);
    d.prim[p].high = d.prim[p].nominalHigh = static_cast<std::uint8_t>(high);
  }
}

int DriverStrength(int level, int slot, int p, int n) {
  const DigitalStore& d = Digital();
  if (d.nodeDriverTypes[slot] == kPinDelayType) return PinDelayStrength(level, p, n);
  // Outside pin delays the stored output value, not the level argument, picks the strength, which
  // is why ResolveNodeState stores a new value before it compares the drivers.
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
    record.low = static_cast<std::uint8_t>(low);
    record.high = static_cast<std::uint8_t>(high);
    // A pull takes over the new strengths, but its stored output value is left alone.
    if (pull) {
    } else if (slot >= 0 && !shared) {
      outputs[slot].drive = static_cast<std::int16_t>(value);
    } else {
      SetOutputDriveValue(p, n, value);
    }
  }
  int result;
  if (p == kImportedDriver) {
    // An imported curve's state stands as it is, whatever drives the node besides.
    result = value;
  } else if (drivers <= 1) {
    // The level comes from the new value but the strength is picked by the stored drive. It stays
    // 0 when p is not a primitive.
    int strength = 0;
    if (known) strength = IsLowLevel(LevelOf(slot < 0 ? 0 : outputs[slot].drive)) ? low : high;
    result = MakeState(LevelOf(value), strength);
  } else {
    int s1 = 0, s2 = 0;
    // Both levels start from the new value so that, when no driver has any strength, they agree
    // and the node takes that value's level with strength 0.
    int l1 = LevelOf(value), l2 = LevelOf(value);
    const int end = d.nodeDriverStart[n + 1];
    for (int slot = d.nodeDriverStart[n]; slot < end; ++slot) {
      const int driver = d.nodeDrivers[slot];
      if (driver == 0) continue;
      // For p itself the new value is used, as a pull's was not stored above.
      const int level = driver == p ? LevelOf(value) : LevelOf(GetOutputDriveValue(driver, n));
      const int s = DriverStrength(level, slot, driver, n);
      // Keeps the strongest driver and the runner-up; one that only equals the strongest becomes
      // the runner-up, so a conflict between equals is seen.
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
    // The strongest driver wins only if it leads by more than DIGOVRDRV. With 3, strengths 40 and
    // 38 at different levels give 'X' because 38 >= 37, while 40 against 36 keeps the stronger
    // level.
    if (s2 >= s1 - DigitalRun().options.DIGOVRDRV && l1 != l2) level = kLevelX;
    result = MakeState(level, s1);
  }
  // The caller gets the resolved state back even when the node does not change.
  value = result;
  const int before = states[n];
  if (result == before) return 0;
  DigitalRunState& run = DigitalRun();
  run.settled = false;
  if (!run.dcSolution) {
    if (MessageId r = AddChangedNode(n)) return r;
    const auto& log = d.resolutionLog;
    // Only the latest log entry is compared, so the same result is logged again once another entry
    // lies between.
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
  // Written last, so a failure to grow the list or the log returns with the node's state as it
  // was.
  states[n] = static_cast<std::int16_t>(result);
  return 0;
}

void InitDigitalNodeStates(bool withOutputs) {
  DigitalStore& d = Digital();
  auto setAll = [&](int n, int state) {
    if (n < 1 || n > d.nodeCount) return;
    // Present, previous and projected states are set alike, so the run starts with no difference
    // between them.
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
        // The state is forced without being resolved, so on a node with several such drivers the
        // last primitive in order decides.
        ForceOutputValues(p, n, state);
        setAll(n, state);
      }
    }
  }
  // The level nodes come after the primitives so that no output set above can override them; a
  // number outside the node range is skipped.
  setAll(d.highNode, kStateOneStrong);
  setAll(d.lowNode, kStateZeroStrong);
  setAll(d.unknownNode, kStateXStrong);
  DigitalRun().warningCount = 0;
}

}  // namespace qv
