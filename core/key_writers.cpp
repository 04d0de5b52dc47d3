/*
 * Turns settings values into "key=value" lines and reads the same texts back into numbers,
 * colours, fonts and styles. The writers build a text and pass it to WriteLine or WriteKeyValue,
 * the latter encoding line breaks first so that a value stays on one line. The parsers take values
 * apart with NextCommaField for positional lists and GetListItemValue for named items, then look
 * names up in the same tables the writers use. The font face table is the shared state: fonts hold
 * an index into it, and files hold the name.
 */
#include "core/key_writers.h"

#include <cstdlib>
#include <cstring>

#include "core/state_registry.h"

namespace qv {
namespace {

// Fonts refer to faces by position, so entries are only appended here; removing or reordering one
// would change the face of existing fonts. A reset empties the table and makes earlier indexes
// meaningless.
std::vector<std::string> g_fontFaces;
void ResetFontFaces() { g_fontFaces.clear(); }
const bool g_registered = RegisterStateReset(&ResetFontFaces);

// Only a to z are changed, so comparisons do not depend on the locale and other bytes, such as the
// 0xFE line break mark, pass through.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The copy supplies the terminating NUL that atoi needs and a string_view does not promise. Text
// without a leading number gives 0.
int AtoI(std::string_view text) { return std::atoi(std::string(text).c_str()); }
double AtoF(std::string_view text) { return std::atof(std::string(text).c_str()); }

// Style list and name texts handled by the parsers are cut to these lengths.
std::string_view CutTo(std::string_view text, std::size_t length) {
  return text.size() > length ? text.substr(0, length) : text;
}

template <std::size_t N>
int FindName(const char* const (&names)[N], std::string_view name) {
  // The position in the table is the code returned, so the order of the names is part of the
  // conversion. Null entries are codes without a name and never match.
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] && EqualsNoCaseAscii(names[i], name)) return static_cast<int>(i);
  return -1;
}

// Code 0 has no name, so it is never written and cannot be read back from a name.
const char* const kLineStyleNames[11] = {nullptr, "Dash", "Dot", "DashDot", "DashDotDot",
                                         "DashDotDotDot", "Dash6", "Dot6", "DashDot6",
                                         "DashDotDot6", "DashDotDotDot6"};
const char* const kFillPatternNames[6] = {"Horizontal", "Vertical", "F Diagonal",
                                          "B Diagonal", "Cross", "Diagonal Cross"};
const char* const kPointStyleNames[4] = {"Open Bubbles", "Filled Bubbles", "Open Squares",
                                         "Filled Squares"};
const char* const kCurveStyleNames[2] = {"Normal", "Popsicle"};
const char* const kDialectNames[5] = {"SPICE2G", "PSPICE", "SPICE3", "HSPICE", "AMBIGUOUS"};
const char* const kAnalysisNames[6] = {"Transient", "AC", "DC", "Distortion", "DynamicAC", "DynamicDC"};
const char* const kGridKindNames[5] = {"None", "Normal", "Bold5", "Bold6", "BoldUser"};
const char* const kPlotFormNames[3] = {"Rect", "Polar", "Smith"};
// Grid kinds and dialects are passed around as ids that start at these numbers; subtracting the
// first id gives the table position.
constexpr int kFirstGridKind = 17421;
constexpr int kFirstDialect = 19601;

MessageId WriteLine(KeyedFile& file, std::string_view key, std::string_view value) {
  // An empty value leaves out the "=" too; SplitKeyValue reads such a line back as a key with an
  // empty value.
  if (value.empty())
    return file.Printf("%.*s\n", static_cast<int>(key.size()), key.data());
  // Explicit lengths are given because the views need not end in a NUL.
  return file.Printf("%.*s=%.*s\n", static_cast<int>(key.size()), key.data(), static_cast<int>(value.size()),
                     value.data());
}

}  // namespace

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// ---- Name tables ----------------------------------------------------------------------

std::vector<std::string>& FontFaceTable() {
  (void)g_registered;
  return g_fontFaces;
}

int FindOrAddFontFace(std::string_view name) {
  // The name is cut before the search: a longer one would otherwise never equal its stored form
  // and would add a new entry at each call.
  std::string face(CutTo(name, 31));
  for (std::size_t i = 0; i < g_fontFaces.size(); ++i)
    if (EqualsNoCaseAscii(g_fontFaces[i], face)) return static_cast<int>(i);
  g_fontFaces.push_back(face);
  return static_cast<int>(g_fontFaces.size() - 1);
}

const char* LineStyleName(int code, std::int32_t fileVersion) {
  // Codes outside 1 to 10 yield null, which the writers take as a sign to leave the pattern out.
  if (code < 1 || code > 10) return nullptr;
  if (fileVersion < 0x80000) {
    // Older files know five patterns: the newer ones map to their nearest old name.
    if (code == 6) return "Dash";
    // The mapping loses detail: code 7 written for an old file becomes "Dot" and reads back as 2.
    if (code == 7) return "Dot";
    if (code == 8) return "DashDot";
    if (code == 5 || code == 9 || code == 10) return "DashDotDot";
  }
  return kLineStyleNames[code];
}

bool ParseLineStyleName(std::uint8_t& code, std::string_view name) {
  int found = FindName(kLineStyleNames, TrimBlanks(name));
  // An unknown name leaves the caller's code as it was, so a default set beforehand survives.
  if (found < 0) return false;
  code = static_cast<std::uint8_t>(found);
  return true;
}

int LineStyleFromName(std::string_view name) {
  // The starting 0, the code without a name, is what an unknown name returns.
  std::uint8_t code = 0;
  ParseLineStyleName(code, name);
  return code;
}

const char* FillPatternName(int code) { return code >= 0 && code < 6 ? kFillPatternNames[code] : nullptr; }

bool ParseFillPatternName(std::uint8_t& code, std::string_view name) {
  int found = FindName(kFillPatternNames, TrimBlanks(name));
  if (found < 0) return false;
  code = static_cast<std::uint8_t>(found);
  return true;
}

const char* PointStyleName(int code) { return code >= 0 && code < 4 ? kPointStyleNames[code] : nullptr; }

int PointStyleFromName(std::string_view name) {
  int found = FindName(kPointStyleNames, TrimBlanks(name));
  return found < 0 ? kDefaultPointStyle : found;
}

const char* CurveStyleName(int code) { return code >= 0 && code < 2 ? kCurveStyleNames[code] : nullptr; }

int CurveStyleFromName(std::string_view name) {
  int found = FindName(kCurveStyleNames, TrimBlanks(name));
  return found < 0 ? 0 : found;
}

const char* SpiceDialectName(int id) {
  // For example 19603 is position 2, "SPICE3".
  return id >= kFirstDialect && id < kFirstDialect + 5 ? kDialectNames[id - kFirstDialect] : nullptr;
}

int SpiceDialectFromName(std::string_view name) {
  int found = FindName(kDialectNames, TrimBlanks(name));
  // An unknown name gives kDialectNotDetected, which is distinct from the listed "AMBIGUOUS" with
  // id 19605.
  return found < 0 ? kDialectNotDetected : kFirstDialect + found;
}

const char* const SlopeUnitNames[3] = {"Normal", "dB/Octave", "dB/Decade"};

const char* AnalysisName(int kind) { return kind >= 0 && kind < 6 ? kAnalysisNames[kind] : nullptr; }

int FindAnalysisKind(std::string_view name) { return FindName(kAnalysisNames, TrimBlanks(name)); }

const char* GridKindName(int id) {
  return id >= kFirstGridKind && id < kFirstGridKind + 5 ? kGridKindNames[id - kFirstGridKind] : nullptr;
}

int ParseGridKind(std::string_view text) {
  int found = FindName(kGridKindNames, TrimBlanks(text));
  // An unknown text falls back to position 0, the id of "None"; "Bold5" gives 17421 + 2 = 17423.
  return kFirstGridKind + (found < 0 ? 0 : found);
}

int ParsePlotFormKind(std::string_view text) {
  text = TrimBlanks(text);
  if (EqualsNoCaseAscii(text, "POLAR")) return 1;
  if (EqualsNoCaseAscii(text, "SMITH")) return 2;
  // Any other text, an empty one included, means the rectangular form.
  return 0;
}

// ---- Writers ------------------------------------------------------------------------

std::string EncodeKeyValueText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A carriage return becomes the byte 0xFE and a line feed is dropped, so "a", CR, LF, "b" is
    // stored as three bytes on one line. TakeQuotedField turns the mark back into CR LF. A line
    // feed on its own leaves no trace.
    if (c == '\r') out += static_cast<char>(0xFE);
    else if (c != '\n') out += c;
  }
  return out;
}

MessageId WriteSectionHeader(KeyedFile& file, std::string_view name) {
  // A blank line separates sections, except at the very start of the file.
  if (file.Tell() != 0) file.Printf("\n");
  return file.Printf("[%.*s]\n", static_cast<int>(name.size()), name.data());
}

MessageId WriteKeyValue(KeyedFile& file, std::string_view key, std::string_view text) {
  return WriteLine(file, key, EncodeKeyValueText(text));
}

MessageId WriteKeyString(KeyedFile& file, std::string_view key, std::string_view text) {
  return WriteKeyValue(file, key, text);
}

MessageId WriteKeyQuoted(KeyedFile& file, std::string_view key, std::string_view text) {
  // An empty text is written as the bare key, without a pair of quotes.
  if (text.empty()) return WriteLine(file, key, {});
  return WriteLine(file, key, "\"" + EncodeKeyValueText(text) + "\"");
}

MessageId WriteCommentLine(KeyedFile& file, std::string_view text) {
  return file.Printf(";%s\n", EncodeKeyValueText(text).c_str());
}

MessageId WriteKeyInt(KeyedFile& file, std::string_view key, int value) {
  return WriteLine(file, key, std::to_string(value));
}

MessageId WriteKeyDouble(KeyedFile& file, std::string_view key, double value) {
  char buffer[40];
  // Sixteen significant digits give 0.1 as "0.1"; a seventeenth would bring out its binary
  // rounding error.
  std::snprintf(buffer, sizeof buffer, "%.16g", value);
  return WriteLine(file, key, buffer);
}

MessageId WriteKeyVersion(KeyedFile& file, std::string_view key, std::int32_t code) {
  return WriteLine(file, key, FormatVersion(code));
}

MessageId WriteKeyRect(KeyedFile& file, std::string_view key, const RectValue& rect) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
  return WriteLine(file, key, buffer);
}

MessageId WriteKeyBool(KeyedFile& file, std::string_view key, bool flag) {
  return WriteLine(file, key, flag ? "True" : "False");
}

MessageId WriteKeyYesNo(KeyedFile& file, std::string_view key, bool flag) {
  return WriteLine(file, key, flag ? "Yes" : "No");
}

MessageId WriteKeyOnOff(KeyedFile& file, std::string_view key, bool flag) {
  return WriteLine(file, key, flag ? "On" : "Off");
}

MessageId WriteKeyPlacement(KeyedFile& file, std::string_view key, const WindowPlacement& p) {
  // A placement without the length 44, or with a normal rectangle of no width, is taken as unset
  // and writes no line. ParsePlacementText sets that length under the same width condition.
  if (p.length != 44 || p.normal.left == p.normal.right) return file.error;
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%d,%d, %d,%d, %d,%d, %d,%d,%d,%d", p.flags, p.showCommand,
                p.minimizedX, p.minimizedY, p.maximizedX, p.maximizedY, p.normal.left, p.normal.top,
                p.normal.right, p.normal.bottom);
  return WriteLine(file, key, buffer);
}

namespace {
// An index outside the table gives an empty name, so a stale index never reads past the end.
std::string FaceName(int index) {
  return index >= 0 && index < static_cast<int>(g_fontFaces.size()) ? g_fontFaces[index] : std::string();
}
}  // namespace

MessageId WriteKeyFont(KeyedFile& file, std::string_view key, const FontSpec& font) {
  // The fixed part needs at most 40 characters and FindOrAddFontFace keeps names to 31, so such a
  // line fits the buffer.
  char buffer[120];
  std::snprintf(buffer, sizeof buffer, "Height=%d,FStyle=%d,Color=%d,Name=%s", font.height, font.style,
                font.colour, FaceName(font.faceIndex).c_str());
  return WriteLine(file, key, buffer);
}

MessageId WriteFontChanges(KeyedFile& file, const FontSpec& font, const FontSpec& defaultFont) {
  // Only fields that differ from the default are written, so a reader has to start from the same
  // default font. The face goes under "Font" here, while WriteKeyFont calls it "Name".
  if (!FontSpecDiffers(font, defaultFont)) return file.error;
  if (font.height != defaultFont.height) WriteKeyInt(file, "Height", font.height);
  if (font.style != defaultFont.style) WriteKeyInt(file, "FStyle", font.style);
  if (font.colour != defaultFont.colour) WriteKeyInt(file, "Color", font.colour);
  if (font.faceIndex != defaultFont.faceIndex) WriteKeyValue(file, "Font", FaceName(font.faceIndex));
  return file.error;
}

MessageId WriteKeyColor(KeyedFile& file, std::string_view key, int color) {
  // The word stands for the absence of a colour, and ParseColorText turns it back into kNoColor.
  if (color == kNoColor) return WriteLine(file, key, "NONE");
  return WriteLine(file, key, std::to_string(color));
}

std::string DrawStyleText(const DrawStyle& style, std::int32_t fileVersion) {
  std::string text;
  // Every item brings its own leading comma, so items can be left out freely and only the very
  // first comma is removed at the end. Colour 3 and width 2 give "Color=3,Width=2", followed by
  // the pattern names if there are any.
  if (style.color != kNoColor) text += ",Color=" + std::to_string(style.color);
  if (style.fillColor != kNoColor) text += ",Fill=" + std::to_string(style.fillColor);
  // Widths of 0 and 1 are left out, so both read back as the default width.
  if (style.width > 1) text += ",Width=" + std::to_string(style.width);
  if (const char* name = LineStyleName(style.pattern, fileVersion)) text += std::string(",Pattern=") + name;
  if (const char* name = FillPatternName(style.fillPattern)) text += std::string(",FillPattern=") + name;
  if (!text.empty()) text.erase(0, 1);
  return text;
}

MessageId WriteKeyStyle(KeyedFile& file, std::string_view key, const DrawStyle& style, std::int32_t fileVersion) {
  return WriteKeyValue(file, key, DrawStyleText(style, fileVersion));
}

MessageId WriteKeyRange(KeyedFile& file, std::string_view key, int flag, const double v[4]) {
  // A range that is off and all zeros writes no line; one that is on is written even with four
  // zeros.
  if (!flag && v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) return file.error;
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%s,%.16g,%.16g,%.16g,%.16g", flag ? "On" : "Off", v[0], v[1], v[2], v[3]);
  return WriteLine(file, key, buffer);
}

MessageId WriteKeyLinePattern(KeyedFile& file, std::string_view key, int code, std::int32_t fileVersion) {
  const char* name = LineStyleName(code, fileVersion);
  // A code without a name writes nothing and just passes on the error state of the file.
  return name ? WriteLine(file, key, name) : file.error;
}

MessageId WriteKeyPointStyle(KeyedFile& file, std::string_view key, int code) {
  const char* name = PointStyleName(code);
  return code != kDefaultPointStyle && name ? WriteLine(file, key, name) : file.error;
}

MessageId WriteKeyCurveStyle(KeyedFile& file, std::string_view key, int code) {
  const char* name = CurveStyleName(code);
  // "Normal", code 0, is written here, whereas CurveStyleText leaves it out.
  return code != -1 && name ? WriteLine(file, key, name) : file.error;
}

MessageId WriteKeyAnalysisName(KeyedFile& file, int kind) {
  const char* name = AnalysisName(kind);
  // An unknown kind still writes the key, alone on its line.
  return WriteLine(file, "Analysis", name ? name : "");
}

MessageId WriteKeyGridKind(KeyedFile& file, std::string_view key, int id) {
  const char* name = GridKindName(id);
  return WriteLine(file, key, name ? name : "");
}

MessageId WriteKeyPlotForm(KeyedFile& file, std::string_view key, int form) {
  return WriteLine(file, key, form >= 0 && form < 3 ? kPlotFormNames[form] : "");
}

MessageId WriteKeyIndexed(KeyedFile& file, std::string_view name, int index, std::string_view text) {
  // Index 3 under the name "Scale" gives the key "Scale[3]", the form ParseIndexedKey takes apart.
  return WriteKeyValue(file, std::string(name) + "[" + std::to_string(index) + "]", text);
}

std::string CurveStyleText(const CurveStyle& style, std::int32_t fileVersion) {
  char buffer[100];
  // Both colours are always written; the items after them appear only when they differ from the
  // usual setting.
  std::snprintf(buffer, sizeof buffer, "Line=%d,Text=%d", style.lineColor, style.textColor);
  std::string text = buffer;
  if (style.lineWidth > 1) text += ",LineWidth=" + std::to_string(style.lineWidth);
  // Only the low byte of the pattern holds the style code.
  if (const char* name = LineStyleName(style.linePattern & 0xFF, fileVersion))
    text += std::string(",LinePattern=") + name;
  if (style.rainbow) text += ",Rainbow=Yes";
  if (style.pointStyle != kDefaultPointStyle)
    if (const char* name = PointStyleName(style.pointStyle)) text += std::string(",DPS=") + name;
  if (style.curveStyle != 0 && style.curveStyle != -1)
    if (const char* name = CurveStyleName(style.curveStyle)) text += std::string(",CS=") + name;
  return text;
}

// ---- Parsers ------------------------------------------------------------------------

namespace {
// Up to n comma fields parsed with atoi; missing fields give 0.
void ParseIntFields(std::string_view text, int* out, int n) {
  std::string_view cursor = text;
  // Each call moves the cursor past one comma. Once the text is used up the fields are empty and
  // give 0, so all n outputs are always set.
  for (int i = 0; i < n; ++i) out[i] = AtoI(NextCommaField(cursor));
}
}  // namespace

void ParseRectText(RectValue& rect, std::string_view text) {
  int v[4];
  ParseIntFields(text, v, 4);
  rect = {v[0], v[1], v[2], v[3]};
}

void ParsePointText(PointValue& point, std::string_view text) {
  int v[2];
  ParseIntFields(text, v, 2);
  point = {v[0], v[1]};
}

void ParsePlacementText(std::string_view text, WindowPlacement& p) {
  int v[10];
  ParseIntFields(text, v, 10);
  // The old placement is cleared first, so nothing from an earlier value remains beside the ten
  // fields read.
  p = WindowPlacement{};
  p.flags = v[0];
  p.showCommand = v[1];
  p.minimizedX = v[2];
  p.minimizedY = v[3];
  p.maximizedX = v[4];
  p.maximizedY = v[5];
  p.normal = {v[6], v[7], v[8], v[9]};
  if (p.normal.left != p.normal.right) p.length = 44;
}

void ParseFontText(std::string_view text, FontSpec& font, bool stripQuotes) {
  // Items that begin beyond 199 characters are not seen.
  text = CutTo(text, 199);
  std::string item = GetListItemValue(text, "Height");
  // An item that is missing or empty leaves its field unchanged, so the caller's font supplies the
  // defaults.
  if (!item.empty()) font.height = static_cast<std::int16_t>(AtoI(item));
  item = GetListItemValue(text, "FStyle");
  if (!item.empty()) font.style = static_cast<std::uint8_t>(AtoI(item));
  item = GetListItemValue(text, "Color");
  if (!item.empty()) font.colour = static_cast<std::uint8_t>(ParseColorText(item));
  item = GetListItemValue(text, "Name");
  if (!item.empty()) {
    if (stripQuotes) {
      // One quote is removed at each end, and the emptiness is tested again because the name may
      // have been a single quote.
      if (!item.empty() && item.front() == '"') item.erase(0, 1);
      if (!item.empty() && item.back() == '"') item.pop_back();
    }
    font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(item));
  }
}

int ParseColorText(std::string_view text) {
  text = TrimBlanks(text);
  if (EqualsNoCaseAscii(text, "NONE")) return kNoColor;
  int value;
  // A whole font text is accepted in place of a colour number, and its "Color" item is used:
  // "Height=-15,Color=6" gives 6.
  if (text.size() >= 6 && EqualsNoCaseAscii(text.substr(0, 6), "Height")) {
    FontSpec font;
    ParseFontText(text, font, false);
    value = font.colour;
  } else {
    value = AtoI(text);
  }
  if (value < 0) return 0;
  // This test comes before the modulo so that the mark for no colour is not altered by it.
  if (value == kNoColor) return kNoColor;
  // Indexes wrap into 0 to 63, so 70 becomes 6.
  return value % 64;
}

void ParseDrawStyleText(std::string_view text, DrawStyle& style) {
  text = CutTo(text, 99);
  // The style starts from its defaults, so missing items do not keep earlier values;
  // ParseGraphStyleText, in contrast, changes only the items it finds.
  style = DrawStyle{};
  std::string item = GetListItemValue(text, "Color");
  if (!item.empty()) style.color = static_cast<std::uint8_t>(ParseColorText(item));
  item = GetListItemValue(text, "Fill");
  if (!item.empty()) style.fillColor = static_cast<std::uint8_t>(ParseColorText(item));
  item = GetListItemValue(text, "Width");
  if (!item.empty()) style.width = static_cast<std::uint8_t>(AtoI(item));
  // A missing item arrives as an empty name, which matches no table entry and leaves the default
  // pattern.
  ParseLineStyleName(style.pattern, GetListItemValue(text, "Pattern"));
  ParseFillPatternName(style.fillPattern, GetListItemValue(text, "FillPattern"));
}

void ParseGraphStyleText(std::string_view text, CurveStyle& style) {
  text = CutTo(text, 99);
  std::string item = GetListItemValue(text, "Line");
  if (!item.empty()) style.lineColor = ParseColorText(item);
  item = GetListItemValue(text, "Text");
  if (!item.empty()) style.textColor = ParseColorText(item);
  item = GetListItemValue(text, "LineWidth");
  if (!item.empty()) style.lineWidth = AtoI(item);
  item = GetListItemValue(text, "LinePattern");
  if (!item.empty()) {
    std::uint8_t code = static_cast<std::uint8_t>(style.linePattern);
    // The code is parsed into a byte of its own and stored only when the name is known, so an
    // unknown name keeps the whole old pattern value.
    if (ParseLineStyleName(code, item)) style.linePattern = code;
  }
  item = GetListItemValue(text, "Rainbow");
  if (!item.empty()) style.rainbow = IsYesText(item) ? 1 : 0;
  item = GetListItemValue(text, "DPS");
  if (!item.empty()) style.pointStyle = PointStyleFromName(item);
  item = GetListItemValue(text, "CS");
  if (!item.empty()) style.curveStyle = CurveStyleFromName(item);
}

void ParseRangeText(std::string_view text, int& flag, double values[4]) {
  std::string_view cursor = text;
  // Anything but "On" switches the range off, and missing numbers become 0.
  flag = IsOnText(NextCommaField(cursor)) ? 1 : 0;
  for (int i = 0; i < 4; ++i) values[i] = AtoF(NextCommaField(cursor));
}

bool IsTrueText(std::string_view text) { return EqualsNoCaseAscii(TrimBlanks(text), "True"); }
bool IsYesText(std::string_view text) { return EqualsNoCaseAscii(TrimBlanks(text), "Yes"); }
bool IsOnText(std::string_view text) { return EqualsNoCaseAscii(TrimBlanks(text), "On"); }

int ParseIndexedKey(std::string_view key, std::string_view name, int& index) {
  std::size_t bracket = key.find('[');
  // The caller's index is written only on a match. Other results are non-zero with no fixed sign,
  // so only the test against 0 means something.
  if (bracket == std::string_view::npos) return -1;
  // Only as many characters of the name as the key has before "[" are compared.
  std::string stem(key.substr(0, bracket));
  std::string nameText(name);
  int compared = std::strncmp(stem.c_str(), nameText.c_str(), bracket);
  if (compared != 0) return compared;
  std::string_view inside = key.substr(bracket + 1);
  // Without a closing bracket find gives npos, and the limit of 49 characters applies. "Scale[3]"
  // yields 3.
  inside = inside.substr(0, std::min<std::size_t>(inside.find(']'), 49));
  index = AtoI(inside);
  return 0;
}

std::string_view NextCommaField(std::string_view& cursor) {
  while (!cursor.empty() && (cursor.front() == ' ' || cursor.front() == '\t')) cursor.remove_prefix(1);
  std::size_t comma = cursor.find(',');
  // Without a comma the field is the whole rest, and the cursor is emptied below so that later
  // calls return empty fields. Leading blanks are skipped but trailing ones stay: "10 , 20" gives
  // "10 " and then "20".
  std::string_view field = cursor.substr(0, comma);
  cursor = comma == std::string_view::npos ? std::string_view() : cursor.substr(comma + 1);
  return field;
}

void TakeQuotedField(std::string& buffer, std::string& text) {
  buffer.clear();
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  // Three cases follow. A quoted field is moved to the buffer and cut from the text with its
  // comma; a leading comma means an empty field and is removed; any other text stays untouched
  // with an empty buffer. For example "a,b",5 leaves a,b in the buffer and 5 in the text.
  if (pos < text.size() && text[pos] == '"') {
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
      if (static_cast<unsigned char>(text[pos]) == 0xFE) buffer += "\r\n";
      else buffer += text[pos];
      ++pos;
    }
    // If the closing quote is missing, the field has taken all the remaining text and there is
    // nothing to step over.
    if (pos < text.size()) ++pos;  // the closing quote
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos < text.size() && text[pos] == ',') ++pos;
    text.erase(0, pos);
  } else if (pos < text.size() && text[pos] == ',') {
    text.erase(0, pos + 1);
  }
}

void SplitKeyValue(std::string_view line, std::string& key, std::string& value) {
  // Only the first "=" separates, so a value may contain more: "File1=a=b" gives the key "FILE1"
  // and the value "a=b".
  std::size_t equals = line.find('=');
  std::string_view keyPart = TrimBlanks(line.substr(0, equals));
  key.clear();
  // Callers that compare a key directly must therefore use capitals.
  for (char c : keyPart) key += UpperAscii(c);
  value.assign(equals == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(equals + 1)));
}

std::string GetListItemValue(std::string_view list, std::string_view name) {
  std::string_view rest = list;
  std::string key, value;
  while (true) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == ','))
      rest.remove_prefix(1);
    if (rest.empty()) return {};
    // The value still holds all the later items at this point; the scan below finds where this
    // item ends.
    SplitKeyValue(rest, key, value);
    // Only the part of the item before its first unquoted comma belongs to it.
    std::size_t cut = 0;
    bool quoted = false;
    while (cut < value.size() && (quoted || value[cut] != ',')) {
      // Commas between quotes belong to the value, so a quoted face name may contain them.
      if (value[cut] == '"') quoted = !quoted;
      ++cut;
    }
    // Taken before the resize, after which the value's length no longer tells whether a comma
    // followed.
    bool hasComma = cut < value.size();
    value.resize(cut);
    if (EqualsNoCaseAscii(key, name)) return std::string(TrimBlanks(value));
    // Without a comma this was the last item. With one the value was not empty, so an "=" is sure
    // to be found below.
    if (!hasComma) return {};
    // Continue after this item's comma: locate it in the remaining text.
    std::size_t equals = rest.find('=');
    std::size_t valueStart = equals + 1;
    while (valueStart < rest.size() && (rest[valueStart] == ' ' || rest[valueStart] == '\t')) ++valueStart;
    // The cut is counted from the first non-blank character of the value, hence the skipped
    // blanks, and the 1 covers the comma. In "Height=-15,FStyle=4" the first item removes 7 + 3 +
    // 1 = 11 characters and leaves "FStyle=4".
    rest.remove_prefix(std::min(rest.size(), valueStart + cut + 1));
  }
}

}  // namespace qv
