// The BSIM3 model preparation of every temperature update: the polarity, the series
// resistances as conductances and the defaults that depend on other values of the model
// (TOX, U0 by the polarity, Cox, CF, UC, the overlap capacitances, the junction values of
// the gate edge). Each model is prepared once per update however many transistors use
// it; a value the model gives is never replaced, so preparing twice changes nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/bsim3_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim3.h"
#include "models/mosfet/bsim3_constants.h"

namespace qv {

namespace {

void PrepareModel(ModelInstance& model, bool keepResistances, double rmin) {
  double* v = model.working.values.data();
  auto given = [&](int slot) { return !IsNotGiven(v[slot]); };
  auto fill = [&](int slot, double value) {
    if (!given(slot)) v[slot] = value;
  };
  v[kB3Polarity] = model.type == kModelBsim3P ? -1.0 : 1.0;
  const bool nmos = v[kB3Polarity] == 1.0;
  if (!keepResistances)
    for (int slot : {kB3Rds, kB3Rg, kB3Rd, kB3Rs, kB3Rb, kB3Rsh})
      if (given(slot) && v[slot] != 0.0) v[slot] = 1.0 / std::max(v[slot], rmin);
  if (!given(kB3Tox) || v[kB3Tox] == 0.0) v[kB3Tox] = 1.5e-8;
  if (!given(kB3Is) || !(v[kB3Is] > 0.0)) v[kB3Is] = 1e-15;
  if (!given(kB3Js) || !(v[kB3Js] > 0.0)) v[kB3Js] = 1e-4;
  fill(kB3U0, nmos ? 0.067 : 0.025);
  const double tox = v[kB3Tox];
  const double cox = kOxidePermittivity / tox;
  v[kB3Cox] = cox;
  fill(kB3Toxm, tox);
  fill(kB3Cf, 2.0 * kOxidePermittivity / kPi * std::log(1.0 + 0.4e-6 / tox));
  const bool mobility3 = std::trunc(v[kB3Mobmod]) == 3.0;
  fill(kB3Uc, mobility3 ? -0.0465 : -4.65e-11);
  fill(kB3Uc1, mobility3 ? -0.056 : -5.6e-11);
  const bool dlcGiven = given(kB3Dlc);
  fill(kB3Dlc, v[kB3Lint]);
  fill(kB3Dwc, v[kB3Wint]);
  auto overlap = [&](int slot, int lengthSlot) {
    if (given(slot)) return;
    const double dlc = v[kB3Dlc];
    v[slot] = dlcGiven && dlc > 0.0 ? std::max(dlc * cox - v[lengthSlot], 0.0) : 0.6 * v[kB3Xj] * cox;
  };
  overlap(kB3Cgdo, kB3Cgdl);
  if (v[kB3N] != v[kB3Nj]) v[kB3N] = v[kB3Nj];
  fill(kB3Cgbo, 2.0 * v[kB3Dwc] * cox);
  fill(kB3Pbswg, v[kB3Pbsw]);
  fill(kB3Cjswg, v[kB3Cjsw]);
  fill(kB3Mjswg, v[kB3Mjsw]);
  overlap(kB3Cgso, kB3Cgsl);
  fill(kB3Noia, nmos ? 1e20 : 9.9e18);
  fill(kB3Noib, nmos ? 5e4 : 2.4e3);
  fill(kB3Noic, nmos ? -1.4e-12 : 1.4e-12);
  fill(kB3Dsub, v[kB3Drout]);
}

}  // namespace

void PrepareBsim3Models(bool keepResistances, double rmin) {
  std::vector<ModelInstance*> prepared;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (d->level != kBsim3Level || !d->header.model) continue;
    ModelInstance* model = d->header.model;
    if (model->working.values.size() <= static_cast<std::size_t>(kB3Vtm)) continue;
    if (std::find(prepared.begin(), prepared.end(), model) != prepared.end()) continue;
    prepared.push_back(model);
    PrepareModel(*model, keepResistances, rmin);
  }
}

}  // namespace qv
