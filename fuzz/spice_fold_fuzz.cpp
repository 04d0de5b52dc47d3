// The SPICE text export's line folding: the first byte chooses the width (20 to 275) and
// the SPICE 2G dialect (upper case), the rest is one element line. Folding must never
// split a word: with the continuation marks taken out, the output is the line again, with
// a blank missing only where a line broke at one, or a break before an operator inside
// braces (an expression). A fold that breaks a name or a number aborts (a finding).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "translate/spice_export.h"

namespace {

char Fold(char c, bool upper) { return upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c; }

bool IsOperator(char c) { return std::string("+-*/^=<>!&|,()").find(c) != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = 20 + data[0] % 256;
  const bool spice2g = data[0] >= 128;
  std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  // One line as the export builds it (a record ends in its line feed), no NUL bytes.
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  line += '\n';
  std::string out;
  qv::WriteFoldedLine(out, line, width, spice2g);
  // Walk both: every character of the line comes back in order; where the output has a
  // break the line did not, the line stood at a blank or before an operator in braces.
  const char mark = !line.empty() && line[0] == '*' ? '*' : '+';
  std::size_t i = 0;
  int braces = 0;
  bool quoted = false;
  for (std::size_t o = 0; o < out.size();) {
    if (i < line.size() && Fold(line[i], spice2g) == out[o]) {
      if (line[i] == '"') quoted = !quoted;
      if (!quoted && line[i] == '{') ++braces;
      if (!quoted && line[i] == '}' && braces > 0) --braces;
      ++i;
      ++o;
      continue;
    }
    const bool inserted = out[o] == '\n' && o + 2 < out.size() && out[o + 1] == mark && out[o + 2] == ' ';
    if (!inserted) std::abort();  // a character changed or went missing
    o += 3;
    bool atBlank = false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
      atBlank = true;
    }
    const bool beforeOperator = braces > 0 && i < line.size() && IsOperator(line[i]);
    if (!atBlank && !beforeOperator) std::abort();  // a word was split
  }
  if (i != line.size()) std::abort();  // the end of the line went missing
  return 0;
}
