// Preparation of a parsed IBIS file for its SPICE models (see ibis_spice_prepare.h).
#include "translate/ibis_spice_prepare.h"

#include <algorithm>
#include <new>

#include "core/text_utils.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_table_math.h"

namespace qv::ibis {
namespace {

// Fills the gaps in parsed IBIS data and then lists the pin and model pairs to translate.
// PrepareIbisModels flags drivers, builds ramp waveforms for drivers that have none and links
// selector entries; the linking must precede AddPinListRows, which reads the links for its type
// names. NormalizeModelTables completes time columns and NA values in place, relying on the rows'
// prev and next links. Corner values pass through small accessors, where a corner other than min
// or max means typical. Name lookups run in file order, so the earliest of several equal names
// wins.
template <class T>
std::vector<T*> InFileOrder(T* newestFirst) {
  std::vector<T*> all;
  for (T* r = newestFirst; r; r = r->next.get()) all.push_back(r);
  std::reverse(all.begin(), all.end());
  return all;
}

void SetCornerX(RNGP& p, int corner, double x) {
  if (corner == kCornerMin) {
    p.xMinCorner = x;
    p.xMinCornerState = kValueGiven;
  } else if (corner == kCornerMax) {
    p.xMaxCorner = x;
    p.xMaxCornerState = kValueGiven;
  } else {
    p.x = x;
    p.xState = kValueGiven;
  }
}

// Takes the state from the caller, unlike SetCornerX, so a corner without ramp data can be stored
// as NA.
void SetCornerY(RNGP& p, int corner, double y, int state) {
  if (corner == kCornerMin) {
    p.min = y;
    p.minState = state;
  } else if (corner == kCornerMax) {
    p.max = y;
    p.maxState = state;
  } else {
    p.typ = y;
    p.typState = state;
  }
}

// A ramp's dV and dt for a corner; false when the corner has no value.
bool RampCorner(const RAMPDVDT* r, int corner, double& dv, double& dt) {
  // On false, dv and dt stay untouched, so callers must initialise them.
  if (!r) return false;
  if (corner == kCornerMin && r->minState == kValueGiven) dv = r->minDv, dt = r->minDt;
  else if (corner == kCornerMax && r->maxState == kValueGiven) dv = r->maxDv, dt = r->maxDt;
  else if (corner == kCornerTyp && r->typState == kValueGiven) dv = r->typDv, dt = r->typDt;
  else return false;
  return true;
}

// Links the row both ways; NormalizeIbisTable needs prev to find the left neighbour of an NA
// value.
void AppendRow(IbisTable& table, RNGP* row) {
  row->prev = table.last;
  if (table.last) table.last->next = row;
  else table.first = row;
  table.last = row;
  ++table.count;
}

// One rising and one falling waveform of 100 points each from the model's [Ramp]; the
// ramp spans 20 % to 80 % of the swing, so 5/3 of it is the whole edge. Both edges are
// given the larger swing at their own slope. False when memory ran out.
bool SynthesiseRampWaveforms(MDL& m) {
  const RAMP& ramp = *m.ramp;
  auto rising = std::unique_ptr<WVFRM>(new (std::nothrow) WVFRM);
  auto falling = std::unique_ptr<WVFRM>(new (std::nothrow) WVFRM);
  if (!rising || !falling) return false;
  const double rLoad = ramp.rLoadGiven ? ramp.rLoad : 50.0;
  rising->rFixture = std::make_unique<double>(rLoad);
  falling->rFixture = std::make_unique<double>(rLoad);
  RNGP* riseRows[100];
  RNGP* fallRows[100];
  for (int k = 0; k < 100; ++k) {
    riseRows[k] = new (std::nothrow) RNGP;
    fallRows[k] = new (std::nothrow) RNGP;
    if (!riseRows[k] || !fallRows[k]) {
      for (int j = 0; j <= k; ++j) delete riseRows[j], delete fallRows[j];
      return false;
    }
    AppendRow(rising->rows, riseRows[k]);
    AppendRow(falling->rows, fallRows[k]);
  }
  for (int corner : {kCornerTyp, kCornerMin, kCornerMax}) {
    double dvR = 0, dtR = 0, dvF = 0, dtF = 0;
    const bool hasR = RampCorner(ramp.dvdtR.get(), corner, dvR, dtR);
    const bool hasF = RampCorner(ramp.dvdtF.get(), corner, dvF, dtF);
    dvR *= 5.0 / 3.0, dtR *= 5.0 / 3.0, dvF *= 5.0 / 3.0, dtF *= 5.0 / 3.0;
    // A missing edge counts as 0 here, so the edge that is present sets the swing.
    const double swing = std::max(dvR, dvF);
    // The time must be stretched before dvF is overwritten, or the slope would change. With scaled
    // edges of 2.0 V rising and 1.5 V in 0.6 ns falling, dtF becomes 0.6 * 2.0 / 1.5 = 0.8 ns and
    // dvF 2.0 V, still 2.5 V/ns.
    if (dtF != 0 && dvF != 0) dtF = dtF * swing / dvF, dvF = swing;
    if (dtR != 0 && dvR != 0) dtR = dtR * swing / dvR, dvR = swing;
    for (int k = 0; k < 100; ++k) {
      // Times are marked given even for a corner without a ramp, so NormalizeIbisTable does not
      // copy the typical times over them.
      SetCornerX(*riseRows[k], corner, k * dtR / 100.0);
      SetCornerY(*riseRows[k], corner, k * dvR / 100.0, hasR ? kValueGiven : kValueNA);
      SetCornerX(*fallRows[k], corner, k * dtF / 100.0);
      // With both edges at a 2.0 V swing, the falling samples run from 1.98 V at k = 0 down to 0
      // at k = 99, while the rising ones run from 0 up to 1.98 V.
      SetCornerY(*fallRows[k], corner, dvR - (k + 1) * dvF / 100.0, hasF ? kValueGiven : kValueNA);
    }
  }
  m.risingWaveforms.first = std::move(rising);
  m.risingWaveforms.last = m.risingWaveforms.first.get();
  m.risingWaveforms.count = 1;
  m.fallingWaveforms.first = std::move(falling);
  m.fallingWaveforms.last = m.fallingWaveforms.first.get();
  m.fallingWaveforms.count = 1;
  return true;
}

// Straight line through a and b at x. Two rows at the same x return a's value, which avoids a
// division by zero.
double InterpolateCorner(const RNGP& a, const RNGP& b, int corner, double x) {
  const double xa = CornerX(a, corner), xb = CornerX(b, corner);
  const double ya = CornerY(a, corner), yb = CornerY(b, corner);
  if (xb == xa) return ya;
  return ya + (yb - ya) * (x - xa) / (xb - xa);
}

}  // namespace

// Types not listed count as non-drivers, so PrepareIbisModels neither builds waveforms for them
// nor marks their ramp as missing.
bool IsDriverModelType(int type) {
  switch (type) {
    case kModelOutput: case kModelIO: case kModel3State: case kModelIOOpenDrain: case kModelIOOpenSink:
    case kModelIOOpenSource: case kModelOutputECL: case kModelIOECL: case kModel3StateECL:
      return true;
    default:
      return false;
  }
}

double CornerX(const RNGP& p, int corner) {
  if (corner == kCornerMin) return p.xMinCorner;
  if (corner == kCornerMax) return p.xMaxCorner;
  return p.x;
}

std::vector<MDL*> ModelsInFileOrder(IBIS& root) { return InFileOrder(root.models.get()); }
std::vector<CMPNT*> ComponentsInFileOrder(IBIS& root) { return InFileOrder(root.components.get()); }

MDL* FindModelNoCase(IBIS& root, const std::string& name) {
  for (MDL* m : ModelsInFileOrder(root))
    if (EqualNoCase(m->name, name)) return m;
  return nullptr;
}

MSEL* FindSelectorNoCase(IBIS& root, const std::string& name) {
  for (MSEL* s : InFileOrder(root.modelSelectors.get()))
    if (EqualNoCase(s->name, name)) return s;
  return nullptr;
}

void PrepareIbisModels(IBIS& root) {
  bool memoryLeft = true;
  for (MDL* m : ModelsInFileOrder(root)) {
    m->isDriver = IsDriverModelType(m->modelType) ? 1 : 0;
    // One waveform of either direction is enough to skip the ramp.
    if (!m->isDriver || m->risingWaveforms || m->fallingWaveforms) continue;
    if (!m->ramp) {
      m->incomplete = 1;
      m->missingRamp = 1;
    } else if (memoryLeft) {
      // After a failed allocation no further synthesis is tried, but later models still get their
      // driver flag and missing-ramp mark.
      memoryLeft = SynthesiseRampWaveforms(*m);
    }
  }
  // An entry whose name matches no model gets a null link, which AddPinListRows turns into an
  // empty type name.
  for (MSEL* s = root.modelSelectors.get(); s; s = s->next.get())
    for (MSELMDL* e = s->entries.get(); e; e = e->next.get()) e->linkedModel = FindModelNoCase(root, e->modelName);
}

void NormalizeIbisTable(RNGP* first) {
  // Copies the typical x to both corners, stopping at the first row that has its own minimum x.
  // This must come first, because the interpolation below reads the corner x values.
  for (RNGP* p = first; p && p->xMinCornerState != kValueGiven; p = p->next) {
    p->xMinCorner = p->xMaxCorner = p->x;
    p->xMinCornerState = p->xMaxCornerState = p->xState;
  }
  if (!first) return;
  // Starts at the second row because a gap needs a left neighbour. A filled value becomes the left
  // anchor of the next gap: for x = 0, 1, 2, 3 and y = 0, NA, NA, 3, row two gets 1 from 0 and 3,
  // then row three gets 2 from 1 and 3. NA values at the start or end of a column have no given
  // value on one side and stay NA.
  for (RNGP* p = first->next; p; p = p->next) {
    for (int corner : {kCornerTyp, kCornerMin, kCornerMax}) {
      if (CornerState(*p, corner) != kValueNA) continue;
      RNGP* after = p;
      while (after && CornerState(*after, corner) == kValueNA) after = after->next;
      if (!after || CornerState(*after, corner) != kValueGiven || CornerState(*p->prev, corner) != kValueGiven) continue;
      SetCornerY(*p, corner, InterpolateCorner(*p->prev, *after, corner, CornerX(*p, corner)), kValueGiven);
    }
  }
}

void NormalizeModelTables(IBIS& root) {
  for (MDL* m : ModelsInFileOrder(root)) {
    int n = 0;
    // At most the first two waveforms in each direction are completed; further ones keep their
    // gaps.
    for (WVFRM* w = m->risingWaveforms.get(); w && n < 2; w = w->next.get(), ++n) NormalizeIbisTable(w->rows.first);
    n = 0;
    for (WVFRM* w = m->fallingWaveforms.get(); w && n < 2; w = w->next.get(), ++n) NormalizeIbisTable(w->rows.first);
    for (IbisTable* t : {m->pulldown.get(), m->pullup.get(), m->gndClamp.get(), m->powerClamp.get()})
      if (t) NormalizeIbisTable(t->first);
  }
}

void AddPinListRows(IBIS& root, PIN& pin, std::vector<IbisPinRow>& rows) {
  // A selector takes precedence over a model of the same name, and one without entries adds no
  // rows.
  if (MSEL* selector = FindSelectorNoCase(root, pin.modelName)) {
    for (MSELMDL* e = selector->entries.get(); e; e = e->next.get()) {
      const char* type = e->linkedModel ? MDL_TypeNameOf(e->linkedModel->modelType) : nullptr;
      rows.push_back({&pin, pin.pinName, pin.signalName, e->modelName, type ? type : ""});
    }
    return;
  }
  // An unknown model still gets a row, with an empty type name.
  MDL* model = FindModelNoCase(root, pin.modelName);
  const char* type = model ? MDL_TypeNameOf(model->modelType) : nullptr;
  rows.push_back({&pin, pin.pinName, pin.signalName, pin.modelName, type ? type : ""});
}

// The rows point to the component's pins, so the component must outlive them.
std::vector<IbisPinRow> AllPinRows(IBIS& root, CMPNT& component) {
  std::vector<IbisPinRow> rows;
  for (PIN* p = component.pins.get(); p; p = p->next.get()) AddPinListRows(root, *p, rows);
  return rows;
}

}  // namespace qv::ibis
