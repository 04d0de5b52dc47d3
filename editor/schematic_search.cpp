/*
 * Searches a schematic for a text, selects the object found and returns its page and position.
 * SearchSchematic picks the kinds to go through; for each, SearchKind lists the candidates, starts
 * at that kind's cursor or at the start, moves the cursor past the hit and has Show select it.
 * Cursors, current kind and document live in one shared state, so repeated calls step from hit to
 * hit until a restart or another document resets them. SchematicSearchEntries lists the texts
 * there are to search for and leaves the cursors alone.
 */
#include "editor/schematic_search.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <optional>
#include <variant>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/node_numbering.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "editor/element_geometry.h"
#include "editor/schematic_services.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

constexpr MessageId kMsgNoItemsFound = 15049;

void InitSearch(SchematicSearchState& s) {
  s = SchematicSearchState{};
  s.history.Init(10, "SEARCH_", "TYPE_", false);
}

const bool g_registered = RegisterStateReset([] { InitSearch(SchematicSearch()); });

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// lowerText must already be in lower case, as only the candidate is converted here. Without exact,
// r1 finds both R1 and R10; with it, only R1.
bool Matches(const std::string& candidate, const std::string& lowerText, bool exact) {
  const std::string lower = Lower(candidate);
  return exact ? lower == lowerText : lower.find(lowerText) != std::string::npos;
}

bool IsSearchablePart(const CircuitElement& e) { return e.kind == kElementPart && e.definition; }

// One object a kind looks at: a part, a grid text or a node label, with its texts.
struct Candidate {
  // Pointers refer to the circuit's own records; the int is an index into nodeLabels.
  std::variant<const CircuitElement*, const GridTextRecord*, int> object;
  std::vector<std::string> texts;
};

// The candidates of one kind in document order. Node names are the node labels (their
// numbers) and then the grid texts that name nodes.
std::vector<Candidate> CandidatesOf(const CCirDoc& d, int kind) {
  std::vector<Candidate> out;
  const CircuitModel& c = d.circuit;
  switch (kind) {
    case kSearchPartName:
    case kSearchAttributeText:
    case kSearchComponentType:
      for (const CircuitElement& e : c.elements) {
        if (!IsSearchablePart(e)) continue;
        Candidate candidate{&e, {}};
        if (kind == kSearchPartName) {
          candidate.texts.push_back(GetAttributeValue(&e, kAttrPart));
        } else if (kind == kSearchComponentType) {
          candidate.texts.push_back(e.definition->name);
        } else {
          for (const AttributeRecord& a : e.attributes)
            if (!a.value.empty()) candidate.texts.push_back(a.value);
        }
        out.push_back(std::move(candidate));
      }
      break;
    case kSearchGridText:
      for (const GridTextRecord& t : c.gridTexts) out.push_back({&t, {t.text}});
      break;
    case kSearchNodeName:
      // Slot 0 is skipped, and the index is held within the label count and below the size of the
      // vector.
      for (int n = 1; n <= c.nodeLabelCount && n < static_cast<int>(c.nodeLabels.size()); ++n)
        if (c.nodeLabels[static_cast<std::size_t>(n)].kind != kNodeLabelUnused) out.push_back({n, {std::to_string(n)}});
      for (const GridTextRecord& t : c.gridTexts)
        if (t.flags & kGridTextNodeName) out.push_back({&t, {t.text}});
      break;
    default: break;
  }
  return out;
}

SchematicSearchState::Cursor* CursorOf(SchematicSearchState& s, int kind) {
  switch (kind) {
    case kSearchPartName: return &s.nextPart;
    case kSearchAttributeText: return &s.nextAttributePart;
    case kSearchComponentType: return &s.nextComponentPart;
    case kSearchGridText: return &s.nextGridText;
    default: return nullptr;
  }
}

const void* ObjectOf(const Candidate& c) {
  if (const auto* part = std::get_if<const CircuitElement*>(&c.object)) return *part;
  if (const auto* text = std::get_if<const GridTextRecord*>(&c.object)) return *text;
  return nullptr;
}

// The position of a kind's cursor among its candidates: the start when it is at the
// start or its object is gone, the count at the end.
std::size_t CursorIndex(SchematicSearchState& s, int kind, const std::vector<Candidate>& candidates) {
  // Node names keep a position instead of an object, clamped because the list may have become
  // shorter since the last search.
  if (kind == kSearchNodeName) return std::min<std::size_t>(static_cast<std::size_t>(std::max(s.nextNode, 0)), candidates.size());
  const SchematicSearchState::Cursor* cursor = CursorOf(s, kind);
  if (!cursor) return 0;
  if (cursor->end) return candidates.size();
  // The remembered object is compared by address and not followed, so an object that has been
  // deleted merely sends the search back to the start.
  for (std::size_t i = 0; cursor->object && i < candidates.size(); ++i)
    if (ObjectOf(candidates[i]) == cursor->object) return i;
  return 0;
}

// Moves a kind's cursor past candidate i.
void MoveCursor(SchematicSearchState& s, int kind, const std::vector<Candidate>& candidates, std::size_t i) {
  if (kind == kSearchNodeName) {
    s.nextNode = static_cast<int>(i + 1);
    return;
  }
  if (SchematicSearchState::Cursor* cursor = CursorOf(s, kind)) {
    // Of three candidates, a hit at 0 stores candidate 1 and a hit at 2 sets end, which
    // CursorIndex reads back as 3. The flag is needed because a null object alone means the start.
    cursor->end = i + 1 >= candidates.size();
    cursor->object = cursor->end ? nullptr : ObjectOf(candidates[i + 1]);
  }
}

// The first matching candidate in [from, to), or none.
std::optional<std::size_t> FindIn(const std::vector<Candidate>& candidates, std::size_t from, std::size_t to,
                                  const std::string& lowerText, bool exact) {
  for (std::size_t i = from; i < to && i < candidates.size(); ++i)
    for (const std::string& text : candidates[i].texts)
      if (Matches(text, lowerText, exact)) return i;
  return std::nullopt;
}

// Clears the selected attribute along with elements, texts and node labels, so that Show leaves
// the new hit as the only selection.
void DeselectAll(CCirDoc& d) {
  for (CircuitElement& e : d.circuit.elements) e.style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
  for (GridTextRecord& t : d.circuit.gridTexts) t.style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
  for (NodeLabelEntry& label : d.circuit.nodeLabels) label.selected = 0;
  d.circuit.selectedAttribute = nullptr;
  d.circuit.selectedAttributePart = nullptr;
}

// Selects a hit and says where it is. A node (a label, or a grid text found as a node
// name) is selected with its wires and names.
SchematicSearchHit Show(CCirDoc& d, const Candidate& hit, int kind) {
  DeselectAll(d);
  SchematicSearchHit out;
  out.found = true;
  if (const auto* part = std::get_if<const CircuitElement*>(&hit.object)) {
    auto& e = const_cast<CircuitElement&>(**part);
    e.style.flags |= kStyleSelected;
    out.page = e.page;
    // The middle of the part's drawing (its bounds are in fine units, 8 to a grid unit).
    const GridRect& bounds = GetElementBounds(e);
    // Halving gives the middle and a division by 8 gives grid units: 80 and 112 make 12.
    out.x = (bounds.left + bounds.right) / 16;
    out.y = (bounds.top + bounds.bottom) / 16;
  } else if (const auto* text = std::get_if<const GridTextRecord*>(&hit.object)) {
    auto& t = const_cast<GridTextRecord&>(**text);
    out.page = t.page;
    out.x = t.x;
    out.y = t.y;
    // Only a search for node names selects the whole node; the same text found as grid text is
    // marked alone.
    if (kind == kSearchNodeName && t.nodeNumber > 0) SelectNodeElements(d, t.nodeNumber);
    else t.style.flags |= kStyleSelected;
  } else {
    const int node = std::get<int>(hit.object);
    const NodeLabelEntry& label = d.circuit.nodeLabels[static_cast<std::size_t>(node)];
    SelectNodeElements(d, node);
    out.page = label.page;
    out.x = label.x + label.offsetX;
    out.y = label.y + label.offsetY;
  }
  return out;
}

// One kind from its cursor to its end, then (with wrap) from its start up to the cursor.
std::optional<SchematicSearchHit> SearchKind(CCirDoc& d, SchematicSearchState& s, int kind,
                                             const std::string& lowerText, bool exact, bool fromStart, bool wrap) {
  const std::vector<Candidate> candidates = CandidatesOf(d, kind);
  if (candidates.empty()) return std::nullopt;
  const std::size_t cursor = fromStart ? 0 : CursorIndex(s, kind, candidates);
  std::optional<std::size_t> i = FindIn(candidates, cursor, candidates.size(), lowerText, exact);
  // The second stretch ends at the cursor, so no candidate is tested twice: from cursor 2 of 5 the
  // order is 2, 3, 4, 0, 1.
  if (!i && wrap && cursor > 0) i = FindIn(candidates, 0, cursor, lowerText, exact);
  if (!i) return std::nullopt;
  MoveCursor(s, kind, candidates, *i);
  return Show(d, candidates[*i], kind);
}

// All: the order the kinds are gone through.
int NextCategory(int kind) {
  // The five kinds form a ring; node names lead back to grid texts through the default case.
  switch (kind) {
    case kSearchGridText: return kSearchComponentType;
    case kSearchComponentType: return kSearchAttributeText;
    case kSearchAttributeText: return kSearchPartName;
    case kSearchPartName: return kSearchNodeName;
    default: return kSearchGridText;
  }
}

void RestartCursors(SchematicSearchState& s) {
  s.nextPart = s.nextAttributePart = s.nextComponentPart = s.nextGridText = {};
  s.nextNode = 0;
}

}  // namespace

char SearchKindLetter(int kind) {
  switch (kind) {
    case kSearchPartName: return 'P';
    case kSearchNodeName: return 'N';
    case kSearchAttributeText: return 'A';
    case kSearchComponentType: return 'C';
    case kSearchGridText: return 'G';
    default: return 'a';
  }
}

// Only the five capitals are known; 'a' and any other letter mean all kinds.
int SearchKindOfLetter(char letter) {
  switch (letter) {
    case 'A': return kSearchAttributeText;
    case 'C': return kSearchComponentType;
    case 'G': return kSearchGridText;
    case 'N': return kSearchNodeName;
    case 'P': return kSearchPartName;
    default: return kSearchAll;
  }
}

SchematicSearchState& SchematicSearch() {
  // Filled through a local object, because calling SchematicSearch from within its own initialiser
  // would re-enter it.
  static SchematicSearchState state = [] {
    SchematicSearchState s;
    InitSearch(s);
    return s;
  }();
  (void)g_registered;
  return state;
}

SchematicSearchHit SearchSchematic(CCirDoc& d, const std::string& text, int kind, bool restart, bool quiet,
                                   bool exact) {
  SchematicSearchState& s = SchematicSearch();
  // The remembered objects belong to one document, so another document starts afresh. This comes
  // before the test for empty text, so an empty search with restart only resets the state.
  if (restart || s.document != &d) {
    RestartCursors(s);
    s.category = kSearchGridText;
    s.document = &d;
  }
  if (text.empty()) return {};
  // Node labels are searched by number, so the numbering is brought up to date first. During an
  // analysis it is left untouched, and a failed numbering ends the search before the selection is
  // cleared.
  if ((kind == kSearchNodeName || kind == kSearchAll) && CurrentAnalysis().g_analysisKind == kNoAnalysis &&
      RenumberNodesIfDirty(d.circuit, false) != kMsgOk)
    return {};
  const std::string lowerText = Lower(text);
  std::optional<SchematicSearchHit> hit;
  if (kind != kSearchAll) {
    // Remembered so that a later search of all kinds goes on from this one.
    s.category = kind;
    hit = SearchKind(d, s, kind, lowerText, exact, false, true);
  } else {
    // The current kind goes on from its cursor; each later one is searched from its start,
    // round to the current kind again.
    int category = s.category;
    hit = SearchKind(d, s, category, lowerText, exact, false, false);
    // Five steps round the ring end at the starting kind, now from its start, which covers the
    // candidates before its cursor.
    for (int step = 0; step < 5 && !hit; ++step) {
      category = NextCategory(category);
      hit = SearchKind(d, s, category, lowerText, exact, true, false);
    }
    // Stored only on a hit, so a failed search keeps the kind it started from.
    if (hit) s.category = category;
  }
  if (hit) return *hit;
  // A search without a hit clears the selection even when quiet.
  DeselectAll(d);
  if (!quiet) ReportMessage("AE", kMsgNoItemsFound);
  return {};
}

std::vector<std::string> SchematicSearchEntries(CCirDoc& d, int kind) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  const auto add = [&](const std::string& text) {
    // The set drops repeated texts, case counting, while the vector keeps the order of first
    // appearance.
    if (!text.empty() && seen.insert(text).second) out.push_back(text);
  };
  const CircuitModel& c = d.circuit;
  const bool all = kind == kSearchAll;
  if (kind == kSearchComponentType || all)
    for (const CircuitElement& e : c.elements)
      if (IsSearchablePart(e)) add(e.definition->name);
  if (kind == kSearchPartName)
    for (const CircuitElement& e : c.elements)
      if (IsSearchablePart(e)) add(GetAttributeValue(&e, kAttrPart));
  if (kind == kSearchAttributeText || all)
    for (const CircuitElement& e : c.elements)
      if (IsSearchablePart(e))
        for (const AttributeRecord& a : e.attributes) add(a.value);
  if (kind == kSearchGridText || all)
    for (const GridTextRecord& t : c.gridTexts) add(t.text);
  if (kind == kSearchNodeName || all) {
    // c refers to the same circuit, so the loop below sees the new numbers.
    if (CurrentAnalysis().g_analysisKind == kNoAnalysis) RenumberNodesIfDirty(d.circuit, false);
    for (int n = 1; n <= c.nodeLabelCount && n < static_cast<int>(c.nodeLabels.size()); ++n)
      if (c.nodeLabels[static_cast<std::size_t>(n)].kind != kNodeLabelUnused) add(std::to_string(n));
    // For all kinds the grid-text loop above has already added these names.
    if (!all)
      for (const GridTextRecord& t : c.gridTexts)
        if (t.flags & kGridTextNodeName) add(t.text);
  }
  return out;
}

// Only the history is passed to the file; cursors and the current kind are not.
MessageId SchematicSearchTextSection(SectionFile& file) { return SchematicSearch().history.Serialize(file, true); }

}  // namespace qv
