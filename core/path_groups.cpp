/*
 * Holds the named path sets and the file dialogs' start mode in one shared state and converts them
 * to and from key/value lines of a settings section. A single function does both directions,
 * chosen by the file's mode, and reading rebuilds the sets from nothing. When no set exists, a
 * first one is copied from the user path lists.
 */
#include "core/path_groups.h"

#include "core/key_writers.h"
#include "core/paths.h"
#include "core/section_file.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

PathGroupState g_groups;

void Reset() { g_groups = PathGroupState{}; }
[[maybe_unused]] const bool g_registered = RegisterStateReset(Reset);

constexpr const char* kModeNames[] = {"Defined", "Last", "Current"};
constexpr const char* kListKeys[] = {"DATA", "LIBRARY", "PICTURE"};

// One leading and one trailing double quote come off.
std::string Unquoted(std::string value) {
  if (!value.empty() && value.front() == '"') value.erase(0, 1);
  if (!value.empty() && value.back() == '"') value.pop_back();
  return value;
}

}  // namespace

PathGroupState& PathGroups() { return g_groups; }

void EnsureDefaultPathSet() {
  if (!g_groups.sets.empty()) return;
  PreferredPathSet set;
  set.name = "QV8";
  for (int i = 0; i < kPathListCount; ++i) set.lists[i] = Paths().userPaths[i];
  g_groups.sets.push_back(set);
}

MessageId SerializePathGroupsSection(SectionFile& file) {
  if (file.mode == kFileWriting) {
    // The mode is an index into kModeNames: 11116 - 11115 = 1 gives "Last". A value outside the
    // three writes no line.
    const int mode = g_groups.initialPathMode - kInitialPathDefined;
    if (mode >= 0 && mode < 3) WriteKeyValue(file, "InitialPath", kModeNames[mode]);
    for (const PreferredPathSet& set : g_groups.sets) {
      WriteKeyQuoted(file, "Title", set.name);
      WriteKeyQuoted(file, "Data", set.lists[0]);
      WriteKeyQuoted(file, "Library", set.lists[1]);
      WriteKeyQuoted(file, "Picture", set.lists[2]);
    }
    return file.error;
  }
  // Only the sets are emptied; without a recognised InitialPath line the start mode keeps its
  // earlier value.
  g_groups.sets.clear();
  PreferredPathSet* current = nullptr;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    SplitKeyValue(file.currentLine, key, value);
    value = Unquoted(value);
    if (EqualNoCase(key, "InitialPath")) {
      for (int i = 0; i < 3; ++i)
        if (EqualNoCase(value, kModeNames[i])) g_groups.initialPathMode = kInitialPathDefined + i;
    } else if (EqualNoCase(key, "TITLE")) {
      g_groups.sets.push_back(PreferredPathSet{value, {}});
      // Taken anew after each push_back, which may move the elements and leave the old pointer
      // dangling.
      current = &g_groups.sets.back();
    } else if (current) {
      for (int i = 0; i < 3; ++i)
        if (EqualNoCase(key, kListKeys[i])) current->lists[i] = value;
    }
  }
  return file.error;
}

}  // namespace qv
