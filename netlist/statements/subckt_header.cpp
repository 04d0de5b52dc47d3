/*
 * Links a subcircuit call to the .SUBCKT header it expands. ReadCallParameters comes first and
 * leaves the call's values on the part as temporary "$XP" and "$XT" attributes. ReadSubcktHeader
 * then walks the header words, ties pins to the caller's nodes and declares parameters in the new
 * scope, marking the call values it takes. CheckCallParametersUsed comes last, since it looks for
 * values without that mark. The part's attributes and the current circuit's scope table carry the
 * state between these steps.
 */
#include "netlist/statements/subckt_header.h"

#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_definition.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/statements/subckt_call.h"
#include "netlist/statements/subckt_definition.h"
#include "netlist/statements/subckt_tokens.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

// Kept in an attribute's displayFlags: DeclareParameter sets it on a call value that a header
// parameter took, and CheckCallParametersUsed reports a value that lacks it.
constexpr std::uint16_t kCallValueUsed = 0x4000;
constexpr MessageId kMsgExpectingAfter = 11901;  // "%EExpecting '%s' to follow '%s'."

// The message goes out here, so callers pass the returned kMsgAlreadyReported on without reporting
// again.
MessageId OutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

MessageId Report(const CircuitElement& part, MessageId id, const std::string& a, const std::string& b = {}) {
  ReportMessage("NE", &part, id, a.c_str(), b.c_str());
  return kMsgAlreadyReported;
}

// A value in braces is written in parentheses: it becomes part of other expressions.
std::string ValueText(const std::string& value) {
  // "{A+1}" becomes "(A+1)", so that a product around it still multiplies the whole sum. The size
  // test keeps a lone brace from making size - 2 wrap around.
  if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
    return "(" + value.substr(1, value.size() - 2) + ")";
  return value;
}

// Sets a temporary call attribute; false when memory runs out.
AttributeRecord* SetCallAttribute(CircuitElement& part, const std::string& key, const std::string& value) {
  // Null is also the answer when there is no current circuit or it has no model, so test the
  // result before using it.
  CircuitModel* model = Expansion().g_currentCircuitDoc ? Expansion().g_currentCircuitDoc->model : nullptr;
  if (!model) return nullptr;
  AttributeRecord* attribute = SetAttributeValue(*model, part, std::string_view(key), std::string_view(value));
  if (attribute) attribute->displayFlags = static_cast<std::uint16_t>(attribute->displayFlags | kAttrTemporary);
  return attribute;
}

// Reads NAME = VALUE items of one text into "$X<kind> NAME" attributes.
MessageId ReadCallSide(CompileDocument& document, CircuitElement& part, int callerScope, const std::string& text,
                       char kind) {
  std::vector<std::string> words = SplitSubcktWords(text);
  std::size_t position = 0;
  std::string missing;
  std::vector<SubcktAssignment> items = ReadAssignments(words, position, missing);
  // ReadAssignments stops in two ways that must be told apart: a name whose "=" has no value comes
  // back in missing, while a word without "=" is left at position. "A=1 B" reads A and then
  // reports that "=" should follow B.
  if (!missing.empty()) return Report(part, kMsgExpectingAfter, "<value>", missing);
  if (position < words.size()) return Report(part, kMsgExpectingAfter, "=", words[position]);
  for (const SubcktAssignment& item : items) {
    const std::string key = std::string("$X") + kind + " " + item.name;
    // The test sees whatever the part already carries, so "$X" attributes of an earlier reading
    // must be gone before the same call is read again.
    if (FindAttribute(&part, std::string_view(key))) return Report(part, kMsgDuplicateCallValue, item.name, item.value);
    std::string value = ValueText(item.value);
    // Names inside a value belong to the caller, so they are resolved in callerScope now, before
    // the value is stored for use in the new scope. With statement case kept, or without an
    // expansion, the text is stored unexpanded.
    if (!Compile().g_keepStatementCase && document.expansion) {
      std::string expanded;
      const MessageId r =
          ExpandAttribute(document.expansion->expander, expanded, callerScope, value, true, kExpandParentheses);
      if (r) return r == kMsgAlreadyReported ? r : Report(part, r, value);
      value = expanded;
    }
    if (!SetCallAttribute(part, key, value)) return OutOfMemory();
  }
  return kMsgOk;
}

// The calling pin a header pin maps to: position k for a call's own component, else the
// component pin of the same name (10904 and -1 when there is none).
int FindSubcktPinIndex(const CircuitElement& part, const std::string& pinName, int position, const std::string& name) {
  const ComponentDefinition* component = part.definition;
  // A component made from the call text has no pin names of its own to match, so the order of the
  // nodes decides.
  if (!component || (component->mask & kTextComponentFlag)) return position;
  for (int i = 0; i < component->PinCount(); ++i)
    if (EqualNoCase(component->pins[i].name, pinName)) return i;
  Report(part, kMsgPinNameMismatch, pinName, name);
  return -1;
}

// A pin holds an index into the compiled node names, which is turned into that entry's node
// number. A value outside the table is returned as it is. The pin itself is not checked, so it
// must lie within pinNodes.
int CallerNodeNumber(const CircuitElement& part, int pin) {
  const int entry = part.pinNodes[pin];
  const auto& table = CompilerNodes().g_nodeNames;
  return entry >= 0 && entry < static_cast<int>(table.size()) ? table[entry].node : entry;
}

// Used for messages only; without a named component pin the text is the pin's position, counted
// from 0.
std::string CallerNodeName(const CircuitElement& part, int pin) {
  if (part.definition && pin < part.definition->PinCount()) return part.definition->pins[pin].name;
  return std::to_string(pin);
}

// Declares the header pin in the new scope on the caller's node at the calling pin.
MessageId MapPin(CircuitElement& part, int scope, const std::string& pinName, int callingPin) {
  // ReadSubcktHeader must have sized pinMap to the call's pins before this runs, because
  // callingPin is used as an index unchecked. Pins not reached keep -1.
  std::vector<int>& pinMap = Expansion().g_currentCircuitDoc->scopeTable[scope].pinMap;
  pinMap[callingPin] = callingPin;
  int entry = -1;
  // Declaring keeps even a name such as "$G_A" local to the new scope. Without reuse, a positive
  // caller node always gets a new entry: pin IN on caller node 7 becomes an entry for IN in this
  // scope that also has node 7.
  if (MessageId r = LookupTextNode(pinName, entry, scope, CallerNodeNumber(part, callingPin), true, false)) return r;
  if (!SetCallAttribute(part, "$Param " + pinName, "")) return OutOfMemory();
  return kMsgOk;
}

// Declares one header parameter in the new scope: the call's value, else the default.
MessageId DeclareParameter(CircuitElement& part, int scope, char kind, const SubcktAssignment& item) {
  // Starts from the header's default. If the call gave a value under the same kind and name, that
  // one replaces it: with "R=1" in the header and "R=2" in the call, "$.P R" becomes 2.
  std::string value = ValueText(item.value);
  const std::string key = std::string("$.") + kind + " " + item.name;
  if (FindAttribute(&part, std::string_view(key))) return Report(part, kMsgDuplicateCallValue, item.name, item.value);
  if (AttributeRecord* call = FindAttribute(&part, std::string_view(std::string("$X") + kind + " " + item.name))) {
    value = call->value;
    call->displayFlags = static_cast<std::uint16_t>(call->displayFlags | kCallValueUsed);
  }
  if (!SetCallAttribute(part, key, value)) return OutOfMemory();
  ExpansionCircuit& circuit = *Expansion().g_currentCircuitDoc;
  // The definition is tied to the new scope and to the line and page of the statement being read,
  // or to 0 where there is no current source row.
  SourceRef source;
  source.kind = kSourceLine;
  source.scope = scope;
  const NetlistSource* row = CurrentSource();
  source.line = row ? row->statementLine : 0;
  source.page = row ? row->page : 0;
  return AddDefinition(circuit.expander, item.name, "", value, source, kMacroParamKind, nullptr);
}

}  // namespace

MessageId ReadCallParameters(CompileDocument& document, CircuitElement& part, int callerScope) {
  std::string params = GetAttributeValue(&part, kAttrParamsKeyword);
  std::string texts = GetAttributeValue(&part, kAttrTextKeyword);
  // Names must be in upper case before they are split, since the keywords are compared exactly and
  // the header statement arrives in upper case. Quoted text keeps its case.
  if (!Compile().g_keepStatementCase) {
    params = UpperOutsideQuotes(params);
    texts = UpperOutsideQuotes(texts);
  }
  // The two kinds use different attribute keys, so one name may stand once under each. An error in
  // the first text leaves the second unread.
  if (MessageId r = ReadCallSide(document, part, callerScope, params, 'P')) return r;
  return ReadCallSide(document, part, callerScope, texts, 'T');
}

// Words 0 and 1 are the statement keyword and the subcircuit name, so pins start at word 2. The
// first error ends the reading, and what was mapped or declared up to then stays in place.
MessageId ReadSubcktHeader(CompileDocument& document, CircuitElement& part, int scope, const char* statement) {
  (void)document;
  ExpansionCircuit& circuit = *Expansion().g_currentCircuitDoc;
  std::vector<std::string> words = SplitSubcktWords(statement);
  const std::string name = words.size() > 1 ? words[1] : std::string();
  const int callPins = static_cast<int>(part.pinNodes.size());
  try {
    circuit.scopeTable[scope].pinMap.assign(static_cast<std::size_t>(callPins), -1);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  int headerPins = 0;
  std::size_t position = 2;
  // Pins: the words before the first keyword or assignment.
  while (position < words.size() && !IsSubcktKeyword(words[position]) &&
         !(position + 1 < words.size() && words[position + 1] == "=")) {
    // Header pins beyond the call's nodes are counted but not mapped, so the count can be compared
    // after the loop. Three header pins on a call with two nodes end in the report for too few
    // nodes.
    const std::string& pinName = words[position++];
    if (headerPins < callPins) {
      // "0" means ground in LookupTextNode whatever scope is given, so it could not stand for the
      // caller's node.
      if (pinName == "0") return Report(part, kMsgCantGroundPin, CallerNodeName(part, headerPins));
      const int pin = FindSubcktPinIndex(part, pinName, headerPins, name);
      if (pin < 0) return kMsgAlreadyReported;
      if (MessageId r = MapPin(part, scope, pinName, pin)) return r;
    }
    ++headerPins;
  }
  if (headerPins > callPins) return Report(part, kMsgTooFewSubcktNodes, name);
  int optionalPins = 0;
  while (position < words.size()) {
    // Assignments that follow the pins without a keyword count as parameters: in ".SUBCKT A 1 2
    // R=5", R is declared as if "PARAMS:" stood before it.
    std::string mode = "PARAMS:";
    if (IsSubcktKeyword(words[position])) mode = words[position++];
    std::string missing;
    std::vector<SubcktAssignment> items = ReadAssignments(words, position, missing);
    if (!missing.empty()) return Report(part, kMsgExpectingAfter, "<value>", missing);
    for (const SubcktAssignment& item : items) {
      if (mode != "OPTIONAL:") {
        if (MessageId r = DeclareParameter(part, scope, mode == "TEXT:" ? 'T' : 'P', item)) return r;
        continue;
      }
      // An optional pin takes the next calling pin when the call has one, else its
      // default node, which the body's statements then use in its place.
      const int callingPin = headerPins + optionalPins++;
      if (callingPin < callPins) {
        if (MessageId r = MapPin(part, scope, item.name, callingPin)) return r;
      } else if (!SetCallAttribute(part, "$.O " + item.name, item.value)) {
        return OutOfMemory();
      }
    }
    // This also ends the loop: a round that consumes neither a keyword nor an assignment stops
    // here instead of repeating on the same word.
    if (position < words.size() && !IsSubcktKeyword(words[position]))
      return Report(part, kMsgExpectingAfter, "=", words[position]);
  }
  // Optional pins widen the range of accepted calls: two pins plus one optional pin accept two or
  // three nodes, and a fourth is reported.
  if (callPins > headerPins + optionalPins) return Report(part, kMsgTooManySubcktNodes, name);
  return kMsgOk;
}

// Only the first unused value is reported. Run it after ReadSubcktHeader, because before that no
// call value carries the used mark.
MessageId CheckCallParametersUsed(CircuitElement& part) {
  for (const AttributeRecord& attribute : part.attributes) {
    const std::string& key = attribute.keyName;
    if ((key.rfind("$XP ", 0) == 0 || key.rfind("$XT ", 0) == 0) && !(attribute.displayFlags & kCallValueUsed))
      return Report(part, kMsgNotSubcktParam, key.substr(4));
  }
  return kMsgOk;
}

}  // namespace qv
