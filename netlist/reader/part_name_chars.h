#pragma once
// The characters of part labels and definition names.
#include <string_view>

namespace qv {

inline constexpr unsigned kNameAllowDot = 0x40;

// A label character: a letter, a digit or one of $ % * + - / _ ("." with kNameAllowDot).
bool IsLabelChar(char c, unsigned flags);

// True when the name is null or empty or holds a character that is no label character.
bool HasIllegalNameChar(const char* name, unsigned flags);

// True unless the text is a letter or "_" followed by letters, digits and "_".
bool IsNotIdentifier(const char* text);

// A grid text that names a node: label characters and "." only ("+5V", "VCC/2", "OUT.1").
bool IsPlainNodeNameText(std::string_view text);

}  // namespace qv
