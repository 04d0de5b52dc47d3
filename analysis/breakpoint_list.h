#pragma once
// The Breakpoints dialog's working copy of one analysis kind's breakpoints: the list shows
// one line per breakpoint (its check mark the enable flag) and one empty last line where
// new breakpoints are typed. The dialog's edits are these operations; OK hands the copy
// back to the analysis document.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct BreakpointList {
  std::vector<std::string> texts;
  std::vector<std::uint8_t> enabled;  // parallel to texts
  int selected = 0;                   // the selected line; texts.size() is the empty line

  BreakpointList() = default;
  BreakpointList(std::vector<std::string> t, std::vector<std::uint8_t> e);

  int LineCount() const { return static_cast<int>(texts.size()) + 1; }
  bool OnEmptyLine() const { return selected >= static_cast<int>(texts.size()); }
  // The text the "Break at" field shows for the selection (empty on the empty line).
  std::string SelectedText() const;
  void Select(int line);
  // The field's text changed: on the empty line a non-empty text becomes a new, enabled
  // breakpoint (which is then selected); on a breakpoint's line a non-empty text replaces
  // it with the line's check mark kept; an empty text removes the selected breakpoint.
  // True when the list changed.
  bool SetFieldText(const std::string& text);
  // Removes the selected breakpoint (the empty line stays); the line at the same place,
  // or the one before when the last went, is selected. True when one was removed.
  bool RemoveSelected();
  void RemoveAll();
  void SetChecked(int line, bool checked);
};

}  // namespace qv
