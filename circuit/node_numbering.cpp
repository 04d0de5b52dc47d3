/*
 * Turns wire ends, pins and texts into node numbers in one pass over the document. GridPointTable
 * gives each used grid point a slot holding its net; wires, jumpers, grounds, ties and texts first
 * merge these nets, and only then does NodeCounter swap temporary nets for final numbers, visible
 * pins before hidden ones. The numbers land in pinNodes and wireNode; the label table is then
 * built from pinNodes, and the junctions from the grid table and the labels, so that order must
 * stay. RenumberNodesIfDirty decides whether NumberNodes runs at all, and NumberNodes turns a
 * failure into emptied tables and an already-reported result.
 */
#include "circuit/node_numbering.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_settings.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "core/report_message.h"
#include "core/string_table.h"
#include "core/ui_services.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// A slot of the value array is in one of four states: -1 is a point not joined to anything yet,
// below -1 a temporary net, 0 ground, and above 0 a final node number.
constexpr int kUnconnected = -1;

// Build and the later passes all ask this same question. A pass that let in an element Build had
// skipped would find no slot for its points.
bool TakesPartInNumbering(const CircuitModel& document, const CircuitElement& element) {
  return element.origin == 1 && document.IsSchematicPage(element.page);
}

// A hidden pin carries a node name instead of a position (Macro and Subckt pins).
const ComponentPin* HiddenPin(const CircuitElement& part, int pin) {
  const int type = part.ElectricalType();
  if (type != kTypeMacro && type != kTypeSubckt) return nullptr;
  const std::span<const ComponentPin> pins = GetPartPins(part);
  // The result points into the part's own pin list, so it is good only as long as that list is.
  // Null means the pin has a grid position, or that the index is out of range.
  if (pin < 0 || pin >= static_cast<int>(pins.size()) || !pins[pin].hasAttachedText) return nullptr;
  return &pins[pin];
}

int PinCountOf(const CircuitElement& part) { return static_cast<int>(GetPartPins(part).size()); }

// Calls visit(page, x, y) for every wire end and visible pin position of the elements that
// take part in numbering.
template <typename Visit>
void ForEachConnectionPoint(const CircuitModel& document, Visit visit) {
  for (const CircuitElement& element : document.elements) {
    if (!TakesPartInNumbering(document, element)) continue;
    if (element.kind == kElementWire) {
      visit(element.page, element.x1, element.y1);
      visit(element.page, element.x2, element.y2);
    } else if (element.kind == kElementPart && element.definition) {
      for (int pin = 0; pin < PinCountOf(element); ++pin) {
        if (HiddenPin(element, pin)) continue;
        const GridPoint p = GetPinPosition(&element, pin);
        visit(element.page, p.x, p.y);
      }
    }
  }
}

// The grid points of every schematic page: per page rows by y, per row cells by x; each
// used cell has a connection count and an index into the value array (0 = unused).
class GridPointTable {
 public:
  // The count is used only to pick used cells and to decide on connection dots; net membership is
  // kept in values under the index.
  struct Cell {
    int count = 0;
    int index = 0;
  };

  void Build(const CircuitModel& document) {
    pages_.assign(document.pages.size(), {});
    ForEachConnectionPoint(document, [&](int page, int x, int y) {
      // Points at negative coordinates get no cell, so Index later returns 0 for them and Join and
      // SetGround pass them over.
      if (x < 0 || y < 0) return;
      auto& rows = pages_[page];
      // Rows and cells grow only as far as needed: a first point at x 5, y 3 makes four rows, of
      // which row 3 has six cells and the others none. Find therefore checks x against the length
      // of its own row.
      if (static_cast<int>(rows.size()) <= y) rows.resize(y + 1);
      auto& row = rows[y];
      if (static_cast<int>(row.size()) <= x) row.resize(x + 1);
      ++row[x].count;
    });
    // Indices start at 1 because 0 means no point. With three used cells next ends at 4, so values
    // gets slots 0 to 3.
    int next = 1;
    for (auto& rows : pages_)
      for (auto& row : rows)
        for (Cell& cell : row)
          if (cell.count > 0) cell.index = next++;
    values.assign(next, kUnconnected);
  }

  int Index(int page, int x, int y) const {
    const Cell* cell = Find(page, x, y);
    return cell ? cell->index : 0;
  }

  const Cell* Find(int page, int x, int y) const {
    if (page < 0 || page >= static_cast<int>(pages_.size()) || x < 0 || y < 0) return nullptr;
    const auto& rows = pages_[page];
    if (y >= static_cast<int>(rows.size()) || x >= static_cast<int>(rows[y].size())) return nullptr;
    const Cell& cell = rows[y][x];
    return cell.index ? &cell : nullptr;
  }

  template <typename Visit>
  void ForEachUsed(Visit visit) const {
    for (int page = 0; page < static_cast<int>(pages_.size()); ++page)
      for (int y = 0; y < static_cast<int>(pages_[page].size()); ++y)
        for (int x = 0; x < static_cast<int>(pages_[page][y].size()); ++x)
          if (pages_[page][y][x].index) visit(page, x, y, pages_[page][y][x]);
  }

  // Index 0 reads as unconnected, so the result of Index can be passed in without a check.
  int Value(int index) const { return index ? values[index] : kUnconnected; }

  // Renames a net by scanning the whole value array, so every member follows at once. Both
  // arguments are taken by value on purpose: Join passes references into values, which this loop
  // overwrites.
  void Replace(int from, int to) {
    for (int& v : values)
      if (v == from) v = to;
    // Slot 0 must stay unconnected, whatever the loop did, because index 0 stands for a missing
    // point.
    values[0] = kUnconnected;
  }

  // Joins the nets of two grid points; ground (0) always wins.
  void Join(int a, int b) {
    // A missing point or a wire whose two ends coincide joins nothing; such a lone point stays at
    // -1 until a pin on it is finalized.
    if (a == 0 || b == 0 || a == b) return;
    int& va = values[a];
    int& vb = values[b];
    if (va == kUnconnected && vb == kUnconnected) {
      // The decrement comes first, so the first temporary net is -2 and can't be confused with -1.
      // If points 1 and 2 become -2 and points 3 and 4 become -3, joining 2 with 3 renames -2 to
      // -3 and all four points share one net.
      va = vb = --temporary_;
    } else if (va == kUnconnected) {
      va = vb;
    } else if (vb == kUnconnected) {
      vb = va;
    } else if (va != vb) {
      if (va == 0)
        Replace(vb, 0);
      else if (vb == 0)
        Replace(va, 0);
      else
        Replace(va, vb);
    }
  }

  // Grounding a point that is already in a net grounds the whole net. Wires handled later still
  // pick up the 0 through Join, so the order of grounds and wires doesn't matter.
  void SetGround(int a) {
    if (a == 0) return;
    const int v = values[a];
    if (v == kUnconnected)
      values[a] = 0;
    else if (v != 0)
      Replace(v, 0);
  }

  std::vector<int> values;  // index 0 unused

 private:
  std::vector<std::vector<std::vector<Cell>>> pages_;
  int temporary_ = -1;
};

int PinPoint(const GridPointTable& table, const CircuitElement& part, int pin) {
  const GridPoint p = GetPinPosition(&part, pin);
  return table.Index(part.page, p.x, p.y);
}

// Needed before the final numbers exist: a pin that no wire touches has a slot, but its value is
// still -1, so the table alone can't show that a text there names a real connection.
bool PointOnVisiblePin(const CircuitModel& document, int page, int x, int y) {
  for (const CircuitElement& part : document.elements) {
    if (part.kind != kElementPart || part.page != page || !TakesPartInNumbering(document, part))
      continue;
    for (int pin = 0; pin < PinCountOf(part); ++pin) {
      if (HiddenPin(part, pin)) continue;
      if (GetPinPosition(&part, pin) == GridPoint{x, y}) return true;
    }
  }
  return false;
}

bool IsNameChar(char c) {
  // The cast keeps characters above 127 from reaching isalnum as negative values, for which its
  // behaviour is undefined.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string UpperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// ".TIE type pin [names]": the given pin of every listed part of the type is one node.
void JoinTieText(const CircuitModel& document, GridPointTable& table, std::string_view text) {
  // The view in names below points into this copy, which therefore has to live until the loop over
  // the parts is done.
  const std::string upper = UpperCopy(text);
  // Skips the four characters of ".TIE", which the caller has already compared.
  std::size_t pos = 4;
  auto skipBlanks = [&] {
    while (pos < upper.size() && std::isspace(static_cast<unsigned char>(upper[pos]))) ++pos;
  };
  auto takeName = [&] {
    skipBlanks();
    const std::size_t start = pos;
    while (pos < upper.size() && IsNameChar(upper[pos])) ++pos;
    return upper.substr(start, pos - start);
  };
  const std::string typeName = takeName();
  const std::string pinName = takeName();
  skipBlanks();
  const std::string_view names = std::string_view(upper).substr(pos);
  const int type = FindElectricalTypeByName(typeName);
  const int pin = type < 0 ? -1 : FindPinIndexByName(type, pinName);
  // An unknown type or pin name makes the whole text have no effect, without a message.
  if (type < 0 || pin < 0) return;
  int first = -1;
  for (const CircuitElement& part : document.elements) {
    if (part.kind != kElementPart || part.ElectricalType() != type ||
        !TakesPartInNumbering(document, part) || pin >= PinCountOf(part) ||
        !PartInNameList(names, part))
      continue;
    // The first matching part only supplies the point that all later ones are joined to, so a text
    // matching a single part changes nothing.
    const int point = PinPoint(table, part, pin);
    if (first < 0)
      first = point;
    else
      table.Join(first, point);
  }
}

// Numbering state of one pass: the next node number and the nets made final.
struct NodeCounter {
  int next = 1;
  // Gives a net its final number: a temporary net gets the next number everywhere.
  int Finalize(GridPointTable& table, int index) {
    // Ground and nets that already have a number come back unchanged, which lets callers finalize
    // once per pin. If net -2 gets number 1 at its first pin, its other pins then read 1 here and
    // next stays at 2.
    const int v = table.Value(index);
    if (v >= 0) return v;
    const int node = next++;
    // Without a slot (index 0) the number is handed out but stored nowhere, so each such pin gets
    // a node of its own.
    if (v < kUnconnected)
      table.Replace(v, node);
    else if (index)
      table.values[index] = node;  // a lone point: later pins on it share the number
    return node;
  }
};

bool BuildNodeLabels(CircuitModel& document, int highestNode) {
  // The old table is taken out before the new one is filled, because the user's offsets are
  // carried over from it at the end.
  std::vector<NodeLabelEntry> previous = std::move(document.nodeLabels);
  const int previousCount = document.nodeLabelCount;
  // Entry n belongs to node n and entry 0 stays unused; interface entries follow from highestNode
  // + 1. The ten spare entries let the first few of these fit without a resize.
  document.nodeLabels.assign(highestNode + 10, NodeLabelEntry{});
  std::vector<NodeLabelEntry>& labels = document.nodeLabels;
  int sequence = 0;
  auto fill = [&](NodeLabelEntry& entry, int node, std::uint8_t kind, const CircuitElement& part,
                  GridPoint position) {
    // The first pin to reach an entry fixes its label position; later pins of the same node leave
    // it alone.
    if (entry.sequence != 0) return;
    entry.sequence = ++sequence;
    entry.node = node;
    entry.kind = kind;
    entry.page = part.page;
    entry.x = position.x;
    entry.y = position.y;
  };
  auto counts = [&](const CircuitElement& part, int pin, int node) {
    // A hidden pin has no place on the grid of its own, so it may give a label only to a node that
    // no visible pin has. Those are the nodes above highestVisiblePinNode, first numbered in the
    // hidden pin pass.
    return node != 0 && (!HiddenPin(part, pin) || node > document.highestVisiblePinNode);
  };
  // Analog pins first, so the digital pass knows which nodes are analog.
  for (const CircuitElement& part : document.elements) {
    if (part.kind != kElementPart || !TakesPartInNumbering(document, part)) continue;
    for (int pin = 0; pin < part.PinCount(); ++pin) {
      const int node = part.pinNodes[pin];
      if (node <= 0 || node > highestNode || !counts(part, pin, node) || IsDigitalPin(part, pin) != 0)
        continue;
      fill(labels[node], node, kNodeLabelAnalog, part, GetPinPosition(&part, pin));
    }
  }
  int nextInterface = highestNode + 1;
  for (const CircuitElement& part : document.elements) {
    if (part.kind != kElementPart || !TakesPartInNumbering(document, part)) continue;
    const int type = part.ElectricalType();
    const int inputs = part.definition ? CountInputPins(*part.definition) : 0;
    for (int pin = 0; pin < part.PinCount(); ++pin) {
      const int node = part.pinNodes[pin];
      if (node <= 0 || node > highestNode || !counts(part, pin, node) || IsDigitalPin(part, pin) != 1)
        continue;
      int chosen = node;
      // A digital pin on a node already labelled analog gets a separate interface entry, one for
      // each analog node, except on Macro and Subckt parts. With highestNode 5, an input pin on
      // analog node 3 takes entry 6 as AtoD; a later output pin on node 3 finds entry 6 again and
      // turns it into DtoA, and an input after that doesn't turn it back.
      if (labels[node].sequence != 0 && labels[node].kind == kNodeLabelAnalog &&
          type != kTypeMacro && type != kTypeSubckt) {
        // Relies on the input pins coming before the others in the part's pin order.
        const std::uint8_t direction = pin < inputs ? kInterfaceAtoD : kInterfaceDtoA;
        chosen = 0;
        for (int i = highestNode + 1; i < nextInterface; ++i) {
          if (labels[i].interface != kInterfaceNone && labels[i].node == node) {
            chosen = i;
            if (direction == kInterfaceDtoA) labels[i].interface = kInterfaceDtoA;
            break;
          }
        }
        if (chosen == 0) {
          // Growing may move the entries, so the entry is passed to fill by index only after this
          // point.
          if (nextInterface >= static_cast<int>(labels.size())) labels.resize(labels.size() + 10);
          chosen = nextInterface++;
          labels[chosen].interface = direction;
        }
      }
      fill(labels[chosen], node, kNodeLabelDigital, part, GetPinPosition(&part, pin));
    }
  }
  // The count includes interface entries and leaves out ground, so it is not the same as
  // highestNode.
  document.nodeLabelCount = sequence;
  // User offsets of the labels survive a renumbering when position, node and page agree.
  for (int i = 1; i <= previousCount && i < static_cast<int>(previous.size()); ++i) {
    const NodeLabelEntry& old = previous[i];
    // The old entry's sequence is not tested, because entries read by SerializeNodeOffsetsSection
    // have none and must still match here.
    if (old.offsetX == 0 && old.offsetY == 0) continue;
    auto same = [&](const NodeLabelEntry& e) {
      return e.sequence != 0 && e.x == old.x && e.y == old.y && e.node == old.node && e.page == old.page;
    };
    NodeLabelEntry* target = nullptr;
    // The same index is tried first: an analog entry and its interface entry can agree in
    // position, node and page when two pins meet at one point, and only the index tells them
    // apart.
    if (i < static_cast<int>(labels.size()) && same(labels[i])) target = &labels[i];
    for (std::size_t j = 1; !target && j < labels.size(); ++j)
      if (same(labels[j])) target = &labels[j];
    if (target) {
      target->offsetX = old.offsetX;
      target->offsetY = old.offsetY;
    }
  }
  return true;
}

// Runs after BuildNodeLabels, which replaces the label table and would wipe the named marks set
// here.
void BuildJunctions(CircuitModel& document, const GridPointTable& table) {
  document.junctions.clear();
  table.ForEachUsed([&](int page, int x, int y, const GridPointTable::Cell& cell) {
    NodeJunctionEntry entry;
    entry.x = static_cast<std::int16_t>(x);
    entry.y = static_cast<std::int16_t>(y);
    entry.node = table.Value(cell.index);
    // The count is of wire ends and pins: two wire ends at a corner give 2 and no dot, while a
    // third wire end or a pin on the same point gives 3 and a dot.
    entry.mark = cell.count > 2 ? kJunctionDot : kJunctionPlain;
    entry.page = static_cast<std::int16_t>(page);
    document.junctions.push_back(entry);
  });
  for (GridTextRecord& text : document.gridTexts) {
    if (!(text.flags & kGridTextNodeName)) continue;
    // Overwrites the 0 or 1 mark left by the name pass with the real node, or with -1 when the
    // text lies on no used point; such a text gets no junction.
    text.nodeNumber = table.Value(table.Index(text.page, text.x, text.y));
    if (text.nodeNumber == kUnconnected) continue;
    NodeJunctionEntry entry;
    entry.x = static_cast<std::int16_t>(text.x);
    entry.y = static_cast<std::int16_t>(text.y);
    entry.node = text.nodeNumber;
    entry.mark = kJunctionNodeName;
    entry.page = static_cast<std::int16_t>(text.page);
    document.junctions.push_back(entry);
    // Ground and temporary nets have no label entry to mark, hence the lower bound.
    if (text.nodeNumber > 0 && text.nodeNumber < static_cast<int>(document.nodeLabels.size()))
      document.nodeLabels[text.nodeNumber].named = 1;
  }
  if (!document.hasView) return;
  for (NodeJunctionEntry& junction : document.junctions) {
    for (int i = 1; i <= document.nodeCount && i < static_cast<int>(document.nodeLabels.size()); ++i) {
      const NodeLabelEntry& label = document.nodeLabels[i];
      if (label.sequence != 0 && label.x == junction.x && label.y == junction.y) {
        junction.labelFlag = 1;
        break;
      }
    }
  }
}

// Empties the document's tables only; the pinNodes and wireNode of the elements keep their values.
void DiscardNumbering(CircuitModel& document) {
  document.nodeCount = 0;
  document.nodeLabels.clear();
  document.nodeLabelCount = 0;
  document.junctions.clear();
}

// All joins must come before the first Finalize. A join between two numbered nets would drop one
// of the numbers and leave pins that had already copied it pointing at a node that is gone.
MessageId NumberNodesUnguarded(CircuitModel& document) {
  GridPointTable table;
  table.Build(document);

  for (CircuitElement& element : document.elements) {
    if (!TakesPartInNumbering(document, element)) continue;
    if (element.kind == kElementWire) {
      element.wireNode = -1;
      table.Join(table.Index(element.page, element.x1, element.y1),
                 table.Index(element.page, element.x2, element.y2));
    } else if (element.kind == kElementPart && element.definition) {
      const int type = element.ElectricalType();
      if (type == kTypeJumper && PinCountOf(element) >= 2)
        table.Join(PinPoint(table, element, 0), PinPoint(table, element, 1));
      else if (type == kTypeGround && PinCountOf(element) >= 1)
        table.SetGround(PinPoint(table, element, 0));
    }
  }

  // Ties with the same name are one node, across pages.
  std::vector<CircuitElement*> ties;
  // The pointers stay valid because no element is added or removed during the pass.
  for (CircuitElement& element : document.elements) {
    if (element.kind == kElementPart && element.ElectricalType() == kTypeTie &&
        TakesPartInNumbering(document, element) && PinCountOf(element) >= 1)
      ties.push_back(&element);
  }
  // True means not yet grouped. For ties named A, B, A the first one takes the third, B finds no
  // partner, and the third is skipped when its turn comes.
  std::vector<bool> marked(ties.size(), true);
  for (std::size_t i = 0; i < ties.size(); ++i) {
    if (!marked[i]) continue;
    marked[i] = false;
    for (std::size_t j = i + 1; j < ties.size(); ++j) {
      if (marked[j] && PartNamesMatch(*ties[i], *ties[j])) {
        marked[j] = false;
        table.Join(PinPoint(table, *ties[i], 0), PinPoint(table, *ties[j], 0));
      }
    }
  }

  for (const GridTextRecord& text : document.gridTexts) {
    if (text.text.size() >= 4 && NamesEqualNoCase(std::string_view(text.text).substr(0, 4), ".TIE"))
      JoinTieText(document, table, text.text);
  }

  // Node-name texts: the same name anywhere is the same node.
  for (GridTextRecord& text : document.gridTexts) {
    // nodeNumber serves as a mark until BuildJunctions: 1 for a name text that lies on a net or a
    // visible pin, 0 for any other text.
    text.nodeNumber = 0;
    if (!(text.flags & kGridTextNodeName)) continue;
    const int point = table.Index(text.page, text.x, text.y);
    if ((point && table.Value(point) != kUnconnected) ||
        PointOnVisiblePin(document, text.page, text.x, text.y))
      text.nodeNumber = 1;
  }
  for (auto first = document.gridTexts.begin(); first != document.gridTexts.end(); ++first) {
    if (first->nodeNumber != 1) continue;
    const int firstPoint = table.Index(first->page, first->x, first->y);
    for (auto later = std::next(first); later != document.gridTexts.end(); ++later) {
      if (later->nodeNumber == 1 && NamesEqualNoCase(later->text, first->text)) {
        // Clearing the mark keeps a later text from starting a group again; the first text of a
        // name joins all its copies, so three copies need two joins.
        later->nodeNumber = 0;
        table.Join(firstPoint, table.Index(later->page, later->x, later->y));
      }
    }
  }

  // Visible pins get the final numbers.
  NodeCounter counter;
  // Raised while visible pins are numbered and fixed afterwards. If they use nodes up to 7, a net
  // reached only through a hidden pin's name becomes 8 or more, which is how BuildNodeLabels
  // recognizes it.
  document.highestVisiblePinNode = 0;
  document.unresolvedHiddenPart = nullptr;
  document.unresolvedHiddenName.clear();
  std::vector<CircuitElement*> numberedParts;
  for (CircuitElement& part : document.elements) {
    if (part.kind != kElementPart || !TakesPartInNumbering(document, part) || !part.definition ||
        !TypeHasPinNodes(part.ElectricalType()))
      continue;
    // pinNodes needs its full size before the loops over PinCount() write into it. Parts skipped
    // above are not in numberedParts, so the hidden pin pass leaves them out too.
    if (!ResizePinNodes(part, PinCountOf(part))) return kMsgOutOfMemory;
    numberedParts.push_back(&part);
    for (int pin = 0; pin < part.PinCount(); ++pin) {
      if (HiddenPin(part, pin)) continue;
      part.pinNodes[pin] = counter.Finalize(table, PinPoint(table, part, pin));
      document.highestVisiblePinNode = std::max(document.highestVisiblePinNode, counter.next - 1);
    }
  }

  // Hidden pins join the node named by a node-name text, else ground.
  for (CircuitElement* part : numberedParts) {
    // Has to follow the visible pins: a name text on a lone pin reads as unconnected until that
    // pin has been given its number.
    for (int pin = 0; pin < part->PinCount(); ++pin) {
      const ComponentPin* hidden = HiddenPin(*part, pin);
      if (!hidden) continue;
      // The first text of that name that lies on a net; a stray copy of the name elsewhere
      // must not hide the node.
      int point = 0;
      for (const GridTextRecord& text : document.gridTexts) {
        if (!(text.flags & kGridTextNodeName) || !NamesEqualNoCase(text.text, hidden->attachedText))
          continue;
        const int at = table.Index(text.page, text.x, text.y);
        if (at && table.Value(at) != kUnconnected) {
          point = at;
          break;
        }
      }
      if (point && table.Value(point) != kUnconnected) {
        part->pinNodes[pin] = counter.Finalize(table, point);
      } else {
        // The pin falls back to ground, and the document remembers the part and name; when several
        // pins fail, the last one is kept.
        part->pinNodes[pin] = 0;
        document.unresolvedHiddenPart = part;
        document.unresolvedHiddenName = hidden->attachedText;
      }
    }
  }

  for (CircuitElement& wire : document.elements) {
    if (wire.kind != kElementWire || !TakesPartInNumbering(document, wire)) continue;
    // Read only now, when the values are final. A wire whose net has no numbered pin keeps the
    // net's negative temporary number.
    wire.wireNode = static_cast<std::int16_t>(table.Value(table.Index(wire.page, wire.x1, wire.y1)));
  }

  const int highestNode = counter.next - 1;
  BuildNodeLabels(document, highestNode);
  document.nodeCount = document.nodeLabelCount;
  BuildJunctions(document, table);
  return kMsgOk;
}

}  // namespace

// The message is shown here, so callers get kMsgAlreadyReported and need not report again. The
// view is refreshed only after success, and the status text is cleared either way.
MessageId NumberNodes(CircuitModel& document) {
  Ui().ShowStatusText(LoadStringShared(17895));
  MessageId result = kMsgOk;
  try {
    result = NumberNodesUnguarded(document);
  } catch (const std::bad_alloc&) {
    result = kMsgOutOfMemory;
  }
  if (result != kMsgOk) {
    DiscardNumbering(document);
    ReportMessage("E", kMsgOutOfMemory);
    result = kMsgAlreadyReported;
  } else if (!document.hidden && document.refreshView) {
    document.refreshView(document);
  }
  Ui().ShowStatusText("");
  return result;
}

// Force lifts only the conditions on analysis, view and size; without a pending wire cleanup or
// renumberNeeded, nothing is numbered.
MessageId RenumberNodesIfDirty(CircuitModel& document, bool force) {
  if (!document.hasView && !document.loadedForLookup) return kMsgOk;
  const CircuitSettings& settings = CircuitGlobals();
  const bool noAnalysis = CurrentAnalysis().g_analysisKind == kNoAnalysis;
  // The size limit is exclusive: with nodeRecalc at 100, a circuit of 99 elements is renumbered
  // and one of 100 is not, unless its node numbers or voltages are shown.
  const bool applies =
      force || (noAnalysis && ((document.viewFlags & (kViewNodeNumbers | kViewNodeVoltages)) != 0 ||
                               static_cast<long long>(document.elements.size()) < settings.nodeRecalc));
  if (applies) {
    // The cleanup comes first because it may change the wires, and it always calls for a new
    // numbering.
    if (document.wireCleanupRequest != 0) {
      if (document.wireCleanup) document.wireCleanup(document, document.wireCleanupRequest == 3);
      document.wireCleanupRequest = 0;
      document.renumberNeeded = true;
    }
    if (document.renumberNeeded) {
      // Cleared before the call, so the refreshView callback inside NumberNodes already sees a
      // current numbering; a failure sets it again for another try.
      document.renumberNeeded = false;
      const MessageId result = NumberNodes(document);
      if (result != kMsgOk) {
        document.renumberNeeded = true;
        return result;
      }
    }
    return kMsgOk;
  }
  // The flag stays set, so a later call that applies will number the circuit. While an analysis is
  // active the tables are left as they are, even when stale.
  if (noAnalysis && document.renumberNeeded) DiscardNumbering(document);
  return kMsgOk;
}

void AppendInterfaceSuffix(std::string& text, int interface) {
  text += interface == kInterfaceDtoA ? "$DTOA" : "$ATOD";
}

}  // namespace qv
