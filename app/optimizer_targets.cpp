/*
 * Turns the text of a Find row into a target and writes new values for such targets into a circuit
 * text. ParseOptimizerTarget splits and classifies the row; the kind it sets then selects the
 * fields filled by FillTargetSteppingEntry or the edit made by SetTargetValueInText. Edits find a
 * line through LinesOf and FindLine, a word through WordsOf, and splice the text at those offsets.
 * Offsets and views describe the text before the edit, so an edit comes last or works from the
 * back. Models and defines can also be copied, added or replaced, with new lines placed before
 * .END.
 */
#include "app/optimizer_targets.h"

#include <cctype>
#include <cstring>

#include "core/text_utils.h"
#include "devices/model_type_table.h"

namespace qv {
namespace {

// The same number as kMsgOptimizerTargetNotFound in app/optimizer_run.h; the two must change
// together.
constexpr MessageId kMsgTargetNotFound = 13293;

// Holds offsets, not pointers: an entry still fits after an edit further down the text, but not
// after one ahead of it that changes the length.
struct TextLine {
  std::size_t start = 0;  // offset of the line in the text
  std::size_t length = 0; // without its line end
};

// Empty lines are kept, and a final line end adds no extra line. "R1 1 0 5\r\n.END" gives {0, 8}
// and {10, 4}: the "\r" is taken off the length, while the next start still counts both
// characters.
std::vector<TextLine> LinesOf(const std::string& text) {
  std::vector<TextLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::size_t length = end - at;
    if (length > 0 && text[at + length - 1] == '\r') --length;
    lines.push_back({at, length});
    at = end + 1;
  }
  return lines;
}

// The line end the text uses ("\r\n" when its first line has one).
std::string LineEndOf(const std::string& text) {
  // A text without a newline counts as "\n" text. The nl > 0 test keeps text[nl - 1] inside the
  // string when the text begins with a newline.
  const std::size_t nl = text.find('\n');
  return nl != std::string::npos && nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

// To edit the text, the line's own start must be added to these offsets.
struct Word {
  std::size_t start, length;  // within the line
};

// Blank-separated words of a line ("(", ")", "," and "=" separate too, not kept).
std::vector<Word> WordsOf(std::string_view line) {
  std::vector<Word> words;
  std::size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '='; };
  while (i < line.size()) {
    while (i < line.size() && separator(line[i])) ++i;
    // Separators at the end of the line leave nothing to collect; without this exit an empty word
    // would be added.
    if (i >= line.size()) break;
    std::size_t start = i;
    // A braced expression is one word even with separators inside, so "{a + b}" can be replaced as
    // a whole. Without a closing brace it runs to the end of the line.
    if (line[i] == '{') {
      const std::size_t close = line.find('}', i);
      i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      while (i < line.size() && !separator(line[i])) ++i;
    }
    words.push_back({start, i - start});
  }
  return words;
}

// The view points into text, so callers finish reading it, or copy what they need, before they
// change the text.
std::string_view LineView(const std::string& text, const TextLine& line) {
  return std::string_view(text).substr(line.start, line.length);
}

std::string_view WordText(std::string_view line, const Word& w) { return line.substr(w.start, w.length); }

// Judges by the first character, so that values with a suffix ("4.7k") and braced expressions pass
// as well as plain numbers.
bool LooksNumeric(std::string_view word) {
  if (word.empty()) return false;
  const char c = word[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '{';
}

// Nodes of an element line by its first letter; -1 for elements whose value we do not set.
int NodeCount(char letter) {
  // The count tells SetTargetValueInText where values may start. words[0] is the name, so for a
  // resistor with 2 nodes the search begins at words[3].
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'R': case 'C': case 'L': case 'V': case 'I': case 'F': case 'H': case 'D': return 2;
    case 'E': case 'G': return 4;
    case 'Q': case 'J': case 'Z': return 3;
    case 'M': case 'T': return 4;
    default: return -1;
  }
}

// The index of the line whose first word is name (a part) or whose first two words are
// keyword and name (a .define, a .MODEL); -1 when none.
int FindLine(const std::string& text, const std::vector<TextLine>& lines, const char* keyword, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = LineView(text, lines[i]);
    const std::vector<Word> words = WordsOf(line);
    if (words.empty()) continue;
    // Whole words are compared, so a line commented out as "*R1 1 0 5" has the first word "*R1"
    // and does not match R1. The first matching line wins.
    if (!keyword) {
      if (EqualNoCase(WordText(line, words[0]), name)) return static_cast<int>(i);
    } else if (words.size() >= 2 && EqualNoCase(WordText(line, words[0]), keyword) &&
               EqualNoCase(WordText(line, words[1]), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The whole word must match, so an .ENDS line is passed over.
int FindEndLine(const std::string& text, const std::vector<TextLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<Word> words = WordsOf(LineView(text, lines[i]));
    if (!words.empty() && EqualNoCase(WordText(LineView(text, lines[i]), words[0]), ".END")) return static_cast<int>(i);
  }
  return -1;
}

// Inserts whole lines before the .END line, or at the end of the text.
void InsertBeforeEnd(std::string& text, const std::string& newLines) {
  // newLines must bring its own line end, or .END would be joined to its last line.
  const std::vector<TextLine> lines = LinesOf(text);
  const int end = FindEndLine(text, lines);
  if (end >= 0) {
    text.insert(lines[static_cast<std::size_t>(end)].start, newLines);
  } else {
    // A last line without a line end gets one first; otherwise the new text would continue that
    // line.
    if (!text.empty() && text.back() != '\n') text += LineEndOf(text);
    text += newLines;
  }
}

// Stores what was not found and returns the message, so that a failing branch needs a single
// return.
MessageId Missing(std::string& missing, const std::string& what) {
  missing = what;
  return kMsgTargetNotFound;
}

// Sets PARAM=value in the .MODEL statement that starts at line index first (its "+" lines
// included); a parameter not given is added after the first "(" or at the line's end.
void SetModelParameter(std::string& text, int first, const std::string& parameter, const std::string& value) {
  const std::vector<TextLine> lines = LinesOf(text);
  for (std::size_t i = static_cast<std::size_t>(first); i < lines.size(); ++i) {
    const std::string_view line = LineView(text, lines[i]);
    // The statement ends at the first line without "+" in its first column. An empty line ends it
    // too, and testing for that first keeps line[0] valid.
    if (i > static_cast<std::size_t>(first) && (line.empty() || line[0] != '+')) break;
    const std::vector<Word> words = WordsOf(line);
    for (std::size_t w = 0; w + 1 < words.size(); ++w) {
      if (!EqualNoCase(WordText(line, words[w]), parameter)) continue;
      // The word must be followed by "=" (blanks allowed around it).
      const std::size_t between = words[w].start + words[w].length;
      // WordsOf drops the "=", so it is looked for in the text between the two words. In ".MODEL
      // BF NPN(BF=50)" the first BF is followed by a blank and skipped, the second by "=" and its
      // 50 replaced.
      const std::string_view gap = line.substr(between, words[w + 1].start - between);
      if (gap.find('=') == std::string_view::npos) continue;
      text.replace(lines[i].start + words[w + 1].start, words[w + 1].length, value);
      return;
    }
  }
  // No line of the statement gives the parameter. Added to "NPN(BF=50)", IS=1e-14 yields
  // "NPN(IS=1e-14 BF=50)"; the blank after it keeps it apart from the next parameter.
  const TextLine& line = lines[static_cast<std::size_t>(first)];
  const std::string_view view = LineView(text, line);
  const std::size_t paren = view.find('(');
  if (paren != std::string_view::npos) {
    text.insert(line.start + paren + 1, parameter + "=" + value + " ");
  } else {
    text.insert(line.start + line.length, " " + parameter + "=" + value);
  }
}

// The transient functions whose arguments a Find row names ("pulse.v2"; a current source
// names them with i for v after the point), in the order of their arguments.
struct SourceFunction {
  SourceFunctionKind kind;
  // The keyword is matched in the circuit line, while row is the spelling before the point in a
  // Find row's parameter.
  const char* keyword;
  const char* row;
  // The position is the argument's index: "sin.freq" gives 2, the third number after SIN. A null
  // ends a shorter list; pulse fills all 7, which is why the search also checks a < 7.
  const char* arguments[7];
};
constexpr SourceFunction kSourceFunctions[] = {
    {SourceFunctionKind::kPulse, "PULSE", "pulse", {"v1", "v2", "td", "tr", "tf", "pw", "per"}},
    {SourceFunctionKind::kSin, "SIN", "sin", {"vo", "va", "freq", "td", "df", "ph", nullptr}},
    {SourceFunctionKind::kExp, "EXP", "exp", {"v1", "v2", "td1", "tc1", "td2", "tc2", nullptr}},
    {SourceFunctionKind::kSffm, "SFFM", "sffm", {"vo", "va", "freq", "mi", "fm", nullptr, nullptr}},
};

// The function and argument index a row parameter names ("pulse.v2", "sin.io"); null when
// it names none.
const SourceFunction* SourceFunctionArgument(const std::string& parameter, int& argument) {
  const std::size_t point = parameter.find('.');
  if (point == std::string::npos) return nullptr;
  std::string name = parameter.substr(point + 1);
  // "pulse.i2" is looked up as "v2". No argument name in the table begins with i, so the swap
  // cannot hide one.
  if (!name.empty() && (name[0] == 'i' || name[0] == 'I')) name[0] = 'v';
  for (const SourceFunction& f : kSourceFunctions) {
    if (!EqualNoCase(parameter.substr(0, point), f.row)) continue;
    // argument is written on a match alone; with a null result the caller's value stays as it was.
    for (int a = 0; a < 7 && f.arguments[a]; ++a)
      if (EqualNoCase(name, f.arguments[a])) {
        argument = a;
        return &f;
      }
  }
  return nullptr;
}

// A transient-function argument of a source line: the line's value text is read (DC
// value, AC magnitude and phase, the function and its arguments), the argument set (those
// missing before it written as 0) and the value text rebuilt by FormatSourceValue. A line
// without that function is left alone.
bool SetSourceFunctionArgument(std::string& text, std::size_t start, std::string_view line,
                               const SourceFunction& function, int argument, const std::string& value) {
  const std::vector<Word> words = WordsOf(line);
  constexpr std::size_t kFirst = 3;  // name and two nodes
  // With nothing after the nodes there is no function to change.
  if (words.size() <= kFirst) return false;
  SourceValueText source;
  source.function = function.kind;
  bool found = false;
  // Each word must be one this loop can store in source, since the rest of the line is written
  // anew from source alone. Every early return comes before the text is touched.
  for (std::size_t w = kFirst; w < words.size(); ++w) {
    const std::string_view word = WordText(line, words[w]);
    if (EqualNoCase(word, "DC") && w + 1 < words.size()) {
      source.dc = WordText(line, words[++w]);
    } else if (EqualNoCase(word, "AC") && w + 1 < words.size() && LooksNumeric(WordText(line, words[w + 1]))) {
      source.acMagnitude = WordText(line, words[++w]);
      // The phase is optional, so the next word is taken as one if it looks like a number; it may
      // just as well be the function's keyword.
      if (w + 1 < words.size() && LooksNumeric(WordText(line, words[w + 1]))) source.acPhase = WordText(line, words[++w]);
    } else if (EqualNoCase(word, function.keyword) && !found) {
      found = true;
      // Its arguments: the numbers inside its parentheses, or the numbers that follow it.
      const std::size_t after = words[w].start + words[w].length;
      // WordsOf drops the parentheses, so their positions are looked up in the line. In "PULSE(0
      // 5) 3" the 3 starts after the closing one, is not taken as an argument, and makes the next
      // round of the loop refuse the line.
      const std::size_t open = line.find_first_not_of(" \t", after);
      const bool parenthesised = open != std::string_view::npos && line[open] == '(';
      const std::size_t close = parenthesised ? line.find(')', open) : std::string_view::npos;
      while (w + 1 < words.size() && LooksNumeric(WordText(line, words[w + 1])) &&
             (!parenthesised || words[w + 1].start < close))
        source.arguments.emplace_back(WordText(line, words[++w]));
    } else if (w == kFirst && LooksNumeric(word)) {
      source.dc = word;  // a DC value without its keyword
    } else {
      return false;  // a word this rebuild would lose
    }
  }
  if (!found) return false;
  while (static_cast<int>(source.arguments.size()) <= argument) source.arguments.emplace_back("0");
  // The padding above guarantees that this index exists. For "SIN(0 1)" and sin.freq = 1k the
  // arguments 0 1 grow to 0 1 0, and the last then becomes 1k.
  source.arguments[static_cast<std::size_t>(argument)] = value;
  // Replaces everything from the fourth word to the line's end; the name and nodes keep their
  // spelling.
  text.replace(start + words[kFirst].start, line.size() - words[kFirst].start, FormatSourceValue(source));
  return true;
}

// The DC value, AC magnitude or AC phase of a source line "Vx n+ n- [DC] v [AC mag [phase]]
// [function]": the number after the keyword (a DC value may stand without its keyword right
// after the nodes); an AC phase not given is added after the magnitude. A function
// argument goes through SetSourceFunctionArgument.
bool SetSourceValue(std::string& text, std::size_t start, std::string_view line, const std::string& parameter,
                    const std::string& value) {
  // Function arguments are tried first; a parameter that names none falls through to the DC and AC
  // handling below.
  int argument = 0;
  if (const SourceFunction* function = SourceFunctionArgument(parameter, argument))
    return SetSourceFunctionArgument(text, start, line, *function, argument, value);
  const std::vector<Word> words = WordsOf(line);
  constexpr std::size_t kFirst = 3;  // name and two nodes
  // The search starts after the nodes, so a node called DC or AC is not taken for the keyword.
  // words.size() means not found.
  auto keyword = [&](const char* name) -> std::size_t {
    for (std::size_t w = kFirst; w < words.size(); ++w)
      if (EqualNoCase(WordText(line, words[w]), name)) return w;
    return words.size();
  };
  // Refuses an index past the end or a word that is no number, so a keyword without its value
  // makes the call fail with the text unchanged.
  auto replace = [&](std::size_t w) {
    if (w >= words.size() || !LooksNumeric(WordText(line, words[w]))) return false;
    text.replace(start + words[w].start, words[w].length, value);
    return true;
  };
  if (EqualNoCase(parameter, "dc.value")) {
    const std::size_t dc = keyword("DC");
    // "V1 1 0 DC 5" has its value at words[4], "V1 1 0 5" at words[3].
    return dc < words.size() ? replace(dc + 1) : replace(kFirst);
  }
  const std::size_t ac = keyword("AC");
  if (ac >= words.size()) {
    // A source without AC gets it at the end of its line (a phase with magnitude 0).
    const bool magnitude = EqualNoCase(parameter, "ac.magval");
    text.insert(start + line.size(), (magnitude ? " AC " : " AC 0 ") + value);
    return true;
  }
  // An AC without a number behind it is refused, since a phase would then be read as the
  // magnitude.
  if (!LooksNumeric(ac + 1 < words.size() ? WordText(line, words[ac + 1]) : "")) return false;
  if (EqualNoCase(parameter, "ac.magval")) return replace(ac + 1);
  if (ac + 2 < words.size() && LooksNumeric(WordText(line, words[ac + 2]))) return replace(ac + 2);
  // The phase must directly follow the magnitude because a function may come next: "AC 1 SIN(0 1)"
  // becomes "AC 1 90 SIN(0 1)".
  text.insert(start + words[ac + 1].start + words[ac + 1].length, " " + value);
  return true;
}

}  // namespace

// A row that is blank, a comment or malformed comes back with kind at its default. Tokens and name
// may be filled by then, so callers must go by kind.
OptimizerTarget ParseOptimizerTarget(const std::string& text) {
  OptimizerTarget target;
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos || text[begin] == '*') return target;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) target.tokens.push_back(word);
    word.clear();
  };
  for (std::size_t i = begin; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == ',') {
      flush();
    } else if (c == '(' || c == ')') {
      flush();
      // Parentheses become tokens of their own, so the row's shape can be checked by counting:
      // "R1(Value)" gives R1, (, Value and ).
      target.tokens.push_back(std::string(1, c));
    } else {
      word += c;
    }
  }
  flush();
  const std::vector<std::string>& t = target.tokens;
  std::size_t at = 0;
  // The sweep word stays in tokens; it just moves the name to index 1, which nameToken records.
  if (!t.empty() && (EqualNoCase(t[0], "DEC") || EqualNoCase(t[0], "OCT") || EqualNoCase(t[0], "LIN"))) at = 1;
  if (at >= t.size()) return target;
  target.nameToken = static_cast<int>(at);
  // Accepts "( X )" as the very end of the row, or nothing more at all. For "R1(Value)" open is 1
  // and there are 4 tokens, so 1 + 3 == 4 holds; a further token makes it fail.
  auto parenthesised = [&](std::size_t open, std::string& into) {
    if (open + 2 < t.size() && t[open] == "(" && t[open + 2] == ")" && open + 3 == t.size()) {
      into = t[open + 1];
      return true;
    }
    return open == t.size();
  };
  if (EqualNoCase(t[at], "PARAM")) {
    if (at + 2 != t.size()) return target;
    target.kind = OptimizerTargetKind::kDefine;
    target.name = t[at + 1];
    target.nameToken = static_cast<int>(at + 1);
  } else if (FindModelType(t[at]) >= 0 && at + 1 < t.size() && t[at + 1] != "(") {
    // Reached when a name follows the type directly. A part whose name is also a model type,
    // written with "(" next, goes to the part branch instead.
    target.modelType = t[at];
    target.name = t[at + 1];
    target.nameToken = static_cast<int>(at + 1);
    // The parameter is required here, and kind is set after this check so that an incomplete row
    // does not pass for a model target.
    if (!parenthesised(at + 2, target.parameter) || target.parameter.empty()) return target;
    target.kind = OptimizerTargetKind::kModelParameter;
  } else {
    target.name = t[at];
    if (!parenthesised(at + 1, target.parameter)) return target;
    const bool value = target.parameter.empty() || EqualNoCase(target.parameter, "Value") ||
                       StartsWithNoCase(target.parameter, "value.");
    // name[0] exists because flush stores no empty token.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(target.name[0])));
    int argument = 0;
    const bool source = (letter == 'V' || letter == 'I') &&
                        (EqualNoCase(target.parameter, "dc.value") || EqualNoCase(target.parameter, "ac.magval") ||
                         EqualNoCase(target.parameter, "ac.phaseval") ||
                         SourceFunctionArgument(target.parameter, argument) != nullptr);
    // The source test comes first. "Vin(pulse.v2)" is a source value, plain "Vin" and
    // "M1(value.W)" are part values, and "Q1(BF)" is a parameter of the part's model. The argument
    // index is not kept; SetSourceValue finds it again.
    target.kind = source  ? OptimizerTargetKind::kSourceValue
                  : value ? OptimizerTargetKind::kPartValue
                          : OptimizerTargetKind::kPartModelParameter;
  }
  return target;
}

void FillTargetSteppingEntry(const OptimizerTarget& target, SteppingEntry& entry) {
  // The whole entry is reset, so whatever the caller had in it is lost.
  entry = SteppingEntry();
  entry.flags = kStepEnabled | kStepList;
  entry.name = target.name;
  switch (target.kind) {
    case OptimizerTargetKind::kPartValue:
      entry.flags |= kStepComponent;
      entry.parameter = target.parameter.empty() ? "Value" : target.parameter;
      break;
    case OptimizerTargetKind::kSourceValue:
    case OptimizerTargetKind::kPartModelParameter:
      entry.flags |= kStepComponent;
      entry.parameter = target.parameter;
      break;
    case OptimizerTargetKind::kModelParameter:
      entry.flags |= kStepModel;
      // A model is addressed by type and name together, which replaces the bare name set above.
      entry.name = target.modelType + " " + target.name;
      entry.parameter = target.parameter;
      break;
    case OptimizerTargetKind::kDefine: entry.flags |= kStepSymbolic; break;
    // Assigned, not or-ed: this drops the enabled and list flags set at the top.
    case OptimizerTargetKind::kNone: entry.flags = kStepNewFlags; break;
  }
}

std::string FormatSourceValue(const SourceValueText& source) {
  // For a define the dc text is the whole value, without a "DC" keyword.
  if (source.function == SourceFunctionKind::kDefine) return source.dc;
  std::string text;
  auto add = [&](const std::string& part) {
    if (!text.empty()) text += ' ';
    text += part;
  };
  if (!source.dc.empty()) add("DC " + source.dc);
  // The phase is told by its position, so a phase without a magnitude needs a 0 before it: phase
  // 90 alone gives "AC 0 90".
  if (!source.acMagnitude.empty() || !source.acPhase.empty()) {
    add("AC " + (source.acMagnitude.empty() ? std::string("0") : source.acMagnitude));
    if (!source.acPhase.empty()) text += " " + source.acPhase;
  }
  // Indexed by the numeric value of SourceFunctionKind, so the order must follow that enum; a
  // value outside 1 to 7 writes no function.
  static const char* const kNames[] = {"", "Pulse", "Sin", "Exp", "PWL", "SFFM", "Noise", "Gaussian"};
  const int index = static_cast<int>(source.function);
  if (index >= 1 && index <= 7) {
    // Empty arguments at the end are left out, while those in between become 0 to keep later ones
    // in place: "0", "5", "", "1n", "" is written as 0 5 0 1n.
    std::size_t last = source.arguments.size();
    while (last > 0 && source.arguments[last - 1].empty()) --last;
    add(kNames[index]);
    for (std::size_t a = 0; a < last; ++a) text += " " + (source.arguments[a].empty() ? std::string("0") : source.arguments[a]);
    if (source.function == SourceFunctionKind::kPwl && !source.points.empty()) text += " " + source.points;
  }
  return text;
}

// No blank goes before a parenthesis, but one follows "(": the tokens of "R1(Value)" give "R1(
// Value)", which ParseOptimizerTarget splits into the same tokens.
std::string JoinOptimizerTokens(const std::vector<std::string>& tokens) {
  std::string text;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0 && tokens[i] != "(" && tokens[i] != ")") text += ' ';
    text += tokens[i];
  }
  return text;
}

std::string ModelOfPart(const std::string& text, const std::string& part) {
  const std::vector<TextLine> lines = LinesOf(text);
  const int index = FindLine(text, lines, nullptr, part);
  if (index < 0) return {};
  const std::string_view line = LineView(text, lines[static_cast<std::size_t>(index)]);
  const std::vector<Word> words = WordsOf(line);
  // Each word after the part's name is tried as a .MODEL name, so no node count is needed and
  // letters unknown to NodeCount work too. An empty result means no part line or no model in this
  // text.
  for (std::size_t w = 1; w < words.size(); ++w) {
    const std::string_view word = WordText(line, words[w]);
    if (FindLine(text, lines, ".MODEL", word) >= 0) return std::string(word);
  }
  return {};
}

bool TextHasModel(const std::string& text, const std::string& model) {
  return FindLine(text, LinesOf(text), ".MODEL", model) >= 0;
}

// On failure the text is unchanged and missing names what was not found; on success missing is not
// touched. The value is written as given, without a check.
MessageId SetTargetValueInText(std::string& text, const OptimizerTarget& target, const std::string& value,
                               std::string& missing) {
  const std::vector<TextLine> lines = LinesOf(text);
  switch (target.kind) {
    case OptimizerTargetKind::kDefine: {
      const int index = FindLine(text, lines, ".DEFINE", target.name);
      if (index < 0) return Missing(missing, ".define " + target.name);
      const TextLine& line = lines[static_cast<std::size_t>(index)];
      const std::vector<Word> words = WordsOf(LineView(text, line));
      if (words.size() < 3) return Missing(missing, ".define " + target.name);
      // Replaces up to the line's end, because a define's value may be several words: ".define X 2
      // * Y" becomes ".define X 5".
      text.replace(line.start + words[2].start, line.length - words[2].start, value);
      return kMsgOk;
    }
    case OptimizerTargetKind::kPartValue: {
      const int index = FindLine(text, lines, nullptr, target.name);
      const int nodes = NodeCount(target.name.empty() ? ' ' : target.name[0]);
      // A part whose letter NodeCount does not know is reported just like one that is absent.
      if (index < 0 || nodes < 0) return Missing(missing, target.name);
      const TextLine& line = lines[static_cast<std::size_t>(index)];
      const std::string_view view = LineView(text, line);
      const std::vector<Word> words = WordsOf(view);
      // "value.NAME" names the item NAME=... of the part's line (a MOSFET's W, a line's Z0).
      if (StartsWithNoCase(target.parameter, "value.")) {
        // Drops the six characters of "value.". In "M1 1 2 3 4 MOD W=10u" the search for W starts
        // at words[5], past the 4 nodes, finds it at words[6] and replaces words[7].
        const std::string item = target.parameter.substr(6);
        for (std::size_t w = static_cast<std::size_t>(nodes) + 1; w + 1 < words.size(); ++w) {
          if (!EqualNoCase(WordText(view, words[w]), item)) continue;
          text.replace(line.start + words[w + 1].start, words[w + 1].length, value);
          return kMsgOk;
        }
        return Missing(missing, target.name + "(" + target.parameter + ")");
      }
      // Takes the first number after the nodes, passing over a model name: in "C1 1 0 CMOD 10p"
      // the 10p is replaced.
      for (std::size_t w = static_cast<std::size_t>(nodes) + 1; w < words.size(); ++w) {
        if (!LooksNumeric(WordText(view, words[w]))) continue;
        text.replace(line.start + words[w].start, words[w].length, value);
        return kMsgOk;
      }
      return Missing(missing, target.name);
    }
    case OptimizerTargetKind::kSourceValue: {
      const int index = FindLine(text, lines, nullptr, target.name);
      if (index < 0) return Missing(missing, target.name);
      const TextLine& line = lines[static_cast<std::size_t>(index)];
      const std::string_view view = LineView(text, line);
      if (SetSourceValue(text, line.start, view, target.parameter, value)) return kMsgOk;
      return Missing(missing, target.name + "(" + target.parameter + ")");
    }
    case OptimizerTargetKind::kPartModelParameter:
    case OptimizerTargetKind::kModelParameter: {
      // A part's model parameter is set in the .MODEL statement itself, so it changes for every
      // part that names this model. CopyModelInText and SwitchPartsToModel can give a part its own
      // model beforehand.
      const std::string model =
          target.kind == OptimizerTargetKind::kModelParameter ? target.name : ModelOfPart(text, target.name);
      const int index = model.empty() ? -1 : FindLine(text, lines, ".MODEL", model);
      if (index < 0) return Missing(missing, model.empty() ? target.name : model);
      SetModelParameter(text, index, target.parameter, value);
      return kMsgOk;
    }
    case OptimizerTargetKind::kNone:
      break;
  }
  return Missing(missing, target.name);
}

bool ReplaceDefineInText(std::string& text, const std::string& name, const std::string& value) {
  const std::vector<TextLine> lines = LinesOf(text);
  const int index = FindLine(text, lines, ".DEFINE", name);
  if (index < 0) return false;
  const TextLine& line = lines[static_cast<std::size_t>(index)];
  const std::vector<Word> words = WordsOf(LineView(text, line));
  // Copied out before the text changes, and taken from the line so that the new define keeps the
  // text's spelling rather than the caller's. FindLine matched two words, so words[1] exists.
  const std::string spelled(WordText(LineView(text, line), words[1]));
  // The old define stays as a comment (".define X 5" becomes "*define X 5"), which FindLine no
  // longer matches. With an empty value nothing replaces it.
  text[line.start] = '*';
  if (!value.empty()) InsertBeforeEnd(text, ".define " + spelled + " " + value + LineEndOf(text));
  return true;
}

// Does not look for an existing define of that name. An empty text shows no line end to follow, so
// "\r\n" is used.
void AddDefineToText(std::string& text, const std::string& name, const std::string& value) {
  InsertBeforeEnd(text, ".define " + name + " " + value + LineEndOf(text.empty() ? std::string("\r\n") : text));
}

// Does not test whether newName is taken; TextHasModel answers that. The copy is collected in full
// before the text is changed, so the views stay valid through the loop.
bool CopyModelInText(std::string& text, const std::string& model, const std::string& newName) {
  const std::vector<TextLine> lines = LinesOf(text);
  const int index = FindLine(text, lines, ".MODEL", model);
  if (index < 0) return false;
  const std::string eol = LineEndOf(text);
  std::string copy;
  for (std::size_t i = static_cast<std::size_t>(index); i < lines.size(); ++i) {
    const std::string_view line = LineView(text, lines[i]);
    if (i > static_cast<std::size_t>(index) && (line.empty() || line[0] != '+')) break;
    std::string piece(line);
    if (i == static_cast<std::size_t>(index)) {
      // The name is replaced in the first line alone; the "+" lines are copied as they stand.
      const Word name = WordsOf(line)[1];
      piece.replace(name.start, name.length, newName);
    }
    copy += piece + eol;
  }
  InsertBeforeEnd(text, copy);
  return true;
}

// An empty part means all parts. Returns the number of lines changed, so 0 tells that nothing
// referred to oldName.
int SwitchPartsToModel(std::string& text, const std::string& oldName, const std::string& newName,
                       const std::string& part) {
  int changed = 0;
  const std::vector<TextLine> lines = LinesOf(text);
  // Back to front, so the offsets of the lines not yet visited stay valid.
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::string_view line = LineView(text, lines[i]);
    const std::vector<Word> words = WordsOf(line);
    // Leaves out statements, comments and continuation lines, and with them the .MODEL line of
    // oldName itself. The word count is tested first, so line[0] is not read on an empty line.
    if (words.size() < 2 || line[0] == '.' || line[0] == '*' || line[0] == '+') continue;
    if (!part.empty() && !EqualNoCase(WordText(line, words[0]), part)) continue;
    // Searched from the end because the model follows the nodes: in "Q1 A B C A" with the model A
    // the last word changes, not the node. The part's name at index 0 is not considered.
    for (std::size_t w = words.size(); w-- > 1;) {
      if (!EqualNoCase(WordText(line, words[w]), oldName)) continue;
      text.replace(lines[i].start + words[w].start, words[w].length, newName);
      ++changed;
      // One change per line, and line no longer matches the text after the replacement.
      break;
    }
  }
  return changed;
}

}  // namespace qv
