#pragma once
// Nodes and component definitions of parts read from SPICE text. Text parts name their
// nodes; each distinct (scoped) name is one entry of the compiler's node-name table
// (CompilerNodes().g_nodeNames) holding a provisional node number until numbering. Each
// electrical type a text part uses needs a component definition: one of the document's own
// text components, one of the loaded component libraries, or a new one made on the spot.
#include <array>
#include <list>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/electrical_types.h"
#include "core/message_id.h"
#include "netlist/reader/node_name_index.h"

namespace qv {

struct CircuitElement;
struct ComponentDefinition;
class CircuitModel;
struct ExpansionCircuit;

inline constexpr unsigned kTextComponentFlag = 0x10;  // marks components made for text parts

// Where a text part came from: what its error messages and later stages need. The part
// keeps it (CircuitElement::textLine and textScope).
struct TextPartOrigin {
  const CircuitElement* part = nullptr;
  int line = 0;        // statement start line, from 0
  int scope = 1;
};

struct TextNodeState {
  int highestNode = 0;            // highest provisional node number given so far
  bool g_groundSeen = false;      // a "0" node was named
  bool pendingTypeBinding = false;  // an N-type part may become its P variant at pass end
  // Node-name table entries by name (subcircuit nodes by scope and local name); the whole
  // names are kept once, in the table.
  NodeNameIndex nameIndex;
  std::vector<int> nodeKinds;     // per node-name entry: -1 undecided, 0 analog, 1 digital
  // Text components per document, with stable addresses for the parts that point at them.
  struct DocumentComponents {
    const CircuitModel* document = nullptr;
    std::list<ComponentDefinition> components;
    // The first component of each electrical type (each subcircuit call adds one of its
    // own, so a search of the list grew with the calls).
    std::array<const ComponentDefinition*, kElectricalTypeCount> firstOfType{};
  };
  std::list<DocumentComponents> textComponents;
  int componentCounter = 1;       // the number in "%s%d$"; the reader reset restarts it
  std::vector<const ComponentDefinition*> componentCache;  // most recent first, at most 10
  // The included files text parts were read from (each name once), by part.
  std::vector<std::string> partFileNames;
  std::unordered_map<const CircuitElement*, int> partFiles;
};

TextNodeState& TextNodes();

// The compiler's node-name look-ups (circuit/node_names.h) use the text nodes' index;
// installed at start-up and again after a reset, when the first node is looked up.
void InstallNameIndex();

// Room in the node-name table for this many names (a hint from the text's line count:
// the table then does not copy itself as it grows; room never written costs no memory).
void ReserveTextNodeNames(std::size_t names);

// The node-name table entry the index gives for a (scoped) name, or -1.
int FindTextNodeEntry(std::string_view name);
// The same for an upper-case name in a scope of the circuit: the entry of the scope's path,
// a point and the name, found without writing that out.
int FindTextNodeEntryInScope(const ExpansionCircuit* circuit, int scope, std::string_view name);
// Whether a name of this length in a scope of the circuit is indexed by scope and local
// name (a long whole name), where FindTextNodeEntryInScope finds it without writing it out.
bool TextNodeKeptByScope(const ExpansionCircuit* circuit, int scope, std::size_t length);
// Makes the name of the entry find it (an entry of the same name found until now is no
// longer found). May throw std::bad_alloc.
void IndexTextNodeEntry(int entry);
// The node index keeps only the entries the node-name table holds now (a compile cut back
// the previous compile's names), and the highest provisional number follows them.
void RebuildTextNodeIndex();

// The kind of a node-name entry: 1 digital, 0 analog (also while still undecided).
int TextNodeKind(int entry);

// Node look-up of the text reader. out receives the entry index (-1 on failure). number -1
// asks for a new provisional number for a new name; declare makes a new entry even for a
// global name; reuse returns an existing entry even when a number is given. A "[" without
// its closing "]" reports 11900 and gives 15055; a table that cannot grow 15002.
MessageId LookupTextNode(std::string_view name, int& out, int scope, int number, bool declare,
                         bool reuse);

// A new text component of the type in the document's pool, named from the type's prefix and
// the running counter; null when memory runs out (15002 reported).
ComponentDefinition* NewTextComponent(CircuitModel& document, int electricalType);

// The first component of the type in the loaded component libraries, kept in a cache of the
// ten most recently found; type 0 empties the cache. Null when none has the type.
const ComponentDefinition* FindComponentByType(int electricalType);

// The document's own text components first, then FindComponentByType; type 0 empties the
// cache.
const ComponentDefinition* FindTextComponentByType(const CircuitModel& document,
                                                   int electricalType);

// Forgets the text components of a document (when the document goes away or recompiles
// from the start). Parts pointing at them must be gone first.
void ReleaseTextComponents(const CircuitModel& document);

// The origin recorded for a text part, or none for a part not read from text.
std::optional<TextPartOrigin> FindTextPartOrigin(const CircuitElement* part);
void RecordTextPartOrigin(CircuitElement& part, int line, int scope);
// The file a text part was read from when that is not an open document's text (an
// included file): an error of the part leads the user there. Empty for any other part.
void RecordTextPartFile(const CircuitElement& part, const std::string& file);
std::string TextPartFile(const CircuitElement* part);

}  // namespace qv
