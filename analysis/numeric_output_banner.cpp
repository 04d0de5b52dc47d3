/*
 * Builds report banners: three title texts have their macros expanded, are cut into lines at the
 * two characters backslash and n, and are laid over one another row by row in a fixed-width string
 * that is printed plain or between stars. PrintBanner drives this, expanding the texts once and
 * then asking FormatBannerLine for rows until none is left. The macro values sit in one shared
 * object read at each expansion, so it has to be filled before a banner is printed.
 */
#include "analysis/numeric_output_banner.h"

#include <algorithm>
#include <vector>

#include "core/char_class.h"
#include "core/clock_text.h"
#include "core/string_table.h"

namespace qv {
namespace {

constexpr MessageId kMsgAnalysisNameBase = 13984;  // "Transient Analysis" + kind
constexpr int kFrameMargin = 8;                      // "*** " and " ***"

// Position of word in text at or after from, ignoring case; npos when absent.
std::size_t FindNoCase(const std::string& text, const std::string& word, std::size_t from) {
  // An empty word must not match: ReplaceAllText would keep finding it and never finish.
  if (word.empty() || text.size() < word.size()) return std::string::npos;
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k) same = UpperChar(text[i + k]) == UpperChar(word[k]);
    if (same) return i;
  }
  return std::string::npos;
}

// The lines of a stored text (line breaks are the two characters backslash and "n").
std::vector<std::string> SplitEscapedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find("\\n", start);
    // A break at the very end still yields a last empty line, and an empty text yields one empty
    // line, so the result is never empty.
    lines.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 2;
  }
  return lines;
}

// Characters past the end of out are dropped, so the row keeps its width; blanks in text overwrite
// too.
void Overlay(std::string& out, std::size_t column, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && column + i < out.size(); ++i) out[column + i] = text[i];
}

}  // namespace

TitleMacroValues& TitleMacros() {
  static TitleMacroValues values;
  return values;
}

void ReplaceAllText(std::string& text, const std::string& word, const std::string& value) {
  std::size_t at = FindNoCase(text, word, 0);
  while (at != std::string::npos) {
    text.replace(at, word.size(), value);
    // Resuming behind the inserted value keeps a value that contains its own word, such as a user
    // name with $user in it, from being replaced forever.
    at = FindNoCase(text, word, at + value.size());
  }
}

void ExpandCommonMacros(std::string& text, const std::string& fileName) {
  const TitleMacroValues& values = TitleMacros();
  std::string program = "Quasivolt";
  if (!values.programVersion.empty()) program += " " + values.programVersion;
  char buffer[64];
  ReplaceAllText(text, "$qv", program);
  if (FindNoCase(text, "$date", 0) != std::string::npos)
    ReplaceAllText(text, "$date", GetShortDateText(buffer, sizeof buffer));
  if (FindNoCase(text, "$time", 0) != std::string::npos)
    ReplaceAllText(text, "$time", GetTimeText(buffer, sizeof buffer));
  ReplaceAllText(text, "$user", values.userName);
  ReplaceAllText(text, "$company", values.companyName);
  // $nameext has to go before $name, which is its prefix and would otherwise leave the bare name
  // followed by ext.
  ReplaceAllText(text, "$nameext", fileName);
  // The name ends at the first dot, so amp.v2.cir gives amp; without a dot the whole name is used.
  ReplaceAllText(text, "$name", fileName.substr(0, fileName.find('.')));
}

std::string ExpandForAnalysis(const std::string& text, const std::string& fileName, int kind,
                              bool monteCarlo) {
  std::string out = text;
  const char* name = kind >= 0 && kind <= 3 ? FindStringText(kMsgAnalysisNameBase + kind) : nullptr;
  std::string analysis = name ? name : "";
  if (monteCarlo) analysis = "Monte Carlo " + analysis;
  ReplaceAllText(out, "$analysis", analysis);
  ExpandCommonMacros(out, fileName);
  return out;
}

bool FormatBannerLine(std::string& out, int width, int lineIndex, const TitleLines& texts) {
  out.assign(static_cast<std::size_t>(std::max(width, 0)), ' ');
  bool any = false;
  const std::string* parts[3] = {&texts.left, &texts.center, &texts.right};
  for (int part = 0; part < 3; ++part) {
    const std::vector<std::string> lines = SplitEscapedLines(*parts[part]);
    if (lineIndex >= static_cast<int>(lines.size())) continue;
    // An empty line counts too, so a blank row inside a title does not end the loop in
    // PrintBanner.
    any = true;
    std::string line = lines[static_cast<std::size_t>(lineIndex)];
    if (line.size() > out.size()) line.resize(out.size());
    std::size_t column = 0;
    // At width 20 a line of 5 characters starts at column 7 here and at column 15 when
    // right-aligned; both subtractions rely on the line having been cut to the width above.
    if (part == 1) column = (out.size() - line.size()) / 2;
    if (part == 2) column = out.size() - line.size();
    Overlay(out, column, line);
  }
  const std::size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos ? 0 : end + 1);
  return any;
}

MessageId PrintBanner(KeyedFile& file, const TitleLines& texts, const std::string& fileName, int kind,
                      bool monteCarlo, bool framed, int width) {
  const TitleLines expanded{ExpandForAnalysis(texts.left, fileName, kind, monteCarlo),
                            ExpandForAnalysis(texts.center, fileName, kind, monteCarlo),
                            ExpandForAnalysis(texts.right, fileName, kind, monteCarlo)};
  const std::string stars(static_cast<std::size_t>(std::max(width, 0)), '*');
  const int inner = framed ? std::max(width - kFrameMargin, 0) : width;
  MessageId status = kMsgOk;
  if (framed) status = file.Printf("%s\n", stars.c_str());
  std::string line;
  for (int i = 0; FormatBannerLine(line, inner, i, expanded); ++i)
    status = framed ? file.Printf("*** %-*s ***\n", inner, line.c_str()) : file.Printf("%s\n", line.c_str());
  if (framed) status = file.Printf("%s\n", stars.c_str());
  return status;
}

}  // namespace qv
