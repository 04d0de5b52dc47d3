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
  if (row && row->valueType == kModelValueState) return v < 0 ? 0 : static_cast<std::int32_t>(v);
  if (row && row->valueType == kModelValueText) return 0;
  return SecondsToTicks(v);
}

void FillDelays(int p) {
  DigitalStore& d = Digital();
  const int type = d.modelTypes[p];
  const int count = d.delayCount[p];
  if (count <= 0 || type == kDoutputModel || type == kDinputModel) return;
  std::int32_t* out = &d.delays[static_cast<std::size_t>(d.delayStart[p])];
  const ModelInstance* model = d.timingModels[p];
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
    if (single || i + 3 > count) {
      out[i] = SingleValue(model, type, i);
      ++i;
      continue;
    }
    const double a = Parameter(model, i), t = Parameter(model, i + 1), b = Parameter(model, i + 2);
    TickTriple r = limit ? ResolveLimitTriplet(a, t, b) : ResolveDelayTriplet(a, t, b);
    if (type == kUdacModel) {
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
  if (!d.interfaceGate[p] || (d.modelTypes[p] != kUgateModel && d.modelTypes[p] != kUtgateModel)) return;
  const int level = std::max<int>(1, d.ioLevel[p]);
  if (level > 4) return;
  const ModelInstance* io = d.ioModels[p];
  const std::int32_t lh = SecondsToTicks(IoParameter(io, kTswlh1 + level - 1));
  const std::int32_t hl = SecondsToTicks(IoParameter(io, kTswhl1 + level - 1));
  std::int32_t* out = &d.delays[static_cast<std::size_t>(d.delayStart[p])];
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
  if (stopTime > 0.0) Solver().g_digitalTick = stopTime * 1e-9;
}

std::int32_t SecondsToTicks(double seconds) {
  if (!(seconds > 0.0)) return 0;
  const double ticks = std::trunc(seconds / DigitalTick());
  return ticks >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(ticks);
}

TickTriple ResolveDelayTriplet(double a, double t, double b) {
  const DigitalOptions& o = DigitalRun().options;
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
  if (b < 0) b = t > 0 ? t : a;
  if (t < 0) t = (a + b) / 2;
  return {SecondsToTicks(a), SecondsToTicks(t), SecondsToTicks(b)};
}

void ResolveDigitalDelays() {
  DigitalStore& d = Digital();
  for (int p = 1; p <= d.primitiveCount; ++p) {
    if (d.modelTypes[p] == kNoModelType) continue;
    FillDelays(p);
    SubtractSwitchingTimes(p);
  }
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
      double c = IoParameter(io, kOutld);
      if (n >= 1 && n <= d.nodeCount) {
        for (int s = d.nodeFanoutStart[n]; s < d.nodeFanoutStart[n + 1]; ++s) {
          const int q = d.nodeFanout[s];
          if (q == 0) continue;
          const int t = d.types[q];
          if (t == kLogicExpType || t == kPinDelayType || t == kConstraintType) continue;
          c += IoParameter(d.ioModels[q], kInld);
        }
      }
      const int slot = d.outputEnd[p] - i;
      d.outputFallLoadDelays[slot] = static_cast<std::int32_t>(std::trunc(std::min(c * fall, 2e9)));
      d.outputRiseLoadDelays[slot] = static_cast<std::int32_t>(std::trunc(std::min(c * rise, 2e9)));
    }
  }
}

}  // namespace qv
