/*
 * Renames parts and .DEFINE symbols and carries the new names into the texts that mention them.
 * RenameComponents stores each old name in a temporary attribute beside the new one, has
 * RenameEverywhere rewrite the texts from these pairs, and then removes the temporary attributes;
 * that order is essential. RenameDefines changes one symbol at a time through the same
 * RenameInText. The remaining functions number pasted grid texts and place the shown attribute
 * texts of a part.
 */
#include "editor/part_renaming.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/electrical_types.h"
#include "circuit/part_naming.h"
#include "circuit/selection_ops.h"
#include "core/text_utils.h"
#include "editor/schematic_view_link.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// Attribute keys whose text can name other parts; with kAttrValue they are the ones
// RenameEverywhere rewrites after a renumbering.
constexpr int kAttrLaplace = 24;
constexpr int kAttrFreq = 25;
constexpr int kAttrInductors = 21;


bool StartsWithStatement(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  text.remove_prefix(at);
  for (const char* keyword : {".DEFINE", ".IC", ".NODESET", ".PARAM"}) {
    const std::size_t n = std::string_view(keyword).size();
    // The keyword must end the text or be followed by something other than a letter or digit, so
    // ".IC V(1)=0" matches and ".ICX" does not.
    if (text.size() >= n && EqualNoCase(text.substr(0, n), keyword) &&
        (text.size() == n || !std::isalnum(static_cast<unsigned char>(text[n]))))
      return true;
  }
  return false;
}

// Rewrites the statements of a text page that begin with the keywords, line by line.
bool RenameInPageText(const CCirDoc& d, std::string& text, std::string_view oldName, std::string_view newName) {
  bool changed = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (StartsWithStatement(line) && RenameInText(d, line, oldName, newName)) {
      text.replace(start, end - start, line);
      // The new line may differ in length, so its end is worked out again. A line at 20 that grows
      // from 10 to 12 characters now ends at 32, and the next one starts at 33.
      end = start + line.size();
      changed = true;
    }
    start = end + 1;
  }
  return changed;
}

// Empty names make RenameInText use the old and new names stored on the parts. Attributes are
// rewritten by key, while grid texts and text pages are touched only where a listed statement
// begins.
void RenameEverywhere(CCirDoc& d, std::string_view oldName, std::string_view newName, bool allAttributes) {
  const int rewritten[] = {kAttrValue, kAttrLaplace, kAttrFreq, kAttrInductors};
  for (CircuitElement& e : d.circuit.elements) {
    if (!IsRenamablePart(e)) continue;
    for (AttributeRecord& a : e.attributes) {
      if (allAttributes ? a.keyId == kAttrPart : std::find(std::begin(rewritten), std::end(rewritten), a.keyId) == std::end(rewritten))
        continue;
      // The stored old names must stay as they are, because RenameInText reads them again for each
      // text that follows.
      if (a.keyId == kAttrTempPart) continue;
      if (RenameInText(d, a.value, oldName, newName)) e.attributesChanged = 1;
    }
  }
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (!(t.flags & kGridTextFlag) && StartsWithStatement(t.text)) RenameInText(d, t.text, oldName, newName);
  for (CircuitPage& page : d.circuit.pages) {
    if (page.type != kPageText || !page.text) continue;
    std::string text = page.text->Text();
    if (RenameInPageText(d, text, oldName, newName)) page.text->SetText(text);
  }
  auto* analysis = dynamic_cast<CG2DDoc*>(d.analysisDocument);
  // The limits and stepping entries below exist only in an analysis document; without one the
  // circuit's own texts are the whole job.
  if (!analysis) return;
  for (int kind = 0; kind < 3; ++kind) {
    AnalysisKindLimits* limits = analysis->limits.Kind(kind);
    if (!limits) continue;
    for (LimitsRow& row : limits->rows) {
      RenameInText(d, row.xExpression, oldName, newName);
      RenameInText(d, row.yExpression, oldName, newName);
    }
  }
  for (int field : {kAcNoiseInput, kAcNoiseOutput})
    if (std::string* text = analysis->limits.Field(1, field)) RenameInText(d, *text, oldName, newName);
  for (int field : {kDcName1, kDcName2})
    if (std::string* text = analysis->limits.Field(2, field)) RenameInText(d, *text, oldName, newName);
  for (int kind = 0; kind < 3; ++kind)
    for (std::size_t i = 0; i < 20 && i < analysis->stepping.entries[static_cast<std::size_t>(kind)].size(); ++i) {
      SteppingEntry& entry = analysis->stepping.entries[static_cast<std::size_t>(kind)][i];
      // Entries without this flag do not step a component, so their names are left alone.
      if (entry.flags & kStepComponent) RenameInText(d, entry.name, oldName, newName);
    }
}

}  // namespace

bool IsRenamablePart(const CircuitElement& part) {
  if (part.kind != kElementPart || part.origin != 1 || !part.definition) return false;
  const int type = part.definition->type;
  // The type is checked before it serves as an index into the table. A missing prefix, or one that
  // is a single blank, marks a type whose parts are not renamed.
  if (type == 0 || type == kTypeBlank || !IsValidElectricalType(type)) return false;
  const char* prefix = ElectricalTypeTable[type].prefix;
  return prefix && std::string_view(prefix) != " ";
}

// A given old name replaces that one word; an empty one applies the pairs held by the renamable
// parts. The result tells whether the text differs from before, so a name replaced by itself
// counts as no change.
bool RenameInText(const CCirDoc& d, std::string& text, std::string_view oldName, std::string_view newName) {
  const std::string before = text;
  // The pairs are applied one after another, so R1 to R2 followed by R2 to R3 could carry R1 on to
  // R3 if judged by the changed text alone. One mask, begun as a copy of the original, therefore
  // goes through every call.
  std::string mask = text;
  if (!oldName.empty()) {
    ReplaceWholeWord(text, &mask, oldName, newName);
    return text != before;
  }
  for (const CircuitElement& e : d.circuit.elements) {
    if (!IsRenamablePart(e)) continue;
    const std::string& old = GetAttributeValue(&e, kAttrTempPart);
    // Parts without a stored old name, or whose old name does not begin with a letter or
    // underscore, take no part in the replacement.
    if (old.empty() || !(std::isalpha(static_cast<unsigned char>(old[0])) || old[0] == '_')) continue;
    ReplaceWholeWord(text, &mask, old, GetAttributeValue(&e, kAttrPart));
  }
  return text != before;
}

void RemoveTemporaryAttributes(CircuitModel& circuit) {
  for (CircuitElement& e : circuit.elements) {
    const std::size_t before = e.attributes.size();
    // Picked by the display flag, not by key, so anything marked temporary goes.
    e.attributes.remove_if([](const AttributeRecord& a) { return (a.displayFlags & kAttrTemporary) != 0; });
    if (e.attributes.size() != before) e.attributesChanged = 1;
  }
}

void RenameComponents(CCirDoc& d, bool topToBottom) {
  d.SaveUndo("Rename Components");
  // Cleared so that numbering starts over for the whole circuit.
  std::fill(std::begin(d.circuit.partNameCounters), std::end(d.circuit.partNameCounters), 0);
  // Reading order: graphic objects first as they are; parts and wires by grid position;
  // those at negative coordinates keep their order after them.
  auto rank = [&](const CircuitElement& e) {
    if (e.kind == kElementGraphic) return std::tuple(0, 0, 0);
    if (e.x1 < 0 || e.y1 < 0) return std::tuple(2, 0, 0);
    // With topToBottom the x position leads, so parts are numbered down one column and then the
    // next. Of parts at (10,50) and (20,5) the first comes first then; otherwise y leads and the
    // second does.
    return topToBottom ? std::tuple(1, e.x1, e.y1) : std::tuple(1, e.y1, e.x1);
  };
  d.circuit.elements.sort([&](const CircuitElement& a, const CircuitElement& b) { return rank(a) < rank(b); });
  for (int page = 0; page < static_cast<int>(d.circuit.pages.size()); ++page) {
    if (d.circuit.pages[static_cast<std::size_t>(page)].type != kPageSchematic) continue;
    for (CircuitElement& e : d.circuit.elements) {
      if (e.page != page || !IsRenamablePart(e)) continue;
      // A copy is needed, because the PART attribute it comes from is overwritten two statements
      // later.
      const std::string old = GetAttributeValue(&e, kAttrPart);
      if (AttributeRecord* temp = SetAttributeValue(d.circuit, e, kAttrTempPart, old)) temp->displayFlags = kAttrTemporary;
      SetAttributeValue(d.circuit, e, kAttrPart, NextPartName(d.circuit, e.definition->type));
    }
  }
  // Must wait until each part has its new name, as a text may mention parts of later pages, and
  // must run before the old names are removed.
  RenameEverywhere(d, {}, {}, false);
  RemoveTemporaryAttributes(d.circuit);
  d.OnDocumentChanged();
  UpdateSchematicView(d, 1080);
}

// A symbol that is also a node name gets underscores in front until no node has that name: VDD
// becomes _VDD, or __VDD if _VDD is a node too. The node names stay as they are, and the number of
// renamings is returned.
int RenameDefines(CCirDoc& d) {
  std::vector<std::string> symbols;
  auto collect = [&](std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (line.size() < at + 7 || !EqualNoCase(line.substr(at, 7), ".DEFINE")) return;
    at += 7;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // The symbol runs over letters, digits and underscores, so ".DEFINE VDD 5" gives VDD. An empty
    // one or one of 500 characters or more is not collected.
    std::size_t end = at;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
    if (end > at && end - at < 500) symbols.emplace_back(line.substr(at, end - at));
  };
  for (const CircuitPage& page : d.circuit.pages) {
    if (page.type != kPageText || !page.text) continue;
    const std::string& text = page.text->Text();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      collect(std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
  }
  for (const GridTextRecord& t : d.circuit.gridTexts) collect(t.text);
  auto isNodeName = [&](std::string_view name) {
    for (const GridTextRecord& t : d.circuit.gridTexts)
      if ((t.flags & kGridTextNodeName) && EqualNoCase(t.text, name)) return true;
    return false;
  };
  int renamed = 0;
  for (const std::string& symbol : symbols) {
    if (!isNodeName(symbol)) continue;
    std::string fresh = "_" + symbol;
    while (isNodeName(fresh)) fresh = "_" + fresh;
    // Every attribute but PART, the grid texts and the text pages.
    for (CircuitElement& e : d.circuit.elements) {
      if (!IsRenamablePart(e)) continue;
      for (AttributeRecord& a : e.attributes)
        if (a.keyId != kAttrPart && RenameInText(d, a.value, symbol, fresh)) e.attributesChanged = 1;
    }
    for (GridTextRecord& t : d.circuit.gridTexts)
      if (!(t.flags & kGridTextNodeName)) RenameInText(d, t.text, symbol, fresh);
    for (CircuitPage& page : d.circuit.pages) {
      if (page.type != kPageText || !page.text) continue;
      std::string text = page.text->Text();
      // The whole page is rewritten here, not just its statement lines, since a symbol may be used
      // anywhere in the text.
      if (RenameInText(d, text, symbol, fresh)) page.text->SetText(text);
    }
    ++renamed;
  }
  if (renamed) d.OnDocumentChanged();
  return renamed;
}

// Raises the number at the end of a text until no other grid text has it: OUT3 tries OUT4, then
// OUT5, and IN without a number starts at IN1. Without textIncrement, a text that lacks the flag
// comes back unchanged.
std::string PasteRenameMap::UniqueText(const CCirDoc& d, const GridTextRecord& t, bool textIncrement) {
  if (!textIncrement && !(t.flags & kGridTextFlag)) return t.text;
  std::string key = t.text;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Texts that differ only in case share one entry, so equal names pasted together remain equal
  // after the renaming.
  if (const auto found = map_.find(key); found != map_.end()) return found->second;
  std::size_t digits = t.text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(t.text[digits - 1]))) --digits;
  const std::string prefix = t.text.substr(0, digits);
  long number = digits < t.text.size() ? std::stol(t.text.substr(digits)) : 0;
  auto used = [&](const std::string& candidate) {
    for (const GridTextRecord& other : d.circuit.gridTexts)
      if (&other != &t && EqualNoCase(other.text, candidate)) return true;
    return false;
  };
  std::string fresh;
  do fresh = prefix + std::to_string(++number);
  while (used(fresh));
  map_[key] = fresh;
  return fresh;
}

void LayoutAttributeTexts(CircuitElement& part, const TextMeasure& measure) {
  if (!part.definition) return;
  // The texts run down from the position the component gives them: the second offset for
  // the orientations that draw the component as it stands or mirrored, the fourth for the
  // quarter-turned ones (the first and third are their left edges).
  int p = part.definition->labelOffset[1], q = part.definition->labelOffset[3];
  for (AttributeRecord& a : part.attributes) {
    // Hidden attributes keep the offsets they had and take no room in the layout.
    if (!(a.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
    const GridPoint at = GetAttributeTextRect(part, measure, a, part.rotation & 7, p, q);
    a.offsetX = at.x;
    a.offsetY = at.y;
  }
  part.attributesChanged = 1;
}

}  // namespace qv
