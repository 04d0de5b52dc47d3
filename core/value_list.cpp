/*
 * Cuts comma-separated text into items and evaluates them as numbers or expressions. Each function
 * works on its own copy of the text, because SplitTopLevelComma cuts in place by writing a
 * terminator over the comma. EvaluateItem evaluates one item and collects its expression flags.
 * ParseValueList leaves its results in the shared ValueLists() state, which the next call
 * overwrites, while the other functions return theirs to the caller.
 */
#include "core/value_list.h"

#include <cstring>

#include "core/number_eval.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

ValueListState g_valueLists;
void ResetValueLists() { g_valueLists = ValueListState{}; }
// The initialiser is there for its side effect, registering the reset function.
const bool g_registered = RegisterStateReset(&ResetValueLists);

// Evaluates one item; the flags of the expression are taken and cleared.
double EvaluateItem(const char* text, MessageId& error, ExpressionFlags& flags) {
  error = kMsgOk;
  const double value = EvaluateNumberText(text, &error);
  NumberEvalState& globals = NumberEvalGlobals();
  flags = {globals.g_lastExpressionFlags, globals.g_lastExpressionFlags2};
  // Cleared so that the next item does not report the flags of this one.
  globals.g_lastExpressionFlags = globals.g_lastExpressionFlags2 = 0;
  return value;
}

// Items of a list with a comma appended, each trimmed of white space.
std::vector<std::string> TopLevelItems(const char* text) {
  std::string copy = text ? text : "";
  // The added comma keeps a trailing empty item: "1," becomes "1,," and gives "1" and "", where
  // the loop would otherwise stop after "1". Null or empty text gives one empty item.
  copy += ',';
  std::vector<std::string> items;
  char* item = copy.data();
  while (*item) {
    char* rest = SplitTopLevelComma(item);
    std::string value = item;
    items.push_back(TrimSpace(value));
    item = rest;
  }
  return items;
}

}  // namespace

ValueListState& ValueLists() {
  (void)g_registered;
  return g_valueLists;
}

// Counts parentheses and cuts at a comma only at depth 0: "max(1,2),3" becomes "max(1,2)" and
// returns a pointer to "3". Without such a comma the result points at the terminator, so callers
// can test it for an empty rest or split it again.
char* SplitTopLevelComma(char* text) {
  int depth = 0;
  for (char* p = text; *p; ++p) {
    if (*p == '(') {
      ++depth;
    } else if (*p == ')') {
      --depth;
    } else if (*p == ',' && depth == 0) {
      *p = '\0';
      return p + 1;
    }
  }
  return text + std::strlen(text);
}

MessageId EvaluateValuePair(const char* text, double& first, double& second,
                            ExpressionFlags* firstFlags, ExpressionFlags* secondFlags) {
  std::string copy = text ? text : "";
  char* rest = SplitTopLevelComma(copy.data());
  MessageId error = kMsgOk;
  ExpressionFlags flags;
  first = EvaluateItem(copy.c_str(), error, flags);
  if (firstFlags) *firstFlags = flags;
  flags = {};
  second = 0;
  if (error == kMsgOk && *rest) second = EvaluateItem(rest, error, flags);
  if (secondFlags) *secondFlags = flags;
  return error;
}

void SplitThreeTexts(const char* text, std::string& first, std::string& second,
                     std::string* third) {
  std::string copy = text ? text : "";
  char* part1 = copy.data();
  char* part2 = SplitTopLevelComma(part1);
  // When part2 is already the end of the text, part3 is too, so "a" gives "a", "0", "0".
  char* part3 = SplitTopLevelComma(part2);
  auto orZero = [](const char* s) { return *s ? std::string(s) : std::string("0"); };
  first = orZero(part1);
  second = orZero(part2);
  if (third) *third = orZero(part3);
}

MessageId ParseValueList(const char* text, int count, bool required) {
  ValueListState& state = ValueLists();
  // Clearing all values first is what makes empty or absent optional items read as 0: "1,,3" with
  // count 3 gives 1, 0, 3.
  state = ValueListState{};
  if (count > kParsedValuesMax) count = kParsedValuesMax;
  MessageId error = kMsgOk;
  int taken = 0;
  for (const std::string& item : TopLevelItems(text)) {
    // Items beyond count are ignored without being evaluated.
    if (taken >= count) break;
    if (item.empty()) {
      if (required) {
        error = kMsgMissingParameter;
        break;
      }
      ++taken;  // an optional empty item stays 0
      continue;
    }
    ExpressionFlags flags;
    state.g_parsedValues[taken] = EvaluateItem(item.c_str(), error, flags);
    if (error) break;
    ++taken;
  }
  if (!error && required && taken < count) error = kMsgMissingParameter;
  return error;
}

std::vector<double> ParseNumberList(const char* text, int& count, MessageId& error) {
  error = kMsgOk;
  std::vector<double> values;
  for (const std::string& item : TopLevelItems(text)) {
    if (item.empty()) continue;
    ExpressionFlags flags;
    const double value = EvaluateItem(item.c_str(), error, flags);
    if (error) break;
    values.push_back(value);
  }
  // A failed list can still return values, so callers have to go by error or count, not by the
  // vector's size.
  count = error ? 0 : static_cast<int>(values.size());
  return values;
}

MessageId SplitWordList(const char* text, int& count, std::vector<std::string>& words) {
  words.clear();
  const std::string copy = text ? text : "";
  std::size_t start = 0;
  while (start < copy.size()) {
    // Skips the whole run of separators, so "ab, c" gives "ab" and "c" with no empty word between;
    // trailing separators end the loop here.
    start = copy.find_first_not_of(", ", start);
    if (start == std::string::npos) break;
    std::size_t end = copy.find_first_of(", ", start);
    if (end == std::string::npos) end = copy.size();
    words.push_back(copy.substr(start, end - start));
    start = end;
  }
  count = static_cast<int>(words.size());
  return kMsgOk;
}

}  // namespace qv
