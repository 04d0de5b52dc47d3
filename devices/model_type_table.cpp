/*
 * Holds the table of model types and answers questions about it: the type of a keyword, the index
 * of a parameter name, the sub-type for a MOSFET level, the text of a value and whether a value is
 * acceptable. Parameter look-ups go through GetModelTypeEntry, which rejects invalid codes and has
 * the names sorted before it hands out a row. FindModelType reads the table directly, since
 * keywords need no sorting. The table is const but the lists it points to are not: the sort writes
 * their sortedIndex fields, so threads should reach it through InitModelTypeTable, whose once flag
 * protects those writes.
 */
#include "devices/model_type_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

#include "core/report_message.h"
#include "devices/model_type_lists.h"
#include "core/number_text.h"

namespace qv {

namespace {
constexpr int A = kModelKindAnalog;
constexpr int D = kModelKindDigital;
constexpr int I = kModelKindInterface;
}  // namespace

// Rows: named count, slot count, part type, parameter list, T_MEASURED index, keyword,
// kind, timing defaults unset, reserved, family.
const ModelTypeEntry ModelTypeTable[kModelTypeCount] = {
    {24, 24, 19, g_opaParameters, 20, "OPA", A, 0, 0, "Opamp"},
    {31, 37, 5, g_diodeParameters, 27, "D", A, 0, 0, "Diode"},
    {55, 67, 6, g_bjtParameters, 51, "NPN", A, 0, 0, "Bipolar Junction Transistors"},
    {58, 63, 9, g_mosParameters, 54, "NMOS", A, 0, 0, "Mosfet"},
    {20, 26, 25, g_jfetParameters, 16, "NJF", A, 0, 0, "Jfet"},
    {7, 7, 13, g_pulseParameters, 0, "PUL", A, 0, 0, "Pulse"},
    {7, 7, 17, g_sineParameters, 0, "SIN", A, 0, 0, "Sinusoidal"},
    {9, 52, 15, g_tlineParameters, 0, "TRN", A, 0, 0, "Transmission Line"},
    {7, 7, 123, g_coreParameters, 0, "CORE", A, 0, 0, "Core"},
    {36, 42, 48, g_gasfetParameters, 32, "GASFET", A, 0, 0, "GaAsFET"},
    {6, 6, 115, g_vswitchParameters, 0, "VSWITCH", A, 0, 0, "S"},
    {6, 6, 116, g_iswitchParameters, 0, "ISWITCH", A, 0, 0, "W"},
    {9, 9, 4, g_capParameters, 5, "CAP", A, 0, 0, "Capacitor"},
    {9, 9, 3, g_indParameters, 5, "IND", A, 0, 0, "Inductor"},
    {9, 9, 2, g_resParameters, 5, "RES", A, 0, 0, "Resistor"},
    {55, 67, 7, g_bjtParameters, 51, "PNP", A, 0, 0, "Bipolar Junction Transistors"},
    {58, 63, 8, g_mosParameters, 54, "PMOS", A, 0, 0, "Mosfet"},
    {20, 26, 24, g_jfetParameters, 16, "PJF", A, 0, 0, "Jfet"},
    {64, 67, 55, g_doutputParameters, 0, "DOUTPUT", I, 0, 0, "Doutput"},
    {82, 82, 54, g_dinputParameters, 0, "DINPUT", I, 0, 0, "Dinput"},
    {9, 10, 56, g_uadcParameters, 0, "UADC", I, 0, 0, "UADC"},
    {3, 3, 57, g_udacParameters, 0, "UDAC", I, 0, 0, "UDAC"},
    {6, 6, 74, g_ugateParameters, 0, "UGATE", D, 1, 0, "UGATE"},
    {18, 18, 78, g_utgateParameters, 0, "UTGATE", D, 1, 0, "UTGATE"},
    {30, 30, 94, g_ueffParameters, 0, "UEFF", D, 1, 0, "UEFF"},
    {33, 33, 96, g_ugffParameters, 0, "UGFF", D, 1, 0, "UGFF"},
    {3, 3, 100, g_udlyParameters, 0, "UDLY", D, 1, 0, "UDLY"},
    {10, 10, 101, g_upldParameters, 0, "UPLD", D, 0, 0, "UPLD"},
    {18, 18, 113, g_uromParameters, 0, "UROM", D, 1, 0, "UROM"},
    {36, 36, 114, g_uramParameters, 0, "URAM", D, 1, 0, "URAM"},
    {0, 0, 118, g_ubgtParameters, 0, "UBGT", D, 1, 0, "UBGT"},
    {21, 21, 0, g_uioParameters, 0, "UIO", D, 0, 0, "UIO"},
    {98, 100, 9, g_bsim1Parameters, 28, "NMOS", A, 0, 0, "BSIM1"},
    {98, 100, 8, g_bsim1Parameters, 28, "PMOS", A, 0, 0, "BSIM1"},
    {154, 160, 9, g_bsim2Parameters, 28, "NMOS", A, 0, 0, "BSIM2"},
    {154, 160, 8, g_bsim2Parameters, 28, "PMOS", A, 0, 0, "BSIM2"},
    {428, 434, 9, g_bsim3NmosParameters.data(), 39, "NMOS", A, 0, 0, "BSIM3"},
    {428, 434, 8, g_bsim3PmosParameters.data(), 39, "PMOS", A, 0, 0, "BSIM3"},
    {55, 67, 7, g_bjtParameters, 51, "LPNP", A, 0, 0, "Bipolar Junction Transistors"},
    {685, 714, 9, g_bsim4Parameters, 1, "NMOS", A, 0, 0, "BSIM4"},
    {685, 714, 8, g_bsim4Parameters, 1, "PMOS", A, 0, 0, "BSIM4"},
    {85, 87, 9, g_ekvParameters, 55, "NMOS", A, 0, 0, "EKV"},
    {85, 87, 8, g_ekvParameters, 55, "PMOS", A, 0, 0, "EKV"},
    {21, 21, 147, g_igbtParameters, 17, "NIGBT", A, 0, 0, "IGBT"},
    {1, 1, 0, nullptr, 0, "PWL", A, 0, 0, "(none)"},
};

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Compared in lower case, as the usual case-insensitive comparison does, so that '_' sorts
// before the letters (T_ABS before TAU).
bool LessNoCase(const char* a, const char* b) {
  // Stops at the first difference or at the common end. Equal names return false, as the sort
  // requires of its comparison, and a prefix comes first because its closing 0 is the smaller
  // code: VA before VAF.
  for (;; ++a, ++b) {
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca < cb;
  }
}

// Second spellings of parameter names, searched after the list itself.
struct ParameterAlias {
  const char* alias;
  const char* name;
};
// The null pair ends the list; the search in FindModelParameter has no count and stops there.
constexpr ParameterAlias kBjtAliases[] = {
    {"VA", "VAF"}, {"IK", "IKF"}, {"C2", "ISE"}, {"VB", "VAR"}, {"C4", "ISC"},
    {"PE", "VJE"}, {"ME", "MJE"}, {"PC", "VJC"}, {"MC", "MJC"}, {"CCS", "CJS"},
    {"PS", "VJS"}, {"MS", "MJS"}, {"PT", "XTI"}, {nullptr, nullptr}};
// WDF and TEMP must stay the first two pairs, because AliasesOf gives BSIM2 this same list
// starting at the third.
constexpr ParameterAlias kBsim1Aliases[] = {
    {"WDF", "W"}, {"TEMP", "T_ABS"}, {"WVFB", "VFBW"}, {"LVFB", "VFBL"}, {"WK1", "K1W"},
    {"LK1", "K1L"}, {"WK2", "K2W"}, {"LK2", "K2L"}, {"WPHI", "PHIW"}, {"LPHI", "PHIL"},
    {nullptr, nullptr}};
constexpr ParameterAlias kBsim3Aliases[] = {{"JSW", "JSSW"}, {nullptr, nullptr}};

const ParameterAlias* AliasesOf(int type) {
  switch (type) {
    case kModelNpn: case kModelPnp: case kModelLpnp: return kBjtAliases;
    case kModelBsim1N: case kModelBsim1P: return kBsim1Aliases;
    case kModelBsim2N: case kModelBsim2P: return kBsim1Aliases + 2;  // without WDF and TEMP
    case kModelBsim3N: case kModelBsim3P: return kBsim3Aliases;
    default: return nullptr;
  }
}

// Compares case-sensitively, so the caller passes the name in upper case like the list. With a
// named count of 0 the parameters pointer is not touched.
int FindExact(const ModelTypeEntry& row, const std::string& name) {
  for (int i = 0; i < row.namedCount; ++i)
    if (name == row.parameters[i].name) return i;
  return -1;
}

}  // namespace

void SortModelParameterNames() {
  // The bound leaves out the last row, PWL, which has no list.
  for (int type = 0; type < kModelStatementTypes; ++type) {
    const ModelTypeEntry& row = ModelTypeTable[type];
    int n = row.namedCount;
    if (n == 0 || row.parameters == nullptr) continue;
    ModelParameterEntry* list = row.parameters;
    // A list shared by several rows is sorted once: a sorted list has a non-zero field
    // among its first two (only a one-entry list keeps both zero, and is sorted as is).
    if (list[0].sortedIndex != 0 || (n > 1 && list[1].sortedIndex != 0)) continue;
    // Only index numbers are sorted. The entries themselves must keep their places, because an
    // entry's position is also its slot in the value arrays.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [list](int a, int b) {
      return LessNoCase(list[a].name, list[b].name);
    });
    // Entry i receives the list index of the i-th name in order, not its own rank: names C, A, B
    // give 1, 2, 0.
    for (int i = 0; i < n; ++i) list[i].sortedIndex = order[i];
  }
}

void InitModelTypeTable() {
  static std::once_flag once;
  // Threads that arrive during the first call wait here until the sort is complete, so none of
  // them sees half-filled indexes.
  std::call_once(once, [] { SortModelParameterNames(); });
}

const ModelTypeEntry* GetModelTypeEntry(int type) {
  if (!IsModelType(type)) return nullptr;
  InitModelTypeTable();
  return &ModelTypeTable[type];
}

const ModelParameterEntry* GetModelParameterEntry(int type, int index) {
  const ModelTypeEntry* row = GetModelTypeEntry(type);
  // Tests the named count, not the slot count: the diode has 37 slots but 31 named parameters, so
  // index 31 gives null.
  if (!row || !row->parameters || index < 0 || index >= row->namedCount) return nullptr;
  return &row->parameters[index];
}

int FindModelType(std::string_view keyword) {
  std::string key = UpperCopy(keyword.substr(0, 50));
  for (int type = 0; type < kModelStatementTypes; ++type) {
    // The skipped rows repeat the keywords NMOS and PMOS of rows 3 and 16. LPNP, row 38, lies
    // among them but has a keyword of its own and must stay reachable.
    if (type >= kModelBsim1N && type <= kModelEkvP && type != kModelLpnp) continue;
    if (key == ModelTypeTable[type].keyword) return type;
  }
  if (key == "R") return kModelRes;
  if (key == "SW") return kModelVswitch;
  // PWL is row 44, just past the end of the loop, so it needs its own test.
  if (key == "PWL") return kModelPwl;
  return -1;
}

int FindModelTypeOfWord(std::string_view text) {
  // Only a blank ends the word. A text that starts with a blank yields an empty word, which
  // matches no keyword and gives -1.
  std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return -1;
  return FindModelType(text.substr(0, blank));
}

// Tries the exact name first, then the 0/O exchange, then the aliases, so a name in the list wins
// over an alias of the same spelling.
int FindModelParameter(int type, std::string_view name) {
  const ModelTypeEntry* row = GetModelTypeEntry(type);
  if (!row || !row->parameters || name.size() >= 30) return -1;
  std::string key = UpperCopy(name);
  int found = FindExact(*row, key);
  if (found >= 0) return found;
  // The digit 0 and the letter O are easily confused: exchange the first of them and retry.
  std::size_t swap = key.find_first_of("0O");
  if (swap != std::string::npos) {
    // Only the first such character changes: VT0 is retried as VTO, but a name with two wrong
    // characters is not found.
    key[swap] = key[swap] == '0' ? 'O' : '0';
    found = FindExact(*row, key);
    if (found >= 0) return found;
  }
  // The key may still carry the exchanged character here. That does no harm as long as no alias
  // contains a 0 or an O.
  if (const ParameterAlias* alias = AliasesOf(type)) {
    for (; alias->alias; ++alias)
      if (key == alias->alias) return FindExact(*row, alias->name);
  }
  return -1;
}

// Undoes ModelTypeForLevel: a new sub-type needs a case in both.
int BaseModelType(int type) {
  switch (type) {
    case kModelBsim1N: case kModelBsim2N: case kModelBsim3N: case kModelBsim4N: case kModelEkvN:
      return kModelNmos;
    case kModelBsim1P: case kModelBsim2P: case kModelBsim3P: case kModelBsim4P: case kModelEkvP:
      return kModelPmos;
    default:
      return type;
  }
}

int ModelTypeForLevel(int type, int level) {
  if (type != kModelNmos && type != kModelPmos) return type;
  bool n = type == kModelNmos;
  switch (level) {
    case 1: case 2: case 3: return type;
    case 4: return n ? kModelBsim1N : kModelBsim1P;
    case 5: return n ? kModelBsim2N : kModelBsim2P;
    // Three levels share the BSIM3 rows, so the level cannot be recovered from the row alone.
    case 8: case 49: case 53: return n ? kModelBsim3N : kModelBsim3P;
    case 14: return n ? kModelBsim4N : kModelBsim4P;
    case 44: return n ? kModelEkvN : kModelEkvP;
    default: return -1;
  }
}

int GetBinLimitIndices(int type, int indices[4]) {
  // These are positions in the BSIM3 and BSIM4 lists and must follow when parameters are inserted
  // or moved there.
  static constexpr int kBsim3[4] = {43, 44, 45, 46};
  static constexpr int kBsim4[4] = {599, 600, 610, 611};
  const int* source = nullptr;
  if (type == kModelBsim3N || type == kModelBsim3P) source = kBsim3;
  if (type == kModelBsim4N || type == kModelBsim4P) source = kBsim4;
  for (int i = 0; i < 4; ++i) indices[i] = source ? source[i] : -1;
  return source ? 1 : 0;
}

std::string GetModelParameterName(int type, int index) {
  const ModelParameterEntry* entry = GetModelParameterEntry(type, index);
  return entry ? entry->name : "";
}

std::string FormatModelNumber(double value, int precision) {
  char buffer[80];
  FormatNumber(buffer, sizeof buffer, value, precision, 0, 0);
  std::string text(buffer);
  std::size_t begin = text.find_first_not_of(' ');
  std::size_t end = text.find_last_not_of(' ');
  // A text of blanks only has no first non-blank position, and substr would throw on npos, so it
  // becomes an empty string.
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::string FormatParameterValue(double value) {
  if (IsNotGiven(value)) return "undefined";
  // Fifteen significant digits: the decimals after the point are what the digits before
  // it leave (so a default of 1e-7 reads "100n", not its binary neighbour's 17 digits).
  constexpr int kSignificant = 15;
  const double magnitude = std::fabs(value);
  // Zero and non-finite values leave early because the logarithm below has no usable digit count
  // for them.
  if (magnitude == 0 || !std::isfinite(magnitude)) return FormatModelNumber(value, kSignificant);
  double factor = 1;
  ChooseScaleSuffix(&factor, 0, magnitude, kSignificant);
  const double shown = magnitude * factor;
  if (factor == 1 && (shown < 1e-15 || shown >= 1e15)) return FormatModelNumber(value, kSignificant - 1);
  // For 1e-7 with a factor of 1e9, shown is 100, its logarithm 2 and the count 3, which leaves 12
  // decimals. A shown value of 0.5 would count 0 digits and is raised to 1.
  const int before = std::max(1, static_cast<int>(std::floor(std::log10(shown))) + 1);
  return FormatModelNumber(value, std::max(0, kSignificant - before));
}

// The bounds of '1', '3' and 'L' are themselves acceptable, and 'G' accepts 0 where '+' does not.
// The not-given marker is not recognised here; CheckModelParameter filters it out first.
MessageId RangeCheckMessage(char rangeCode, int valueType, double value) {
  switch (rangeCode) {
    case '+': return value <= 0 ? 14070 : 0;
    case 'G': return value < 0 ? 14071 : 0;
    case '1': return value < 0 || value > 1 ? 14072 : 0;
    case '3': return value < 0 || value > 3 ? 14073 : 0;
    case 'L': return value < 1 || value > 3 ? 14074 : 0;
    case 'D': {
      if (valueType != kModelValueState) return 0;
      int c = static_cast<int>(value);
      // Code 0 is the empty character and passes. The set is upper case only, so 'X' passes while
      // 'x' gives 14075.
      return c == 0 || std::strchr("01RFXZ", c) ? 0 : 14075;
    }
    default: return 0;
  }
}

namespace {

// Leaves out LPNP, a bipolar type whose row lies between the MOSFET sub-types.
bool IsMosfetLevelType(int type) {
  return type == kModelNmos || type == kModelPmos ||
         (type >= kModelBsim1N && type <= kModelEkvP && type != kModelLpnp);
}

MessageId ReportCheck(const ModelCheckSource& source, MessageId id, const char* name,
                      const char* valueText, double value, bool textValue) {
  // Without a document the check still counts as failed; only the message is left out.
  if (source.document == nullptr) return kMsgAlreadyReported;
  // The statement text is a view that need not end in a null character, so a copy supplies the C
  // string.
  std::string quote(source.statementText);
  if (textValue)
    ReportMessage("tE", quote.c_str(), id, name, valueText);
  else if (name)
    ReportMessage("tE", quote.c_str(), id, name, value);
  else
    ReportMessage("tE", quote.c_str(), id);
  return kMsgAlreadyReported;
}

}  // namespace

MessageId CheckModelParameter(int index, int type, double value, const ModelCheckSource& source,
                              bool firstLevelOnly) {
  const ModelParameterEntry* entry = GetModelParameterEntry(type, index);
  if (!entry) return 0;
  // The marker is about 1.23e18, so without this return a missing parameter with range code '1'
  // would be reported as too large.
  if (entry->valueType == kModelValueReal && IsNotGiven(value)) return 0;
  if (index == 0) {
    if (type == kModelDiode && value != 1 && value != 2)
      return ReportCheck(source, 14080, nullptr, nullptr, value, false);
    // Tests the untruncated value, so with firstLevelOnly a level of 3.5 fails here, although the
    // test below would take it as 3.
    if ((type == kModelNmos || type == kModelPmos) && firstLevelOnly && (value < 1 || value > 3))
      return ReportCheck(source, 14077, nullptr, nullptr, value, false);
    if (IsMosfetLevelType(type)) {
      // Truncated like an integer conversion; values beyond the int range are no level.
      int level = value > -1e9 && value < 1e9 ? static_cast<int>(value) : 0;
      // Must list the same levels as ModelTypeForLevel, or a level accepted here would have no row
      // there.
      bool known = (level >= 1 && level <= 5) || level == 8 || level == 14 || level == 44 ||
                   level == 49 || level == 53;
      if (!known) return ReportCheck(source, 14076, nullptr, nullptr, value, false);
    }
  }
  MessageId id = RangeCheckMessage(entry->rangeCode, entry->valueType, value);
  if (id == 0) return 0;
  if (entry->valueType == kModelValueState) {
    // Turns the character code back into a one-character string for the message: 81 is shown as Q.
    char text[2] = {static_cast<char>(static_cast<int>(value)), 0};
    return ReportCheck(source, id, entry->name, text, value, true);
  }
  return ReportCheck(source, id, entry->name, nullptr, value, false);
}

}  // namespace qv
