/*
 * Judges the electrical plausibility of the parsed models, components and submodels, and runs the
 * other record checks in one sequence after parsing. IBIS_CheckAfterParse takes the current root
 * and hands its lists to the checks. For a driving model, each corner's I-V tables are copied,
 * converted to pin voltages, summed with the clamps and crossed with a load line, and the crossing
 * is compared with waveform end points and with Vmeas. A check of one item returns 1 when it
 * passes or does not apply and 0 on a finding, while the loops over models and components return
 * how many failed. Findings go to the log.
 */
#include "translate/ibis/ibis_after_parse.h"

#include <cmath>

#include "translate/ibis/ibis_component.h"
#include "translate/ibis/ibis_driver_schedule.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_model_selector.h"
#include "translate/ibis/ibis_model_spec.h"
#include "translate/ibis/ibis_package_model.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_table_math.h"

namespace qv::ibis {
namespace {

constexpr int kCorners[3] = {kCornerTyp, kCornerMin, kCornerMax};

// The range's value for a corner when given, else its typ when given.
bool CornerOrTyp(const RNG* r, int corner, double& value) {
  // The short circuit matters: value is taken from the typ corner when the first lookup fails, so
  // a range that gives typ alone serves all three corners.
  return GetRangeCornerValue(r, corner, value) || GetRangeCornerValue(r, kCornerTyp, value);
}

// The result is a borrowed pointer into the model's spec, null when the model has no spec or the
// spec has no Vmeas.
const RNG* SpecVmeas(const MDL& m) {
  return m.modelSpec ? m.modelSpec->slot[kSpecVmeas].get() : nullptr;
}

// Vmeas may come from the model or from its spec, but Rref and Vref must both be present, since
// without them there is no load line to cross.
bool HasVmeasLoad(const MDL& m) { return (m.vmeas || SpecVmeas(m)) && m.rref && m.vref; }

// The corner of a table, converted to voltages at the pin: negated when asked, then
// shifted by the reference; a missing table is the zero table.
std::unique_ptr<IbisTable> PinTable(const IbisTable* table, bool negate, double reference) {
  // Working on a copy keeps the model's own table in its original voltages, which later corners
  // and the clamp check still read. With negation and a reference of 3.3 V, a table voltage of -1
  // becomes 1 and then 4.3 V at the pin.
  std::unique_ptr<IbisTable> copy = CopyIbisTable(table ? table : ZeroIbisTable());
  if (negate) NegateIbisTable(copy->first);
  OffsetIbisTable(copy->first, reference);
  return copy;
}

}  // namespace

// Intersects the table's piecewise linear curve with the load line i = g * (loadVoltage - v) and
// returns 1 with the point in v and i. It solves each segment as an infinite line and accepts the
// first solution that belongs to it. With 5 V through 50 Ohms, g is 0.02; a segment from (0 V, 0
// A) to (1 V, 0.1 A) has slope 0.1, so v = 0.1 / 0.12 = 0.833 V and i = 0.0833 A. On 0, v and i
// are left untouched.
int IBIS_LoadLineCrossing(IbisTable* table, int corner, double loadVoltage, double loadResistance, double& v,
                          double& i) {
  if (!table) return 0;
  // A resistance near zero becomes a huge finite conductance, which avoids dividing by zero and
  // pulls the crossing to loadVoltage.
  const double g = loadResistance < 1e-32 ? 1e32 : 1.0 / loadResistance;
  double v1 = 0, i1 = 0, v2 = 0, i2 = 0;
  RNGP* p = FirstCornerPoint(table->first, corner, v1, i1);
  RNGP* q = p ? NextCornerPoint(p, corner, v2, i2) : nullptr;
  // At least two points are needed for a segment. The ascending order is tested on the first pair
  // alone; the loop relies on it for the rest.
  if (!q || v2 < v1) return 0;
  bool firstSegment = true;
  while (q) {
    const double dv = v2 - v1;
    const double s = dv < 1e-32 ? 1e32 : (i2 - i1) / dv;
    // A segment parallel to the load line has no single crossing, and the division below would
    // have a zero divisor.
    if (std::fabs(-g - s) < 1e-32) return 0;
    const double crossing = (i1 - v1 * s - g * loadVoltage) / (-g - s);
    double v3 = 0, i3 = 0;
    RNGP* further = NextCornerPoint(q, corner, v3, i3);
    // The first segment also accepts crossings below its start and the last one accepts any, so
    // the curve is extended as a straight line at both ends. The 1e-6 tolerance catches a crossing
    // on a shared point that rounding places just past the previous segment and just before this
    // one.
    if ((firstSegment && crossing <= v1) || (crossing >= v1 && crossing <= v2) || !further ||
        std::fabs(crossing - v1) < 1e-6) {
      v = crossing;
      i = g * loadVoltage - g * crossing;
      return 1;
    }
    firstSegment = false;
    v1 = v2, i1 = i2;
    q = further, v2 = v3, i2 = i3;
  }
  return 0;
}

// Compares the waveform's first and last voltages with the levels that the composite I-V curves
// reach under the waveform's fixture. The tables must already be in pin voltages. It returns 1
// when the waveform has no points at this corner or a table gives no crossing, because there is
// nothing to compare.
int IBIS_CheckWaveformEnds(MDL& m, int corner, WVFRM& w, IbisTable* pulldown, IbisTable* pullup, int rising) {
  // Without a fixture resistance the load is practically open, so the crossing falls where the
  // composite curve carries almost no current.
  const double rFixture = w.rFixture ? *w.rFixture : 1e32;
  double vFixture = w.vFixture ? *w.vFixture : 0.0;
  const char* fixtureName = "V_fixture";
  // The min and max corners replace the general fixture voltage with their own when given; the
  // name changes along with it so that the message quotes the value really used.
  if (corner == kCornerMin && w.vFixtureMin) vFixture = *w.vFixtureMin, fixtureName = "V_fixture_min";
  if (corner == kCornerMax && w.vFixtureMax) vFixture = *w.vFixtureMax, fixtureName = "V_fixture_max";
  double t = 0, first = 0, last = 0;
  RNGP* a = FirstCornerPoint(w.rows.first, corner, t, first);
  RNGP* b = LastCornerPoint(w.rows.first, corner, t, last);
  if (!a || !b) return 1;
  // A rising waveform starts low and a falling one ends low, so the end points swap roles here and
  // the pulldown crossing is compared with the low level in both cases.
  const double vLow = rising ? first : last;
  const double vHigh = rising ? last : first;
  double vpd = 0, vpu = 0, current = 0;
  if (!IBIS_LoadLineCrossing(pulldown, corner, vFixture, rFixture, vpd, current)) return 1;
  if (!IBIS_LoadLineCrossing(pullup, corner, vFixture, rFixture, vpu, current)) return 1;
  const double swing = std::fabs(vHigh - vLow);
  const double dl = std::fabs(vpd - vLow), dh = std::fabs(vpu - vHigh);
  // A deviation relative to its crossing (to its end point when the crossing is 0); both
  // 0 means no deviation at all, not 0/0.
  auto percent = [](double deviation, double crossing, double end) {
    const double reference = crossing != 0 ? crossing : end;
    return reference != 0 ? deviation / reference * 100 : 0.0;
  };
  // The percentages serve the message alone and carry the sign of the crossing: 0.05 V off a
  // crossing of -1 V prints as -5%. The verdict below uses the swing instead.
  const double pl = percent(dl, vpd, vLow);
  const double ph = percent(dh, vpu, vHigh);
  const char* format =
      "Model %s: The [%s Waveform] \n      with [R_fixture]=%g Ohms and [%s]=%gV\n      has %s column DC endpoints of "
      "%5.2fV and %5.2fv, but\n      an equivalent load applied to the model's I-V tables yields\n      different "
      "voltages (%5.2fV and %5.2fV),\n      a difference of %5.2f%% and %5.2f%%, respectively.";
  const char* edge = rising ? "Rising" : "Falling";
  // Either end being off by more than a tenth of the swing fails the check; more than a fiftieth
  // gives a warning and still returns 1. For a swing of 3.3 V the limits are 0.33 V and 0.066 V,
  // so a deviation of 0.2 V is a warning.
  if (dl > 0.1 * swing || dh > 0.1 * swing) {
    IBIS_Error(format, m.name.c_str(), edge, rFixture, fixtureName, vFixture, IbisCornerName(corner), vLow, vHigh, vpd,
               vpu, pl, ph);
    return 0;
  }
  if (dl > 0.02 * swing || dh > 0.02 * swing)
    IBIS_Warning(format, m.name.c_str(), edge, rFixture, fixtureName, vFixture, IbisCornerName(corner), vLow, vHigh, vpd,
                 vpu, pl, ph);
  return 1;
}

// Tests that, under the Rref and Vref load, the pulldown settles at or below Vmeas and the pullup
// at or above it. The spec's value takes precedence over the model's. With Vmeas 1.5 V, a pulldown
// crossing at 1.7 V fails. A null table or one without a crossing is left out, and with neither
// side usable the result is 1.
int IBIS_CheckVmeasDrive(MDL& m, int corner, IbisTable* pulldown, IbisTable* pullup) {
  if (!HasVmeasLoad(m)) return 1;
  double vmeas = 0.0;
  const RNG* spec = SpecVmeas(m);
  if (!(spec && CornerOrTyp(spec, corner, vmeas))) {
    if (!m.vmeas) return 1;
    vmeas = *m.vmeas;
  }
  const double rref = *m.rref, vref = *m.vref;
  double vpd = 0, vpu = 0, current = 0;
  const bool pd = pulldown && IBIS_LoadLineCrossing(pulldown, corner, vref, rref, vpd, current);
  const bool pu = pullup && IBIS_LoadLineCrossing(pullup, corner, vref, rref, vpu, current);
  if (!pd && !pu) return 1;
  if ((pd && vpd > vmeas) || (pu && vpu < vmeas)) {
    IBIS_Warning("Model '%s': %s VI curves cannot drive through Vmeas=%gV\n          given load Rref=%g Ohms to Vref=%gV",
                 m.name.c_str(), IbisCornerName(corner), vmeas, rref, vref);
    return 0;
  }
  return 1;
}

// Builds the two composite curves for one corner, clamps plus pulldown and clamps plus pullup,
// then runs each waveform and the Vmeas check on them. The corner has to match in every step,
// because both the reference voltages and the sums are made for that corner.
int IBIS_CheckModelCorner(MDL& m, int corner) {
  if (m.pulldown && m.pullup && HasFewerThanTwoPoints(m.pulldown->first, corner) &&
      HasFewerThanTwoPoints(m.pullup->first, corner))
    return 1;
  double powerClampRef = 0, pullupRef = 0, gndClampRef = 0, pulldownRef = 0;
  GetCornerSupplyVoltages(m, corner, powerClampRef, pullupRef, gndClampRef, pulldownRef);
  const bool ecl = IsEclType(m.modelType);
  // The pulldown is negated for ECL types alone, whereas the pullup below is negated for all
  // types, so ECL drivers have both tables measured downward from their reference.
  std::unique_ptr<IbisTable> pulldown = CopyIbisTable(m.pulldown ? m.pulldown.get() : ZeroIbisTable());
  if (ecl) NegateIbisTable(pulldown->first);
  OffsetIbisTable(pulldown->first, pulldownRef);
  std::unique_ptr<IbisTable> pullup = PinTable(m.pullup.get(), true, pullupRef);
  std::unique_ptr<IbisTable> powerClamp = PinTable(m.powerClamp.get(), true, powerClampRef);
  std::unique_ptr<IbisTable> gndClamp = PinTable(m.gndClamp.get(), false, gndClampRef);
  std::unique_ptr<IbisTable> clamps = AddIbisTables(gndClamp.get(), powerClamp.get(), corner);
  std::unique_ptr<IbisTable> pulldownComposite = AddIbisTables(clamps.get(), pulldown.get(), corner);
  std::unique_ptr<IbisTable> pullupComposite = AddIbisTables(clamps.get(), pullup.get(), corner);
  int result = 1;
  // The check is called before its result is merged with &=, so an earlier failure does not
  // suppress the messages for later waveforms.
  for (WVFRM* w = m.risingWaveforms.get(); w; w = w->next.get())
    result &= IBIS_CheckWaveformEnds(m, corner, *w, pulldownComposite.get(), pullupComposite.get(), 1);
  for (WVFRM* w = m.fallingWaveforms.get(); w; w = w->next.get())
    result &= IBIS_CheckWaveformEnds(m, corner, *w, pulldownComposite.get(), pullupComposite.get(), 0);
  IbisTable* pd = pulldownComposite.get();
  IbisTable* pu = pullupComposite.get();
  // A table with fewer than two points at this corner takes its side out of the Vmeas check. Its
  // composite could still hold clamp currents, which would then be judged as if they were the
  // driver's.
  if (m.pulldown && HasFewerThanTwoPoints(m.pulldown->first, corner)) pd = nullptr;
  if (m.pullup && HasFewerThanTwoPoints(m.pullup->first, corner)) pu = nullptr;
  result &= IBIS_CheckVmeasDrive(m, corner, pd, pu);
  return result;
}

// Looks up the current at one voltage in each corner and warns when its magnitude exceeds limit. A
// corner that cannot be interpolated is skipped, and a missing table passes.
int IBIS_CheckClampCurrent(IbisTable* table, const char* modelName, double voltage, double limit, const char* tableName) {
  if (!table) return 1;
  int result = 1;
  for (int corner : kCorners) {
    double current = 0.0;
    if (InterpolateIbisTable(table, corner, voltage, current) && std::fabs(current) > limit) {
      IBIS_Warning("Model '%s': Extreme currents present in %s %s VI Curve (%gA @ %gV)", modelName,
                   IbisCornerName(corner), tableName, current, voltage);
      result = 0;
    }
  }
  return result;
}

// Tests points with a given voltage and corners with a given current; an exact 0.0 counts as no
// current, so even a tiny leakage value makes the result 1.
int IBIS_HasNonzeroCurrent(IbisTable* table) {
  if (!table) return 0;
  for (const RNGP* p = table->first; p; p = p->next) {
    if (p->xState != kValueGiven) continue;
    for (int corner : kCorners)
      if (CornerState(*p, corner) == kValueGiven && CornerY(*p, corner) != 0.0) return 1;
  }
  return 0;
}

// An open source device should not drive low and an open drain or open sink should not drive high,
// so the table of the undriven side may be missing or hold zero currents.
int IBIS_CheckOpenDrainSource(MDL& m) {
  const int t = m.modelType;
  if ((t == kModelOpenSource || t == kModelIOOpenSource) && IBIS_HasNonzeroCurrent(m.pulldown.get())) {
    IBIS_Warning("Model '%s': Currents <> 0.0mA in 'Pulldown' for Open_source device", m.name.c_str());
    return 0;
  }
  if ((t == kModelOpenDrain || t == kModelIOOpenDrain || t == kModelOpenSink || t == kModelIOOpenSink) &&
      IBIS_HasNonzeroCurrent(m.pullup.get())) {
    IBIS_Warning("Model '%s': Currents <> 0.0mA in 'Pullup' for Open_drain/Open_sink device", m.name.c_str());
    return 0;
  }
  return 1;
}

// The three corner checks run for types that can drive a load and have a waveform or a Vmeas load
// to compare with. The clamp and open device checks run for every type, with -1.5 V applied to the
// clamp tables as stored, without a reference shift.
int IBIS_CheckModelDc(MDL& m) {
  int result = 1;
  const int t = m.modelType;
  const bool noLoad = t == kModelInput || t == kModelInputECL || t == kModelTerminator || t == kModelSeries ||
                      t == kModelSeriesSwitch;
  if (!noLoad && (m.risingWaveforms || m.fallingWaveforms || HasVmeasLoad(m)))
    for (int corner : kCorners) result &= IBIS_CheckModelCorner(m, corner);
  result &= IBIS_CheckClampCurrent(m.gndClamp.get(), m.name.c_str(), -1.5, 10, "GND_Clamp");
  result &= IBIS_CheckClampCurrent(m.powerClamp.get(), m.name.c_str(), -1.5, 10, "POWER_Clamp");
  result &= IBIS_CheckOpenDrainSource(m);
  return result;
}

int IBIS_CheckModelsDc(MDL* models) {
  int failed = 0;
  for (MDL* m = models; m; m = m->next.get()) failed += !IBIS_CheckModelDc(*m);
  return failed;
}

// Checks the given corners against inclusive limits; corners without a value are skipped and do
// not fall back to typ. The message must take owner, corner, value, low and high in that order.
// The factor changes the printed numbers alone: 2e-9 F against 1e-9 with 1e12 prints 2000 and
// 1000.
int IBIS_CheckRange(const RNG* range, const char* message, double low, double high, const char* owner, double factor) {
  if (!range) return 1;
  int result = 1;
  for (int corner : kCorners) {
    double value = 0.0;
    if (!GetRangeCornerValue(range, corner, value)) continue;
    if (value < low || value > high) {
      IBIS_Warning(message, owner, IbisCornerName(corner), value * factor, low * factor, high * factor);
      result = 0;
    }
  }
  return result;
}

// Compares the time part of each given dV/dt corner with limit, in seconds, and prints
// nanoseconds. The limit of 1e-3 passed by the callers therefore appears as 1.000e+06.
int IBIS_CheckRamp(const RAMPDVDT* ramp, const char* edge, double limit, const char* owner, const char* ownerKind) {
  if (!ramp) return 1;
  int result = 1;
  const struct {
    int corner, state;
    double dt;
  } corners[3] = {{kCornerTyp, ramp->typState, ramp->typDt},
                  {kCornerMin, ramp->minState, ramp->minDt},
                  {kCornerMax, ramp->maxState, ramp->maxDt}};
  for (const auto& c : corners) {
    if (c.state != kValueGiven || !(c.dt > limit)) continue;
    IBIS_Warning("%s '%s': %s %s Ramptime %5.3ensec unusually large ( > %5.3ensec )", ownerKind, owner,
                 IbisCornerName(c.corner), edge, c.dt * 1e9, limit * 1e9);
    result = 0;
  }
  return result;
}

// Counts models whose C_comp or ramp times are out of range. The warnings about missing Pullup and
// Pulldown tables depend on the model type and do not add to the count.
int IBIS_CheckModelsAc(MDL* models) {
  int failed = 0;
  for (MDL* m = models; m; m = m->next.get()) {
    int ok = IBIS_CheckRange(m->cCompRange.get(),
                             "Model '%s': C_comp %s value %gpF out of expected range (%gpF, %gpF)  ", 0, 1e-9,
                             m->name.c_str(), 1e12);
    if (m->ramp) {
      ok &= IBIS_CheckRamp(m->ramp->dvdtR.get(), "Rising", 1e-3, m->name.c_str(), "Model");
      ok &= IBIS_CheckRamp(m->ramp->dvdtF.get(), "Falling", 1e-3, m->name.c_str(), "Model");
    }
    const int t = m->modelType;
    const char* name = m->name.c_str();
    if (t == kModelOutput || t == kModelIO || t == kModel3State || t == kModelOutputECL || t == kModelIOECL ||
        t == kModel3StateECL) {
      if (!m->pullup)
        IBIS_Warning("[Model] %s has no description of the buffer's high state\n         DC drive characteristics (no [Pullup] table).  This warning\n         can be silenced by using an open drain Model_type or by\n         adding a [Pullup] table.", name);
      if (!m->pulldown)
        IBIS_Warning("[Model] %s has no description of the buffer's low state DC\n         drive characteristics (no [Pulldown] table).  This warning\n         can be silenced by using an open source Model_type or by\n         adding a [Pulldown] table.", name);
    } else if (t == kModelOpenDrain || t == kModelIOOpenDrain || t == kModelOpenSink || t == kModelIOOpenSink) {
      if (!m->pulldown)
        IBIS_Warning("[Model] %s has no description of the buffer's low state DC\n         drive characteristics (no [Pulldown] table).  This warning\n         can be silenced by changing the Model_type or by adding a\n         [Pulldown] table.", name);
    } else if (t == kModelOpenSource || t == kModelIOOpenSource) {
      if (!m->pullup)
        IBIS_Warning("[Model] %s has no description of the buffer's high state\n         DC drive characteristics (no [Pullup] table).  This warning\n         can be silenced by changing the Model_type or by adding a\n         [Pullup] table.", name);
    }
    failed += !ok;
  }
  return failed;
}

// Combines the range limits with a separate min and max comparison, since both corners can lie
// within the limits and still be swapped.
int IBIS_CheckPackageRlc(const PKG& package, const char* component) {
  int ok = IBIS_CheckRange(package.rPkg.get(), "CMPT '%s': Rpkg %s value %g Ohms not within expected range (%g Ohms, %g Ohms)",
                           0, 50, component, 1);
  ok &= IBIS_CheckRange(package.lPkg.get(), "CMPT '%s': Lpkg %s value %gnH not within expected range (%gnH, %gnH)", 0, 1e-6,
                        component, 1e9);
  ok &= IBIS_CheckRange(package.cPkg.get(), "CMPT '%s': Cpkg %s value %gpF not within expected range (%gpF, %gpF)", 0, 1e-9,
                        component, 1e12);
  const struct {
    const RNG* range;
    const char* text;
  } parts[3] = {{package.rPkg.get(), "CMPT '%s': Rpkg Max value < Min value"},
                {package.lPkg.get(), "CMPT '%s': Lpkg Max value < Min value"},
                {package.cPkg.get(), "CMPT '%s': Cpkg Max value < Min value"}};
  for (const auto& part : parts) {
    const RNG* r = part.range;
    // Both corners must be given; otherwise max or min would hold no value to compare.
    if (r && r->minState == kValueGiven && r->maxState == kValueGiven && r->max < r->min) {
      IBIS_Warning(part.text, component);
      ok = 0;
    }
  }
  return ok;
}

// Applies the upper limits of the package check to a single pin, for each value that is given.
// There is no lower limit here.
int IBIS_CheckPinRlc(const PIN& pin, const char* component) {
  int ok = 1;
  if (pin.rPinState == kValueGiven && pin.rPin > 50) {
    IBIS_Warning("CMPT '%s', Pin '%s': Pin Resistance %g Ohms greater than %g Ohms", component, pin.pinName.c_str(),
                 pin.rPin, 50.0);
    ok = 0;
  }
  if (pin.lPinState == kValueGiven && pin.lPin > 1e-6) {
    IBIS_Warning("CMPT '%s', Pin '%s': Pin Inductance %gnH greater than %gnH", component, pin.pinName.c_str(),
                 pin.lPin * 1e9, 1000.0);
    ok = 0;
  }
  if (pin.cPinState == kValueGiven && pin.cPin > 1e-9) {
    IBIS_Warning("CMPT '%s', Pin '%s': Pin Capacitance %gpF greater than %gpF", component, pin.pinName.c_str(),
                 pin.cPin * 1e12, 1000.0);
    ok = 0;
  }
  return ok;
}

// A component counts once in the result, however many of its pins or package values are out of
// range.
int IBIS_CheckComponentsRlc(CMPNT* components) {
  int failed = 0;
  for (CMPNT* c = components; c; c = c->next.get()) {
    int ok = 1;
    if (c->package) ok &= IBIS_CheckPackageRlc(*c->package, c->name.c_str());
    for (const PIN* p = c->pins.get(); p; p = p->next.get()) ok &= IBIS_CheckPinRlc(*p, c->name.c_str());
    failed += !ok;
  }
  return failed;
}

void IBIS_CheckSubmodels(SUBMDL* submodels) {
  for (SUBMDL* s = submodels; s; s = s->next.get()) {
    if (!s->ramp) continue;
    IBIS_CheckRamp(s->ramp->dvdtR.get(), "Rising", 1e-3, s->name.c_str(), "Sub Model");
    IBIS_CheckRamp(s->ramp->dvdtF.get(), "Falling", 1e-3, s->name.c_str(), "Sub Model");
  }
}

// Runs without a result, as the findings are in the log. A missing component list is an error but
// does not stop the remaining checks. MDL_CheckAddSubmodels is outside the conditions, so it is
// called even when the model or submodel list is null.
void IBIS_CheckAfterParse() {
  IBIS* root = IBIS_GetCurrent();
  if (!root) return;
  if (root->models) {
    IBIS_CheckModelsDc(root->models.get());
    IBIS_CheckModelsAc(root->models.get());
    DRVSH_CheckModels(root->models.get());
  }
  if (root->components) {
    IBIS_CheckComponentsRlc(root->components.get());
    CMPNT_CheckAll(root->components.get());
  } else {
    IBIS_Error("Required keyword 'Component' not found.");
  }
  if (root->packageModels) PKGMDL_CheckDuplicates(root->packageModels.get());
  if (root->modelSelectors) MSEL_CheckAfterParse(root->modelSelectors.get());
  if (root->submodels) {
    MDL_CheckUnreferencedSubmodels(root->models.get(), root->submodels.get());
    IBIS_CheckSubmodels(root->submodels.get());
  }
  MDL_CheckAddSubmodels(root->models.get(), root->submodels.get());
  // Stops after the first unreferenced model, as the message announces, so a library file with
  // many unused models gives one warning.
  for (MDL* m = root->models.get(); m; m = m->next.get()) {
    if (m->referenced) continue;
    IBIS_Warning("Model %s not referenced in any [Pin], [Model Selector], [Driver Schedule] or [Series Pin Mapping] sections.\n No more warnings will be generated for un-referenced models",
                 m->name.c_str());
    break;
  }
}

}  // namespace qv::ibis
