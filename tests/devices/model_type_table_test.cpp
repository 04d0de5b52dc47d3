/*
 * Pins the model type table to figures and samples written out here, then exercises the lookups
 * built on it. Two parameterised suites walk the data: one checks each row's counts, flags and
 * names, the other finds single parameters by name and checks index, default and range code. The
 * remaining tests cover list sharing, the not-given value, keyword and level mapping, aliases, bin
 * limits, sort order and range checking. All of them read one global table, and the sort test also
 * writes its sortedIndex fields. The checking tests catch the messages shown in a RecordingUi.
 */
#include "devices/model_type_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// The table's figures: keyword, family, part type, named and slot counts, T_MEASURED index,
// kind and timing-unset flag for every row.
struct TypeFigures {
  // Row number handed to GetModelTypeEntry. It also forms the test name, so it must be unique in
  // kTypes.
  int code;
  const char* keyword;
  const char* family;
  int partType;
  int named;
  // May exceed the named count: TRN names 9 of its 52 slots. The tests look only at the named
  // entries, which come first in the list.
  int slots;
  // Zero switches the temperature-name check off, so an index given here must be above zero. The
  // BSIM4 rows use 1, directly after LEVEL at index 0.
  int temperature;
  int kind;
  int timingUnset;
};

// Keywords repeat, so only the code identifies a row: NMOS stands in rows 3, 32, 34, 36, 39 and
// 41, told apart by family. Row 38, LPNP, sits among the MOSFET sub-types but belongs to the
// bipolar family, which is why later tests step round it.
constexpr TypeFigures kTypes[] = {
    {0, "OPA", "Opamp", 19, 24, 24, 20, 0, 0},
    {1, "D", "Diode", 5, 31, 37, 27, 0, 0},
    {2, "NPN", "Bipolar Junction Transistors", 6, 55, 67, 51, 0, 0},
    {3, "NMOS", "Mosfet", 9, 58, 63, 54, 0, 0},
    {4, "NJF", "Jfet", 25, 20, 26, 16, 0, 0},
    {5, "PUL", "Pulse", 13, 7, 7, 0, 0, 0},
    {6, "SIN", "Sinusoidal", 17, 7, 7, 0, 0, 0},
    {7, "TRN", "Transmission Line", 15, 9, 52, 0, 0, 0},
    {8, "CORE", "Core", 123, 7, 7, 0, 0, 0},
    {9, "GASFET", "GaAsFET", 48, 36, 42, 32, 0, 0},
    {10, "VSWITCH", "S", 115, 6, 6, 0, 0, 0},
    {11, "ISWITCH", "W", 116, 6, 6, 0, 0, 0},
    {12, "CAP", "Capacitor", 4, 9, 9, 5, 0, 0},
    {13, "IND", "Inductor", 3, 9, 9, 5, 0, 0},
    {14, "RES", "Resistor", 2, 9, 9, 5, 0, 0},
    {15, "PNP", "Bipolar Junction Transistors", 7, 55, 67, 51, 0, 0},
    {16, "PMOS", "Mosfet", 8, 58, 63, 54, 0, 0},
    {17, "PJF", "Jfet", 24, 20, 26, 16, 0, 0},
    {18, "DOUTPUT", "Doutput", 55, 64, 67, 0, 2, 0},
    {19, "DINPUT", "Dinput", 54, 82, 82, 0, 2, 0},
    {20, "UADC", "UADC", 56, 9, 10, 0, 2, 0},
    {21, "UDAC", "UDAC", 57, 3, 3, 0, 2, 0},
    {22, "UGATE", "UGATE", 74, 6, 6, 0, 1, 1},
    {23, "UTGATE", "UTGATE", 78, 18, 18, 0, 1, 1},
    {24, "UEFF", "UEFF", 94, 30, 30, 0, 1, 1},
    {25, "UGFF", "UGFF", 96, 33, 33, 0, 1, 1},
    {26, "UDLY", "UDLY", 100, 3, 3, 0, 1, 1},
    {27, "UPLD", "UPLD", 101, 10, 10, 0, 1, 0},
    {28, "UROM", "UROM", 113, 18, 18, 0, 1, 1},
    {29, "URAM", "URAM", 114, 36, 36, 0, 1, 1},
    {30, "UBGT", "UBGT", 118, 0, 0, 0, 1, 1},
    {31, "UIO", "UIO", 0, 21, 21, 0, 1, 0},
    {32, "NMOS", "BSIM1", 9, 98, 100, 28, 0, 0},
    {33, "PMOS", "BSIM1", 8, 98, 100, 28, 0, 0},
    {34, "NMOS", "BSIM2", 9, 154, 160, 28, 0, 0},
    {35, "PMOS", "BSIM2", 8, 154, 160, 28, 0, 0},
    {36, "NMOS", "BSIM3", 9, 428, 434, 39, 0, 0},
    {37, "PMOS", "BSIM3", 8, 428, 434, 39, 0, 0},
    {38, "LPNP", "Bipolar Junction Transistors", 7, 55, 67, 51, 0, 0},
    {39, "NMOS", "BSIM4", 9, 685, 714, 1, 0, 0},
    {40, "PMOS", "BSIM4", 8, 685, 714, 1, 0, 0},
    {41, "NMOS", "EKV", 9, 85, 87, 55, 0, 0},
    {42, "PMOS", "EKV", 8, 85, 87, 55, 0, 0},
    {43, "NIGBT", "IGBT", 147, 21, 21, 17, 0, 0},
    {44, "PWL", "(none)", 0, 1, 1, 0, 0, 0},
};

// Holds no state. Each row runs as a test of its own, so a failed ASSERT ends the checks of that
// row and leaves the others running.
class ModelTypeRow : public ::testing::TestWithParam<TypeFigures> {};

TEST_P(ModelTypeRow, MatchesTheTableFigures) {
  const TypeFigures& f = GetParam();
  const ModelTypeEntry* row = GetModelTypeEntry(f.code);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->keyword, f.keyword);
  EXPECT_STREQ(row->family, f.family);
  EXPECT_EQ(row->partType, f.partType);
  EXPECT_EQ(row->namedCount, f.named);
  EXPECT_EQ(row->slotCount, f.slots);
  // With both counts already matched, this checks the figures in kTypes against each other: an
  // edit that gives a row more named entries than slots fails here.
  EXPECT_GE(row->slotCount, row->namedCount);
  EXPECT_EQ(row->temperatureIndex, f.temperature);
  EXPECT_EQ(row->kind, f.kind);
  EXPECT_EQ(row->timingDefaultsUnset, f.timingUnset);
  EXPECT_EQ(row->reserved, 0);
  // PWL counts one named parameter but has no list, so the test must return before the loop, which
  // would index a null pointer.
  if (f.code == kModelPwl) {
    EXPECT_EQ(row->parameters, nullptr);
    return;
  }
  ASSERT_NE(row->parameters, nullptr);
  // Finds repeated names, since insert reports false for one already held. Because lower-case
  // letters are refused below, names that differ only in case cannot slip through either.
  std::set<std::string> names;
  for (int i = 0; i < row->namedCount; ++i) {
    const ModelParameterEntry& p = row->parameters[i];
    ASSERT_NE(p.name, nullptr) << "row " << f.code << " index " << i;
    // Twelve is reached exactly by T_REL_GLOBAL.
    EXPECT_LE(std::strlen(p.name), 12u) << p.name;
    EXPECT_TRUE(names.insert(p.name).second) << "duplicate " << p.name;
    // The cast matters because islower is undefined for negative values, which a plain char may
    // hold.
    for (const char* c = p.name; *c; ++c) EXPECT_FALSE(std::islower(static_cast<unsigned char>(*c)));
    EXPECT_TRUE(p.valueType >= 1 && p.valueType <= 3) << p.name;
    EXPECT_TRUE(p.flags[0] & kParamWritten) << p.name;
    EXPECT_NE(p.description, nullptr);
    EXPECT_EQ(p.reserved, 0);
    EXPECT_EQ(p.reserved2, 0);
  }
  // The four temperature parameters must be neighbours in this order. For NPN they fill 51 to 54,
  // the end of its 55 named entries; for BSIM1 they fill 28 to 31, in the middle of the list.
  if (f.temperature > 0) {
    EXPECT_STREQ(row->parameters[f.temperature].name, "T_MEASURED");
    EXPECT_STREQ(row->parameters[f.temperature + 1].name, "T_ABS");
    EXPECT_STREQ(row->parameters[f.temperature + 2].name, "T_REL_GLOBAL");
    EXPECT_STREQ(row->parameters[f.temperature + 3].name, "T_REL_LOCAL");
  }
}

// The suffix gives names such as Type38, which a test filter can select.
INSTANTIATE_TEST_SUITE_P(AllTypes, ModelTypeRow, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return "Type" + std::to_string(info.param.code); });

// Compares addresses, not contents: rows of both polarities point at one list, so a change to an
// entry through one row shows in the other.
TEST(ModelTypeTable, SharedListsAreShared) {
  EXPECT_EQ(ModelTypeTable[kModelNpn].parameters, ModelTypeTable[kModelPnp].parameters);
  EXPECT_EQ(ModelTypeTable[kModelNpn].parameters, ModelTypeTable[kModelLpnp].parameters);
  EXPECT_EQ(ModelTypeTable[kModelNmos].parameters, ModelTypeTable[kModelPmos].parameters);
  EXPECT_EQ(ModelTypeTable[kModelNjf].parameters, ModelTypeTable[kModelPjf].parameters);
  EXPECT_EQ(ModelTypeTable[kModelBsim1N].parameters, ModelTypeTable[kModelBsim1P].parameters);
  EXPECT_EQ(ModelTypeTable[kModelBsim2N].parameters, ModelTypeTable[kModelBsim2P].parameters);
  EXPECT_EQ(ModelTypeTable[kModelBsim4N].parameters, ModelTypeTable[kModelBsim4P].parameters);
  EXPECT_EQ(ModelTypeTable[kModelEkvN].parameters, ModelTypeTable[kModelEkvP].parameters);
  // BSIM3 needs two lists because some defaults depend on polarity; the next test says which.
  EXPECT_NE(ModelTypeTable[kModelBsim3N].parameters, ModelTypeTable[kModelBsim3P].parameters);
}

TEST(ModelTypeTable, Bsim3ListsDifferOnlyInNoiseDefaults) {
  const ModelTypeEntry& n = ModelTypeTable[kModelBsim3N];
  const ModelTypeEntry& p = ModelTypeTable[kModelBsim3P];
  std::set<std::string> differing;
  for (int i = 0; i < n.namedCount; ++i) {
    // Stops at the first mismatch, because comparing defaults index by index means nothing once
    // the two lists are out of step.
    ASSERT_STREQ(n.parameters[i].name, p.parameters[i].name);
    // Exact comparison works for not-given defaults too: the marker is an ordinary number and
    // equals itself, which a NaN would not.
    if (n.parameters[i].defaultValue != p.parameters[i].defaultValue)
      differing.insert(n.parameters[i].name);
    EXPECT_STREQ(n.parameters[i].description, p.parameters[i].description);
  }
  EXPECT_EQ(differing, (std::set<std::string>{"NOIA", "NOIB", "NOIC"}));
  // The index is looked up in the P list and reused for the N list, which holds because the loop
  // has just matched the names position by position.
  int noia = FindModelParameter(kModelBsim3P, "NOIA");
  EXPECT_EQ(p.parameters[noia].defaultValue, 9.9e18);
  EXPECT_EQ(n.parameters[noia].defaultValue, 1e20);
  EXPECT_EQ(p.parameters[noia + 2].defaultValue, 1.4e-12);
}

// Not given is marked by one particular finite double, so its exact bits are part of the contract.
TEST(NotGivenValue, HasTheExactBitPattern) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(NotGivenValue), 0x43B11A296DE47070ull);
  EXPECT_EQ(NotGivenValue, 1.232343e18);
  EXPECT_TRUE(IsNotGiven(1.232343e18));
  // The neighbouring double towards zero must count as a given value, so the test for the marker
  // allows no tolerance.
  EXPECT_FALSE(IsNotGiven(std::nextafter(NotGivenValue, 0.0)));
  EXPECT_FALSE(IsNotGiven(0.0));
}

// Index, name, default, range code and value type of a sample of parameters of every type.
struct ParameterSample {
  int type;
  const char* name;
  // A negative index means the name must be found but its position is left open, as for TNOM of
  // BSIM3.
  int index;
  double defaultValue;  // NAN: not given
  // The check cases further down show what several codes do: '+' refuses zero, '1' accepts 1.0 but
  // not 1.5 or -0.1, '3' accepts 3.0 but not 3.5, 'D' accepts 'Z' and zero but not 'Q', and 'A'
  // lets ISS be -5.
  char range;
  // In these samples 1 goes with plain numbers, 2 with state names held as a character code, and 3
  // with parameters whose default is a text.
  int valueType;
};

const double kNG = NotGivenValue;

// Character defaults are stored as numbers, so '0' for S0NAME means 48.0, while the 0 of SXNAME is
// a true zero. Where two polarities share a list, a sample under either one covers both.
const ParameterSample kSamples[] = {
    {kModelOpamp, "LEVEL", 0, 1, 'L', 1},
    {kModelOpamp, "GBW", 16, 1e6, 'A', 1},
    {kModelOpamp, "T_REL_LOCAL", 23, kNG, 'A', 1},
    {kModelDiode, "IBV", 7, 1e-10, '+', 1},
    {kModelDiode, "RL", 26, 0, 'A', 1},
    {kModelNpn, "XCJC", 27, 1, '1', 1},
    {kModelNpn, "ISS", 14, 0, 'A', 1},
    {kModelLpnp, "AF", 50, 1, 'G', 1},
    {kModelNmos, "KP", 2, kNG, '+', 1},
    {kModelPmos, "NLEV", 52, kNG, '3', 1},
    {kModelNjf, "BETA", 1, 1e-4, '+', 1},
    {kModelPjf, "VTO", 0, -2, 'A', 1},
    {kModelPulse, "P5", 6, 1e-6, 'G', 1},
    {kModelSine, "RS", 4, 0.001, 'G', 1},
    {kModelTline, "ZO", 0, kNG, 'A', 1},
    {kModelTline, "NL", 3, 0.25, 'A', 1},
    {kModelCore, "MS", 3, 400000, 'A', 1},
    {kModelGasfet, "VMAX", 22, 0.5, 'A', 1},
    {kModelVswitch, "ROFF", 1, 1e6, 'A', 1},
    {kModelIswitch, "ION", 2, 0.001, 'A', 1},
    {kModelCap, "C", 0, 1, 'A', 1},
    {kModelInd, "IL2", 2, 0, 'A', 1},
    {kModelRes, "NM", 4, 1, 'A', 1},
    {kModelDoutput, "S0NAME", 3, '0', 'D', 2},
    {kModelDoutput, "S1VHI", 8, 10, 'A', 1},
    {kModelDoutput, "SXNAME", 63, 0, 'D', 2},
    {kModelDinput, "S0RLO", 4, 7.13, 'A', 1},
    {kModelDinput, "S19RHI", 81, 0, 'A', 1},
    {kModelUadc, "TPDSMX", 8, 1e-8, 'A', 1},
    {kModelUdac, "TSWTY", 1, 1e-8, 'A', 1},
    {kModelUgate, "TPHLMX", 5, 0, 'A', 1},
    {kModelUtgate, "TPZHMX", 17, 0, 'A', 1},
    {kModelUeff, "THDCLKMX", 29, 0, 'A', 1},
    {kModelUgff, "THDGMX", 32, 0, 'A', 1},
    {kModelUdly, "DLYTY", 1, 0, 'A', 1},
    {kModelUpld, "COMPOFFSET", 7, 1, 'G', 1},
    {kModelUrom, "TPEDLZMX", 17, 0, 'A', 1},
    {kModelUram, "THAEWMX", 35, 0, 'A', 1},
    {kModelUio, "DRVL", 3, 50, 'A', 1},
    {kModelUio, "DIGPOWER", 20, 0, 'A', 3},
    {kModelBsim1N, "LEVEL", 0, 4, 'A', 1},
    {kModelBsim1P, "W", 2, 5e-6, 'G', 1},
    {kModelBsim1N, "GDSNOI", 97, 1, 'G', 1},
    {kModelBsim2N, "VGLOW", 144, -0.15, 'A', 1},
    {kModelBsim2P, "MU20", 63, 1.5, 'A', 1},
    {kModelBsim3N, "VERSION", 53, kNG, 'G', 1},
    {kModelBsim3N, "VTH0", 54, kNG, 'A', 1},
    {kModelBsim3N, "PVTH0", 57, 0, 'A', 1},
    {kModelBsim3P, "TNOM", -1, 27, 'A', 1},
    {kModelBsim3N, "LMIN", 43, kNG, 'A', 1},
    {kModelBsim3N, "VTH0M", 427, 0, 'A', 1},
    {kModelBsim4N, "LEVEL", 0, 14, 'A', 1},
    {kModelBsim4P, "VERSION", 25, 0, 'A', 3},
    {kModelBsim4N, "LMIN", 599, kNG, 'A', 1},
    {kModelBsim4N, "WMAX", 611, kNG, 'A', 1},
    {kModelBsim4N, "TNJTSSWG", 684, 0, 'A', 1},
    {kModelEkvN, "LEVEL", 0, 44, 'A', 1},
    {kModelEkvP, "T_MEASURED", 55, kNG, 'A', 1},
    {kModelEkvN, "NLEV", -1, kNG, 'A', 1},
    {kModelEkvN, "W", 84, kNG, 'A', 1},
    {kModelNigbt, "WB", 16, 9e-5, '+', 1},
};

class ModelParameterSample : public ::testing::TestWithParam<ParameterSample> {};

// Goes round the full path: name to index, index to entry, and index back to the same name.
TEST_P(ModelParameterSample, HasItsIndexDefaultAndRange) {
  const ParameterSample& s = GetParam();
  int index = FindModelParameter(s.type, s.name);
  ASSERT_GE(index, 0) << s.name;
  if (s.index >= 0) {
    EXPECT_EQ(index, s.index) << s.name;
  }
  const ModelParameterEntry* p = GetModelParameterEntry(s.type, index);
  ASSERT_NE(p, nullptr);
  // Comparing bits is stricter than comparing values: it separates 0.0 from -0.0 and pins the
  // not-given marker exactly.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(p->defaultValue), std::bit_cast<std::uint64_t>(s.defaultValue))
      << s.name << " " << p->defaultValue;
  EXPECT_EQ(p->rangeCode, s.range) << s.name;
  EXPECT_EQ(p->valueType, s.valueType) << s.name;
  EXPECT_EQ(GetModelParameterName(s.type, index), s.name);
}

INSTANTIATE_TEST_SUITE_P(EveryType, ModelParameterSample, ::testing::ValuesIn(kSamples),
                         [](const auto& info) {
                           // Type and parameter name together must be unique among the samples,
                           // and the name may hold only letters, digits and underscores, since it
                           // becomes part of a test name.
                           return "Type" + std::to_string(info.param.type) + "_" + info.param.name;
                         });

TEST(ModelTypeTable, TextDefaults) {
  // Index 25 is VERSION, whose numeric default is 0; the usable default is the text. The indices
  // below are literal too, so inserting a parameter ahead of them breaks this test.
  const ModelParameterEntry* version = GetModelParameterEntry(kModelBsim4N, 25);
  ASSERT_NE(version->defaultText, nullptr);
  EXPECT_STREQ(version->defaultText, "4.4.0");
  EXPECT_STREQ(GetModelParameterEntry(kModelUio, 4)->defaultText, "AtoDDefault");
  EXPECT_STREQ(GetModelParameterEntry(kModelUio, 11)->defaultText, "DtoADefault");
  EXPECT_STREQ(GetModelParameterEntry(kModelUio, 20)->defaultText, "DIGIFPWR");
}

TEST(ModelTypeTable, LevelOfBsimAndEkvRowsIsAlwaysWrittenAndNeverOffered) {
  // These are the MOSFET sub-type rows; 38 is left out because LPNP uses the bipolar list.
  for (int type : {32, 33, 34, 35, 36, 37, 39, 40, 41, 42}) {
    const ModelParameterEntry* level = GetModelParameterEntry(type, 0);
    EXPECT_STREQ(level->name, "LEVEL");
    EXPECT_TRUE(level->flags[0] & kParamAlwaysWritten) << type;
    EXPECT_TRUE(level->flags[1] & kParamNeverOffered) << type;
  }
  // The plain NMOS row is the counter-example: its LEVEL does not carry the flag.
  EXPECT_FALSE(GetModelParameterEntry(kModelNmos, 0)->flags[0] & kParamAlwaysWritten);
}

struct KeywordCase {
  const char* keyword;
  // -1 when no type is found.
  int type;
};

// Case is ignored and the whole word must match, so RES is found and RESISTOR is not. R and SW are
// accepted beside the table's own keywords. A keyword held by several rows gives the base row,
// NMOS being 3, and a family name such as BSIM3 is no keyword.
TEST(FindModelType, KeywordsAndExtraSpellings) {
  const KeywordCase cases[] = {
      {"nmos", 3}, {"NMOS", 3}, {"PMOS", 16}, {"NPN", 2}, {"PNP", 15}, {"LPNP", 38},
      {"R", 14}, {"r", 14}, {"RES", 14}, {"RESISTOR", -1}, {"SW", 10}, {"VSWITCH", 10},
      {"PWL", 44}, {"pwl", 44}, {"NIGBT", 43}, {"UBGT", 30}, {"", -1}, {"BSIM3", -1},
      {"D", 1}, {"ISWITCH", 11}, {"UIO", 31},
  };
  for (const KeywordCase& c : cases) EXPECT_EQ(FindModelType(c.keyword), c.type) << c.keyword;
  // This lookup takes the leading word of a longer text; a word with nothing after it gives -1.
  EXPECT_EQ(FindModelTypeOfWord("npn (BF=100)"), 2);
  EXPECT_EQ(FindModelTypeOfWord("npn"), -1);
}

struct LevelCase {
  int type;
  int level;
  int result;
};

// Only the base types 3 and 16 are mapped: level 8 or 49 turns NMOS into 36, and 53 turns PMOS
// into 37. Levels 1 to 3 keep the base type and unknown ones such as 7 give -1. Other types come
// back unchanged whatever the level, including a sub-type already mapped, as 36 with level 3
// shows.
TEST(ModelTypeForLevel, MapsLevelsToSubTypes) {
  const LevelCase cases[] = {
      {3, 1, 3}, {3, 3, 3}, {16, 2, 16}, {3, 4, 32}, {16, 4, 33}, {3, 5, 34}, {16, 5, 35},
      {3, 8, 36}, {3, 49, 36}, {16, 53, 37}, {3, 14, 39}, {16, 14, 40}, {3, 44, 41},
      {16, 44, 42}, {3, 7, -1}, {16, 0, -1}, {2, 49, 2}, {36, 3, 36},
  };
  for (const LevelCase& c : cases)
    EXPECT_EQ(ModelTypeForLevel(c.type, c.level), c.result) << c.type << " " << c.level;
  for (int t = 0; t < kModelTypeCount; ++t) {
    int base = BaseModelType(t);
    // The way back from a sub-type follows the first letter of its keyword: 36 is NMOS and gives
    // 3, 37 is PMOS and gives 16. Every other row, LPNP included, is its own base.
    if (t >= 32 && t <= 42 && t != 38)
      EXPECT_EQ(base, ModelTypeTable[t].keyword[0] == 'N' ? 3 : 16) << t;
    else
      EXPECT_EQ(base, t);
  }
}

TEST(FindModelParameter, SpellingsAndAliases) {
  EXPECT_EQ(FindModelParameter(kModelTline, "Z0"), 0);
  EXPECT_EQ(FindModelParameter(kModelTline, "zo"), 0);
  // Most aliases are compared with the lookup of the main name, so these lines hold even if the
  // parameter moves within its list.
  EXPECT_EQ(FindModelParameter(kModelNpn, "VA"), FindModelParameter(kModelNpn, "VAF"));
  EXPECT_EQ(FindModelParameter(kModelLpnp, "pt"), FindModelParameter(kModelNpn, "XTI"));
  EXPECT_EQ(FindModelParameter(kModelBsim3N, "JSW"), FindModelParameter(kModelBsim3N, "JSSW"));
  // Index 2 is W. Aliases belong to a type: the same spelling finds nothing in BSIM2.
  EXPECT_EQ(FindModelParameter(kModelBsim1N, "WDF"), 2);
  // Index 29 is T_ABS, one past T_MEASURED at 28.
  EXPECT_EQ(FindModelParameter(kModelBsim1N, "TEMP"), 29);
  EXPECT_EQ(FindModelParameter(kModelBsim2N, "WDF"), -1);
  EXPECT_EQ(FindModelParameter(kModelBsim2N, "LK1"), FindModelParameter(kModelBsim2N, "K1L"));
  EXPECT_EQ(FindModelParameter(kModelBsim4N, "VTHO"), FindModelParameter(kModelBsim4N, "VTH0"));
  EXPECT_EQ(FindModelParameter(kModelBsim4N, "LVTHO"), FindModelParameter(kModelBsim4N, "LVTH0"));
  EXPECT_EQ(FindModelParameter(kModelEkvN, "EO"), FindModelParameter(kModelEkvN, "E0"));
  // Names far longer than the 12 characters a table name may have are simply not found.
  EXPECT_EQ(FindModelParameter(kModelNpn, std::string(30, 'A')), -1);
  EXPECT_EQ(FindModelParameter(kModelNpn, std::string(29, 'A')), -1);
  EXPECT_EQ(FindModelParameter(kModelNpn, "NOSUCH"), -1);
  // A type without a list and a type number beyond the table both give -1.
  EXPECT_EQ(FindModelParameter(kModelPwl, "X"), -1);
  EXPECT_EQ(FindModelParameter(99, "IS"), -1);
  EXPECT_EQ(FindModelParameter(kModelNpn, "VA"), 3);
}

TEST(GetBinLimitIndices, Bsim3AndBsim4) {
  // Left unset on purpose of the calls: the function must fill all four places, in the order LMIN,
  // LMAX, WMIN, WMAX.
  int idx[4];
  EXPECT_EQ(GetBinLimitIndices(kModelBsim3P, idx), 1);
  EXPECT_EQ(idx[0], 43);
  EXPECT_EQ(idx[3], 46);
  EXPECT_STREQ(GetModelParameterEntry(kModelBsim3P, idx[2])->name, "WMIN");
  EXPECT_EQ(GetBinLimitIndices(kModelBsim4N, idx), 1);
  const char* names[4] = {"LMIN", "LMAX", "WMIN", "WMAX"};
  // The BSIM4 limits are not neighbours, LMIN being at 599 and WMAX at 611, so each must be
  // reached through its own index.
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(GetModelParameterEntry(kModelBsim4N, idx[i])->name, names[i]);
  EXPECT_EQ(GetBinLimitIndices(kModelNmos, idx), 0);
  // The array still holds the BSIM4 indices here, so -1 proves that a type without bin limits
  // overwrites them.
  EXPECT_EQ(idx[0], -1);
  EXPECT_EQ(idx[3], -1);
}

TEST(SortModelParameterNames, GivesAlphabeticalOrderOnceForSharedLists) {
  InitModelTypeTable();
  for (int type = 0; type < kModelStatementTypes; ++type) {
    const ModelTypeEntry& row = ModelTypeTable[type];
    std::set<int> seen;
    for (int i = 0; i < row.namedCount; ++i) {
      // Entry i holds the index of the i-th name in alphabetical order, not its own rank. The
      // order is therefore read through two steps, and the value says nothing about entry i
      // itself.
      int k = row.parameters[i].sortedIndex;
      ASSERT_TRUE(k >= 0 && k < row.namedCount);
      // In range and never repeated means that each named entry appears exactly once in the order.
      EXPECT_TRUE(seen.insert(k).second) << "type " << type << " repeats " << k;
      if (i > 0) {
        std::string a = row.parameters[row.parameters[i - 1].sortedIndex].name;
        std::string b = row.parameters[k].name;
        // Lower case decides where '_' falls: its code lies after the capitals but before the
        // small letters, so T_ABS precedes TAU only when folded this way.
        for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_LT(a, b) << "type " << type;
      }
    }
  }
  // Running the sort again (a second start-up) leaves shared lists as they are.
  int before = ModelTypeTable[kModelNpn].parameters[0].sortedIndex;
  SortModelParameterNames();
  EXPECT_EQ(ModelTypeTable[kModelPnp].parameters[0].sortedIndex, before);
  EXPECT_STREQ(ModelTypeTable[kModelNpn].parameters[before].name, "AF");
  // '_' sorts before the letters: T_ABS comes before TAU.
  const ModelTypeEntry& gasfet = ModelTypeTable[kModelGasfet];
  // These are positions in the sorted order, not indices into the list.
  int tAbs = -1, tau = -1;
  for (int i = 0; i < gasfet.namedCount; ++i) {
    std::string name = gasfet.parameters[gasfet.parameters[i].sortedIndex].name;
    if (name == "T_ABS") tAbs = i;
    if (name == "TAU") tau = i;
  }
  ASSERT_GE(tau, 0);
  EXPECT_LT(tAbs, tau);
}

struct CheckCase {
  int type;
  const char* name;  // null: index 0 (LEVEL)
  double value;
  // When set, NMOS level 4 is refused with 14077 and PMOS level 2 still passes.
  bool firstLevel;
  // The message shown to the user, not the return value; 0 means the value is accepted.
  MessageId expected;
};

TEST(CheckModelParameter, RangeCodesAndLevelRules) {
  // Cases sit in pairs around each limit. A not-given value passes even where zero is refused. The
  // allowed levels depend on the type: 3 suits the op-amp but not the diode. 1e300 checks a level
  // too large for an int, which must be refused like any unknown one.
  const CheckCase cases[] = {
      {kModelNmos, "KP", NotGivenValue, false, 0},
      {kModelNmos, "KP", 0.0, false, 14070},
      {kModelNmos, "KP", 1e-5, false, 0},
      {kModelNmos, "L", -1e-6, false, 14071},
      {kModelNmos, "L", 0.0, false, 0},
      {kModelNpn, "XCJC", 1.5, false, 14072},
      {kModelNpn, "XCJC", 1.0, false, 0},
      {kModelNpn, "XCJC", -0.1, false, 14072},
      {kModelNmos, "NLEV", 3.5, false, 14073},
      {kModelNmos, "NLEV", 3.0, false, 0},
      {kModelOpamp, "LEVEL", 0.5, false, 14074},
      {kModelOpamp, "LEVEL", 3.0, false, 0},
      {kModelGasfet, "LEVEL", 4.0, false, 14074},
      {kModelDoutput, "S0NAME", 'Q', false, 14075},
      {kModelDoutput, "S0NAME", 'Z', false, 0},
      {kModelDoutput, "S0NAME", 0, false, 0},
      {kModelNpn, "ISS", -5.0, false, 0},  // a code that means no check
      {kModelNpn, "XTF", -5.0, false, 0},
      {kModelNmos, nullptr, 6.0, false, 14076},
      {kModelNmos, nullptr, 4.7, false, 0},
      {kModelNmos, nullptr, 49.0, false, 0},
      {kModelNmos, nullptr, 4.0, true, 14077},
      {kModelPmos, nullptr, 2.0, true, 0},
      {kModelBsim3N, nullptr, 7.0, false, 14076},
      {kModelBsim3N, nullptr, 53.0, false, 0},
      {kModelDiode, nullptr, 3.0, false, 14080},
      {kModelDiode, nullptr, 2.0, false, 0},
      {kModelNmos, nullptr, 1e300, false, 14076},
  };
  for (const CheckCase& c : cases) {
    int index = c.name ? FindModelParameter(c.type, c.name) : 0;
    ASSERT_GE(index, 0);
    // A new recorder for each case, so the message count below covers a single call.
    test::RecordingUi ui;
    // Only the address is used, to give the source a document that is not null.
    int document = 0;
    ModelCheckSource source;
    source.document = &document;
    MessageId result = CheckModelParameter(index, c.type, c.value, source, c.firstLevel);
    // A refusal returns the already-reported code, so a caller does not show it again; the
    // specific message is seen only in the recorder.
    EXPECT_EQ(result, c.expected ? kMsgAlreadyReported : 0) << c.type << " " << (c.name ? c.name : "LEVEL") << "=" << c.value;
    ASSERT_EQ(ui.messages.size(), c.expected ? 1u : 0u) << (c.name ? c.name : "LEVEL");
    if (c.expected) {
      EXPECT_EQ(ui.messages[0].messageId, c.expected);
    }
  }
}

TEST(CheckModelParameter, MessagesNameTheParameterAndWithoutDocumentShowNothing) {
  test::RecordingUi ui;
  int document = 0;
  ModelCheckSource source;
  source.document = &document;
  int xcjc = FindModelParameter(kModelNpn, "XCJC");
  CheckModelParameter(xcjc, kModelNpn, 1.5, source, false);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("XCJC=1.5"), std::string::npos) << ui.messages[0].text;
  // Index 3 is S0NAME. Its value must appear as the letter Q, not as the number 81.
  CheckModelParameter(3, kModelDoutput, 'Q', source, false);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].text.find("S0NAME=Q"), std::string::npos) << ui.messages[1].text;
  // Without a document the value is still refused with the same result, but the message count
  // stays at two.
  ModelCheckSource none;
  EXPECT_EQ(CheckModelParameter(xcjc, kModelNpn, 1.5, none, false), kMsgAlreadyReported);
  EXPECT_EQ(ui.messages.size(), 2u);
}

}  // namespace
}  // namespace qv
