/*
 * Holds the limits fields and rows of each analysis kind and changes them by kind number. The
 * methods that take a kind check it before touching its data, and the row methods get their kind
 * through Kind, which gives null for a number out of range.
 */
#include "analysis/limits_data.h"

#include <algorithm>
#include <new>

namespace qv {

AnalysisKindLimits* AnalysisLimitsData::Kind(int kind) {
  return kind >= 0 && kind < kLimitsKindCount ? &kinds[kind] : nullptr;
}

const AnalysisKindLimits* AnalysisLimitsData::Kind(int kind) const {
  return kind >= 0 && kind < kLimitsKindCount ? &kinds[kind] : nullptr;
}

std::string* AnalysisLimitsData::Field(int kind, int field) {
  if (field < 0 || field >= LimitsFieldCount(kind)) return nullptr;
  return &kinds[kind].fields[field];
}

// Empties the texts but keeps the rows; ClearLimitsRows does the reverse.
void AnalysisLimitsData::ClearLimitsTexts() {
  for (AnalysisKindLimits& k : kinds)
    for (std::string& text : k.fields) text.clear();
}

void AnalysisLimitsData::ClearLimitsRows() {
  for (AnalysisKindLimits& k : kinds) {
    k.rows.clear();
    // clear() alone keeps the capacity, so this asks for the memory back.
    k.rows.shrink_to_fit();
  }
}

MessageId AnalysisLimitsData::SetLimitsRowCount(int kind, int n) {
  AnalysisKindLimits* k = Kind(kind);
  // A bad kind or a negative count gives the same message as a failed allocation.
  if (!k || n < 0) return kMsgOutOfMemory;
  const std::size_t count = static_cast<std::size_t>(n);
  if (count <= k->rows.size()) {
    k->rows.resize(count);
    return kMsgOk;
  }
  // Room is reserved first (doubling, so adding rows one at a time stays linear): a failed
  // allocation leaves the rows as they were.
  try {
    if (count > k->rows.capacity()) k->rows.reserve(std::max(count, k->rows.capacity() * 2));
    const std::size_t first = k->rows.size();
    k->rows.resize(count);
    // Only the added rows are initialised; earlier ones keep their contents.
    for (std::size_t i = first; i < count; ++i) k->rows[i].Init();
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

void AnalysisLimitsData::RemoveLimitsRow(int kind, int row) {
  AnalysisKindLimits* k = Kind(kind);
  if (!k || row < 0 || row >= static_cast<int>(k->rows.size())) return;
  k->rows.erase(k->rows.begin() + row);
}

int AnalysisLimitsData::NextFreeAliasId(int kind) const {
  const AnalysisKindLimits* k = Kind(kind);
  if (!k) return 1;
  std::vector<int> used;
  for (const LimitsRow& row : k->rows)
    if (row.aliasId > 0) used.push_back(row.aliasId);
  // Sorting lets one pass find the gap. For ids 1, 2, 2, 4, next reaches 3, the second 2 is passed
  // over, and 4 ends the search with 3.
  std::sort(used.begin(), used.end());
  int next = 1;
  for (int id : used) {
    if (id == next) ++next;
    else if (id > next) break;
  }
  return next;
}

}  // namespace qv
