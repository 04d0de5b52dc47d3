#pragma once
// The records of a compiled expression: the postfix token list, the compiled record with
// its nested argument expressions, history slots and common parts, and the context of
// one compilation. Tokens live in a vector that is never resized while an expression is
// evaluated, so pointers into token cells (running-function state) stay valid.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

// Opcodes the compiler produces that have no symbol row.
enum ExprOpcode : int {
  kOpDigitalLevel = 1,
  kOpTwoStateLevel = 2,
  kOpDigitalStatePtr = 3,
  kOpDoublePtr = 4,
  kOpComplexPtr = 6,
  kOpNumber = 7,
  kOpDelayValue = 8,
  kOpPartRef = 9,
  kOpStateCell = 10,
  kOpIntPtr = 11,
  kOpSeparator = 27,
  kOpUnaryMinus = 110,
  kOpCloseParen = 111,
  kOpOpenParen = 112,
  kOpDefault = 124,
  kOpLocalIndex = 132,
  kOpLocalIndex2 = 133,
  kOpSolutionIndex = 134,
  kOpIfThen = 141,
  kOpCurveRef = 516,
  kOpHistorySlot = 517,
  kOpColumnRef = 518,
  kOpArgumentExpr = 553,
  kOpIndexVariable = 576,
};

inline constexpr int kResultKindDefault = 19605;
inline constexpr int kResultKindLogicVoltage1 = 19603;
inline constexpr int kResultKindLogicVoltage2 = 19604;

struct ExpressionToken {
  std::int16_t opcode = 0;
  std::int16_t isLeaf = 0;
  // The operand. cell holds a double (7, 8) or, with cell[1], the state cell of a
  // running function (10); pointer a value address (3, 4, 6, 9, 11, 576); index an int
  // index (132, 133, 134, 517, 553, 604) or a digital level (1).
  double cell[2] = {0, 0};
  void* pointer = nullptr;
  std::int32_t index = 0;
  std::string text;
  std::int16_t generated = 0;
  std::int32_t valueKind = 0;

  double number() const { return cell[0]; }
};

// One LAST or analog DELAY history, kept by the evaluator.
struct HistorySlot {
  std::vector<std::array<double, 2>> values;  // LAST shift register or DELAY values
  std::vector<double> times;                  // DELAY times
  int found = 0;                              // DELAY: last found position
};

// Run state words owned by the evaluator.
struct ExpressionRunState {
  std::int32_t pointIndex = 0;
  std::int32_t resetFlag = 0;
  std::int32_t initialiseFlag = 0;
  std::int32_t delayBreakpointFlag = 0;
  std::int32_t delayRecordFlag = 0;
  std::int32_t runNumber = 0;
  std::int32_t divisionByZero = 0;
  std::int32_t extremeHold = 0;
};

struct IndexName {
  std::string name;
  double* cell = nullptr;  // the variable's value in the declaring expression's indexValues
};

struct CompiledExpression {
  std::vector<ExpressionToken> tokens;
  std::vector<std::unique_ptr<CompiledExpression>> argumentExpressions;
  std::vector<std::unique_ptr<HistorySlot>> historySlots;
  std::int32_t resultKind = kResultKindDefault;
  std::vector<std::unique_ptr<CompiledExpression>> commonParts;
  std::unique_ptr<double[]> resultCell;  // common part: receives its value (real, imaginary)
  std::int32_t useCount = 0;
  std::vector<IndexName> indexNames;
  std::vector<double> indexValues;  // reserved before parsing; never reallocated afterwards
  std::uint32_t outerUsage = 0, outerUsage2 = 0;
  std::uint32_t usage = 0, usage2 = 0;
  std::uint32_t valueClasses = 0;
  std::int32_t historyDepth = 0;
  ExpressionRunState run;

  int argumentCount() const { return static_cast<int>(argumentExpressions.size()); }
  int historyCount() const { return static_cast<int>(historySlots.size()); }
  bool IsWholeWaveform() const { return (usage & 0x80000) || (usage2 & 0x40); }
};

// An empty record (resultKind 19605, run state cleared).
void InitExpression(CompiledExpression& expression);
// Frees everything; keeps resultKind and the last five run-state words.
void FreeExpression(CompiledExpression& expression);

struct WaveformColumns;
struct ImportRecord {
  double value[2] = {0, 0};
};

// The compiler's local-name table (pins of logic expressions, calculator variables).
struct LocalNameTable {
  int count = 0;
  std::vector<std::string> names;
  std::vector<std::uint32_t> classes;
  double* values = nullptr;  // null: names compile to opcode 132/133 with their index
  int capacity = 0;          // slots of values usable for new names
};

struct CompileContext {
  const void* owner = nullptr;
  std::string text;
  CompiledExpression* expression = nullptr;
  std::vector<IndexName>* indexNameList = nullptr;  // SERIES/PROD index names in scope
  std::uint32_t contexts = 0;
  std::int32_t scope = 1;
  WaveformColumns* waveform = nullptr;
  std::uint32_t acceptedClasses = 0;
  const void* part = nullptr;
  std::string partName;
  std::int32_t importCount = 0;
  std::vector<ImportRecord>* imports = nullptr;
  std::int32_t toLimitsWindow = 0;
  std::int32_t silent = 0;
  std::uint32_t deviceFlagMask = 0;
  std::int32_t acMode = 0;
  LocalNameTable* locals = nullptr;
  std::int32_t unbound = 0;
};

void InitCompileContext(CompileContext& context, std::string_view text,
                        CompiledExpression* expression, std::uint32_t contexts,
                        std::uint32_t acceptedClasses);

// Grows the arrays by one; -1 on failure.
int AddArgumentExpression(CompiledExpression& expression);
int AddHistorySlot(CompiledExpression& expression);
// A common part with a zeroed result cell; null when memory runs out.
CompiledExpression* AddCommonPart(CompiledExpression& expression);
MessageId AddIndexName(std::vector<IndexName>& list, std::string_view name, double* cell);

// Index of the token that begins the operand span ending at `index`; -1 when unknown.
int FindOperandBefore(const std::vector<ExpressionToken>& tokens, int index);

}  // namespace qv
