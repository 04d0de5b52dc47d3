/*
 * Reads and writes the ShapeDef and CompDef sections, through which a circuit file carries the
 * drawings and definitions of its parts. Writing walks the circuit's elements, gathers what they
 * use in a set, and writes each item once. Reading, when component import is on, builds each
 * section in a temporary object and merges it into the loaded libraries: what is already there is
 * reused, and what is new goes to the import libraries, whose indexes the CircuitFile holds. The
 * names added are recorded on that file; ImportedDefinitionsText and WriteExtendedImportLibraries
 * work from these records, so they belong after the load.
 */
#include "circuit/cir_sections_compdef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <set>

#include "circuit/attribute_names.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_settings.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "core/key_writers.h"
#include "core/paths.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kTypeShort = 14;
constexpr int kMaxNumberedNames = 10000;  // numbered names tried before giving up
// Longer shape names are cut to this many characters as they are read.
constexpr std::size_t kShapeNameLimit = 50;
// Bytes the face name takes in a text payload, its ending zero included: offsets 22 to 53.
constexpr std::size_t kFaceNameSize = 32;
// The position in this array is the number stored in a block mark, so the order must stay:
// "InvClock" is read as 3, and 3 is written as "InvClock".
const char* const kBlockMarkNames[5] = {"None", "Clock", "Inv", "InvClock", "Line"};

// A number beyond the int range is held at its end rather than wrapped.
int ToInt(std::string_view text) {
  // The parse stops at the first character that is no digit, and text without a number gives 0.
  // Callers rely on this: "4 ,Solid" yields 4.
  const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Shape coordinates are pixels around the shape's origin; a value past this bound is no
// drawing's (and its sums, as the shape's bounds are found, would leave the int range).
constexpr int kMaxShapeCoordinate = 32000;

// A coordinate of a shape line; one out of bounds is 0 and marks the file as holding
// illegal coordinates, which its load reports.
int Coordinate(std::string_view text) {
  const int value = ToInt(text);
  if (value >= -kMaxShapeCoordinate && value <= kMaxShapeCoordinate) return value;
  CircuitFileState().g_illegalCoordinates = true;
  return 0;
}

// The validity test comes first because the type, which may come from a file, indexes the table.
bool OwnPins(int type) {
  return IsValidElectricalType(type) && ElectricalTypeTable[type].pinNameBase == kPinNamesOwn;
}

// The name counts only while no shape is linked; once one is, the pointer alone decides.
bool IsAutoMacro(const ComponentDefinition& d) {
  return d.shape == &g_autoMacroShape || (!d.shape && d.shapeName == "AutoMacro");
}

// Rows with code 0 are passed over in both directions, so 0 can stand for "no such primitive" in
// PrimitiveCodeFromName.
const char* PrimitiveName(int code) {
  for (const ShapePrimitiveRow& row : ShapePrimitiveTable)
    if (row.code == code && code != 0) return row.name;
  return nullptr;
}

// Case is ignored because section keys are compared in capitals here, while the table has its own
// spelling.
int PrimitiveCodeFromName(std::string_view name) {
  for (const ShapePrimitiveRow& row : ShapePrimitiveTable)
    if (row.code != 0 && EqualNoCase(row.name, name)) return row.code;
  return 0;
}

// The length is bounded by both the field size and the bytes left in the payload, so text without
// an ending zero is cut there and not read past the end.
std::string PayloadText(const PrimitivePayload& p, std::size_t offset, std::size_t limit) {
  if (offset >= p.size()) return {};
  const char* start = reinterpret_cast<const char*>(p.data() + offset);
  return std::string(start, strnlen(start, std::min(limit, p.size() - offset)));
}

// ---- Writing [ShapeDef] ------------------------------------------------------------

void WritePrimitive(KeyedFile& file, const PackedPrimitive& prim) {
  const PrimitivePayload& p = prim.payload;
  const bool filled = (prim.flags & kPrimFilled) != 0;
  // Two-point primitives share one line form of four numbers. Only rectangle, ellipse and diamond
  // can add the fill mark; for the others the flag is not written.
  if (IsTwoPointPrimitive(prim.code)) {
    const bool fillable = prim.code == kPrimRectangle || prim.code == kPrimEllipse || prim.code == kPrimDiamond;
    file.Printf("%s=%d,%d,%d,%d%s\n", PrimitiveName(prim.code), ReadInt32(p, 0), ReadInt32(p, 4), ReadInt32(p, 8),
                ReadInt32(p, 12), fillable && filled ? ",SOLID" : "");
    return;
  }
  switch (prim.code) {
    case kPrimIncludedShape:
      // A payload too short for its kind is left out without an error, here and in the cases
      // below, and the rest of the shape is still written.
      if (p.size() < kIncludeRecordSize) return;
      file.Printf("Root=\"%s\",%d,%d,%d\n", PayloadText(p, 16, kIncludeNameSize).c_str(), ReadInt32(p, 0),
                  ReadInt32(p, 4), ReadInt16(p, 8));
      return;
    case kPrimPolyClosed:
    case kPrimPolyOpen: {
      if (p.size() < kPolygonHeaderSize) return;
      const int n = std::max<int>(0, ReadInt16(p, 0));
      // The stored count must fit the payload. If it claims more points than there are bytes for,
      // the whole polygon is dropped, since a count line must be followed by exactly that many
      // PolyLine lines.
      if (kPolygonHeaderSize + kPolygonPointSize * n > p.size()) return;
      // The blank after the count is part of the form. "PolyClosed=4 ,Solid" is read back as count
      // 4, because the number ends at the blank, and the fill word is searched for separately.
      file.Printf("%s=%d %s\n", prim.code == kPrimPolyClosed ? "PolyClosed" : "PolyOpen", n,
                  prim.code == kPrimPolyClosed && filled ? ",Solid" : "");
      for (int i = 0; i < n; ++i) {
        const std::size_t at = kPolygonHeaderSize + kPolygonPointSize * i;
        file.Printf("PolyLine=%d,%d\n", ReadInt32(p, at), ReadInt32(p, at + 4));
      }
      return;
    }
    case kPrimText:
      if (p.size() < kTextHeaderSize) return;
      // The face goes out by name. Its number at offset 18 is not written; ReadText looks up a new
      // one from the name.
      file.Printf("Text=\"%s\",%d,%d,%d,%d , %d,%d,\"%s\"\n",
                  EncodeKeyValueText(PayloadText(p, kTextHeaderSize, p.size())).c_str(), ReadInt32(p, 0),
                  ReadInt32(p, 4), ReadInt32(p, 8), ReadInt32(p, 12), ReadInt16(p, 16), p[20],
                  PayloadText(p, 22, kFaceNameSize).c_str());
      return;
    case kPrimBlock: {
      if (p.size() < kBlockHeaderSize) return;
      const int n = std::max<int>(0, ReadInt16(p, 0));
      if (kBlockHeaderSize + kBlockMarkSize * n > p.size()) return;
      // The line's order differs from the payload's: the rectangle from offset 4 comes first, then
      // the number at offset 2, and last the mark count from offset 0.
      file.Printf("Block=%d,%d,%d,%d,%d,%d\n", ReadInt32(p, 4), ReadInt32(p, 8), ReadInt32(p, 12), ReadInt32(p, 16),
                  ReadInt16(p, 2), n);
      for (int i = 0; i < n; ++i) {
        const std::size_t at = kBlockHeaderSize + kBlockMarkSize * i;
        const int kind = ReadInt16(p, at);
        // A mark kind outside 0 to 4 is written as "None", which keeps the array index in range.
        file.Printf("BlockLine=\"%s\",%d,%d\n", kBlockMarkNames[kind >= 0 && kind < 5 ? kind : 0],
                    ReadInt32(p, at + 4), ReadInt32(p, at + 8));
      }
      return;
    }
    case kPrimArc:
      // Eight 32-bit numbers take 32 bytes: the rectangle, then two points.
      if (p.size() < 32) return;
      file.Printf("Arc=%d,%d,%d,%d , %d,%d,%d,%d\n", ReadInt32(p, 0), ReadInt32(p, 4), ReadInt32(p, 8),
                  ReadInt32(p, 12), ReadInt32(p, 16), ReadInt32(p, 20), ReadInt32(p, 24), ReadInt32(p, 28));
      return;
    default:
      return;  // codes without a key are not written
  }
}

// A shape and, recursively, every shape it includes.
void MarkShapeUsed(const ShapeRecord& shape, std::set<const ShapeRecord*>& used) {
  // A shape already in the set ends the recursion. This saves repeated work and also stops shapes
  // that include each other from recursing for ever.
  if (!used.insert(&shape).second) return;
  const auto primitives = UnpackPrimitives(shape.primitives);
  if (!primitives) return;
  for (const PackedPrimitive& p : *primitives) {
    // The size test protects the name read at offset 16 of an include record.
    if (p.code != kPrimIncludedShape || p.payload.size() < kIncludeRecordSize) continue;
    if (const ShapeRecord* inner = FindShapeByName(PayloadText(p.payload, 16, kIncludeNameSize)))
      if (inner != &g_autoMacroShape) MarkShapeUsed(*inner, used);
  }
}

MessageId WriteShapeDefSections(CircuitFile& file) {
  // Files below version 0x70000 get no such sections, and that counts as success.
  if (file.fileVersion < 0x70000) return kMsgOk;
  // A set of the shapes used stands for the libraries' used marks: nothing to clear after.
  std::set<const ShapeRecord*> used;
  for (const CircuitElement& e : file.document->circuit.elements) {
    if (e.origin != 1 || e.kind != kElementPart || !e.definition) continue;
    const ShapeRecord* shape = e.definition->shape;
    if (shape && shape != &g_autoMacroShape) MarkShapeUsed(*shape, used);
  }
  // Walking the libraries, and not the set, gives the sections library order; the set is sorted by
  // address, which can differ from run to run.
  for (const ShapeLibraryFile& library : ShapeLibraries().g_shapeLibraries)
    for (const ShapeRecord& shape : library.shapes)
      if (used.count(&shape)) WriteShapeText(file, shape);
  return file.error;
}

// ---- Reading [ShapeDef] ------------------------------------------------------------

struct ShapeReader {
  CircuitFile& file;
  ShapeEditList list;
  std::string name;
  std::string key, value;
  bool ended = false;  // the section's end was met inside a sub-list

  // The next key line into key/value; false at the section's end.
  bool Next() {
    // Any result but 1 counts as the end, a read error too. The caller tells the two apart by
    // file.error afterwards.
    if (file.ReadSectionLongLine() != 1) {
      ended = true;
      return false;
    }
    file.SplitLine(key, value);
    // Only files of exactly version 0x80000 get this name conversion. It is applied to keys here,
    // and to shape, component and type names where those are read.
    if (file.fileVersion == 0x80000) FixOldSwitchName(key);
    return true;
  }

  void Add(const PrimitivePayload& payload, int code, std::uint16_t flags) {
    AddEditPrimitive(list, payload, 0, 0, code, flags, kAddUnresolved);
  }

  void ReadBlock() {
    std::string_view cursor = value;
    GridRect r;
    r.left = Coordinate(NextCommaField(cursor));
    r.top = Coordinate(NextCommaField(cursor));
    r.right = Coordinate(NextCommaField(cursor));
    r.bottom = Coordinate(NextCommaField(cursor));
    const int spare = ToInt(NextCommaField(cursor));
    // The declared count is only an upper limit on the lines to read. The payload is built from
    // the marks really found, so a short list does not leave empty marks.
    const int count = std::clamp(ToInt(NextCommaField(cursor)), 0, 1000);
    std::vector<std::int16_t> kinds;
    std::vector<GridPoint> marks;
    // The count is tested before Next() so that the line after the last mark stays unread: with 2
    // marks declared, two lines are taken and the third is left to the main loop.
    for (int i = 0; i < count && Next(); ++i) {
      if (key != "BLOCKLINE") break;  // another key ends the marks; that line is dropped
      std::string kindName, rest = value;
      TakeQuotedField(kindName, rest);
      // An unknown kind name stays 0, "None".
      std::int16_t kind = 0;
      for (std::int16_t k = 0; k < 5; ++k)
        if (EqualNoCase(kindName, kBlockMarkNames[k])) kind = k;
      std::string_view c = rest;
      const int x = Coordinate(NextCommaField(c));
      const int y = Coordinate(NextCommaField(c));
      kinds.push_back(kind);
      marks.push_back({x, y});
    }
    PrimitivePayload payload = MakeBlockPayload(r, kinds, marks);
    // MakeBlockPayload is not given the fifth number of the line, so it is put at offset 2
    // afterwards, where WritePrimitive looks for it.
    WriteInt16(payload, 2, static_cast<std::int16_t>(spare));
    Add(payload, kPrimBlock, 0);
  }

  void ReadText() {
    std::string text, rest = value;
    TakeQuotedField(text, rest);
    std::string_view cursor = rest;
    int numbers[6];
    // The first four numbers are the rectangle and go through the coordinate bound; the last two
    // are plain numbers and must not raise the illegal-coordinates flag.
    for (int i = 0; i < 6; ++i) numbers[i] = i < 4 ? Coordinate(NextCommaField(cursor)) : ToInt(NextCommaField(cursor));
    std::string faceRest(cursor), face;
    TakeQuotedField(face, faceRest);
    // At most 31 characters are kept, so the zero-filled buffer still ends the name inside its 32
    // bytes and the copy below cannot run into the text.
    if (face.size() >= kFaceNameSize) face.resize(kFaceNameSize - 1);
    PrimitivePayload p(text.size() + 57, 0);
    WriteRect(p, 0, GridRect{numbers[0], numbers[1], numbers[2], numbers[3]});
    WriteInt16(p, 16, static_cast<std::int16_t>(numbers[4]));
    WriteInt16(p, 18, static_cast<std::int16_t>(FindOrAddFontFace(face)));
    p[20] = static_cast<std::uint8_t>(numbers[5]);
    std::memcpy(p.data() + 22, face.data(), face.size());
    std::memcpy(p.data() + kTextHeaderSize, text.data(), text.size());
    Add(p, kPrimText, 0);
  }

  void ReadPolygon(int code) {
    std::string_view cursor = value;
    while (!cursor.empty() && cursor.front() == ' ') cursor.remove_prefix(1);
    const int count = std::clamp(ToInt(cursor), 0, 10000);
    // The word is looked for in capitals anywhere in the value, so the "Solid" of the writer is
    // found whatever stands between it and the count.
    std::string upper(value);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::uint16_t flags = upper.find("SOLID") != std::string::npos ? kPrimFilled : 0;
    std::vector<GridPoint> points;
    for (int i = 0; i < count && Next(); ++i) {
      if (key != "POLYLINE") break;  // as for blocks: the line is dropped
      std::string_view c = value;
      const int x = Coordinate(NextCommaField(c));
      const int y = Coordinate(NextCommaField(c));
      points.push_back({x, y});
    }
    Add(MakePolygonPayload(points), code, flags);
  }

  // Turns the current key line into a primitive or the shape's name. Block and polygon keys also
  // read their sub-lists from here, so key and value may have changed on return. An unknown key is
  // ignored.
  void ReadKey() {
    if (key == "NAME") {
      name = value.substr(0, kShapeNameLimit);
      if (file.fileVersion == 0x80000) FixOldSwitchName(name);
    } else if (key == "BLOCK") {
      ReadBlock();
    } else if (key == "TEXT") {
      ReadText();
    } else if (key == "ARC") {
      std::string_view c = value;
      int n[8];
      for (int& v : n) v = Coordinate(NextCommaField(c));
      Add(MakeArcPayload(GridRect{n[0], n[1], n[2], n[3]}, {n[4], n[5]}, {n[6], n[7]}), kPrimArc, 0);
    } else if (key == "ROOT") {
      std::string inner, rest = value;
      TakeQuotedField(inner, rest);
      std::string_view c = rest;
      const int x = Coordinate(NextCommaField(c));
      const int y = Coordinate(NextCommaField(c));
      // Only the low three bits are kept, which holds the orientation to 0 to 7: 9 becomes 1.
      const int orientation = ToInt(NextCommaField(c)) & 7;
      Add(MakeIncludePayload(x, y, orientation, inner), kPrimIncludedShape, 0);
    } else if (key == "POLYCLOSED") {
      ReadPolygon(kPrimPolyClosed);
    } else if (key == "POLYOPEN") {
      ReadPolygon(kPrimPolyOpen);
    } else if (const int code = PrimitiveCodeFromName(key); code != 0 && IsTwoPointPrimitive(code)) {
      std::string_view c = value;
      int n[4];
      for (int& v : n) v = Coordinate(NextCommaField(c));
      // The fifth field is compared with the exact word in capitals, as WritePrimitive writes it
      // for these primitives.
      const std::uint16_t flags = NextCommaField(c) == "SOLID" ? kPrimFilled : 0;
      Add(MakeRectPayload(GridRect{n[0], n[1], n[2], n[3]}), code, flags);
    }
  }
};

MessageId ReadShapeDefSection(CircuitFile& file) {
  if (!CircuitGlobals().cirComponentImport) return file.SkipToNextSection();
  // The members given as empty braces start the list, name, key and value empty; `ended` keeps its
  // default of false.
  ShapeReader reader{file, {}, {}, {}, {}};
  if (reader.Next()) {
    while (true) {
      // After this call `ended` must be tested before the next Next(): a sub-list may already have
      // met the section's end, and a further read would ask for a line past it.
      reader.ReadKey();
      // A sub-list (block marks, polygon points) reads ahead: the line it stopped at is
      // dropped, as in the file's own reader.
      if (reader.ended || !reader.Next()) break;
    }
  }
  // After a read error the shape may be incomplete, so it is not offered to a library.
  if (file.error) return file.error;
  // The import packs the primitives into its own record, so the edit list can be freed right
  // after. A section without a name adds nothing.
  if (!reader.name.empty()) FindOrCreateImportShape(file, reader.list, reader.name);
  FreeEditPrimitiveList(reader.list);
  return kMsgOk;
}

// ---- [CompDef] -----------------------------------------------------------------------

void WritePinLine(CircuitFile& file, const ComponentDefinition& d, int n) {
  const ComponentPin& pin = d.pins[static_cast<std::size_t>(n)];
  // The name is asked for through GetPinName because types without pins of their own do not take
  // it from the pin; ReadPinValue drops it again for them.
  std::string line = "Pin=\"" + EncodeKeyValueText(GetPinName(d, n)) + "\"";
  if (OwnPins(d.type)) {
    if ((d.type == kTypeMacro || d.type == kTypeSubckt) && pin.hasAttachedText)
      line += ",\"" + EncodeKeyValueText(pin.attachedText) + "\"";
    line += ',';
    // With kind 0 the field stays empty but its comma is kept, so the coordinates do not move up:
    // a pin A at 10,20 gives Pin="A",,10,20.
    if (pin.kind != 0) line += pin.kind;
  }
  line += "," + std::to_string(pin.x) + "," + std::to_string(pin.y);
  // The second point is written as a pair if either part is set: x2 0 and y2 5 give ",0,5". The
  // reader takes both as soon as anything is left on the line.
  if (pin.x2 != 0 || pin.y2 != 0) line += "," + std::to_string(pin.x2) + "," + std::to_string(pin.y2);
  file.Printf("%s\n", line.c_str());
}

void WriteCompDef(CircuitFile& file, const ComponentDefinition& d) {
  WriteSectionHeader(file, "compdef");
  WriteKeyValue(file, "Name", d.name);
  // This line must come before the pins: the reader needs the type to know whether a pin line
  // holds a kind and an attached text.
  WriteKeyValue(file, "Definition", IsValidElectricalType(d.type) ? ElectricalTypeTable[d.type].typeName : "");
  // A shape that was not found is still written by its kept name, so the link to it is not lost
  // when the circuit is saved.
  WriteKeyValue(file, "Shape", IsAutoMacro(d) ? std::string("AutoMacro") : d.shape ? d.shape->name : d.shapeName);
  WriteKeyInt(file, "Mask", d.mask);
  if (d.data1 != 0) WriteKeyInt(file, "Data1", d.data1);
  if (d.data2 != 0) WriteKeyInt(file, "Data2", d.data2);
  if (!d.memo.empty()) WriteKeyValue(file, "memo", d.memo);
  file.Printf("Label Offset=%d,%d,%d,%d\n", d.labelOffset[0], d.labelOffset[1], d.labelOffset[2], d.labelOffset[3]);
  // The count must come before the Pin lines, because the reader makes room for the pins from it
  // and ignores lines beyond it.
  WriteKeyInt(file, "PinCnt", d.PinCount());
  for (int n = 0; n < d.PinCount(); ++n) WritePinLine(file, d, n);
  if (IsAutoMacro(d)) file.Printf("AutoRect=%d %d %d %d\n", d.autoRect[0], d.autoRect[1], d.autoRect[2], d.autoRect[3]);
  if (d.cost != 0) file.Printf("Cost=%.8g\n", d.cost);
  if (d.power != 0) file.Printf("Power=%.8g\n", d.power);
}

MessageId WriteCompDefSections(CircuitFile& file) {
  if (file.fileVersion < 0x70000) return kMsgOk;
  // The set of definitions written replaces the libraries' in-use mask bit.
  std::set<const ComponentDefinition*> written;
  for (const CircuitElement& e : file.document->circuit.elements) {
    if (e.origin != 1 || e.kind != kElementPart || !e.definition) continue;
    // The not-found stand-in is no component of the circuit: its parts keep their name.
    if (e.definition == &NotFoundComponent() || !written.insert(e.definition).second) continue;
    WriteCompDef(file, *e.definition);
  }
  return file.error;
}

// Takes one pin line apart in the order WritePinLine made it. The definition's type must already
// be known, since it decides which fields are expected.
void ReadPinValue(ComponentDefinition& d, ComponentPin& pin, const std::string& value) {
  std::string name, rest = value;
  TakeQuotedField(name, rest);
  if (OwnPins(d.type)) {
    pin.name = name;
    if (d.type == kTypeMacro || d.type == kTypeSubckt) {
      const std::size_t first = rest.find_first_not_of(" \t");
      // Only a quote tells an attached text from the kind field, as the text is left out when the
      // pin has none.
      if (first != std::string::npos && rest[first] == '"') {
        TakeQuotedField(pin.attachedText, rest);
        pin.hasAttachedText = true;
      }
    }
    std::string_view cursor = rest;
    const std::string_view kind = NextCommaField(cursor);
    // The kind is a single character; an empty field means 0, matching the writer.
    pin.kind = kind.empty() ? 0 : kind.front();
    rest = std::string(cursor);
  }
  std::string_view cursor = rest;
  pin.x = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
  pin.y = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
  // Without further fields the second point keeps the pin's initial values.
  if (!cursor.empty()) {
    pin.x2 = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
    pin.y2 = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
  }
}

MessageId ReadCompDefSection(CircuitFile& file) {
  if (!CircuitGlobals().cirComponentImport) return file.SkipToNextSection();
  ComponentDefinition d;
  // The group is given only when the definition is put into a library.
  d.groupId = 0;
  std::size_t pinCount = 0, pinsRead = 0;
  std::string key, value;
  const bool oldSwitchNames = file.fileVersion == 0x80000;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "NAME") {
      d.name = value;
      if (oldSwitchNames) FixOldSwitchName(d.name);
    } else if (key == "DEFINITION") {
      if (oldSwitchNames) FixOldSwitchName(value);
      // A negative lookup result is held at 0, so an unknown type name gives type 0.
      d.type = std::max(0, FindElectricalTypeByName(value));
    } else if (key == "MASK") {
      d.mask = static_cast<std::uint16_t>(ToInt(value));
    } else if (key == "DATA1") {
      d.data1 = static_cast<std::int16_t>(ToInt(value));
    } else if (key == "DATA2") {
      d.data2 = static_cast<std::int16_t>(ToInt(value));
    } else if (key == "MEMO") {
      d.memo = value;
    } else if (key == "LABEL OFFSET" || key == "AUTORECT") {
      // Both keys hold four numbers, one written with commas and the other with blanks, so the
      // loop below takes either as separator.
      std::int16_t* target = key == "AUTORECT" ? d.autoRect : d.labelOffset;
      std::string_view cursor = value;
      for (int i = 0; i < 4; ++i) {
        while (!cursor.empty() && (cursor.front() == ' ' || cursor.front() == ',')) cursor.remove_prefix(1);
        target[i] = static_cast<std::int16_t>(ToInt(cursor));
        // The cursor moves to the next separator, which the following turn skips: "10,-5,0,0"
        // gives 10, leaves ",-5,0,0", then gives -5. Missing numbers become 0.
        const std::size_t end = cursor.find_first_of(" ,");
        cursor = end == std::string_view::npos ? std::string_view() : cursor.substr(end);
      }
    } else if (key == "COST") {
      d.cost = std::atof(value.c_str());
    } else if (key == "POWER") {
      d.power = std::atof(value.c_str());
    } else if (key == "PINCNT") {
      // Pins are counted by the lines that follow; a count the section cannot hold is refused.
      const int n = ToInt(value);
      pinCount = n > 0 && n <= 32767 ? static_cast<std::size_t>(n) : 0;
      try {
        // All pins are set up at once, so a pin with no line of its own keeps the defaults, and a
        // repeated PinCnt starts over.
        d.pins.assign(pinCount, ComponentPin{});
      } catch (const std::bad_alloc&) {
        d.pins.clear();
        // The rest of the section is taken here, so the loop must end without another read.
        file.SkipToNextSection();
        break;
      }
      pinsRead = 0;
    } else if (key == "PIN") {
      // Lines beyond the declared count are ignored, and so are pin lines that come before PinCnt.
      if (pinsRead < d.pins.size()) ReadPinValue(d, d.pins[pinsRead], value);
      ++pinsRead;
    } else if (key == "SHAPE") {
      if (oldSwitchNames) FixOldSwitchName(value);
      // A recorded alias wins over a shape's own name, and shapeName then changes to the found
      // shape's real name. If neither search succeeds, the name from the file is kept with no
      // shape linked.
      if (ShapeRecord* shape = FindShapeByAlias(value)) {
        d.shape = shape;
        d.shapeName = shape->name;
      } else {
        d.shapeName = value;
        d.shape = FindShapeByName(value);
      }
    }
  }
  if (file.error) return file.error;
  // Filled in before the merge, so that both the comparison with library components and the stored
  // copy have the value.
  if (d.type == kTypeNPort && d.data1 == 0 && d.PinCount() == 4) d.data1 = 2;
  if (!d.name.empty()) MergeCircuitComponentDefinition(file, d);
  return kMsgOk;
}

// Gives a number above every id in the group and all groups below it: a root with id 0 and
// children 1 and 3 gives 4. Gaps are not reused.
int NextGroupId(const ComponentGroup& group) {
  int next = group.id + 1;
  for (const auto& child : group.children) next = std::max(next, NextGroupId(*child));
  return next;
}

}  // namespace

// ---- Handlers --------------------------------------------------------------------------

MessageId SerializeShapeDefSection(CircuitFile& file) {
  return file.Writing() ? WriteShapeDefSections(file) : ReadShapeDefSection(file);
}

MessageId SerializeCompDefSection(CircuitFile& file) {
  return file.Writing() ? WriteCompDefSections(file) : ReadCompDefSection(file);
}

void InstallDefinitionSections() {
  SetCircuitSectionHandler("ShapeDef", SerializeShapeDefSection);
  SetCircuitSectionHandler("CompDef", SerializeCompDefSection);
}

// Takes a KeyedFile and not a CircuitFile, so it does not depend on a circuit being written. A
// shape whose primitives cannot be unpacked still gets its header and name.
MessageId WriteShapeText(KeyedFile& file, const ShapeRecord& shape) {
  WriteSectionHeader(file, "shapedef");
  WriteKeyValue(file, "Name", shape.name);
  if (const auto primitives = UnpackPrimitives(shape.primitives))
    for (const PackedPrimitive& p : *primitives) WritePrimitive(file, p);
  return file.error;
}

// ---- Import libraries ----------------------------------------------------------------

void OpenImportShapeLibrary(CircuitFile& file) {
  const std::string path = UserFilePath(kImportShapeLibraryName);
  // If the library is already loaded or has no file yet, the index on the circuit file stays as it
  // was; FindOrCreateImportShape then gets one through AddShapeLibrary.
  if (FindShapeLibraryByPath(path) >= 0 || FileExists(path) != kMsgOk) return;
  const int index = AddShapeLibrary(path);
  file.shapeLibraryIndex = index;
  if (index < 0) return;
  ShapeLibraryFile& library = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(index)];
  // A file that cannot be read is not overwritten by the few shapes this load adds.
  if (ReadShapeLibrary(library, path, false) != kMsgOk) library.stamp.writable = 0;
}

void OpenImportComponentLibrary(CircuitFile& file) {
  const std::string path = UserFilePath(kImportComponentLibraryName);
  if (FindComponentLibrary(path) >= 0 || FileExists(path) != kMsgOk) return;
  // The shapes are opened first because the component definitions look up theirs by name at the
  // end of this function.
  OpenImportShapeLibrary(file);
  const int index = AddComponentLibraryEntry(path);
  file.componentLibraryIndex = index;
  if (index < 0) return;
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(index)];
  if (ReadComponentLibrary(library, path, false) != kMsgOk) {
    library.stamp.writable = 0;
    return;
  }
  // The library file keeps shape names; the shapes themselves are found now.
  for (ComponentDefinition& d : library.definitions)
    if (!d.shape) d.shape = FindShapeByName(d.shapeName);
}

const ShapeRecord* FindOrCreateImportShape(CircuitFile& file, ShapeEditList& list, const std::string& name) {
  // A loaded shape of the same name wins even if its drawing differs. Shapes, unlike components,
  // are not given numbered names.
  if (const ShapeRecord* shape = FindShapeByName(name)) return shape;
  if (file.shapeLibraryIndex < 0) OpenImportShapeLibrary(file);
  if (file.shapeLibraryIndex < 0) file.shapeLibraryIndex = AddShapeLibrary(UserFilePath(kImportShapeLibraryName));
  if (file.shapeLibraryIndex < 0) return nullptr;
  // An import library read from disk may already hold the shape.
  ShapeLibraryFile& library = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(file.shapeLibraryIndex)];
  if (const ShapeRecord* held = FindShapeInLibrary(library, name)) return held;
  try {
    std::vector<PackedPrimitive> packed;
    // The fill flag is the only one stored; the other flags of an edit node are dropped.
    for (const ShapeEditPrimitive& node : list)
      packed.push_back({node.code, static_cast<std::uint16_t>(node.flags & kPrimFilled), PackEditPrimitive(node)});
    ShapeRecord& shape = library.shapes.emplace_back();
    shape.name = name;
    shape.primitives = PackPrimitives(packed);
    GetPrimitiveListBounds(list, &shape.bounds, 0);
    // This entry makes the shape appear in the import message and causes the library to be
    // written.
    file.addedShapes.push_back(name);
    return &shape;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Finds or makes the library definition that stands for a component of the file. An equal one of
// the same name is reused; a different one forces a numbered name, and the file's own name is then
// tied to the result by a local definition.
const ComponentDefinition* MergeCircuitComponentDefinition(CircuitFile& file, ComponentDefinition& d) {
  const ComponentDefinition* found = FindComponentByName(d.name, nullptr, true);
  if (!found && file.componentLibraryIndex < 0) {
    OpenImportComponentLibrary(file);
    // The first search ran before the import library was loaded, so it has to be repeated.
    found = FindComponentByName(d.name, nullptr, true);
  }
  std::string newName;
  if (found) {
    if (CompareComponentDefinitions(*found, d) == 0) return found;
    // Opened before numbering starts, so that names given by earlier imports are seen as taken.
    if (file.componentLibraryIndex < 0) OpenImportComponentLibrary(file);
    // Example: R is taken by a different component. If R1 exists and is equal, it is used; if R1
    // differs and R2 is free, the new name is R2.
    for (int n = 1; n <= kMaxNumberedNames && newName.empty(); ++n) {
      const std::string candidate = d.name + std::to_string(n);
      // Unlike the search above, this one does not pass over the Short type, because a name held
      // by any definition is not free.
      const ComponentDefinition* other = FindComponentByName(candidate, nullptr, false);
      if (!other) {
        newName = candidate;
      } else if (CompareComponentDefinitions(*other, d) == 0) {
        // The file's parts still use the old name, and this entry leads them to the copy found.
        // Loading the same circuit again thus adds no further copy.
        AddLocalDefinition(file, d.name, other);
        return other;
      }
    }
    // With no free number left, the differing definition of the same name is used.
    if (newName.empty()) return found;
  }
  if (file.componentLibraryIndex < 0)
    file.componentLibraryIndex = AddComponentLibraryEntry(UserFilePath(kImportComponentLibraryName));
  // This returns null if the name was unknown, else the differing definition.
  if (file.componentLibraryIndex < 0) return found;
  try {
    ComponentLibraryFile& library =
        ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(file.componentLibraryIndex)];
    if (!library.groupRoot) library.groupRoot = std::make_unique<ComponentGroup>();
    library.groupRoot->name = "Component";
    // Imports are grouped by the circuit file's base name, so components from one file end up
    // together.
    ComponentGroup* group = FindOrAddComponentGroup(library, "Import\n" + GetFileBaseName(file.fileName));
    ComponentDefinition& added = library.definitions.emplace_back(d);
    // Clears the top bit of the mask in the library's copy only: 0x8003 becomes 0x0003.
    added.mask = static_cast<std::uint16_t>(added.mask & ~0x8000);
    added.groupId = group ? group->id : 0;
    file.addedComponents.push_back(d.name);
    if (!newName.empty()) {
      // The name in the file is recorded before the copy is renamed; d itself keeps its old name
      // throughout.
      AddLocalDefinition(file, d.name, &added);
      added.name = newName;
    }
    return &added;
  } catch (const std::bad_alloc&) {
    return found;
  }
}

void AddLocalDefinition(CircuitFile& file, std::string_view name, const ComponentDefinition* definition) {
  file.localDefinitions.emplace_back(std::string(name), definition);
}


const ComponentDefinition* FindComponentByName(std::string_view name, const ComponentDefinition* skip,
                                               bool passOverShort) {
  if (name.empty()) return nullptr;
  // A null `skip` excludes nothing, as no definition has that address.
  auto usable = [&](const ComponentDefinition& d) { return &d != skip && !(passOverShort && d.type == kTypeShort); };
  auto& libraries = ComponentLibraries().g_componentLibraries;
  // Each library is searched first for the exact spelling, then without regard to case, before the
  // next one is tried. So "opamp" in the first library wins over an exact "OpAmp" in the second.
  for (const ComponentLibraryFile& library : libraries) {
    for (const ComponentDefinition& d : library.definitions)
      if (d.name == name && usable(d)) return &d;
    for (const ComponentDefinition& d : library.definitions)
      if (EqualNoCase(d.name, name) && usable(d)) return &d;
  }
  return nullptr;
}

// Can be called again for the same path, which gives the existing index. It makes the entry only
// and does not read the file; -1 means no memory.
int AddComponentLibraryEntry(std::string_view path) {
  const int found = FindComponentLibrary(path);
  if (found >= 0) return found;
  try {
    auto& libraries = ComponentLibraries().g_componentLibraries;
    ComponentLibraryFile& library = libraries.emplace_back();
    library.stamp.path = path;
    library.stamp.name = GetFileName(path);
    library.stamp.writable = 1;
    library.version = kComponentLibraryVersion;
    library.groupRoot = std::make_unique<ComponentGroup>();
    library.groupRoot->name = "Component";
    return static_cast<int>(libraries.size()) - 1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// The file is read only when the entry is new, so a later call does not load it again over changes
// held in memory. A missing file still gives a valid, empty entry.
int UserComponentLibraryEntry(std::string_view fileName) {
  const std::string path = UserFilePath(fileName);
  int index = FindComponentLibrary(path);
  if (index >= 0) return index;
  index = AddComponentLibraryEntry(path);
  if (index >= 0 && FileExists(path) == kMsgOk)
    ReadComponentLibrary(ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(index)], path, true);
  return index;
}

// Only the groups directly below the root are compared, and with exact case. Null comes back only
// for a library without a root.
ComponentGroup* FindOrAddComponentGroup(ComponentLibraryFile& library, std::string_view name) {
  if (!library.groupRoot) return nullptr;
  ComponentGroup& root = *library.groupRoot;
  for (const auto& child : root.children)
    if (child->name == name) return child.get();
  auto group = std::make_unique<ComponentGroup>();
  group->name = name;
  // The id is taken from the whole tree, not only the root's children, because definitions refer
  // to their group by this number.
  group->id = static_cast<std::int16_t>(NextGroupId(root));
  group->parent = &root;
  root.children.push_back(std::move(group));
  // The group is owned through a pointer, so its address stays valid when more children are added.
  return root.children.back().get();
}

// Gives empty text when nothing was added, and puts a blank line between the two lists only when
// both are there.
std::string ImportedDefinitionsText(const CircuitFile& file) {
  std::string text;
  if (!file.addedShapes.empty()) {
    text += "Shape(s) added to import.shp\n";
    for (const std::string& name : file.addedShapes) text += name + "\n";
  }
  if (!file.addedComponents.empty()) {
    if (!text.empty()) text += "\n";
    text += "Component(s) added to import.cmp\n";
    for (const std::string& name : file.addedComponents) text += name + "\n";
  }
  return text;
}

// Every shape that a shape of the import library includes by name and that the library
// lacks is copied into it from the other loaded libraries (the shape of that name, else
// the one that records it as its source name), recursively: the library written to disk
// then draws its shapes whole on a machine whose libraries lack the included ones.
void AddIncludedShapesToImport(CircuitFile& file, ShapeLibraryFile& library, const ShapeRecord& shape, int depth) {
  if (depth > 64) return;  // included shapes that include each other
  const auto primitives = UnpackPrimitives(shape.primitives);
  if (!primitives) return;
  for (const PackedPrimitive& p : *primitives) {
    if (p.code != kPrimIncludedShape || p.payload.size() < kIncludeRecordSize) continue;
    const std::string name = PayloadText(p.payload, 16, kIncludeNameSize);
    // Looked for again for every include, because copies made earlier in this walk count as
    // present.
    if (FindShapeInLibrary(library, name)) continue;
    const ShapeRecord* source = FindShapeByName(name);
    if (!source) source = FindShapeByAlias(name);
    if (!source || source == &g_autoMacroShape) continue;
    try {
      // The copy is in the library before its own includes are followed, so a shape that includes
      // it in turn finds it there.
      ShapeRecord& copy = library.shapes.emplace_back(*source);
      // A shape found by its source name may be called something else. The copy takes the name
      // used by the include, since that is how it will be looked up.
      copy.name = name;
      copy.used = false;
      file.addedShapes.push_back(name);
      AddIncludedShapesToImport(file, library, copy, depth + 1);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
}

void AddAllIncludedShapesToImport(CircuitFile& file) {
  if (file.shapeLibraryIndex < 0) return;
  ShapeLibraryFile& library = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(file.shapeLibraryIndex)];
  // The list grows while it is walked: std::list keeps the walked shapes in place.
  for (const ShapeRecord& shape : library.shapes) AddIncludedShapesToImport(file, library, shape, 0);
}

MessageId WriteExtendedImportLibraries(CircuitFile& file) {
  MessageId result = kMsgOk;
  // Nothing is written for a load that added no components; the shapes below have the same test of
  // their own.
  if (!file.addedComponents.empty() && file.componentLibraryIndex >= 0) {
    if (EnsureUserDirectory() == kMsgOk) {
      auto& library = ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(file.componentLibraryIndex)];
      result = WriteComponentLibrary(library, kComponentLibraryVersion);
    }
  }
  if (!file.addedShapes.empty() && file.shapeLibraryIndex >= 0) {
    // Must come before the write, so that the included shapes get into the file.
    AddAllIncludedShapesToImport(file);
    auto& library = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(file.shapeLibraryIndex)];
    const MessageId shapeResult = WriteShapeLibrary(library, kImportShapeLibraryVersion);
    // Both libraries are tried even if the first fails, and the first failure is the one returned.
    if (result == kMsgOk) result = shapeResult;
  }
  return result;
}

}  // namespace qv
