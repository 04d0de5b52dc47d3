/*
 * Checks names character by character against the shared class table; HasIllegalNameChar and
 * IsNotIdentifier return true for a bad name, IsPlainNodeNameText for a good one.
 */
#include "netlist/reader/part_name_chars.h"

#include "core/char_class.h"

namespace qv {

bool IsLabelChar(char c, unsigned flags) {
  // The flag alone decides about a point, whatever the class table says of it.
  if (c == '.') return (flags & kNameAllowDot) != 0;
  return (CharClassTable[static_cast<unsigned char>(c)] & kClassNameChar) != 0;
}

bool HasIllegalNameChar(const char* name, unsigned flags) {
  // A missing or empty name counts as illegal.
  if (!name || !*name) return true;
  for (const char* c = name; *c; ++c) {
    if (!IsLabelChar(*c, flags)) return true;
  }
  return false;
}

bool IsNotIdentifier(const char* text) {
  if (!text || !(CharClassTable[static_cast<unsigned char>(*text)] & kClassIdentStart)) return true;
  for (const char* c = text + 1; *c; ++c) {
    if (!(CharClassTable[static_cast<unsigned char>(*c)] & kClassIdentChar)) return true;
  }
  return false;
}

bool IsPlainNodeNameText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsLabelChar(c, kNameAllowDot)) return false;
  return true;
}

}  // namespace qv
