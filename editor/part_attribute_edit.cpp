/*
 * Edits one placed part through a private copy, so that nothing typed reaches that part until
 * Commit has passed the model name check. Load fills the copy and derives the type and model data
 * that steer the value choices, the corrections and the check. Rows are addressed by their
 * position among the visible attributes, which is worked out anew on each call, so a row number
 * goes stale once an attribute is added, deleted or hidden. ChangeOnParts is the exception to the
 * copy: it writes straight into other parts of the document. Source parts also keep one hidden
 * attribute per waveform tab, so that switching tabs can bring back earlier text.
 */
#include "editor/part_attribute_edit.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/electrical_types.h"
#include "editor/interactive_parts.h"
#include "editor/element_geometry.h"
#include "expr/symbol_table.h"
#include "netlist/models/model_library_doc.h"
#include "netlist/reader/part_name_chars.h"

namespace qv {
namespace {

constexpr int kIdPackage = 42, kIdGate = 43, kIdCompName = 44, kIdPower = 59, kIdCost = 60;
constexpr int kIdExpansionOrigin = 45;
constexpr int kTypeIoModel = 31;
constexpr int kTypeCount = kElectricalTypeCount;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

bool IsModelNameId(int id) { return id == kAttrModel || id == kAttrTimingModel || id == kAttrIoModel; }

// A model name as it may stand: at most 48 characters, what cannot stand in a name
// removed.
std::string CleanModelName(int modelType, std::string_view text) {
  // The cut to 48 comes before the clean-up, so characters that are removed afterwards still count
  // towards the limit.
  std::string name = SanitizeModelName(modelType, text.substr(0, std::min<std::size_t>(text.size(), 48)), ' ');
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

// The text if it is one of the choices (ignoring case), in the choice's spelling; else
// the fallback.
std::string OneOf(const std::string& text, std::initializer_list<const char*> choices, const char* fallback) {
  for (const char* c : choices)
    if (NamesEqualNoCase(text, c)) return c;
  return fallback;
}

}  // namespace

PartAttributeEdit::PartAttributeEdit(CCirDoc& document, CircuitElement& part) : document_(document), placed_(&part) {
  Load(part);
}

// Replaces the whole working copy, so edits not yet committed are lost; a caller that steps to
// another part has to commit first if it wants them kept.
void PartAttributeEdit::Load(CircuitElement& part) {
  placed_ = &part;
  copy_.attributes.clear();
  copy_.definition = part.definition;
  copy_.x1 = part.x1;
  copy_.y1 = part.y1;
  copy_.x2 = part.x2;
  copy_.y2 = part.y2;
  copy_.rotation = part.rotation;
  copy_.styleFlags = part.styleFlags;
  copy_.showCurrent = part.showCurrent;
  copy_.showPower = part.showPower;
  copy_.showCondition = part.showCondition;
  copy_.showPackagePins = part.showPackagePins;
  copy_.showPinMarkers = part.showPinMarkers;
  copy_.style = part.style;
  copy_.page = part.page;
  copy_.kind = part.kind;
  copy_.pinNodes = part.pinNodes;
  CopyPartAttributes(document_.circuit, copy_, part);
  // Must come after the attributes are copied, because the I/O model fallback looks for its
  // attribute in the copy.
  TakeTypes();
}

// Derives the type from the placed part and the model attribute from the type table. The fields
// are reset first, since this also runs when another part is loaded and an invalid type would
// otherwise keep the previous part's model.
void PartAttributeEdit::TakeTypes() {
  electricalType_ = placed_->ElectricalType();
  modelType_ = -1;
  modelAttribute_ = 0;
  if (IsValidElectricalType(electricalType_)) {
    const ElectricalTypeEntry& row = ElectricalTypeTable[electricalType_];
    modelType_ = row.modelType;
    modelAttribute_ = row.kind == 1 ? kAttrTimingModel : kAttrModel;
    // These two model types use the plain model attribute even when the row's kind has just
    // selected the timing model.
    if (modelType_ == 18 || modelType_ == 19) modelAttribute_ = kAttrModel;
  }
  hasModel_ = modelType_ != -1;
  // A type without a model of its own still counts as having one when the part carries an I/O
  // model attribute, so the name check covers that name too.
  if (!hasModel_ && FindAttribute(&copy_, kAttrIoModel)) {
    hasModel_ = true;
    modelAttribute_ = kAttrIoModel;
    modelType_ = kTypeIoModel;
  }
}

// The pointers lead into the copy's own records, so writing through them edits the copy, and they
// must not be used after the record is deleted.
std::vector<AttributeRecord*> PartAttributeEdit::Rows() {
  std::vector<AttributeRecord*> rows;
  for (AttributeRecord& a : copy_.attributes)
    if (!(a.displayFlags & kAttrHiddenInDialog)) rows.push_back(&a);
  return rows;
}

// Gives null for a row out of range, including the -1 of an empty list; the other row methods
// build on this.
AttributeRecord* PartAttributeEdit::Row(int row) {
  const std::vector<AttributeRecord*> rows = Rows();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : nullptr;
}

std::string PartAttributeEdit::RowText(int row) {
  const AttributeRecord* a = Row(row);
  if (!a) return {};
  // Cuts long values to 300 characters and then turns line breaks into spaces, so that the row
  // stays a single line in the list.
  std::string text = GetAttributeDisplayText(*a, kAttrShowName | kAttrShowValue, false).substr(0, 300);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// Picks the row to select when the dialog opens on a part: the first key with a prefix that suits
// the type, otherwise the second row. A single row gives 0 and an empty list gives -1.
int PartAttributeEdit::FirstSelection() {
  const std::vector<AttributeRecord*> rows = Rows();
  auto firstStarting = [&](const char* prefix) -> int {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const char* key = GetAttributeKeyName(*rows[i]);
      if (key && Upper(key).rfind(prefix, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  };
  const int fallback = rows.size() > 1 ? 1 : 0;
  int found = -1;
  if (electricalType_ == 22 || electricalType_ == 49) found = firstStarting("PARAM:");
  else if (electricalType_ == 117) found = firstStarting("COMMAND");
  else if (hasModel_ && IsValidElectricalType(electricalType_) &&
           !(ElectricalTypeTable[electricalType_].flags & kTypeModelOptional))
    found = firstStarting("MODEL");
  return found >= 0 ? found : (rows.empty() ? -1 : fallback);
}

bool PartAttributeEdit::IsModelNameRow(int row) {
  const AttributeRecord* a = Row(row);
  return a && IsModelNameId(a->keyId);
}

bool PartAttributeEdit::CanRename(int row) {
  AttributeRecord* a = Row(row);
  if (!a) return false;
  // A second attribute of the same id may always be renamed or deleted.
  if (a->keyId != 0) {
    // Looks only at the records before this one. Of two attributes with the same id, the second
    // finds the first and may be renamed, while the first reaches its own address, stops, and is
    // judged by the rule below.
    for (AttributeRecord& other : copy_.attributes) {
      if (&other == a) break;
      if (other.keyId == a->keyId) return true;
    }
  }
  return a->keyId != kAttrPart && !IsDefaultAttributeOfType(electricalType_, a->keyId);
}

bool PartAttributeEdit::CanDelete(int row) {
  const AttributeRecord* a = Row(row);
  // CanRename is false for a row that does not exist, so it has to stay in front of the uses of a.
  return CanRename(row) && a->keyId != kIdPackage && a->keyId != kIdPower && a->keyId != kIdCost;
}

void PartAttributeEdit::Rename(int row, std::string_view text) {
  AttributeRecord* a = Row(row);
  if (!a || !CanRename(row)) return;
  // The cut to 99 comes before trimming, so leading blanks use up part of the limit.
  std::string name = Trim(text.substr(0, std::min<std::size_t>(text.size(), 99)));
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ',' || c == '='; }), name.end());
  const char* key = GetAttributeKeyName(*a);
  // The comparison heeds case, so a change from "Temp" to "TEMP" is still carried out. Clashes
  // with other names are not looked at here; MakeNameUnique handles them.
  if (key && name == key) return;
  SetAttributeNodeKey(*a, AttributeKeyRef(std::string_view(name)));
}

// Compares names without case over all attributes, hidden ones included. The record renamed is the
// last one with the name, which need not be the given row. If TEMP occurs twice and TEMP1 exists,
// the last TEMP becomes TEMP2.
void PartAttributeEdit::MakeNameUnique(int row) {
  AttributeRecord* a = Row(row);
  if (!a) return;
  const char* keyText = GetAttributeKeyName(*a);
  if (!keyText || !*keyText) return;
  const std::string name = keyText;
  AttributeRecord* last = nullptr;
  int count = 0;
  std::set<std::string> taken;
  for (AttributeRecord& other : copy_.attributes) {
    const char* k = GetAttributeKeyName(other);
    if (!k) continue;
    taken.insert(Upper(k));
    if (NamesEqualNoCase(k, name)) {
      ++count;
      last = &other;
    }
  }
  // Fewer than two holders means the row itself is the only one, so there is no clash to resolve.
  if (count < 2 || !last) return;
  for (int n = 1;; ++n) {
    const std::string candidate = name + std::to_string(n);
    if (taken.count(Upper(candidate))) continue;
    SetAttributeNodeKey(*last, AttributeKeyRef(std::string_view(candidate)));
    return;
  }
}

int PartAttributeEdit::AddUserAttribute() {
  std::set<std::string> taken;
  // Hidden attributes count as well, so the new name cannot collide with one the list does not
  // show.
  for (AttributeRecord& a : copy_.attributes)
    if (const char* k = GetAttributeKeyName(a)) taken.insert(Upper(k));
  std::string name;
  for (int n = 1;; ++n) {
    name = "USER" + std::to_string(n);
    // The candidate is already in upper case, so it can be looked up directly among the
    // upper-cased names.
    if (!taken.count(name)) break;
  }
  AttributeRecord& added = copy_.attributes.emplace_back();
  SetAttributeNodeKey(added, AttributeKeyRef(std::string_view(name)));
  // Takes over the font of the first attribute. When the new record is the only one it is itself
  // the front, and there is nothing to copy.
  if (!copy_.attributes.empty() && copy_.attributes.size() > 1) added.font = copy_.attributes.front().font;
  return RowCount() - 1;
}

void PartAttributeEdit::Delete(int row) {
  AttributeRecord* a = Row(row);
  if (!a || !CanDelete(row)) return;
  // Matches by address rather than by name, so a duplicate with the same key stays.
  copy_.attributes.remove_if([a](const AttributeRecord& r) { return &r == a; });
}

// Fixed lists for particular types and attributes come first, and an empty result means that no
// choices are offered. What no fixed list covers falls through to the values already used in the
// circuit.
std::vector<std::string> PartAttributeEdit::ValueChoices(int row) {
  const AttributeRecord* a = Row(row);
  if (!a) return {};
  const int type = electricalType_;
  const int id = a->keyId;
  if (id == kAttrPart && type != 23) return {};
  if (id == kAttrState) {
    if (type == 128) return {"1", "0"};
    if (type == 137 || type == 139) return {"Open", "Closed"};
    if (type == 138) return {"Up", "Down"};
  }
  if (id == kAttrOnState && type == 127) return {"High", "Low"};
  if (type == 142) {
    // Read from the copy, so switching to digital empties the scale and autoscale choices at once,
    // before anything is committed.
    const bool analog = NamesEqualNoCase(GetAttributeValue(&copy_, kAttrAnalogOrDigital), "Analog");
    if (id == kAttrAmpsOrVolts) return {"Amps", "Volts"};
    if (id == kAttrAnalogOrDigital) return {"Analog", "Digital"};
    const char* key = GetAttributeKeyName(*a);
    if (key && NamesEqualNoCase(key, "SCALE")) {
      if (!analog) return {};
      return {"None", "T", "G", "Meg", "K", "m", "u", "n", "p", "f"};
    }
    if (key && NamesEqualNoCase(key, "AUTOSCALE")) {
      if (!analog) return {};
      return {"On", "Off"};
    }
  }
  if (const char* key = GetAttributeKeyName(*a)) {
    if (type == 144 && NamesEqualNoCase(key, "BIDIRECTIONAL")) return {"Yes", "No"};
    if (type == 141 && NamesEqualNoCase(key, "COLOR")) return {};
    if ((type == 35 || type == 37) && NamesEqualNoCase(key, "DERIVATIVE")) return {"Default", "Algebraic", "Numeric"};
  }
  // The distinct values of the same attribute in the parts of the same type.
  std::vector<std::string> values;
  const char* key = GetAttributeKeyName(*a);
  for (CircuitElement& e : document_.circuit.elements) {
    if (e.kind != kElementPart || e.ElectricalType() != type) continue;
    // For the part being edited the copy stands in, so the list shows its present values and not
    // those from before the edit.
    const CircuitElement* source = &e == placed_ ? &copy_ : &e;
    for (const AttributeRecord& other : source->attributes) {
      const char* k = GetAttributeKeyName(other);
      if (!k || !key || !NamesEqualNoCase(k, key) || other.value.empty()) continue;
      // Values are compared exactly, so "1k" and "1K" are listed separately, in the order in which
      // the parts hold them.
      if (std::find(values.begin(), values.end(), other.value) == values.end()) values.push_back(other.value);
    }
  }
  return values;
}

// Returns the corrected text without storing it. For attributes with fixed choices anything
// unknown, including an empty text, becomes the fallback: an empty state on type 128 gives "1".
std::string PartAttributeEdit::CorrectValue(int row, std::string_view input) {
  const AttributeRecord* a = Row(row);
  std::string text = Trim(input);
  if (!a) return text;
  const int type = electricalType_, id = a->keyId;
  const char* keyText = GetAttributeKeyName(*a);
  const std::string key = keyText ? keyText : "";
  if (id == kAttrState) {
    if (type == 128) return OneOf(text, {"1", "0"}, "1");
    if (type == 137 || type == 139) return OneOf(text, {"Open", "Closed"}, "Open");
    if (type == 138) return OneOf(text, {"Up", "Down"}, "Up");
  }
  if (IsModelNameId(id)) return CleanModelName(modelType_, text);
  if (id == kAttrOnState && type == 127) return OneOf(text, {"High", "Low"}, "High");
  if (type == 144 && NamesEqualNoCase(key, "BIDIRECTIONAL")) return OneOf(text, {"YES", "NO"}, "No");
  if (type == 142) {
    if (id == kAttrAmpsOrVolts) return OneOf(text, {"Volts", "Amps"}, "Volts");
    if (id == kAttrAnalogOrDigital) return OneOf(text, {"Analog", "Digital"}, "Analog");
    if (NamesEqualNoCase(key, "AUTOSCALE")) return OneOf(text, {"ON", "OFF"}, "On");
    if (NamesEqualNoCase(key, "SCALE"))
      return OneOf(text, {"None", "T", "G", "Meg", "K", "m", "u", "n", "p", "f"}, "None");
  }
  if ((type == 35 || type == 37) && NamesEqualNoCase(key, "DERIVATIVE"))
    return OneOf(text, {"Numeric", "Algebraic", "Default"}, "Default");
  return text;
}

void PartAttributeEdit::ApplyValue(int row, std::string_view input) {
  AttributeRecord* a = Row(row);
  if (!a) return;
  std::string value(input);
  if (IsModelNameId(a->keyId)) value = CleanModelName(modelType_, value).substr(0, 49);
  if (a->keyId == kIdGate) {
    // A gate is a single letter from A to Z: "b2" becomes "B", while an empty text or "7" becomes
    // "A".
    const char c = value.empty() ? 'A' : static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    value = std::string(1, c >= 'A' && c <= 'Z' ? c : 'A');
  }
  // Leaving a field unchanged must not trigger the resets below, which would wipe values set
  // since.
  if (value == a->value) return;
  const int id = a->keyId;
  SetAttributeNodeValue(*a, value);
  if (electricalType_ == 142) {
    if (id == kAttrAmpsOrVolts) {
      // The old resistance is cleared when the measured quantity changes between amps and volts.
      if (AttributeRecord* r = FindAttribute(&copy_, "INPUT_RESISTANCE")) SetAttributeNodeValue(*r, "");
    }
    // An exact comparison, which relies on CorrectValue having brought "digital" into the spelling
    // of the choice. The two resets match ValueChoices, which offers no scale choices for a
    // digital part.
    if (id == kAttrAnalogOrDigital && value == "Digital") {
      if (AttributeRecord* r = FindAttribute(&copy_, "AUTOSCALE")) SetAttributeNodeValue(*r, "On");
      if (AttributeRecord* r = FindAttribute(&copy_, "SCALE")) SetAttributeNodeValue(*r, "None");
    }
  }
}

// Compares against the value in the copy, so an edit not yet committed already counts. The texts
// are appended in step with the parts, so with an initially empty list the same index names the
// same part in both.
std::vector<CircuitElement*> PartAttributeEdit::PartsToChange(int row, std::vector<std::string>* texts) {
  std::vector<CircuitElement*> parts;
  const AttributeRecord* a = Row(row);
  if (!a || a->keyId == kAttrPart) return parts;
  const char* key = GetAttributeKeyName(*a);
  if (!key) return parts;
  for (CircuitElement& e : document_.circuit.elements) {
    if (e.kind != kElementPart || !e.definition || e.ElectricalType() != electricalType_ || &e == placed_) continue;
    const AttributeRecord* other = FindAttribute(&e, AttributeKeyRef(std::string_view(key)));
    if (!other || other->value == a->value) continue;
    parts.push_back(&e);
    if (texts) texts->push_back(GetAttributeValue(&e, kAttrPart) + " " + other->value.substr(0, 200));
  }
  return parts;
}

// Takes effect in the document at once and does not depend on a later Commit. A part that lacks
// the attribute is passed over; none is added.
void PartAttributeEdit::ChangeOnParts(int row, const std::vector<CircuitElement*>& parts) {
  const AttributeRecord* a = Row(row);
  if (!a) return;
  const char* key = GetAttributeKeyName(*a);
  for (CircuitElement* e : parts) {
    if (AttributeRecord* other = FindAttribute(e, AttributeKeyRef(std::string_view(key ? key : "")))) {
      SetAttributeNodeValue(*other, a->value);
      e->attributesChanged = 1;
      MarkElementStale(*e);
    }
  }
  if (!parts.empty()) document_.circuit.renumberNeeded = true;
}

std::string PartAttributeEdit::ExpandedValue(std::string_view text) const {
  std::string value = Trim(text);
  if (!IsSource())
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A CR LF pair shrinks to one space: in "a\r\nb" the CR is erased, the LF moves to index i,
      // and the next line replaces it, giving "a b".
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') value.erase(i, 1);
      if (value[i] == '\r' || value[i] == '\n') value[i] = ' ';
    }
  return value;
}

SourcePageFields PartAttributeEdit::SourcePage() {
  const std::string& value = GetAttributeValue(&copy_, kAttrValue);
  return SplitSourceValue(value, value);
}

// Stores the built text twice, in VALUE and in the saved attribute of the page's tab. A part
// without a VALUE attribute is left untouched.
void PartAttributeEdit::CommitSourcePage(const SourcePageFields& page) {
  AttributeRecord* value = FindAttribute(&copy_, kAttrValue);
  if (!value) return;
  const std::string text = BuildSourceValueText(page);
  SetAttributeNodeValue(*value, text);
  const std::string savedName = SavedSourceAttributeName(page.tab);
  AttributeRecord* saved = FindAttribute(&copy_, AttributeKeyRef(std::string_view(savedName)));
  if (!saved) {
    saved = &copy_.attributes.emplace_back();
    SetAttributeNodeKey(*saved, AttributeKeyRef(std::string_view(savedName)));
    // Hidden, so the new record does not appear among the rows and does not shift their numbers.
    saved->displayFlags = kAttrHiddenInDialog;
  }
  SetAttributeNodeValue(*saved, text);
}

SourcePageFields PartAttributeEdit::EnterSourceTab(int tab, const SourcePageFields& leaving) {
  // Has to come before VALUE is overwritten below, because this is what preserves the page being
  // left.
  if (leaving.tab >= 0) CommitSourcePage(leaving);
  const std::string savedName = SavedSourceAttributeName(tab);
  const std::string saved = GetAttributeValue(&copy_, AttributeKeyRef(std::string_view(savedName)));
  SourcePageFields page;
  if (!saved.empty()) {
    if (AttributeRecord* value = FindAttribute(&copy_, kAttrValue)) SetAttributeNodeValue(*value, saved);
    page = SourcePage();
    // The saved text counts only if it still parses as the tab asked for; otherwise the defaults
    // below apply. The define tab accepts any text and shows it unparsed.
    if (page.tab == tab || tab == kSourceTabDefine) {
      page.tab = tab;
      if (tab == kSourceTabDefine) page.defineText = saved;
      return page;
    }
  }
  // A page never used on this part: its default fields under the DC and AC of the page
  // left behind.
  page = SourcePageFields{};
  page.tab = tab;
  if (tab == kSourceTabDefine) {
    // The define tab starts from whatever VALUE holds now, including the page just committed, and
    // nothing is written yet.
    page.defineText = GetAttributeValue(&copy_, kAttrValue);
    return page;
  }
  const bool fresh = leaving.tab < 0 || leaving.tab == kSourceTabDefine;
  page.dc = fresh ? "0" : leaving.dc;
  page.acMagnitude = fresh ? "1" : leaving.acMagnitude;
  page.acPhase = fresh ? "0" : leaving.acPhase;
  const SourceTabRow& row = SourceTabTable[tab];
  // A negative count in the table stands for one default entry here. A null default becomes an
  // empty string.
  const int count = row.parameterCount < 0 ? 1 : row.parameterCount;
  for (int i = 0; i < count; ++i) page.parameters[static_cast<std::size_t>(i)] = row.defaults[i] ? row.defaults[i] : "";
  // The tab without a waveform is not stored on entry, so VALUE keeps its present text until that
  // page is committed.
  if (tab != kSourceTabNone) CommitSourcePage(page);
  return page;
}

void PartAttributeEdit::ApplySourcePreset(int tab, int slot) {
  // The first index chooses the current source presets (1) or the others (0); an empty slot
  // changes nothing.
  const SourcePreset& preset = SourcePresetSlot(IsCurrentSource() ? 1 : 0, tab, slot);
  if (preset.setting.empty()) return;
  AttributeRecord* value = FindAttribute(&copy_, kAttrValue);
  if (!value) return;
  SetAttributeNodeValue(*value, preset.setting);
  // Splitting the preset and building it again puts VALUE into the form the pages produce, and
  // also fills the saved attribute of the tab it parses as.
  SourcePageFields page = SourcePage();
  CommitSourcePage(page);
}

MessageId PartAttributeEdit::CheckModelName(std::string* badName) const {
  if (!hasModel_) return 0;
  const std::string& name = GetAttributeValue(&copy_, modelAttribute_);
  if (name.empty()) {
    // Only a valid type can make the model optional, so a part that has a model solely through its
    // I/O model attribute must name one.
    const bool optional =
        IsValidElectricalType(electricalType_) && (ElectricalTypeTable[electricalType_].flags & kTypeModelOptional);
    return optional ? 0 : kMsgNoModelName;
  }
  const std::string upper = Upper(name);
  // Set for any name that is not empty, even when the check then passes, so the return value
  // decides and not badName.
  if (badName) *badName = name;
  if (IsReservedSymbol(upper.c_str(), false)) return 10889;
  if (HasIllegalNameChar(upper.c_str(), 0x08)) return 10897;
  return 0;
}

MessageId PartAttributeEdit::Commit(std::string* badName) {
  // A failed check returns before anything changes, so the copy can be corrected and committed
  // again.
  if (const MessageId check = CheckModelName(badName)) return check;
  // Empty GATE and COMPNAME have no meaning without a package with gates.
  copy_.attributes.remove_if([](const AttributeRecord& a) {
    return ((a.keyId == kIdGate || a.keyId == kIdCompName) && a.value.empty()) || a.keyId == kIdExpansionOrigin;
  });
  CircuitElement& part = *placed_;
  // Taken by value before the attributes are overwritten; the comparison below would otherwise
  // find no change.
  const std::string stateBefore = GetAttributeValue(&part, kAttrState);
  CopyPartAttributes(document_.circuit, part, copy_);
  RemoveFlaggedAttributes(part);
  // A switch given a new state by hand takes its group along (as a click would).
  if (IsInteractiveSwitch(part) && GetAttributeValue(&part, kAttrState) != stateBefore)
    UpdateLinkedSwitches(document_.circuit, part);
  // Only display settings go back. Position, rotation, page and pin nodes were copied by Load but
  // stay as the placed part has them, and of the style only the colour is written.
  part.styleFlags = copy_.styleFlags;
  part.showCurrent = copy_.showCurrent;
  part.showPower = copy_.showPower;
  part.showCondition = copy_.showCondition;
  part.showPackagePins = copy_.showPackagePins;
  part.showPinMarkers = copy_.showPinMarkers;
  part.style.colour = copy_.style.colour;
  part.attributesChanged = 1;
  MarkElementStale(part);
  document_.circuit.renumberNeeded = true;
  return 0;
}

CircuitElement* PartAttributeEdit::FindNextPart(CircuitModel& circuit, CircuitElement& current, PartStep step) {
  const int type = current.ElectricalType();
  auto firstOfType = [&](int t) -> CircuitElement* {
    for (CircuitElement& e : circuit.elements)
      if (e.kind == kElementPart && e.ElectricalType() == t) return &e;
    return nullptr;
  };
  if (step == PartStep::kNextType || step == PartStep::kPriorType) {
    const int delta = step == PartStep::kNextType ? 1 : -1;
    int t = type;
    // Walks the types in a ring that leaves out 0: the next after kTypeCount - 1 is 1, and the one
    // before 1 is kTypeCount - 1. The loop count ends the walk even if the starting type lies
    // outside the ring and is never met again.
    for (int i = 0; i < kTypeCount; ++i) {
      t += delta;
      if (t <= 0) t = kTypeCount - 1;
      if (t >= kTypeCount) t = 1;
      if (t == type) break;
      if (ElectricalTypeTable[t].pinNameBase == kPinNamesLettered) continue;
      if (CircuitElement* found = firstOfType(t)) return found;
    }
    // No other type is in use, so the step stays on the current part.
    return &current;
  }
  std::vector<CircuitElement*> same;
  for (CircuitElement& e : circuit.elements)
    if (e.kind == kElementPart && e.ElectricalType() == type) same.push_back(&e);
  const auto at = std::find(same.begin(), same.end(), &current);
  if (same.empty() || at == same.end()) return &current;
  const std::size_t i = static_cast<std::size_t>(at - same.begin());
  if (step == PartStep::kNext) return same[(i + 1) % same.size()];
  // Adding the size before subtracting 1 keeps the unsigned index from wrapping: with three parts,
  // index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
  return same[(i + same.size() - 1) % same.size()];
}

}  // namespace qv
