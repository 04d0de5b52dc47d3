#pragma once
// The vocabulary of the expression language: every operator, function, device quantity,
// variable, simulator option and named constant, with what the compiler needs to resolve
// it and the evaluator's opcode. 418 rows; the order matters (the first row of an opcode
// gives its printed name, name look-ups take the first qualifying row).
#include <cstdint>

namespace qv {

struct SymbolEntry {
  const char* name;
  std::int16_t minArgs;
  std::int16_t maxArgs;
  std::int16_t stateSlots;   // hidden state arguments appended to every call
  std::int16_t precedence;   // 1..13 operators, 14 functions, 15 operands
  std::int16_t opcode;
  std::uint16_t contexts;
  std::uint32_t kind;
  std::uint32_t valueClass;
  std::uint32_t usage;
  std::uint32_t usage2;
  std::uint32_t deviceKinds;
  double value;              // named constants
  void* target;              // variables: address of the value read
  std::int32_t menuCategory;
  const char* help;
};

inline constexpr int kSymbolCount = 418;
inline constexpr int kOpcodeCount = 625;

// Symbol kinds.
inline constexpr std::uint32_t kKindOperator = 0x1000000;
inline constexpr std::uint32_t kKindConstant = 0x2000000;
inline constexpr std::uint32_t kKindSpecial = 0x4000000;
inline constexpr std::uint32_t kKindDoubleVar = 0x8000000;
inline constexpr std::uint32_t kKindTotal = 0x10000000;
inline constexpr std::uint32_t kKindIntVar = 0x20000000;
inline constexpr std::uint32_t kKindFunction = 0x800;
inline constexpr std::uint32_t kKindPartArg = 0x400;
inline constexpr std::uint32_t kKindNodeArg = 0x100;
inline constexpr std::uint32_t kKindNodeOrPart = 0x1000;
inline constexpr std::uint32_t kKindPerformance = 0x80000;
inline constexpr std::uint32_t kArgumentListMask = 0x380DE9;

extern SymbolEntry g_symbolTable[kSymbolCount];
extern int g_opcodeToSymbol[kOpcodeCount];
extern std::uint8_t g_leafOpcode[kOpcodeCount];
extern int g_firstSymbolOfChar[256];
extern std::uint8_t g_reservedNameChars[256];

// Fills g_opcodeToSymbol and g_leafOpcode (start-up).
void BuildSymbolIndex();
// Completes row 404 with e and writes rows 405 to 417 (run by a static initialiser).
void InitRuntimeSymbols();
// Fills g_firstSymbolOfChar; element 0 becomes 1 (the "built" flag).
void BuildFirstLetterIndex();

const char* SymbolNameOfOpcode(int opcode);
const char* SymbolNameOfVariable(const void* address);
int MaxArgsOfOpcode(int opcode);
bool IsOperatorOpcode(int opcode);
bool IsFunctionName(const char* text);
// True when a function of the name reads names in its argument list (nodes, parts, pins,
// the index variable of SERIES and PROD, the variable of DER), which a text expansion must
// leave as they stand; false for functions that only take values.
bool FunctionArgumentsHoldNames(const char* text);
bool IsReservedSymbol(const char* text, bool all);

// First row index whose name starts with the name's first byte (builds the index on first use).
int FirstSymbolRowFor(unsigned char first);

}  // namespace qv
