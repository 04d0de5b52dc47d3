/*
 * Holds the fixed table that ties attribute ids to names and the searches over it in both
 * directions. Name to id is a linear scan from row 1 that ignores case; id to name is a direct
 * index after a range check. Both rely on row n carrying id n. Nothing here changes at run time,
 * so there is no state to set up first.
 */
#include "circuit/attribute_names.h"

#include <cctype>

namespace qv {

// Blanks are part of a name: " CURRENT" is found only by text with the leading blank, while
// "CURRENT" gives 0.
const AttributeNameRow AttributeNameTable[kAttributeNameCount + 1] = {
    {0, ""},
    {1, "PART"},
    {2, "VALUE"},
    {3, "MODEL"},
    {4, "FILE"},
    {5, "NAME"},
    {6, "TIMING MODEL"},
    {7, "I/O MODEL"},
    {8, "MNTYMXDLY"},
    {9, "IO_LEVEL"},
    {10, "POWER NODE"},
    {11, "GROUND NODE"},
    {12, "FORMAT"},
    {13, "COMMAND"},
    {14, "TIMESTEP"},
    {15, "LOGIC"},
    {16, "PINDELAY"},
    {17, "CONSTRAINT"},
    {18, "DATA"},
    {19, "TEXT"},
    {20, "FORMULA"},
    {21, "INDUCTORS"},
    {22, "COUPLING"},
    {23, "TABLE"},
    {24, "LAPLACE"},
    {25, "FREQ"},
    {26, "CHEBYSHEV"},
    {27, "REF"},
    {28, "EXPRESSION"},
    {29, "PARAMS:"},
    {30, "SIGNAMES"},
    {31, "TEXT:"},
    {32, " ISDTOA "},
    {33, " SPICENAME "},
    {34, "KEYWORD"},
    {35, "IS"},
    {36, "CLOCK FREQUENCY"},
    {37, "ZEXP"},
    {38, "INPUT EXPR"},
    {39, "SAMPLE EXPR"},
    {40, "PERIOD"},
    {41, " TEMPPART"},
    {42, "PACKAGE"},
    {43, "GATE"},
    {44, "COMPNAME"},
    {45, " SLIDER_ORG "},
    {46, " COMPTEMPNAME"},
    {47, " CURRENT"},
    {48, " CURRENT_GATE"},
    {49, " CURRENT_DRAIN"},
    {50, " CURRENT_SOURCE"},
    {51, " CURRENT_BULK"},
    {52, " CURRENT_BASE"},
    {53, " CURRENT_COLL"},
    {54, " CURRENT_EMIT"},
    {55, " CURRENT_SUBS"},
    {56, " CURRENT_IN"},
    {57, " CURRENT_OUT"},
    {58, "NOISE_EXPRESSION"},
    {59, "POWER"},
    {60, "COST"},
    {61, "STATE"},
    {62, "TURN-ON VOLTAGES"},
    {63, "ON STATE"},
    {64, "HIGH"},
    {65, "LOW"},
    {66, "LIN"},
    {67, "ION"},
    {68, "IOFF"},
    {69, "RON"},
    {70, "ROFF"},
    {71, "RPSPV"},
    {72, "AMPS OR VOLTS"},
    {73, "ANALOG OR DIGITAL"},
    {74, "SCALE"},
    {75, "AUTOSCALE"},
    {76, "COLOR"},
    {77, "COLOR_INDEX"},
    {78, "RMOTOR"},
    {79, "LMOTOR"},
    {80, "INPUTEXPR"},
    {81, "ELAPSED_SCALE"},
    {82, "INCREMENT"},
    {83, "INITIAL"},
    {84, "MIN"},
    {85, "MAX"},
    {86, "DERIVATIVE"},
    {87, "SEED"},
    {88, "REPEAT"},
    {89, "INPUT_RESISTANCE"},
    {90, "GROUP"},
    {91, "RIN"},
    {92, "BIDIRECTIONAL"},
    {93, " SLIDERORGVALUE2"},
};

// Equal lengths are settled first, which keeps the index valid in both views.
bool NamesEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::toupper is undefined for a negative char.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The scan skips row 0, whose empty name would otherwise match empty text.
int AttributeIdFromName(std::string_view name) {
  for (int id = 1; id <= kAttributeNameCount; ++id) {
    if (NamesEqualNoCase(name, AttributeNameTable[id].name)) return id;
  }
  return 0;
}

// The pointer refers to a literal in the table, so the caller must not free it.
const char* GetAttributeKeyName(int id) {
  if (id < 1 || id > kAttributeNameCount) return nullptr;
  return AttributeNameTable[id].name;
}

}  // namespace qv
