#pragma once
// Key lines of the keyed text format: how each kind of value is written as the text of one
// key line, and how each value text is parsed back. Writers append to an open KeyedFile
// and return its kept error; parsers never fail (a missing field gives 0 or its default).
//
// Line forms: "[%s]" section headers (an empty line before each one not at the start),
// "%s=%s" key lines (the key alone for an empty value), ";" comment lines. A value never
// spans lines: each CR is written as the byte 0xFE and each LF is dropped; readers turn
// 0xFE back into CR LF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/font_spec.h"
#include "core/keyed_file.h"

namespace qv {

inline constexpr std::int32_t kCurrentFileVersion = 0x80001;  // 8.01
inline constexpr int kNoColor = 74;                           // colour index "NONE"
inline constexpr int kNoFillPattern = 10;
inline constexpr int kDefaultPointStyle = 3;                  // "Filled Squares"

// ---- Value records with a text form ------------------------------------------------
struct RectValue {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RectValue&) const = default;
};

struct PointValue {
  int x = 0, y = 0;
  bool operator==(const PointValue&) const = default;
};

// A window's placement; length is 44 when the record is valid.
struct WindowPlacement {
  int length = 0, flags = 0, showCommand = 0;
  int minimizedX = 0, minimizedY = 0, maximizedX = 0, maximizedY = 0;
  RectValue normal;
  bool operator==(const WindowPlacement&) const = default;
};

// Line width, line pattern, colour, fill colour, fill pattern.
struct DrawStyle {
  std::uint8_t width = 1, pattern = 0, color = kNoColor, fillColor = kNoColor, fillPattern = kNoFillPattern;
  bool operator==(const DrawStyle&) const = default;
};

// A plot curve's style: the fourth word is not carried by the text form.
struct CurveStyle {
  int textColor = 0, lineColor = 0, lineWidth = 1, reserved = 0, linePattern = 0, rainbow = 0,
      pointStyle = kDefaultPointStyle, curveStyle = 0;
  bool operator==(const CurveStyle&) const = default;
};

// ---- Name tables -------------------------------------------------------------------
// Face names of FontSpec (at most 31 characters each).
std::vector<std::string>& FontFaceTable();
int FindOrAddFontFace(std::string_view name);

// Line patterns 1 to 10; files older than 8.00 know only the first five names.
const char* LineStyleName(int code, std::int32_t fileVersion);
bool ParseLineStyleName(std::uint8_t& code, std::string_view name);
int LineStyleFromName(std::string_view name);  // 0 (solid) for an unknown name
const char* FillPatternName(int code);
bool ParseFillPatternName(std::uint8_t& code, std::string_view name);
const char* PointStyleName(int code);
int PointStyleFromName(std::string_view name);  // 3 for an unknown name
const char* CurveStyleName(int code);
int CurveStyleFromName(std::string_view name);  // 0 for an unknown name
const char* SpiceDialectName(int id);
int SpiceDialectFromName(std::string_view name);  // 19606 for an unknown name
extern const char* const SlopeUnitNames[3];
const char* AnalysisName(int kind);
int FindAnalysisKind(std::string_view name);  // -1 for an unknown name
const char* GridKindName(int id);
int ParseGridKind(std::string_view text);       // 17421 for an unknown name
int ParsePlotFormKind(std::string_view text);   // 0 for an unknown name

// ---- Writers ----------------------------------------------------------------------
// The value as written on a key line: CR becomes 0xFE, LF is dropped.
std::string EncodeKeyValueText(std::string_view text);

MessageId WriteSectionHeader(KeyedFile& file, std::string_view name);
MessageId WriteKeyValue(KeyedFile& file, std::string_view key, std::string_view text);
MessageId WriteKeyString(KeyedFile& file, std::string_view key, std::string_view text);
MessageId WriteKeyQuoted(KeyedFile& file, std::string_view key, std::string_view text);
MessageId WriteCommentLine(KeyedFile& file, std::string_view text);
MessageId WriteKeyInt(KeyedFile& file, std::string_view key, int value);
MessageId WriteKeyDouble(KeyedFile& file, std::string_view key, double value);
MessageId WriteKeyVersion(KeyedFile& file, std::string_view key, std::int32_t code);
MessageId WriteKeyRect(KeyedFile& file, std::string_view key, const RectValue& rect);
MessageId WriteKeyBool(KeyedFile& file, std::string_view key, bool flag);
MessageId WriteKeyYesNo(KeyedFile& file, std::string_view key, bool flag);
MessageId WriteKeyOnOff(KeyedFile& file, std::string_view key, bool flag);
MessageId WriteKeyPlacement(KeyedFile& file, std::string_view key, const WindowPlacement& placement);
MessageId WriteKeyFont(KeyedFile& file, std::string_view key, const FontSpec& font);
MessageId WriteFontChanges(KeyedFile& file, const FontSpec& font, const FontSpec& defaultFont);
MessageId WriteKeyColor(KeyedFile& file, std::string_view key, int color);
MessageId WriteKeyStyle(KeyedFile& file, std::string_view key, const DrawStyle& style,
                        std::int32_t fileVersion = kCurrentFileVersion);
MessageId WriteKeyRange(KeyedFile& file, std::string_view key, int flag, const double values[4]);
MessageId WriteKeyLinePattern(KeyedFile& file, std::string_view key, int code,
                              std::int32_t fileVersion = kCurrentFileVersion);
MessageId WriteKeyPointStyle(KeyedFile& file, std::string_view key, int code);
MessageId WriteKeyCurveStyle(KeyedFile& file, std::string_view key, int code);
MessageId WriteKeyAnalysisName(KeyedFile& file, int kind);
MessageId WriteKeyGridKind(KeyedFile& file, std::string_view key, int id);
MessageId WriteKeyPlotForm(KeyedFile& file, std::string_view key, int form);
MessageId WriteKeyIndexed(KeyedFile& file, std::string_view name, int index, std::string_view text);

// The value texts of the list forms (without the key).
std::string DrawStyleText(const DrawStyle& style, std::int32_t fileVersion = kCurrentFileVersion);
std::string CurveStyleText(const CurveStyle& style, std::int32_t fileVersion = kCurrentFileVersion);

// ---- Parsers and splitters -----------------------------------------------------------
void ParseRectText(RectValue& rect, std::string_view text);
void ParsePointText(PointValue& point, std::string_view text);
void ParsePlacementText(std::string_view text, WindowPlacement& placement);
void ParseFontText(std::string_view text, FontSpec& font, bool stripQuotes);
int ParseColorText(std::string_view text);
void ParseDrawStyleText(std::string_view text, DrawStyle& style);
void ParseGraphStyleText(std::string_view text, CurveStyle& style);
void ParseRangeText(std::string_view text, int& flag, double values[4]);
bool IsTrueText(std::string_view text);
bool IsYesText(std::string_view text);
bool IsOnText(std::string_view text);
// -1 without "["; otherwise the comparison of the key's characters before "[" with as
// many leading characters of the name, and on equality the index in brackets and 0.
int ParseIndexedKey(std::string_view key, std::string_view name, int& index);
// The next comma field of the cursor (leading blanks skipped, trailing blanks kept); the
// cursor moves past the comma. Empty at the end of the text.
std::string_view NextCommaField(std::string_view& cursor);
// A leading double-quoted field (0xFE becomes CR LF), removed from the text with one
// following comma; empty and the text unchanged when the field is not quoted.
void TakeQuotedField(std::string& buffer, std::string& text);
void SplitKeyValue(std::string_view line, std::string& key, std::string& value);
// The value of the item "name=value" of a comma-separated list (commas inside double
// quotes do not split); empty when there is none.
std::string GetListItemValue(std::string_view list, std::string_view name);

// Compares without regard to case (ASCII).
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

}  // namespace qv
