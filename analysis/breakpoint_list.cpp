/*
 * Edits breakpoint texts and their enable flags as two parallel arrays. An operation that adds or
 * erases a text does the same to its flag, so one index serves both, and a selection equal to the
 * text count means the empty line.
 */
#include "analysis/breakpoint_list.h"

#include <algorithm>

namespace qv {

BreakpointList::BreakpointList(std::vector<std::string> t, std::vector<std::uint8_t> e)
    : texts(std::move(t)), enabled(std::move(e)) {
  // The two arrays of a kind have one length; a short one is brought up to it.
  const std::size_t n = std::max(texts.size(), enabled.size());
  texts.resize(n);
  // A text that came without a flag starts unchecked, unlike a typed one, which gets 1.
  enabled.resize(n, 0);
}

std::string BreakpointList::SelectedText() const {
  return OnEmptyLine() ? std::string() : texts[static_cast<std::size_t>(selected)];
}

// LineCount() is at least 1, so the upper bound is never negative.
void BreakpointList::Select(int line) { selected = std::clamp(line, 0, LineCount() - 1); }

bool BreakpointList::SetFieldText(const std::string& text) {
  if (OnEmptyLine()) {
    if (text.empty()) return false;
    texts.push_back(text);
    enabled.push_back(1);
    selected = static_cast<int>(texts.size()) - 1;
    return true;
  }
  if (text.empty()) return RemoveSelected();
  std::string& stored = texts[static_cast<std::size_t>(selected)];
  if (stored == text) return false;
  stored = text;
  return true;
}

bool BreakpointList::RemoveSelected() {
  if (OnEmptyLine()) return false;
  texts.erase(texts.begin() + selected);
  enabled.erase(enabled.begin() + selected);
  Select(selected);
  return true;
}

void BreakpointList::RemoveAll() {
  texts.clear();
  enabled.clear();
  selected = 0;
}

void BreakpointList::SetChecked(int line, bool checked) {
  if (line >= 0 && line < static_cast<int>(enabled.size())) enabled[static_cast<std::size_t>(line)] = checked ? 1 : 0;
}

}  // namespace qv
