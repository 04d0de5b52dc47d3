/*
 * Moves label offsets between the "Offset=" lines of a kept document section and the label table.
 * Loading strips the key and hands the rest to ReadConditionOffsetLine; storing puts the key in
 * front of what ConditionOffsetLines gives, so kSectionName and kKey serve both directions.
 */
#include "editor/condition_offsets_section.h"

#include <algorithm>

#include "circuit/kept_sections.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr const char* kSectionName = "Condition Offsets";
constexpr std::string_view kKey = "Offset";

bool IsSection(const KeptSection& kept) { return EqualNoCase(kept.name, kSectionName); }

}  // namespace

void LoadConditionOffsets(const CCirDoc& document, std::vector<PartValueLabel>& labels) {
  for (const KeptSection& kept : document.keptSections) {
    if (!IsSection(kept)) continue;
    for (const std::string& line : kept.lines) {
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::string_view key(line.data(), equals);
      while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
      while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
      // Only the first "=" splits the line, so a value that holds another one is passed on whole.
      if (EqualNoCase(key, kKey)) ReadConditionOffsetLine(document, line.substr(equals + 1), labels);
    }
  }
}

void StoreConditionOffsets(CCirDoc& document, const std::vector<PartValueLabel>& labels) {
  std::vector<std::string> lines;
  for (const std::string& line : ConditionOffsetLines(labels)) lines.push_back(std::string(kKey) + "=" + line);
  auto& sections = document.keptSections;
  const auto found = std::find_if(sections.begin(), sections.end(), IsSection);
  if (lines.empty()) {
    if (found != sections.end()) sections.erase(found);
    return;
  }
  if (found != sections.end()) {
    // Only the lines are replaced, so a section that is already there keeps its name, anchor and
    // place in the list.
    found->lines = std::move(lines);
    return;
  }
  KeptSection kept;
  kept.name = kSectionName;
  kept.anchor = kSectionName;
  kept.lines = std::move(lines);
  sections.push_back(std::move(kept));
}

}  // namespace qv
