#pragma once
// Banners of text output files: three title texts (left, centre, right, each of several
// lines separated by the two characters backslash and "n") with text macros ("$name",
// "$user", "$analysis" ...), printed framed in stars or plain at the report width.
#include <string>

#include "core/keyed_file.h"
#include "core/message_id.h"

namespace qv {

struct TitleLines {
  std::string left, center, right;
};

// What the macros "$qv", "$user" and "$company" print; the application fills it at
// start-up from its version and the user's profile.
struct TitleMacroValues {
  std::string programVersion;
  std::string userName;
  std::string companyName;
};
TitleMacroValues& TitleMacros();

// Replaces every occurrence of word (found without regard to case) by value; the search
// goes on after each inserted value.
void ReplaceAllText(std::string& text, const std::string& word, const std::string& value);
// "$qv", "$date", "$time", "$user", "$company", "$nameext", "$name" in this order.
void ExpandCommonMacros(std::string& text, const std::string& fileName);
// "$analysis" by the name of the analysis kind ("Monte Carlo %s" around it), then the
// common macros.
std::string ExpandForAnalysis(const std::string& text, const std::string& fileName, int kind,
                              bool monteCarlo);
// Line lineIndex of the three texts laid into width columns (left, centred, right-aligned;
// later texts overwrite earlier ones), trailing blanks removed. False when none of the
// texts has such a line.
bool FormatBannerLine(std::string& out, int width, int lineIndex, const TitleLines& texts);
// Expands the texts and writes the banner: framed, a line of width stars, each banner line
// as "*** %-*s ***" at width - 8, and a line of stars; plain, each line at width. Returns
// the file's state after the last write.
MessageId PrintBanner(KeyedFile& file, const TitleLines& texts, const std::string& fileName,
                      int kind, bool monteCarlo, bool framed, int width);

}  // namespace qv
