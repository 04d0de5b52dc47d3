/*
 * Takes elements and then grid texts out of one pair of lists and puts them into another, or edits
 * them in place when source and target are the same. ListsOf turns the option bits into lists,
 * Taken and TakenText pick the objects, and TransferElements does the rest in a single pass over
 * each list. Copies that enter the document from the document or the clipboard get free part names
 * unless the options forbid it. Couplings are marked before the pass and their inductor lists
 * rewritten after it, because the new names are not known until the inductors have been copied.
 */
#include "editor/element_transfer.h"

#include <algorithm>
#include <new>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "circuit/part_naming.h"
#include "circuit/schematic_snapshot.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "core/undo_list.h"
#include "editor/editor_settings.h"
#include "editor/element_geometry.h"
#include "editor/part_renaming.h"

namespace qv {
namespace {

constexpr int kTypeInductor = 3;
constexpr int kTypeCoupling = 123;
constexpr int kAttrInductors = 21;
constexpr const char* kUpdateCore = " _UPDATE_CORE_ ";
constexpr const char* kOriginalInductor = " _ORG_IND_ ";

using ElementList = std::list<CircuitElement, NodePoolAllocator<CircuitElement>>;

// Both flags false means the drawing of the undo step, or null lists when there is none.
struct Lists {
  ElementList* elements = nullptr;
  std::list<GridTextRecord>* gridTexts = nullptr;
  bool document = false;
  bool clipboard = false;
};

// The document bit goes before the clipboard bit, and the undo step is used when neither is set.
// The lists belong to the document, the clipboard or the step and are not copied.
Lists ListsOf(CCirDoc& d, unsigned documentBit, unsigned clipboardBit, unsigned options) {
  Lists l;
  if (options & documentBit) {
    l.elements = &d.circuit.elements;
    l.gridTexts = &d.circuit.gridTexts;
    l.document = true;
  } else if (options & clipboardBit) {
    l.elements = &SchematicClipboard().elements;
    l.gridTexts = &SchematicClipboard().gridTexts;
    l.clipboard = true;
  } else if (UndoStep* step = UndoStepOf(d)) {
    if (SchematicSnapshot* drawing = CCTDoc::DrawingOf(*step)) {
      l.elements = &drawing->elements;
      l.gridTexts = &drawing->gridTexts;
    }
  }
  return l;
}

// Commas and spaces both separate and leave no empty items: "L1, L2" gives "L1" and "L2".
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  for (char c : list) {
    if (c == ',' || c == ' ') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

// The page is checked for a document source alone; objects on the clipboard or in an undo drawing
// are taken from whatever page they carry. Elements with another origin than 1 or a negative page
// are passed over even with kTransferAll.
bool Taken(const CircuitElement& e, unsigned options, unsigned mask, int page, bool fromDocument) {
  if (e.origin != 1 || e.page < 0) return false;
  if (fromDocument && !(options & kTransferEveryPage) && e.page != page) return false;
  return (options & kTransferAll) || (e.style.flags & mask);
}

bool TakenText(const GridTextRecord& t, unsigned options, unsigned mask, int page, bool fromDocument) {
  if (t.created != 1 || t.page < 0) return false;
  if (fromDocument && !(options & kTransferEveryPage) && t.page != page) return false;
  // Grid texts look at the low byte of the mask, while elements are tested with the whole mask.
  return (options & kTransferAll) || (t.style.flags & (mask & 0xFF));
}

void Offset(CircuitElement& e, int dx, int dy) {
  e.x1 += dx;
  e.y1 += dy;
  e.x2 += dx;
  e.y2 += dy;
  MarkElementStale(e);
}

}  // namespace

ObjectClipboard& SchematicClipboard() {
  static ObjectClipboard clipboard;
  return clipboard;
}

std::string RenameListItem(const std::string& list, std::string_view from, std::string_view to) {
  std::string out = list;
  std::size_t at = 0;
  // Whole items are replaced, with case counting: renaming L1 to L5 turns "L1,L10" into "L5,L10".
  while ((at = out.find(std::string(from), at)) != std::string::npos) {
    const bool startOk = at == 0 || out[at - 1] == ' ' || out[at - 1] == ',';
    const std::size_t end = at + from.size();
    const bool endOk = end == out.size() || out[end] == ' ' || out[end] == ',';
    if (startOk && endOk) {
      out.replace(at, from.size(), to);
      // The search goes on behind the new name, so a new name that contains the old one is not
      // replaced again.
      at += to.size();
    } else {
      ++at;
    }
  }
  return out;
}

int TransferElements(CCirDoc& d, int dx, int dy, int rotation, unsigned options, unsigned mask) {
  const Lists source = ListsOf(d, kTransferFromDocument, kTransferFromClipboard, options);
  const Lists target = ListsOf(d, kTransferToDocument, kTransferToClipboard, options);
  if (!source.elements || !target.elements) return 0;
  const bool same = source.elements == target.elements;
  // Different lists always mean copying, and with kTransferRemove the source is erased afterwards,
  // which makes it a move. The same list without kTransferDuplicate is changed in place, so a
  // plain delete needs source and target to name the same lists.
  const bool copy = !same || (options & kTransferDuplicate);
  const int page = d.circuit.GetCurrentSchematicPage();
  // With one shared list, clearing the target would destroy the objects about to be taken.
  if ((options & kTransferClearTarget) && !same) {
    target.elements->clear();
    target.gridTexts->clear();
  }
  // Objects that come from an undo step's drawing keep their names.
  const bool rename = target.document && (source.clipboard || source.document) && !(options & kTransferNoRename);
  // Coupling parts copied together with all their inductors will name the copies.
  bool couplings = false;
  if (rename && copy) {
    for (CircuitElement& e : *source.elements) {
      if (e.ElectricalType() != kTypeCoupling || !Taken(e, options, mask, page, source.document)) continue;
      bool all = true;
      // A coupling is marked when each name in its list belongs to an inductor that is taken as
      // well. If one inductor stays behind, the coupling is left unmarked.
      for (const std::string& name : SplitList(GetAttributeValue(&e, kAttrInductors))) {
        bool found = false;
        for (const CircuitElement& i : *source.elements)
          found |= i.ElectricalType() == kTypeInductor && Taken(i, options, mask, page, source.document) &&
                   EqualNoCase(GetAttributeValue(&i, kAttrPart), name);
        all = all && found;
      }
      if (all && SetAttributeValue(d.circuit, e, kUpdateCore, "TRUE")) couplings = true;
    }
  }
  int taken = 0;
  try {
    // Duplicates go into the list being walked, so the walk ends at the element that was last when
    // it began. An empty list is handled apart because std::prev has nothing to step back to.
    const auto stop = source.elements->empty() ? source.elements->end() : std::prev(source.elements->end());
    bool last = source.elements->empty();
    for (auto it = source.elements->begin(); !last && it != source.elements->end();) {
      last = (options & kTransferDuplicate) && it == stop;
      CircuitElement& e = *it;
      // The next position is fetched first, since erasing the element makes its iterator invalid.
      auto next = std::next(it);
      if (!Taken(e, options, mask, page, source.document)) {
        it = next;
        continue;
      }
      ++taken;
      if (copy) {
        CircuitElement* made = nullptr;
        if (target.document) made = d.circuit.NewElement();
        else made = &target.elements->emplace_back();
        if (!made) {
          ReportMessage("E", kMsgOutOfMemory);
          // This leaves the element loop alone; the coupling names and the grid texts are still
          // dealt with.
          break;
        }
        // Assigning the record overwrites the page that NewElement gave, so it is remembered here
        // and put back below unless the options keep the source's page.
        const int keepPage = made->page;
        *made = CopyElementRecord(e);
        if (same) e.style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
        Offset(*made, dx, dy);
        if (target.document && !(options & (kTransferKeepPage | kTransferKeepPage2))) made->page = keepPage >= 0 ? keepPage : page;
        if (rename && made->kind == kElementPart && made->ElectricalType() != kTypeTie &&
            FindAttribute(made, kAttrPart)) {
          const std::string name = GetAttributeValue(made, kAttrPart);
          // The old name has to be saved before the part may be renamed, as the coupling pass
          // needs both names.
          if (couplings && made->ElectricalType() == kTypeInductor) SetAttributeValue(d.circuit, *made, kOriginalInductor, name);
          bool used = false;
          // The name is compared with the parts of all pages, leaving out the copy itself. A name
          // in use is replaced by the next one for the type; a free name is kept.
          for (const CircuitElement& other : d.circuit.elements)
            used |= &other != made && other.kind == kElementPart && EqualNoCase(GetAttributeValue(&other, kAttrPart), name);
          if (used) SetAttributeValue(d.circuit, *made, kAttrPart, NextPartName(d.circuit, made->ElectricalType()));
          else CountPartName(d.circuit, *made);
        }
        if (options & kTransferRemove) source.elements->erase(it);
      } else if (options & kTransferRemove) {
        // The circuit's pointers to the selected attribute and its part are cleared before the
        // element goes, or they would point at freed memory.
        if (d.circuit.selectedAttributePart == &e) {
          d.circuit.selectedAttributePart = nullptr;
          d.circuit.selectedAttribute = nullptr;
        }
        source.elements->erase(it);
      } else {
        Offset(e, dx, dy);
        if (rotation && e.kind == kElementPart) {
          // There are eight orientations: 6 turned by 3 is 9 % 8 = 1.
          e.rotation = static_cast<std::int16_t>((e.rotation + rotation) % 8);
          MarkElementStale(e);
        }
      }
      it = next;
    }
    if (couplings) {
      for (CircuitElement& inductor : d.circuit.elements) {
        const AttributeRecord* original = FindAttribute(&inductor, kOriginalInductor);
        if (!original) continue;
        // The values are copied to strings because the attributes are changed below. If inductor
        // L1 was pasted as L3, the list "L1,L2" becomes "L3,L2".
        const std::string oldName = original->value, newName = GetAttributeValue(&inductor, kAttrPart);
        for (CircuitElement& coupling : d.circuit.elements)
          if (FindAttribute(&coupling, kUpdateCore))
            SetAttributeValue(d.circuit, coupling, kAttrInductors,
                              RenameListItem(GetAttributeValue(&coupling, kAttrInductors), oldName, newName));
        // The helper attributes serve this call alone and are removed again, so they do not stay
        // in the circuit.
        inductor.attributes.remove_if([](const AttributeRecord& a) { return a.keyName.str() == kOriginalInductor; });
      }
      for (CircuitElement& e : d.circuit.elements)
        e.attributes.remove_if([](const AttributeRecord& a) { return a.keyName.str() == kUpdateCore; });
      // The marks were set on the source elements, so they have to come off there too, for
      // instance on the clipboard.
      for (CircuitElement& e : *source.elements)
        e.attributes.remove_if([](const AttributeRecord& a) { return a.keyName.str() == kUpdateCore; });
    }
    // Grid texts.
    PasteRenameMap names;
    // push_back below adds to the end of the same list when duplicating; without this stop the
    // walk would reach its own copies and never end.
    const auto textStop = source.gridTexts->empty() ? source.gridTexts->end() : std::prev(source.gridTexts->end());
    last = source.gridTexts->empty();
    for (auto it = source.gridTexts->begin(); !last && it != source.gridTexts->end();) {
      last = (options & kTransferDuplicate) && it == textStop;
      GridTextRecord& t = *it;
      auto next = std::next(it);
      if (!TakenText(t, options, mask, page, source.document)) {
        it = next;
        continue;
      }
      ++taken;
      if (copy) {
        GridTextRecord made = t;
        // The copy was made first, so it keeps the selected flag that the original now loses.
        if (same) t.style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
        made.x += dx;
        made.y += dy;
        if (target.document && !(options & (kTransferKeepPage | kTransferKeepPage2))) made.page = page;
        if (rename && (made.flags & kGridTextNodeName))
          made.text = names.UniqueText(d, t, EditorPrefs().textIncrement);
        target.gridTexts->push_back(std::move(made));
        if (options & kTransferRemove) source.gridTexts->erase(it);
      } else if (options & kTransferRemove) {
        source.gridTexts->erase(it);
      } else {
        t.x += dx;
        t.y += dy;
      }
      it = next;
    }
  } catch (const std::bad_alloc&) {
    // A failed allocation ends the transfer at that point; objects already handled stay, and the
    // count so far is returned.
    ReportMessage("E", kMsgOutOfMemory);
  }
  return taken;
}

}  // namespace qv
