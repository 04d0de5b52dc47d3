/*
 * Splits an LED colour text into its name and two values, both taken by one token reader that
 * moves a shared position forward.
 */
#include "circuit/led_color_text.h"

namespace qv {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The next value token from position i: a braced expression whole, else up to a separator.
std::string NextToken(const std::string& text, std::size_t& i) {
  while (i < text.size() && IsSeparator(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && text[i] == '{') {
    int depth = 0;
    // Counting depth keeps nested braces together: "{a,{b}},2" yields "{a,{b}}". An unclosed brace
    // takes the rest of the text.
    for (; i < text.size(); ++i) {
      if (text[i] == '{') ++depth;
      if (text[i] == '}' && --depth == 0) {
        ++i;
        break;
      }
    }
  } else {
    while (i < text.size() && !IsSeparator(text[i])) ++i;
  }
  return text.substr(start, i - start);
}

}  // namespace

void ParseLedType(const std::string& text, std::string& name, std::string& onVoltage, std::string& onCurrent) {
  name.clear();
  onVoltage.clear();
  onCurrent.clear();
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return;
  name = text.substr(0, comma);
  std::size_t i = comma + 1;
  onVoltage = NextToken(text, i);
  // i continues behind the first token; a missing value comes out empty.
  onCurrent = NextToken(text, i);
}

}  // namespace qv
