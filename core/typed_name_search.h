#pragma once
// The file dialogs' name box searches as the user types: the file list moves to the first
// entry that begins with the typed text (any letter case); when none does, the text is
// shortened from the right until one does or a single character is left.
#include <string>
#include <vector>

namespace qv {

// The index of the entry the list moves to, -1 when none begins even with the first
// character (or nothing is typed).
int FirstEntryForTypedName(const std::vector<std::string>& entries, const std::string& typed);

}  // namespace qv
