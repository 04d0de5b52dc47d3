/*
 * Cuts the selected contents of a schematic's box out into a macro circuit file, builds a
 * component for it and puts one part of that component in the region's place. MakeMacro works in a
 * fixed order: number the nodes, save the undo step, move parts and wires to a new document, find
 * and name the pins, build the component and the part, then write library and file. Until the
 * shift near the end both documents share the source's coordinates, which the pin search relies
 * on.
 */
#include "editor/make_macro.h"

#include <algorithm>
#include <filesystem>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/node_numbering.h"
#include "circuit/object_style.h"
#include "circuit/part_naming.h"
#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "circuit/shape_primitives.h"
#include "core/clock_text.h"
#include "core/document_list.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/make_macro_statements.h"
#include "editor/text_layout.h"

namespace qv {
namespace {

constexpr int kMacroType = 22;
constexpr std::uint16_t kGeneratedValue = 0x20;
constexpr std::uint16_t kAutoMacroFlag = 0x80;

// A connection point in source page coordinates. The node was numbered before the cut and leads to
// the node's name texts; -1 means none is known.
struct MacroPin {
  GridPoint at;
  int node = -1;
  bool digital = false;
  std::string name;
};

bool OnLine(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }
bool Inside(GridPoint p, const GridRect& b) { return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom; }
bool OnEdge(GridPoint p, const GridRect& b) {
  return Inside(p, b) && (p.x == b.left || p.x == b.right || p.y == b.top || p.y == b.bottom);
}

// Grid points of the page's parts and wires equal to the point, counted up to 2.
int CountConnectionsAt(const CCirDoc& document, GridPoint p, int page) {
  int count = 0;
  for (const CircuitElement& e : document.circuit.elements) {
    if (e.page != page || count > 1) continue;
    if (e.kind == kElementPart) {
      for (int i = 0; i < static_cast<int>(GetPartPins(e).size()); ++i)
        if (GetPinPosition(&e, i) == p) ++count;
    } else if (e.kind == kElementWire) {
      // A horizontal or vertical wire connects at every point of its length, a slanted one only at
      // its two ends.
      const bool orthogonal = e.x1 == e.x2 || e.y1 == e.y2;
      if (orthogonal) {
        if (OnLine(p.x, e.x1, e.x2) && OnLine(p.y, e.y1, e.y2)) ++count;
      } else if ((p.x == e.x1 && p.y == e.y1) || (p.x == e.x2 && p.y == e.y2)) {
        ++count;
      }
    }
  }
  return count;
}

// Moves the element into the macro document (page 0) and removes it from the source.
void MoveElement(CCirDoc& macro, CircuitElement& e) {
  // Only the contents move; the hollow source element stays in its list until the caller erases it
  // by address. Coordinates are left alone, so points of both documents stay comparable until
  // MakeMacro shifts the macro.
  CircuitElement& moved = *macro.circuit.NewElement();
  moved = std::move(e);
  moved.page = 0;
  moved.boundsStale = 1;
}

// The new wire inherits the node of the wire it is cut from, so a pin found at its end still leads
// to that node's name texts.
CircuitElement& AddWire(CCirDoc& document, const CircuitElement& like, int x1, int y1, int x2, int y2, int page) {
  CircuitElement& w = *document.circuit.NewElement();
  w.kind = kElementWire;
  w.style = like.style;
  w.styleFlags = like.styleFlags;
  w.wireNode = like.wireNode;
  w.x1 = x1, w.y1 = y1, w.x2 = x2, w.y2 = y2;
  w.page = page;
  return w;
}

// Cuts the selected wires of the page at the box: inside pieces go to the macro.
MessageId CutWires(CCirDoc& source, CCirDoc& macro, int page, const GridRect& b) {
  // Whole wires are noted here and moved after the loop, because erasing one now would invalidate
  // the iterator standing on it.
  std::vector<CircuitElement*> moveWhole;
  for (auto it = source.circuit.elements.begin(); it != source.circuit.elements.end(); ++it) {
    CircuitElement& w = *it;
    if (w.kind != kElementWire || w.page != page || !(w.style.flags & 1)) continue;
    const GridPoint a{w.x1, w.y1}, c{w.x2, w.y2};
    if (Inside(a, b) && Inside(c, b)) {
      // A wire along the box line is neither in nor out, so the command is refused; wires already
      // cut come back through the caller's undo. Zero length wires pass.
      const bool alongEdge = (a.x == c.x && (a.x == b.left || a.x == b.right)) ||
                             (a.y == c.y && (a.y == b.top || a.y == b.bottom));
      if (alongEdge && !(a == c)) return kMsgWireOnMacroBox;
      moveWhole.push_back(&w);
      continue;
    }
    const bool horizontal = a.y == c.y, vertical = a.x == c.x;
    // A slanted wire with an end outside the box is not cut and stays in the source whole.
    if (!horizontal && !vertical) continue;
    // One set of names serves both directions: lo to hi is the wire's span, from and to bound the
    // box on the same axis, and across is the wire's fixed coordinate.
    const int lo = horizontal ? std::min(a.x, c.x) : std::min(a.y, c.y);
    const int hi = horizontal ? std::max(a.x, c.x) : std::max(a.y, c.y);
    const int across = horizontal ? a.y : a.x;
    const int from = horizontal ? b.left : b.top, to = horizontal ? b.right : b.bottom;
    const int sideLo = horizontal ? b.top : b.left, sideHi = horizontal ? b.bottom : b.right;
    if (across < sideLo || across > sideHi || hi < from || lo > to) continue;
    if (across == sideLo || across == sideHi) return kMsgWireOnMacroBox;
    // A horizontal wire from x 0 to 20 and a box from 4 to 12: the macro gets 4 to 12, the wire
    // keeps 0 to 4 and a new source wire takes 12 to 20. A wire that only touches the box has p
    // equal to q and gives no inside piece.
    const int inLo = std::max(lo, from), inHi = std::min(hi, to);
    auto point = [&](int v) { return horizontal ? GridPoint{v, across} : GridPoint{across, v}; };
    const GridPoint p = point(inLo), q = point(inHi);
    if (!(p == q)) AddWire(macro, w, p.x, p.y, q.x, q.y, 0).style.flags = 0;
    // The outside pieces: the wire keeps the first, a new wire takes the second.
    std::vector<std::pair<GridPoint, GridPoint>> outside;
    if (lo < from) outside.push_back({point(lo), point(from)});
    if (hi > to) outside.push_back({point(to), point(hi)});
    if (outside.empty()) continue;
    w.x1 = outside[0].first.x, w.y1 = outside[0].first.y, w.x2 = outside[0].second.x, w.y2 = outside[0].second.y;
    // The flags are cleared before AddWire copies the style, so the second piece is unselected too
    // and the loop passes over it if it gets there.
    w.style.flags = 0;
    w.boundsStale = 1;
    if (outside.size() > 1) {
      const auto& [s, e] = outside[1];
      AddWire(source, w, s.x, s.y, e.x, e.y, page);
    }
  }
  for (CircuitElement* w : moveWhole) {
    MoveElement(macro, *w);
    source.circuit.elements.remove_if([w](const CircuitElement& e) { return &e == w; });
  }
  return kMsgOk;
}

// Refuses a point that is listed already, one where two or more moved items meet, and one off the
// box edge that nothing left in the source touches. A part pin outside the box therefore needs a
// remaining source connection to become a macro pin.
void AddPinAt(const CCirDoc& source, const CCirDoc& macro, int page, const GridRect& b, GridPoint p, int node,
              bool digital, std::vector<MacroPin>& pins) {
  for (const MacroPin& pin : pins)
    if (pin.at == p) return;
  if (CountConnectionsAt(macro, p, 0) > 1) return;
  if (CountConnectionsAt(source, p, page) == 0 && !OnEdge(p, b)) return;
  MacroPin pin{p, node, digital, {}};
  pins.push_back(pin);
}

// The node-name texts of the page that belong to the node.
std::vector<GridTextRecord*> NodeNameTexts(CCirDoc& source, int page, int node) {
  std::vector<GridTextRecord*> found;
  if (node < 0) return found;
  for (GridTextRecord& t : source.circuit.gridTexts)
    if (t.page == page && (t.flags & kGridTextNodeName) && t.nodeNumber == node) found.push_back(&t);
  return found;
}

// Asked before an existing component is reset in place, since placed parts point to their
// definition and its pins would change under them.
bool NameUsedByOpenCircuit(const std::string& name) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* circuit = dynamic_cast<CCirDoc*>(d);
    if (!circuit) continue;
    for (const CircuitElement& e : circuit->circuit.elements)
      if (e.kind == kElementPart && e.definition && EqualNoCase(e.definition->name, name)) return true;
  }
  return false;
}

int MacroLibrary() { return UserComponentLibraryEntry("Macro.cmp"); }

}  // namespace

std::string ProposedMacroPath(const CCirDoc& source) {
  std::string path = source.PathName();
  if (path.empty()) path = UserFilePath("Macro");
  const std::string ext = GetFileExtension(path);
  return path.substr(0, path.size() - ext.size()) + ".MAC";
}

std::string MacroFilePath(const std::string& typed) {
  std::string path = typed;
  AddMacroExtension(path);
  return path;
}

CIODoc* OpenDocumentOfPath(const std::string& path) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && !io->PathName().empty() && EqualNoCase(io->PathName(), path)) return io;
  return nullptr;
}

std::string MacroTitleText(const std::string& name, const std::string& stamp) {
  std::string text = name + " Macro";
  if (!stamp.empty()) text += "\r\nCreated on " + stamp;
  return text;
}

// Empty, Pin1, empty becomes Pin2, Pin1, Pin3: the first tries Pin1 and clashes, the third tries
// Pin2 and clashes. Given names are treated alike: of A and a, the earlier is cleared and
// numbered, the later keeps its text.
void NameMacroPins(std::vector<std::string>& names) {
  int counter = 1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (;;) {
      if (names[i].empty()) names[i] = "Pin" + std::to_string(counter);
      bool clash = false;
      for (std::size_t j = 0; j < names.size(); ++j)
        if (j != i && EqualNoCase(names[j], names[i])) clash = true;
      if (!clash) break;
      names[i].clear();
      ++counter;
    }
  }
}

// A box 10 to 30 by 5 to 25 becomes 0 to 20 both ways; pins at (0, 10) and (20, 10) then pull left
// and right in to 2 and 18. With a width of 4 both would end at 2, an empty box that MakeMacro
// rejects.
GridRect ShrinkMacroBox(GridRect box, const std::vector<GridPoint>& pins) {
  GridRect r{0, 0, box.right - box.left, box.bottom - box.top};
  bool left = false, right = false, top = false, bottom = false;
  for (const GridPoint& p : pins) {
    left |= p.x <= r.left;
    right |= p.x >= r.right;
    top |= p.y <= r.top;
    bottom |= p.y >= r.bottom;
  }
  if (left) r.left += 2;
  if (right) r.right -= 2;
  if (top) r.top += 2;
  if (bottom) r.bottom -= 2;
  return r;
}

MessageId MakeMacro(CCirDoc& source, int page, const std::string& macroPath, const MakeMacroQuestions& questions) {
  // Returns before the undo step is saved and reports nothing, so there is nothing to take back.
  if (!HasBox(source) || CountSelected(source.circuit, kSelectElements | kSelectGridTexts, nullptr) == 0)
    return kMsgAlreadyReported;
  const GridRect b = BoxRect(source);
  // Nodes are numbered while the circuit is still whole: pins, wires and node-name texts are
  // matched by these numbers after the region has been cut out.
  RenumberNodesIfDirty(source.circuit, true);
  source.SaveUndo("Make Macro");

  ComponentDefinition* created = nullptr;
  int libraryIndex = -1;
  CCirDoc* macro = nullptr;
  // Deletes the unfinished macro document, removes a definition added by this call and undoes the
  // source. Each failure after SaveUndo must leave through here, or a half-cut circuit stays
  // behind. The result is kMsgAlreadyReported whatever the id; passing that id itself skips the
  // report, as for a declined question.
  auto fail = [&](MessageId id, const char* argument) {
    if (id != kMsgAlreadyReported) ReportMessage("E", id, argument);
    delete macro;
    if (created) {
      auto& list = ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(libraryIndex)].definitions;
      list.remove_if([&](const ComponentDefinition& d) { return &d == created; });
    }
    UndoLastStep(source);
    return id == kMsgAlreadyReported ? id : kMsgAlreadyReported;
  };

  const std::string path = MacroFilePath(macroPath);
  const std::string ext = GetFileExtension(path);
  if (!EqualNoCase(ext, ".MAC") && !EqualNoCase(ext, ".CIR")) return fail(kMsgMacroExtension, nullptr);
  if (EqualNoCase(path, source.PathName())) return fail(kMsgMacroSameAsSource, nullptr);

  const std::string name = GetFileBaseName(path);
  const ComponentDefinition* existing = FindComponentByName(name, nullptr, false);
  if (existing) {
    if (NameUsedByOpenCircuit(name)) return fail(kMsgMacroNameInOpenCircuit, name.c_str());
    if (!questions.overwrite || !questions.overwrite(kMsgMacroComponentExists, name)) return fail(kMsgAlreadyReported, nullptr);
  }
  // An open window of the file counts as the file (the window is closed without saving).
  if ((FileExists(path) == kMsgOk || OpenDocumentOfPath(path)) &&
      (!questions.overwrite || !questions.overwrite(kMsgMacroFileExists, path)))
    return fail(kMsgAlreadyReported, nullptr);

  macro = CreateSchematicDocument();
  macro->SetPathName(path);
  macro->box = source.box;

  // Parts and graphics move; wires are cut at the box.
  if (MessageId r = CutWires(source, *macro, page, b)) return fail(r, nullptr);
  std::vector<CircuitElement*> moving;
  for (CircuitElement& e : source.circuit.elements)
    if (e.page == page && e.kind != kElementWire && (e.style.flags & 1)) moving.push_back(&e);
  for (CircuitElement* e : moving) {
    MoveElement(*macro, *e);
    source.circuit.elements.remove_if([e](const CircuitElement& x) { return &x == e; });
  }

  // The pins: part pins on or beyond the box edge, wire ends on an edge line.
  std::vector<MacroPin> pins;
  for (const CircuitElement& e : macro->circuit.elements) {
    if (e.kind != kElementPart) continue;
    for (int i = 0; i < static_cast<int>(GetPartPins(e).size()); ++i) {
      const GridPoint p = GetPinPosition(&e, i);
      if (Inside(p, b) && !OnEdge(p, b)) continue;
      // A pin beyond the part's node list gets -1, which finds no name texts and leaves the naming
      // to NameMacroPins.
      const int node = i < e.PinCount() ? e.pinNodes[static_cast<std::size_t>(i)] : -1;
      AddPinAt(source, *macro, page, b, p, node, IsDigitalPin(e, i) == 1, pins);
    }
  }
  for (const CircuitElement& w : macro->circuit.elements) {
    if (w.kind != kElementWire) continue;
    for (const GridPoint p : {GridPoint{w.x1, w.y1}, GridPoint{w.x2, w.y2}}) {
      if (!OnEdge(p, b)) continue;
      AddPinAt(source, *macro, page, b, p, w.wireNode, (w.styleFlags & kWireDigital) != 0, pins);
      break;
    }
  }
  // Runs parallel to pins and relative; the component's pins and the pin texts read them by one
  // index, so their order must not change in between.
  std::vector<std::string> names;
  for (MacroPin& pin : pins) {
    std::vector<GridTextRecord*> texts = NodeNameTexts(source, page, pin.node);
    int chosen = texts.empty() ? -1 : 0;
    if (texts.size() > 1) {
      std::vector<std::string> offered;
      for (const GridTextRecord* t : texts) offered.push_back(t->text);
      chosen = questions.choosePinName ? questions.choosePinName(offered) : -1;
    }
    if (chosen >= 0 && chosen < static_cast<int>(texts.size())) {
      pin.name = texts[static_cast<std::size_t>(chosen)]->text;
      // Deselecting the chosen text keeps the later loop from copying it into the macro, which
      // gets its own text with this name at the pin.
      texts[static_cast<std::size_t>(chosen)]->style.flags &= static_cast<std::uint8_t>(~1u);
    }
    names.push_back(pin.name);
  }
  NameMacroPins(names);

  std::vector<GridPoint> relative;
  for (const MacroPin& pin : pins) relative.push_back({pin.at.x - b.left, pin.at.y - b.top});
  const GridRect pinBox = ShrinkMacroBox(b, relative);
  if (pinBox.right <= pinBox.left || pinBox.bottom <= pinBox.top) return fail(kMsgMacroBoxTooSmall, nullptr);

  // The component: an existing one is reset in its group, else a new one in "Macros".
  ComponentDefinition* definition = const_cast<ComponentDefinition*>(existing);
  if (!definition) {
    libraryIndex = MacroLibrary();
    if (libraryIndex < 0) return fail(kMsgOutOfMemory, nullptr);
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(libraryIndex)];
    const ComponentGroup* group = FindOrAddComponentGroup(library, "Macros");
    if (!group) return fail(kMsgOutOfMemory, nullptr);
    library.definitions.emplace_back();
    created = definition = &library.definitions.back();
    definition->groupId = group->id;
  } else {
    const std::int16_t group = definition->groupId;
    *definition = ComponentDefinition{};
    definition->groupId = group;
  }
  const std::int16_t labels[4] = {24, 24, -24, 24};
  std::copy(std::begin(labels), std::end(labels), definition->labelOffset);
  definition->name = name;
  definition->type = kMacroType;
  definition->mask = static_cast<std::uint16_t>(definition->mask | kAutoMacroFlag);
  SetComponentShape(*definition, &g_autoMacroShape);
  definition->autoRect[0] = static_cast<std::int16_t>(pinBox.left);
  definition->autoRect[1] = static_cast<std::int16_t>(pinBox.top);
  definition->autoRect[2] = static_cast<std::int16_t>(pinBox.right);
  definition->autoRect[3] = static_cast<std::int16_t>(pinBox.bottom);
  definition->pins.clear();
  for (std::size_t i = 0; i < pins.size(); ++i) {
    ComponentPin pin;
    pin.kind = pins[i].digital ? 'd' : 'a';
    pin.name = names[i];
    pin.x = static_cast<std::int16_t>(relative[i].x);
    pin.y = static_cast<std::int16_t>(relative[i].y);
    definition->pins.push_back(pin);
  }

  // The pin texts of the macro.
  for (std::size_t i = 0; i < pins.size(); ++i) {
    // Placed at source coordinates like the moved elements, and shifted together with them below.
    GridTextRecord& t = macro->circuit.gridTexts.emplace_back();
    t.style = DefaultObjectStyle();
    t.font = macro->circuit.gridTextFont;
    t.text = names[i];
    t.x = pins[i].at.x;
    t.y = pins[i].at.y;
    t.page = 0;
    t.flags = kGridTextNodeName;
  }

  // The part in the region's place.
  CircuitElement& part = *source.circuit.NewElement();
  part.kind = kElementPart;
  part.definition = definition;
  // Pins are stored relative to the box corner, so a part placed there has them back where the
  // outside connections end: with left 10, a pin at x 16 is stored as 6 and lands at 16 again.
  part.x1 = b.left;
  part.y1 = b.top;
  part.page = page;
  // Placeholder nodes until the renumbering requested below.
  part.pinNodes.assign(definition->pins.size(), 0);
  AutoMacroBox& box = *(part.Extras().autoMacroBox = std::make_unique<AutoMacroBox>());
  box.rect = pinBox;
  box.pins = definition->pins;
  if (AddDefaultAttributesPlain(source.circuit, part, 0) != kMsgOk) return fail(kMsgOutOfMemory, nullptr);
  if (AttributeRecord* a = SetAttributeValue(source.circuit, part, kAttrFile, std::string_view(GetFileName(path)))) {
    a->displayFlags |= kGeneratedValue;
    a->offsetY = 32;
  }
  if (AttributeRecord* a = AssignPartName(source.circuit, part)) {
    a->displayFlags |= kGeneratedValue;
    a->offsetY = 16;
  }

  // The models and defines the boxed parts may use go along.
  CopyModelStatements(*macro, source);

  // Grid texts: selected ones are copied, those inside the box leave the source.
  for (GridTextRecord& t : source.circuit.gridTexts) {
    // CopyModelStatements takes only unselected texts and must run before this loop, which clears
    // the selection; otherwise a selected .MODEL text would arrive twice.
    if (t.page != page || !(t.style.flags & 1)) continue;
    GridTextRecord copy = t;
    copy.page = 0;
    copy.style.flags = 0;
    t.style.flags = 0;
    macro->circuit.gridTexts.push_back(std::move(copy));
  }
  // The comparison is strict: a text on the box line stays in the source even when a copy went to
  // the macro.
  source.circuit.gridTexts.remove_if([&](const GridTextRecord& t) {
    return t.page == page && t.x > b.left && t.x < b.right && t.y > b.top && t.y < b.bottom;
  });

  // The macro page starts at 6 world units; a title above everything.
  const int dx = 6 - b.left, dy = 6 - b.top + 4;
  for (CircuitElement& e : macro->circuit.elements) {
    e.x1 += dx, e.y1 += dy, e.x2 += dx, e.y2 += dy;
    e.boundsStale = 1;
  }
  for (GridTextRecord& t : macro->circuit.gridTexts) t.x += dx, t.y += dy;
  // The title names the macro and, when the stamp preferences give one, when it was made.
  char stamp[101] = {};
  FormatDateTimeStamp(stamp, true, sizeof stamp);
  // Added after the shift, so its position is final. A text block 24 high, for example, gets y =
  // 24 / 8 + 2 = 5, above the region's top at 10.
  GridTextRecord& title = macro->circuit.gridTexts.emplace_back();
  title.style = DefaultObjectStyle();
  title.text = MacroTitleText(name, stamp);
  title.font = macro->circuit.gridTextFont;
  title.x = 1;
  const TextMeasure measure = questions.titleMeasure ? questions.titleMeasure : [](const FontSpec&, std::string_view) {
    return TextExtent{0, 12};
  };
  title.y = MeasureTextBlock(measure, title.font, title.text).height / 8 + 2;
  // The box copied from the source no longer fits the shifted contents.
  ClearBox(*macro);
  // Cutting, moving and the new part's zero nodes have put the numbers of both circuits out of
  // date.
  macro->circuit.renumberNeeded = true;
  source.circuit.renumberNeeded = true;
  source.OnDocumentChanged();

  // For an existing component the library to write is still unknown; it is the one whose list
  // holds this very definition.
  if (libraryIndex < 0) {
    for (std::size_t i = 0; i < ComponentLibraries().g_componentLibraries.size(); ++i)
      for (const ComponentDefinition& d : ComponentLibraries().g_componentLibraries[i].definitions)
        if (&d == definition) libraryIndex = static_cast<int>(i);
  }
  if (libraryIndex >= 0) {
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(libraryIndex)];
    if (MessageId r = WriteComponentLibrary(library, kComponentLibraryVersion))
      return fail(r, library.stamp.path.c_str());
  }
  if (MessageId r = macro->WriteToFile(path)) return fail(r, path.c_str());
  // The document is no longer needed once written. fail deletes it too, so this must stay after
  // the last call to fail.
  delete macro;
  return kMsgOk;
}

}  // namespace qv
