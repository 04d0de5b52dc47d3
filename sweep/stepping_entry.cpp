/*
 * Resets, names and finds stepping entries. An entry counts as free by its Step It bit alone, so
 * one that is switched off can be handed out while it still holds texts.
 */
#include "sweep/stepping_entry.h"

#include "core/text_utils.h"

namespace qv {

void FreeSteppingList(SteppingEntry& entry) {
  entry.listValues.clear();
  entry.listItemTexts.clear();
  entry.listCount = 0;
}

// The texts remembered per method and the run fields stay as they are.
void ClearSteppingEntry(SteppingEntry& entry) {
  entry.flags = kStepNewFlags;
  entry.name.clear();
  entry.parameter.clear();
  entry.fromText.clear();
  entry.toText.clear();
  entry.stepText.clear();
}

bool IsNewSteppingEntry(const SteppingEntry& entry) {
  return entry.flags == kStepNewFlags && entry.name.empty() && entry.parameter.empty() &&
         entry.fromText.empty() && entry.toText.empty() && entry.stepText.empty();
}

std::string SteppingEntryName(const SteppingEntry& entry, bool keepValue) {
  if (entry.parameter.empty() || (!keepValue && EqualNoCase(entry.parameter, "Value")))
    return entry.name;
  return entry.name + "." + entry.parameter;
}

// Nothing is reserved: the same entry comes back until the caller sets kStepEnabled on it. The
// pointer refers into this table.
SteppingEntry* SteppingTable::FirstFreeEntry(int kind) {
  if (kind < 0 || kind >= kSteppingKindCount) return nullptr;
  for (int i = 0; i < kSteppingUserEntries; ++i)
    if (!entries[kind][i].InUse()) return &entries[kind][i];
  return nullptr;
}

}  // namespace qv
