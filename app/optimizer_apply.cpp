#include "app/optimizer_apply.h"

#include <cctype>
#include <string>
#include <vector>

#include "app/optimizer_targets.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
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

}  // namespace

int ApplyOptimizedValues(CCTDoc& document, int kind) {
  TextBuffer* page = document.PageText(0);
  if (!page || kind < 0 || kind >= kOptimizerKindCount) return 0;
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
  if (text != page->Text()) {
    document.SaveTextPageUndo(0, "Optimize");
    page->SetText(text);
    document.OnDocumentChanged();
  }
  return applied;
}

}  // namespace qv
