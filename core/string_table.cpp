#include "core/string_table.h"

#include <algorithm>
#include <vector>

namespace qv {
namespace {

// Rows sorted by id, built on first use; the table is constant for the whole run.
const std::vector<StringRow>& SortedRows() {
  static const std::vector<StringRow> rows = [] {
    std::vector<StringRow> v(kStringRows, kStringRows + kStringRowCount);
    std::stable_sort(v.begin(), v.end(),
                     [](const StringRow& a, const StringRow& b) { return a.id < b.id; });
    return v;
  }();
  return rows;
}

}  // namespace

const char* FindStringText(int id) {
  const auto& rows = SortedRows();
  auto it = std::lower_bound(rows.begin(), rows.end(), id,
                             [](const StringRow& r, int key) { return r.id < key; });
  if (it == rows.end() || it->id != id) return nullptr;
  return it->text;
}

int FirstDuplicateStringId() {
  const auto& rows = SortedRows();
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i].id == rows[i - 1].id) return rows[i].id;
  return 0;
}

}  // namespace qv
