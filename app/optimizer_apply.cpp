#include "app/optimizer_apply.h"

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/limits_write_back.h"
#include "app/optimizer_targets.h"
#include "app/run_entry.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_element.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

struct RowRecord {
  OptimizerTarget target;
  std::string modelName;     // the model whose parameter the row names
  std::string newModelName;  // the copy that receives the row's value
  bool skip = true;
};

// The name without a trailing "_OPT<digits>" (any case).
std::string BaseModelName(const std::string& name) {
  const std::size_t at = name.size() >= 5 ? name.rfind('_') : std::string::npos;
  if (at == std::string::npos || at + 5 > name.size() || !EqualNoCase(name.substr(at, 4), "_OPT")) return name;
  for (std::size_t i = at + 4; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return name;
  return name.substr(0, at);
}

std::string FormatApplied(const NumberFormat& format, double value) {
  char text[64] = {0};
  format.FormatValue(text, 51, value, 0, 0);
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool IsModelRow(const RowRecord& r) {
  return r.target.kind == OptimizerTargetKind::kModelParameter ||
         r.target.kind == OptimizerTargetKind::kPartModelParameter;
}

// Makes (or shares) the model copy of row f and writes into it every row of the same model.
void ApplyModelParameter(std::string& text, std::vector<RowRecord>& records, const std::vector<FindRow>& rows,
                         std::size_t f, const NumberFormat& format) {
  RowRecord& r = records[f];
  const bool direct = r.target.kind == OptimizerTargetKind::kModelParameter;
  if (direct) {
    for (std::size_t b = 0; b < f; ++b) {
      const RowRecord& earlier = records[b];
      if (earlier.target.kind == OptimizerTargetKind::kModelParameter && !earlier.newModelName.empty() &&
          EqualNoCase(earlier.modelName, r.modelName)) {
        r.newModelName = earlier.newModelName;
        return;
      }
    }
  }
  const std::string base = BaseModelName(r.modelName);
  for (int n = 1;; ++n) {
    const std::string candidate = base + "_OPT" + std::to_string(n);
    bool taken = TextHasModel(text, candidate);
    for (std::size_t b = 0; b < f && !taken; ++b) taken = EqualNoCase(records[b].newModelName, candidate);
    if (!taken) {
      r.newModelName = candidate;
      break;
    }
  }
  const int switched = SwitchPartsToModel(text, r.modelName, r.newModelName, direct ? std::string() : r.target.name);
  if (switched == 0 || !CopyModelInText(text, r.modelName, r.newModelName)) {
    r.newModelName.clear();
    return;
  }
  for (std::size_t b = f; b < records.size(); ++b) {
    RowRecord& other = records[b];
    if (other.skip || !IsModelRow(other) || !EqualNoCase(other.modelName, r.modelName)) continue;
    OptimizerTarget into;
    into.kind = OptimizerTargetKind::kModelParameter;
    into.name = r.newModelName;
    into.parameter = other.target.parameter;
    std::string missing;
    SetTargetValueInText(text, into, FormatApplied(format, rows[b].currentValue), missing);
    if (b != f) {
      if (other.target.kind == OptimizerTargetKind::kModelParameter) other.newModelName = r.newModelName;
      else other.skip = true;  // handled here
    }
  }
}

CircuitElement* FindSchematicPart(CCTDoc& document, const std::string& name) {
  for (CircuitElement& e : document.circuit.elements)
    if (EqualNoCase(GetAttributeValue(&e, kAttrPart), name)) return &e;
  return nullptr;
}

// A part's VALUE text with the row's value in it: "NAME=value" over the item of a
// "value.NAME" row (added when missing); a source's value text rebuilt the way a SPICE
// line's is; otherwise the first word replaced. Empty when the row changes nothing.
std::string SchematicValueText(const OptimizerTarget& target, const std::string& old, const std::string& value) {
  if (target.kind == OptimizerTargetKind::kSourceValue) {
    // The value text stands where it would on a source line of its own.
    const std::string prefix = target.name + " N1 N2 ";
    std::string line = prefix + old + "\n";
    std::string missing;
    if (SetTargetValueInText(line, target, value, missing) != kMsgOk) return {};
    return line.substr(prefix.size(), line.size() - prefix.size() - 1);
  }
  if (StartsWithNoCase(target.parameter, "value.")) {
    const std::string item = target.parameter.substr(6);
    // The item's number after "NAME=" (keyword texts keep their order); a new item at the end.
    std::string upper = old, key = item;
    MakeUpper(upper);
    MakeUpper(key);
    for (std::size_t at = upper.find(key); at != std::string::npos; at = upper.find(key, at + 1)) {
      if (at > 0 && upper[at - 1] != ' ') continue;
      std::size_t p = at + key.size();
      while (p < old.size() && old[p] == ' ') ++p;
      if (p >= old.size() || old[p] != '=') continue;
      ++p;
      while (p < old.size() && old[p] == ' ') ++p;
      std::size_t end = p;
      while (end < old.size() && old[end] != ' ') ++end;
      return old.substr(0, at) + item + "=" + value + old.substr(end);
    }
    return old + (old.empty() ? "" : " ") + item + "=" + value;
  }
  const std::size_t blank = old.find(' ');
  return blank == std::string::npos ? value : value + old.substr(blank);
}

// The grid text ".define NAME ..." of a schematic, and the name as it spells it.
GridTextRecord* FindGridDefine(CCTDoc& document, const std::string& name, std::string& spelled) {
  for (GridTextRecord& grid : document.circuit.gridTexts) {
    std::string text = grid.text;
    TrimSpace(text);
    if (!StartsWithNoCase(text, ".define")) continue;
    std::string rest = text.substr(7);
    TrimSpace(rest);
    spelled = rest.substr(0, rest.find_first_of(" \t"));
    if (EqualNoCase(spelled, name)) return &grid;
  }
  return nullptr;
}

// Model parameter rows of a schematic whose .MODEL statement stands on one of its text
// pages: the first row of a model makes the copy "<base>_OPT<n>" on that page (rows naming
// the same model directly share it and write their values into it), and the parts are
// switched to it through their MODEL attributes: every part of the old model for a row
// naming the model, the row's own part for a part's model parameter. Returns the rows done.
int ApplySchematicModelRows(CCTDoc& document, OptimizerBlock& block, const NumberFormat& format,
                            const std::function<std::string&(int)>& pageText,
                            std::vector<std::pair<CircuitElement*, std::pair<int, std::string>>>& attributes) {
  struct ModelRow {
    OptimizerTarget target;
    std::string model, copy;
    int page = -1;
    CircuitElement* part = nullptr;
  };
  std::vector<ModelRow> rows(block.findRows.size());
  int applied = 0;
  for (std::size_t f = 0; f < rows.size(); ++f) {
    ModelRow& r = rows[f];
    r.target = ParseOptimizerTarget(block.findRows[f].parameter);
    const bool direct = r.target.kind == OptimizerTargetKind::kModelParameter;
    if (!direct && r.target.kind != OptimizerTargetKind::kPartModelParameter) continue;
    const std::string value = FormatApplied(format, block.findRows[f].currentValue);
    if (value.empty()) continue;
    if (!direct && !(r.part = FindSchematicPart(document, r.target.name))) continue;
    r.model = direct ? r.target.name : GetAttributeValue(r.part, kAttrModel);
    for (int p = 0; p < static_cast<int>(document.circuit.pages.size()) && r.page < 0; ++p)
      if (document.circuit.pages[static_cast<std::size_t>(p)].type == kPageText && document.PageText(p) &&
          TextHasModel(pageText(p), r.model))
        r.page = p;
    if (r.model.empty() || r.page < 0) continue;
    // A direct row of a model an earlier direct row copied writes into that copy.
    for (std::size_t b = 0; b < f && direct; ++b)
      if (rows[b].target.kind == OptimizerTargetKind::kModelParameter && !rows[b].copy.empty() &&
          EqualNoCase(rows[b].model, r.model))
        r.copy = rows[b].copy;
    if (r.copy.empty()) {
      const std::string base = BaseModelName(r.model);
      for (int n = 1; r.copy.empty(); ++n) {
        const std::string candidate = base + "_OPT" + std::to_string(n);
        bool taken = false;
        for (int p = 0; p < static_cast<int>(document.circuit.pages.size()) && !taken; ++p)
          taken = document.circuit.pages[static_cast<std::size_t>(p)].type == kPageText && document.PageText(p) &&
                  TextHasModel(pageText(p), candidate);
        for (std::size_t b = 0; b < f && !taken; ++b) taken = EqualNoCase(rows[b].copy, candidate);
        if (!taken) r.copy = candidate;
      }
      if (!CopyModelInText(pageText(r.page), r.model, r.copy)) {
        r.copy.clear();
        continue;
      }
      for (CircuitElement& e : document.circuit.elements) {
        if (!EqualNoCase(GetAttributeValue(&e, kAttrModel), r.model) || (!direct && &e != r.part)) continue;
        attributes.push_back({&e, {kAttrModel, r.copy}});
      }
    }
    OptimizerTarget into;
    into.kind = OptimizerTargetKind::kModelParameter;
    into.name = r.copy;
    into.parameter = r.target.parameter;
    std::string missing;
    SetTargetValueInText(pageText(r.page), into, value, missing);
    if (direct) {
      r.target.tokens[static_cast<std::size_t>(r.target.nameToken)] = r.copy;
      block.findRows[f].parameter = JoinOptimizerTokens(r.target.tokens);
    }
    ++applied;
  }
  return applied;
}

// A schematic takes part values, "value.NAME" items and source values into its parts'
// VALUE attributes, and a define's value as a new ".define" line on its text page (the
// old definition, a grid text or a text page's line, commented out with "*"); all of it
// one undo step.
int ApplyToSchematic(CCTDoc& document, OptimizerBlock& block, const NumberFormat& format) {
  // Attribute changes: the part, the attribute id and the new text.
  std::vector<std::pair<CircuitElement*, std::pair<int, std::string>>> attributes;
  std::vector<std::pair<GridTextRecord*, std::string>> grids;
  std::map<int, std::string> pages;  // page index: its new text
  const std::function<std::string&(int)> pageText = [&](int page) -> std::string& {
    auto it = pages.find(page);
    if (it == pages.end()) it = pages.emplace(page, document.PageText(page)->Text()).first;
    return it->second;
  };
  int applied = ApplySchematicModelRows(document, block, format, pageText, attributes);
  for (const FindRow& row : block.findRows) {
    const OptimizerTarget target = ParseOptimizerTarget(row.parameter);
    const std::string value = FormatApplied(format, row.currentValue);
    if (value.empty()) continue;
    if (target.kind == OptimizerTargetKind::kDefine) {
      std::string spelled;
      const int textPage = document.FindTextPage();
      if (GridTextRecord* grid = FindGridDefine(document, target.name, spelled)) {
        if (textPage < 0 || !document.PageText(textPage)) continue;  // no page for the new line
        std::string commented = grid->text;
        commented[commented.find_first_not_of(" \t")] = '*';
        grids.emplace_back(grid, commented);
        AddDefineToText(pageText(textPage), spelled, value);
        ++applied;
        continue;
      }
      for (int page = 0; page < static_cast<int>(document.circuit.pages.size()); ++page) {
        if (document.circuit.pages[static_cast<std::size_t>(page)].type != kPageText || !document.PageText(page)) continue;
        std::string text = pageText(page);
        if (!ReplaceDefineInText(text, target.name, value)) continue;
        pageText(page) = text;
        ++applied;
        break;
      }
      continue;
    }
    if (target.kind != OptimizerTargetKind::kPartValue && target.kind != OptimizerTargetKind::kSourceValue) continue;
    CircuitElement* part = FindSchematicPart(document, target.name);
    if (!part) continue;
    const std::string text = SchematicValueText(target, GetAttributeValue(part, kAttrValue), value);
    if (text.empty()) continue;
    attributes.push_back({part, {kAttrValue, text}});
    ++applied;
  }
  for (auto it = pages.begin(); it != pages.end();) {  // pages a row looked at but left alone
    if (it->second == document.PageText(it->first)->Text()) it = pages.erase(it);
    else ++it;
  }
  if (attributes.empty() && grids.empty() && pages.empty()) return 0;
  CCTDoc::ValuesEdit edit;
  for (const auto& change : attributes) edit.attributes.emplace_back(change.first, change.second.first);
  for (const auto& change : grids) edit.gridTexts.push_back(change.first);
  for (const auto& change : pages) edit.pages.push_back(change.first);
  document.SaveValuesUndo(edit, "Optimize");
  for (const auto& [part, change] : attributes) SetAttributeValue(document.circuit, *part, change.first, change.second);
  for (const auto& [grid, text] : grids) grid->text = text;
  for (const auto& [page, text] : pages) document.PageText(page)->SetText(text);
  document.OnDocumentChanged();
  return applied;
}

}  // namespace

int ApplyOptimizedValues(CCTDoc& document, int kind) {
  if (kind < 0 || kind >= kOptimizerKindCount) return 0;
  TextBuffer* page = document.PageText(0);
  if (!page) {
    CG2DDoc& analysis = AnalysisDocumentOf(document);
    return ApplyToSchematic(document, analysis.optimizer.blocks[static_cast<std::size_t>(kind)], analysis.optimizer.format);
  }
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  OptimizerBlock& block = analysis.optimizer.blocks[static_cast<std::size_t>(kind)];
  const NumberFormat& format = analysis.optimizer.format;
  std::string text = page->Text();
  std::vector<RowRecord> records(block.findRows.size());
  for (std::size_t f = 0; f < block.findRows.size(); ++f) {
    RowRecord& r = records[f];
    r.target = ParseOptimizerTarget(block.findRows[f].parameter);
    if (r.target.kind == OptimizerTargetKind::kNone) continue;
    if (r.target.kind == OptimizerTargetKind::kModelParameter) r.modelName = r.target.name;
    if (r.target.kind == OptimizerTargetKind::kPartModelParameter) r.modelName = ModelOfPart(text, r.target.name);
    r.skip = IsModelRow(r) && r.modelName.empty();
  }
  int applied = 0;
  for (std::size_t f = 0; f < records.size(); ++f) {
    RowRecord& r = records[f];
    if (r.skip) continue;
    const std::string value = FormatApplied(format, block.findRows[f].currentValue);
    std::string missing;
    switch (r.target.kind) {
      case OptimizerTargetKind::kDefine:
        if (ReplaceDefineInText(text, r.target.name, value)) ++applied;
        break;
      case OptimizerTargetKind::kPartValue:
      case OptimizerTargetKind::kSourceValue:
        if (!value.empty() && SetTargetValueInText(text, r.target, value, missing) == kMsgOk) ++applied;
        break;
      default:
        ApplyModelParameter(text, records, block.findRows, f, format);
        if (r.newModelName.empty()) break;
        ++applied;
        if (r.target.kind == OptimizerTargetKind::kModelParameter) {
          r.target.tokens[static_cast<std::size_t>(r.target.nameToken)] = r.newModelName;
          block.findRows[f].parameter = JoinOptimizerTokens(r.target.tokens);
        }
    }
  }
  // One undo step for the whole change, made while the page still holds the old text.
  // A circuit shown in a window takes the change through its editor (its Undo restores
  // the old text in one step).
  if (text != page->Text()) {
    LimitsWriteBackHooks& hooks = LimitsWriteBackHookTable();
    if (!hooks.replaceText || !hooks.replaceText(document, text, "Optimize")) {
      document.SaveTextPageUndo(0, "Optimize");
      page->SetText(text);
    }
    document.OnDocumentChanged();
  }
  return applied;
}

}  // namespace qv
