// The file dialogs' search as a name is typed: the first entry that begins with the text,
// the text shortened from the right until one does.
#include <gtest/gtest.h>

#include "core/typed_name_search.h"

namespace qv {
namespace {

TEST(TypedNameSearch, FirstEntryThatBeginsWithTheTextOrLessOfIt) {
  const std::vector<std::string> entries = {"b.cir", "abc.cir", "AMP.CIR", "zeta.ckt"};
  struct Case {
    const char* typed;
    int entry;
  };
  const Case cases[] = {
      {"ab", 1},      // abc.cir
      {"az", 1},      // nothing begins with "az": the first beginning with "a"
      {"AMP.c", 2},   // any letter case
      {"b", 0},
      {"q", -1},      // not even the first character
      {"", -1},
      {"zeta.ckt.bak", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstEntryForTypedName(entries, c.typed), c.entry) << c.typed;
  EXPECT_EQ(FirstEntryForTypedName({}, "a"), -1);
}

}  // namespace
}  // namespace qv
