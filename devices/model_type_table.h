#pragma once
// The model type table: every kind of .MODEL statement the program knows, with the ordered
// list of its parameters. A parameter's index in its type's list is also its slot in every
// value array of that type, so the order of the lists is part of the data format.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

inline constexpr int kModelTypeCount = 45;      // rows 0 to 44
inline constexpr int kModelStatementTypes = 44;  // rows that have instance lists (0 to 43)

// Model type codes (the row index of the table).
enum ModelTypeCode : int {
  kModelOpamp = 0, kModelDiode = 1, kModelNpn = 2, kModelNmos = 3, kModelNjf = 4,
  kModelPulse = 5, kModelSine = 6, kModelTline = 7, kModelCore = 8, kModelGasfet = 9,
  kModelVswitch = 10, kModelIswitch = 11, kModelCap = 12, kModelInd = 13, kModelRes = 14,
  kModelPnp = 15, kModelPmos = 16, kModelPjf = 17, kModelDoutput = 18, kModelDinput = 19,
  kModelUadc = 20, kModelUdac = 21, kModelUgate = 22, kModelUtgate = 23, kModelUeff = 24,
  kModelUgff = 25, kModelUdly = 26, kModelUpld = 27, kModelUrom = 28, kModelUram = 29,
  kModelUbgt = 30, kModelUio = 31, kModelBsim1N = 32, kModelBsim1P = 33, kModelBsim2N = 34,
  kModelBsim2P = 35, kModelBsim3N = 36, kModelBsim3P = 37, kModelLpnp = 38,
  kModelBsim4N = 39, kModelBsim4P = 40, kModelEkvN = 41, kModelEkvP = 42, kModelNigbt = 43,
  kModelPwl = 44,
};

// Value types of a parameter.
enum ModelValueType : std::uint8_t {
  kModelValueReal = 1,
  kModelValueState = 2,  // a digital state character; its value is the character code
  kModelValueText = 3,
};

// Kinds of model type.
enum ModelTypeKind : int { kModelKindAnalog = 0, kModelKindDigital = 1, kModelKindInterface = 2 };

// Flags, first byte.
inline constexpr std::uint8_t kParamWritten = 0x01;      // written into .MODEL text
inline constexpr std::uint8_t kParamSpice2g = 0x02;      // known to the SPICE 2G dialect
inline constexpr std::uint8_t kParamPspice = 0x04;       // known to the PSpice dialect
inline constexpr std::uint8_t kParamSpice3 = 0x08;       // known to the SPICE3 dialect
inline constexpr std::uint8_t kParamAlwaysWritten = 0x10;
inline constexpr std::uint8_t kParamSeriesOrKnee = 0x20; // series resistances, Early voltages, knees
// Flags, second byte: which lists of stepping and optimizer parameters offer it.
inline constexpr std::uint8_t kParamMain = 0x01;
inline constexpr std::uint8_t kParamDynamic = 0x02;
inline constexpr std::uint8_t kParamNeverOffered = 0x04;

// The "not given" marker, compared by exact bit pattern everywhere.
inline constexpr std::uint64_t kNotGivenBits = 0x43B11A296DE47070ull;
inline constexpr double NotGivenValue = std::bit_cast<double>(kNotGivenBits);  // 1.232343e18

constexpr bool IsNotGiven(double value) {
  return std::bit_cast<std::uint64_t>(value) == kNotGivenBits;
}

struct ModelParameterEntry {
  const char* name;          // upper case, at most 12 characters
  std::int32_t reserved;
  double defaultValue;       // NotGivenValue: no default; state: the character code
  std::uint8_t valueType;    // ModelValueType
  char rangeCode;            // 'A', '+', 'G', '1', '3', 'L', 'D'; anything else: no check
  std::uint8_t flags[2];
  const char* description;
  std::int32_t sortedIndex;  // filled by SortModelParameterNames
  std::int32_t reserved2;
  const char* defaultText;   // default of a text parameter (null: empty text)
};

struct ModelTypeEntry {
  std::int32_t namedCount;         // rows of the parameter list
  std::int32_t slotCount;          // length of every value array of this type
  std::int32_t partType;           // row of the electrical type table
  ModelParameterEntry* parameters; // null for PWL; shared between some rows
  std::int32_t temperatureIndex;   // index of T_MEASURED (T_ABS, T_REL_GLOBAL, T_REL_LOCAL follow)
  const char* keyword;
  std::int32_t kind;               // ModelTypeKind
  std::int32_t timingDefaultsUnset;
  std::int32_t reserved;
  const char* family;
};

extern const ModelTypeEntry ModelTypeTable[kModelTypeCount];

// Valid type code for the table (0 to 44).
constexpr bool IsModelType(int type) { return type >= 0 && type < kModelTypeCount; }

// Start-up of the table: fills the sorted-name indexes. Safe to call more than once;
// the look-ups below call it on first use.
void InitModelTypeTable();

// Sorts each parameter list (once, shared lists included) by name without case and stores
// the sorted index sequence in the lists' sortedIndex fields.
void SortModelParameterNames();

// The table row of a type code, null for an invalid code.
const ModelTypeEntry* GetModelTypeEntry(int type);

// The parameter row (index within the type's list), null when out of range.
const ModelParameterEntry* GetModelParameterEntry(int type, int index);

// Type code of a .MODEL keyword, -1 when unknown. Rows 32 to 42 (MOSFET sub-types) are
// reached only through LEVEL, never by keyword.
int FindModelType(std::string_view keyword);

// The same for the first word of a text (-1 when the text holds no blank).
int FindModelTypeOfWord(std::string_view text);

// Index of a parameter name within a type, -1 when unknown.
int FindModelParameter(int type, std::string_view name);

// MOSFET sub-types to their statement type (NMOS 3 or PMOS 16); others unchanged.
int BaseModelType(int type);

// The sub-type row of an NMOS/PMOS statement for its LEVEL; -1 for an unknown level.
int ModelTypeForLevel(int type, int level);

// LMIN, LMAX, WMIN, WMAX indexes of the binned types; returns 1 when the type has them,
// else 0 with all four set to -1.
int GetBinLimitIndices(int type, int indices[4]);

// The name of a parameter ("" when out of range).
std::string GetModelParameterName(int type, int index);

// "undefined" for NotGivenValue, else the engineering form with scale suffix (precision 15).
std::string FormatParameterValue(double value);
// The number in the engineering form with a scale suffix at the given precision, trimmed.
std::string FormatModelNumber(double value, int precision);

// Where a checked value came from, so that a failed check can name it.
struct ModelCheckSource {
  const void* document = nullptr;      // the circuit document; null: nothing is shown
  int sourceKind = 0;
  int scope = 0;
  int position[2] = {0, 0};
  std::string_view statementText;
};

// Checks one parameter value against the LEVEL rules and the parameter's range code.
// Returns 0 or 15055 after reporting (nothing is shown without a document).
MessageId CheckModelParameter(int index, int type, double value, const ModelCheckSource& source,
                              bool firstLevelOnly);

// The range-code check alone: 0 when acceptable, else the message id of the failure.
MessageId RangeCheckMessage(char rangeCode, int valueType, double value);

}  // namespace qv
