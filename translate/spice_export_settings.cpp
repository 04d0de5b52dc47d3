/*
 * Holds the one settings object of the SPICE text export and builds the statement text that
 * depends on the dialect. The line functions all append through NewOutputLine to the shared
 * outputLines, so the order of calls is the order of the lines. BuildOptionsStatement filters the
 * options table by dialect bits and returns a string without touching the line list. The keyword,
 * brace and model helpers work on the text passed to them, and some of them change it in place.
 */
#include "translate/spice_export_settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/number_text.h"
#include "core/state_registry.h"
#include "devices/model_records.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/options_table.h"

namespace qv {
namespace {

SpiceExportSettings g_settings;
// The dialect choices survive between exports; what one export builds does not.
void ResetSettings() { g_settings = SpiceExportSettings{}; }
// Registered during static initialization. The callback assigns a default-constructed object, so
// the dialect and the other choices also return to their initial values in the header.
const bool g_registered = RegisterStateReset(&ResetSettings);

// Which dialects know an option: 1 PSpice, 2 SPICE 2G, 0x40 SPICE3 and HSPICE.
int OptionDialectBits(std::string_view name) {
  static const char* const kAll[] = {"ABSTOL", "CHGTOL", "DEFAD", "DEFAS", "DEFL", "DEFW", "GMIN", "ITL1", "ITL2",
                                     "ITL4", "PIVREL", "PIVTOL", "RELTOL", "TNOM", "TRTOL", "VNTOL", "WIDTH"};
  static const char* const kNot2G[] = {"DIGDRVF", "DIGDRVZ", "DIGERRDEFAULT", "DIGERRLIMIT", "DIGFREQ", "DIGINITSTATE",
                                       "DIGIOLVL", "DIGMNTYMX", "DIGMNTYSCALE", "DIGOVRDRV", "DIGTYMXSCALE", "NOOUTMSG"};
  static const char* const kSpice3[] = {"TEMP", "TRYTOCOMPACT", "LTHRESH", "LONE", "LZERO"};
  for (const char* n : kAll)
    if (name == n) return 0x43;
  for (const char* n : kNot2G)
    if (name == n) return 0x41;
  for (const char* n : kSpice3)
    if (name == n) return 0x40;
  // An option in none of the lists gets no bits, so the four dialects named in DialectTakes all
  // leave it out.
  return 0;
}

bool DialectTakes(int dialect, int bits) {
  switch (dialect) {
    case kDialectPSpice: return (bits & 1) != 0;
    case kDialectSpice3:
    case kDialectHSpice: return (bits & 0x40) != 0;
    case kDialectSpice2G: return (bits & 2) != 0;
    // Any other dialect value takes every option, even one with no bits.
    default: return true;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

SpiceExportSettings& SpiceExport() {
  (void)g_registered;
  return g_settings;
}

const char* SpiceExportDialectName(int dialect) {
  switch (dialect) {
    case kDialectSpice2G: return "SPICE2G";
    case kDialectPSpice: return "PSPICE";
    case kDialectSpice3: return "SPICE3";
    case kDialectHSpice: return "HSPICE";
    case kDialectAmbiguous: return "AMBIGUOUS";
    default: return "";
  }
}

void AppendFormat(std::string& text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Room for 1,399 characters and the terminator; vsnprintf cuts what is longer, so a single call
  // cannot append more than that.
  char buffer[1400];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  text += buffer;
}

OutputLine& AppendOutputLineV(int scope, const char* format, va_list args) {
  char buffer[1371];
  // Formatting comes before the new line is added: push_back may move the existing lines, and an
  // argument may point into the text of one of them.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  OutputLine& line = NewOutputLine(scope);
  line.text = buffer;
  return line;
}

OutputLine& AppendOutputLine(int scope, const char* format, ...) {
  va_list args;
  va_start(args, format);
  OutputLine& line = AppendOutputLineV(scope, format, args);
  va_end(args);
  return line;
}

OutputLine& NewOutputLine(int scope) {
  SpiceExportSettings& s = SpiceExport();
  // The reference returned here and by the append functions holds only until the next line is
  // added, since the vector may then reallocate.
  s.outputLines.push_back(OutputLine{{}, scope, 1});
  return s.outputLines.back();
}

std::string BuildOptionsStatement(int dialect, bool wrap, bool continuation) {
  std::string text = ".OPTIONS ACCT LIST OPTS";
  // Offset in text where the current line starts, so text.size() - lastBreak is its length.
  std::size_t lastBreak = 0;
  const auto& table = GlobalSettingsTable();
  const int width = OptionsGlobals().values.WIDTH;
  for (const GlobalSettingsRow& row : table) {
    if (!DialectTakes(dialect, OptionDialectBits(row.name))) continue;
    std::string item;
    const std::string_view name = row.name;
    if (row.type == kOptionReal) {
      const double value = *static_cast<const double*>(row.value);
      // A zero default area is left out of the statement.
      if ((name == "DEFAD" || name == "DEFAS") && value == 0) continue;
      // The row's position comes from its address, so the loop variable must stay a reference into
      // the table. texts is indexed in step with the table's rows.
      const int index = static_cast<int>(&row - table.data());
      const std::string& given = OptionsGlobals().texts[static_cast<std::size_t>(index)];
      const std::string valueText = given.empty() ? std::string(row.standardDefault ? row.standardDefault : "") : given;
      int error = 0;
      // The text as entered, or the standard default, is used only while it parses without error
      // to exactly the stored value. Otherwise %g prints six significant digits: 0.00123456789
      // comes out as 0.00123457.
      if (!valueText.empty() && ParseNumber(valueText.c_str(), &error) == value && !error)
        AppendFormat(item, " %s=%s", row.name, valueText.c_str());
      else
        AppendFormat(item, " %s=%g", row.name, value);
    } else if (row.type == kOptionInteger) {
      AppendFormat(item, " %s=%d", row.name, *static_cast<const int*>(row.value));
    } else if (*static_cast<const int*>(row.value)) {
      AppendFormat(item, " %s", row.name);
    }
    // With WIDTH 80, a line of 75 characters and an item of 8 make 83, so the item starts a new
    // line. The "+" is not counted, because lastBreak is set after it.
    if (wrap && text.size() + item.size() - lastBreak > static_cast<std::size_t>(width)) {
      text += continuation ? "\r\n+" : "\r\n";
      lastBreak = text.size();
    }
    text += item;
  }
  if (dialect != kDialectSpice2G && dialect != kDialectPSpice)
    text += OptionsGlobals().values.METHOD ? " METHOD=TRAP" : " METHOD=GEAR";
  return text;
}

namespace {

// Position of "KEY" followed by `follow` at the start, or -1.
bool StartsWithKey(std::string_view text, std::string_view key, char follow) {
  // Leaves at least one character after the key, so text[key.size()] below is in range.
  if (text.size() <= key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(key[i]))) return false;
  return text[key.size()] == follow;
}

std::size_t FindKeyAnywhere(std::string_view text, std::string_view key, char follow) {
  for (std::size_t i = 0; i + key.size() < text.size(); ++i) {
    // The key must start a word: looking for L in "VAL=3 L=2" skips the L of VAL and finds the one
    // at offset 6.
    if (i > 0 && text[i - 1] != ' ' && text[i - 1] != '\t' && text[i - 1] != '(') continue;
    if (StartsWithKey(text.substr(i), key, follow)) return i;
  }
  return std::string::npos;
}

}  // namespace

void ExtractKeywordValue(std::string& text, std::string_view key, std::string* buffer, bool remove,
                         const std::string* replacement) {
  // Two characters become two blanks, so the length is unchanged. This happens even when the key
  // is not found.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\n' && text[i + 1] == '+') text[i] = text[i + 1] = ' ';
  if (buffer) buffer->clear();
  std::size_t at = std::string::npos;
  if (StartsWithKey(text, key, ' ') || StartsWithKey(text, key, '=')) at = 0;
  if (at == std::string::npos) at = FindKeyAnywhere(text, key, ' ');
  if (at == std::string::npos) at = FindKeyAnywhere(text, key, '=');
  if (at == std::string::npos) {
    if (replacement) text += " " + *replacement;
    return;
  }
  std::size_t value = text.find('=', at);
  if (value == std::string::npos) return;
  ++value;
  while (value < text.size() && IsBlank(text[value])) ++value;
  if (value >= text.size()) return;
  std::size_t end = value;
  // Blanks inside braces belong to the value: in "L={a + b} W=2" the value of L is "{a + b}".
  int braces = 0;
  for (; end < text.size(); ++end) {
    if (text[end] == '{') ++braces;
    if (text[end] == '}') --braces;
    if (braces <= 0 && IsBlank(text[end])) break;
  }
  if (buffer && end - at < 685) {
    *buffer = text.substr(at, end - at);
    int open = 0, close = 0;
    // An item that closes a parenthesis opened before it would carry that ")" along: from "(W=2
    // L=3)" the buffer gets "L=3". A balanced value such as "L=(3)" keeps its own.
    for (char c : *buffer) open += c == '(', close += c == ')';
    if (!buffer->empty() && buffer->back() == ')' && close > open) buffer->pop_back();
  }
  if (!replacement && !remove) return;
  std::size_t after = end;
  while (after < text.size() && IsBlank(text[after])) ++after;
  // Blanks after the item go with it, and at the end of the text those before it go too. In "M1
  // W=2 L=3", removing W leaves "M1 L=3" and removing L leaves "M1 W=2".
  const bool atEnd = after >= text.size();
  if (atEnd) {
    text.erase(at);
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
    if (replacement) text += " " + *replacement;
  } else if (replacement) {
    text.replace(at, after - at, *replacement + " ");
  } else {
    text.erase(at, after - at);
  }
}

// Skips a leading number and then looks for an operator in the rest: "10k" leaves "k" and needs no
// braces, "2*W" leaves "*W" and does. An empty value, or one that does not start with a number,
// such as a parameter name, needs them.
bool ValueNeedsBraces(std::string_view value) {
  if (value.empty()) return true;
  if (value.front() == '{' || value.back() == '}') return false;
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
  bool digit = false;
  while (i < value.size() && (std::isdigit(static_cast<unsigned char>(value[i])) || value[i] == '.'))
    digit |= value[i++] != '.';
  if (!digit) return true;
  if (i < value.size() && (value[i] == 'E' || value[i] == 'e')) {
    // The exponent is skipped only when a digit follows, so the minus in "1e-3" is not taken for
    // an operator.
    std::size_t j = i + 1;
    if (j < value.size() && (value[j] == '+' || value[j] == '-')) ++j;
    if (j < value.size() && std::isdigit(static_cast<unsigned char>(value[j]))) {
      i = j;
      while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
    }
  }
  static const char kOperators[] = " ,=()[]<>{}^~*/+-='!|&";
  for (; i < value.size(); ++i)
    if (std::strchr(kOperators, value[i])) return true;
  return false;
}

void AppendModelParameterText(std::string& out, ModelEntry& row, int dialect) {
  std::string& text = row.exportText;
  if (dialect == kDialectSpice2G) {
    // text refers to the row itself, so its exportText stays in upper case after the call.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out += text;
    return;
  }
  if (dialect == kDialectHSpice) {
    out += text;
    return;
  }
  // Find the last character that is not blank, a comment, or a continuation mark.
  std::size_t last = std::string::npos;
  // True until a line's first character that is not blank, since "*" opens a comment and "+" marks
  // a continuation only there.
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ';' || (lineStart && c == '*')) {
      while (i < text.size() && text[i] != '\n') ++i;
      // The inner loop stops on the line break and the for loop steps over it, so the new line has
      // to be noted here.
      lineStart = true;
      continue;
    }
    if (c == '\n') {
      lineStart = true;
      continue;
    }
    if (IsBlank(c)) continue;
    if (lineStart && c == '+') {
      lineStart = false;
      continue;
    }
    lineStart = false;
    last = i;
  }
  out += "(";
  if (last == std::string::npos) {
    out += text;
    if (text.empty()) out.pop_back();
    return;
  }
  // The parenthesis closes right after the last parameter character, because inside a comment it
  // would not count: "BF=100 ; gain" becomes "(BF=100) ; gain".
  out += text.substr(0, last + 1);
  out += ")";
  out += text.substr(last + 1);
}

}  // namespace qv
