#pragma once
// The expression compiler: text -> postfix token list whose operands point straight at
// the values they read. One driver runs the phases (parse, conditionals, hidden
// arguments, operand check, postfix, constant folding, whole-waveform finish) over a
// scratch table of infix items; compilations nest up to four deep.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

struct InfixItem {
  int code = 0;
  int precedence = 0;
  double cell[2] = {0, 0};
  void* pointer = nullptr;
  std::int32_t index = 0;
  std::string text;
  std::int16_t generated = 0;
};

// The compilation state shared by the phases (one per nesting depth).
struct CompileWork {
  CompileContext* context = nullptr;
  std::vector<InfixItem>* items = nullptr;
  std::vector<IndexName>* indexNames = nullptr;  // the outermost compilation's list
};

MessageId CompileExpression(CompileContext& context);

// Compiles a text that may use anything of context 0x20 but must not depend on run values.
// The text passes the installed attribute expander first.
MessageId CompileExpressionText(CompiledExpression& expression, std::string_view text,
                                const void* owner);

// The one error path: reports once (or stores the text when the context is silent).
MessageId ReportCompileError(const CompileContext& context, MessageId id,
                             const std::string& a1 = {}, const std::string& a2 = {},
                             const std::string& a3 = {}, const std::string& a4 = {});

// The circuit's attribute expander (defines, parameters and braces substituted), installed
// by the netlist side. It writes the expanded text to out and returns 0, 15002 when memory
// runs out (reported here), or another id it has reported itself. Without a hook texts
// are compiled as given.
using ExpandExpressionTextFunction = MessageId (*)(const void* owner, std::string_view text,
                                                  std::string& out);
void SetExpandExpressionTextHook(ExpandExpressionTextFunction hook);
ExpandExpressionTextFunction GetExpandExpressionTextHook();

// Makes the core's EvaluateNumberText fall back to this engine (done at start-up).
void InstallExpressionNumberEvaluator();

// Phases after parsing (compile_phases.cpp).
MessageId RewriteConditionals(CompileWork& work);
void ExpandHiddenArguments(CompileWork& work);
MessageId CheckOperandSequence(CompileWork& work);
MessageId BuildPostfix(CompileWork& work);
MessageId FinishWaveformExpression(CompileWork& work);

// Pointer to the current analysis kind's axis start (TMIN, FMIN, DCMIN); a fixed zero
// cell for other kinds.
double* RunAxisStart();

}  // namespace qv
