/*
 * Turns one X statement into a part that carries all a later expansion needs. The words are sorted
 * in order: the part name, the node words ending with the subcircuit name, then the assignments.
 * Each node word becomes a pin of a new component and a node of the part, while the rest is stored
 * as attributes. The definition itself is not looked up here, so an unknown subcircuit name
 * passes.
 */
#include "netlist/statements/subckt_call.h"

#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/report_message.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/statements/element_part.h"
#include "netlist/statements/subckt_definition.h"
#include "netlist/statements/subckt_tokens.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

MessageId OutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

// "NAME=VALUE " for every assignment of the words from position up to the keyword stop.
std::string JoinAssignments(const std::vector<std::string>& words, std::size_t& position) {
  std::string joined;
  while (position < words.size() && !IsSubcktKeyword(words[position])) {
    joined += words[position];
    // No space goes around "=", and one follows each value: A, =, 1, B, =, 2 become "A=1 B=2 ".
    // The trailing space lets a later section be appended directly.
    if (words[position] != "=" && (position + 1 >= words.size() || words[position + 1] != "=")) joined += ' ';
    ++position;
  }
  return joined;
}

}  // namespace

MessageId OnXStatement(const char* statement) {
  std::vector<std::string> words;
  try {
    words = SplitSubcktWords(statement ? statement : "");
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  if (words.empty()) return ReportStatementError(kMsgExpecting, nullptr, "subckt name");
  CircuitModel* document = TextPartDocument();
  CircuitElement* part = nullptr;
  if (MessageId r = CreateTextPart(words[0], kTypeSubckt, &part)) return r;
  part->spiceFormat = static_cast<std::int16_t>(CurrentStatementDialect());

  // Node words and the name stand before the keywords and before the first assignment.
  std::size_t position = 1;
  std::vector<std::string> nodeWords;
  // A word followed by "=" already belongs to the assignments: in X1 A B AMP GAIN = 2 the loop
  // stops at GAIN and keeps A, B and AMP.
  while (position < words.size() && !IsSubcktKeyword(words[position]) &&
         !(position + 1 < words.size() && words[position + 1] == "="))
    nodeWords.push_back(words[position++]);
  std::string params, texts;
  while (position < words.size()) {
    const std::string keyword = words[position];
    if (keyword == "PARAMS:" || keyword == "TEXT:" || keyword == "OPTIONAL:") ++position;
    // Assignments under no keyword or under OPTIONAL: join the parameters; repeated sections add
    // to the same string.
    std::string& target = keyword == "TEXT:" ? texts : params;
    target += JoinAssignments(words, position);
  }
  if (nodeWords.empty()) return ReportStatementError(kMsgExpecting, part, "subckt name");

  // The last word is the subcircuit name, so A B AMP leaves nodes A and B. A single word is a
  // valid call without pins.
  const std::string name = nodeWords.back();
  nodeWords.pop_back();
  ComponentDefinition* component = NewTextComponent(*document, kTypeSubckt);
  if (!component) return kMsgAlreadyReported;
  try {
    // Pins and node entries get the same size before the loop, which indexes both by the word's
    // position in the call.
    component->pins.resize(nodeWords.size());
    part->definition = component;
    part->pinNodes.assign(nodeWords.size(), 0);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  for (std::size_t i = 0; i < nodeWords.size(); ++i) {
    if (MessageId r = MapTextNode(*part, nodeWords[i], static_cast<int>(i))) return r;
    component->pins[i].kind = '?';
    component->pins[i].name = nodeWords[i];
  }
  if (!params.empty())
    if (MessageId r = SetTextPartAttribute(*part, kAttrParamsKeyword, params)) return r;
  if (!texts.empty())
    if (MessageId r = SetTextPartAttribute(*part, kAttrTextKeyword, texts)) return r;
  if (MessageId r = SetTextPartAttribute(*part, kAttrName, name)) return r;
  // The file the definition is searched in first: the text's own file, or the file of
  // the definition being read when the call stands in one.
  std::string file = CurrentDefinitionFile();
  // At scope 1 the circuit document's path replaces the definition file; deeper scopes keep the
  // file whose body is being read.
  if (Compile().g_currentScope <= 1 && Expansion().g_currentCircuitDoc) file = Expansion().g_currentCircuitDoc->filePath;
  return SetTextPartAttribute(*part, kAttrFile, file);
}

}  // namespace qv
