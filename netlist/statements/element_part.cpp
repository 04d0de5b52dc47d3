/*
 * Builds the circuit elements behind netlist element statements and fills in their nodes, origin
 * and text attributes. CreateTextPartWithNodes runs CreateTextPart and then MapTextNode for each
 * node name; afterwards SetPartValueText passes the rest of the statement through RewriteValueText
 * to SetTextPartAttribute. The target model comes from the expansion's current circuit, and the
 * scope from the shared compile state, so both must be set up before a part can be made. A
 * non-zero message id stops the chain and is passed up.
 */
#include "netlist/statements/element_part.h"

#include <cstring>
#include <new>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/char_class.h"
#include "core/report_message.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

// Reports here and hands back kMsgAlreadyReported, so callers pass the result up without reporting
// again.
MessageId OutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

bool IsIdentifierChar(char c) {
  return IsInClass(c, kClassUpper | kClassLower | kClassDigit) || c == '_' || c == '$';
}

// The types whose end-of-pass binding may turn them into their P variants.
bool HasPendingPolarity(int type) {
  return type == kRowNpn || type == kRowNpn4 || type == kRowNmos || type == kRowNjfet;
}

}  // namespace

int MainAttributeOfType(int electricalType) {
  // The validity check must come before the table access below. The 0 it gives is also what makes
  // SetTextPartAttribute choose the attribute without a key.
  if (!IsValidElectricalType(electricalType) || electricalType == kRowSwitchS) return 0;
  return ElectricalTypeTable[electricalType].defaultAttributes[0];
}

CircuitModel* TextPartDocument() {
  ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  return circuit ? circuit->model : nullptr;
}

int CurrentStatementDialect() {
  const NetlistSource* source = CurrentSource();
  return source ? source->dialect : kDialectUndetermined;
}

MessageId SetTextPartAttribute(CircuitElement& part, int attributeId, std::string_view text) {
  CircuitModel* document = TextPartDocument();
  if (!document) return OutOfMemory();
  AttributeRecord* attribute = nullptr;
  if (attributeId == 0) {
    // The S type keeps its text in an attribute without a name.
    for (AttributeRecord& a : part.attributes)
      if (!a.HasKey()) attribute = &a;
    // An existing attribute without a key is overwritten, so storing twice does not leave two of
    // them.
    if (!attribute) attribute = document->NewAttribute(part);
    if (attribute) attribute->value = std::string(text);
  } else {
    attribute = SetAttributeValue(*document, part, attributeId, text);
  }
  return attribute ? kMsgOk : OutOfMemory();
}

MessageId CreateTextPart(std::string_view name, int electricalType, CircuitElement** out) {
  if (out) *out = nullptr;
  CircuitModel* document = TextPartDocument();
  if (!document || !IsValidElectricalType(electricalType)) return OutOfMemory();
  CompileState& state = Compile();
  if (HasPendingPolarity(electricalType)) TextNodes().pendingTypeBinding = true;
  CircuitElement* part = document->NewElement();
  if (!part) return OutOfMemory();
  // The part is current from here on, before its attributes and pins are set; on a later failure
  // it stays current although out is still null.
  state.g_currentStatementPart = part;
  const NetlistSource* source = CurrentSource();
  part->page = source ? source->page : 0;
  RecordTextPartOrigin(*part, source ? source->statementLine : 0, state.g_currentScope);
  // A file name is recorded only for a source without a source document; otherwise the recorded
  // name is empty.
  RecordTextPartFile(*part, source && !source->sourceDocument ? source->fileName : std::string());
  if (MessageId r = SetTextPartAttribute(*part, kAttrPart, name)) return r;

  // Parts of one electrical type share a component found in the model. Only when there is none is
  // one made, with as many pins as the type table gives.
  const ComponentDefinition* component = FindTextComponentByType(*document, electricalType);
  if (!component) {
    ComponentDefinition* made = NewTextComponent(*document, electricalType);
    if (!made) return kMsgAlreadyReported;
    const int pins = ElectricalTypeTable[electricalType].pinCount;
    try {
      if (pins > 0) made->pins.resize(pins);
    } catch (const std::bad_alloc&) {
      return OutOfMemory();
    }
    component = made;
  }
  part->definition = component;
  try {
    // One entry per component pin, all 0 (ground). MapTextNode checks its pin index against this
    // size, so the component must be assigned first.
    part->pinNodes.assign(component->PinCount(), 0);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  if (out) *out = part;
  return kMsgOk;
}

MessageId CreateTextPartWithNodes(std::string_view name, int electricalType,
                                  const std::string_view* nodeNames, int count,
                                  CircuitElement** out) {
  CircuitElement* part = nullptr;
  if (out) *out = nullptr;
  if (MessageId r = CreateTextPart(name, electricalType, &part)) return r;
  // Set before the nodes are mapped, so the caller holds the part even when a node name fails.
  if (out) *out = part;
  // SetPartValueText and ReadTwoTerminalElement read the dialect from here, so it must be stored
  // before either handles the value.
  part->spiceFormat = static_cast<std::int16_t>(CurrentStatementDialect());
  for (int& node : part->pinNodes) node = 0;
  for (int i = 0; i < count; ++i)
    if (MessageId r = MapTextNode(*part, nodeNames[i], i)) return r;
  return kMsgOk;
}

MessageId MapTextNode(CircuitElement& part, std::string_view name, int pinIndex) {
  if (name.empty()) return ReportStatementError(kMsgMissingNodes, &part, nullptr);
  const int scope = Compile().g_currentScope;
  std::string connected;
  ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  if (circuit && scope >= 2 && scope <= circuit->LastScope()) {
    // An optional pin of the subcircuit being read takes the call's connection.
    const CircuitElement* call = circuit->scopeTable[scope].callingPart;
    // For a node named 5 the key is "$.O 5"; without such an attribute on the calling part the
    // name is looked up as written.
    const std::string key = "$.O " + std::string(name);
    const AttributeRecord* pin = call ? FindAttribute(call, std::string_view(key)) : nullptr;
    if (pin) {
      // The view name now points into connected, which therefore has to live until the end of the
      // function.
      connected = pin->value;
      name = connected;
    }
  }
  int entry = -1;
  // The look-up runs before the pin range check, so for a surplus name a look-up error takes
  // precedence over kMsgExtraText.
  if (MessageId r = LookupTextNode(name, entry, scope, -1, false, false)) return r;
  if (pinIndex < 0 || pinIndex >= part.PinCount())
    return ReportStatementError(kMsgExtraText, &part, std::string(name).c_str());
  part.pinNodes[pinIndex] = entry;
  return kMsgOk;
}

std::string RewriteValueText(std::string_view text, int dialect) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "2**3" becomes "2^3". Both stars are consumed, so "***" gives "^*".
    if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      out += '^';
      ++i;
    } else {
      out += text[i];
    }
  }
  if (dialect == kDialectSpice3 || dialect == kDialectHSpice) return out;
  // Adding 3 to i rather than subtracting it from the unsigned size keeps texts shorter than three
  // characters from wrapping around.
  for (std::size_t i = 0; i + 3 <= out.size(); ++i) {
    // "LOG (X)" becomes "LN (X)". "XLOG(X)" stays because an identifier character precedes it, and
    // "LOG10(X)" because no parenthesis follows; the match is for capitals only.
    if (out.compare(i, 3, "LOG") != 0 || (i > 0 && IsIdentifierChar(out[i - 1]))) continue;
    std::size_t j = i + 3;
    while (j < out.size() && (out[j] == ' ' || out[j] == '\t')) ++j;
    if (j < out.size() && out[j] == '(') out.replace(i, 3, "LN");
  }
  return out;
}

MessageId SetPartValueText(CircuitElement& part, const char* text, int electricalType) {
  const char* p = text ? text : "";
  SkipBlanks(p, true);
  std::string_view rest(p);
  while (!rest.empty() && IsInClass(rest.back(), kClassWhiteSpace)) rest.remove_suffix(1);
  std::string value;
  try {
    // Uses the dialect stored in the part, not that of the current source, so the part should come
    // from CreateTextPartWithNodes.
    value = RewriteValueText(rest, part.spiceFormat);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  return SetTextPartAttribute(part, MainAttributeOfType(electricalType), value);
}

}  // namespace qv
