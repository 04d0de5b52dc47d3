#pragma once
// Preferred path sets: named triples of DATA, LIBRARY and PICTURE lists that fill the
// three user path lists at once, and how file dialogs pick their first folder. Kept in
// the "Path Groups" settings section; edited in the Paths dialog.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class SectionFile;

// How file dialogs choose their initial folder (the Paths dialog's radio ids).
inline constexpr int kInitialPathDefined = 11115;
inline constexpr int kInitialPathLast = 11116;
inline constexpr int kInitialPathCurrent = 11117;

struct PreferredPathSet {
  std::string name;
  std::string lists[3];  // DATA, LIBRARY, PICTURE
  bool operator==(const PreferredPathSet&) const = default;
};

struct PathGroupState {
  std::vector<PreferredPathSet> sets;
  int initialPathMode = kInitialPathDefined;
};
PathGroupState& PathGroups();

// The set "QV8" of the current user lists, when there is no set at all.
void EnsureDefaultPathSet();

// Writes "InitialPath" and Title/Data/Library/Picture per set (quoted), or reads them: the
// sets are replaced, each Title starts a new set, lists before the first Title are ignored,
// other keys too. Returns the file's error.
MessageId SerializePathGroupsSection(SectionFile& file);

}  // namespace qv
