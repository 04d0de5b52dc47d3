#pragma once
// Settings tables: a section described as rows of key, variable and type code. One
// generic writer writes every row as a key line; one generic reader stores each key line
// into the row with that key (keys compare without regard to case; unknown keys are
// ignored, missing keys leave their variables unchanged).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/section_file.h"

namespace qv {

// Type codes: what the value pointer of a row points at, and its text form.
enum SettingsType : int {
  kSetColorByte = 1,        // std::uint8_t colour index ("NONE" for 74)
  kSetColorInt = 2,         // int colour index
  kSetOnOff = 3,            // int flag, On/Off
  kSetPlacement = 4,        // WindowPlacement
  kSetYesNo = 5,            // int flag, Yes/No
  kSetNumberFormat = 6,     // NumberFormat (its specifier text)
  kSetDouble = 7,           // double, "%.16g"
  kSetInt = 8,              // int
  kSetComment = 9,          // no variable: the key text is written as a comment line
  kSetFont = 10,            // FontSpec
  kSetCurveStyle = 11,      // CurveStyle
  kSetText = 12,            // std::string
  kSetTrueFalse = 13,       // int flag, True/False
  kSetSlopeUnit = 14,       // int index into SlopeUnitNames
  kSetCount = 15,           // std::uint8_t limited to 1..20 when read
  kSetLinePattern = 16,     // std::uint8_t line pattern code
  kSetRect = 17,            // RectValue
  kSetByte = 18,            // std::uint8_t
  kSetRange = 19,           // RangeTarget
  kSetQuotedText = 20,      // std::string written quoted, quotes removed when read
  kSetAlignment = 21,       // int: 1545 left, 1546 centre, 1547 right
  kSetDisplayKind = 22,     // int: 1543 text, 1544 number
  kSetDrawStyle = 23,       // DrawStyle
  kSetDialect = 24,         // int SPICE dialect id 19601..19605
  kSetPointStyle = 25,      // int point style
  kSetCurveStyleCode = 26,  // int curve style code
  kSetQuotedHandle = 27,    // std::string written quoted, StripQuotes when read
  kSetPlotFlags = 28,       // std::uint16_t flags OUTPUT 0x20, LINEARX 0x40, LINEARY 0x80
  kSetPlotForm = 29,        // int plot form
  kSetIntOrAll = 30,        // int, -66 meaning "All"
  kSetSweepText = 31,       // std::string, "AutoAlways" written "Auto" before 8.00
};

inline constexpr int kAllValue = -66;
inline constexpr int kAlignLeft = 1545, kAlignCenter = 1546, kAlignRight = 1547;
inline constexpr int kDisplayText = 1543, kDisplayNumber = 1544;

// The variables of a range row: its flag and four doubles.
struct RangeTarget {
  int* flag;
  double* values;
};

struct SettingsItem {
  const char* key;
  std::uint8_t firstLetter;  // the key's upper-case first letter, filled on first look-up
  void* value;
  int type;
};

MessageId WriteSettingsItems(SectionFile& file, const SettingsItem* table, int count);
// 1 when a row has the key (also when its type stores nothing), else 0.
int ReadSettingsItem(SettingsItem* table, int count, std::string_view key, std::string_view valueText);

}  // namespace qv
