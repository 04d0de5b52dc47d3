#pragma once
// Formula texts turned into display text: a text without quotes is one expression whose
// value is printed in a number format; a text with quotes (or starting with str(...)) is
// a small string language of quoted literals, "+", str(expr) and if(cond, a, b).
#include <string>

#include "core/message_id.h"
#include "core/number_format.h"
#include "expr/compiled_expression.h"

namespace qv {

// Returns 0, 15055 after a syntax message (the message is the output), or the compile
// or walk error (its message text is the output). A null text gives "" and 15055.
MessageId EvaluateTextExpressions(const void* owner, const NumberFormat& format,
                                  std::string& output, std::size_t outputSize, const char* text,
                                  int compileFlag, int resultKind);

// Normalises and compiles a text in the current analysis context (outside a run: 0x80).
MessageId CompileTextExpression(int resultKind, const std::string& text,
                                CompiledExpression& target, const void* owner, int flag);

// The text up to the first comma at parenthesis depth 0 (cursor left on the comma), or
// false when there is none.
bool NextTopLevelArgument(const char*& cursor, std::string& argument);
// The text up to the parenthesis that closes the current level (cursor left on it).
bool NextClosingArgument(const char*& cursor, std::string& argument);

}  // namespace qv
