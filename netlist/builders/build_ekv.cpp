// The builder of EKV MOSFETs: an M part whose model is of the EKV types (LEVEL=44) becomes
// an EkvMosfet instance with the values of its VALUE text, each with its given mark, the
// option defaults of its sizes, its model set up at the nominal temperature and the
// internal nodes behind its series resistances.
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "devices/ekv_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "models/mosfet/ekv.h"
#include "netlist/builders/build_mosfets.h"
#include "netlist/builders/build_semiconductors.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/value_template.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/options_table.h"

namespace qv {

namespace {

constexpr std::int32_t kTagEkvMosfet = 47;

EkvValue FromGiven(const GivenValue& g) { return {g.value, g.given}; }

}  // namespace

MessageId ScanEkvValue(const CircuitElement* part, EkvMosfet& d, const std::string& text) {
  GivenValue l, w, ad, as, pd, ps, nrd, nrs, nrb, nrg, np, ns, scale, geo, temp, icVds, icVgs, icVbs;
  std::int32_t off = 0;
  if (MessageId r = ScanValueTemplate(part, kEkvTemplate, text.c_str(), &l, &w, &ad, &as, &pd, &ps, &nrd, &nrs, &nrb,
                                      &nrg, &np, &np, &ns, &ns, &scale, &geo, &temp, &icVds, &icVgs, &icVbs, &off))
    return r;
  d.length = FromGiven(l);
  d.width = FromGiven(w);
  d.drainArea = FromGiven(ad);
  d.sourceArea = FromGiven(as);
  d.drainPerimeter = FromGiven(pd);
  d.sourcePerimeter = FromGiven(ps);
  d.drainSquares = FromGiven(nrd);
  d.sourceSquares = FromGiven(nrs);
  d.bulkSquares = FromGiven(nrb);
  d.gateSquares = FromGiven(nrg);
  d.parallelCount = FromGiven(np);
  d.seriesCount = FromGiven(ns);
  d.scale = FromGiven(scale);
  d.geometry = FromGiven(geo);
  d.temperature = FromGiven(temp);
  if (d.temperature.given) d.temperature.value += 273.15;
  d.icVds = FromGiven(icVds);
  d.icVgs = FromGiven(icVgs);
  d.icVbs = FromGiven(icVbs);
  d.off = off;
  return kMsgOk;
}

MessageId BuildEkvMosfet(CircuitElement& part, ModelInstance* model, const std::string& text) {
  MessageId error = kMsgOk;
  auto* d = AllocateRecord<EkvMosfet>(DeviceKind::EkvMosfet, kTagEkvMosfet, nullptr, error);
  if (!d) return error;
  d->header.model = model;
  d->sequence = DeviceCount(DeviceKind::EkvMosfet);
  d->mode = 1;
  if (MessageId r = ScanEkvValue(&part, *d, text)) return r;
  const OptionValues& options = OptionsGlobals().values;
  d->defaultWidth = options.DEFW;
  d->defaultLength = options.DEFL;
  d->defaultDrainArea = options.DEFAD;
  d->defaultSourceArea = options.DEFAS;
  d->nominalTemperature = options.TNOM;
  if (d->temperature.given) d->deviceTemperature = d->temperature.value;
  const int* pins = Compile().g_pinNodes;
  d->drainNode = pins[0];
  d->gateNode = pins[1];
  d->sourceNode = pins[2];
  d->bulkNode = pins[3];
  if (MessageId r = LinkDeviceToPart(&d->header, BoundElectricalType(model->type, false), model, d, part)) return r;
  SetUpEkvModel(*d, true, 27.0);
  // Internal nodes: a terminal gets its own node behind a series resistance.
  const double* v = model->working.values.data();
  const double kelvin = d->deviceTemperature;
  d->drainNodePrime = EkvDrainResistance(*d, kelvin) != 0.0 ? NewInternalNode() : d->drainNode;
  d->gateNodePrime =
      v[kEkvRg] == 0.0 && (v[kEkvRgsh] == 0.0 || d->gateSquares.value == 0.0) ? d->gateNode : NewInternalNode();
  d->bulkNodePrime =
      v[kEkvRb] == 0.0 && (v[kEkvRbsh] == 0.0 || d->bulkSquares.value == 0.0) ? d->bulkNode : NewInternalNode();
  d->sourceNodePrime = EkvSourceResistance(*d, kelvin) != 0.0 ? NewInternalNode() : d->sourceNode;
  return kMsgOk;
}

}  // namespace qv
