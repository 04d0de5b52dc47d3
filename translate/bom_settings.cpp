/*
 * Converts a circuit's bill-of-materials settings to and from the key=value lines of its BOM
 * section, and supplies the defaults. LoadBomSettings starts from a default block and lets
 * ReadBomSectionLines overlay what the section says, so an absent key means its default.
 * WriteBomSectionLines relies on this and leaves out some default values. StoreBomSettings puts
 * the lines back in the document, but not before inUse has been set. The key prefix and sort name
 * tables and the column array share one column index.
 */
#include "translate/bom_settings.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "circuit/cir_doc.h"
#include "core/text_utils.h"

namespace qv {

// Holds zeros until SetDefaultBomColumnTypes fills it, which ResetBomSettings does before reading
// it.
int DefaultBomColumnTypeTable[kBomColumnCount];

namespace {

// Spelled as written to the section; ReadColumnKey compares them in upper case, so the case in a
// read line does not matter.
const char* const kKeyPrefix[kBomColumnCount] = {"Type",      "Value",    "Qnt",      "UnitPower",
                                                 "TotalPower", "UnitCost", "TotalCost", "User1",
                                                 "User2",      "User3",    "User4",    "Parts"};
// Parts has an empty name because it can be neither sorted on nor moved.
const char* const kSortNames[kBomColumnCount] = {"TYPE",     "VALUE",     "QTY",   "UNITPOWER",
                                                 "TOTALPOWER", "UNITCOST", "TOTALCOST", "USER1",
                                                 "USER2",    "USER3",     "USER4", ""};

const char* TrueFalse(int flag) { return flag ? "True" : "False"; }

const char* AlignmentText(int alignment) {
  return alignment == kBomAlignLeft ? "Left" : alignment == kBomAlignCenter ? "Center" : "Right";
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The index 0..10 of a Sort or Map value, -1 when it names no sortable column.
int SortNameIndex(std::string_view value) {
  // Stops before Parts, so an empty value cannot match its empty name.
  for (int i = 0; i < kBomParts; ++i)
    if (EqualNoCase(value, kSortNames[i])) return i;
  return -1;
}

// The leading decimal integer of a value; the setting keeps its value when there is none.
void ReadInteger(std::string_view value, int& target) {
  std::string text(value);
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  // strtol leaves end at the start when it finds no digits: "12abc" stores 12, "abc" leaves the
  // target as it was.
  if (end != text.c_str()) target = static_cast<int>(number);
}

// Any other word leaves the alignment as it was.
void ReadAlignment(std::string_view value, int& target) {
  if (EqualNoCase(value, "LEFT")) target = kBomAlignLeft;
  else if (EqualNoCase(value, "CENTER")) target = kBomAlignCenter;
  else if (EqualNoCase(value, "RIGHT")) target = kBomAlignRight;
}

// One "Prefix.field" key of the row table; false when the key is not one of them.
bool ReadColumnKey(BomSettings& settings, const std::string& key, std::string_view value) {
  for (int c = 0; c < kBomColumnCount; ++c) {
    const std::string prefix = Upper(kKeyPrefix[c]) + ".";
    // With the key TOTALCOST.DIGITS the loop passes over six prefixes, matches at c = 6 and takes
    // DIGITS as the field.
    if (key.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string field = key.substr(prefix.size());
    BomColumn& column = settings.columns[c];
    const bool user = c >= kBomUser1 && c <= kBomUser4;
    // Qty lies outside this range, so a digits key for it is not accepted.
    const bool number = c >= kBomUnitPower && c <= kBomTotalCost;
    // User columns have no show key; whether they show anything depends on their attribute name.
    // Any value but True hides the column.
    if (field == "SHOW" && !user) column.show = EqualNoCase(value, "True") ? 1 : 0;
    else if (field == "ALIGNMENT") ReadAlignment(value, column.alignment);
    else if (field == "WIDTH") ReadInteger(value, column.width);
    else if (field == "DIGITS" && (number || user)) ReadInteger(value, column.digits);
    else if (field == "TYPE" && user) {
      if (EqualNoCase(value, "TEXT")) column.kind = kBomKindText;
      else if (EqualNoCase(value, "NUMBER")) column.kind = kBomKindNumber;
    } else if (field == "TEXT" && user) {
      // The section writer puts the name in quotes. One quote is removed at each end if present,
      // so a bare name is accepted too, and blanks inside the quotes survive the trimming of the
      // value.
      std::string_view name = value;
      if (!name.empty() && name.front() == '"') name.remove_prefix(1);
      if (!name.empty() && name.back() == '"') name.remove_suffix(1);
      settings.userNames[c - kBomUser1] = std::string(name);
    } else {
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace

BomSettings::BomSettings() {
  // The limits must be set first: the reset below changes widthMin and widthMax for Qty alone.
  for (BomColumn& column : columns) InitBomColumn(column);
  for (int i = 0; i < kBomColumnCount; ++i) order[i] = i;
  ResetBomSettings(*this, -1);
}

void SetDefaultBomColumnTypes() {
  for (int c = 0; c < kBomColumnCount; ++c) {
    if (c == kBomType || c == kBomValue || c == kBomParts) DefaultBomColumnTypeTable[c] = 2;
    else if (c >= kBomUser1 && c <= kBomUser4) DefaultBomColumnTypeTable[c] = 0;
    else DefaultBomColumnTypeTable[c] = 1;
  }
}

// Leaves show untouched.
void InitBomColumn(BomColumn& column) {
  column.kind = kBomKindText;
  column.alignment = kBomAlignRight;
  column.width = 0;
  column.widthMin = -1;
  column.widthMax = 100;
  column.digits = 0;
  column.digitsMin = -1;
  column.digitsMax = 100;
}

// inUse keeps its value in either mode.
void ResetBomSettings(BomSettings& settings, int column) {
  // The table is a start-up constant; filling it here keeps a settings block valid even
  // when it is made before start-up ran.
  SetDefaultBomColumnTypes();
  const bool all = column == -1;
  if (all) {
    for (int i = 0; i < kBomColumnCount; ++i) {
      settings.order[i] = i;
      BomColumn& c = settings.columns[i];
      c.show = 1;
      // Table value 0 sets no kind here; the user columns get Text in the default branch further
      // down.
      if (DefaultBomColumnTypeTable[i] == 2) c.kind = kBomKindText;
      else if (DefaultBomColumnTypeTable[i] == 1) c.kind = kBomKindNumber;
    }
    settings.sortColumn = kBomSortBase + kBomType;
    settings.expand = 0;
    settings.viewReport = 1;
  }
  for (int i = 0; i < kBomColumnCount; ++i) {
    // A single-column reset reaches just the format part below, so order, visibility, sort column
    // and switches stay as they are.
    if (!all && i != column) continue;
    BomColumn& c = settings.columns[i];
    c.alignment = kBomAlignRight;
    c.digits = 0;
    switch (i) {
      // Qty alone gets tighter limits, 3 to 10; the other columns keep the -1 and 100 of
      // InitBomColumn.
      case kBomQty: c.width = 10; c.widthMin = 3; c.widthMax = 10; break;
      case kBomType: case kBomValue: c.width = 15; break;
      case kBomUnitPower: c.width = 10; c.digits = 2; break;
      case kBomTotalPower: c.width = 11; c.digits = 2; break;
      case kBomUnitCost: case kBomTotalCost: c.width = 10; c.digits = 4; break;
      case kBomParts: c.alignment = kBomAlignLeft; c.width = 20; break;
      default: c.width = 30; c.kind = kBomKindText; break;  // user columns
    }
  }
}

const char* BomColumnSortName(int column) {
  // The range check matters because the section writer passes sortColumn minus its base without
  // testing it.
  return column >= 0 && column < kBomColumnCount ? kSortNames[column] : "";
}

std::vector<std::string> WriteBomSectionLines(const BomSettings& s) {
  std::vector<std::string> lines;
  auto add = [&](const std::string& key, const std::string& value) { lines.push_back(key + "=" + value); };
  for (int c = kBomType; c <= kBomTotalCost; ++c) {
    const BomColumn& col = s.columns[c];
    const std::string p = kKeyPrefix[c];
    add(p + ".show", TrueFalse(col.show));
    // Right is the default here, and LoadBomSettings reads into a fresh block, so the line can be
    // left out without losing anything.
    if (col.alignment != kBomAlignRight) add(p + ".alignment", AlignmentText(col.alignment));
    add(p + ".width", std::to_string(col.width));
    // Type, Value and Qty write no digits, matching the keys ReadColumnKey takes.
    if (c >= kBomUnitPower) add(p + ".digits", std::to_string(col.digits));
  }
  for (int c = kBomUser1; c <= kBomUser4; ++c) {
    const BomColumn& col = s.columns[c];
    const std::string p = kKeyPrefix[c];
    const std::string& name = s.userNames[c - kBomUser1];
    if (!name.empty()) add(p + ".text", "\"" + name + "\"");
    // Text is the default kind and goes unwritten. The digits of a text column are not written
    // either, so they come back as 0.
    if (col.kind == kBomKindNumber) add(p + ".type", "Number");
    if (col.alignment != kBomAlignRight) add(p + ".alignment", AlignmentText(col.alignment));
    add(p + ".width", std::to_string(col.width));
    if (col.kind == kBomKindNumber) add(p + ".digits", std::to_string(col.digits));
  }
  const BomColumn& parts = s.columns[kBomParts];
  add("Parts.show", TrueFalse(parts.show));
  // Written in every case because the default of Parts is Left, not Right.
  add("Parts.alignment", AlignmentText(parts.alignment));
  add("Parts.width", std::to_string(parts.width));
  add("Expand", TrueFalse(s.expand));
  add("ViewReport", TrueFalse(s.viewReport));
  // A sortColumn of 1517 is index 3 and writes UNITPOWER.
  add("Sort", BomColumnSortName(s.sortColumn - kBomSortBase));
  for (int position = 0; position < kBomColumnCount; ++position)
    if (s.order[position] != kBomParts)
      add("Map " + std::to_string(position), BomColumnSortName(s.order[position]));
  return lines;
}

void ReadBomSectionLines(BomSettings& s, const std::vector<std::string>& lines) {
  // Set even when there are no lines, so that a circuit that had the section gets it back on
  // storing.
  s.inUse = 1;
  // -1 marks a position no Map line has named yet. Position 11 is not touched, as Parts has no Map
  // line.
  for (int position = 0; position < kBomParts; ++position) s.order[position] = -1;
  for (const std::string& line : lines) {
    // The first equals sign splits the line, so a value may contain more of them. Lines without
    // one are skipped.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Upper(Trim(std::string_view(line).substr(0, equals)));
    const std::string_view value = Trim(std::string_view(line).substr(equals + 1));
    if (key == "SORT") {
      const int index = SortNameIndex(value);
      if (index >= 0) s.sortColumn = kBomSortBase + index;
    } else if (key.compare(0, 4, "MAP ") == 0) {
      const std::string digits = key.substr(4);
      char* end = nullptr;
      // "Map 3=USER1" gives position 3 and index 7, so the fourth report column becomes User1. A
      // position outside 0..10 or an unknown name changes nothing.
      const long position = std::strtol(digits.c_str(), &end, 10);
      const int index = SortNameIndex(value);
      if (end != digits.c_str() && position >= 0 && position < kBomParts && index >= 0)
        s.order[position] = index;
    } else if (key == "EXPAND") {
      s.expand = EqualNoCase(value, "True") ? 1 : 0;
    } else if (key == "VIEWREPORT") {
      s.viewReport = EqualNoCase(value, "True") ? 1 : 0;
    } else {
      // The result is ignored, so unknown keys are passed over silently.
      ReadColumnKey(s, key, value);
    }
  }
  // A partial or damaged order is discarded as a whole.
  for (int position = 0; position < kBomParts; ++position) {
    // One unnamed position is enough to put all eleven back in index order.
    if (s.order[position] != -1) continue;
    for (int p = 0; p < kBomParts; ++p) s.order[p] = p;
    break;
  }
}

BomSettings LoadBomSettings(const CCirDoc& document) {
  BomSettings settings;
  // The first section of that name decides. Without one the defaults are returned with inUse 0.
  for (const KeptSection& kept : document.keptSections)
    if (EqualNoCase(kept.name, "BOM")) {
      ReadBomSectionLines(settings, kept.lines);
      break;
    }
  return settings;
}

void StoreBomSettings(CCirDoc& document, const BomSettings& settings) {
  // A circuit whose settings were neither read nor confirmed does not gain a section.
  if (!settings.inUse) return;
  for (KeptSection& kept : document.keptSections)
    if (EqualNoCase(kept.name, "BOM")) {
      kept.lines = WriteBomSectionLines(settings);
      return;
    }
  KeptSection kept;
  kept.name = "BOM";
  kept.anchor = "BOM";
  kept.lines = WriteBomSectionLines(settings);
  document.keptSections.push_back(std::move(kept));
}

}  // namespace qv
