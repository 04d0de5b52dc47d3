/*
 * Pins the expression symbol table to fixed rows, opcodes and counts, and checks the lookups that
 * lead into it: from opcode to row and argument limit, from first letter to row, and from name to
 * kind. Rows are addressed by number, so inserting or moving one above a pinned row breaks these
 * tests. No test calls a set-up function, so the table and its indexes must be ready before the
 * first test body runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "expr/symbol_table.h"

namespace qv {
namespace {

TEST(SymbolTable, HasFourHundredEighteenRowsEndingWithTheStartUpRows) {
  EXPECT_STREQ(g_symbolTable[404].name, "E");
  EXPECT_DOUBLE_EQ(g_symbolTable[404].value, 2.718281828459045);
  EXPECT_STREQ(g_symbolTable[405].name, "J");
  EXPECT_EQ(g_symbolTable[405].opcode, 161);
  EXPECT_STREQ(g_symbolTable[409].name, "_DISTORTION,");
  EXPECT_STREQ(g_symbolTable[414].name, "PI");
  EXPECT_STREQ(g_symbolTable[415].name, "TRUE");
  EXPECT_EQ(g_symbolTable[415].valueClass, 0x820u);
  EXPECT_STREQ(g_symbolTable[417].name, "");
  EXPECT_EQ(g_symbolTable[417].opcode, 604);
  for (int i = 0; i < kSymbolCount; ++i) ASSERT_NE(g_symbolTable[i].name, nullptr) << i;
}

// Several names may share an opcode, as "**" and POW share 78; the earliest row decides the name
// that is returned. An opcode without a row gives null, which callers have to expect.
TEST(SymbolTable, OpcodeNamesComeFromTheFirstRow) {
  EXPECT_STREQ(SymbolNameOfOpcode(85), "LOG");
  EXPECT_STREQ(SymbolNameOfOpcode(110), "-");
  EXPECT_STREQ(SymbolNameOfOpcode(78), "POW");
  EXPECT_EQ(SymbolNameOfOpcode(3), nullptr);
  EXPECT_EQ(g_opcodeToSymbol[604], 417);
}

TEST(SymbolTable, ArgumentCountsOfOpcodes) {
  EXPECT_EQ(MaxArgsOfOpcode(162), 1001);
  EXPECT_EQ(MaxArgsOfOpcode(123), 200);
  EXPECT_EQ(MaxArgsOfOpcode(5), 0);
  EXPECT_TRUE(IsOperatorOpcode(102));
  EXPECT_TRUE(IsOperatorOpcode(78));  // "**" shares POW's opcode
  EXPECT_FALSE(IsOperatorOpcode(81));
}

// The second argument widens the check to function names: SIN is reserved only when it is true.
TEST(SymbolTable, ReservedSymbolsCompareWithCase) {
  EXPECT_TRUE(IsReservedSymbol("PI", false));
  EXPECT_FALSE(IsReservedSymbol("SIN", false));
  EXPECT_TRUE(IsReservedSymbol("SIN", true));
  EXPECT_FALSE(IsReservedSymbol("pi", false));
  EXPECT_FALSE(IsReservedSymbol("R1", false));
}

TEST(SymbolTable, NameLookups) {
  EXPECT_FALSE(IsFunctionName("2SIN"));
  EXPECT_TRUE(IsFunctionName("SIN"));
  EXPECT_FALSE(IsFunctionName("PI"));
}

// Row 0 is a real row, the first for V, and also the answer for a letter that starts no name. A
// caller must therefore compare the name at the row before relying on it.
TEST(SymbolTable, LeafOpcodesAndFirstLetterIndex) {
  EXPECT_EQ(g_leafOpcode[7], 1);
  EXPECT_EQ(g_leafOpcode[553], 1);
  EXPECT_EQ(g_leafOpcode[102], 0);
  EXPECT_EQ(FirstSymbolRowFor('V'), 0);
  EXPECT_EQ(g_firstSymbolOfChar[0], 1);
  int sum = FirstSymbolRowFor('S');
  EXPECT_EQ(g_symbolTable[sum].name[0], 'S');
  // Every letter's row is the first row of that letter; a letter no name starts with gets 0.
  for (int c = 1; c < 256; ++c) {
    // A plain scan from the top serves as the reference for the index.
    int first = 0;
    while (first < kSymbolCount && static_cast<unsigned char>(g_symbolTable[first].name[0]) != c) ++first;
    EXPECT_EQ(FirstSymbolRowFor(static_cast<unsigned char>(c)), first < kSymbolCount ? first : 0) << c;
  }
}

TEST(SymbolTable, StateSlotsOfRunningFunctions) {
  struct Case { const char* name; int slots; };
  const Case cases[] = {{"PH", 2}, {"GD", 5}, {"DEL", 2}, {"SUM", 6}, {"AVG", 3}, {"RMS", 3},
                        {"MINR", 2}, {"MAXR", 2}, {"SIN", 0}};
  for (const Case& c : cases) {
    int row = -1;
    for (int i = 0; i < kSymbolCount; ++i) {
      // Rows that take no arguments are passed over, so a plain symbol of the same name cannot be
      // mistaken for the function.
      if (std::strcmp(g_symbolTable[i].name, c.name) == 0 && g_symbolTable[i].minArgs) { row = i; break; }
    }
    ASSERT_GE(row, 0) << c.name;
    EXPECT_EQ(g_symbolTable[row].stateSlots, c.slots) << c.name;
  }
}

}  // namespace
}  // namespace qv
