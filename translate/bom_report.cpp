/*
 * Builds a bill of materials as fixed-width text and writes it to a file. Parts come straight from
 * the document or, when expansion is asked for, from a compile that flattens macros and
 * subcircuits. They are filtered and sorted, then gathered into groups of equal parts, and each
 * group becomes one numbered item with its quantity, power, cost and part names. Column settings
 * are indexed by column number, while `order` gives the position on the line; the Parts column
 * always comes last because it can wrap. Sorting and grouping use the same choice of value
 * attribute.
 */
#include "translate/bom_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_element.h"
#include "circuit/electrical_types.h"
#include "core/keyed_file.h"
#include "core/number_eval.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/reader/compile_state.h"

namespace qv {

namespace {

bool IsUserColumn(int column) { return column >= kBomUser1 && column <= kBomUser4; }

double AttributeNumber(const CircuitElement& part, AttributeKeyRef key) {
  return EvaluateNumberTextOrZero(GetAttributeValue(&part, key).c_str());
}

// Valid only for the four user columns, since the index is taken relative to the first of them.
const std::string& UserName(const BomSettings& s, int column) { return s.userNames[column - kBomUser1]; }

// The arguments are fixed as width, precision and number, to suit formats such as "%*.*f". Output
// beyond 511 characters is cut.
std::string Printed(const char* format, int a, int b, double x) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, a, b, x);
  return buffer;
}

std::string TrimmedBlanks(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// One entry of the part list: the part and its sort key (group quantity, power or cost).
struct BomEntry {
  const CircuitElement* part;
  double key;
};

int CompareNumbers(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// Returns a negative, zero or positive order. An unknown sort column compares all parts as equal,
// so the stable sort leaves them in their original order.
int CompareEntries(const BomSettings& s, const BomEntry& a, const BomEntry& b) {
  const CircuitElement& p = *a.part;
  const CircuitElement& q = *b.part;
  const int column = s.sortColumn - kBomSortBase;
  switch (column) {
    case kBomType: {
      if (p.ElectricalType() == q.ElectricalType()) return 0;
      return CompareNoCase(ElectricalTypeTable[p.ElectricalType()].typeName,
                           ElectricalTypeTable[q.ElectricalType()].typeName);
    }
    // Each part uses its own value attribute, as the id can differ between types. The comparison
    // is by text, so "10" comes before "9".
    case kBomValue:
      return CompareNoCase(GetAttributeValue(&p, BomValueAttributeId(p)),
                           GetAttributeValue(&q, BomValueAttributeId(q)));
    // These keys are group totals that BuildBomReport fills in before it sorts.
    case kBomQty: case kBomTotalPower: case kBomTotalCost: return CompareNumbers(a.key, b.key);
    case kBomUnitPower: return CompareNumbers(AttributeNumber(p, kBomAttrPower), AttributeNumber(q, kBomAttrPower));
    case kBomUnitCost: return CompareNumbers(AttributeNumber(p, kBomAttrCost), AttributeNumber(q, kBomAttrCost));
    case kBomUser1: case kBomUser2: case kBomUser3: case kBomUser4: {
      const std::string& name = UserName(s, column);
      if (s.columns[column].kind == kBomKindNumber)
        return CompareNumbers(AttributeNumber(p, std::string_view(name)), AttributeNumber(q, std::string_view(name)));
      return CompareNoCase(GetAttributeValue(&p, std::string_view(name)), GetAttributeValue(&q, std::string_view(name)));
    }
    default: return 0;
  }
}

// Indentation of a continuation line of the Parts column: the item number and every shown
// column before Parts.
int PartsIndent(const BomSettings& s) {
  // The 6 is the item number cell, five digits and a blank, and each column adds the blank that
  // FormatBomCell appends. Shown widths of 10 and 5 give 6 + 11 + 6 = 23.
  int indent = 6;
  for (int position = 0; position < kBomParts; ++position) {
    const BomColumn& c = s.columns[s.order[position]];
    if (c.show) indent += c.width + 1;
  }
  return indent;
}

// Closes the current line as a full cell and indents the next one to the start of the Parts
// column. `line` is emptied so that the caller goes on filling it.
void WrapPartsLine(const BomSettings& s, std::string& partsText, std::string& line) {
  partsText += FormatBomCell(s.columns[kBomParts], line);
  partsText += "\n" + std::string(static_cast<std::size_t>(PartsIndent(s)), ' ');
  line.clear();
}

}  // namespace

bool IsBomListablePart(const CircuitElement& part) {
  if (part.kind != kElementPart) return false;
  const int type = part.ElectricalType();
  // The type is checked before it is used as an index into the table in the return below.
  if (!IsValidElectricalType(type) || type == kTypeNull || type == kTypeBlank) return false;
  return ElectricalTypeTable[type].pinNameBase != kPinNamesLettered;
}

// Picks the attribute that stands for a part's value: its model name where the type needs a model,
// otherwise its plain value. Macros use their file and subcircuits their name.
int BomValueAttributeId(const CircuitElement& part) {
  const int type = part.ElectricalType();
  if (!IsValidElectricalType(type)) return kAttrValue;
  const ElectricalTypeEntry& row = ElectricalTypeTable[type];
  int id;
  if (row.modelType == -1 || (row.flags & kTypeModelOptional)) id = kAttrValue;
  else id = row.kind == 1 ? kAttrTimingModel : kAttrModel;
  if (type == kTypeMacro) id = kAttrFile;
  if (type == kTypeSubckt) id = kAttrName;
  // If the part lacks the chosen attribute, the type's first default attribute is taken, or the
  // second when the first is 0. The result can therefore be 0 if both are.
  if (!FindAttribute(&part, id)) id = row.defaultAttributes[0] ? row.defaultAttributes[0] : row.defaultAttributes[1];
  return id;
}

// Only shown columns separate parts, except that a named user column always counts. `v` is the
// value attribute of p and is used for both parts. Values ignore case, but cost and power must
// match as text, so "1" and "1.0" make two groups.
bool IsSameBomGroup(const BomSettings& s, const CircuitElement& p, const CircuitElement& q, int v) {
  if (s.columns[kBomType].show && p.ElectricalType() != q.ElectricalType()) return false;
  if (s.columns[kBomValue].show && !EqualNoCase(GetAttributeValue(&p, v), GetAttributeValue(&q, v))) return false;
  if (s.columns[kBomUnitCost].show &&
      GetAttributeValue(&p, kBomAttrCost) != GetAttributeValue(&q, kBomAttrCost))
    return false;
  if (s.columns[kBomUnitPower].show &&
      GetAttributeValue(&p, kBomAttrPower) != GetAttributeValue(&q, kBomAttrPower))
    return false;
  for (int c = kBomUser1; c <= kBomUser4; ++c) {
    const std::string& name = UserName(s, c);
    if (!name.empty() && GetAttributeValue(&p, std::string_view(name)) != GetAttributeValue(&q, std::string_view(name))) return false;
  }
  return true;
}

std::string GetBomColumnTitle(const BomSettings& s, int column) {
  // The titles are indexed by column number and must stay in the order of the column constants.
  static const char* const kTitles[] = {"Type", "Value", "Qty.", "Unit Power", "Total Power",
                                        "Unit Cost", "Total Cost"};
  if (column >= kBomType && column <= kBomTotalCost) return kTitles[column];
  if (IsUserColumn(column)) return UserName(s, column);
  return "";
}

// Cuts or pads the text to the column width and adds one separating blank; a negative width counts
// as 0. Centred "ABC" in width 6 gets one blank before and two after. An unknown alignment gives
// no cell at all.
std::string FormatBomCell(const BomColumn& column, std::string_view text) {
  const int w = std::max(column.width, 0);
  const std::string cut(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(w))));
  const int n = static_cast<int>(cut.size());
  switch (column.alignment) {
    case kBomAlignLeft: return cut + std::string(static_cast<std::size_t>(w - n), ' ') + " ";
    case kBomAlignRight: return std::string(static_cast<std::size_t>(w - n), ' ') + cut + " ";
    case kBomAlignCenter: {
      const int before = (w - n) / 2;
      return std::string(static_cast<std::size_t>(before), ' ') + cut +
             std::string(static_cast<std::size_t>(w - before - n), ' ') + " ";
    }
    default: return "";
  }
}

std::string FormatBomNumberCell(const BomColumn& column, double x) {
  const int w = column.width;
  int d = column.digits;
  std::string s = Printed("%*.*f", w, d, x);
  const int length = static_cast<int>(s.size());
  if (length > w) {
    // Gives up as many decimals as the text is too long. In width 8 with 3 digits, 123456.789
    // takes 10 characters, so d becomes 1 and the cell shows 123456.8.
    d += w - length;
    // -1 still fits, since printing no decimals also drops the point: 123456 in width 6 with 2
    // digits gives d = -1 and prints whole. Below that the exponent form is used.
    if (d < -1) {
      // The exponent form needs six characters besides its decimals, and a minus sign takes one
      // more.
      int p = w - 7;
      if (x < 0) --p;
      s = Printed("%*.*e", w, std::max(p, 0), x);
    } else {
      s = Printed("%*.*f", w, std::max(d, 0), x);
    }
  }
  // The padding from printf is removed so that the column's own alignment decides where the number
  // stands.
  return FormatBomCell(column, TrimmedBlanks(s));
}

std::string BuildBomReport(const std::vector<const CircuitElement*>& parts, const BomSettings& settings,
                           const BomHeader& header, const std::vector<std::string>& names) {
  // A working copy, because the names, widths and visibility of the user columns are adjusted
  // below.
  BomSettings s = settings;
  std::vector<BomEntry> list;
  std::map<const CircuitElement*, std::string> shownNames;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!IsBomListablePart(*parts[i])) continue;
    list.push_back({parts[i], 0.0});
    // `names` runs parallel to `parts`, not to the filtered list, so the name is looked up by the
    // original index. Parts without an entry fall back to their own part attribute.
    if (i < names.size()) shownNames[parts[i]] = names[i];
  }
  const auto nameOf = [&shownNames](const CircuitElement& part) -> const std::string& {
    const auto it = shownNames.find(&part);
    return it != shownNames.end() ? it->second : GetAttributeValue(&part, kAttrPart);
  };
  // An empty text tells WriteBomReportFile that there is nothing to write.
  if (list.empty()) return "";

  const int sortColumn = s.sortColumn - kBomSortBase;
  if (sortColumn == kBomQty || sortColumn == kBomTotalPower || sortColumn == kBomTotalCost) {
    // Every part gets the total of its whole group as its key, so members of a group sort alike.
    // Three equal parts costing 2 each all get the key 6 when sorting by total cost.
    for (BomEntry& p : list) {
      const int v = BomValueAttributeId(*p.part);
      for (const BomEntry& q : list) {
        if (!IsSameBomGroup(s, *p.part, *q.part, v)) continue;
        if (sortColumn == kBomQty) p.key += 1;
        else if (sortColumn == kBomTotalPower) p.key += AttributeNumber(*q.part, kBomAttrPower);
        else p.key += AttributeNumber(*q.part, kBomAttrCost);
      }
    }
  }
  // Being stable, the sort keeps parts with equal keys in the order in which they were passed in.
  std::stable_sort(list.begin(), list.end(),
                   [&](const BomEntry& a, const BomEntry& b) { return CompareEntries(s, a, b) < 0; });

  // A user column shows its attribute only when it names one.
  for (int c = kBomUser1; c <= kBomUser4; ++c) {
    std::string& name = s.userNames[c - kBomUser1];
    if (name == "<None>") name.clear();
    // A width below 1 means automatic: the longest of the name and all values, at most 30. A
    // 6-letter name with a longest value of 11 characters gives 11.
    if (s.columns[c].width < 1) {
      int width = static_cast<int>(name.size());
      if (!name.empty())
        for (const BomEntry& e : list) width = std::max(width, static_cast<int>(GetAttributeValue(e.part, std::string_view(name)).size()));
      s.columns[c].width = std::min(width, 30);
    }
    s.columns[c].show = name.empty() ? 0 : 1;
  }

  std::string out = "Bill of Materials\n";
  out += header.fileName + " " + header.company + " " + header.user + "\n";
  if (!header.stamp.empty()) out += header.stamp + "\n";
  out += "\n";
  char number[64];
  // Same width as the "%5d " of the item numbers, so the headings line up with the rows.
  std::snprintf(number, sizeof number, "%5s ", "Item");
  out += number;
  for (int position = 0; position < kBomParts; ++position) {
    const int c = s.order[position];
    if (s.columns[c].show) out += FormatBomCell(s.columns[c], GetBomColumnTitle(s, c));
  }
  const BomColumn& partsColumn = s.columns[kBomParts];
  if (partsColumn.show) out += FormatBomCell(partsColumn, "Parts");
  out += "\n";

  if (s.expand)
    list.erase(std::remove_if(list.begin(), list.end(), [](const BomEntry& e) {
                 // After expansion the contents of macros and subcircuits are listed on their own,
                 // so the instances themselves would count twice.
                 const int type = e.part->ElectricalType();
                 return type == kTypeMacro || type == kTypeSubckt;
               }), list.end());

  // Marks the entries not yet taken into a group. Members may be scattered through the sorted
  // list, so each group searches all the rest.
  std::vector<bool> present(list.size(), true);
  int item = 0, totalQuantity = 0;
  double totalPower = 0, totalCost = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!present[i]) continue;
    const CircuitElement& p = *list[i].part;
    const int v = BomValueAttributeId(p);
    std::string partsText, line;
    int quantity = 0;
    double groupPower = 0, groupCost = 0, unitPower = 0, unitCost = 0;
    // Starts at i itself, which always matches, so each item has at least one part.
    for (std::size_t j = i; j < list.size(); ++j) {
      if (!present[j] || !IsSameBomGroup(s, p, *list[j].part, v)) continue;
      const CircuitElement& q = *list[j].part;
      if (quantity > 0) {
        // The comma needs room as well; when the line is full it opens the next one.
        if (static_cast<int>(line.size()) + 1 > partsColumn.width) WrapPartsLine(s, partsText, line);
        line += ",";
      }
      const std::string& name = nameOf(q);
      // A name that would overrun moves to the next line whole. In width 10, "R1,R2,R3," has 9
      // characters, so "R10" starts a new line.
      if (static_cast<int>(line.size() + name.size()) > partsColumn.width) WrapPartsLine(s, partsText, line);
      line += name;
      ++quantity;
      // The last member's value is kept. When the unit column is shown, grouping has made this
      // text equal in all members, so it does not matter which one supplies it.
      unitPower = AttributeNumber(q, kBomAttrPower);
      unitCost = AttributeNumber(q, kBomAttrCost);
      groupPower += unitPower;
      groupCost += unitCost;
      present[j] = false;
    }
    // The last line was not passed to WrapPartsLine, so it is added here without a line break.
    if (!line.empty()) partsText += FormatBomCell(partsColumn, line);
    totalQuantity += quantity;
    totalPower += groupPower;
    totalCost += groupCost;
    std::snprintf(number, sizeof number, "%5d ", ++item);
    out += number;
    // The positions before kBomParts hold all other columns, and `order` tells which column stands
    // at each.
    for (int position = 0; position < kBomParts; ++position) {
      const int c = s.order[position];
      const BomColumn& column = s.columns[c];
      if (!column.show) continue;
      switch (c) {
        case kBomType: out += FormatBomCell(column, ElectricalTypeTable[p.ElectricalType()].typeName); break;
        case kBomValue: out += FormatBomCell(column, GetAttributeValue(&p, v)); break;
        case kBomQty: out += FormatBomCell(column, std::to_string(quantity)); break;
        case kBomUnitPower: out += FormatBomNumberCell(column, unitPower); break;
        case kBomTotalPower: out += FormatBomNumberCell(column, groupPower); break;
        case kBomUnitCost: out += FormatBomNumberCell(column, unitCost); break;
        case kBomTotalCost: out += FormatBomNumberCell(column, groupCost); break;
        // Only user columns remain here. They are read from the group's first part, as grouping
        // required the same text in every member.
        default: {
          const std::string& text = GetAttributeValue(&p, std::string_view(UserName(s, c)));
          out += column.kind == kBomKindNumber ? FormatBomNumberCell(column, EvaluateNumberTextOrZero(text.c_str()))
                                               : FormatBomCell(column, text);
        }
      }
    }
    if (partsColumn.show) out += partsText;
    out += "\n";
  }

  // "Total " is as wide as an item number cell, so the sums below fall under their columns.
  out += "\nTotal ";
  for (int position = 0; position < kBomParts; ++position) {
    const int c = s.order[position];
    const BomColumn& column = s.columns[c];
    if (!column.show) continue;
    if (c == kBomQty) out += FormatBomCell(column, std::to_string(totalQuantity));
    else if (c == kBomTotalPower) out += FormatBomNumberCell(column, totalPower);
    else if (c == kBomTotalCost) out += FormatBomNumberCell(column, totalCost);
    else out += std::string(static_cast<std::size_t>(std::max(column.width, 0)), ' ') + " ";
  }
  out += "\n";
  return out;
}

// The pointers refer to the document's own elements and hold only while that list is unchanged.
std::vector<const CircuitElement*> ListBomParts(const CCirDoc& document) {
  std::vector<const CircuitElement*> parts;
  for (const CircuitElement& element : document.circuit.elements)
    if (IsBomListablePart(element)) parts.push_back(&element);
  return parts;
}

// Returns kMsgOk also when there is nothing to list; `written` tells whether a file was really
// made. It may be null, and it is cleared first so that every early return leaves it false.
MessageId WriteBomReportFile(CCirDoc& document, const BomSettings& settings, const BomHeader& header,
                             const std::string& path, bool* written) {
  if (written) *written = false;
  std::string text;
  if (settings.expand) {
    // The expansion compile puts the parts of every macro and subcircuit instance into
    // the element list, each in its scope.
    CircuitCompileData& data = CompileDataOf(document);
    CompileState& c = Compile();
    // Stays on only for the compile and the naming of its parts. It is switched off below whether
    // the compile succeeds or not.
    c.g_translationMode = true;
    MessageId compiled = CompileForTranslation(
        data.compile, nullptr, kTranslateResolveModels | kTranslateExpandMacros | kTranslateFinishFlattening);
    if (compiled == kMsgOk) {
      std::vector<const CircuitElement*> parts;
      std::vector<std::string> names;
      for (const CircuitElement& element : document.circuit.elements) {
        if (!IsBomListablePart(element)) continue;
        parts.push_back(&element);
        names.push_back(GetScopedPartName(&data.expansion, &element));
      }
      // The text is built before the reset that follows, because `parts` points at elements of the
      // expanded circuit.
      text = BuildBomReport(parts, settings, header, names);
    }
    // Runs after a failed compile too, so that the derived data is cleared and the nodes are
    // marked for a new compile.
    data.compile.nodesDirty = true;
    ResetDerivedData(data.compile, kResetAll);
    ClearCurrentCircuit();
    c.g_translationMode = false;
    // The compile's own message is replaced by the code for an error that has been reported.
    if (compiled != kMsgOk) return kMsgAlreadyReported;
  } else {
    text = BuildBomReport(ListBomParts(document), settings, header);
  }
  if (text.empty()) return kMsgOk;
  KeyedFile file;
  MessageId result = file.Create(path);
  if (result) return result;
  result = file.WriteRawText(text);
  // The file is closed even if writing failed. The first error is the one returned, and a failed
  // close alone also counts as a failure.
  const MessageId closed = file.Close();
  if (!result) result = closed;
  if (!result && written) *written = true;
  return result;
}

}  // namespace qv
