// Element and node names of the SPICE text export.
#include <cctype>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/compiler_node_names.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/text_node.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

std::string UpperText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Gives the letters a part name of this type has to start with. The SPICE3 cases override the type
// table, and a single blank in the table stands for no prefix, so it comes back empty and nothing
// is put before the name.
std::string TypePrefix(int type, int dialect) {
  if (dialect == kDialectSpice3 && (type == 35 || type == 37)) return "B";
  if (dialect == kDialectSpice3 && type == 48) return "Z";
  std::string prefix = ElectricalTypeTable[type].prefix;
  return prefix == " " ? std::string() : prefix;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Without compiled data no expansion is known, so the part counts as top level, scope 1.
int PartScope(const SpiceExportJob& job, const CircuitElement& part) {
  return job.data ? job.data->expansion.ScopeOfPart(&part) : 1;
}

bool IsExportedPart(const SpiceExportJob& job, const CircuitElement& part) {
  if (part.kind != kElementPart) return false;
  const int type = part.ElectricalType();
  // The range check has to come first, because the type indexes ElectricalTypeTable on the next
  // line.
  if (!IsValidElectricalType(type) || type == kTypeNull || type == kTypeBlank) return false;
  if (ElectricalTypeTable[type].pinNameBase == kPinNamesLettered) return false;
  if (job.data) {
    const int scope = PartScope(job, part);
    const ExpansionCircuit& expansion = job.data->expansion;
    // Scope 1 has no hidden test, and the upper bound is checked before the scope is used as an
    // index.
    if (scope > 1 && scope <= expansion.LastScope() && expansion.scopeTable[static_cast<std::size_t>(scope)].hidden)
      return false;
  }
  return true;
}

// Tries, in order, the part's own SPICE name, the name already recorded for it, and then a new
// one: prefix plus name in upper case. With prefix R, "load" becomes RLOAD; if that is taken in
// the same scope, the original text is dropped and R1, R2 and so on are tried. A null part means
// that only a name is being looked up, and nothing is recorded.
std::string MakeSpicePartName(SpiceExportJob& job, const std::string& name, const CircuitElement* part, int type,
                              int scope) {
  if (name.empty()) return {};
  if (part) {
    const std::string& own = GetAttributeValue(part, kAttrSpiceName);
    if (!own.empty()) return own;
    if (auto it = job.partNames.find(part); it != job.partNames.end()) return it->second;
  }
  if (type == kTypeNull && std::isdigit(static_cast<unsigned char>(name[0]))) return name;
  const std::string prefix = TypePrefix(type, job.dialect);
  std::string candidate = type == kTypeNull || StartsWithNoCase(name, prefix) ? name : prefix + name;
  candidate = UpperText(candidate);
  int counter = 0;
  bool first = true;
  for (;;) {
    bool taken = false;
    for (CircuitElement& other : job.document->circuit.elements) {
      if (&other == part || !IsExportedPart(job, other) || PartScope(job, other) != scope) continue;
      const std::string& otherName = GetAttributeValue(&other, kAttrPart);
      auto given = job.partNames.find(&other);
      // In the first pass, a part in the scope with the same PART name that already has an export
      // name passes that name on, so a reference by name ends up with what its part was given.
      // Later passes test invented names, for which this match has no meaning.
      if (first && given != job.partNames.end() && EqualNoCase(otherName, name) &&
          (part || !std::isdigit(static_cast<unsigned char>(name[0]))))
        return given->second;
      // PART names count as taken along with the names given so far, so an invented R1 also avoids
      // a part called R1 that has not been handled yet.
      if (EqualNoCase(otherName, candidate) || (given != job.partNames.end() && EqualNoCase(given->second, candidate))) {
        taken = true;
        break;
      }
    }
    first = false;
    if (!taken) break;
    // A name without a type cannot be numbered, so it goes back as it was spelled, not in upper
    // case.
    if (type == kTypeNull) return name;
    candidate = UpperText(prefix) + std::to_string(++counter);
  }
  if (part) job.partNames[part] = candidate;
  return candidate;
}

void AssignSpicePartNames(SpiceExportJob& job) {
  // The map is keyed by element address and MakeSpicePartName returns a recorded name early, so
  // entries left from an earlier run would be reused.
  job.partNames.clear();
  for (CircuitElement& part : job.document->circuit.elements) {
    if (!IsExportedPart(job, part)) continue;
    const std::string& name = GetAttributeValue(&part, kAttrPart);
    if (!name.empty()) MakeSpicePartName(job, name, &part, part.ElectricalType(), PartScope(job, part));
  }
}

// Only reads the map: run AssignSpicePartNames first, or a part without its own SPICE name falls
// back to its plain PART name.
std::string SpicePartName(const SpiceExportJob& job, const CircuitElement& part) {
  const std::string& own = GetAttributeValue(&part, kAttrSpiceName);
  if (!own.empty()) return own;
  if (auto it = job.partNames.find(&part); it != job.partNames.end()) return it->second;
  return GetAttributeValue(&part, kAttrPart);
}

// Falls through from the most specific name to the plainest: ground, the scope's local name, a
// label, a converter node's name, and last the number. Node 7 without any name becomes "7", or
// "D7" when digital.
std::string SpiceNodeName(const SpiceExportJob& job, int node, int scope, bool digital) {
  if (node == 0) return "0";
  if (scope > 1) {
    std::string local = ScopeNodeName(job, node, scope);
    if (!local.empty()) return local;
  }
  // Digital nodes are numbered apart from analog ones: a number names a node only
  // together with its kind.
  const std::vector<NodeNameEntry>& table = CompilerNodes().g_nodeNames;
  const auto ofKind = [digital](std::size_t entry) { return (TextNodeKind(static_cast<int>(entry)) == 1) == digital; };
  if (job.dialect == kDialectPSpice || job.dialect == kDialectSpice3) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].node != node || table[i].scope != scope || !ofKind(i)) continue;
      const std::string label = NodeNameText(static_cast<int>(i), scope, true);
      // Numbers name nodes by themselves; a label that is a number could name another.
      if (label.empty() || AllDigits(label)) continue;
      return label;
    }
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const NodeNameEntry& entry = table[i];
    // A local entry's text ends its whole name (if it is shorter than the tail, so is the
    // tail's match).
    if (entry.node != node || NodeEntryNameLength(entry) <= 5 || entry.text.size() < 5 || !ofKind(i)) continue;
    // The length test above keeps this substr in range. Only the tail is compared in upper case;
    // the name returned keeps its spelling.
    const std::string tail = UpperText(entry.text.substr(entry.text.size() - 5));
    if (tail == "$ATOD" || tail == "$DTOA") return NodeEntryName(entry);
  }
  return (digital ? "D" : "") + std::to_string(node);
}

}  // namespace qv
