#pragma once
// The tip of the day: tips come from "tip.qv8" in the program folder (a count, a directory
// of offsets, then per tip its length and text; all integers 32-bit little-endian), shown
// one at a time; the settings file's "Tip" section keeps whether they show at start-up and
// which comes next. (The dialog belongs to the window layer.)
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class SettingsFile;

inline constexpr const char* kTipFileName = "tip.qv8";

struct TipState {
  int show = 1;   // show a tip at start-up
  int index = 0;  // the tip to show next; brought into range when a tip is loaded
};
TipState& Tips();

// The text of tip Tips().index (its first line is the title), after bringing the index
// into range (negative counts from the end, then modulo the count) and storing it back.
// A file that cannot be opened gives the kind of the open error's message, a line feed
// and its text. False, with no text, for a file that cannot be read or holds no tip.
bool LoadTip(std::string& text);
bool LoadTipFrom(const std::string& path, std::string& text);

// A tips file of these texts (for tools and tests).
MessageId WriteTipFile(const std::string& path, const std::vector<std::string>& tips);

// "Show" (Yes/No) and "Index".
MessageId TipSectionHandler(SettingsFile& file);

}  // namespace qv
