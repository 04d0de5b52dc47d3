#pragma once
// Find on a schematic (Edit > Find and Repeat Last Find when the active pane shows a
// drawing): part names, node names, attribute texts, component types and grid texts of
// the whole circuit, one hit per step. Each kind keeps a cursor (the next object to look
// at), so a repeated search walks through the hits and wraps once; "All" goes through the
// kinds in a fixed order. A hit is selected (a node with its wires and names) and its
// place returned for the view to show. The search text, kind and history live for the
// program's run; the history is saved with the settings.
#include <string>
#include <vector>

#include "core/history_list.h"
#include "core/message_id.h"

namespace qv {

class CCirDoc;
class SectionFile;
struct CircuitElement;
struct GridTextRecord;

// The kinds (the Find dialog's radio buttons).
inline constexpr int kSearchPartName = 5700;
inline constexpr int kSearchNodeName = 5701;
inline constexpr int kSearchAttributeText = 5702;
inline constexpr int kSearchComponentType = 5703;
inline constexpr int kSearchGridText = 5704;
inline constexpr int kSearchAll = 5705;

// A kind's letter in the history ("P", "N", "A", "C", "G", "a") and back (anything
// unknown is All).
char SearchKindLetter(int kind);
int SearchKindOfLetter(char letter);

struct SchematicSearchState {
  std::string text;
  bool exact = false;
  int kind = kSearchComponentType;  // the dialog's last kind
  HistoryList history;              // "SEARCH_" with the kind letters under "TYPE_", 10 entries
  // The cursors: the next object each kind looks at (null or -1: the start), and the kind
  // an All search is in. They belong to one document.
  // A cursor is the next object, or the start (none), or the end of its list.
  struct Cursor {
    const void* object = nullptr;
    bool end = false;
  };
  const CCirDoc* document = nullptr;
  int category = kSearchGridText;
  Cursor nextPart, nextAttributePart, nextComponentPart, nextGridText;
  int nextNode = 0;  // the node search: labels, then node-name texts, by position
};
SchematicSearchState& SchematicSearch();

// Where a hit lies, for the view to show its page and centre on it.
struct SchematicSearchHit {
  bool found = false;
  int page = 0;
  int x = 0, y = 0;
};

// One search step: with restart every cursor goes to the start. An empty text finds
// nothing and changes nothing. A hit becomes the document's only selection; nothing
// found clears the selection and, unless quiet, reports 15049.
SchematicSearchHit SearchSchematic(CCirDoc& document, const std::string& text, int kind, bool restart, bool quiet,
                                   bool exact);

// The texts the dialog's Current list offers for a kind, each once, in document order.
std::vector<std::string> SchematicSearchEntries(CCirDoc& document, int kind);

// The settings section "Last Used Schematic Search Text".
MessageId SchematicSearchTextSection(SectionFile& file);

}  // namespace qv
