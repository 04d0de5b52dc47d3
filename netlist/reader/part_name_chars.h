#pragma once
// The characters of part labels and definition names.

namespace qv {

inline constexpr unsigned kNameAllowDot = 0x40;

// A label character: a letter, a digit or one of $ % * + - / _ ("." with kNameAllowDot).
bool IsLabelChar(char c, unsigned flags);

// True when the name is null or empty or holds a character that is no label character.
bool HasIllegalNameChar(const char* name, unsigned flags);

// True unless the text is a letter or "_" followed by letters, digits and "_".
bool IsNotIdentifier(const char* text);

}  // namespace qv
