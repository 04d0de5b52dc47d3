/*
 * Finds the list entry for a name being typed by trying the whole text first and then ever shorter
 * beginnings. A longer match far down the list therefore wins over a shorter one near the top.
 */
#include "core/typed_name_search.h"

#include <cctype>

namespace qv {
namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix, std::size_t length) {
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

int FirstEntryForTypedName(const std::vector<std::string>& entries, const std::string& typed) {
  // With alpha and beta listed, bex fails at three characters and be then finds index 1.
  for (std::size_t length = typed.size(); length >= 1; --length)
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (StartsWithNoCase(entries[i], typed, length)) return static_cast<int>(i);
  return -1;
}

}  // namespace qv
