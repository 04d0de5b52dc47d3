#include "netlist/builders/build_mosfets.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "core/report_message.h"
#include "devices/bsim12_records.h"
#include "devices/bsim3_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_frame.h"
#include "netlist/builders/build_semiconductors.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/value_template.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/statements/options_table.h"

namespace qv {

namespace {

// The value of "LETTER [blanks] = value" in the text, the letter at the start or after a
// blank; false when the text gives none or it does not compute.
bool SizeFromValueText(const std::string& text, char letter, int scope, double* value) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != letter) continue;
    if (i > 0 && text[i - 1] != ' ') continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j >= text.size() || text[j] != '=') continue;  // a longer word (LOT, WD ...)
    std::string token;
    ScanValueToken(text.c_str() + j + 1, scope, &token, true, true);
    MessageId error = kMsgOk;
    const double v = ComputeAnalysisNumber(token.c_str(), &error);
    if (error != kMsgOk) return false;
    *value = v;
    return true;
  }
  return false;
}

// The binned models of a family: table entries of the MOSFET types named NAME.n.
std::vector<std::string> BinnedFamily(const ModelDocument& models, const std::string& base) {
  std::vector<std::string> names;
  if (base.empty()) return names;
  for (const ModelEntry& entry : models.modelTable) {
    if (entry.type != kModelNmos && entry.type != kModelPmos) continue;
    if (entry.name.size() <= base.size() || entry.name[base.size()] != '.') continue;
    bool same = true;
    for (std::size_t k = 0; k < base.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(entry.name[k])) ==
             std::toupper(static_cast<unsigned char>(base[k]));
    if (same) names.push_back(entry.name);
  }
  return names;
}

}  // namespace

int FindBinnedMosfetModel(const CircuitElement& part, const std::string& valueText, std::vector<std::string>* similar,
                          double* l, double* w) {
  *l = *w = NotGivenValue;
  ModelDocument* models = BuildModels();
  if (!models) return -1;
  MessageId error = kMsgOk;
  const std::string base = ExpandedAttributeText(part, kAttrModel, error);
  if (error != kMsgOk) return -1;
  *similar = BinnedFamily(*models, base);
  const int scope = PartScope(part);
  double lv = 0.0, wv = 0.0;
  const bool haveL = SizeFromValueText(valueText, 'L', scope, &lv);
  const bool haveW = SizeFromValueText(valueText, 'W', scope, &wv);
  if (haveL) *l = lv;
  if (haveW) *w = wv;
  if (!haveL || !haveW || similar->empty()) return -1;
  return ResolveBinnedModel(*models, MakeModelPartRef(part), wv, lv);
}

MessageId ScanMosfetValue(const CircuitElement* part, Mosfet& d, const std::string& text) {
  GivenValue l{-1.0, 0}, w{-1.0, 0};
  d.m = 1.0;
  d.nrd = d.nrs = 1.0;
  d.icGiven = text.find("IC") != std::string::npos;
  if (MessageId r = ScanValueTemplate(part, kMosfetTemplate, text.c_str(), &d.m, &l, &w, &d.ad, &d.as, &d.pd, &d.ps,
                                      &d.nrd, &d.nrs, &d.nrb, &d.nrg, &d.off, &d.icVds, &d.icVgs, &d.icVbs))
    return r;
  d.l = l.given ? l.value : -1.0;
  d.w = w.given ? w.value : -1.0;
  return kMsgOk;
}

namespace {

// The internal nodes gate', drain', source', bulk' (in this order): a new node behind a
// terminal whose series resistance (its own, or the sheet resistance times its squares)
// is not 0, else the terminal's own node. The slots: RG, RD, RS, RB, RSH of the family.
void InitInternalNodes(Mosfet& d, const ModelInstance* model, const int (&slots)[5]) {
  const double rsh = ModelParameter(model, slots[4], 0.0);
  auto inner = [&](int slot, double squares, int pin) {
    const double r = ModelParameter(model, slot, 0.0);
    return r != 0.0 || rsh * squares != 0.0 ? NewInternalNode() : pin;
  };
  d.gatePrimeNode = inner(slots[0], d.nrg, d.gateNode);
  d.drainPrimeNode = inner(slots[1], d.nrd, d.drainNode);
  d.sourcePrimeNode = inner(slots[2], d.nrs, d.sourceNode);
  d.bulkPrimeNode = inner(slots[3], d.nrb, d.bulkNode);
}

}  // namespace

void InitMosfetLevel123(Mosfet& d, const ModelInstance* model) {
  InitInternalNodes(d, model, {kMRg, kMRd, kMRs, kMRb, kMRsh});
}

MessageId InitBsim3Mosfet(Mosfet& d, ModelInstance* model) {
  InitInternalNodes(d, model, {kB3Rg, kB3Rd, kB3Rs, kB3Rb, kB3Rsh});
  if (ModelParameter(model, kB3Nqsmod, 0.0) == 1.0) d.extraNode = NewInternalNode();
  d.bsim3 = new (std::nothrow) Bsim3Record{};
  if (!d.bsim3) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  model->working.values[kB3Polarity] = model->type == kModelBsim3P ? -1.0 : 1.0;
  return kMsgOk;
}

MessageId InitBsim12Mosfet(Mosfet& d, const ModelInstance* model) {
  InitInternalNodes(d, model, {kB12Rg, kB12Rd, kB12Rs, kB12Rb, kB12Rsh});
  d.bsim12 = new (std::nothrow) Bsim12Record{};
  if (d.bsim12) return kMsgOk;
  AbortOutOfMemory();
  return kMsgAlreadyReported;
}

MessageId BuildMosfet(CircuitElement& part, int /*electricalType: the model decides*/, const std::string&) {
  MessageId error = kMsgOk;
  const std::string text = ExpandedAttributeText(part, kAttrValue, error);
  if (error != kMsgOk) return error;

  // The model: a bin of a binned family that holds L and W, else the MODEL name (an M
  // part takes an NMOS or a PMOS model, whatever its own type).
  std::vector<std::string> similar;
  double binL = 0.0, binW = 0.0;
  const int row = FindBinnedMosfetModel(part, text, &similar, &binL, &binW);
  ModelInstance* model = nullptr;
  if (row >= 0) {
    model = RowModelInstance(row, error);
  } else if (!similar.empty()) {
    const int named = ResolvePartModelRow(part, kAttrModel, error);
    if (error != kMsgOk) return error;
    if (named < 0) {
      // The similar names follow the message as rows of their own.
      std::vector<const char*> rows;
      for (const std::string& n : similar) rows.push_back(n.c_str());
      rows.push_back(nullptr);
      const std::string base = ExpandedAttributeText(part, kAttrModel, error);
      ReportMessage("NEln", &part, kMsgMissingBinnedModel, rows.data(), base.c_str(), IsNotGiven(binL) ? 0.0 : binL,
                    IsNotGiven(binW) ? 0.0 : binW);
      return ReportPartMessage(false, &part, kMsgMissingBinnedModel);
    }
    model = RowModelInstance(named, error);
  } else {
    int bound = kModelNmos;
    model = BoundModelInstance(part, {kModelNmos, kModelPmos}, &bound, error);
  }
  if (!model) return error;
  if (model->type == kModelEkvN || model->type == kModelEkvP) return BuildEkvMosfet(part, model, text);
  if ((model->type == kModelBsim4N || model->type == kModelBsim4P) && MosfetLevelLoads(DeviceKind::Bsim4Mosfet, 0))
    return BuildBsim4Mosfet(part, model, text);
  const bool bsim3 = model->type == kModelBsim3N || model->type == kModelBsim3P;
  const double level = bsim3 ? 8.0 : std::trunc(ModelParameter(model, kMLevel, 1.0));
  const int base = BaseModelType(model->type);
  if ((base != kModelNmos && base != kModelPmos) || !MosfetLevelLoads(DeviceKind::Mosfet, static_cast<int>(level)))
    return ReportPartMessage(true, &part, kMsgPartNotSimulated, "MOSFET (this level)");
  const bool bsim12 = !bsim3 && IsBsim12(static_cast<int>(level));

  auto* d = AllocateRecord<Mosfet>(DeviceKind::Mosfet, kTagMosfet, ReleaseMosfet, error);
  if (!d) return error;
  d->header.model = model;
  d->level = static_cast<int>(level);
  ClaimMosfetListStates(d->level);
  d->sequence = DeviceCount(DeviceKind::Mosfet);
  if (MessageId r = ScanMosfetValue(&part, *d, text)) return r;
  if (!(d->m > 0.0)) d->m = 1.0;
  if (d->nrd < 0.0) d->nrd = 1.0;
  if (d->nrs < 0.0) d->nrs = 1.0;
  // Sizes the instance does not give: the model's L and W, else the DEFL and DEFW options.
  const OptionValues& options = OptionsGlobals().values;
  const int lSlot = bsim3 ? static_cast<int>(kB3L) : bsim12 ? static_cast<int>(kB12L) : static_cast<int>(kML);
  const int wSlot = bsim3 ? static_cast<int>(kB3W) : bsim12 ? static_cast<int>(kB12W) : static_cast<int>(kMW);
  const double modelL = ModelParameter(model, lSlot, 0.0), modelW = ModelParameter(model, wSlot, 0.0);
  if (!(d->l > 0.0)) d->l = modelL > 0.0 ? modelL : options.DEFL;
  if (!(d->w > 0.0)) d->w = modelW > 0.0 ? modelW : options.DEFW;
  if (d->ad == 0.0) d->ad = options.DEFAD;
  if (d->as == 0.0) d->as = options.DEFAS;
  const int* pins = Compile().g_pinNodes;
  d->drainNode = pins[0];
  d->gateNode = pins[1];
  d->sourceNode = pins[2];
  d->bulkNode = pins[3];
  if (bsim3) {
    if (MessageId r = InitBsim3Mosfet(*d, model)) return r;
  } else if (bsim12) {
    if (MessageId r = InitBsim12Mosfet(*d, model)) return r;
  } else {
    InitMosfetLevel123(*d, model);
  }
  d->mode = 1.0;
  // The part is linked as the type of the model it bound to.
  return LinkDeviceToPart(&d->header, BoundElectricalType(model->type, false), model, d, part);
}

}  // namespace qv
