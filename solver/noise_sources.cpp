/*
 * Gathers the noise sources of one frequency into a list shared through RunData(). Each kind's
 * routine is registered under its step, and BuildNoiseSources empties the list and runs the
 * registered routines in enum order, with AddNoiseSource appending. AllocateNoiseSources belongs
 * before the first build, so that appending finds its room reserved.
 */
#include "solver/noise_sources.h"

#include <cmath>
#include <new>

#include "devices/device_list.h"
#include "expr/run_data.h"

namespace qv {

namespace {

// Constant initialisation: a registration made during another file's static initialisation is not
// wiped later.
NoiseRoutine g_noiseRoutines[static_cast<int>(NoiseStep::Count)] = {};

// The sources each instance can list at most, by kind.
struct KindCapacity {
  DeviceKind kind;
  int sources;
};
constexpr KindCapacity kCapacities[] = {
    {DeviceKind::Bsim4Mosfet, 14}, {DeviceKind::EkvMosfet, 14}, {DeviceKind::Mosfet, 5},
    {DeviceKind::Bjt, 5},          {DeviceKind::Diode, 3},      {DeviceKind::Jfet, 3},
    {DeviceKind::GaasFet, 3},      {DeviceKind::Igbt, 10},      {DeviceKind::Resistor, 1},
    {DeviceKind::Switch, 1},       {DeviceKind::VoltageSwitch, 1}, {DeviceKind::CurrentSwitch, 1},
    {DeviceKind::FunctionSource, 1}};

}  // namespace

bool RegisterNoiseRoutine(NoiseStep step, NoiseRoutine routine) {
  // A second registration for a step replaces the first.
  g_noiseRoutines[static_cast<int>(step)] = routine;
  return true;
}

void AddNoiseSource(double value, int a, int b) {
  if (a == b) return;
  ExprNoiseSource source;
  source.plus = a > 0 ? a : 0;
  source.minus = b > 0 ? b : 0;
  // Nodes 0 and -1 pass the first test but are both ground, so the pair is dropped here.
  if (source.plus == source.minus) return;
  source.density = value;
  RunData().noise.sources.push_back(source);
}

double ThermalNoise(double conductance, double kelvin) {
  const double power = kFourBoltzmann * kelvin * conductance;
  // A negative conductance gives 0 rather than NaN.
  return power > 0.0 ? std::sqrt(power) : 0.0;
}

MessageId AllocateNoiseSources() {
  // Two BJTs and three resistors reserve 1 + 2*5 + 3*1 = 14.
  std::size_t capacity = 1;
  for (const KindCapacity& k : kCapacities)
    capacity += static_cast<std::size_t>(k.sources) * static_cast<std::size_t>(DeviceCount(k.kind));
  try {
    RunData().noise.sources.clear();
    RunData().noise.sources.reserve(capacity);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

MessageId BuildNoiseSources(double frequency) {
  const double f = frequency > 0.0 ? frequency : 1e-6;
  // Clearing keeps the vector's capacity for the refill.
  RunData().noise.sources.clear();
  // Steps without a routine are skipped; after an error the sources already listed stay.
  for (NoiseRoutine routine : g_noiseRoutines)
    if (routine)
      if (MessageId r = routine(f)) return r;
  return kMsgOk;
}

void FreeNoiseSources() {
  ExprNoiseData& noise = RunData().noise;
  noise.sources = {};
  noise.inputGains = {};
  noise.normalisation = 1.0;
}

}  // namespace qv
