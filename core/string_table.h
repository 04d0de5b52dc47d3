#pragma once
// The program's one string table. Each folder keeps its rows in strings.inc beside its
// code as lines of the form
//     {15002, "%EInsufficient memory."},
// and the build merges them into kStringRows. Texts beginning with "%E" are errors,
// "%W" warnings.
#include <cstddef>
#include <string_view>

namespace qv {

struct StringRow {
  int id;
  const char* text;
};

extern const StringRow kStringRows[];
extern const std::size_t kStringRowCount;

// The text of an id, or nullptr when the table has no row for it.
const char* FindStringText(int id);

// Test seam: the id of the first duplicated row, or 0 when every id is unique.
int FirstDuplicateStringId();

}  // namespace qv
