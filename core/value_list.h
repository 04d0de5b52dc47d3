#pragma once
// Comma-separated value lists (ranges, stepping values, plot limits) and word lists.
// Lists split only at commas outside parentheses, so an item may be an expression with a
// function call; each item is evaluated as a number or expression.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgMissingParameter = 15040;  // "%EMissing parameter."
inline constexpr int kParsedValuesMax = 10;

struct ValueListState {
  double g_parsedValues[kParsedValuesMax] = {};  // results of ParseValueList
};
ValueListState& ValueLists();

// The usage2 and value-class words of the expression an item evaluated to (0 for a
// plain number), taken from g_lastExpressionFlags and g_lastExpressionFlags2.
struct ExpressionFlags {
  unsigned flags = 0;
  unsigned flags2 = 0;
};

// Items are evaluated with EvaluateNumberText (core/number_eval.h): a plain number, else
// an expression through the evaluator the expression engine installs.

// Cuts the text at its first comma outside parentheses and returns the text after it
// (the end of the text when there is none).
char* SplitTopLevelComma(char* text);

// "first,second": the second value is 0 when missing or when the first failed.
MessageId EvaluateValuePair(const char* text, double& first, double& second,
                            ExpressionFlags* firstFlags = nullptr,
                            ExpressionFlags* secondFlags = nullptr);

// Up to three comma-separated parts; an empty part gives "0". With no third output the
// second part still ends at the second comma.
void SplitThreeTexts(const char* text, std::string& first, std::string& second,
                     std::string* third);

// Evaluates up to count (at most 10) items into g_parsedValues. Empty items are 15040
// when required, else 0; fewer items than count is 15040 when required.
MessageId ParseValueList(const char* text, int count, bool required);
inline MessageId ParseRequiredValues(const char* text, int count) {
  return ParseValueList(text, count, true);
}
inline MessageId ParseOptionalValues(const char* text, int count) {
  return ParseValueList(text, count, false);
}

// Every non-empty item evaluated in order; empty items are skipped. On an error the
// values so far are returned and count is 0.
std::vector<double> ParseNumberList(const char* text, int& count, MessageId& error);

// Words separated by runs of commas and blanks.
MessageId SplitWordList(const char* text, int& count, std::vector<std::string>& words);

}  // namespace qv
