// The circuit file sections that carry the circuit itself: [Main], [Comp], [Attr], [Wire],
// [Object] and [Grid Text] / [Flag], with the component look-up of parts being read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/macro_value_text.h"
#include "circuit/part_naming.h"
#include "circuit/selection_ops.h"
#include "core/key_writers.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kTypeMacro = 22;
constexpr int kAttrText = 19;
constexpr int kObjectPicture = 10;

struct GraphicObjectType {
  int code;
  const char* name;
  bool fillable;
};

// The codes are found by scanning, not by index. Code 0 is not in the table and serves as "no
// type" in GraphicObjectTypeFromName and the [Object] reader.
constexpr GraphicObjectType kObjectTypes[15] = {
    {1, "Line", false},      {2, "Ellipse", true},   {3, "Rectangle", true},
    {4, "Diamond", true},    {5, "Arc", false},      {6, "Pie", true},
    {7, "MeasureV", false},  {8, "Tag", false},      {9, "MeasureH", false},
    {10, "Picture", true},   {11, "Poly", true},     {12, "Text", false},
    {13, "LeftCurlyBracket", false}, {14, "RightCurlyBracket", false},
    {15, "BothCurlyBrackets", false}};

struct StyleWord {
  unsigned bits;
  const char* word;
};
// The bits are not unique: "ArrowF" and "Fill" share 0x01, "Arrow" and "Rounded" share 0x02, and
// the object type decides which is meant.
constexpr StyleWord kStyleWords[6] = {{0x01, "ArrowF"}, {0x02, "Arrow"},  {0x01, "Fill"},
                                      {0x02, "Rounded"}, {0x80, "Border"}, {0x8000, "ShowPinText"}};

// For these types the flag bits 0 to 3 and 12 to 15 hold the end and begin point shapes, and no
// fill colour is written.
bool IsLineLike(int type) { return type == 1 || type == 7 || type == 8 || type == 9; }

int ToInt(std::string_view text) { return std::atoi(std::string(text).c_str()); }

void TwoInts(std::string_view text, int& a, int& b) {
  std::string_view cursor = text;
  a = ToInt(NextCommaField(cursor));
  b = ToInt(NextCommaField(cursor));
}

// Finds the element by address, since two elements may have equal contents. The pointer is invalid
// afterwards, so callers reset file.currentElement.
void RemoveElement(CircuitModel& circuit, const CircuitElement* element) {
  for (auto it = circuit.elements.begin(); it != circuit.elements.end(); ++it)
    if (&*it == element) {
      circuit.elements.erase(it);
      return;
    }
}

// The first match in library order wins, ignoring case. Parts keep the returned address, so the
// definition must stay where it is while parts refer to it.
const ComponentDefinition* FindInLibraries(const std::string& name) {
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (ComponentDefinition& d : library.definitions)
      if (EqualNoCase(d.name, name)) return &d;
  return nullptr;
}

void WarnComponentWithoutShape(const ComponentDefinition& definition, CircuitFile& file) {
  // The not-found stand-in has no shape of its own here; its parts are reported by 15080.
  if (definition.shape || &definition == &NotFoundComponent()) return;
  CircuitFileGlobals& state = CircuitFileState();
  // Only repeats in a row are held back: for parts A, A, B, A the message appears three times.
  if (definition.name != state.g_lastNoShapeComponent && !(file.loadFlags & kLoadSilent))
    ReportMessage("PE", nullptr, kMsgNoShape, definition.name.c_str());
  state.g_lastNoShapeComponent = definition.name.substr(0, 50);
  // Set in silent loads too, where no message is shown.
  state.g_circuitLoadWarning = true;
}

void AddComponentNotFoundText(CircuitModel& circuit, const std::string& name, CircuitElement& part) {
  // The text keeps at most 49 characters, as the attribute field it was made for.
  std::string text = "Component '" + name.substr(0, 50) + "' Not Found";
  if (text.size() > 49) text.resize(49);
  if (AttributeRecord* a = SetAttributeValue(circuit, part, kAttrText, std::string_view(text)))
    a->displayFlags |= kAttrShowValue;
}

// The key name as written: free names lose their commas and equals signs.
std::string WrittenKeyName(AttributeRecord& a) {
  // The attribute itself is changed, not just the text written. In an ONV line a comma ends the
  // name, so the name "A,B=C" is stored and written as "ABC".
  if (a.keyId == 0) {
    std::string name = a.keyName.str();
    std::erase_if(name, [](char c) { return c == ',' || c == '='; });
    a.keyName = name;
    return name;
  }
  const char* name = GetAttributeKeyName(a);
  return name ? name : "";
}

bool SkipAttributeOnWrite(const CircuitFile& file, const CircuitElement& e, const AttributeRecord& a) {
  const std::int32_t v = file.fileVersion;
  if (a.keyId == 45 || a.keyId == 93) return true;
  // These parameters travel inside the VALUE text that SerializeAttrSection builds for older
  // versions, so writing them as well would store them twice.
  if (v < 0x70000 && e.kind == kElementPart && e.ElectricalType() == kTypeMacro && IsParamAttribute(a)) return true;
  if (v <= 0x50014 && (a.keyId == 43 || a.keyId == 44)) return true;
  if (a.keyId == 42 && (v <= 0x50014 || a.value.empty())) return true;
  // A known key with no value, no display flags and the circuit's own attribute font has nothing
  // to keep. Attributes with free names (keyId 0) are written even then.
  if (a.keyId != 0 && a.value.empty() && a.displayFlags == 0 && a.font == file.document->circuit.attributeFont)
    return true;
  if (v == 0x50014 && e.ElectricalType() == 135 && a.keyId == 39) return true;
  return false;
}

}  // namespace

const ComponentDefinition& NotFoundComponent() {
  // There is one object for the whole program, and callers recognise it by its address, so it must
  // be passed by reference and never copied.
  static const ComponentDefinition definition = [] {
    ComponentDefinition d;
    d.name = "Component Not Found";
    return d;
  }();
  return definition;
}

void FixOldSwitchName(std::string& name) {
  // The else matters: a DPDT name becomes DPST and must not go on through the first test to become
  // SPDT.
  if (EqualNoCase(name, "Animated DPST Switch")) name = "Animated SPDT Switch";
  else if (EqualNoCase(name, "Animated DPDT Switch")) name = "Animated DPST Switch";
}

void ClampGridPosition(int& x, int& y, unsigned loadFlags) {
  if (loadFlags & kLoadKeepPositions) return;
  // Both ends count as inside. A coordinate outside is set to 10, not to the nearer limit, and
  // each is judged alone: (40000, 5) becomes (10, 5). With kLoadKeepPositions nothing is changed
  // or recorded.
  auto inside = [](int v) { return v >= 1 && v <= 32000; };
  if (inside(x) && inside(y)) return;
  if (!inside(x)) x = 10;
  if (!inside(y)) y = 10;
  CircuitFileState().g_illegalCoordinates = true;
}

void ClampAttributeOffset(AttributeRecord& a) {
  // Offsets go to the nearest limit, unlike grid positions, and no flag is raised.
  a.offsetX = std::clamp(a.offsetX, -1000, 1000);
  a.offsetY = std::clamp(a.offsetY, -1000, 1000);
}

const ComponentDefinition* LookupCircuitComponent(const std::string& nameIn, CircuitFile& file) {
  const ComponentDefinition& notFound = NotFoundComponent();
  // An empty name is answered at once and is not listed among the missing components.
  if (nameIn.empty()) return &notFound;
  std::string name = nameIn;
  // Old names are translated before any search. The switch names changed their meaning, so that
  // translation is limited to the one version 0x80000; in other files the same names are taken
  // literally.
  if (file.fileVersion < 0x80000) {
    if (EqualNoCase(name, "I")) name = "Current Source";
    else if (EqualNoCase(name, "V")) name = "Voltage Source";
  } else if (file.fileVersion == 0x80000) {
    FixOldSwitchName(name);
  }
  // Names the file defines for itself come before the libraries, as the same name may stand for
  // another definition there. Entries with a null definition are passed over, so the libraries
  // still get their turn.
  for (const auto& [localName, d] : file.localDefinitions)
    if (d && EqualNoCase(localName, name)) {
      file.localDefinitionUsed = true;
      WarnComponentWithoutShape(*d, file);
      return d;
    }
  if (const ComponentDefinition* d = FindInLibraries(name)) {
    WarnComponentWithoutShape(*d, file);
    return d;
  }
  // Silent loads collect the names too, so their caller learns of them as 15080.
  if (!(file.loadFlags & 0xe122)) {
    // The quotes make the text search compare whole names: 'R1' is not found inside 'R10'. The
    // list shows the name as the file has it, before any translation.
    const std::string quoted = "'" + nameIn + "'";
    if (file.missingComponents.find(quoted) == std::string::npos) {
      if (!file.missingComponents.empty()) file.missingComponents += ", ";
      file.missingComponents += quoted;
    }
  }
  // Set for every name not found, also when the load flags keep the name out of the list.
  CircuitFileState().g_circuitLoadWarning = true;
  return &notFound;
}

// ---- [Main] --------------------------------------------------------------------------

MessageId SerializeMainSection(CircuitFile& file) {
  CircuitFileGlobals& state = CircuitFileState();
  if (file.Writing()) {
    const CircuitModel& circuit = file.document->circuit;
    WriteSectionHeader(file, "Main");
    // This version writes its three header keys one by one; later versions leave them to
    // WriteFileHeader.
    if (file.fileVersion == 0x50014) {
      WriteKeyValue(file, "FileType", "CIR");
      WriteKeyVersion(file, "Version", 0x50014);
      WriteKeyValue(file, "Program", LoadStringShared(kStringProductLine));
    } else {
      WriteFileHeader(file, "CIR", file.fileVersion);
    }
    file.Printf("Screen=%d,%d\n", state.screenWidth, state.screenHeight);
    if (file.fileVersion == 0x50014) WriteKeyValue(file, "QV5Version", "2.0");
    else WriteKeyValue(file, "QVLTVersion", "8.1.2.2");
    WriteKeyInt(file, "NLCnt", static_cast<int>(circuit.elements.size()));
    // TXCnt leaves out the texts that SerializeGridTextSection skips by the same flag, so it
    // equals the number of text sections written. The reader uses neither count.
    int saved = 0;
    for (const GridTextRecord& t : circuit.gridTexts) saved += (t.flags & kGridTextNotWritten) ? 0 : 1;
    WriteKeyInt(file, "TXCnt", saved);
    return file.error;
  }
  state.g_circuitScreenChanged = false;
  // A section without a FileType key is refused, just as one with a foreign type is.
  bool accepted = false;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "FILETYPE") {
      accepted = EqualNoCase(value, "CIR") || EqualNoCase(value, "QV5.CIR");
    } else if (key == "VERSION") {
      // The other handlers take their version tests from this value.
      file.fileVersion = ParseVersionText(value);
    } else if (key == "SCREEN") {
      int w = 0, h = 0;
      TwoInts(value, w, h);
      // Either dimension being different from the current screen sets the flag; nothing is
      // rescaled here.
      state.g_circuitScreenChanged = w != state.screenWidth || h != state.screenHeight;
    }
  }
  // A read error takes precedence over the format error, which would otherwise hide it.
  if (file.error) return file.error;
  return accepted ? kMsgOk : kMsgBadFileFormat;
}

// ---- [Comp] --------------------------------------------------------------------------

MessageId SerializeCompSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    CircuitElement& e = *file.currentElement;
    WriteSectionHeader(file, "Comp");
    // The stored missing name comes first, so a part whose component was not found is saved under
    // its original name and not as "Component Not Found".
    const std::string& name = !e.MissingComponentName().empty() ? e.MissingComponentName()
                              : e.definition                 ? e.definition->name
                                                             : std::string();
    WriteKeyValue(file, "Name", name);
    if (e.styleFlags & kPartShowPinText) WriteKeyValue(file, "Style", "ShowPinText");
    // Only settings that differ from the usual are written: pin markers when on, but current,
    // power and condition when off.
    if (v >= 0x70000) {
      if (e.showPinMarkers) WriteKeyBool(file, "ShowPinMarkers", true);
      if (!e.showCurrent) WriteKeyBool(file, "ShowCurrent", false);
      if (!e.showPower) WriteKeyBool(file, "ShowPower", false);
      if (!e.showCondition) WriteKeyBool(file, "ShowCondition", false);
    }
    if (v >= 0x80000 && e.style.colour != kNoColor) WriteKeyInt(file, "Color", e.style.colour);
    if (e.showPackagePins) WriteKeyBool(file, "ShowPackagePins", true);
    file.Printf("Grid=%d,%d\n", e.x1, e.y1);
    if (e.rotation != 0) WriteKeyInt(file, "Rot", e.rotation);
    if (e.page != 0) WriteKeyInt(file, "Page", e.page);
    // The definition is needed for the pin names. The box keeps its pins in the definition's pin
    // order, so the index serves both.
    if (v >= 0x60000 && e.MacroBox() && e.definition) {
      const AutoMacroBox& box = *e.MacroBox();
      WriteKeyRect(file, "AutoMacroRect", {box.rect.left, box.rect.top, box.rect.right, box.rect.bottom});
      WriteKeyInt(file, "AutoMacroPinCnt", static_cast<int>(box.pins.size()));
      for (std::size_t i = 0; i < box.pins.size(); ++i) {
        const ComponentPin& p = box.pins[i];
        // The name is quoted because the reader takes it off as one field before it splits the
        // rest at commas.
        file.Printf("AutoMacroPin=\"%s\",%d,%d,%d,%d\n", GetPinName(*e.definition, static_cast<int>(i)).c_str(),
                    p.x, p.y, p.x2, p.y2);
      }
    }
    return file.error;
  }
  // The element is already part of the circuit at this point; it is taken out again below if no
  // Name line gives it a definition.
  CircuitElement* e = doc.NewElement();
  if (!e) return kMsgOutOfMemory;
  e->kind = kElementPart;
  e->page = 0;
  e->styleFlags = 0;
  RectValue macroRect;
  int macroPinCount = 0;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "NAME") {
      if ((file.loadFlags & 0x60a2) == 0x60a2) SetLastErrorText(value);
      e->definition = LookupCircuitComponent(value, file);
      // The defaults are added as soon as the definition is known, so the [Attr] sections that
      // follow can set their values.
      AddDefaultAttributesPlain(doc.circuit, *e, v < 0x80000 ? 2 : 1);
      // The original name is stored with the part, to be written back on a save, and a visible
      // text tells the user.
      if (e->definition == &NotFoundComponent()) {
        e->Extras().missingComponentName = value;
        AddComponentNotFoundText(doc.circuit, value, *e);
      }
    } else if (key == "GRID") {
      TwoInts(value, e->x1, e->y1);
      ClampGridPosition(e->x1, e->y1, file.loadFlags);
    } else if (key == "ROT") {
      e->rotation = static_cast<std::int16_t>(ToInt(value));
      // Valid rotations are 0 to 7; others become 0 unless the load keeps positions.
      if (!(file.loadFlags & kLoadKeepPositions) && (e->rotation < 0 || e->rotation > 7)) e->rotation = 0;
    } else if (key == "PAGE") {
      e->page = std::max(0, ToInt(value));
    } else if (key == "COLOR") {
      e->style.colour = static_cast<std::uint8_t>(ParseColorText(value));
    } else if (key == "STYLE") {
      const unsigned bits = ParseStyleWords(value, e->style);
      e->styleFlags = static_cast<std::uint16_t>(e->styleFlags | bits);
      // Files before 0x70000 have no key for the pin markers, so the word "ShowPinText" in Style
      // sets them too.
      if (v < 0x70000) e->showPinMarkers = (bits & 0x8000) ? 1 : 0;
    } else if (key == "SHOWCURRENT") {
      e->showCurrent = IsTrueText(value);
    } else if (key == "SHOWPOWER") {
      e->showPower = IsTrueText(value);
    } else if (key == "SHOWCONDITION") {
      e->showCondition = IsTrueText(value);
    } else if (key == "SHOWPACKAGEPINS") {
      e->showPackagePins = IsTrueText(value);
    } else if (key == "SHOWPINMARKERS") {
      e->showPinMarkers = IsTrueText(value);
    } else if (key == "AUTOMACRORECT") {
      ParseRectText(macroRect, value);
    } else if (key == "AUTOMACROPINCNT") {
      macroPinCount = ToInt(value);
    } else if (key == "AUTOMACROPIN" && e->definition) {
      // The box is made at the first pin line, so Name, AutoMacroRect and AutoMacroPinCnt must
      // come before it. The limits keep a count from the file from asking for an empty or huge
      // list.
      if (!e->MacroBox() && macroPinCount > 0 && macroPinCount <= 10000) {
        // The larger of the two counts gives each pin of the definition a slot: a file count of 3
        // with a five-pin definition makes five.
        const int count = std::max(macroPinCount, e->definition->PinCount());
        auto box = std::make_unique<AutoMacroBox>();
        box->rect = {macroRect.left, macroRect.top, macroRect.right, macroRect.bottom};
        box->pins.resize(static_cast<std::size_t>(count));
        e->Extras().autoMacroBox = std::move(box);
      }
      AutoMacroBox* const box = e->MacroBox();
      if (!box) continue;
      std::string pinName, rest = value;
      TakeQuotedField(pinName, rest);
      int index = -1;
      // The loop does not stop at a match, so with equal pin names the last one is taken.
      for (int i = 0; i < e->definition->PinCount(); ++i)
        if (EqualNoCase(GetPinName(*e->definition, i), pinName)) index = i;
      // A pin the definition does not have is passed over, and the remaining lines are still read.
      if (index < 0 || index >= static_cast<int>(box->pins.size())) continue;
      std::string_view cursor = rest;
      ComponentPin& p = box->pins[static_cast<std::size_t>(index)];
      p.name = pinName;
      p.x = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
      p.y = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
      p.x2 = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
      p.y2 = static_cast<std::int16_t>(ToInt(NextCommaField(cursor)));
    }
  }
  // A section without a Name line leaves no part behind. The null currentElement makes its [Attr]
  // sections read their lines without storing them.
  if (!e->definition) {
    RemoveElement(doc.circuit, e);
    file.currentElement = nullptr;
  } else {
    file.currentElement = e;
  }
  return file.error;
}

// ---- [Attr] --------------------------------------------------------------------------

MessageId SerializeAttrSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    CircuitElement& e = *file.currentElement;
    // The loop is not const, because WrittenKeyName may clean the name held in the attribute.
    for (AttributeRecord& a : e.attributes) {
      if (SkipAttributeOnWrite(file, e, a)) continue;
      std::string keyName = WrittenKeyName(a);
      if (v == 0x50014 && e.ElectricalType() == 135 && a.keyId == 38) keyName = "EXPR";
      std::string oldMacroValue;
      const std::string* written = &a.value;
      if (v < 0x70000 && a.keyId == kAttrFile && e.ElectricalType() == kTypeMacro) {
        // Older files keep the macro call, parameters included, in VALUE.
        keyName = "VALUE";
        oldMacroValue = BuildMacroValueText(e, GetFileDirectory(file.fileName));
        written = &oldMacroValue;
      }
      WriteSectionHeader(file, "Attr");
      // Both branches write offset, name and value in the same order; only a value with line
      // breaks goes through WriteKeyValue.
      if (written->find_first_of("\r\n") != std::string::npos) {
        char head[40];
        std::snprintf(head, sizeof head, "%d,%d,", a.offsetX, a.offsetY);
        WriteKeyValue(file, "ONV", std::string(head) + keyName + "," + *written);
      } else {
        file.Printf("ONV=%d,%d,%s,%s\n", a.offsetX, a.offsetY, keyName.c_str(), written->c_str());
      }
      if (a.displayFlags != 0) WriteKeyInt(file, "Style", a.displayFlags);
      // The font is written against the circuit's attribute font, and the reader changes only the
      // font fields it finds keys for.
      WriteFontChanges(file, a.font, doc.circuit.attributeFont);
    }
    return file.error;
  }
  CircuitElement* e = file.currentElement;
  AttributeRecord* last = nullptr;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    // The lines must still be read up to the end of the section, even with no element to take
    // them.
    if (!e) continue;
    file.SplitLine(key, value);
    if (key == "ONV") {
      // The value is the whole rest of the line: the line is split again here so that
      // blanks at either end of the value are kept as written.
      const std::size_t equals = file.currentLine.find('=');
      std::string_view cursor = std::string_view(file.currentLine).substr(equals + 1);
      const int x = ToInt(NextCommaField(cursor));
      const int y = ToInt(NextCommaField(cursor));
      // Only the first comma after the offsets separates, so later ones stay in the value:
      // "ONV=3,-2,VALUE,1k,5%" gives offset (3, -2), name "VALUE" and text "1k,5%". With no comma
      // left, the value is empty.
      const std::size_t comma = cursor.find(',');
      const std::string name(cursor.substr(0, comma));
      const std::string text(comma == std::string_view::npos ? std::string_view() : cursor.substr(comma + 1));
      // The keys that follow, such as Style and Font, apply to the attribute kept in last; before
      // the first ONV they are ignored.
      last = SetAttributeValue(doc.circuit, *e, std::string_view(name), std::string_view(text));
      if (!last) return kMsgOutOfMemory;
      last->offsetX = x;
      last->offsetY = y;
    } else if (!last) {
      continue;
    } else if (key == "STYLE") {
      last->displayFlags = static_cast<std::uint16_t>(ToInt(value));
    } else if (key == "HEIGHT") {
      last->font.height = static_cast<std::int16_t>(ToInt(value));
    } else if (key == "FSTYLE") {
      last->font.style = static_cast<std::uint8_t>(ToInt(value));
    } else if (key == "FONT") {
      last->font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(value));
    } else if (key == "COLOR") {
      last->font.colour = static_cast<std::uint8_t>(ParseColorText(value));
    }
  }
  // The writer puts one ONV in each section, so the check at the end looks at the last attribute
  // only.
  if (e && last) {
    if (!last->HasKey()) {
      // Removes by address, as another attribute could have the same contents.
      e->attributes.remove_if([last](const AttributeRecord& a) { return &a == last; });
    } else {
      ClampAttributeOffset(*last);
    }
  }
  return file.error;
}

// ---- [Wire] --------------------------------------------------------------------------

MessageId SerializeWireSection(CircuitFile& file) {
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    const CircuitElement& e = *file.currentElement;
    WriteSectionHeader(file, "Wire");
    file.Printf("Grids=%d,%d,%d,%d\n", e.x1, e.y1, e.x2, e.y2);
    if (e.page != 0) WriteKeyInt(file, "Page", e.page);
    // Weights 0 and 1 are left out.
    if (v >= 0x70000 && e.style.weight >= 2) WriteKeyInt(file, "Weight", e.style.weight);
    if (v >= 0x80000 && e.style.colour != kNoColor) WriteKeyInt(file, "Color", e.style.colour);
    return file.error;
  }
  CircuitElement* e = file.document->NewElement();
  if (!e) return kMsgOutOfMemory;
  e->kind = kElementWire;
  e->page = 0;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "GRIDS") {
      std::string_view cursor = value;
      e->x1 = ToInt(NextCommaField(cursor));
      e->y1 = ToInt(NextCommaField(cursor));
      e->x2 = ToInt(NextCommaField(cursor));
      e->y2 = ToInt(NextCommaField(cursor));
    } else if (key == "PAGE") {
      // Kept within the pages as parts are: a negative page would be drawn on no page.
      e->page = std::max(0, ToInt(value));
    } else if (key == "WEIGHT") {
      // Clamped before the cast to a byte: 300 becomes 255, where the cast alone would give 44.
      e->style.weight = static_cast<std::uint8_t>(std::clamp(ToInt(value), 0, 255));
    } else if (key == "COLOR") {
      e->style.colour = static_cast<std::uint8_t>(ParseColorText(value));
    }
  }
  // Each end is checked by itself after all keys are read, so one bad end does not move the other.
  ClampGridPosition(e->x1, e->y1, file.loadFlags);
  ClampGridPosition(e->x2, e->y2, file.loadFlags);
  file.currentElement = e;
  return file.error;
}

// ---- Graphic object styles -------------------------------------------------------------

const char* GetGraphicObjectTypeName(int type) {
  for (const GraphicObjectType& t : kObjectTypes)
    if (t.code == type) return t.name;
  return "";
}

int GraphicObjectTypeFromName(std::string_view name) {
  // The match ignores case. An unknown name gives 0, on which the [Object] reader drops the
  // element.
  for (const GraphicObjectType& t : kObjectTypes)
    if (EqualNoCase(t.name, name)) return t.code;
  return 0;
}

bool IsFillableObjectType(int type) {
  for (const GraphicObjectType& t : kObjectTypes)
    if (t.code == type) return t.fillable;
  return false;
}

unsigned ParseStyleWords(std::string_view text, ObjectStyle& style) {
  unsigned bits = 0;
  std::string_view cursor = text;
  while (!cursor.empty()) {
    // Weight and line pattern words change the style, and the table words are collected as bits:
    // "Arrow,Fill,Weight2" returns 0x03 and sets the weight to 2. Unknown words are ignored.
    std::string word(NextCommaField(cursor));
    TrimSpace(word);
    // Parsed into a local first, so a word that is no line style leaves the style's pattern alone.
    std::uint8_t pattern = 0;
    if (EqualNoCase(word, "Weight2")) style.weight = 2;
    else if (EqualNoCase(word, "Weight3")) style.weight = 3;
    else if (!word.empty() && ParseLineStyleName(pattern, word)) style.linePattern = pattern;
    else
      for (const StyleWord& w : kStyleWords)
        if (EqualNoCase(w.word, word)) bits |= w.bits;
  }
  return bits;
}

MessageId WriteObjectStyleKeys(int type, std::uint16_t flags, CircuitFile& file, const ObjectStyle& style,
                               bool withTypeLine) {
  const std::int32_t v = file.fileVersion;
  // This and WriteOldObjectStyle share the work by version: below 0x60000 nothing is written here,
  // and the other writes only at 0x50014. A caller can therefore call both in turn.
  if (v < 0x60000) return file.error;
  if (withTypeLine) {
    // The curly brackets are written as a rectangle before 0x80000: type 14 goes out as type 3.
    const int written = (v < 0x80000 && type >= 13 && type <= 15) ? 3 : type;
    WriteKeyValue(file, "Object", GetGraphicObjectTypeName(written));
  }
  if (flags & 0x10) WriteKeyBool(file, "Locked", true);
  if (type == 3 && (flags & 0x02)) WriteKeyBool(file, "Rounded", true);
  if (style.weight > 1) WriteKeyInt(file, "Weight", style.weight);
  if (IsLineLike(type)) {
    static const char* const kWords[4] = {"ArrowF", "Arrow", "Dot", "Diamond"};
    // The lowest set bit wins, one shape per end. Flags of 0x2001 write "ArrowF" as the EndPoint
    // from bit 0 and "Arrow" as the BeginPoint from bit 13.
    for (int i = 0; i < 4; ++i)
      if (flags & (1u << i)) {
        WriteKeyValue(file, "EndPoint", kWords[i]);
        break;
      }
    for (int i = 0; i < 4; ++i)
      if (flags & (0x1000u << i)) {
        WriteKeyValue(file, "BeginPoint", kWords[i]);
        break;
      }
  } else if (style.fillColour != kNoColor) {
    WriteKeyColor(file, "CFill", style.fillColour);
  }
  // Written even when the object has no border colour, unlike the fill colour above.
  WriteKeyColor(file, "CBorder", style.colour);
  WriteKeyLinePattern(file, "Pattern", style.linePattern, v);
  if (const char* name = FillPatternName(style.fillPattern)) WriteKeyValue(file, "Fill Pattern", name);
  return file.error;
}

bool ParseObjectStyleKey(std::string_view key, std::string_view value, CircuitFile& file, ObjectStyle& style,
                         std::uint16_t& flags) {
  // Puts the bit of the word at the given shift: "Dot" is 0x04 for an end point and 0x4000 for a
  // begin point. The comparison respects case, and an unknown word makes the whole call return
  // false.
  auto pointBits = [&](unsigned shift) {
    static const char* const kWords[4] = {"ArrowF", "Arrow", "Dot", "Diamond"};
    for (int i = 0; i < 4; ++i)
      if (value == kWords[i]) {
        flags = static_cast<std::uint16_t>(flags | ((1u << i) << shift));
        return true;
      }
    return false;
  };
  if (key == "LOCKED") {
    // Bits are only ever added, so a value other than TRUE leaves the flag as it was.
    if (EqualNoCase(value, "TRUE")) flags |= 0x10;
  } else if (key == "WEIGHT") {
    style.weight = static_cast<std::uint8_t>(std::clamp(ToInt(value), 0, 255));
  } else if (key == "CFILL") {
    style.fillColour = static_cast<std::uint8_t>(ParseColorText(value));
  } else if (key == "CBORDER" || (key == "COLOR" && file.fileVersion <= 0x50014)) {
    style.colour = static_cast<std::uint8_t>(ParseColorText(value));
  } else if (key == "PATTERN") {
    ParseLineStyleName(style.linePattern, value);
  } else if (key == "FILL PATTERN") {
    ParseFillPatternName(style.fillPattern, value);
  } else if (key == "ENDPOINT") {
    return pointBits(0);
  } else if (key == "BEGINPOINT") {
    return pointBits(12);
  } else if (key == "ROUNDED") {
    if (EqualNoCase(value, "TRUE")) flags |= 0x02;
  } else {
    // False tells the caller that the key is not a style key, so it can go on to test its own.
    return false;
  }
  return true;
}

MessageId WriteOldObjectStyle(bool* fillable, CircuitFile& file, std::uint16_t flags, int type,
                              const ObjectStyle& style) {
  if (file.fileVersion != 0x50014) return file.error;
  const int written = (type >= 13 && type <= 15) ? 3 : type;
  WriteKeyValue(file, "Object", GetGraphicObjectTypeName(written));
  // Judged by the type written: a curly bracket goes out as a rectangle and so counts as fillable
  // here, though its own table row says it is not. At other versions the value is left untouched,
  // so the caller must set it first.
  if (fillable) *fillable = IsFillableObjectType(written);
  std::string words;
  auto add = [&](const char* w) { words += words.empty() ? w : std::string(",") + w; };
  if (type == 1 && (flags & 0x01)) add("ArrowF");
  else if (type == 1 && (flags & 0x02)) add("Arrow");
  // Border and fill are words here, because this version states in Style whether the colours are
  // to be used.
  if (style.colour != kNoColor) add("Border");
  if (style.fillColour != kNoColor) add("Fill");
  if (type == 3 && (flags & 0x02)) add("Rounded");
  // The format has no word above "Weight3", so a weight of 5 reads back as 3.
  if (style.weight == 2) add("Weight2");
  else if (style.weight > 2) add("Weight3");
  // Text objects get no line style word.
  if (type != 12)
    if (const char* name = LineStyleName(style.linePattern, file.fileVersion)) add(name);
  if (!words.empty()) WriteKeyValue(file, "Style", words);
  return file.error;
}

// ---- [Object] ------------------------------------------------------------------------

MessageId SerializeObjectSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    const CircuitElement& e = *file.currentElement;
    WriteSectionHeader(file, "Object");
    bool fillable = false;
    WriteOldObjectStyle(&fillable, file, e.styleFlags, e.objectType, e.style);
    WriteObjectStyleKeys(e.objectType, e.styleFlags, file, e.style, true);
    file.Printf("Grids=%d,%d,%d,%d\n", e.x1, e.y1, e.x2, e.y2);
    // At this version the colours go out as plain numbers after the style words, and the fill
    // colour only for a type that can be filled.
    if (v == 0x50014) {
      if (e.style.colour != kNoColor) WriteKeyInt(file, "Color", e.style.colour);
      if (fillable && e.style.fillColour != kNoColor) WriteKeyInt(file, "CFill", e.style.fillColour);
    }
    if (e.page != 0) WriteKeyInt(file, "Page", e.page);
    if (v >= 0x70000 && e.objectType == kObjectPicture) WriteKeyInt(file, "Rot", e.rotation);
    return file.error;
  }
  CircuitElement* e = doc.NewElement();
  if (!e) return kMsgOutOfMemory;
  e->kind = kElementGraphic;
  e->page = 0;
  // An object without a border key keeps the document's default colour.
  e->style.colour = doc.styles.defaultObject.color;
  e->styleFlags = 0;
  // Stays 0 when the Object line is missing or names an unknown type, which is tested after the
  // loop.
  e->objectType = 0;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "OBJECT") {
      e->objectType = static_cast<std::int16_t>(GraphicObjectTypeFromName(value));
    } else if (key == "STYLE") {
      e->styleFlags = static_cast<std::uint16_t>(e->styleFlags | ParseStyleWords(value, e->style));
    } else if (key == "GRIDS") {
      std::string_view cursor = value;
      e->x1 = ToInt(NextCommaField(cursor));
      e->y1 = ToInt(NextCommaField(cursor));
      e->x2 = ToInt(NextCommaField(cursor));
      e->y2 = ToInt(NextCommaField(cursor));
    } else if (key == "ROT") {
      e->rotation = static_cast<std::int16_t>(ToInt(value));
      if (!(file.loadFlags & kLoadKeepPositions) && (e->rotation < 0 || e->rotation > 7)) e->rotation = 0;
    } else if (ParseObjectStyleKey(key, value, file, e->style, e->styleFlags)) {
    } else if (key == "PAGE") {
      e->page = std::max(0, ToInt(value));
    }
  }
  // The element was added before its type was known, so it is taken out again, and the null
  // currentElement keeps later attributes from reaching the wrong element.
  if (e->objectType == 0) {
    RemoveElement(doc.circuit, e);
    file.currentElement = nullptr;
    return file.error;
  }
  // An object with neither border nor fill would not be visible, so it gets the default border
  // colour. Pictures are exempt.
  if (e->style.colour == kNoColor && e->style.fillColour == kNoColor && e->objectType != kObjectPicture)
    e->style.colour = doc.styles.defaultObject.color;
  if (v <= 0x50014) {
    // In these files bit 0x80 only says that the border colour counts. It is cleared once that is
    // settled, and without it the colour is removed, except for lines (1) and arcs (5), which
    // consist of nothing but their stroke.
    if (e->styleFlags & 0x80) e->styleFlags &= ~0x80;
    else if (e->objectType != 1 && e->objectType != 5) e->style.colour = kNoColor;
    if (e->styleFlags & 0x01) e->styleFlags &= ~0x01;
    else e->style.fillColour = kNoColor;
  }
  file.currentElement = e;
  return file.error;
}

// ---- [Grid Text] and [Flag] --------------------------------------------------------------

MessageId SerializeGridTextSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    // Unlike the element handlers, this one writes the texts of the whole circuit in one call;
    // reading handles one text per section.
    for (const GridTextRecord& t : doc.circuit.gridTexts) {
      if (t.flags & kGridTextNotWritten) continue;
      WriteSectionHeader(file, (t.flags & kGridTextFlag) ? "Flag" : "Grid Text");
      // Quoted from 0x80000 on; the reader takes quotes off for the same versions.
      if (v < 0x80000) WriteKeyValue(file, "Text", t.text);
      else WriteKeyQuoted(file, "Text", t.text);
      if (t.flags & 0x10) WriteKeyBool(file, "BannerAC", true);
      if (t.flags & 0x20) WriteKeyBool(file, "BannerDC", true);
      if (t.flags & 0x40) WriteKeyBool(file, "BannerTF", true);
      file.Printf("Grid=%d,%d\n", t.x, t.y);
      WriteFontChanges(file, t.font, doc.circuit.gridTextFont);
      if (t.page != 0) WriteKeyInt(file, "Page", t.page);
      if (v >= 0x60000) {
        if (t.style.weight > 1) WriteKeyInt(file, "Weight", t.style.weight);
        if (t.style.fillColour != kNoColor) WriteKeyColor(file, "CFill", t.style.fillColour);
        WriteKeyColor(file, "CBorder", t.style.colour);
        WriteKeyLinePattern(file, "Pattern", t.style.linePattern, v);
        if (const char* name = FillPatternName(t.style.fillPattern)) WriteKeyValue(file, "Fill Pattern", name);
      }
    }
    return file.error;
  }
  GridTextRecord* t = doc.NewGridText();
  if (!t) return kMsgOutOfMemory;
  t->page = 0;
  // Both kinds share this handler, and only the section header tells them apart.
  t->flags = EqualNoCase(file.sectionLine, "[Flag]") ? kGridTextFlag : 0;
  t->style.colour = kNoColor;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "TEXT") {
      t->text = value;
      // One quote is removed at each end, so quotes inside the text stay. Nothing is removed
      // unless the text begins with one.
      if (v >= 0x80000 && !t->text.empty() && t->text.front() == '"') {
        t->text.erase(0, 1);
        if (!t->text.empty() && t->text.back() == '"') t->text.pop_back();
      }
      // Also covers a text that held just the quotes, so no grid text ends up empty through this
      // key.
      if (t->text.empty()) t->text = "Missing text!";
    } else if (key == "GRID") {
      TwoInts(value, t->x, t->y);
    } else if (key == "HEIGHT") {
      t->font.height = static_cast<std::int16_t>(ToInt(value));
    } else if (key == "FSTYLE") {
      t->font.style = static_cast<std::uint8_t>(ToInt(value));
    } else if (key == "COLOR") {
      t->font.colour = static_cast<std::uint8_t>(ParseColorText(value));
    } else if (key == "FONT") {
      t->font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(value));
    } else if (key == "BANNERAC") {
      // The presence of the key is enough and its value is not looked at; the writer emits the
      // banner keys only when they are on.
      t->flags |= 0x10;
    } else if (key == "BANNERDC") {
      t->flags |= 0x20;
    } else if (key == "BANNERTF") {
      t->flags |= 0x40;
    } else if (key == "PAGE") {
      t->page = std::max(0, ToInt(value));
    } else {
      // Style flags must not reach t->flags: "Locked" uses 0x10 there, which means BannerAC in a
      // grid text. Only the style part of the result is kept.
      std::uint16_t discarded = 0;
      ParseObjectStyleKey(key, value, file, t->style, discarded);
    }
  }
  // Called after the loop, once the text is complete.
  UpdateGridTextNodeFlag(*t);
  ClampGridPosition(t->x, t->y, file.loadFlags);
  return file.error;
}

// ---- Macro parameters ------------------------------------------------------------------

void FixMacroParameterAttributes(CCirDoc& document, CircuitFile& file) {
  if (file.loadFlags & kLoadNoMacroFixup) return;
  // One cache serves all parts of the circuit, so it is kept outside the loop.
  MacroHeaderCache cache;
  for (CircuitElement& e : document.circuit.elements) {
    if (e.kind != kElementPart || e.ElectricalType() != kTypeMacro) continue;
    if (file.fileVersion < 0x70000) {
      // Older files keep the macro call in VALUE.
      ConvertOldMacroValue(document, e, GetFileDirectory(file.fileName), cache);
      continue;
    }
    auto fileAttr = std::find_if(e.attributes.begin(), e.attributes.end(),
                                 [](const AttributeRecord& a) { return a.keyId == kAttrFile; });
    // Without a FILE attribute there is no place to move the parameters to, so the part keeps its
    // order.
    if (fileAttr == e.attributes.end()) continue;
    AttributeList params;
    for (auto it = e.attributes.begin(); it != e.attributes.end();) {
      // The next position must be taken before the splice, as the iterator then belongs to the
      // other list.
      auto next = std::next(it);
      if (IsParamAttribute(*it)) params.splice(params.end(), e.attributes, it);
      it = next;
    }
    // Puts the parameters right behind FILE in their old order: PART, P1, FILE, P2 becomes PART,
    // FILE, P1, P2. Splicing moves the list nodes without copying, so pointers to the attributes
    // stay valid.
    e.attributes.splice(std::next(fileAttr), params);
  }
}

}  // namespace qv
