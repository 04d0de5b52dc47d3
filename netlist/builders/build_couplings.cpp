/*
 * Couples inductors in two stages. While parts are built, a transformer gets its inductors and
 * coupling at once, but a K part only leaves a MagneticCore device with its text and model.
 * BuildInductorCouplings then walks those devices in list order, finds the named inductors, checks
 * them against the earlier K parts and makes one coupling for each pair, or one for a lone
 * winding. It also sets the core of each inductor, which CheckCoreTurns reads, so that check has
 * to come afterwards.
 */
#include "netlist/builders/build_couplings.h"

#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "core/value_list.h"
#include "expr/evaluator.h"
#include "devices/passive_records.h"
#include "netlist/builders/build_passive.h"
#include "netlist/builders/build_support.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/models/model_statement.h"
#include "models/device_release.h"

namespace qv {
namespace {

constexpr int kTypeTransformer = 10;
constexpr int kTypeCouplingPart = 123;
constexpr int kAttrInductors = 21;
constexpr int kAttrCoupling = 22;

// The second inductor is null for a lone winding on a core. A null text leaves the coupling
// expression unset; a text that cannot be stored gives null and an error marked as already
// reported.
InductorCoupling* NewCoupling(Inductor* first, Inductor* second, const char* kText, MessageId& error) {
  auto* c = AllocateRecord<InductorCoupling>(DeviceKind::InductorCoupling, kTagInductorCoupling,
                                             ReleaseInductorCoupling, error);
  if (!c) return nullptr;
  c->first = first;
  c->second = second;
  if (kText && AppendExpressionText(kText, c->kExpression) != kMsgOk) {
    error = kMsgAlreadyReported;
    return nullptr;
  }
  return c;
}

// What BuildInductorCouplings keeps per K part, in list order.
struct CouplingRecord {
  MagneticCore* device = nullptr;
  std::vector<Inductor*> inductors;
  std::string inductorsText;
  // Stays -1 for a K part without a model, which makes it a linear coupling.
  int modelRow = -1;
  int linked = -1;  // the earlier record that shares an inductor

  // Compares device pointers, so two names that lead to the same inductor count as one.
  bool Holds(const Inductor* l) const {
    for (const Inductor* own : inductors)
      if (own == l) return true;
    return false;
  }
};

MessageId ReportKError(const CouplingRecord& k, MessageId id, const std::string& a = {}, const std::string& b = {}) {
  return ReportPartMessage(true, k.device->header.part, id, a.c_str(), b.c_str());
}

std::string InductorName(const Inductor* l) { return GetPartNameUpper(l->header.part); }

// Steps 1 and 2 of a K part: its inductors and its model row.
MessageId ReadCouplingRecord(CouplingRecord& k) {
  const CircuitElement& part = *k.device->header.part;
  MessageId error = kMsgOk;
  k.inductorsText = ExpandedAttributeText(part, kAttrInductors, error);
  // The flag is false for an error that has already been reported.
  if (error != kMsgOk) return ReportPartMessage(error != kMsgAlreadyReported, &part, error);
  int count = 0;
  std::vector<std::string> words;
  if (SplitWordList(k.inductorsText.c_str(), count, words) != kMsgOk) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  // Inductors are looked up in the K part's own scope only.
  const int scope = PartScope(part);
  for (const std::string& word : words) {
    // Tested before adding, so 50 inductors are accepted and a 51st is refused.
    if (static_cast<int>(k.inductors.size()) >= kMaxCoupledInductors) return ReportKError(k, kMsgCouplingTooMany);
    MessageId found = kMsgOk;
    Inductor* l = FindInductorByName(word, scope, found);
    if (found != kMsgOk) return ReportKError(k, found, word);
    if (k.Holds(l)) return ReportKError(k, kMsgCouplingNamedTwice, word);
    k.inductors.push_back(l);
  }
  if (!GetAttributeValue(&part, AttributeKeyRef(kAttrModel)).empty()) {
    ModelDocument* models = BuildModels();
    k.modelRow = models ? ResolvePartModel(*models, MakeModelPartRef(part), 3) : -1;
    // Without a model document the missing model is reported here; a failed lookup returns with no
    // further message.
    if (k.modelRow < 0) {
      if (!models) ReportKError(k, kMsgMissingModel, GetAttributeValue(&part, AttributeKeyRef(kAttrModel)));
      return kMsgAlreadyReported;
    }
  }
  return kMsgOk;
}

// Looks only at records before this one, so the order of the K parts decides which of two
// conflicting ones gets the error.
MessageId CoupleRecord(std::vector<CouplingRecord>& records, std::size_t index) {
  CouplingRecord& k = records[index];
  for (const Inductor* l : k.inductors) {
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
      if (!records[earlier].Holds(l)) continue;
      k.linked = static_cast<int>(earlier);
      // K parts that share an inductor must agree on the model row. Two linear ones, both -1, may
      // share L2 as in L1 L2 and L2 L3; a linear one and one with a model may not.
      if (records[earlier].modelRow != k.modelRow)
        return ReportKError(k, kMsgCouplingCrossLinked, records[earlier].inductorsText, k.inductorsText);
      break;
    }
  }
  if (k.inductors.empty()) return ReportKError(k, kMsgCouplingNoInductors);
  // A lone inductor makes sense only as a winding on a core.
  if (k.inductors.size() == 1 && k.modelRow < 0) return ReportKError(k, kMsgCouplingOneInductor);

  MagneticCore* core = nullptr;
  // A linked K part joins the core of the earlier record instead of starting its own. That record
  // holds the shared inductor, so front() is valid, and its core was set when it was coupled.
  if (k.modelRow >= 0) core = k.linked >= 0 ? records[k.linked].inductors.front()->core : k.device;
  for (Inductor* l : k.inductors) l->core = core;

  MessageId error = kMsgOk;
  const char* kText = k.device->couplingExpression.text;
  InductorCoupling* last = nullptr;
  if (k.inductors.size() == 1) {
    last = NewCoupling(k.inductors.front(), nullptr, kText, error);
  } else {
    for (std::size_t i = 0; i < k.inductors.size(); ++i) {
      // Starting at i + 1 takes each pair once: three inductors give 0-1, 0-2 and 1-2.
      for (std::size_t j = i + 1; j < k.inductors.size(); ++j) {
        Inductor* a = k.inductors[i];
        Inductor* b = k.inductors[j];
        // Sharing one inductor with an earlier K part is allowed, but sharing both of a pair would
        // couple them twice.
        for (std::size_t earlier = 0; earlier < index; ++earlier)
          if (records[earlier].Holds(a) && records[earlier].Holds(b))
            return ReportKError(k, kMsgCouplingAlreadyCoupled, InductorName(a), InductorName(b));
        // Ties the two windings together through a very large resistance, so neither is left
        // without a DC reference.
        if (!NewResistor(a->p, b->p, Compile().g_gminResistance, 0, error)) return error;
        last = NewCoupling(a, b, kText, error);
        if (!last) return error;
      }
    }
  }
  // Reached with null only when the lone winding failed, since the pair loop returns its own
  // errors.
  if (!last) return error;
  // The part's instance data points at the k of the last coupling made; for three inductors that
  // is the pair 1-2.
  SetPartInstanceData(*k.device->header.part, &last->k);
  return kMsgOk;
}

}  // namespace

MessageId BuildTransformer(CircuitElement& part) {
  MessageId error = kMsgOk;
  const std::string text = ExpandedAttributeValue(part, kAttrValue, error);
  if (error != kMsgOk) return ReportPartMessage(error != kMsgAlreadyReported, &part, error);
  std::string primary, secondary, coupling;
  // The coupling is kept as text for its expression, while the two inductances are taken as
  // numbers from the parse below.
  SplitThreeTexts(text.c_str(), primary, secondary, &coupling);
  const MessageId parsed = ParseRequiredValues(text.c_str(), 3);
  if (parsed != kMsgOk) {
    ReportMessage("NEt", &part, parsed, text.c_str());
    return kMsgAlreadyReported;
  }
  // The parsed values sit in a shared list, so they are copied to locals before other builders are
  // called.
  const double* values = ValueLists().g_parsedValues;
  const double lPrimary = values[0], lSecondary = values[1];
  const int* pins = Compile().g_pinNodes;
  // The primary lies on pins 2 and 3, the secondary on pins 0 and 1.
  Inductor* a = NewInductor(lPrimary, pins[2], pins[3], error);
  if (!a) return error;
  Inductor* b = NewInductor(lSecondary, pins[0], pins[1], error);
  if (!b) return error;
  InductorCoupling* c = NewCoupling(a, b, coupling.c_str(), error);
  if (!c) return error;
  a->coupling = b->coupling = c;
  if (!NewResistor(pins[2], pins[0], Compile().g_gminResistance, 0, error)) return error;
  return LinkDeviceToPart(&c->header, kTypeTransformer, nullptr, nullptr, part);
}

// The inductor names are not resolved here, because the inductors may come later in the component
// loop.
MessageId BuildCouplingPart(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* core = AllocateRecord<MagneticCore>(DeviceKind::MagneticCore, kTagMagneticCore, ReleaseMagneticCore, error);
  if (!core) return error;
  const std::string coupling = ExpandedAttributeValue(part, kAttrCoupling, error);
  if (error != kMsgOk) return ReportPartMessage(error != kMsgAlreadyReported, &part, error);
  // An empty text and one of only spaces or tabs are both refused.
  if (coupling.find_first_not_of(" \t") == std::string::npos)
    return ReportPartMessage(true, &part, kMsgCouplingNoValue);
  if (MessageId r = AppendExpressionText(coupling, core->couplingExpression)) return r;
  ModelInstance* model = nullptr;
  if (!GetAttributeValue(&part, AttributeKeyRef(kAttrModel)).empty()) {
    model = PartModelInstance(part, error);
    if (!model) return error;
  }
  core->header.model = model;
  return LinkDeviceToPart(&core->header, kTypeCouplingPart, model, nullptr, part);
}

MessageId BuildInductorCouplings(CompileDocument&) {
  std::vector<CouplingRecord> records;
  for (MagneticCore* k : Devices<MagneticCore>(DeviceKind::MagneticCore)) {
    // Reading a record dereferences the part, so devices without one are skipped.
    if (!k->header.part) continue;
    records.emplace_back().device = k;
    if (MessageId r = ReadCouplingRecord(records.back())) return r;
    if (MessageId r = CoupleRecord(records, records.size() - 1)) return r;
  }
  return kMsgOk;
}

// The scope must be equal; enclosing scopes are not searched. The first match wins.
CircuitElement* FindInductorPart(std::string_view name, int scope) {
  CompileDocument* doc = BuildDocument();
  if (!doc || !doc->circuit) return nullptr;
  for (CircuitElement& part : doc->circuit->elements) {
    if (part.kind != kElementPart || part.ElectricalType() != kTypeInductorPart) continue;
    if (PartScope(part) != scope) continue;
    if (EqualNoCase(GetAttributeValue(&part, AttributeKeyRef(kAttrPart)), name)) return &part;
  }
  return nullptr;
}

// Leaves error alone on success, so the caller must set it to kMsgOk beforehand.
Inductor* FindInductorByName(std::string_view name, int scope, MessageId& error) {
  const CircuitElement* part = FindInductorPart(name, scope);
  Inductor* found = nullptr;
  if (part) {
    for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
      if (l->header.part != part) continue;
      // The loop goes on after a match in order to notice a second device of the same part.
      if (found) {
        error = kMsgCouplingInductorTwice;
        return nullptr;
      }
      found = l;
    }
  }
  if (!found) error = kMsgCouplingInductorMissing;
  return found;
}

MessageId CheckCoreTurns(CompileDocument&) {
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    if (!l->core) continue;
    // The plain value counts unless there is a compiled expression, whose first result then
    // replaces it.
    double turns = l->v.value;
    if (l->v.ValueExpression().tokenCount > 0 && l->v.ValueExpression().expression) {
      double result[2] = {0.0, 0.0};
      if (MessageId r = EvaluateExpression(*l->v.ValueExpression().expression, result)) {
        ReportMessage("NE", l->header.part, r);
        return kMsgAlreadyReported;
      }
      turns = result[0];
    }
    // A value of exactly 1 passes and 0.5 is refused; fractions above 1 are kept.
    if (turns < 1.0) return ReportPartMessage(true, l->header.part, kMsgCoreTurns);
    l->turns = turns;
  }
  return kMsgOk;
}

}  // namespace qv
