/*
 * Builds a delimited text table of components, saves it to disk, and sets cost and power in bulk.
 * FormatPartsList gathers the whole text in one Writer, either group by group or as a single list
 * sorted by name, and WritePartsList saves that text. SetCostAndPower stands apart and changes the
 * loaded component libraries in place.
 */
#include "libedit/parts_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"
#include "core/message_id.h"
#include "core/text_utils.h"

namespace qv {

namespace {

// %g keeps six significant digits and drops trailing zeros: 0.50 gives 0.5 and 1234567 gives
// 1.23457e+06.
std::string FormatG(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

struct Writer {
  const PartsListChoice& c;
  std::string out;
  std::string q, d;

  explicit Writer(const PartsListChoice& choice) : c(choice) {
    switch (c.delimiter) {
      case PartsListDelimiter::kTab: d = "\t"; break;
      case PartsListDelimiter::kSemicolon: d = ";"; break;
      case PartsListDelimiter::kComma: d = ","; break;
      default: d = " "; break;
    }
    q = c.qualifier == PartsListQualifier::kDoubleQuote ? "\"" : c.qualifier == PartsListQualifier::kSingleQuote ? "'" : "";
  }
  std::string Quoted(const std::string& s) const { return q + s + q; }
  // Column order and conditions must match Row, or values would stand under the wrong titles.
  void Header() {
    out += Quoted("Name");
    if (c.shape) out += d + Quoted("Shape");
    if (c.definition) out += d + Quoted("Definition");
    if (c.cost) out += d + "Cost";
    if (c.power) out += d + "Power";
    if (c.memo) out += d + Quoted("Memo");
    out += "\n";
  }
  void Row(const ComponentDefinition& def) {
    out += Quoted(def.name);
    if (c.shape) out += d + Quoted(def.shape == &g_autoMacroShape ? std::string("AutoMacro") : def.shapeName);
    if (c.definition) {
      // The type is checked before it indexes the table, and a null name becomes empty text
      // because a std::string cannot be built from null.
      const char* typeName = IsValidElectricalType(def.type) ? ElectricalTypeTable[def.type].typeName : "";
      out += d + Quoted(typeName ? typeName : "");
    }
    if (c.cost) out += d + FormatG(def.cost);
    if (c.power) out += d + FormatG(def.power);
    if (c.memo) out += d + Quoted(def.memo);
    out += "\n";
  }
  void Group(const ComponentLibraryFile& library, const ComponentGroup& g) {
    if (g.parent) {
      std::string path;
      // Walks up from the group, putting each name in front and leaving out the root: Filters
      // inside Analog inside the root gives Analog\Filters. The root itself gets no heading.
      for (const ComponentGroup* p = &g; p && p->parent; p = p->parent) path = path.empty() ? p->name : p->name + "\\" + path;
      out += "\n" + Quoted(path) + "\n";
    }
    for (const ComponentDefinition& def : library.definitions)
      if (def.groupId == g.id) Row(def);
    for (const auto& child : g.children) Group(library, *child);
  }
};

}  // namespace

std::string FormatPartsList(const ComponentLibraryFile& library, const ComponentGroup* group,
                            const PartsListChoice& choice) {
  Writer w(choice);
  w.Header();
  // Without a group the whole library is listed, even when selectedGroupOnly is set.
  if (choice.selectedGroupOnly && group) {
    w.Group(library, *group);
  } else {
    // Sorting pointers leaves the library's own order unchanged.
    std::vector<const ComponentDefinition*> sorted;
    for (const ComponentDefinition& d : library.definitions) sorted.push_back(&d);
    std::stable_sort(sorted.begin(), sorted.end(), [](const ComponentDefinition* a, const ComponentDefinition* b) {
      return CompareNatural(a->name.c_str(), b->name.c_str()) < 0;
    });
    for (const ComponentDefinition* d : sorted) w.Row(*d);
  }
  return w.out;
}

MessageId WritePartsList(const std::string& path, const ComponentLibraryFile& library, const ComponentGroup* group,
                         const PartsListChoice& choice) {
  const std::string text = FormatPartsList(library, group, choice);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return kMsgErrnoBase + errno;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Saved before fclose, which may change errno; EIO stands in when fwrite left no error number.
  const int error = errno;
  std::fclose(file);
  return written ? kMsgOk : kMsgErrnoBase + (error ? error : EIO);
}

// Counts fields, not components: setting both values on one component adds 2, and a value equal to
// the old one still counts.
int SetCostAndPower(int electricalType, std::optional<double> cost, std::optional<double> power, bool onlyZero) {
  int changed = 0;
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    for (ComponentDefinition& d : library.definitions) {
      if (d.type != electricalType) continue;
      if (cost && !(onlyZero && d.cost != 0)) {
        d.cost = *cost;
        ++changed;
      }
      if (power && !(onlyZero && d.power != 0)) {
        d.power = *power;
        ++changed;
      }
    }
  }
  return changed;
}

}  // namespace qv
