#pragma once
// What a probe click in a SPICE text means: the statement the clicked line belongs to
// (its first word, following "+" continuation lines up) and the word under the click.
#include <string>
#include <vector>

namespace qv {

struct ProbeTextWords {
  bool taken = false;  // false: the click means nothing to probe
  std::string statement, word;
  bool onName = false;  // the click was on the statement's name
};
// The lines of the text, the clicked line and column (from 0). A click inside a
// .SUBCKT ... .ENDS block, or on white space, is not taken.
ProbeTextWords ProbeWordsAt(const std::vector<std::string>& lines, int line, int column);

}  // namespace qv
