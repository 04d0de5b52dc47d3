#include "analysis/default_limits.h"

#include <cstdio>
#include <unordered_set>
#include <vector>

#include "analysis/limits_parse.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"

namespace qv {
namespace {

constexpr int kAnalogNode = 0;
constexpr int kDigitalNode = 1;

int EntryNodeKind(int entry) {
  const LimitsHooks& hooks = LimitsHookTable();
  return hooks.nodeKind ? hooks.nodeKind(entry) : kAnalogNode;
}

bool BeginsWithDigit(const std::string& name) {
  return !name.empty() && name[0] >= '0' && name[0] <= '9';
}

int HighestNode() {
  int highest = 0;
  for (const NodeNameEntry& entry : CompilerNodes().g_nodeNames)
    if (entry.node > highest) highest = entry.node;
  return highest;
}

std::string Format(const char* format, const std::string& name) {
  char text[256];
  std::snprintf(text, sizeof text, format, name.c_str());
  return text;
}

bool FillText(std::string& text, const char* value) {
  if (!text.empty()) return false;
  text = value;
  return !text.empty();
}

bool FillDynamicTexts(AnalysisLimitsData& data, int mode) {
  bool changed = false;
  if (mode == kDynamicAc) {
    changed |= FillText(data.dynamicAcTemperature, "27");
    changed |= FillText(data.dynamicAcFrequencies, "1E6");
    changed |= FillText(data.dynamicAcSliderPercent, "10");
  } else if (mode == kDynamicDc) {
    changed |= FillText(data.dynamicDcTemperature, "27");
    changed |= FillText(data.dynamicDcSliderPercent, "10");
  }
  return changed;
}

// The distortion output expression: the first named analog node, else the first
// numbered one, else "1".
std::string DistortionOutputDefault() {
  std::string name;
  const int highest = HighestNode();
  for (int node = 1; node <= highest && name.empty(); ++node) name = FindNodeName(node, kAnalogNode, true);
  for (int node = 1; node <= highest && name.empty(); ++node) name = FindNodeName(node, kAnalogNode, false);
  return Format("V(%s)", name.empty() ? std::string("1") : name);
}

const char* DefaultXExpression(int kind) {
  switch (kind) {
    case kLimitsAc: return "F";
    case kLimitsDc: return "DCINPUT1";
    default: return "T";
  }
}

// Where the default Y expressions of one call stand: the analog walk, then the digital one.
struct NodeWalk {
  int step = 1;
  int analogIndex = 0;
  bool analogNamed = true;
  int digitalIndex = 0;
  bool digitalNamed = true;
};

// The next default Y expression for the row; empty when no node is left.
std::string NextYExpression(NodeWalk& walk, int kind, int row) {
  std::string name = NextDefaultNodeName(walk.step, walk.analogIndex, kAnalogNode, walk.analogNamed);
  if (!name.empty()) {
    ++walk.analogIndex;
    if (kind == kLimitsAc) return Format(row % 2 == 0 ? "db(v(%s))" : "ph(v(%s))", name);
    return Format("v(%s)", name);
  }
  if (kind == kLimitsAc) return std::string();  // AC curves have no digital default
  name = NextDefaultNodeName(1, walk.digitalIndex, kDigitalNode, walk.digitalNamed);
  if (name.empty()) return std::string();
  ++walk.digitalIndex;
  return Format("d(%s)", name);
}

bool FillRowDefaults(AnalysisLimitsData& data, int kind) {
  std::vector<LimitsRow>& rows = data.kinds[kind].rows;
  bool changed = false;
  for (LimitsRow& row : rows)
    if (row.plotGroup == '0') {
      row.plotGroup = ' ';
      changed = true;
    }
  NodeWalk walk;
  walk.step = kind == kLimitsAc ? 2 : 1;
  // The smallest alias id no row holds, found once and moved on as rows take ids.
  std::unordered_set<int> usedIds;
  for (const LimitsRow& row : rows)
    if (row.aliasId > 0) usedIds.insert(row.aliasId);
  int nextId = 1;
  auto takeFreeAliasId = [&]() {
    while (usedIds.count(nextId)) ++nextId;
    usedIds.insert(nextId);
    return nextId;
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    LimitsRow& row = rows[i];
    if (!row.IsPlotted() && !(row.options & kRowNumericOutput)) continue;
    if (row.yExpression.empty()) {
      row.yExpression = NextYExpression(walk, kind, static_cast<int>(i));
      if (row.yExpression.empty()) {
        // No node left: this and every later row without a Y expression go unplotted.
        for (std::size_t j = i; j < rows.size(); ++j)
          if (rows[j].yExpression.empty() && rows[j].plotGroup != '\0') {
            rows[j].plotGroup = '\0';
            changed = true;
          }
        return changed;
      }
      changed = true;
    }
    changed |= FillText(row.xExpression, DefaultXExpression(kind));
    changed |= row.FillMissingFormats();
    if (row.aliasId == -1) {
      row.aliasId = takeFreeAliasId();
      changed = true;
    }
    changed |= FillText(row.xRange, "Auto");
    changed |= FillText(row.yRange, "Auto");
  }
  return changed;
}

}  // namespace

std::string FindNodeName(int node, int nodeKind, bool named) {
  const std::vector<NodeNameEntry>& names = CompilerNodes().g_nodeNames;
  std::string numbered;
  for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
    const NodeNameEntry& entry = names[i];
    if (entry.node != node || entry.scope != 1 || entry.text.empty()) continue;
    const std::string name = NodeEntryName(entry);
    if (EntryNodeKind(i) != nodeKind) continue;
    if (!BeginsWithDigit(name)) {
      if (named) return name;
      return std::string();  // the node has a proper name
    }
    if (numbered.empty()) numbered = name;
  }
  return named ? std::string() : numbered;
}

std::string NextDefaultNodeName(int step, int& index, int nodeKind, bool& namedPhase) {
  if (step < 1) step = 1;
  const int highest = HighestNode();
  // The names FindNodeName gives, for every node of the kind from one walk over the table
  // (a walk per node made a circuit of many nodes quadratic): the last proper top-level
  // name of each node, else its last numbered one.
  std::vector<std::string> proper(static_cast<std::size_t>(highest) + 1), numbered(proper.size());
  const std::vector<NodeNameEntry>& names = CompilerNodes().g_nodeNames;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const NodeNameEntry& entry = names[i];
    if (entry.node < 1 || entry.node > highest || entry.scope != 1 || entry.text.empty()) continue;
    const std::string name = NodeEntryName(entry);
    if (EntryNodeKind(i) != nodeKind) continue;
    (BeginsWithDigit(name) ? numbered : proper)[static_cast<std::size_t>(entry.node)] = name;
  }
  auto node = [&] { return static_cast<std::size_t>(index / step + 1); };
  if (namedPhase) {
    for (; index / step + 1 <= highest; index += step)
      if (!proper[node()].empty()) return proper[node()];
    namedPhase = false;
    index = 0;
  }
  for (; index / step + 1 <= highest; index += step)
    if (proper[node()].empty() && !numbered[node()].empty()) return numbered[node()];
  return std::string();
}

bool DefaultLimits(AnalysisLimitsData& data, int kind) {
  bool changed = FillDynamicTexts(data, LimitsGlobals().g_dynamicMode);
  AnalysisKindLimits* k = data.Kind(kind);
  if (!k) return changed;
  for (int n = 0; n < LimitsFieldCount(kind); ++n) {
    if (kind == kLimitsDistortion && n == kDistOutputExpression) {
      if (k->fields[n].empty()) {
        k->fields[n] = DistortionOutputDefault();
        changed = true;
      }
      continue;
    }
    changed |= FillText(k->fields[n], FindLimitsField(kind, n)->defaultText);
  }
  changed |= FillRowDefaults(data, kind);
  return changed;
}

}  // namespace qv
