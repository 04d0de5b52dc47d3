#pragma once
// Small value converters shared by the circuit file sections: sweep methods, temperature
// list kinds, stepping kinds, the option word of older analysis limits, "MIN"/"MAX" plot
// object positions, plot flag words, sweep texts, older number formats and the object type
// bits of older style words. Each is a pure mapping or a short loop.
#include <cstdint>
#include <string>
#include <string_view>

#include "circuit/cir_doc.h"
#include "core/keyed_file.h"

namespace qv {

const char* GetSweepMethodName(bool noneForZero, int code);
MessageId WriteTemperatureTypeKey(int code, KeyedFile& file, std::string_view key);
int TemperatureTypeFromName(std::string_view text);
std::string SteppingKindName(unsigned flags);
unsigned SteppingKindFromName(std::string_view text);

// The fields of one analysis kind that files before 8.00 pack into its option word.
struct AnalysisKindOptions {
  int optionWord = 0;
  int stateVariables = 0;  // 0 Zero, 1 Read, 2 Leave, 3 Retrace
  int runOption = 0;       // 0 Normal, 1 Save, 2 Retrieve
  int acSweepType = 0;     // AC only: 1..3
  bool plusMark = false;
  bool horizontalCursor = false;
  int temperatureType = 1;
};
int EncodeOldOptionWord(const AnalysisKindOptions& options, int kind);
void DecodeOldOptionWord(AnalysisKindOptions& options, int kind, int word);
// The option keys of one analysis kind inside [Limits], by the file's version.
MessageId WriteOptionKeys(KeyedFile& file, std::int32_t fileVersion, const AnalysisKindOptions& options,
                          int kind);

// The DC sweep types of files of 5.20.
struct DcSweepTypes {
  int sweep1Type = 0;
  int sweep2Type = 0;
  std::string variable2Name;
};
void FixOldDcSweepTypes(DcSweepTypes& dc);

// "MIN" (mode 1), "MAX" (mode 2) or a number (mode 0) from the next comma field.
void ParseMinMaxField(int& mode, double& value, std::string_view& cursor);
std::string FormatMinMaxField(int mode, double value);

MessageId WriteNumberFormatKey(KeyedFile& file, std::int32_t fileVersion, std::string_view key,
                               std::string_view format);

int OldGridPatternRemap(int weight, int pattern);
// A document read from a 4.00 file: elements lose their fill colour, graphic objects take
// the default object colour as border colour.
void ConvertOldObjectColours(CCirDoc& document);
unsigned OldObjectTypeBits(unsigned flags, int type);

}  // namespace qv
