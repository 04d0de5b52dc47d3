/*
 * Converts codes and flag bits of circuit files to their text or packed forms and back, choosing
 * the form by file version where layouts differ. The functions keep no state between calls and
 * work on their arguments. Several form pairs that must agree on the same words and bits, so a
 * change to one side needs the matching change in the other.
 */
#include "circuit/cir_value_names.h"

#include <cstdio>
#include <cstdlib>

#include "core/key_writers.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/text_utils.h"

namespace qv {

const char* GetSweepMethodName(bool noneForZero, int code) {
  switch (code) {
    case 0: return noneForZero ? "None" : "Auto";
    case 1: return "Linear";
    case 2: return "Log";
    case 3: return "List";
    default: return "";
  }
}

MessageId WriteTemperatureTypeKey(int code, KeyedFile& file, std::string_view key) {
  // Codes other than 0 and 2 are written as "List", which TemperatureTypeFromName reads back as 1.
  return WriteKeyValue(file, key, code == 0 ? "Linear" : code == 2 ? "Log" : "List");
}

int TemperatureTypeFromName(std::string_view text) {
  if (EqualNoCase(text, "LINEAR")) return 0;
  if (EqualNoCase(text, "LOG")) return 2;
  return 1;
}

namespace {
struct SteppingKind {
  unsigned bit;
  const char* name;
};
constexpr SteppingKind kSteppingKinds[4] = {{0x04, "Model"}, {0x08, "Component"}, {0x20, "Symbolic"}, {0x80, "Variable"}};
}  // namespace

// The first table entry whose bit is set wins, so flags 0x28 give "Component"; with none of the
// four bits the result is empty.
std::string SteppingKindName(unsigned flags) {
  for (const SteppingKind& k : kSteppingKinds)
    if (flags & k.bit) return k.name;
  return {};
}

unsigned SteppingKindFromName(std::string_view text) {
  for (const SteppingKind& k : kSteppingKinds)
    if (EqualNoCase(text, k.name)) return k.bit;
  return 0;
}

// Packs the fields on top of optionWord. For kind 1, stateVariables 1, runOption 2 and acSweepType
// 2 add 0x400, 0x200 and 0x2000, together 0x2600.
int EncodeOldOptionWord(const AnalysisKindOptions& o, int kind) {
  int word = o.optionWord;
  if (o.stateVariables == 1) word |= 0x400;
  else if (o.stateVariables == 2) word |= 0x800;
  if (o.runOption == 1) word |= 0x100;
  else if (o.runOption == 2) word |= 0x200;
  if (kind == 1 && o.acSweepType >= 1 && o.acSweepType <= 3) word |= o.acSweepType << 12;
  return word;
}

// A field whose bits are all clear keeps the value the caller gave it. For kind 1, word 0x2605
// gives stateVariables 1, runOption 2, acSweepType 2 and optionWord 5.
void DecodeOldOptionWord(AnalysisKindOptions& o, int kind, int word) {
  if (word & 0x400) o.stateVariables = 1;
  else if (word & 0x800) o.stateVariables = 2;
  if (word & 0x300) o.runOption = (word & 0x100) ? 1 : 2;
  if (kind == 1) {
    if (word & 0x3000) o.acSweepType = (word >> 12) & 3;
    o.optionWord = word & ~0x3F00;
  } else {
    // Bits 12 and 13 mean a sweep type for kind 1 only, so here they stay in optionWord.
    o.optionWord = word & ~0x0F00;
  }
}

MessageId WriteOptionKeys(KeyedFile& file, std::int32_t v, const AnalysisKindOptions& o, int kind) {
  static const char* const kStateNames[4] = {"Zero", "Read", "Leave", "Retrace"};
  static const char* const kRunNames[3] = {"Normal", "Save", "Retrieve"};
  if (v < 0x80000) {
    WriteKeyInt(file, "OPT", EncodeOldOptionWord(o, kind));
  } else {
    WriteKeyInt(file, "OPT", o.optionWord);
    WriteKeyValue(file, "StateVar", kStateNames[o.stateVariables & 3]);
    // An out-of-range code is written as "Normal", which also keeps the index inside the table.
    WriteKeyValue(file, "RunOption", kRunNames[(o.runOption >= 0 && o.runOption <= 2) ? o.runOption : 0]);
  }
  if (v >= 0x70000 && v < 0x80000 && o.plusMark) WriteKeyBool(file, "PLUSMARK", true);
  if (v < 0x60000) return file.error;
  if (v < 0x80000) WriteKeyBool(file, "Horizontal Cursor", o.horizontalCursor);
  return WriteTemperatureTypeKey(o.temperatureType, file, "Temperature Type");
}

void FixOldDcSweepTypes(DcSweepTypes& dc) {
  dc.sweep1Type = 0;
  const std::string& name = dc.variable2Name;
  dc.sweep2Type = (!name.empty() && !EqualNoCase(name, "None") && name != "0") ? 1 : 0;
}

void ParseMinMaxField(int& mode, double& value, std::string_view& cursor) {
  std::string field(NextCommaField(cursor));
  // The match is exact and case-sensitive, so "min" goes to the number evaluator instead.
  if (field == "MIN") {
    mode = 1;
    value = 0;
  } else if (field == "MAX") {
    mode = 2;
    value = 0;
  } else {
    mode = 0;
    value = EvaluateNumberTextOrZero(field.c_str());
  }
}

std::string FormatMinMaxField(int mode, double value) {
  if (mode == 1) return "MIN";
  if (mode == 2) return "MAX";
  char buffer[64];
  FormatNumber(buffer, sizeof buffer, value, 10, 'G', 2);
  return buffer;
}

MessageId WriteNumberFormatKey(KeyedFile& file, std::int32_t v, std::string_view key, std::string_view format) {
  if (format.empty()) return file.error;
  const bool hasE = format.find_first_of("eE") != std::string_view::npos;
  const bool hasG = format.find_first_of("gG") != std::string_view::npos;
  if (v > 0x50014 || (hasE && !hasG)) return WriteKeyString(file, key, format);
  char text[32];
  // Older files get only the leading integer of the format, put after "5.": "3G" becomes "5.3",
  // and a format without leading digits becomes "5.0".
  std::snprintf(text, sizeof text, "5.%d", std::atoi(std::string(format).c_str()));
  return WriteKeyValue(file, key, text);
}

int OldGridPatternRemap(int weight, int pattern) {
  if (weight == 1 && pattern >= 1 && pattern <= 4) return pattern + 5;
  return pattern;
}

void ConvertOldObjectColours(CCirDoc& document) {
  // Tests the document's own version, so callers may pass documents of other versions, which stay
  // unchanged.
  if (document.fileVersion != 0x40000) return;
  for (CircuitElement& e : document.circuit.elements) {
    e.style.fillColour = kNoColor;
    if (e.kind == kElementGraphic) e.style.colour = document.styles.defaultObject.color;
  }
}

unsigned OldObjectTypeBits(unsigned flags, int type) {
  unsigned bits = 0;
  switch (type) {
    case 1: bits = 0x100; break;
    case 2: bits = 0x200; break;
    case 3: case 13: case 14: case 15: bits = 0x300; break;
    case 4: bits = 0x400; break;
    case 5: bits = 0x500; break;
    case 6: bits = 0x600; break;
    case 7: bits = 0x800; break;
    case 8: bits = 0x900; break;
    case 9: bits = 0xA00; break;
    case 10: bits = 0xB00; break;
    case 11: bits = 0xC00; break;
    case 12: bits = 0xF00; break;
    // An unlisted type leaves the flags untouched, old type bits included.
    default: return flags;
  }
  // These four types also lose bits 12 and 13: flags 0x3105 with type 7 become 0x0105 here and
  // 0x0805 on return.
  if (type == 1 || type == 7 || type == 8 || type == 9) flags &= ~0x3000u;
  return (flags & ~0x0F00u) | bits;
}

}  // namespace qv
