// Switch set-up, load and AC load.
#include "models/switches.h"

#include <algorithm>
#include <cmath>

#include "models/controlled_sources.h"
#include "models/inductors.h"
#include "models/passive_devices.h"
#include "devices/model_records.h"
#include "solver/ac_stamping.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

constexpr double kDefaultRon = 1.0, kDefaultRoff = 1e6;
constexpr double kExponentLimit = 350.0;

// The model defaults of the on and off control levels: VON/VOFF, ION/IOFF.
struct ControlLevels {
  double on, off;
};
constexpr ControlLevels kVoltageLevels{1.0, 0.0};
constexpr ControlLevels kCurrentLevels{0.001, 0.0};

bool ParameterGiven(const ModelInstance* model, int index) {
  return model && static_cast<std::size_t>(index) < model->given.size() && model->given[index];
}

double OffResistance(const ModelInstance* model) { return ModelValue(model, kSwitchRoff, kDefaultRoff); }

// Where an S or W switch turns off and on. With VT (IT) given the hysteresis band
// VT -/+ VH; otherwise the VOFF and VON levels of the smooth transition.
struct Thresholds {
  double off, on;
  bool hysteresis;
};

Thresholds ThresholdsOf(const ModelInstance* model, ControlLevels defaults) {
  if (ParameterGiven(model, kSwitchThreshold)) {
    const double centre = ModelValue(model, kSwitchThreshold, 0.0);
    const double band = ModelValue(model, kSwitchHysteresis, 0.0);
    return {centre - band, centre + band, true};
  }
  return {ModelValue(model, kSwitchOffLevel, defaults.off), ModelValue(model, kSwitchOnLevel, defaults.on), false};
}

// Region of an S or W switch at control x and the resistance it takes there. Inside the
// band a hysteresis switch keeps the resistance in use; a smooth switch follows a cubic in
// ln R that meets ln RON and ln ROFF at the band's ends with zero slope.
template <class T>
int SmoothSwitchRegion(const T* sw, const Thresholds& t, double x, double* resistance) {
  const ModelInstance* model = sw->header.model;
  const double xoff = t.off, xon = t.on;
  bool on, off;
  if (xoff == xon) {
    // No band (VH 0): the threshold alone decides.
    on = x >= xon;
    off = !on;
  } else {
    on = (xoff > xon && x <= xon) || (xoff < xon && x >= xon);
    off = (xoff > xon && x >= xoff) || (xoff < xon && x <= xoff);
  }
  if (on) {
    *resistance = ModelValue(model, kSwitchRon, kDefaultRon);
    return kSwitchOn;
  }
  if (off) {
    *resistance = OffResistance(model);
    return kSwitchOff;
  }
  if (t.hysteresis) {
    *resistance = sw->resistance;
    return kSwitchTransition;
  }
  const double d = x - sw->controlMidpoint;
  const double width = xon - xoff;
  const double ratio = sw->logResistanceRatio;
  double exponent = 3.0 * ratio * d / (2.0 * width) + sw->logMeanResistance -
                    2.0 * ratio * d * d * d / (width * width * width);
  exponent = std::clamp(exponent, -kExponentLimit, kExponentLimit);
  *resistance = std::exp(exponent);
  return kSwitchTransition;
}

// Counts a switch whose region changed (once) or whose resistance moved (twice).
template <class T>
void TestSwitchChange(T* sw, int region, double resistance) {
  SolverState& s = Solver();
  const double used = sw->resistance;
  const double bound = Options().VNTOL + Options().RELTOL * std::max(std::fabs(resistance), std::fabs(used));
  if (std::fabs(used - resistance) > bound) {
    s.g_nonConvergedCount += 2;
    RecordNonConvergence(&sw->header, kSwitchNonConvergenceCode, 0.0);
    sw->previousRegion = region;
  }
  if (region != sw->previousRegion) {
    s.g_nonConvergedCount += 1;
    RecordNonConvergence(&sw->header, kSwitchNonConvergenceCode, 0.0);
    sw->previousRegion = region;
  }
}

// Stamps conductance g in the set-up order (p,m), (m,p), (p,p), (m,m) and keeps the
// current and dissipated power when an output reads them (not added to the total).
template <class T>
void StampSwitch(T* sw, int region, double g) {
  sw->region = sw->header.region = region;
  sw->resistance = 1.0 / g;
  StampNext(-g);
  StampNext(-g);
  StampNext(g);
  StampNext(g);
  DeviceInstance& h = sw->header;
  if (h.flagsA || h.flagsB) {
    const std::vector<double>& x = Solver().g_solution;
    const double v = x[sw->p] - x[sw->m];
    h.deviceCurrent.real = v * g;
    h.powers->dissipatedPower.real = v * v * g;
  }
}

template <class T>
void LoadSmoothSwitch(T* sw, double x, ControlLevels defaults) {
  double resistance = 0.0;
  const int region = SmoothSwitchRegion(sw, ThresholdsOf(sw->header.model, defaults), x, &resistance);
  resistance = std::max(resistance, Options().RMIN);
  TestSwitchChange(sw, region, resistance);
  StampSwitch(sw, region, 1.0 / resistance);
}

template <class T>
void SetSwitchConstants(DeviceKind kind, ControlLevels defaults) {
  for (T* sw : Devices<T>(kind)) {
    const ModelInstance* model = sw->header.model;
    const double on = ModelValue(model, kSwitchOnLevel, defaults.on);
    const double off = ModelValue(model, kSwitchOffLevel, defaults.off);
    const double ron = ModelValue(model, kSwitchRon, kDefaultRon);
    const double roff = OffResistance(model);
    sw->controlMidpoint = (on + off) / 2.0;
    sw->logResistanceRatio = std::log(ron / roff);
    sw->logMeanResistance = std::log(std::sqrt(ron * roff));
  }
}

// The switched conductances of one kind. A switch never loaded yet starts off, so a
// hysteresis switch whose control starts inside its band is open.
template <class T>
MessageId SetUpSwitchKind(DeviceKind kind, double (*offResistance)(const T*)) {
  for (T* sw : Devices<T>(kind)) {
    if (sw->resistance <= 0.0) sw->resistance = offResistance(sw);
    if (MessageId e = SetUpConductance(sw->p, sw->m)) return e;
  }
  return 0;
}

template <class T>
double ModelOffResistance(const T* sw) {
  return OffResistance(sw->header.model);
}
double PartOffResistance(const Switch* sw) { return 1.0 / sw->offConductance; }

template <class T>
MessageId LoadAcSwitchKind(DeviceKind kind, int powerPass) {
  SolverState& s = Solver();
  for (T* sw : Devices<T>(kind)) {
    const double g = 1.0 / sw->resistance;
    if (!powerPass) {
      if (MessageId e = StampAcConductance(g, sw->p, sw->m)) return e;
      continue;
    }
    DeviceInstance& h = sw->header;
    h.acDeviceCurrent = h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0.0, 0.0};
    AcAdmittancePower(&h.acDeviceCurrent, &s.g_dissipatedTotal, &h.powers->acDissipatedPower, sw->p, sw->m, g, 0.0);
  }
  return 0;
}

bool SwitchPartOn(const Switch* sw, double x) {
  if (sw->x1 < sw->x2) return sw->x1 <= x && x <= sw->x2;
  if (sw->x1 > sw->x2) return x <= sw->x2 || x >= sw->x1;
  return false;
}

double SwitchPartControl(const Switch* sw) {
  const SolverState& s = Solver();
  switch (sw->controlKind) {
    case kSwitchControlTime:
      return s.g_time;
    case kSwitchControlVoltage:
      return s.g_solution[sw->controlB] - s.g_solution[sw->controlA];
    case kSwitchControlCurrent:
      return sw->controlInductor ? s.g_solution[InductorBranch(sw->controlInductor)] : 0.0;
    default:
      return 0.0;
  }
}

}  // namespace

MessageId SetUpVoltageSwitchInstances() {
  SetSwitchConstants<VoltageSwitch>(DeviceKind::VoltageSwitch, kVoltageLevels);
  return 0;
}

MessageId SetUpCurrentSwitchInstances() {
  SetSwitchConstants<CurrentSwitch>(DeviceKind::CurrentSwitch, kCurrentLevels);
  return 0;
}

MessageId SetUpVoltageSwitches() {
  return SetUpSwitchKind<VoltageSwitch>(DeviceKind::VoltageSwitch, ModelOffResistance<VoltageSwitch>);
}

MessageId SetUpCurrentSwitches() {
  // The controlling source's branch is numbered by now; the loads read it directly.
  for (CurrentSwitch* sw : Devices<CurrentSwitch>(DeviceKind::CurrentSwitch))
    sw->controlBranch = VoltageSourceBranch(sw->controllingSource);
  return SetUpSwitchKind<CurrentSwitch>(DeviceKind::CurrentSwitch, ModelOffResistance<CurrentSwitch>);
}

MessageId SetUpSwitches() { return SetUpSwitchKind<Switch>(DeviceKind::Switch, PartOffResistance); }

MessageId LoadVoltageSwitches() {
  const std::vector<double>& x = Solver().g_solution;
  for (VoltageSwitch* sw : Devices<VoltageSwitch>(DeviceKind::VoltageSwitch))
    LoadSmoothSwitch(sw, x[sw->controlPlus] - x[sw->controlMinus], kVoltageLevels);
  return 0;
}

MessageId LoadCurrentSwitches() {
  const std::vector<double>& x = Solver().g_solution;
  for (CurrentSwitch* sw : Devices<CurrentSwitch>(DeviceKind::CurrentSwitch))
    LoadSmoothSwitch(sw, x[sw->controlBranch], kCurrentLevels);
  return 0;
}

MessageId LoadSwitches() {
  SolverState& s = Solver();
  for (Switch* sw : Devices<Switch>(DeviceKind::Switch)) {
    const int region = SwitchPartOn(sw, SwitchPartControl(sw)) ? kSwitchOn : kSwitchOff;
    if (region != sw->previousRegion) {
      RecordNonConvergence(&sw->header, kSwitchNonConvergenceCode, 0.0);
      s.g_nonConvergedCount += 1;
      sw->previousRegion = region;
    }
    StampSwitch(sw, region, region == kSwitchOn ? sw->onConductance : sw->offConductance);
  }
  return 0;
}

MessageId LoadAcSwitches(int powerPass) {
  if (MessageId e = LoadAcSwitchKind<Switch>(DeviceKind::Switch, powerPass)) return e;
  if (MessageId e = LoadAcSwitchKind<VoltageSwitch>(DeviceKind::VoltageSwitch, powerPass)) return e;
  return LoadAcSwitchKind<CurrentSwitch>(DeviceKind::CurrentSwitch, powerPass);
}

}  // namespace qv
