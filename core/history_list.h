#pragma once
// HistoryList: a short most-recent-first list of texts (at most 20 slots), each with an
// optional second text or one-character value, kept for combo boxes and the list of
// recently used files. Saved in a settings section as numbered keys: the count under
// "Max" (or "%sMax"), the texts under "%s%d" with the key name and the slot number from 1.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/section_file.h"

namespace qv {

inline constexpr int kHistoryMaxSlots = 20;

class HistoryList {
 public:
  // Stores names and flag, clears every entry, then sets the size.
  void Init(int size, std::string_view keyName, std::string_view secondKeyName, bool secondValuesAreTexts);
  // Empties the slots in use; returns the old count.
  int Clear();
  // 1..20 slots (more is taken as 20; 0 or less does nothing); dropped slots lose their entries.
  void SetSize(int n);
  // Puts the text in front: an equal entry (any case) moves to the front in the new form
  // and loses its old second entry; otherwise the last slot is dropped. The count stays.
  void Add(std::string_view text, int value = 0, std::string_view secondText = {});
  // The non-empty texts in order, for the window layer to put into a combo box.
  void FillCombo(std::vector<std::string>& items) const;
  // A key of the form key name + slot number: stores the value text in that slot
  // (growing the list up to 20). 1 when the key began with the key name, else 0.
  int ReadKeyItem(std::string_view key, std::string_view valueText);
  // Writes or reads the settings form; the count goes under "%sMax" when countKeyFlag is
  // set, else "Max".
  MessageId Serialize(SectionFile& file, bool countKeyFlag);

  int count = 0;
  std::array<std::string, kHistoryMaxSlots> texts;
  std::array<std::string, kHistoryMaxSlots> secondTexts;
  std::array<int, kHistoryMaxSlots> values{};
  std::string keyName;
  std::string secondKeyName;  // empty: no second entries
  bool secondValuesAreTexts = false;

 private:
  int SlotFromKey(std::string_view key, std::string_view stem);
};

// The list of recently used files (10 slots, key name "File").
HistoryList& RecentFileList();
// While this returns true (batch run, demo playing, temporary copy being saved) no file is
// added. Installed by the application.
void SetRecentFileBlocker(bool (*blocked)());
using RecentFileBlocker = bool (*)();
RecentFileBlocker GetRecentFileBlocker();
void AddRecentFile(std::string_view path);
// The "Last Loaded Files" section: skipped in a partial load, else the list with "Max".
MessageId SerializeRecentFileSection(SectionFile& file, bool partialLoad);

}  // namespace qv
