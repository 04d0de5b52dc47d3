/*
 * Keeps recently used texts in fixed arrays, newest in slot 0, and saves or loads them as numbered
 * keys. The first count slots are in use, though some may be empty, and a text, its second text
 * and its value share one index and move together. Loading splits each line into key and value and
 * lets the slot number in the key choose the place, growing the list when needed. The recent file
 * list is one shared instance, set up on first use and guarded by an optional blocker function.
 */
#include "core/history_list.h"

#include <cstdlib>

#include "core/key_writers.h"
#include "core/state_registry.h"

namespace qv {
namespace {

HistoryList g_recentFileList;
bool g_recentFileListReady = false;
bool (*g_recentFileBlocked)() = nullptr;

// The blocker is dropped as well, so it has to be installed again after a reset.
void ResetRecentFiles() {
  g_recentFileList = HistoryList{};
  g_recentFileListReady = false;
  g_recentFileBlocked = nullptr;
}
const bool g_registered = RegisterStateReset(&ResetRecentFiles);

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

}  // namespace

void HistoryList::Init(int size, std::string_view key, std::string_view secondKey, bool secondAreTexts) {
  keyName.assign(key);
  secondKeyName.assign(secondKey);
  secondValuesAreTexts = secondAreTexts;
  for (int i = 0; i < kHistoryMaxSlots; ++i) {
    texts[i].clear();
    secondTexts[i].clear();
    values[i] = 0;
  }
  count = 0;
  // The count must already be 0 here: SetSize returns early when the size equals the count, and a
  // size of 0 or less leaves the list without slots.
  SetSize(size);
}

int HistoryList::Clear() {
  int old = count;
  for (int i = 0; i < count; ++i) {
    texts[i].clear();
    secondTexts[i].clear();
  }
  count = 0;
  return old;
}

void HistoryList::SetSize(int n) {
  if (n > kHistoryMaxSlots) n = kHistoryMaxSlots;
  if (n <= 0 || n == count) return;
  // Entries past the new end are wiped now, so a later growth shows empty slots and not old texts.
  for (int i = n; i < count; ++i) {
    texts[i].clear();
    secondTexts[i].clear();
    values[i] = 0;
  }
  count = n;
}

void HistoryList::Add(std::string_view text, int value, std::string_view secondText) {
  // Without a match the last slot counts as the one to give up. With a match at k only slots 0 to
  // k - 1 move down, so entries behind it keep their places.
  int k = count - 1;
  for (int i = 0; i < count; ++i) {
    if (EqualsNoCaseAscii(texts[i], text)) {
      k = i;
      break;
    }
  }
  if (count > 0) {
    for (int i = k; i > 0; --i) {
      texts[i] = std::move(texts[i - 1]);
      secondTexts[i] = std::move(secondTexts[i - 1]);
      values[i] = values[i - 1];
    }
  }
  texts[0].assign(text);
  secondTexts[0].assign(secondText);
  values[0] = value;
}

void HistoryList::FillCombo(std::vector<std::string>& items) const {
  items.clear();
  for (int i = 0; i < count; ++i)
    if (!texts[i].empty()) items.push_back(texts[i]);
}

// The slot number after the stem, as a slot index; -1 when it is ignored. Grows the list
// up to the slot when it lies beyond the count.
int HistoryList::SlotFromKey(std::string_view key, std::string_view stem) {
  int n = std::atoi(std::string(key.substr(stem.size())).c_str());
  // Text that is no number gives 0 from atoi and is refused here along with slots above 20.
  if (n < 1 || n > kHistoryMaxSlots) return -1;
  if (n > count) SetSize(n);
  return n - 1;
}

int HistoryList::ReadKeyItem(std::string_view key, std::string_view valueText) {
  if (keyName.empty() || !StartsWithNoCase(key, keyName)) return 0;
  int slot = SlotFromKey(key, keyName);
  // A key with an unusable slot number stores nothing but still counts as handled.
  if (slot >= 0) texts[slot].assign(valueText);
  return 1;
}

MessageId HistoryList::Serialize(SectionFile& file, bool countKeyFlag) {
  if (file.mode == kFileWriting) {
    // The count goes out first, so that a reader sets the size before the slots arrive.
    MessageId result = WriteKeyInt(file, countKeyFlag ? keyName + "Max" : std::string("Max"), count);
    for (int i = 0; i < count; ++i) {
      // An empty slot is skipped without renumbering the rest, so the others return to the same
      // slots.
      if (texts[i].empty()) continue;
      std::string number = std::to_string(i + 1);
      result = WriteKeyValue(file, keyName + number, texts[i]);
      if (secondKeyName.empty()) continue;
      if (secondValuesAreTexts) {
        if (!secondTexts[i].empty()) result = WriteKeyValue(file, secondKeyName + number, secondTexts[i]);
      } else if (values[i] != 0) {
        // The value is written as a single character, so only its low eight bits are kept; 0 means
        // no value and is not written.
        char character[2] = {static_cast<char>(values[i]), '\0'};
        result = WriteKeyValue(file, secondKeyName + number, character);
      }
    }
    return result;
  }
  char line[520];
  std::string key, value;
  while (ReadSectionLine(file, line, sizeof line) == 1) {
    SplitKeyValue(line, key, value);
    // SplitKeyValue turns keys into upper case, hence the spelling here.
    if (key == "MAX") {
      SetSize(std::atoi(value.c_str()));
    } else if (ReadKeyItem(key, value)) {
    } else if (!secondKeyName.empty() && StartsWithNoCase(key, secondKeyName)) {
      int slot = SlotFromKey(key, secondKeyName);
      if (slot < 0) continue;
      if (secondValuesAreTexts) secondTexts[slot] = value;
      else values[slot] = value.empty() ? 0 : static_cast<unsigned char>(value[0]);
    }
  }
  return file.error;
}

HistoryList& RecentFileList() {
  (void)g_registered;
  // Init runs on first use, and again after a reset, because the list has no key name until then.
  if (!g_recentFileListReady) {
    g_recentFileList.Init(10, "File", "", false);
    g_recentFileListReady = true;
  }
  return g_recentFileList;
}

void SetRecentFileBlocker(bool (*blocked)()) { g_recentFileBlocked = blocked; }
RecentFileBlocker GetRecentFileBlocker() { return g_recentFileBlocked; }

void AddRecentFile(std::string_view path) {
  if (g_recentFileBlocked && g_recentFileBlocked()) return;
  RecentFileList().Add(path, 0, {});
}

MessageId SerializeRecentFileSection(SectionFile& file, bool partialLoad) {
  if (partialLoad && file.mode != kFileWriting) return file.SkipToNextSection();
  return RecentFileList().Serialize(file, false);
}

}  // namespace qv
