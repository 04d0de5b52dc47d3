// The builder of BSIM4 MOSFETs: an M part whose model is of the BSIM4 types becomes a
// Bsim4Mosfet instance with the values of its VALUE text (each with its given mark; the
// mode words and MIN as integers), its pins, and the model check that fills the defaults
// and makes the internal nodes.
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "models/mosfet/bsim4.h"
#include "netlist/builders/build_mosfets.h"
#include "netlist/builders/build_semiconductors.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/value_template.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"

namespace qv {

namespace {

constexpr std::int32_t kTagBsim4Mosfet = 46;

// Copies an entry only if the text gave it. An absent one leaves both value and mark as they were,
// so the model check can still tell it from a given zero.
void Take(const GivenValue& g, double* value, std::int32_t* given) {
  if (!g.given) return;
  *value = g.value;
  *given = 1;
}

// A mode word: the truncated value and its bit in the instance's given word.
void TakeMode(const GivenValue& g, std::int32_t* mode, std::int32_t bit, std::int32_t* bits) {
  // The cast drops the fraction, so 2.9 is stored as 2. The modes share one word of marks, so the
  // bit is or-ed in and the marks set before it survive.
  if (!g.given) return;
  *mode = static_cast<std::int32_t>(g.value);
  *bits |= bit;
}

// Gives an empty name when there are no models or the row lies outside the table.
std::string ModelName(const ModelInstance& model) {
  const ModelDocument* models = BuildModels();
  if (!models || model.row < 0 || static_cast<std::size_t>(model.row) >= models->modelTable.size()) return {};
  return models->modelTable[static_cast<std::size_t>(model.row)].name;
}

}  // namespace

// Scans into local values first and copies them afterwards, so a failed scan returns before any
// field of the record is set here.
MessageId ScanBsim4Value(const CircuitElement* part, Bsim4Mosfet& d, const std::string& text) {
  GivenValue l, w, nf, min, ad, as, pd, ps, nrd, nrs, rbdb, rbsb, rbpb, rbps, rbpd;
  GivenValue trnqs, acnqs, rbody, rgate, geo, rgeo, icVds, icVgs, icVbs;
  // Has no given mark: it starts as 0 and is written to the record after every successful scan.
  std::int32_t off = 0;
  if (MessageId r = ScanValueTemplate(part, kBsim4Template, text.c_str(), &l, &w, &nf, &min, &ad, &as, &pd, &ps,
                                      &nrd, &nrs, &off, &rbdb, &rbsb, &rbpb, &rbps, &rbpd, &trnqs, &acnqs, &rbody,
                                      &rgate, &geo, &rgeo, &icVds, &icVgs, &icVbs))
    return r;
  Take(l, &d.l, &d.lGiven);
  Take(w, &d.w, &d.wGiven);
  Take(nf, &d.nf, &d.nfGiven);
  Take(min, &d.min, &d.minGiven);
  // The field stays a double but loses its fraction, so 1.7 becomes 1.0.
  if (d.minGiven) d.min = static_cast<double>(static_cast<std::int32_t>(d.min));  // an integer word
  Take(ad, &d.ad, &d.adGiven);
  Take(as, &d.as, &d.asGiven);
  Take(pd, &d.pd, &d.pdGiven);
  Take(ps, &d.ps, &d.psGiven);
  Take(nrd, &d.nrd, &d.nrdGiven);
  Take(nrs, &d.nrs, &d.nrsGiven);
  Take(rbdb, &d.rbdb, &d.rbdbGiven);
  Take(rbsb, &d.rbsb, &d.rbsbGiven);
  Take(rbpb, &d.rbpb, &d.rbpbGiven);
  Take(rbps, &d.rbps, &d.rbpsGiven);
  Take(rbpd, &d.rbpd, &d.rbpdGiven);
  TakeMode(trnqs, &d.trnqsMod, kB4GivenTrnqsmod, &d.givenBits);
  TakeMode(acnqs, &d.acnqsMod, kB4GivenAcnqsmod, &d.givenBits);
  TakeMode(rbody, &d.rbodyMod, kB4GivenRbodymod, &d.givenBits);
  TakeMode(rgate, &d.rgateMod, kB4GivenRgatemod, &d.givenBits);
  TakeMode(geo, &d.geoMod, kB4GivenGeomod, &d.givenBits);
  TakeMode(rgeo, &d.rgeoMod, kB4GivenRgeomod, &d.givenBits);
  // The initial voltages keep their marks as bits of givenBits, so the separate mark that Take
  // needs goes to a throwaway.
  std::int32_t unused = 0;
  if (icVds.given) d.givenBits |= kB4GivenIcVds;
  if (icVgs.given) d.givenBits |= kB4GivenIcVgs;
  if (icVbs.given) d.givenBits |= kB4GivenIcVbs;
  Take(icVds, &d.icVds, &unused);
  Take(icVgs, &d.icVgs, &unused);
  Take(icVbs, &d.icVbs, &unused);
  d.off = off;
  return kMsgOk;
}

// The model must not be null, as it is dereferenced for linking and for its name.
MessageId BuildBsim4Mosfet(CircuitElement& part, ModelInstance* model, const std::string& text) {
  MessageId error = kMsgOk;
  auto* d = AllocateRecord<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet, kTagBsim4Mosfet, nullptr, error);
  if (!d) return error;
  d->header.model = model;
  d->sequence = DeviceCount(DeviceKind::Bsim4Mosfet);
  d->mode = 1;
  if (MessageId r = ScanBsim4Value(&part, *d, text)) return r;
  // The pin nodes come from shared compile state, which must hold this part's pins when the
  // builder is called, in the order drain, gate, source, bulk.
  const int* pins = Compile().g_pinNodes;
  d->drainNode = pins[0];
  d->gateNode = pins[1];
  d->sourceNode = pins[2];
  d->bulkNode = pins[3];
  if (MessageId r = LinkDeviceToPart(&d->header, BoundElectricalType(model->type, false), model, d, part)) return r;
  Bsim4CheckContext context;
  CompileDocument* document = Compile().g_currentCircuitDoc;
  // Passed as a pointer so that the internal nodes the check makes can be counted in the circuit;
  // null when there is no circuit.
  context.nodeCount = document && document->circuit ? &document->circuit->nodeCount : nullptr;
  context.partName = GetAttributeValue(&part, AttributeKeyRef(kAttrPart));
  context.modelName = ModelName(*model);
  context.nominalTemperature = Models().optionTnom;
  // Runs last because it needs the given marks, the pins and the context set above.
  return CheckBsim4Model(*d, 1, context);
}

}  // namespace qv
