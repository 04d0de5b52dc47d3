/*
 * Moves settings between program variables and the key lines of a section, driven by tables whose
 * rows hold a key, a variable and a type code. WriteSettingsItems passes the rows in table order
 * to WriteOneItem, whose switch formats the variable. ReadSettingsItem takes one key with its
 * text, finds the row and lets ReadOneItem parse the text into the variable. The two switches
 * mirror each other, so a new type code needs a case in both. Some texts depend on the file
 * version when written, while the reader is given no version.
 */
#include "core/settings_table.h"

#include <cstdlib>

#include "core/key_writers.h"
#include "core/number_format.h"

namespace qv {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// atoi needs a terminated string and a string_view need not end in one, hence the copy. Text
// without a leading number gives 0, and "12abc" gives 12.
int AtoI(std::string_view text) { return std::atoi(std::string(text).c_str()); }

struct PlotFlagName {
  const char* name;
  std::uint16_t flag;
};
// Used by both the writer and the parser, so a word added here works in both directions. The order
// here is the order of the words in the file.
constexpr PlotFlagName kPlotFlagNames[] = {{"OUTPUT", 0x20}, {"LINEARX", 0x40}, {"LINEARY", 0x80}};

// Joins the words of the set bits with commas: 0xA0 gives "OUTPUT,LINEARY". Bits missing from the
// table are dropped, and no set bits give an empty text.
std::string PlotFlagsText(std::uint16_t flags) {
  std::string text;
  for (const PlotFlagName& item : kPlotFlagNames) {
    if (!(flags & item.flag)) continue;
    if (!text.empty()) text += ',';
    text += item.name;
  }
  return text;
}

// Inverse of PlotFlagsText. The result starts from 0, so the words replace the old flags instead
// of adding to them; unknown words are ignored and the order does not matter.
std::uint16_t ParsePlotFlagWordsText(std::string_view text) {
  std::uint16_t flags = 0;
  std::string_view cursor = text;
  while (!cursor.empty()) {
    // NextCommaField must shorten the cursor on each call, since nothing else ends this loop.
    std::string_view field = NextCommaField(cursor);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    for (const PlotFlagName& item : kPlotFlagNames)
      if (EqualsNoCaseAscii(field, item.name)) flags |= item.flag;
  }
  return flags;
}

// The value pointer is untyped, so row.type alone decides how the memory is read. A code that does
// not match the variable's real type reads the wrong number of bytes. An unknown code writes
// nothing.
void WriteOneItem(SectionFile& file, const SettingsItem& row) {
  const char* key = row.key;
  void* v = row.value;
  switch (row.type) {
    case kSetColorByte: WriteKeyColor(file, key, *static_cast<std::uint8_t*>(v)); break;
    // Only the low byte of the int is written: 330 (0x14A) goes out as 74.
    case kSetColorInt: WriteKeyColor(file, key, *static_cast<int*>(v) & 0xFF); break;
    case kSetOnOff: WriteKeyOnOff(file, key, *static_cast<int*>(v) != 0); break;
    case kSetPlacement: WriteKeyPlacement(file, key, *static_cast<WindowPlacement*>(v)); break;
    case kSetYesNo: WriteKeyYesNo(file, key, *static_cast<int*>(v) != 0); break;
    case kSetNumberFormat:
      WriteKeyValue(file, key, static_cast<NumberFormat*>(v)->specifier);
      break;
    case kSetDouble: WriteKeyDouble(file, key, *static_cast<double*>(v)); break;
    case kSetInt: WriteKeyInt(file, key, *static_cast<int*>(v)); break;
    case kSetComment: WriteCommentLine(file, key); break;
    case kSetFont: WriteKeyFont(file, key, *static_cast<FontSpec*>(v)); break;
    case kSetCurveStyle:
      WriteKeyValue(file, key, CurveStyleText(*static_cast<CurveStyle*>(v), file.fileVersion));
      break;
    case kSetText: WriteKeyValue(file, key, *static_cast<std::string*>(v)); break;
    case kSetTrueFalse: WriteKeyBool(file, key, *static_cast<int*>(v) != 0); break;
    case kSetSlopeUnit: {
      int index = *static_cast<int*>(v);
      // An index outside 0..2 writes no line at all, so reading the file back leaves that variable
      // unchanged.
      if (index >= 0 && index < 3) WriteKeyValue(file, key, SlopeUnitNames[index]);
      break;
    }
    case kSetCount: WriteKeyInt(file, key, *static_cast<std::uint8_t*>(v)); break;
    case kSetLinePattern:
      WriteKeyLinePattern(file, key, *static_cast<std::uint8_t*>(v), file.fileVersion);
      break;
    case kSetRect: WriteKeyRect(file, key, *static_cast<RectValue*>(v)); break;
    case kSetByte: WriteKeyInt(file, key, *static_cast<std::uint8_t*>(v)); break;
    case kSetRange: {
      // The row points at a RangeTarget, a pair of pointers, and not at the data itself; both the
      // flag and the doubles are reached through it.
      auto* range = static_cast<RangeTarget*>(v);
      WriteKeyRange(file, key, *range->flag, range->values);
      break;
    }
    case kSetQuotedText:
    case kSetQuotedHandle: WriteKeyQuoted(file, key, *static_cast<std::string*>(v)); break;
    case kSetAlignment: {
      int value = *static_cast<int*>(v);
      WriteKeyValue(file, key, value == kAlignLeft     ? "Left"
                               : value == kAlignCenter ? "Center"
                               : value == kAlignRight  ? "Right"
                                                       : "");
      break;
    }
    case kSetDisplayKind: {
      int value = *static_cast<int*>(v);
      WriteKeyValue(file, key, value == kDisplayText ? "Text" : value == kDisplayNumber ? "Number" : "");
      break;
    }
    case kSetDrawStyle: WriteKeyStyle(file, key, *static_cast<DrawStyle*>(v), file.fileVersion); break;
    case kSetDialect:
      // An id without a name gives null, and the key line is then left out.
      if (const char* name = SpiceDialectName(*static_cast<int*>(v))) WriteKeyValue(file, key, name);
      break;
    case kSetPointStyle: WriteKeyPointStyle(file, key, *static_cast<int*>(v)); break;
    case kSetCurveStyleCode: WriteKeyCurveStyle(file, key, *static_cast<int*>(v)); break;
    case kSetPlotFlags: WriteKeyValue(file, key, PlotFlagsText(*static_cast<std::uint16_t*>(v))); break;
    case kSetPlotForm: WriteKeyPlotForm(file, key, *static_cast<int*>(v)); break;
    case kSetIntOrAll: {
      int value = *static_cast<int*>(v);
      if (value == kAllValue) {
        // Files before 7.00 do not know "All".
        if (file.fileVersion >= 0x70000) WriteKeyValue(file, key, "All");
        else WriteKeyInt(file, key, 0);
      } else {
        WriteKeyInt(file, key, value);
      }
      break;
    }
    case kSetSweepText: {
      const std::string& text = *static_cast<std::string*>(v);
      // The version carries the major number above the low 16 bits, so 0x80000 is 8.00. The change
      // is one way: a file written for 7.00 holds "Auto" and reads back as "Auto". The variable
      // itself keeps its text.
      bool downgrade = file.fileVersion < 0x80000 && EqualsNoCaseAscii(text, "AutoAlways");
      WriteKeyValue(file, key, downgrade ? std::string("Auto") : text);
      break;
    }
    default: break;
  }
}

// Stores the parsed text through the row's untyped pointer, with the same type rule as
// WriteOneItem. What happens to an unrecognised word differs by case: some store a default, others
// keep the old value.
void ReadOneItem(const SettingsItem& row, std::string_view text) {
  void* v = row.value;
  switch (row.type) {
    case kSetColorByte: *static_cast<std::uint8_t*>(v) = static_cast<std::uint8_t>(ParseColorText(text)); break;
    case kSetColorInt: *static_cast<int*>(v) = ParseColorText(text); break;
    // Flags are normalised to 1 or 0, so a variable holding 5 is written as On and comes back as
    // 1.
    case kSetOnOff: *static_cast<int*>(v) = IsOnText(text) ? 1 : 0; break;
    case kSetPlacement: ParsePlacementText(text, *static_cast<WindowPlacement*>(v)); break;
    case kSetYesNo: *static_cast<int*>(v) = IsYesText(text) ? 1 : 0; break;
    case kSetNumberFormat:
      static_cast<NumberFormat*>(v)->SetSpec(text);
      break;
    case kSetDouble: *static_cast<double*>(v) = std::atof(std::string(text).c_str()); break;
    case kSetInt: *static_cast<int*>(v) = AtoI(text); break;
    case kSetComment: break;
    case kSetFont: ParseFontText(text, *static_cast<FontSpec*>(v), false); break;
    case kSetCurveStyle: ParseGraphStyleText(text, *static_cast<CurveStyle*>(v)); break;
    case kSetText:
    case kSetSweepText: static_cast<std::string*>(v)->assign(text); break;
    case kSetTrueFalse: *static_cast<int*>(v) = IsTrueText(text) ? 1 : 0; break;
    case kSetSlopeUnit: {
      // An unknown unit name falls back to index 0 and overwrites the old value, unlike the
      // alignment and display kind cases below.
      int index = 0;
      for (int i = 0; i < 3; ++i)
        if (EqualsNoCaseAscii(text, SlopeUnitNames[i])) index = i;
      *static_cast<int*>(v) = index;
      break;
    }
    case kSetCount: {
      auto count = static_cast<std::uint8_t>(AtoI(text));
      *static_cast<std::uint8_t*>(v) = count < 1 ? 1 : count > 20 ? 20 : count;
      break;
    }
    case kSetLinePattern: *static_cast<std::uint8_t*>(v) = static_cast<std::uint8_t>(LineStyleFromName(text)); break;
    case kSetRect: ParseRectText(*static_cast<RectValue*>(v), text); break;
    case kSetByte: *static_cast<std::uint8_t*>(v) = static_cast<std::uint8_t>(AtoI(text)); break;
    case kSetRange: {
      auto* range = static_cast<RangeTarget*>(v);
      ParseRangeText(text, *range->flag, range->values);
      break;
    }
    case kSetQuotedText:
    case kSetQuotedHandle: {
      // One leading and one trailing double quote are removed.
      std::string_view inner = text;
      // The emptiness is tested again before the second quote: a text of one lone quote is already
      // empty after the first step, and back() on an empty view is undefined.
      if (!inner.empty() && inner.front() == '"') inner.remove_prefix(1);
      if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
      static_cast<std::string*>(v)->assign(inner);
      break;
    }
    case kSetAlignment:
      // A word that matches none of the three leaves the variable as it was.
      if (EqualsNoCaseAscii(text, "LEFT")) *static_cast<int*>(v) = kAlignLeft;
      else if (EqualsNoCaseAscii(text, "RIGHT")) *static_cast<int*>(v) = kAlignRight;
      else if (EqualsNoCaseAscii(text, "CENTER")) *static_cast<int*>(v) = kAlignCenter;
      break;
    case kSetDisplayKind:
      if (EqualsNoCaseAscii(text, "NUMBER")) *static_cast<int*>(v) = kDisplayNumber;
      else if (EqualsNoCaseAscii(text, "TEXT")) *static_cast<int*>(v) = kDisplayText;
      break;
    case kSetDrawStyle: ParseDrawStyleText(text, *static_cast<DrawStyle*>(v)); break;
    case kSetDialect: {
      int id = SpiceDialectFromName(text);
      // An unrecognised dialect name must not replace the current id, so the result is checked
      // before it is stored.
      if (id != kDialectNotDetected) *static_cast<int*>(v) = id;
      break;
    }
    case kSetPointStyle: *static_cast<int*>(v) = PointStyleFromName(text); break;
    case kSetCurveStyleCode: *static_cast<int*>(v) = CurveStyleFromName(text); break;
    case kSetPlotFlags: *static_cast<std::uint16_t*>(v) = ParsePlotFlagWordsText(text); break;
    case kSetPlotForm: *static_cast<int*>(v) = ParsePlotFormKind(text); break;
    // Only the word gives kAllValue. The 0 written in place of "All" for an older file reads back
    // as a plain 0.
    case kSetIntOrAll: *static_cast<int*>(v) = EqualsNoCaseAscii(text, "ALL") ? kAllValue : AtoI(text); break;
    default: break;
  }
}

}  // namespace

MessageId WriteSettingsItems(SectionFile& file, const SettingsItem* table, int count) {
  // The loop does not stop at an error; the caller gets file.error as it stands after the last
  // row.
  for (int i = 0; i < count; ++i) WriteOneItem(file, table[i]);
  return file.error;
}

// Handles one key line per call. The first row with the key wins, so a later row with the same key
// is written but never read into. The table cannot be const, because the first look-up fills in
// the letters.
int ReadSettingsItem(SettingsItem* table, int count, std::string_view key, std::string_view valueText) {
  if (count < 1 || !table || key.empty()) return 0;
  // Row 0 stands for the whole table: once its letter is set, all rows count as filled. A row
  // added or given a new key after that must have its own letter set, or the look-up misses it.
  if (table[0].firstLetter == 0)
    for (int i = 0; i < count; ++i)
      table[i].firstLetter = static_cast<std::uint8_t>(UpperAscii(table[i].key ? table[i].key[0] : '\0'));
  auto letter = static_cast<std::uint8_t>(UpperAscii(key[0]));
  for (int i = 0; i < count; ++i) {
    // The letter is a cheap filter that spares most rows the full comparison. The null test keeps
    // a row without a key away from that comparison.
    if (table[i].firstLetter != letter || !table[i].key) continue;
    if (!EqualsNoCaseAscii(table[i].key, key)) continue;
    ReadOneItem(table[i], valueText);
    return 1;
  }
  return 0;
}

}  // namespace qv
