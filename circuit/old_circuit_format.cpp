/*
 * Reads and writes the older circuit text formats, version 0x40000 and the 0x5xxxx ones, and
 * converts their contents to the present model. Most blocks have one function for both directions:
 * file.Writing() selects the side, and the same Serialize calls either fill the variables or write
 * them out, so the order of calls is the file layout. Failures collect in file.error, which is
 * tested after a group of fields. The version 4 conversions work on a document already read: part
 * names, defines, mutual texts and expressions are brought into present form there.
 */
#include "circuit/old_circuit_format.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_value_names.h"
#include "circuit/electrical_types.h"
#include "circuit/macro_value_text.h"
#include "circuit/part_naming.h"
#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "core/char_class.h"
#include "core/key_writers.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/serialize_stream.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// Electrical type of the part that ConvertShortPartToWire turns into a wire.
constexpr int kTypeShort = 14;
constexpr int kObjectLine = 1, kObjectArc = 5;
constexpr int kMaxOldCount = 1000000;  // a count beyond this is a damaged file, not data

// Program object type of an old type nibble (0: none).
constexpr std::int16_t kTypeOfNibble[16] = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 0, 0, 12};

bool IsFiveZero(const CircuitFile& file) { return file.fileVersion == 0x50000; }

// Keeps the low four bits of the colour: 18 (0x12) becomes 2, and 0 to 15 stay as they are.
std::uint8_t LowColour(std::uint8_t colour) { return colour > 15 ? static_cast<std::uint8_t>(colour & 0x0F) : colour; }

// When writing, the reduced colour is also stored back in the caller's variable. A caller that
// must keep the full colour passes a copy, as WriteOldElement does for the line and fill colours.
MessageId SerializeColour(CircuitFile& file, std::uint8_t& colour, int flags) {
  std::uint8_t written = file.Writing() ? LowColour(colour) : colour;
  const MessageId result = file.SerializeByte(written, flags);
  colour = written;
  return result;
}

// A count read from the file: negative or absurd counts are a damaged file.
MessageId CheckCount(CircuitFile& file, long count) {
  // An earlier read error takes precedence over the range test. A bad count is also put in
  // file.error, so it is seen by later tests as well. 1000000 itself still passes.
  if (file.error) return file.error;
  return count < 0 || count > kMaxOldCount ? file.error = kMsgBadFileFormat : kMsgOk;
}

// A key id of zero marks an attribute whose name is held in the record itself; other names come
// from the key table, with an empty string standing in for a missing one.
const char* KeyNameOf(const AttributeRecord& a) {
  if (a.keyId == 0) return a.keyName.c_str();
  const char* name = GetAttributeKeyName(a);
  return name ? name : "";
}

// Decides both the attribute count and the attributes written after it, so the two cannot
// disagree. The parameter attributes of a macro part get no fields of their own in this format.
bool WrittenInOldFormat(const CircuitElement& e, const AttributeRecord& a) {
  if (a.keyId == 45 || a.keyId == 93) return false;
  return !(e.kind == kElementPart && e.ElectricalType() == kTypeMacro && IsParamAttribute(a));
}

// Each line break character becomes one blank, so "a\r\nb" turns into "a", two blanks and "b", and
// the length stays the same.
std::string Flattened(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// Plain ASCII ranges: the result does not depend on the locale, and bytes above 127 are neither
// letters nor digits.
bool IsAlphaChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsAlnumChar(char c) { return IsAlphaChar(c) || IsDigitChar(c); }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty one is found at each
// position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// ---- Element records ------------------------------------------------------------------

MessageId WriteOldElement(CircuitFile& file, CircuitElement& e) {
  char name[200] = "";
  if (e.kind == kElementPart) {
    // The remembered name of a component that was not found comes first, so such a part is written
    // back under the name it was read with. Names are cut to 199 characters by the buffer.
    const std::string& n = !e.MissingComponentName().empty() ? e.MissingComponentName()
                           : e.definition                 ? e.definition->name
                                                          : std::string();
    std::snprintf(name, sizeof name, "%s", n.c_str());
  }
  file.SerializeText(name, sizeof name, kSerializeLineEnd);
  std::int16_t kind = e.kind;
  file.SerializeShort(kind, 0);
  file.SerializeInt(e.x1, 0);
  file.SerializeInt(e.y1, 0);
  if (e.kind != kElementPart) {
    file.SerializeInt(e.x2, 0);
    file.SerializeInt(e.y2, 0);
  }
  // Colours are written from copies because SerializeColour changes its argument.
  std::uint8_t colour = e.style.colour;
  SerializeColour(file, colour, 0);
  std::uint16_t style = e.kind == kElementGraphic ? OldStyleWord(e) : e.styleFlags;
  file.SerializeUShort(style, 0);
  // The last header field depends on the kind: fill colour for graphics, rotation for parts, zero
  // for wires. ReadOldElement takes it with one SerializeShort and sorts it out by kind.
  if (e.kind == kElementGraphic) {
    std::uint8_t fill = e.style.fillColour;
    SerializeColour(file, fill, 0);
  } else {
    std::int16_t third = e.kind == kElementPart ? e.rotation : 0;
    file.SerializeShort(third, 0);
    // The older format has no node field for a wire: its number is left unknown and the
    // next numbering (marked as needed) gives it again.
    if (e.kind == kElementWire) e.wireNode = -1;
  }
  int count = 0;
  for (const AttributeRecord& a : e.attributes) count += WrittenInOldFormat(e, a) ? 1 : 0;
  file.SerializeInt(count, kSerializeLineEnd);
  for (AttributeRecord& a : e.attributes) {
    if (!WrittenInOldFormat(e, a)) continue;
    std::string key = KeyNameOf(a);
    std::string value = a.value;
    // The file attribute of a macro goes out under the key VALUE, with a text built from the whole
    // element and the directory of the file being written.
    if (a.keyId == kAttrFile && e.ElectricalType() == kTypeMacro) {
      key = "VALUE";
      value = BuildMacroValueText(e, GetFileDirectory(file.fileName));
    }
    file.SerializeTextField(key, kSerializeLineEnd);
    // Done after the macro text is put in, so a value from either source is written without line
    // breaks.
    value = Flattened(value);
    file.SerializeLongText(value);
    std::uint16_t flags = a.displayFlags;
    file.SerializeUShort(flags, 0);
    SerializeOldFont(file, a.font, 0);
    file.SerializeInt(a.offsetX, 0);
    file.SerializeInt(a.offsetY, kSerializeLineEnd);
  }
  std::int16_t page = static_cast<std::int16_t>(e.page);
  file.SerializeShort(page, kSerializeLineEnd);
  return file.error;
}

// The attribute values of a part read from a 4.00 file, from its one value text.
void ApplyVersion4Value(CircuitModel& circuit, CircuitElement& e, std::string text) {
  // Splits the single version 4 value text according to the electrical type. With "10k" on a type
  // that needs no model, the part name and the main attribute both become "10k";
  // ConvertVersion4Parts later replaces the name, since it starts with a digit.
  const int type = e.ElectricalType();
  if (!IsValidElectricalType(type) || type == kTypeShort || type == kTypeGround || type == kTypeJumper) return;
  // Version 4 wrote powers as "^": "x^2" becomes "x**2" before the text is split.
  ReplaceAll(text, "^", "**");
  const std::size_t blank = text.find(' ');
  const std::string first = text.substr(0, blank);
  const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  if (type != kTypeBlank)
    if (AttributeRecord* a = SetAttributeValue(circuit, e, kAttrPart, std::string_view(first)))
      a->displayFlags |= kAttrShowValue;
  AddDefaultAttributesPlain(circuit, e, 2);
  if (type == kTypeTie) return;
  const ElectricalTypeEntry& entry = ElectricalTypeTable[type];
  const int main = entry.defaultAttributes[0];
  // A model is required when the type has a model type and is not marked as taking one optionally.
  const bool modelRequired = entry.modelType >= 0 && !(entry.flags & kTypeModelOptional);
  if (type == kTypeSubckt) {
    // "AMP.CKT,OPAMP" gives the file AMP.CKT and the name OPAMP. Without a comma the whole text is
    // the file, and its base name serves as the name.
    const std::size_t comma = text.find(',');
    const std::string fileText = comma == std::string::npos ? text : text.substr(0, comma);
    const std::string nameText = comma == std::string::npos ? GetFileBaseName(text) : text.substr(comma + 1);
    if (AttributeRecord* a = SetAttributeValue(circuit, e, kAttrName, std::string_view(nameText)))
      a->displayFlags |= kAttrShowValue;
    SetAttributeValue(circuit, e, kAttrFile, std::string_view(fileText));
    return;
  }
  if (main > 0)
    if (AttributeRecord* a = SetAttributeValue(circuit, e, main, std::string_view(modelRequired ? rest : text)))
      a->displayFlags |= kAttrShowValue;
  // The model attribute gets the whole text for now. For "2N2222 2" the main attribute was set to
  // "2" just above, and ConvertVersion4Parts later cuts the model to "2N2222". When the main
  // attribute is the model itself, this later call replaces it with the whole text.
  if (modelRequired) {
    if (entry.kind == 1) SetAttributeValue(circuit, e, kAttrTimingModel, std::string_view("D0_GATE"));
    else SetAttributeValue(circuit, e, kAttrModel, std::string_view(text));
  }
}

// Reads the fixed fields into locals and checks them before the element is created, so a record
// with a bad kind or rotation adds nothing to the document. Attributes follow, then position and
// style, and last the version 4 conversion and the name count.
MessageId ReadOldElement(CCirDoc& doc, CircuitFile& file) {
  CircuitModel& circuit = doc.circuit;
  const bool v4 = file.fileVersion == 0x40000;
  char name[200] = "";
  MessageId result = file.SerializeText(name, sizeof name, kSerializeLineEnd);
  if (result) return result;
  // Needs all the bits of 0x60a2 to be set, not just one of them.
  if ((file.loadFlags & 0x60a2) == 0x60a2) SetLastErrorText(name);
  std::int16_t kind = kElementPart, rotation = 0, third = 0, page = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint8_t colour = 0;
  std::uint16_t style = 0;
  // A version 4 record holds parts only: position and rotation, with no kind, colour, style or
  // page. The defaults set above stand for those fields.
  if (v4) {
    file.SerializeInt(x1, 0);
    file.SerializeInt(y1, 0);
    file.SerializeShort(rotation, kSerializeLineEnd);
  } else {
    file.SerializeShort(kind, 0);
    file.SerializeInt(x1, 0);
    file.SerializeInt(y1, 0);
    if (kind != kElementPart) {
      file.SerializeInt(x2, 0);
      file.SerializeInt(y2, 0);
    }
    file.SerializeByte(colour, 0);
    file.SerializeUShort(style, 0);
    // Holds the rotation of a part or the fill colour of a graphic object; for a wire it is read
    // and dropped.
    file.SerializeShort(third, 0);
    if (kind == kElementPart) rotation = third;
  }
  if (file.error) return file.error;
  if (kind < kElementPart || kind > kElementGraphic) return file.error = kMsgBadFileFormat;
  ClampGridPosition(x1, y1, file.loadFlags);
  if (kind == kElementPart && (rotation < 0 || rotation > 7) && !(file.loadFlags & kLoadKeepPositions))
    return file.error = kMsgBadFileFormat;
  CircuitElement* e = doc.NewElement();
  if (!e) return kMsgOutOfMemory;
  e->kind = kind;
  e->page = 0;
  e->definition = kind == kElementPart ? LookupCircuitComponent(name, file) : nullptr;
  // The name is kept so that WriteOldElement can write it again.
  if (e->definition == &NotFoundComponent()) e->Extras().missingComponentName = name;
  if (v4) {
    long lines = 0;
    file.SerializeLong(lines, kSerializeLineEnd);
    if ((result = CheckCount(file, lines))) return result;
    // The counted lines and one more are passed over before the value text. CheckCount has limited
    // the number, so neither the cast nor the addition can overflow.
    file.SkipLines(static_cast<int>(lines) + 1);
    std::string value;
    if ((result = file.SerializeLongText(value))) return result;
    if (e->definition != &NotFoundComponent()) ApplyVersion4Value(circuit, *e, value);
  } else {
    long count = 0;
    file.SerializeLong(count, kSerializeLineEnd);
    if ((result = CheckCount(file, count))) return result;
    // Defaults go in before the attributes of the file, which then replace them by key. An
    // attribute the file does not mention keeps its default.
    if (kind == kElementPart && e->definition != &NotFoundComponent()) AddDefaultAttributesPlain(circuit, *e, 2);
    for (long i = 0; i < count; ++i) {
      std::string key, value;
      std::uint16_t flags = 0;
      FontSpec font;
      int dx = 0, dy = 0;
      file.SerializeTextField(key, kSerializeLineEnd);
      file.SerializeLongText(value);
      file.SerializeUShort(flags, 0);
      SerializeOldFont(file, font, 0);
      file.SerializeInt(dx, 0);
      file.SerializeInt(dy, kSerializeLineEnd);
      if (file.error) return file.error;
      // Skipped only after all its fields are read, so the reader stands at the next attribute.
      if (key.empty()) continue;
      AttributeRecord* a = SetAttributeValue(circuit, *e, std::string_view(key), std::string_view(value));
      if (!a) return kMsgOutOfMemory;
      // The flags of the file replace those of the default attribute instead of being added to
      // them.
      a->displayFlags = flags;
      a->font = font;
      a->offsetX = dx;
      a->offsetY = dy;
      ClampAttributeOffset(*a);
    }
    if ((result = file.SerializeShort(page, kSerializeLineEnd))) return result;
  }
  if (kind == kElementPart && e->definition == &NotFoundComponent()) {
    std::string text = "Component '" + std::string(name).substr(0, 50) + "' Not Found";
    // The fixed words take 22 characters, so a name of up to 27 fits whole. Longer names push out
    // the closing words first, and from 39 characters on the name itself is cut.
    if (text.size() > 49) text.resize(49);
    if (AttributeRecord* a = SetAttributeValue(circuit, *e, kAttrText, std::string_view(text)))
      a->displayFlags |= kAttrShowValue;
  }
  e->x1 = x1;
  e->y1 = y1;
  e->rotation = kind == kElementPart ? rotation : 0;
  if (!v4) {
    // The type nibble is cleared here: 0x0431 leaves 0x0031. Graphic objects get their type from
    // the same nibble in the branch below, which starts again from the unmasked word.
    e->styleFlags = static_cast<std::uint16_t>(style & ~0x0F00u);
    if (kind == kElementGraphic) {
      e->style.colour = colour;
      std::uint16_t flags = style;
      ConvertOldStyleBits(flags, e->style, e->objectType, static_cast<std::uint8_t>(third));
      e->styleFlags = flags;
    } else {
      // Parts and wires take the document's colours.
      e->style.colour = kDefaultColour;
      e->style.fillColour = kDefaultColour;
    }
    if (kind != kElementPart) {
      e->x2 = x2;
      e->y2 = y2;
    }
    e->page = std::max<int>(0, page);
  } else {
    // Comes after position and rotation are set, because the ends of the wire are taken from the
    // pin positions.
    ConvertShortPartToWire(*e);
  }
  // Tests the kind of the element, not the local one read from the file: a short that has just
  // become a wire has no part name to count.
  if (e->kind == kElementPart) CountPartName(circuit, *e);
  return kMsgOk;
}

}  // namespace

// ---- Header and fonts -----------------------------------------------------------------

MessageId WriteOldCircuitHeader(CircuitFile& file) {
  // Writes the version line, two text lines, a blank line and the list of font faces.
  // SerializeOldFont writes plain face indexes, which refer to positions in this list. Face names
  // are cut to 31 characters.
  file.Printf("%s\n", FormatVersion(file.fileVersion).c_str());
  file.Printf("%s\n", LoadStringShared(kStringProductLine));
  file.Printf("%s\n", LoadStringShared(kStringMakerLine));
  file.Printf("\n");
  file.SerializeMarker("fonts");
  std::vector<std::string>& faces = FontFaceTable();
  long count = static_cast<long>(faces.size());
  file.SerializeLong(count, kSerializeLineEnd);
  for (std::string& face : faces) {
    std::string name = face.substr(0, 31);
    file.SerializeTextField(name, kSerializeLineEnd);
  }
  return file.error;
}

// A font of zero height is stored as height and colour alone, without style, face and the spare
// byte. The flags given by the caller go with the colour, the last field of the record.
MessageId SerializeOldFont(CircuitFile& file, FontSpec& font, int flags) {
  file.SerializeShort(font.height, 0);
  if (font.height != 0) {
    file.SerializeByte(font.style, 0);
    std::uint16_t face = font.faceIndex;
    file.SerializeUShort(face, 0);
    std::uint8_t zero = 0;
    file.SerializeByte(zero, 0);
    // The index read counts in the font table of the file, so it is translated to the program's
    // table, where the face is added if needed. The old table must therefore be filled before any
    // font is read. An index beyond it gives face 0.
    if (!file.Writing() && !file.error) {
      const auto& table = CircuitFileState().g_oldFontTable;
      font.faceIndex = face < table.size() ? static_cast<std::uint16_t>(FindOrAddFontFace(table[face])) : 0;
    }
  }
  // In version 0x50000 a font of zero height has no colour field; reading one would take the next
  // field of the file instead.
  if (IsFiveZero(file) && font.height == 0) return file.error;
  return SerializeColour(file, font.colour, flags);
}

// Unpacks one style word: bits 8 to 11 hold the type, 4 to 6 the line pattern, 2 and 3 the weight,
// bit 0 the fill. 0x0839 gives type 7 (nibble 8), pattern 3, weight 3 and the given fill colour,
// and leaves flags of 0. Bits outside these fields stay in the flags.
void ConvertOldStyleBits(std::uint16_t& flags, ObjectStyle& style, std::int16_t& type, std::uint8_t fillColour) {
  type = kTypeOfNibble[(flags >> 8) & 0x0F];
  style.linePattern = static_cast<std::uint8_t>((flags >> 4) & 0x07);
  // For lines and arcs bit 0 does not mean a fill: it stays in the flags and the fill colour is
  // left alone. The type must be known before this test.
  if (type != kObjectLine && type != kObjectArc) {
    style.fillColour = (flags & 0x01) ? fillColour : kDefaultColour;
    flags = static_cast<std::uint16_t>(flags & ~0x01u);
  }
  style.weight = (flags & 0x08) ? 3 : (flags & 0x04) ? 2 : 1;
  style.fillPattern = kFillPatternNone;
  flags = static_cast<std::uint16_t>(flags & ~(0x70u | 0x0Cu | 0x0F00u));
}

// Packs the style into one word, the reverse of ConvertOldStyleBits. Pattern 7 becomes 2 and gives
// 0x20, weight 2 adds 0x04. Weights above 3 are written as 3.
std::uint16_t OldStyleWord(const CircuitElement& e) {
  unsigned word = OldObjectTypeBits(e.styleFlags, e.objectType) & ~(0x70u | 0x0Cu);
  int pattern = e.style.linePattern;
  if (pattern >= 6 && pattern <= 9) pattern -= 5;  // the finer patterns of thin lines
  word |= static_cast<unsigned>(pattern & 0x07) << 4;
  if (e.style.weight >= 3) word |= 0x08;
  else if (e.style.weight == 2) word |= 0x04;
  if (e.objectType != kObjectLine && e.objectType != kObjectArc) {
    // Bit 0 is cleared first, so that a flag left in the element is not read back as a fill.
    word &= ~0x01u;
    if (e.style.fillColour != kDefaultColour) word |= 0x01;
  }
  return static_cast<std::uint16_t>(word);
}

// ---- Components block -----------------------------------------------------------------

MessageId ReadOldCircuitComponents(CCirDoc& doc, CircuitFile& file) {
  MessageId result = kMsgOk;
  // A version 4 file starts this block with the count, without a marker.
  if (file.fileVersion != 0x40000 && (result = file.SerializeMarker("components"))) return result;
  long count = 0;
  file.SerializeLong(count, kSerializeLineEnd);
  if ((result = CheckCount(file, count))) return result;
  try {
    for (long i = 0; i < count; ++i)
      if ((result = ReadOldElement(doc, file))) return result;
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  // Files of the other versions have their nodes numbered again after loading.
  if (file.fileVersion != 0x50003) {
    doc.circuit.renumberNeeded = true;
    doc.OnDocumentChanged();
  }
  // The block ends with one more number. It is read and dropped so that the reader stands at the
  // next block.
  int closing = 0;
  return file.SerializeInt(closing, kSerializeLineEnd);
}

MessageId WriteOldCircuitComponents(CCirDoc& doc, CircuitFile& file) {
  file.SerializeMarker("components");
  long count = static_cast<long>(doc.circuit.elements.size());
  file.SerializeLong(count, kSerializeLineEnd);
  for (CircuitElement& e : doc.circuit.elements) WriteOldElement(file, e);
  // WriteOldElement has set the node of each wire to -1 in the open circuit, not in a copy, so the
  // document itself needs a new numbering after saving. Without wires nothing was lost.
  if (std::any_of(doc.circuit.elements.begin(), doc.circuit.elements.end(),
                  [](const CircuitElement& e) { return e.kind == kElementWire; }))
    doc.circuit.renumberNeeded = true;
  int closing = 0;
  return file.SerializeInt(closing, kSerializeLineEnd);
}

// ---- Grid texts -----------------------------------------------------------------------

namespace {

// Reads all fields before the record is made, so a failing read adds no text. The node number is
// read only to get past it.
MessageId ReadVersion4GridText(CircuitModel& circuit, CircuitFile& file) {
  int x = 0, y = 0, node = 0, styleBits = 0, size = 0;
  file.SerializeInt(x, 0);
  file.SerializeInt(y, 0);
  file.SerializeInt(node, 0);
  file.SerializeInt(styleBits, kSerializeLineEnd);
  file.SerializeInt(size, kSerializeLineEnd);
  std::string text;
  if (MessageId result = file.SerializeLongText(text)) return result;
  GridTextRecord* t = circuit.NewGridText();
  if (!t) return kMsgOutOfMemory;
  t->x = x;
  // Row 0 and negative rows are moved to row 1.
  t->y = std::max(1, y);
  t->font = circuit.gridTextFont;
  // The three style bits are in reverse order in the old file: 1 becomes 0x04, 2 stays 0x02 and 4
  // becomes 0x01, so 3 gives 0x06.
  t->font.style = static_cast<std::uint8_t>(((styleBits & 1) ? 0x04 : 0) | ((styleBits & 2) ? 0x02 : 0) |
                                            ((styleBits & 4) ? 0x01 : 0));
  // Sizes below 8 count as 8, so the height is at most -10; size 12 gives -14.
  t->font.height = static_cast<std::int16_t>(-2 - std::max(size, 8));
  if (text.size() > 4 && EqualNoCase(std::string_view(text).substr(0, 4), ".pin") &&
      IsDigitChar(text[4])) {
    const int n = std::atoi(text.c_str() + 4);
    // Numbered pins become lettered ones: ".pin3" turns into "PinC" and ".pin26" into "PinZ".
    // Numbers outside 1 to 26 leave the text as it was.
    if (n >= 1 && n <= 26) text = std::string("Pin") + static_cast<char>('A' + n - 1);
  } else if (text.size() >= 7 && EqualNoCase(std::string_view(text).substr(0, 7), ".define")) {
    ReplaceAll(text, "^", "**");
  }
  t->text = text;
  return kMsgOk;
}

}  // namespace

// Handles grid texts in both directions. Version 4 counts as such only when reading; there the
// marker is absent and the records have a layout of their own.
MessageId SerializeOldGridTexts(CCirDoc& doc, CircuitFile& file) {
  CircuitModel& circuit = doc.circuit;
  const bool v4 = !file.Writing() && file.fileVersion == 0x40000;
  MessageId result = kMsgOk;
  if (!v4 && (result = file.SerializeMarker("grid text"))) return result;
  long count = 0;
  if (file.Writing())
    for (const GridTextRecord& t : circuit.gridTexts) count += (t.flags & kGridTextNotWritten) ? 0 : 1;
  file.SerializeLong(count, kSerializeLineEnd);
  if (file.Writing()) {
    for (GridTextRecord& t : circuit.gridTexts) {
      // The same test as in the count above; both must change together or the reader would lose
      // its place.
      if (t.flags & kGridTextNotWritten) continue;
      int node = t.nodeNumber;
      file.SerializeInt(t.x, 0);
      file.SerializeInt(t.y, 0);
      file.SerializeInt(node, 0);
      file.SerializeInt(t.page, 0);
      SerializeOldFont(file, t.font, 0);
      file.SerializeByte(t.flags, kSerializeLineEnd);
      file.SerializeLongText(t.text);
    }
    return file.error;
  }
  if ((result = CheckCount(file, count))) return result;
  try {
    for (long i = 0; i < count; ++i) {
      if (v4) {
        if ((result = ReadVersion4GridText(circuit, file))) return result;
        continue;
      }
      // Fields go into a scratch record first, and the circuit gets a new text only once the long
      // text has been read.
      GridTextRecord scratch;
      file.SerializeInt(scratch.x, 0);
      file.SerializeInt(scratch.y, 0);
      file.SerializeInt(scratch.nodeNumber, 0);
      file.SerializeInt(scratch.page, 0);
      SerializeOldFont(file, scratch.font, 0);
      file.SerializeByte(scratch.flags, kSerializeLineEnd);
      if ((result = file.SerializeLongText(scratch.text))) return result;
      GridTextRecord* t = circuit.NewGridText();
      if (!t) return kMsgOutOfMemory;
      t->x = scratch.x;
      t->y = scratch.y;
      t->nodeNumber = scratch.nodeNumber;
      // Negative pages are moved to the first page.
      t->page = std::max(0, scratch.page);
      t->font = scratch.font;
      t->flags = scratch.flags;
      t->text = std::move(scratch.text);
      int gx = t->x, gy = t->y;
      ClampGridPosition(gx, gy, file.loadFlags);
      t->x = gx;
      t->y = gy;
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

// ---- The schematic's blocks at the end ------------------------------------------------

namespace {

MessageId SerializeSchematicOptions(CCirDoc& doc, CircuitFile& file) {
  if (MessageId result = file.SerializeMarker("schematic options")) return result;
  // A copy, so that rounding to the old steps does not change the zoom of the open document.
  double zoom = doc.zoom;
  if (file.Writing()) {
    // The older zoom steps.
    if (zoom > 2.6 && zoom < 2.7) zoom = 2;
    else if (zoom > 1.3 && zoom < 1.4) zoom = 1;
    else if (zoom > 0.6 && zoom < 0.7) zoom = 0.5;
  }
  file.SerializeDouble(zoom, kSerializeLineEnd);
  file.SerializeDouble(doc.printerScale, kSerializeLineEnd);
  int view = static_cast<int>(doc.circuit.viewFlags);
  file.SerializeInt(view, kSerializeLineEnd);
  if (!file.Writing() && !file.error) {
    // Reverses the steps used in writing: 2, 1 and 0.5 become 8/3, 4/3 and 2/3, other values are
    // taken as they are. The exact comparisons work because these three numbers have exact binary
    // forms. Zero or a negative zoom becomes 1.
    doc.zoom = zoom == 2 ? 8.0 / 3 : zoom == 1 ? 4.0 / 3 : zoom == 0.5 ? 2.0 / 3 : zoom;
    if (doc.zoom <= 0) doc.zoom = 1;
    doc.circuit.viewFlags = static_cast<unsigned>(view);
  }
  return file.error;
}

// Handles the pane and page layout. Reading replaces all pages of the document, so this block must
// come before the text page is filled.
MessageId SerializeQuads(CCirDoc& doc, CircuitFile& file) {
  if (MessageId result = file.SerializeMarker("quads")) return result;
  auto& pages = doc.circuit.pages;
  // The schematic pages (the text page goes by itself): written in their order.
  std::vector<CircuitPage*> schematic;
  if (file.Writing())
    for (CircuitPage& p : pages)
      if (p.type == kPageSchematic) schematic.push_back(&p);
  long count = static_cast<long>(schematic.size());
  for (SchematicPane& pane : doc.panes) {
    int page = pane.page;
    // Pane pages count among the schematic pages in the file. A pane showing another page is
    // written with page 0, while the open document keeps its own setting.
    if (file.Writing() && (page >= count || page < 0)) page = 0;
    file.SerializeInt(page, 0);
    if (!file.Writing()) pane.page = page;
  }
  file.SerializeLong(count, kSerializeLineEnd);
  MessageId result = CheckCount(file, count);
  if (result) return result;
  // Pages get a tighter limit than other counts, because one is created for each before its data
  // is read.
  if (count > 1000) return file.error = kMsgBadFileFormat;
  file.SerializeInt(doc.splitterXs, 0);
  file.SerializeInt(doc.splitterYs, 0);
  int zero = 0;
  file.SerializeInt(zero, 0);
  file.SerializeInt(zero, kSerializeLineEnd);
  if (!file.Writing()) {
    pages.clear();
    // At least one schematic page: the elements' pages are schematic pages.
    for (long i = 0; i < std::max(count, 1L); ++i) doc.AddPage(kPageSchematic, "Page " + std::to_string(i + 1));
    // The text page goes behind the schematic ones, so schematic page i is found at index i. The
    // pointers below are collected after this last addition, when the page list no longer changes.
    doc.AddPage(kPageText, "Text");
    for (long i = 0; i < count; ++i) schematic.push_back(&pages[static_cast<std::size_t>(i)]);
  }
  // With a page count of zero in the file one empty schematic page has been made, but there is no
  // data for it and the loop does not run.
  for (CircuitPage* page : schematic) {
    CircuitPage& p = *page;
    for (int pane = 0; pane < 4; ++pane) {
      file.SerializeInt(p.scrollX[pane], 0);
      file.SerializeInt(p.scrollY[pane], 0);
      zero = 0;
      // Two spare numbers follow the scroll position of each pane: written as zero, dropped when
      // read.
      file.SerializeInt(zero, 0);
      file.SerializeInt(zero, 0);
    }
    file.SerializeInt(p.grid[0], 0);
    file.SerializeInt(p.grid[1], kSerializeLineEnd);
  }
  int tail = 4099;
  file.SerializeInt(tail, kSerializeLineEnd);
  return file.error;
}

// The old format stores a whole font with each colour, while the model keeps some colours apart
// from fonts. Temporary fonts carry those colours through SerializeOldFont; when reading, only
// their colour is taken over and the rest is dropped. The node number and pin connection fonts are
// used whole.
MessageId SerializeCircuitFonts(CCirDoc& doc, CircuitFile& file) {
  if (MessageId result = file.SerializeMarker("circuit fonts and colors")) return result;
  SchematicStyles& s = doc.styles;
  SerializeOldFont(file, s.nodeNumberFont, kSerializeLineEnd);
  // Earlier versions have no record for the voltage colour, and the document then keeps its own.
  if (file.fileVersion >= 0x50001) {
    FontSpec voltage = s.nodeNumberFont;
    voltage.colour = s.nodeVoltageColor;
    SerializeOldFont(file, voltage, kSerializeLineEnd);
    if (!file.Writing()) s.nodeVoltageColor = voltage.colour;
  }
  int one = 1;
  file.SerializeInt(one, kSerializeLineEnd);
  FontSpec component = doc.circuit.attributeFont;
  component.colour = s.componentColor;
  SerializeOldFont(file, component, kSerializeLineEnd);
  FontSpec wire = doc.circuit.gridTextFont;
  wire.colour = s.wireColor;
  SerializeOldFont(file, wire, kSerializeLineEnd);
  FontSpec select = component;
  select.colour = s.selectColor;
  SerializeOldFont(file, select, kSerializeLineEnd);
  SerializeOldFont(file, s.pinConnectionFont, kSerializeLineEnd);
  FontSpec box = component;
  box.colour = s.selectBoxColor;
  SerializeOldFont(file, box, kSerializeLineEnd);
  file.SkipLines(10);
  // These four colours are taken over together, and only when no read has failed.
  if (!file.Writing() && !file.error) {
    s.componentColor = component.colour;
    s.wireColor = wire.colour;
    s.selectColor = select.colour;
    s.selectBoxColor = box.colour;
  }
  return file.error;
}

// Writes or reads the font, the length and the raw text of one text page, with a marker before the
// font and another before the text. A document without a text page is written with length 0, and
// both markers are still there.
MessageId SerializeTextPage(CCirDoc& doc, CircuitFile& file) {
  if (MessageId result = file.SerializeMarker("text page data")) return result;
  SerializeOldFont(file, doc.textFont, kSerializeLineEnd);
  int page = doc.FindTextPage();
  if (page < 0 && !file.Writing()) {
    doc.AddPage(kPageText, "Text");
    page = static_cast<int>(doc.circuit.pages.size()) - 1;
  }
  TextBuffer* text = page < 0 ? nullptr : doc.PageText(page);
  long length = text ? static_cast<long>(text->Text().size()) : 0;
  file.SerializeLong(length, kSerializeLineEnd);
  if (MessageId result = CheckCount(file, length)) return result;
  if (MessageId result = file.SerializeMarker("text page")) return result;
  if (file.Writing()) {
    if (length > 0) {
      // The length written above is the size of this same text, so it goes out raw. Binary mode
      // covers this single call and is switched off again for the formatted output.
      file.binaryMode = true;
      file.WriteRawText(text->Text());
      file.binaryMode = false;
    }
    return file.error;
  }
  if (!text) return kMsgBadFileFormat;
  return ReadTextPageBody(file, *text, length);
}

}  // namespace

// The order is that of the file. SerializeQuads also has to run before SerializeTextPage when
// reading, because it clears the pages and creates the text page that the latter fills. The first
// failing block ends the sequence.
MessageId SerializeOldSchematicBlocks(CCirDoc& doc, CircuitFile& file) {
  MessageId result = SerializeSchematicOptions(doc, file);
  if (!result) result = SerializeQuads(doc, file);
  if (!result) result = SerializeCircuitFonts(doc, file);
  if (!result) result = SerializeTextPage(doc, file);
  return result;
}

// ---- Conversions ----------------------------------------------------------------------

void ConvertShortPartToWire(CircuitElement& e) {
  if (e.kind != kElementPart || e.ElectricalType() != kTypeShort) return;
  // Both pin positions are taken while the element is still a part with its definition; the
  // assignments below remove what they are worked out from.
  const GridPoint a = GetPinPosition(&e, 0);
  const GridPoint b = GetPinPosition(&e, 1);
  e.kind = kElementWire;
  e.x1 = a.x;
  e.y1 = a.y;
  e.x2 = b.x;
  e.y2 = b.y;
  e.rotation = 0;
  e.definition = nullptr;
  e.attributes.clear();
  e.pinNodes.clear();
}

// Turns the function D into Del: "D(x)" becomes "Del(x)" and "d (x)" becomes "del (x)". In
// "ID(M1)" the D follows a letter, so it belongs to a longer name and stays.
std::string InsertDelFunctionName(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if ((text[i] != 'D' && text[i] != 'd') || (i > 0 && (IsAlnumChar(text[i - 1]) || text[i - 1] == '_'))) continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j < text.size() && text[j] == '(') out += "el";
  }
  return out;
}

namespace {

// "a+b" -> "v(a)+v(b)" for the operator; the first and last pieces keep their bracket.
std::string SplitVoltages(std::string text, char op) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(op); at != std::string::npos; at = text.find(op, start)) {
    // For "a+b" this adds "a)+v(" and the end of the function adds "b"; the caller supplies the
    // outer "v(" and ")".
    out += text.substr(start, at - start) + ")" + op + "v(";
    start = at + 1;
  }
  return out + text.substr(start);
}

// Accepts names joined by plus and minus, such as "a+b-c". Texts with brackets, other operators or
// a leading digit are refused, so ConvertVersion4Expression leaves them unwrapped.
bool IsNodeExpression(std::string_view t) {
  if (t.empty() || !(IsAlphaChar(t[0]) || t[0] == '_')) return false;
  for (char c : t)
    if (!(IsAlnumChar(c) || c == '_' || c == '+' || c == '-')) return false;
  return true;
}

}  // namespace

// Removes the blanks and wraps node names in v(). "a+b-c" is split first at plus, then at minus,
// and becomes "v(a)+v(b)-v(c)". A text that is reserved as a whole, or is no plain node
// expression, comes back with just its blanks removed. A null isReserved means that no word is
// reserved.
std::string ConvertVersion4Expression(std::string_view input, bool (*isReserved)(const std::string& upper)) {
  std::string t;
  for (char c : input)
    if (c != ' ') t += c;
  if (t.size() > 4 && EqualNoCase(std::string_view(t).substr(0, 3), "db(") && t.back() == ')') {
    std::string inner = t.substr(3, t.size() - 4);
    if (inner.find_first_of("()") == std::string::npos && !inner.empty()) {
      // Without a plus the first minus becomes a comma: "db(a-b)" gives "db(v(a,b))". With a plus
      // the names are separated, so "db(a+b)" gives "db(v(a)+v(b))".
      if (inner.find('+') == std::string::npos) {
        const std::size_t minus = inner.find('-');
        if (minus != std::string::npos) inner[minus] = ',';
      }
      return t.substr(0, 2) + "(v(" + SplitVoltages(inner, '+') + "))";
    }
    return t;
  }
  std::string upper = t;
  for (char& c : upper) c = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
  if (!IsNodeExpression(t) || (isReserved && isReserved(upper))) return t;
  return "v(" + SplitVoltages(SplitVoltages(t, '+'), '-') + ")";
}

namespace {

std::string Trimmed(std::string text) {
  TrimSpace(text);
  return text;
}

// The command must be followed by the end, a blank, a tab or an opening bracket, so ".DEFINEX" is
// no ".DEFINE". Leading blanks are ignored.
bool IsDotStatement(const GridTextRecord& t, std::string_view command) {
  const std::string text = Trimmed(t.text);
  return StartsWithNoCase(text, command) &&
         (text.size() == command.size() || text[command.size()] == ' ' || text[command.size()] == '\t' ||
          text[command.size()] == '(');
}

// Case-ignoring search.
std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from = 0) {
  // Adding the word length on the left avoids an unsigned subtraction, which would wrap for a word
  // longer than the text.
  for (std::size_t i = from; i + word.size() <= text.size(); ++i)
    if (EqualNoCase(text.substr(i, word.size()), word)) return i;
  return std::string::npos;
}

// The argument names in the parentheses of the first ".PARAMETERS" text.
std::vector<std::string> ParameterArguments(const CircuitModel& circuit) {
  std::vector<std::string> names;
  for (const GridTextRecord& t : circuit.gridTexts) {
    if (!IsDotStatement(t, ".PARAMETERS")) continue;
    const std::size_t open = t.text.find('('), close = t.text.rfind(')');
    if (open == std::string::npos) break;
    std::string_view list = std::string_view(t.text).substr(open + 1, (close == std::string::npos ? t.text.size() : close) - open - 1);
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      std::string item(list.substr(0, comma));
      // A default value is cut off: "(L1=2, k)" gives the names "L1" and "k". Empty items are left
      // out.
      item = Trimmed(item.substr(0, item.find('=')));
      if (!item.empty()) names.push_back(item);
      if (comma == std::string::npos) break;
      list.remove_prefix(comma + 1);
    }
    break;
  }
  return names;
}

// The dollar sign may stand anywhere but first.
bool IsValidPartName(std::string_view name) {
  if (name.empty() || !(IsAlphaChar(name[0]) || name[0] == '_')) return false;
  for (char c : name)
    if (!(IsAlnumChar(c) || c == '_' || c == '$')) return false;
  return true;
}

void RenameInMutualTexts(CircuitModel& circuit, const std::string& from, const std::string& to) {
  for (GridTextRecord& t : circuit.gridTexts) {
    if (!IsDotStatement(t, ".MUTUAL")) continue;
    // The search starts at 7, the length of ".MUTUAL", and the first match in each text is
    // replaced.
    const std::size_t at = FindNoCase(t.text, from, 7);
    if (at == std::string::npos) continue;
    t.text.replace(at, from.size(), to + " ");
    UpdateGridTextNodeFlag(t);
  }
}

// Cuts the text at its first "IC" that starts the text or follows a blank and is followed
// by the end, a blank or "=".
void CutInitialConditionClause(std::string& text) {
  for (std::size_t at = FindNoCase(text, "IC"); at != std::string::npos; at = FindNoCase(text, "IC", at + 1)) {
    const bool starts = at == 0 || text[at - 1] == ' ';
    // The test for the end of the text comes first, so the character after "IC" is looked at only
    // if there is one. "10 IC=5" is cut to "10".
    const bool ends = at + 2 == text.size() || text[at + 2] == ' ' || text[at + 2] == '=';
    if (starts && ends) {
      text.resize(at);
      TrimSpace(text);
      return;
    }
    return;  // only the first occurrence counts
  }
}

}  // namespace

// Brings the parts of a version 4 document into present form in two passes. The first completes
// the attributes and counts the existing names, so that the second can ask NextPartName for new
// ones with the counters already set. Old and new names are added to renames when it is given.
// Without an expander the attribute texts stay unexpanded.
void ConvertVersion4Parts(CCirDoc& doc, std::vector<std::pair<std::string, std::string>>* renames,
                          const PartAttributeExpansion* expand) {
  // An attribute the part has takes its expanded text. The expander gives capitals: a text
  // it only changed in case keeps the user's spelling (a file name is case sensitive).
  auto expandAttribute = [&](CircuitElement& e, int id, bool evaluate) {
    AttributeRecord* a = expand ? FindAttribute(&e, id) : nullptr;
    std::string out;
    if (a && (*expand)(e, id, evaluate, out) && !EqualNoCase(out, a->value)) a->value = std::move(out);
  };
  CircuitModel& circuit = doc.circuit;
  std::fill(std::begin(circuit.partNameCounters), std::end(circuit.partNameCounters), 0);
  for (CircuitElement& e : circuit.elements) {
    if (e.kind != kElementPart || !IsValidElectricalType(e.ElectricalType())) continue;
    const ElectricalTypeEntry& entry = ElectricalTypeTable[e.ElectricalType()];
    for (int id : entry.defaultAttributes) {
      if (id == 0) continue;
      // Setting an attribute to the value it already yields gives the part a record for each
      // attribute its type lists.
      const std::string value = GetAttributeValue(&e, id);
      if (AttributeRecord* a = SetAttributeValue(circuit, e, id, std::string_view(value)))
        if (e.ElectricalType() == kTypeBlank) a->displayFlags |= kAttrShowValue;
    }
    CountPartName(circuit, e);
  }
  const std::vector<std::string> arguments = ParameterArguments(circuit);
  const int sourceTypes[4] = {FindElectricalTypeByName("GIofV"), FindElectricalTypeByName("FIofI"),
                              FindElectricalTypeByName("EVofV"), FindElectricalTypeByName("HVofI")};
  std::vector<std::string> seen;
  for (CircuitElement& e : circuit.elements) {
    const int type = e.ElectricalType();
    if (e.kind != kElementPart || !IsValidElectricalType(type) || type == kTypeGround) continue;
    const int main = ElectricalTypeTable[type].defaultAttributes[0];
    if (main > 0) expandAttribute(e, main, true);
    if (type == kTypeSubckt)
      if (AttributeRecord* a = FindAttribute(&e, main)) {
        const std::size_t comma = a->value.find(',');
        // When the main attribute holds "FILT.CKT,LP" this leaves "LP"; the file attribute is cut
        // to the part before the comma further down.
        a->value = comma == std::string::npos ? GetFileBaseName(a->value) : a->value.substr(comma + 1);
      }
    const std::string name = GetAttributeValue(&e, kAttrPart);
    const char* prefix = ElectricalTypeTable[type].prefix;
    // The name must start with the same letter as the prefix of its type, in either case. For a
    // type whose prefix does not start with a letter no name fits, and the part gets a new one.
    const bool prefixFits = !name.empty() && IsAlphaChar(prefix[0]) &&
                            UpperCaseTable[static_cast<unsigned char>(name[0])] ==
                                UpperCaseTable[static_cast<unsigned char>(prefix[0])];
    auto same = [&](const std::string& other) { return EqualNoCase(other, name); };
    const bool duplicate = std::any_of(seen.begin(), seen.end(), same);
    const bool argument = std::any_of(arguments.begin(), arguments.end(), same);
    std::string final = name;
    // Of several parts with the same name the first keeps it and the later ones are renamed. A
    // name that is also an argument of ".PARAMETERS" is given up as well, so that it stays free
    // for the argument.
    if (type == kTypeTie || !IsValidPartName(name) || !prefixFits || duplicate || argument) {
      final = NextPartName(circuit, type);
      if (AttributeRecord* a = SetAttributeValue(circuit, e, kAttrPart, std::string_view(final)))
        a->displayFlags |= kAttrShowValue;
      // Old names such as "10k" are merely values that stood in the name's place, so only names
      // starting with a letter or underscore are reported and replaced in the mutual texts.
      if (!name.empty() && (IsAlphaChar(name[0]) || name[0] == '_')) {
        if (renames) renames->emplace_back(name, final);
        RenameInMutualTexts(circuit, name, final);
      }
    }
    // The final name is recorded, so later parts are compared with the names now in use.
    seen.push_back(final);
    // The main attribute has been expanded above; the tests keep it from being expanded a second
    // time.
    if (main != kAttrFile) expandAttribute(e, kAttrFile, false);
    if (main != kAttrModel) expandAttribute(e, kAttrModel, false);
    if (type == kTypeSubckt)
      if (AttributeRecord* file = FindAttribute(&e, kAttrFile)) file->value = file->value.substr(0, file->value.find(','));
    if (AttributeRecord* model = FindAttribute(&e, kAttrModel)) {
      const std::size_t blank = model->value.find(' ');
      // Completes the split begun by ApplyVersion4Value: a model text "2N2222 2" leaves "2N2222"
      // as the model and gives "2" to the main attribute.
      if (blank != std::string::npos && main > 0 && main != kAttrModel) {
        const std::string rest = model->value.substr(blank + 1);
        model->value.resize(blank);
        if (FindAttribute(&e, main)) SetAttributeValue(circuit, e, main, std::string_view(rest));
      }
    }
    if (std::find(std::begin(sourceTypes), std::end(sourceTypes), type) != std::end(sourceTypes))
      if (AttributeRecord* a = FindAttribute(&e, main)) CutInitialConditionClause(a->value);
  }
}

// Turns defines that no other statement uses into comments. Passes are repeated until nothing
// changes, because a define that is commented out no longer counts as a user of others: if only A
// uses B, B falls after A. Each further pass needs at least one new comment, so the loop ends.
// Part attributes are not searched.
void CommentUnusedDefines(CCirDoc& doc) {
  auto& texts = doc.circuit.gridTexts;
  for (bool changed = true; changed;) {
    changed = false;
    for (GridTextRecord& define : texts) {
      if (!IsDotStatement(define, ".DEFINE")) continue;
      std::string rest = Trimmed(Trimmed(define.text).substr(7));
      const std::string name = rest.substr(0, rest.find_first_of(" \t"));
      if (name.empty()) continue;
      bool used = false;
      for (const GridTextRecord& other : texts) {
        if (&other == &define || IsDotStatement(other, ".MUTUAL")) continue;
        const std::string text = Trimmed(other.text);
        // Only texts that start with a dot can use a define. This also leaves out the ones already
        // turned into comments.
        if (text.empty() || text[0] != '.') continue;
        // A name preceded by "@" does not count as a use. A match inside a longer word does, which
        // at worst keeps a define.
        for (std::size_t at = FindNoCase(text, name); at != std::string::npos && !used; at = FindNoCase(text, name, at + 1))
          used = at == 0 || text[at - 1] != '@';
        if (used) break;
      }
      if (used) continue;
      const std::size_t first = define.text.find_first_not_of(" \t");
      // The position exists because the text has just been recognized as a statement. The star
      // replaces the dot, so the length does not change.
      define.text[first] = '*';
      define.style.flags |= kStyleSelected;
      changed = true;
    }
  }
}

namespace {
constexpr int kAttrInductorList = 21;   // INDUCTORS
constexpr int kAttrCouplingValue = 22;  // COUPLING
}  // namespace

// Splits the operands of a mutual statement: "L1 L2 {a * b} CORE" gives the inductors "L1 L2 ",
// the coupling "{a * b}" and the model "CORE". Blanks, tabs and commas all separate words. Missing
// fields stay empty, and the inductor list ends with a blank that the caller trims.
CouplingFields SplitCouplingFields(std::string_view text) {
  CouplingFields fields;
  std::size_t at = 0;
  auto skipBlanks = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ',')) ++at;
  };
  auto word = [&] {
    skipBlanks();
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != ',') ++at;
    return std::string(text.substr(start, at - start));
  };
  for (;;) {
    const std::size_t before = at;
    const std::string w = word();
    if (w.empty() || (w[0] != 'L' && w[0] != 'l')) {
      // The word that ended the list is the coupling value, so the position goes back to read it
      // again.
      at = before;
      break;
    }
    fields.inductors += w + " ";
  }
  skipBlanks();
  if (at < text.size() && (text[at] == '{' || text[at] == '(')) {
    const char open = text[at], close = open == '{' ? '}' : ')';
    const std::size_t start = at;
    int depth = 0;
    // Counts nested brackets of the opening kind, so blanks and commas inside the expression do
    // not end it. Without a closing bracket the rest of the text is taken.
    do {
      if (text[at] == open) ++depth;
      else if (text[at] == close) --depth;
      ++at;
    } while (at < text.size() && depth > 0);
    fields.coupling = std::string(text.substr(start, at - start));
  } else {
    fields.coupling = word();
  }
  fields.model = word();
  return fields;
}

// Makes one coupling part from each mutual statement that can be expanded; the others stay as they
// are. The parts point to the given definition, which therefore has to outlive them.
MessageId ConvertMutualTextsToCouplings(CCirDoc& doc, const ComponentDefinition& coupling,
                                        const TextExpansion& expand) {
  CircuitModel& circuit = doc.circuit;
  int made = 0;
  for (GridTextRecord& t : circuit.gridTexts) {
    if (IsDotStatement(t, ".MODEL")) t.style.flags |= kStyleSelected;
    if (!IsDotStatement(t, ".MUTUAL")) continue;
    std::string expanded;
    // The view refers to a temporary string that lives until this condition is done, so the
    // expander must not keep it.
    if (!expand(std::string_view(Trimmed(t.text)).substr(7), expanded)) continue;
    std::erase(expanded, '@');
    CircuitElement* part = doc.NewElement();
    if (!part) return kMsgOutOfMemory;
    part->kind = kElementPart;
    part->definition = &coupling;
    part->page = 0;
    // The new parts stand in a row at x = 5, 15, 25 and so on.
    part->x1 = 5 + 10 * made++;
    part->y1 = 5;
    part->style.colour = kDefaultColour;
    part->style.fillColour = kDefaultColour;
    const CouplingFields fields = SplitCouplingFields(expanded);
    // The results have opposite senses: AddDefaultAttributesPlain reports failure with a nonzero
    // message, the other calls with a false result.
    if (AddDefaultAttributesPlain(circuit, *part, 0) || !AssignPartName(circuit, *part) ||
        !SetAttributeValue(circuit, *part, kAttrInductorList, std::string_view(Trimmed(fields.inductors))) ||
        !SetAttributeValue(circuit, *part, kAttrCouplingValue, std::string_view(fields.coupling)) ||
        (!fields.model.empty() && !SetAttributeValue(circuit, *part, kAttrModel, std::string_view(fields.model))))
      return kMsgOutOfMemory;
    // The statement becomes a comment only after its part is complete, so a failure above leaves
    // it in force.
    t.text[t.text.find_first_not_of(" \t")] = '*';
    t.style.flags |= kStyleSelected;
  }
  return kMsgOk;
}

void ConvertOldPassiveValue(CCirDoc& doc, CircuitElement& e, int& modelCount, const char* keyword) {
  const int type = e.ElectricalType();
  const char letter = type == kTypeResistor                            ? 'R'
                      : type == FindElectricalTypeByName("Capacitor") ? 'C'
                      : type == FindElectricalTypeByName("Inductor")  ? 'L'
                                                                       : '\0';
  if (!letter) return;
  AttributeRecord* value = FindAttribute(&e, kAttrValue);
  if (!value) return;
  std::vector<std::string> words;
  for (std::size_t at = 0; at < value->value.size();) {
    const std::size_t start = value->value.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const std::size_t end = value->value.find(' ', start);
    words.push_back(value->value.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? value->value.size() : end;
  }
  // Of a "POLY" capacitor value only the first coefficient is kept: "POLY 10u 0.1" becomes "10u".
  if (letter == 'C' && words.size() >= 2 && EqualNoCase(words[0], "POLY")) words = {words[1]};
  std::string parameters, kept;
  // The value of a keyword: after its "=", or the next word.
  auto valueOf = [&](std::size_t& i, std::size_t keywordLength) {
    // Accepts "TC=0.01", "TC 0.01" and "TC =0.01". When the value is the next word the caller's
    // index moves on, so that word is not also kept as part of the value.
    std::string v = words[i].substr(keywordLength);
    if (!v.empty() && v[0] == '=') v.erase(0, 1);
    if (v.empty() && i + 1 < words.size()) v = words[++i];
    if (!v.empty() && v[0] == '=') v.erase(0, 1);
    return v;
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (StartsWithNoCase(words[i], "TC") && (words[i].size() == 2 || words[i][2] == '=')) {
      const std::string v = valueOf(i, 2);
      const std::size_t comma = v.find(',');
      parameters += "TC1=" + v.substr(0, comma) + " ";
      if (comma != std::string::npos) parameters += "TC2=" + v.substr(comma + 1) + " ";
    } else if (StartsWithNoCase(words[i], "LOT") && (words[i].size() == 3 || words[i][3] == '=')) {
      parameters += std::string(1, letter) + "=1.0 LOT=" + valueOf(i, 3);
    } else {
      kept += (kept.empty() ? "" : " ") + words[i];
    }
  }
  value->value = kept;
  // The model attribute is emptied first, so a part without such parameters ends up with no model
  // name.
  SetAttributeValue(doc.circuit, e, kAttrModel, std::string_view());
  TrimSpace(parameters);
  if (parameters.empty()) return;
  const std::string name = std::string(ElectricalTypeTable[type].prefix) + std::to_string(++modelCount);
  SetAttributeValue(doc.circuit, e, kAttrModel, std::string_view(name));
  int page = -1;
  for (int i = 0; i < static_cast<int>(doc.circuit.pages.size()); ++i)
    if (doc.circuit.pages[i].type == kPageText && EqualNoCase(doc.circuit.pages[i].name, "Models")) page = i;
  if (page < 0) {
    doc.AddPage(kPageText, "Models");
    page = static_cast<int>(doc.circuit.pages.size()) - 1;
  }
  TextBuffer* text = doc.PageText(page);
  // The statement goes on a new line behind the existing text, in the form ".MODEL name keyword
  // (parameters)"; a null keyword leaves its place empty.
  text->SetText(text->Text() + "\r\n.MODEL " + name + " " + (keyword ? keyword : "") + " (" + parameters + ")");
}

// Joins the text pages into a single one called "Text" at the end, as the older format holds just
// one. The texts are copied out before their pages are removed.
void MergeTextPagesForOldFormat(CCirDoc& doc) {
  auto& pages = doc.circuit.pages;
  std::string joined;
  bool any = false;
  for (CircuitPage& p : pages) {
    if (p.type != kPageText || !p.text) continue;
    std::string text = p.text->Text();
    TrimSpace(text);
    if (text.empty()) continue;
    // The heading with the page name stands between texts, so the first text that is not empty has
    // none.
    if (any) joined += "\r\n;***** From page " + p.name + " \r\n";
    joined += text + "\r\n";
    any = true;
  }
  std::erase_if(pages, [](const CircuitPage& p) { return p.type != kPageSchematic; });
  // Taken before the text page is added, so a pane left pointing too far moves to the last
  // schematic page, or to page 0 if there is none.
  const int last = static_cast<int>(pages.size());
  for (SchematicPane& pane : doc.panes)
    if (pane.page >= last) pane.page = std::max(0, last - 1);
  CircuitPage& text = doc.AddPage(kPageText, "Text");
  text.text->SetText(joined);
}

}  // namespace qv
