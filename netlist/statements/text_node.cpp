/*
 * Resolves node names from netlist text to entries of the compiled node name table, and keeps the
 * components and origins of parts read from text. LookupTextNode is the centre: it finds a name in
 * its scope or appends an entry, while the table, nodeKinds and the name index must stay in step.
 * An entry is not a node, as several entries may carry one node number. Deep scopes store local
 * names, with scope paths kept beside the table to build the whole name. RebuildTextNodeIndex
 * derives the index and the highest node again from the table.
 */
#include "netlist/statements/text_node.h"

#include <algorithm>
#include <new>

#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_definition.h"
#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "circuit/selection_ops.h"
#include "core/char_class.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/reader/part_name_chars.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/statements/node_aliases.h"

namespace qv {
namespace {

constexpr std::size_t kComponentCacheSize = 10;

TextNodeState g_textNodes;

// Replaces the whole state, including the text components, so pointers to those components end
// here.
void ResetTextNodeState() { g_textNodes = TextNodeState(); }
void RestartComponentCounter() { g_textNodes.componentCounter = 1; }

// These two constants exist for their initialisers, which register the resets at program start.
// The reader's hook restarts only the component numbers; the state reset clears everything.
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetTextNodeState);
[[maybe_unused]] const bool g_readerHook = (AddNetlistReaderResetHook(&RestartComponentCounter), true);

// These names mean the same node in every scope unless a caller declares them locally. "$D_NC" is
// left out, because LookupTextNode gives it a new entry at each use.
bool IsGlobalNodeName(std::string_view name) {
  return name == "0" || name.substr(0, 3) == "$G_" || name == "$D_HI" || name == "$D_LO" ||
         name == "$D_X";
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps a character above 127 from becoming a negative table index.
  for (char& c : out) c = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
  return out;
}

// The length of the whole name MakeScopedName writes for a name of this length in a
// scope; 0 where the scope adds no prefix.
std::size_t ScopedNameLength(const ExpansionCircuit* circuit, int scope, std::size_t length) {
  // Must agree with MakeScopedName, since the length decides whether a name is kept by scope. For
  // path "X1.X2" and name "OUT" it is 5 + 1 + 3 = 9.
  if (scope == 1 || scope < 0) return 0;
  if (scope == 0) return std::string_view(kGlobalIncludeScopeName).size() + 1 + length;
  if (!circuit || scope > circuit->LastScope()) return 0;
  return ScopePathLength(*circuit, scope) + 1 + length;
}

// The compiled node names' scope paths cover the scope (and so its callers, made before
// it): a local entry's whole name is written from them.
void CoverScopePaths(const ExpansionCircuit& circuit, int scope) {
  // Paths are indexed by scope number, so gaps are filled from the current end up to the scope
  // asked for. The memo is dropped before the list grows.
  std::vector<ScopePathLink>& paths = CompilerNodes().scopePaths;
  if (static_cast<int>(paths.size()) <= scope) CompilerNodes().scopePathMemo.Clear();
  for (int s = static_cast<int>(paths.size()); s <= scope && s <= circuit.LastScope(); ++s)
    paths.push_back(circuit.scopeTable[static_cast<std::size_t>(s)].path);
}

}  // namespace

// Takes the whole name, scope path included; a negative result means there is no such entry.
int FindTextNodeEntry(std::string_view name) { return g_textNodes.nameIndex.Find(name, CompilerNodes().g_nodeNames); }

int FindTextNodeEntryInScope(const ExpansionCircuit* circuit, int scope, std::string_view name) {
  return g_textNodes.nameIndex.FindInScope(PartScopesOf(circuit), scope, name, CompilerNodes().g_nodeNames);
}

// Lets a caller learn beforehand which form of the name the index uses, by the same length test
// LookupTextNode applies.
bool TextNodeKeptByScope(const ExpansionCircuit* circuit, int scope, std::size_t length) {
  return g_textNodes.nameIndex.KeepsByScope(PartScopesOf(circuit), ScopedNameLength(circuit, scope, length));
}

// The entry must already be in the table, and the current circuit must be the one whose scopes it
// refers to.
void IndexTextNodeEntry(int entry) {
  g_textNodes.nameIndex.Assign(PartScopesOf(Expansion().g_currentCircuitDoc), entry, CompilerNodes().g_nodeNames);
}

void ReserveTextNodeNames(std::size_t names) {
  try {
    CompilerNodes().g_nodeNames.reserve(names);
    g_textNodes.nodeKinds.reserve(names);
  } catch (const std::bad_alloc&) {
    // Only a hint: the table grows as it did.
  }
}

void InstallNameIndex() {
  CompilerNodeNames& nodes = CompilerNodes();
  // A lookup function that is already set stays in place; the name test is set at each call.
  if (!nodes.nameIndex) nodes.nameIndex = FindTextNodeEntry;
  // A schematic's grid texts name nodes by the compiler's own name characters.
  SetNodeNameTest(IsPlainNodeNameText);
}

TextNodeState& TextNodes() { return g_textNodes; }

// Needed after the table was changed without LookupTextNode. Existing kinds are kept, new entries
// get -1 and surplus ones are cut off. The highest node is computed afresh, so that the next new
// node number does not collide with one in the table.
void RebuildTextNodeIndex() {
  const std::vector<NodeNameEntry>& names = CompilerNodes().g_nodeNames;
  g_textNodes.nameIndex.Clear();
  g_textNodes.highestNode = 0;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    IndexTextNodeEntry(i);
    if (names[i].node > g_textNodes.highestNode) g_textNodes.highestNode = names[i].node;
  }
  g_textNodes.nodeKinds.resize(names.size(), -1);
  g_textNodes.g_groundSeen = false;
}

// A number of -1 asks for a new node if the name is unknown, and 0 also looks for the name first.
// A positive number without reuse skips that search, so the name can get a further entry on the
// given node. On failure out stays -1, or the error is returned before it is set.
MessageId LookupTextNode(std::string_view name, int& out, int scope, int number, bool declare,
                         bool reuse) {
  out = -1;
  // "[OUT]" is read as "OUT"; the brackets are not part of the stored name.
  if (!name.empty() && name.front() == '[') {
    if (name.size() < 2 || name.back() != ']')
      return ReportStatementError(kMsgExpecting, Compile().g_currentStatementPart, "]");
    name = name.substr(1, name.size() - 2);
  }
  const bool ground = name == "0";
  if (ground) {
    g_textNodes.g_groundSeen = true;
    number = 0;
  }
  // Unconnected pins must not meet in one node, so this name is neither looked up nor indexed.
  // With number -1 each use gets a node of its own.
  const bool notConnected = name == "$D_NC";
  // Deep in a hierarchy a name is looked up by scope and local name: its whole name (the
  // scope's path, a point and the name) is written out only for a new entry.
  const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  const PartScopeSource scopes = PartScopesOf(circuit);
  // The form chosen here must be the same for searching and for storing, or a later lookup would
  // miss the entry.
  const bool byScope = scope != 1 && g_textNodes.nameIndex.KeepsByScope(scopes, ScopedNameLength(circuit, scope, name.size()));
  std::string key = byScope ? Upper(name) : MakeScopedName(circuit, name, scope);  // local or whole
  std::vector<NodeNameEntry>& table = CompilerNodes().g_nodeNames;
  if (!notConnected && (number == -1 || number == 0 || reuse)) {
    int hit = byScope ? g_textNodes.nameIndex.FindInScope(scopes, scope, key, table) : FindTextNodeEntry(key);
    if (hit >= 0) {
      out = hit;
      return kMsgOk;
    }
  }
  int entryScope = scope;
  // A header pin is looked up with declare set, so a global-looking name stays in its scope
  // instead of reaching the global node.
  const bool global = !declare && IsGlobalNodeName(name);
  if (global) {
    entryScope = 1;
    int hit = FindTextNodeEntry(name);
    // An existing global entry answers; a node given with it (a macro's label of a global
    // node) becomes one node with it.
    if (hit >= 0) {
      // Two numbers now stand for one node: if "$G_A" has node 3 and the caller gives 8, an alias
      // joins 8 to 3 and the existing entry is returned. A number of -1 needs no joining.
      const int existing = CompilerNodes().g_nodeNames[static_cast<std::size_t>(hit)].node;
      if (number >= 0 && number != existing)
        if (AddNodeAlias(number, existing) != kMsgOk) {
          ReportMessage("E", kMsgOutOfMemory);
          return kMsgAlreadyReported;
        }
      out = hit;
      return kMsgOk;
    }
  }

  try {
    if (table.empty()) {
      // Whatever the index holds is of names the table no longer has.
      g_textNodes.nameIndex.Clear();
      CompilerNodes().scopePaths.clear();
      CompilerNodes().scopePathMemo.Clear();
      // Ground goes in first so that it holds entry 0, which the ground case below returns without
      // a search.
      table.push_back(NodeNameEntry{"0", 0, 1, 0});
      g_textNodes.nodeKinds.push_back(-1);
      IndexTextNodeEntry(0);
      InstallNameIndex();
    }
    if (ground) {
      out = 0;
      return kMsgOk;
    }
    int node = number;
    // A given number above the highest raises it, so later new nodes stay clear of it: after 9 is
    // given with 4 as the highest, the next new node is 10.
    if (number == -1) {
      node = ++g_textNodes.highestNode;
    } else if (number > g_textNodes.highestNode) {
      g_textNodes.highestNode = number;
    }
    NodeNameEntry entry;
    if (byScope && !global) {
      // Kept as its local name: the scope's path is written before it only where the
      // whole name is read.
      CoverScopePaths(*circuit, scope);
      entry.text = key;
      entry.local = true;
    } else {
      // The key may be moved away only here; in the other branch it is still needed for
      // AssignInScope.
      entry.text = global ? std::string(name) : std::move(key);
    }
    entry.node = node;
    entry.scope = static_cast<std::int16_t>(entryScope);
    table.push_back(std::move(entry));
    // One kind is added per table entry so that both vectors share their indexes; -1 means no kind
    // is set yet.
    g_textNodes.nodeKinds.push_back(-1);
    out = static_cast<int>(table.size()) - 1;
    if (!notConnected) {
      if (byScope && !global) g_textNodes.nameIndex.AssignInScope(scopes, scope, key, out, table);
      else IndexTextNodeEntry(out);
    }
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

// The components are pooled by document so that ReleaseTextComponents can drop them together. Null
// means an invalid type, which is not reported here, or lack of memory, which is.
ComponentDefinition* NewTextComponent(CircuitModel& document, int electricalType) {
  if (!IsValidElectricalType(electricalType)) return nullptr;
  try {
    auto pool = std::find_if(g_textNodes.textComponents.begin(), g_textNodes.textComponents.end(),
                             [&](const auto& row) { return row.document == &document; });
    if (pool == g_textNodes.textComponents.end()) {
      g_textNodes.textComponents.push_back({&document, {}});
      pool = std::prev(g_textNodes.textComponents.end());
    }
    // The address is handed out and kept in firstOfType, so the pool's container must not move its
    // elements when it grows.
    ComponentDefinition& component = pool->components.emplace_back();
    InitComponentDefinition(component);
    component.mask = static_cast<std::uint16_t>(component.mask | kTextComponentFlag);
    std::string prefix = ElectricalTypeTable[electricalType].prefix;
    if (prefix == " ") prefix.clear();
    // With prefix "R" and the counter at 7 the name is "R7$". A prefix of one blank counts as
    // none.
    component.name = prefix + std::to_string(g_textNodes.componentCounter++) + "$";
    component.memo.clear();
    component.type = electricalType;
    if (!pool->firstOfType[static_cast<std::size_t>(electricalType)])
      pool->firstOfType[static_cast<std::size_t>(electricalType)] = &component;
    return &component;
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return nullptr;
  }
}

// Type 0 is a request to empty the cache. The cache holds pointers into the libraries'
// definitions, so it must be emptied before those are freed or moved.
const ComponentDefinition* FindComponentByType(int electricalType) {
  auto& cache = g_textNodes.componentCache;
  if (electricalType == 0) {
    cache.clear();
    return nullptr;
  }
  for (const ComponentDefinition* component : cache)
    if (component->type == electricalType) return component;
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    for (const ComponentDefinition& component : library.definitions) {
      if (component.type != electricalType) continue;
      // New finds go to the front and the oldest find drops off the end once there are more than
      // ten. A hit does not change the order.
      cache.insert(cache.begin(), &component);
      if (cache.size() > kComponentCacheSize) cache.pop_back();
      return &component;
    }
  }
  return nullptr;
}

// The document's own text components come before those of the libraries. Type 0 is passed on, so
// it empties the library cache here too.
const ComponentDefinition* FindTextComponentByType(const CircuitModel& document,
                                                   int electricalType) {
  if (electricalType == 0) return FindComponentByType(0);
  for (const auto& pool : g_textNodes.textComponents) {
    if (pool.document != &document) continue;
    // For a valid type, firstOfType alone settles whether the pool has one, so no scan is needed;
    // other types are compared one by one.
    if (IsValidElectricalType(electricalType)) {
      if (const ComponentDefinition* first = pool.firstOfType[static_cast<std::size_t>(electricalType)]) return first;
      continue;
    }
    for (const ComponentDefinition& component : pool.components)
      if (component.type == electricalType) return &component;
  }
  return FindComponentByType(electricalType);
}

// Call it while the document's elements still exist, since their addresses are the keys of the
// rows to erase. Pointers to the document's text components are invalid afterwards.
void ReleaseTextComponents(const CircuitModel& document) {
  g_textNodes.textComponents.remove_if([&](const auto& row) { return row.document == &document; });
  for (const CircuitElement& part : document.elements) g_textNodes.partFiles.erase(&part);
}

std::optional<TextPartOrigin> FindTextPartOrigin(const CircuitElement* part) {
  // Line and scope mean something only once RecordTextPartOrigin has set readFromText, so other
  // parts give no origin.
  if (!part || !part->readFromText) return std::nullopt;
  return TextPartOrigin{part, part->textLine, part->textScope};
}

void RecordTextPartOrigin(CircuitElement& part, int line, int scope) {
  part.readFromText = true;
  part.textLine = line;
  part.textScope = scope;
}

void RecordTextPartFile(const CircuitElement& part, const std::string& file) {
  // Every new text part sets or clears its row, so a row left by a freed part at the same
  // address never speaks for another.
  if (file.empty()) {
    if (!g_textNodes.partFiles.empty()) g_textNodes.partFiles.erase(&part);  // most texts include no parts
    return;
  }
  // Each file name is stored once and parts keep its index, so the list must not be reordered:
  // parts of the third distinct file hold 2.
  std::vector<std::string>& names = g_textNodes.partFileNames;
  auto known = std::find(names.begin(), names.end(), file);
  if (known == names.end()) known = names.insert(names.end(), file);
  g_textNodes.partFiles[&part] = static_cast<int>(known - names.begin());
}

// An empty result means either that the part was not read from text or that no file was recorded
// for it.
std::string TextPartFile(const CircuitElement* part) {
  if (!part || !part->readFromText) return {};
  auto row = g_textNodes.partFiles.find(part);
  return row == g_textNodes.partFiles.end() ? std::string() : g_textNodes.partFileNames[static_cast<std::size_t>(row->second)];
}

// Anything but a stored 1 gives 0, including the unset -1 and an entry outside the table.
int TextNodeKind(int entry) {
  const std::vector<int>& kinds = TextNodes().nodeKinds;
  return entry >= 0 && entry < static_cast<int>(kinds.size()) && kinds[static_cast<std::size_t>(entry)] == 1 ? 1 : 0;
}

}  // namespace qv
