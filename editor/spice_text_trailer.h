#pragma once
// The display-setting trailer of a SPICE text file: lines beginning ";$" at the end of the
// file that carry the window's text, comment and background colours, its font and the
// SPICE dialect. Reading cuts them off the text and applies them to the document;
// writing appends them after the text. Only SPICE text documents carry them.
#include <string>
#include <string_view>

namespace qv {

class CTxtDoc;

// Cuts the trailer off the end of the text (the text then ends with the line end before
// the first trailer line) and applies its values: colours, face, size, style and the
// display-settings flag, the dialect. A ";$" line with an unknown key, or any other line,
// ends the trailer there and stays in the text.
void ReadSpiceTextTrailer(std::string& text, CTxtDoc& document);

// What is written after the text: a line end when the text needs one before a trailer,
// the six display lines when the document carries display settings, the dialect line
// unless the dialect is "not a SPICE format".
std::string SpiceTextTrailer(std::string_view text, const CTxtDoc& document);

}  // namespace qv
