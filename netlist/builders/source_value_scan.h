#pragma once
// The pieces ParseSourceValue and its PWL reader share: the value-text tokenizer and the
// state of one reading.
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "netlist/builders/source_value.h"

namespace qv {

// Splits a source value text at blanks, "(", ")", "=" and ","; a brace group (nesting
// counted) stays one token. The position is the tokenizer's own, so nested readings never
// disturb each other.
class SourceValueTokens {
 public:
  explicit SourceValueTokens(std::string_view text) : text_(text) {}
  // The next token; false at the end of the text.
  bool Next(std::string& token);
  // The token last read is read again by the next call.
  void PushBack() { position_ = last_; }
  // The text after the tokens read so far, leading blanks and separators skipped.
  std::string_view Rest() const;
  // Nothing more is read.
  void SkipRest() { last_ = position_ = text_.size(); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t last_ = 0;
};

// One reading of a value text.
struct SourceValueReading {
  SpiceSource* source = nullptr;         // null in field-text mode
  bool report = true;
  SourceFieldTexts* fields = nullptr;    // field-text mode
  const CircuitElement* part = nullptr;
  SourceValueTokens tokens;

  // Reports the message (when reporting) for the part and gives 15055.
  MessageId Fail(MessageId id, const char* a = nullptr, const char* b = nullptr) const;
  // A value token computed (a number or an expression); a failure is reported.
  MessageId Compute(const std::string& token, double& value) const;
};

// True when the token begins with "{" or computes as a number or expression.
bool IsSourceValueToken(const std::string& token);
bool EqualsKeyword(const std::string& token, const char* keyword);

// The PWL items after the keyword, into the source's PWL tokens, scale factors, trigger
// and break-point flag.
MessageId ReadPwlItems(SourceValueReading& reading);

}  // namespace qv
