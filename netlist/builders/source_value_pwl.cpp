// The PWL form of a SPICE source: time-value points, REPEAT FOR n / REPEAT FOREVER ...
// ENDREPEAT blocks, TIME_SCALE_FACTOR, VALUE_SCALE_FACTOR, TRIGGER and NOBRKPNTS.
#include <algorithm>
#include <new>
#include <vector>

#include "core/number_text.h"
#include "devices/source_records.h"
#include "netlist/builders/device_instance.h"
#include "netlist/builders/passive_value.h"
#include "netlist/builders/source_value.h"
#include "netlist/builders/source_value_scan.h"

namespace qv {
namespace {

// Collects the items in vectors and moves them to the source only after the whole text has passed
// the checks. Scale factors, trigger, repeat depth and break-point flag are written to the source
// as they are read.
class PwlReader {
 public:
  // Needs a source: in field-text mode ReadFunction keeps the PWL text whole and does not come
  // here.
  explicit PwlReader(SourceValueReading& reading) : r_(reading), s_(*reading.source) {}
  MessageId Run();

 private:
  MessageId ReadScale(const char* keyword, MessageId missing, double& scale);
  MessageId ReadRepeat();
  MessageId ReadEndRepeat();
  MessageId ReadPoint(const std::string& timeToken);
  MessageId StoreTokens();

  SourceValueReading& r_;
  SpiceSource& s_;
  std::vector<PwlToken> items_;
  std::vector<std::string> texts_;  // value texts of the points, parallel to items_
  int depth_ = 0;
};

MessageId PwlReader::ReadScale(const char* keyword, MessageId missing, double& scale) {
  std::string value;
  if (!r_.tokens.Next(value) || !IsSourceValueToken(value)) return r_.Fail(missing, keyword);
  if (MessageId e = r_.Compute(value, scale)) return e;
  // The address tells which factor was read: the time scale refuses zero, while a value scale of 0
  // is accepted.
  if (&scale == &s_.timeScale && scale == 0.0) return r_.Fail(kMsgPwlZeroTimeScale);
  return kMsgOk;
}

MessageId PwlReader::ReadRepeat() {
  std::string word;
  PwlToken item{};
  item.kind = kPwlRepeat;
  if (!r_.tokens.Next(word)) return r_.Fail(kMsgPwlExpectingFor);
  if (EqualsKeyword(word, "FOREVER")) {
    // -1 marks an endless repeat.
    item.count = -1;
  } else if (EqualsKeyword(word, "FOR")) {
    std::string value;
    if (!r_.tokens.Next(value) || !IsSourceValueToken(value)) return r_.Fail(kMsgPwlMissingFor);
    if (MessageId e = r_.Compute(value, item.timeOffset)) return e;
    // The count is computed as a double, which stays in timeOffset, and is then clamped to an int.
    item.count = ClampToInt(item.timeOffset);
  } else {
    return r_.Fail(kMsgPwlExpectingFor);
  }
  ++depth_;
  // Keeps the deepest nesting, not the current one: a REPEAT inside another gives 2, and a later
  // single block leaves it at 2.
  s_.repeatDepth = std::max(s_.repeatDepth, depth_);
  items_.push_back(item);
  // An empty text keeps both vectors in step; StoreTokens pairs texts and items by index.
  texts_.emplace_back();
  return kMsgOk;
}

MessageId PwlReader::ReadEndRepeat() {
  // Without an open block depth_ goes from 0 to -1, which is the error.
  if (--depth_ < 0) return r_.Fail(kMsgPwlEndBeforeRepeat);
  // Only items count: a block holding nothing but a scale factor is empty too, while one that ends
  // with an inner ENDREPEAT is not.
  if (!items_.empty() && items_.back().kind == kPwlRepeat) return r_.Fail(kMsgPwlEmptyRepeat);
  PwlToken item{};
  item.kind = kPwlEndRepeat;
  items_.push_back(item);
  texts_.emplace_back();
  return kMsgOk;
}

MessageId PwlReader::ReadPoint(const std::string& timeToken) {
  if (!IsSourceValueToken(timeToken)) return r_.Fail(kMsgIllegalValue, timeToken.c_str());
  std::string value;
  if (!r_.tokens.Next(value) || !IsSourceValueToken(value)) return r_.Fail(kMsgPwlMissingValue);
  PwlToken item{};
  item.kind = kPwlPoint;
  // The time is computed now even when it stands in braces; only the value may stay an expression.
  if (MessageId e = r_.Compute(timeToken, item.timeOffset)) return e;
  // A braced value stays a text that the run evaluates; a number is stored now.
  std::string text;
  if (value[0] == '{') {
    text = value;
  } else if (MessageId e = r_.Compute(value, item.value)) {
    return e;
  }
  items_.push_back(item);
  texts_.push_back(std::move(text));
  return kMsgOk;
}

MessageId PwlReader::StoreTokens() {
  if (items_.empty()) return kMsgOk;
  PwlToken* tokens = new (std::nothrow) PwlToken[items_.size()]();
  if (!tokens) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  std::copy(items_.begin(), items_.end(), tokens);
  // Handed over before the expression texts are added, so the array is already held by the source,
  // and not lost, if AppendExpressionText fails.
  s_.tokens = tokens;
  s_.tokenCount = static_cast<int>(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!texts_[i].empty())
      if (MessageId e = AppendExpressionText(texts_[i], tokens[i].valueExpression)) return e;
  return kMsgOk;
}

MessageId PwlReader::Run() {
  // Both factors start at 1, which holds for a text that names neither.
  s_.timeScale = s_.valueScale = 1.0;
  std::string token;
  while (r_.tokens.Next(token)) {
    MessageId e = kMsgOk;
    if (EqualsKeyword(token, "TIME_SCALE_FACTOR")) {
      e = ReadScale("TIME_SCALE_FACTOR", kMsgPwlMissingTimeScale, s_.timeScale);
    } else if (EqualsKeyword(token, "VALUE_SCALE_FACTOR")) {
      e = ReadScale("VALUE_SCALE_FACTOR", kMsgPwlMissingValueScale, s_.valueScale);
    } else if (EqualsKeyword(token, "TRIGGER")) {
      std::string expression;
      if (!r_.tokens.Next(expression)) return r_.Fail(kMsgExpectingAfter, "<expression>", "TRIGGER");
      e = AppendExpressionText(expression, s_.trigger);
    } else if (EqualsKeyword(token, "NOBRKPNTS")) {
      s_.noBreakpoints = 1;
    } else if (EqualsKeyword(token, "REPEAT")) {
      e = ReadRepeat();
    } else if (EqualsKeyword(token, "ENDREPEAT")) {
      e = ReadEndRepeat();
    } else if (EqualsKeyword(token, "FILE")) {
      std::string name;
      r_.tokens.Next(name);
      return r_.Fail(kMsgPwlFile);
    } else {
      e = ReadPoint(token);
    }
    if (e != kMsgOk) return e;
  }
  // A surplus ENDREPEAT fails at once in ReadEndRepeat; a block left open can be noticed only
  // here, at the end of the text.
  if (depth_ > 0) return r_.Fail(kMsgPwlMissingEnd);
  // A PWL without a single time-value point has no wave to give.
  if (std::none_of(items_.begin(), items_.end(), [](const PwlToken& t) { return t.kind == kPwlPoint; }))
    return r_.Fail(kMsgNeedTwoValues, "PWL");
  return StoreTokens();
}

}  // namespace

// The reader's vectors and strings may throw when memory runs out; the exception becomes a result
// code here, since the callers work with codes.
MessageId ReadPwlItems(SourceValueReading& reading) {
  try {
    return PwlReader(reading).Run();
  } catch (const std::bad_alloc&) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
}

}  // namespace qv
