// The BSIM4 model check of one instance: the unit conversion of doping parameters (at a
// temperature update), the polarity, the mode selectors with their warnings, VERSION and
// the parameter defaults, the instance's defaults and modes, and at build time its internal
// nodes and one report of the warnings collected for it.
#include <cstdio>
#include <string>

#include "core/report_message.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/bsim4_check.h"

namespace qv {

namespace {

// One mode selector of the model: where its value lives, the range it accepts and what replaces
// it. The check loop writes the fallback silently when the selector is not given, and with the
// warning when the given value is refused.
struct Selector {
  Bsim4Slot slot;
  int highest;  // accepted values 0 ... highest
  // The warning spells this number out as literal text, so the two must change together.
  double fallback;
  const char* warning;
};

// In the order of the check; BINUNIT and PARAMCHK follow MOBMOD, GEOMOD follows PERMOD.
constexpr Selector kSelectors[] = {
    {kB4Mobmod, 2, 0.0, "Warning: mobMod has been set to its default value: 0.\n"},
    {kB4Diomod, 2, 1.0, "Warning: dioMod has been set to its default value: 1.\n"},
    {kB4Capmod, 2, 2.0, "Warning: capMod has been set to its default value: 2.\n"},
    {kB4Rdsmod, 1, 0.0, "Warning: rdsMod has been set to its default value: 0.\n"},
    {kB4Rbodymod, 1, 0.0, "Warning: rbodyMod has been set to its default value: 0.\n"},
    {kB4Rgatemod, 3, 0.0, "Warning: rgateMod has been set to its default value: 0.\n"},
    {kB4Permod, 1, 1.0, "Warning: perMod has been set to its default value: 1.\n"},
    {kB4Fnoimod, 1, 1.0, "Warning: fnoiMod has been set to its default value: 1.\n"},
    {kB4Tnoimod, 1, 0.0, "Warning: tnoiMod has been set to its default value: 0.\n"},
    {kB4Trnqsmod, 1, 0.0, "Warning: trnqsMod has been set to its default value: 0.\n"},
    {kB4Acnqsmod, 1, 0.0, "Warning: acnqsMod has been set to its default value: 0.\n"},
    {kB4Igcmod, 1, 0.0, "Warning: igcMod has been set to its default value: 0.\n"},
    {kB4Igbmod, 1, 0.0, "Warning: igbMod has been set to its default value: 0.\n"},
    {kB4Tempmod, 1, 0.0, "Warning: tempMod has been set to its default value: 0.\n"},
};

// Compares exactly against the whole numbers, so with highest 2 the value 2 passes while 1.5, 3,
// -1 and NaN are refused.
bool Accepted(double value, int highest) {
  for (int k = 0; k <= highest; ++k)
    if (value == static_cast<double>(k)) return true;
  return false;
}

// Doping given in cm^-3 (above the threshold) becomes m^-3 / 1e6 units of the equations.
void ConvertDoping(ModelInstance& model, std::initializer_list<int> slots, double threshold) {
  // Each slot is judged by its own value, and one equal to the threshold stays. With 1e20, a given
  // 1.7e23 becomes 1.7e17, which lies below the threshold and is left alone if the conversion runs
  // again.
  for (int slot : slots)
    if (model.given[slot] && model.working.values[slot] > threshold) model.working.values[slot] *= 1e-6;
}

void ConvertUnits(ModelInstance& model) {
  ConvertDoping(model, {kB4Ndep, kB4Lndep, kB4Wndep, kB4Pndep}, 1e20);
  ConvertDoping(model, {kB4Ngate, kB4Lngate, kB4Wngate, kB4Pngate, kB4Nsd, kB4Lnsd, kB4Wnsd, kB4Pnsd}, 1e23);
  // The copy carries its given flag along, so the measured temperature counts as given exactly
  // when this branch has run.
  if (model.given[kB4Tnom]) {
    model.working.values[kB4TMeasured] = model.working.values[kB4Tnom];
    model.given[kB4TMeasured] = 1;
  }
  // The model type alone decides the sign here, replacing whatever the slot held. Marking it as
  // given keeps the +1 default in CheckBsim4Model from overwriting a P model's -1.
  model.working.values[kB4Polarity] = model.type == kModelBsim4P ? -1.0 : 1.0;
  model.given[kB4Polarity] = 1;
}

// The format must hold exactly one conversion, for a double. A line longer than 159 characters is
// cut, losing its final newline too.
void AppendFormatted(std::string& text, const char* format, double value) {
  char line[160];
  std::snprintf(line, sizeof line, format, value);
  text += line;
}

// An instance mode: the model's when not given; a given value outside 0 ... highest takes
// the model's with a warning.
void InstanceMode(std::int32_t* mode, bool given, int highest, double modelValue, const char* warning,
                  std::string& text) {
  if (!given) {
    *mode = static_cast<std::int32_t>(modelValue);
  } else if (*mode < 0 || *mode > highest) {
    *mode = static_cast<std::int32_t>(modelValue);
    // The model's value differs from model to model, so it is printed through the format: rgateMod
    // 5 on a model with 2 becomes 2 and the warning names 2.
    AppendFormatted(text, warning, modelValue);
  }
}

// A node of its own, or the terminal's (a field that already holds a node goes back to
// the terminal).
std::int32_t OwnNode(std::int32_t current, bool own, std::int32_t terminal, const Bsim4CheckContext& context) {
  // Without a counter no number can be handed out, so the terminal is used then as well.
  if (!own || current != 0 || !context.nodeCount) return terminal;
  return ++*context.nodeCount;
}

// Side 1 is the source, any other value the drain. The tests run from the ones that settle the
// matter alone down to the geometry calculation, of which only the sign is used.
bool NeedsSeriesNode(const Bsim4Mosfet& d, const double* v, const Bsim4CheckContext& context, int side) {
  if (v[kB4Rdsmod] != 0.0 || (v[kB4Tnoimod] != 0.0 && context.acNoise)) return true;
  // Written as a negation so that a NaN sheet resistance also means no node.
  if (!(v[kB4Rsh] > 0.0)) return false;
  const bool squaresGiven = side == 1 ? d.nrsGiven : d.nrdGiven;
  const double squares = side == 1 ? d.nrs : d.nrd;
  // The given flag is tested because InstanceDefaults has already put 1 into squares that were not
  // given; that 1 must not create a node.
  if (squaresGiven) return squares > 0.0;
  if (d.rgeoMod == 0) return false;
  return Bsim4RdseffGeo(d.header.part, d.nf, d.geoMod, d.rgeoMod, MinFlag(d), d.w, v[kB4Rsh], v[kB4Dmcg] - v[kB4Dmcgt],
                        v[kB4Dmci], v[kB4Dmdg] - v[kB4Dmcgt], side) > 0.0;
}

// New nodes are numbered in the order of these statements. With the counter at 10, no series or
// body nodes and rgateMod 3, the gate gets 11 and its middle node 12. The modes must be settled
// before this runs.
void AssignInternalNodes(Bsim4Mosfet& d, const double* v, const Bsim4CheckContext& context) {
  d.drainNodePrime = OwnNode(d.drainNodePrime, NeedsSeriesNode(d, v, context, 0), d.drainNode, context);
  d.sourceNodePrime = OwnNode(d.sourceNodePrime, NeedsSeriesNode(d, v, context, 1), d.sourceNode, context);
  d.gateNodePrime = OwnNode(d.gateNodePrime, d.rgateMod > 0, d.gateNode, context);
  d.gateNodeMid = OwnNode(d.gateNodeMid, d.rgateMod == 3, d.gateNode, context);
  if (d.rbodyMod != 0) {
    // The body nodes keep a number they already hold.
    for (std::int32_t* node : {&d.drainBulkNode, &d.bulkNodePrime, &d.sourceBulkNode})
      if (*node == 0 && context.nodeCount) *node = ++*context.nodeCount;
  } else {
    // Without the body network all three body nodes collapse onto the bulk terminal.
    d.drainBulkNode = d.bulkNodePrime = d.sourceBulkNode = d.bulkNode;
  }
  // There is no terminal to fall back on, so 0 stands for no charge node.
  d.chargeNode = OwnNode(d.chargeNode, d.trnqsMod != 0, 0, context);
}

// The given flags are left untouched, so each check writes the defaults afresh and the body
// resistances follow the model's current values. The model defaults must therefore be filled in
// first.
void InstanceDefaults(Bsim4Mosfet& d, const double* v) {
  if (!d.lGiven) d.l = 5e-6;
  if (!d.wGiven) d.w = 5e-6;
  if (!d.nfGiven) d.nf = 1.0;
  if (!d.minGiven) d.min = 0;
  if (!d.adGiven) d.ad = 0.0;
  if (!d.asGiven) d.as = 0.0;
  if (!d.pdGiven) d.pd = 0.0;
  if (!d.psGiven) d.ps = 0.0;
  if (!d.nrdGiven) d.nrd = 1.0;
  if (!d.nrsGiven) d.nrs = 1.0;
  if (!(d.givenBits & kB4GivenIcVds)) d.icVds = 0.0;
  if (!(d.givenBits & kB4GivenIcVgs)) d.icVgs = 0.0;
  if (!(d.givenBits & kB4GivenIcVbs)) d.icVbs = 0.0;
  if (!d.saGiven) d.sa = 0.0;
  if (!d.sbGiven) d.sb = 0.0;
  if (!d.sdGiven) d.sd = 0.0;
  if (!d.rbdbGiven) d.rbdb = v[kB4Rbdb];
  if (!d.rbsbGiven) d.rbsb = v[kB4Rbsb];
  if (!d.rbpbGiven) d.rbpb = v[kB4Rbpb];
  if (!d.rbpsGiven) d.rbps = v[kB4Rbps];
  if (!d.rbpdGiven) d.rbpd = v[kB4Rbpd];
}

}  // namespace

MessageId CheckBsim4Model(Bsim4Mosfet& d, int build, const Bsim4CheckContext& context) {
  ModelInstance* model = d.header.model;
  if (!model) return kMsgOk;
  if (model->working.values.size() < kBsim4ValueCount) model->working.values.resize(kBsim4ValueCount, 0.0);
  if (model->given.size() < kBsim4ValueCount) model->given.resize(kBsim4ValueCount, 0);
  // Taken only after the resize above, which may move the vector's storage.
  double* v = model->working.values.data();
  std::string text;

  if (build == 0) ConvertUnits(*model);
  // Takes effect when no unit conversion has marked the polarity as given.
  if (!model->given[kB4Polarity]) v[kB4Polarity] = 1.0;
  for (const Selector& s : kSelectors) {
    if (!model->given[s.slot]) {
      v[s.slot] = s.fallback;
    } else if (!Accepted(v[s.slot], s.highest)) {
      v[s.slot] = s.fallback;
      text += s.warning;
    }
    if (s.slot == kB4Mobmod) {
      if (!model->given[kB4Binunit]) v[kB4Binunit] = 1.0;
      if (!model->given[kB4Paramchk]) v[kB4Paramchk] = 1.0;
    }
    if (s.slot == kB4Permod && !model->given[kB4Geomod]) v[kB4Geomod] = 0.0;
  }
  // VERSION is text; its table default "4.4.0" is the model's when not given.
  ApplyBsim4ModelDefaults(*model, context.nominalTemperature);

  InstanceDefaults(d, v);
  // The instance modes come after the selector loop, so the model value they fall back on has
  // already been brought into range.
  InstanceMode(&d.rbodyMod, d.givenBits & kB4GivenRbodymod, 1, v[kB4Rbodymod],
               "Warning: rbodyMod has been set to its global value %g.\n", text);
  InstanceMode(&d.rgateMod, d.givenBits & kB4GivenRgatemod, 3, v[kB4Rgatemod],
               "Warning: rgateMod has been set to its global value %g.\n", text);
  // geoMod and rgeoMod get no range test here; a given value passes through unchanged.
  if (!(d.givenBits & kB4GivenGeomod)) d.geoMod = static_cast<std::int32_t>(v[kB4Geomod]);
  if (!(d.givenBits & kB4GivenRgeomod)) d.rgeoMod = 0;
  InstanceMode(&d.trnqsMod, d.givenBits & kB4GivenTrnqsmod, 1, v[kB4Trnqsmod],
               "Warning: trnqsMod has been set to its global value %g.\n", text);
  InstanceMode(&d.acnqsMod, d.givenBits & kB4GivenAcnqsmod, 1, v[kB4Acnqsmod],
               "Warning: acnqsMod has been set to its global value %g.\n", text);

  // Node numbers are handed out for build 1 alone, so a temperature update leaves the node counter
  // as it is.
  if (build != 1) return kMsgOk;
  AssignInternalNodes(d, v, context);
  if (!text.empty())
    ReportMessage("NF", d.header.part, "Warning(s) detected for %s in model %s\n\n%s", context.partName.c_str(),
                  context.modelName.c_str(), text.c_str());
  return kMsgOk;
}

}  // namespace qv
