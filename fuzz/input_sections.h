#pragma once
// A fuzz input of several files: the sections of the bytes between lines "@@@@" (the
// first section is the first file). Missing sections are empty.
#include <string>
#include <string_view>
#include <vector>

namespace qv::fuzz {

inline std::vector<std::string> SplitSections(std::string_view bytes, std::size_t count) {
  std::vector<std::string> sections;
  constexpr std::string_view kMark = "\n@@@@\n";
  while (sections.size() + 1 < count) {
    const std::size_t at = bytes.find(kMark);
    if (at == std::string_view::npos) break;
    sections.emplace_back(bytes.substr(0, at));
    bytes.remove_prefix(at + kMark.size());
  }
  sections.emplace_back(bytes);
  sections.resize(count);
  return sections;
}

}  // namespace qv::fuzz
