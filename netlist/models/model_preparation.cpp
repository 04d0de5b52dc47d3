/*
 * Rewrites the working values of MOSFET, bipolar and JFET instances in place, in steps that each
 * walk the instance list of one type. The steps hand results to each other through the value
 * slots, so the meaning and unit of a slot depend on how far the update has come: the oxide slot,
 * for example, starts as a thickness and ends as a capacitance per area. Restoring the user's
 * numbers must therefore come first, deriving missing values next, and converting units last.
 * Faulty MOSFET values are reported and replaced, so the remaining models are still prepared.
 */
#include "netlist/models/model_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include "core/report_message.h"

namespace qv {

namespace {

constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kCharge = 1.6021918e-19;
constexpr double kIntrinsicDensity = 1.45e16;     // per cubic metre
constexpr double kOxidePermittivity = 3.45314379969e-11;

bool Given(double value) { return !IsNotGiven(value); }

double& Slot(ModelInstance& instance, int index) {
  return instance.working.values[static_cast<std::size_t>(index)];
}

// The square root for model values: 0.001 for 0, and 0.001 with a warning (once per
// model) for a negative value.
double ModelSqrt(double value, int row) {
  // A NaN fails both comparisons and yields 0.001 without a warning. A value of -4 also yields
  // 0.001, but warns unless this row already has a warning of kind 3.
  if (value > 0) return std::sqrt(value);
  if (value < 0) {
    bool warned = false;
    for (const ModelWarning& w : Models().g_modelWarnings)
      warned = warned || (w.kind == 3 && w.row == row);
    if (!warned) AddModelWarning(3, "sqrt", row, -1, value);
  }
  return 0.001;
}

// Resistances below the RMIN option, negative ones included, count as RMIN: with a floor of 0.001,
// 0.0001 gives 1000. The callers leave out zero, which stays 0.
double Conductance(double resistance) { return 1.0 / std::max(resistance, Models().optionRmin); }

// Skips instances whose array is shorter than the type's slot count, because the functions passed
// in index the slots unchecked, derived ones included.
template <typename Function>
void ForEachInstance(ModelDocument& doc, int type, Function function) {
  if (type < 0 || type >= kModelStatementTypes) return;
  for (auto& node : doc.instanceLists[static_cast<std::size_t>(type)]) {
    const ModelTypeEntry& row = ModelTypeTable[type];
    if (node->working.values.size() < static_cast<std::size_t>(row.slotCount)) continue;
    function(*node);
  }
}

}  // namespace

void BeginModelUpdate(ModelDocument& doc, int type) {
  if (type < 0 || type >= kModelStatementTypes) return;
  // Only the named parameters are kept and restored; slots after them hold whatever the last
  // update left until a step writes them again.
  std::size_t named = static_cast<std::size_t>(ModelTypeTable[type].namedCount);
  // The last block kept for the copies of each shared instance: the next copy with the
  // same values takes it instead of a block of its own.
  std::unordered_map<const ModelInstance*, std::shared_ptr<std::vector<double>>> lastKept;
  for (auto& node : doc.instanceLists[static_cast<std::size_t>(type)]) {
    ModelInstance& m = *node;
    if (m.working.values.size() < named) continue;
    if (m.prepared && m.userValues && m.userValues->size() == named) {
      std::copy(m.userValues->begin(), m.userValues->end(), m.working.values.begin());
      continue;
    }
    const double* user = m.working.values.data();
    const ModelInstance* family = m.sourceInstance ? m.sourceInstance : &m;
    std::shared_ptr<std::vector<double>>& last = lastKept[family];
    // Compared bit for bit: -0 and 0 (or two NaNs) must each restore as they were.
    if (last && std::memcmp(last->data(), user, named * sizeof(double)) == 0) {
      // Only the latest block of a family is compared, so values A, A, B, A make three blocks. A
      // block can belong to several instances, and writing into it for one would change the
      // others.
      m.userValues = last;
    } else {
      m.userValues = std::make_shared<std::vector<double>>(user, user + named);
      last = m.userValues;
    }
    m.prepared = true;
  }
}

MessageId PrepareMosfetModelTemperature(ModelDocument& doc, int type, double runTemperature) {
  MessageId result = kMsgOk;
  const double t = runTemperature + 273.15;
  const double eg = 1.16 - 0.000702 * t * t / (t + 1108.0);
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    const double p = type == kModelPmos ? -1.0 : 1.0;
    Slot(m, kMosPolarity) = p;
    double nsub = Given(Slot(m, kMosNsub)) ? Slot(m, kMosNsub) * 1e6 : 0.0;
    // A thickness of 0 counts as missing: levels 2 and 3 then take 1e-7, while level 1 skips the
    // oxide block and gets its defaults at the end.
    if (Given(Slot(m, kMosTox)) && Slot(m, kMosTox) == 0) Slot(m, kMosTox) = NotGivenValue;
    double& level = Slot(m, kMosLevel);
    if (!Given(level) || level == 0) level = 1;
    level = std::trunc(level);
    if (!Given(Slot(m, kMosTox)) && (level == 2 || level == 3)) Slot(m, kMosTox) = 1e-7;

    if (Given(Slot(m, kMosTox))) {
      if (!(Slot(m, kMosTox) > 0)) {
        ReportMessage("E", 13662);
        Slot(m, kMosTox) = 1;
        Models().runErrorFlag = true;
        result = kMsgAlreadyReported;
      }
      const double cox = kOxidePermittivity / Slot(m, kMosTox);
      if (!Given(Slot(m, kMosKp)))
        Slot(m, kMosKp) = (Given(Slot(m, kMosUo)) ? Slot(m, kMosUo) : 600.0) * cox * 1e-4;
      if (Given(Slot(m, kMosNsub))) {
        // Doping at or below the intrinsic density would make the logarithm for PHI zero or
        // negative. An explicit 0 is exempt and simply skips the derivation.
        if (nsub <= kIntrinsicDensity && Slot(m, kMosNsub) != 0) {
          ReportMessage("E", 13661);
          Slot(m, kMosNsub) = 0;
          Models().runErrorFlag = true;
          result = kMsgAlreadyReported;
        } else if (nsub > kIntrinsicDensity) {
          if (!Given(Slot(m, kMosTMeasured))) Slot(m, kMosTMeasured) = Models().optionTnom;
          const double vt = kBoltzmann * (Slot(m, kMosTMeasured) + 273.15) / kCharge;
          // For NSUB 1e15 per cubic centimetre at 27 degrees, vt is 0.02586 and the logarithm
          // 11.14, which gives PHI 0.576. The floor of 0.1 applies to doping just above intrinsic.
          if (!Given(Slot(m, kMosPhi)))
            Slot(m, kMosPhi) = std::max(2.0 * vt * std::log(nsub / kIntrinsicDensity), 0.1);
          if (!Given(Slot(m, kMosTpg))) Slot(m, kMosTpg) = 1;
          const double tpg = Slot(m, kMosTpg);
          const double workFunction = tpg == 0 ? 3.2 : 3.25 + eg / 2.0 - tpg * p * eg / 2.0;
          if (!Given(Slot(m, kMosGamma))) Slot(m, kMosGamma) = std::sqrt(3.3195592080504964e-29 * nsub) / cox;
          const double phi = Slot(m, kMosPhi);
          const double gamma = Slot(m, kMosGamma);
          // A missing VTO is built from the flat-band voltage; a given one is kept and the flat
          // band is worked back from it. N-channel VTO 1, PHI 0.6 and GAMMA 0.5 give 1 - (0.387 +
          // 0.6) = 0.013.
          if (!Given(Slot(m, kMosVto))) {
            if (!Given(Slot(m, kMosNss))) Slot(m, kMosNss) = 0;
            Slot(m, kMosFlatBand) =
                workFunction - (eg / 2.0 + p * phi / 2.0 + 3.25) - Slot(m, kMosNss) * 1.6021918e-15 / cox;
            Slot(m, kMosVto) = (ModelSqrt(phi, m.row) * gamma + phi) * p + Slot(m, kMosFlatBand);
          } else {
            Slot(m, kMosFlatBand) = Slot(m, kMosVto) - (std::sqrt(std::max(phi, 0.0)) * gamma + phi) * p;
          }
          Slot(m, kMosDepletionCoefficient) = std::sqrt(2.0718862798139998e-10 / (nsub * kCharge));
        }
      }
    }
    if (level == 3) {
      if (!Given(Slot(m, kMosKappa)) || Slot(m, kMosKappa) == 0) Slot(m, kMosKappa) = 0.2;
      // Cleared because PrepareMosfetResistances later fills these slots with other level-3
      // quantities.
      Slot(m, kMosLambda) = 0;
      Slot(m, kMosUcrit) = 0;
      Slot(m, kMosUexp) = 0;
      if (!Given(Slot(m, kMosUtra)) || Slot(m, kMosUtra) == 0) Slot(m, kMosUtra) = 0.2;
    }
    // Must come after the derivations: a default set earlier would count as given and keep KP,
    // PHI, GAMMA or VTO from being computed.
    const struct {
      int slot;
      double value;
    } kStillMissing[] = {{kMosGamma, 0}, {kMosTox, 0},   {kMosKp, 2e-5}, {kMosVto, 0},
                         {kMosPhi, 0.6}, {kMosUo, 600}, {kMosNsub, 0},  {kMosTpg, 1}};
    for (const auto& d : kStillMissing)
      if (!Given(Slot(m, d.slot))) Slot(m, d.slot) = d.value;
  });
  return result;
}

void PrepareMosfetModels(ModelDocument& doc, int type) {
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    Slot(m, kMosAf) = std::max(Slot(m, kMosAf), 0.1);
    Slot(m, kMosFc) = std::min(Slot(m, kMosFc), 0.95);
    // The constant expects NSUB per cubic centimetre, so this has to run before
    // PrepareMosfetResistances scales it. NSUB 1e15 and PB 0.8 give CJ of about 1.02e-4.
    if (Slot(m, kMosNsub) > 0 && !(Slot(m, kMosCbs) > 0) && !(Slot(m, kMosCj) > 0) && Slot(m, kMosPb) > 0)
      Slot(m, kMosCj) = std::sqrt(Slot(m, kMosNsub) * 1.6597796040252483e-23 / (2.0 * Slot(m, kMosPb)));
    if (Slot(m, kMosLevel) != 2) Slot(m, kMosXqc) = 1;
  });
}

void PrepareMosfetResistances(ModelDocument& doc, int type) {
  const bool keep = doc.keepResistances;
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    if (!keep) {
      for (int slot : {kMosRds, kMosRg, kMosRd, kMosRs, kMosRb, kMosRsh})
        if (Slot(m, slot) != 0) Slot(m, slot) = Conductance(Slot(m, slot));
    }
    if (Slot(m, kMosNeff) == 0) Slot(m, kMosNeff) = 1;
    Slot(m, kMosNsub) *= 1e6;
    Slot(m, kMosNss) *= 1e4;
    Slot(m, kMosNfs) *= 1e4;
    // From here on the slot holds capacitance per area, 1e-7 becoming 3.453e-4. A second pass
    // without a restore would turn it back into a thickness.
    if (Slot(m, kMosTox) != 0) Slot(m, kMosTox) = kOxidePermittivity / Slot(m, kMosTox);
    const double cox = Slot(m, kMosTox);
    Slot(m, kMosUo) *= 1e-4;
    const double level = Slot(m, kMosLevel);
    if (level == 2 && (!Given(Slot(m, kMosUcrit)) || Slot(m, kMosUcrit) == 0)) Slot(m, kMosUcrit) = 1e4;
    if (level != 3) {
      Slot(m, kMosUcrit) *= 100;
    } else if (cox != 0) {
      // The level-3 load reads its own values from these slots.
      Slot(m, kMosDelta) = Slot(m, kMosDelta) * 1.627255678934287e-10 / cox;
      Slot(m, kMosUcrit) = Slot(m, kMosTheta);
      Slot(m, kMosUexp) = Slot(m, kMosEta) * 8.15e-22 / cox;
      Slot(m, kMosUtra) = Slot(m, kMosKappa);
      // NSUB is already per cubic metre at this point, as the formula needs.
      if (Slot(m, kMosNsub) > 0) Slot(m, kMosLambda) = 2.0718862798139998e-10 / (Slot(m, kMosNsub) * kCharge);
    }
    double fc = Slot(m, kMosFc) * Slot(m, kMosPb);
    Slot(m, kMosFc) = fc >= 1 ? 0.999 : fc;
    const double p = Slot(m, kMosPolarity) != 0 ? Slot(m, kMosPolarity) : (type == kModelPmos ? -1.0 : 1.0);
    // Replaces the flat band of the temperature step with one that leaves PHI in: VTO 1, GAMMA 0.5
    // and PHI 0.6 now give 0.613 for an n-channel model.
    Slot(m, kMosFlatBand) = Slot(m, kMosVto) - p * Slot(m, kMosGamma) * ModelSqrt(Slot(m, kMosPhi), m.row);
    if (cox != 0 && level != 3) Slot(m, kMosUcrit) = Slot(m, kMosUcrit) / cox * 1.0359431399069999e-10;
    if (!(Slot(m, kMosIs) > 0)) Slot(m, kMosIs) = 1e-14;
  });
}

void PrepareBjtModels(ModelDocument& doc, int type) {
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    if (!Given(Slot(m, kBjtTMeasured))) Slot(m, kBjtTMeasured) = Models().optionTnom;
    // An exponent of 1 would make the usual junction charge formula divide by 1 - m = 0, so values
    // next to 1 move to 0.999.
    for (int slot : {kBjtMje, kBjtMjc, kBjtMjs})
      if (Slot(m, slot) > 0.999 && Slot(m, slot) < 1.001) Slot(m, slot) = 0.999;
    Slot(m, kBjtXcjc) = std::min(Slot(m, kBjtXcjc), 1.0);
    Slot(m, kBjtAf) = std::max(Slot(m, kBjtAf), 0.1);
    Slot(m, kBjtFc) = std::min(Slot(m, kBjtFc), 0.95);
    if (Slot(m, kBjtRbm) == 0 || Slot(m, kBjtRbm) > Slot(m, kBjtRb)) Slot(m, kBjtRbm) = Slot(m, kBjtRb);
  });
}

void PrepareBjtModelScaling(ModelDocument& doc, int type) {
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    // A value of 1 or more is taken as a multiple of IS, a smaller one as a current: 1000 with IS
    // 1e-16 becomes 1e-13.
    if (Slot(m, kBjtIse) >= 1) Slot(m, kBjtIse) *= Slot(m, kBjtIs);
    if (Slot(m, kBjtIsc) >= 1) Slot(m, kBjtIsc) *= Slot(m, kBjtIs);
  });
}

void PrepareBjtResistances(ModelDocument& doc, int type) {
  const bool keep = doc.keepResistances;
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    for (int slot : {kBjtVaf, kBjtVar, kBjtIkf, kBjtIkr})
      if (Slot(m, slot) != 0) Slot(m, slot) = 1.0 / Slot(m, slot);
    if (!keep) {
      for (int slot : {kBjtRe, kBjtRc})
        if (Slot(m, slot) != 0) Slot(m, slot) = Conductance(Slot(m, slot));
    }
    if (Slot(m, kBjtVtf) != 0) Slot(m, kBjtVtf) = 0.6944444444444444 / Slot(m, kBjtVtf);
    // Turns the phase in degrees into radians times TF: 30 degrees with TF 1e-9 gives 5.24e-10.
    Slot(m, kBjtPtf) = Slot(m, kBjtTf) == 0 ? 0.0 : Slot(m, kBjtTf) * Slot(m, kBjtPtf) * std::numbers::pi / 180.0;
    if (Slot(m, kBjtDerivedItf) != 0) Slot(m, kBjtDerivedItf) = 0.6944444444444444 / Slot(m, kBjtDerivedItf);
    // Copied first because the emitter call is passed the FC slot among its positions; the
    // collector call needs the original coefficient.
    const double fc = Slot(m, kBjtFc);
    static constexpr int kEmitter[4] = {kBjtFc, 58, 59, 60};
    static constexpr int kCollector[4] = {61, 62, 63, 64};
    double* values = m.working.values.data();
    JunctionCapCoefficients(fc, Slot(m, kBjtVje), Slot(m, kBjtMje), values, kEmitter);
    JunctionCapCoefficients(fc, Slot(m, kBjtVjc), Slot(m, kBjtMjc), values, kCollector);
  });
}

void PrepareJfetModels(ModelDocument& doc, int type) {
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    if (!Given(Slot(m, kJfetTMeasured))) Slot(m, kJfetTMeasured) = Models().optionTnom;
    Slot(m, kJfetAf) = std::max(Slot(m, kJfetAf), 0.1);
    Slot(m, kJfetFc) = std::min(Slot(m, kJfetFc), 0.95);
  });
}

void PrepareJfetResistances(ModelDocument& doc, int type) {
  const bool keep = doc.keepResistances;
  ForEachInstance(doc, type, [&](ModelInstance& m) {
    if (!keep) {
      for (int slot : {kJfetRd, kJfetRs})
        if (Slot(m, slot) != 0) Slot(m, slot) = Conductance(Slot(m, slot));
    }
    static constexpr int kPositions[4] = {kJfetFc, 22, 23, 24};
    JunctionCapCoefficients(Slot(m, kJfetFc), Slot(m, kJfetPb), 0.5, m.working.values.data(), kPositions);
  });
}

MessageId PrepareOtherModelTypes(ModelDocument& doc, double runTemperature) {
  static constexpr int kTypes[] = {kModelNpn, kModelPnp, kModelLpnp, kModelNjf, kModelPjf, kModelNmos, kModelPmos};
  for (int type : kTypes) BeginModelUpdate(doc, type);
  MessageId result = PrepareMosfetModelTemperature(doc, kModelNmos, runTemperature);
  // Runs even when the n-channel pass reported an error, so that faulty p-channel models are
  // reported in the same update.
  MessageId second = PrepareMosfetModelTemperature(doc, kModelPmos, runTemperature);
  if (result == kMsgOk) result = second;
  for (int type : {kModelNpn, kModelPnp, kModelLpnp}) PrepareBjtModels(doc, type);
  for (int type : {kModelNjf, kModelPjf}) PrepareJfetModels(doc, type);
  for (int type : {kModelNmos, kModelPmos}) PrepareMosfetModels(doc, type);
  for (int type : {kModelNpn, kModelPnp, kModelLpnp}) PrepareBjtModelScaling(doc, type);
  for (int type : {kModelNpn, kModelPnp, kModelLpnp}) PrepareBjtResistances(doc, type);
  for (int type : {kModelNjf, kModelPjf}) PrepareJfetResistances(doc, type);
  for (int type : {kModelNmos, kModelPmos}) PrepareMosfetResistances(doc, type);
  return result;
}

}  // namespace qv
