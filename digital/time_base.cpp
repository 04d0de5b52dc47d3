/*
 * Turns the timing parameters of the digital primitives into whole ticks before a run. The tick
 * must be set from the stop time first, because the conversions divide by it. ResolveDigitalDelays
 * then drives the rest: it fills the delay slots in the shared digital store, takes switching
 * times off interface gates, looks for zero delays that others could notice, converts the timing
 * checks and ends with the load delays. Missing timing parameters travel as -1, and the two
 * triplet resolvers fill them in.
 */
#include "digital/time_base.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "digital/digital_records.h"
#include "digital/digital_store.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

// UIO parameters read here.
constexpr int kInld = 0, kOutld = 1, kDrvh = 2, kDrvl = 3, kTswlh1 = 12, kTswhl1 = 16;

// A parameter of a model instance; -1 (not given) when absent.
double Parameter(const ModelInstance* model, int index) {
  if (!model || index < 0 || index >= static_cast<int>(model->working.values.size())) return -1.0;
  const double v = model->working.values[static_cast<std::size_t>(index)];
  return IsNotGiven(v) ? -1.0 : v;
}

// An I/O model parameter; its table default when the model does not give it.
double IoParameter(const ModelInstance* model, int index) {
  if (model && index < static_cast<int>(model->working.values.size())) {
    const double v = model->working.values[static_cast<std::size_t>(index)];
    if (!IsNotGiven(v)) return v;
  }
  // A null model lands here too, so a primitive without an I/O model still counts with the table
  // defaults; a default that is itself not given reads as 0.
  const double fallback = ModelTypeTable[kModelUio].parameters[index].defaultValue;
  return IsNotGiven(fallback) ? 0.0 : fallback;
}

bool InList(int position, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), position) != list.end();
}

// One parameter converted by its value type.
std::int32_t SingleValue(const ModelInstance* model, int type, int index) {
  const ModelParameterEntry* row = GetModelParameterEntry(type, index);
  const double v = Parameter(model, index);
  if (row && row->valueType == kModelValueState) return TicksOf(v, 1.0);  // a whole number, held the same way
  if (row && row->valueType == kModelValueText) return 0;
  return SecondsToTicks(v);
}

void FillDelays(int p) {
  DigitalStore& d = Digital();
  const int type = d.prim[p].modelType;
  const int count = d.prim[p].delayCount;
  if (count <= 0 || type == kDoutputModel || type == kDinputModel) return;
  std::int32_t* out = &d.delays[static_cast<std::size_t>(d.prim[p].delayStart)];
  const ModelInstance* model = d.timingModels[p];
  // i is both the parameter index and the delay slot, so the limit positions below name the first
  // slot of a triple.
  int i = 0;
  while (i < count) {
    bool limit = false, single = false;
    switch (type) {
      case kUdacModel: limit = true; break;
      case kUeffModel: limit = InList(i, {6, 15, 18, 21, 24, 27}); break;
      case kUgffModel: limit = InList(i, {6, 21, 24, 27, 30}); break;
      case kUpldModel: single = i >= 6; break;
      case kUramModel: single = true; break;
      default: break;
    }
    // Slots that no longer make a full triple are converted singly: a count of 8 gives triples at
    // 0 and 3, then singles at 6 and 7.
    if (single || i + 3 > count) {
      out[i] = SingleValue(model, type, i);
      ++i;
      continue;
    }
    const double a = Parameter(model, i), t = Parameter(model, i + 1), b = Parameter(model, i + 2);
    TickTriple r = limit ? ResolveLimitTriplet(a, t, b) : ResolveDelayTriplet(a, t, b);
    if (type == kUdacModel) {
      // 10 ticks is the floor here: anything up to 10 gives 10, and 11 stays 11.
      if (r.min < 11) r.min = 10;
      if (r.typ < 11) r.typ = 10;
      if (r.max < 11) r.max = 10;
    }
    out[i] = r.min;
    out[i + 1] = r.typ;
    out[i + 2] = r.max;
    i += 3;
  }
}

// Interface gates lose the switching times of their I/O model from their delays.
void SubtractSwitchingTimes(int p) {
  DigitalStore& d = Digital();
  if (!d.interfaceGate[p] || (d.prim[p].modelType != kUgateModel && d.prim[p].modelType != kUtgateModel)) return;
  // Level 0 counts as 1. Level n reads the n-th slot of each group, so level 3 uses parameters 14
  // and 18; level 5 would run from the first group into the second, which starts at 16.
  const int level = std::max<int>(1, d.ioLevel[p]);
  if (level > 4) return;
  const ModelInstance* io = d.ioModels[p];
  const std::int32_t lh = SecondsToTicks(IoParameter(io, kTswlh1 + level - 1));
  const std::int32_t hl = SecondsToTicks(IoParameter(io, kTswhl1 + level - 1));
  std::int32_t* out = &d.delays[static_cast<std::size_t>(d.prim[p].delayStart)];
  // A delay stops at 0 instead of going negative: 3 ticks less 5 give 0. MayChangeAtOnce later
  // reads the reduced values.
  auto cut = [](std::int32_t& v, std::int32_t by) { v = std::max<std::int32_t>(0, v - by); };
  if (level == 1) {
    for (int k = 0; k < 3; ++k) cut(out[k], lh);
    for (int k = 3; k < 6; ++k) cut(out[k], hl);
  } else {
    cut(out[0], lh);
    cut(out[3], hl);
  }
}

void ResolveCheckTimes(TimingCheck& c) {
  // The seconds stay beside the ticks, so the same record can be converted again with another
  // tick.
  for (TimedValue& v : c.times) v.ticks = SecondsToTicks(v.seconds);
  c.minHigh.ticks = SecondsToTicks(c.minHigh.seconds);
  c.minLow.ticks = SecondsToTicks(c.minLow.seconds);
  c.shortestPeriod.ticks = SecondsToTicks(c.shortestPeriod.seconds);
  c.longestPeriod.ticks = SecondsToTicks(c.longestPeriod.seconds);
  ResolveDelayItems(c.program, DigitalTick());
}

}  // namespace

double DigitalTick() {
  const double tick = Solver().g_digitalTick;
  return tick > 0.0 ? tick : 1.0;
}

void SetDigitalTimeScale(double stopTime) {
  // The run spans a billion ticks whatever its length: 1 ms gives 1e-12 s per tick, and the end
  // tick fits in 32 bits. A stop time of 0 or less leaves the previous tick in place.
  if (stopTime > 0.0) Solver().g_digitalTick = stopTime * 1e-9;
}

std::int32_t SecondsToTicks(double seconds) { return TicksOf(seconds, DigitalTick()); }

TickTriple ResolveDelayTriplet(double a, double t, double b) {
  const DigitalOptions& o = DigitalRun().options;
  // A missing typical time is derived first when an end has to be computed from it. With
  // DIGMNTYSCALE 0.5 and DIGTYMXSCALE 2, a lone b of 20 ns gives t = 10 ns and a = 5 ns. With
  // nothing given and positive scales, all three stay negative and become 0 ticks.
  if (t >= 0) {
    if (a < 0) a = t * o.DIGMNTYSCALE;
    if (b < 0) b = t * o.DIGTYMXSCALE;
  } else if (a < 0) {
    t = b / o.DIGTYMXSCALE;
    a = t * o.DIGMNTYSCALE;
  } else if (b >= 0) {
    t = (a + b) / 2;
  } else {
    t = a / o.DIGMNTYSCALE;
    b = t * o.DIGTYMXSCALE;
  }
  return {SecondsToTicks(a), SecondsToTicks(t), SecondsToTicks(b)};
}

TickTriple ResolveLimitTriplet(double a, double t, double b) {
  if (a < 0) a = 0;
  // The upper limit is settled before the typical value, whose midpoint needs both ends. A lone b
  // of 20 ns gives 0, 10 and 20 ns; a lone t of 10 ns gives 0, 10 and 10 ns.
  if (b < 0) b = t > 0 ? t : a;
  if (t < 0) t = (a + b) / 2;
  return {SecondsToTicks(a), SecondsToTicks(t), SecondsToTicks(b)};
}

namespace {

// Whether primitive p may change an output that others read at the very tick of an input
// change: some propagation delay of its timing model is 0, or its delays are not from a
// timing model at all.
bool MayChangeAtOnce(int p) {
  const DigitalStore& d = Digital();
  // A primitive without inputs (a stimulus, a pull-up) is never evaluated in a tick.
  if (InputEnd(d, p) <= d.prim[p].pinStart) return false;
  bool feeds = false;
  const int trailer = TrailerIndex(d, p);
  // The trailer entry holds the output count and the outputs lie just before it, so i counts back
  // from the last one. A fanout entry of 0 is no reader.
  for (int i = 1; i <= d.pinList[trailer] && !feeds; ++i) {
    const int n = d.pinList[trailer - i];
    if (n < 1 || n > d.nodeCount) continue;
    for (int s = d.nodeFanoutStart[n]; s < d.nodeFanoutStart[n + 1] && !feeds; ++s) feeds = d.nodeFanout[s] != 0;
  }
  if (!feeds) return false;
  int ranges[2][2] = {{0, 0}, {0, 0}};  // propagation delay positions [from, to)
  switch (d.prim[p].modelType) {
    case kUgateModel: case kUpldModel: ranges[0][1] = 6; break;
    case kUtgateModel: ranges[0][1] = 18; break;
    case kUeffModel: ranges[0][1] = 6; ranges[1][0] = 9; ranges[1][1] = 15; break;
    case kUgffModel: ranges[0][1] = 6; ranges[1][0] = 9; ranges[1][1] = 21; break;
    case kUdlyModel: ranges[0][1] = 3; break;
    default: return true;
  }
  if (d.prim[p].type == kPinDelayType || d.prim[p].delayCount == 0) return true;
  // A flip-flop's preset and clear delays matter only when PREB or CLRB can change (not
  // when they are tied to nodes nothing drives, such as $D_HI).
  if (d.prim[p].modelType == kUeffModel || d.prim[p].modelType == kUgffModel) {
    const int first = d.prim[p].pinStart;
    auto fixed = [&](int n) { return n < 1 || n > d.nodeCount || d.driverCounts[n] == 0; };
    // An empty first range takes the preset and clear delays out of the search below; the second
    // range is still examined.
    if (fixed(d.pinList[first]) && fixed(d.pinList[first + 1])) ranges[0][0] = ranges[0][1] = 0;
  }
  const std::int32_t* delays = &d.delays[static_cast<std::size_t>(d.prim[p].delayStart)];
  for (const auto& range : ranges)
    for (int i = range[0]; i < range[1] && i < d.prim[p].delayCount; ++i)
      if (delays[i] == 0) return true;
  return false;
}

}  // namespace

void ResolveDigitalDelays() {
  DigitalStore& d = Digital();
  for (int p = 1; p <= d.primitiveCount; ++p) {
    if (d.prim[p].modelType == kNoModelType) continue;
    // Filling comes first because the switching times are cut from the filled ticks. Both precede
    // the zero search below, since a cut can bring a delay down to 0.
    FillDelays(p);
    SubtractSwitchingTimes(p);
  }
  bool zero = false;
  for (int p = 1; p <= d.primitiveCount && !zero; ++p) zero = MayChangeAtOnce(p);
  DigitalRun().zeroDelayPaths = zero;
  for (auto& r : d.pinDelays)
    for (TimingCheck& c : r->checks) ResolveCheckTimes(c);
  for (auto& r : d.constraints)
    for (TimingCheck& c : r->checks) ResolveCheckTimes(c);
  ComputeLoadDelays();
}

void ComputeLoadDelays() {
  DigitalStore& d = Digital();
  const double f = std::log(2.0) / DigitalTick();
  for (int p = 1; p <= d.primitiveCount; ++p) {
    const ModelInstance* io = d.ioModels[p];
    if (!io) continue;
    double fall = f * IoParameter(io, kDrvl), rise = f * IoParameter(io, kDrvh);
    if (fall >= 1000.0) fall = 100.0;
    if (rise >= 1000.0) rise = 100.0;
    const int trailer = TrailerIndex(d, p);
    const int outputs = d.pinList[trailer];
    for (int i = 1; i <= outputs; ++i) {
      const int n = d.pinList[trailer - i];
      // The load starts with the driver's own kOutld and gains kInld for each fanout entry that
      // counts, so a reader listed twice adds twice.
      double c = IoParameter(io, kOutld);
      if (n >= 1 && n <= d.nodeCount) {
        for (int s = d.nodeFanoutStart[n]; s < d.nodeFanoutStart[n + 1]; ++s) {
          const int q = d.nodeFanout[s];
          if (q == 0) continue;
          const int t = d.prim[q].type;
          if (t == kLogicExpType || t == kPinDelayType || t == kConstraintType) continue;
          c += IoParameter(d.ioModels[q], kInld);
        }
      }
      // outputEnd is one past the last output, so i = 1, the pin just before the trailer, maps to
      // the last slot.
      const int slot = d.prim[p].outputEnd - i;
      d.outputs[slot].fallLoad = TicksOf(c * fall, 1.0);
      d.outputs[slot].riseLoad = TicksOf(c * rise, 1.0);
    }
  }
}

}  // namespace qv
