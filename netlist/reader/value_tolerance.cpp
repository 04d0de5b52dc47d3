/*
 * Evaluates value texts and reads the LOT or DEV tolerance that may follow a value.
 * ParseToleranceSuffix drives the work: ParseToleranceKeyword splits the token, the caller's
 * amount source supplies the next token, and SetTolerance evaluates it and fills the tolerance
 * record. The two lower functions return positions or message ids without showing anything;
 * messages are shown by ParseToleranceSuffix, and only when the context asks for them.
 */
#include "netlist/reader/value_tolerance.h"

#include <cctype>
#include <cmath>
#include <string>

#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

MessageId EvaluateModelValueText(std::string_view text, double* value, bool* runTime) {
  // The evaluator takes a zero-terminated text, while the view may be a slice of a longer one,
  // such as "5" out of "5%".
  std::string copy(text);
  int variable = 0;
  MessageId id = EvaluateNumberTextEx(copy.c_str(), value, &variable);
  if (runTime) *runTime = variable != 0;
  return id;
}

void InitToleranceSpec(ToleranceSpec& spec) { spec = ToleranceSpec{}; }

// For "DEV/3/GAUSS" the group becomes "3", the distribution 1 and the result 11. The group may be
// left out: "LOT/UNIFORM" gives an empty group and distribution 2. The outputs are cleared first,
// so a text that is no keyword leaves no old values behind.
std::size_t ParseToleranceKeyword(std::string_view text, bool* lot, bool* dev, int* distribution,
                                  std::string* group) {
  *lot = *dev = false;
  *distribution = 0;
  group->clear();
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (text.size() - pos < 3) return 0;
  std::string_view word = text.substr(pos, 3);
  if (EqualNoCase(word, "LOT")) *lot = true;
  else if (EqualNoCase(word, "DEV")) *dev = true;
  else return 0;
  pos += 3;
  if (pos < text.size() && text[pos] == '/') {
    ++pos;
    std::size_t digits = 0;
    while (pos < text.size() && digits < 10 && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      group->push_back(text[pos++]);
      ++digits;
    }
    std::size_t word_start = pos < text.size() && text[pos] == '/' ? pos + 1 : pos;
    std::size_t end = text.size();
    while (end > word_start && IsBlank(text[end - 1])) --end;
    // The name has to fill the rest of the token apart from trailing blanks. With an unknown name
    // pos stays behind the group, so "DEV/3/FOO" returns 5 and the caller finds "/FOO" left over.
    std::string_view rest = text.substr(word_start, end - word_start);
    static constexpr const char* kNames[] = {"GAUSS", "UNIFORM", "WCASE"};
    for (int i = 0; i < 3; ++i) {
      if (EqualNoCase(rest, kNames[i])) {
        *distribution = i + 1;
        pos = end;
        break;
      }
    }
  }
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

MessageId SetTolerance(ToleranceSpec& spec, double nominal,
                       std::string_view valueText, bool lot, std::string_view group,
                       int distribution) {
  std::string_view text = valueText;
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool percent = !text.empty() && text.back() == '%';
  if (percent) text.remove_suffix(1);
  double value = 0;
  bool runTime = false;
  MessageId id = EvaluateModelValueText(text, &value, &runTime);
  if (id != 0) return id;
  // A percentage becomes an absolute amount here: 5% of a nominal 200 is stored as 10. The record
  // thus does not follow a later change of the nominal value.
  if (percent) value = nominal == 0 ? 0.0 : value / 100.0 * nominal;
  if (lot) spec.lot = value;
  else spec.dev = std::fabs(value);
  if (!group.empty()) {
    // The range is tested after each digit, so number cannot exceed 99 and a long group cannot
    // overflow it. "03" is group 3, while "12" fails at its second digit.
    long number = 0;
    for (char c : group) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return 11863;
      number = number * 10 + (c - '0');
      if (number > 9) return 11863;
    }
    (lot ? spec.lotGroup : spec.devGroup) = static_cast<std::uint8_t>(number);
  }
  (lot ? spec.lotDistribution : spec.devDistribution) = static_cast<std::uint8_t>(distribution);
  return kMsgOk;
}

// found is set before the checks that can fail, so a caller can tell a faulty tolerance from a
// token that is none. With report off, failures still return 15055.
MessageId ParseToleranceSuffix(ToleranceContext& context, bool& found, std::string_view text) {
  bool lot = false, dev = false;
  int distribution = 0;
  std::string group;
  const std::size_t end = ParseToleranceKeyword(text, &lot, &dev, &distribution, &group);
  found = lot || dev;
  context.lot = lot;
  if (!found) return kMsgOk;
  auto fail = [&](MessageId id, const std::string& subject) {
    if (context.report) ReportMessage("NE", context.part, id, subject.c_str(), "");
    return kMsgAlreadyReported;
  };
  // Copied before the value is shortened, because text may be a view into that same string.
  const std::string token(text);
  if (end < text.size()) return fail(kMsgToleranceExtraText, token.substr(end));
  if (context.parameterIndex < 0) return fail(kMsgToleranceIllegalUse, token);
  if (context.stringValue) {
    // The keyword stands in the value text: the value ends before it.
    std::string& value = *context.stringValue;
    // The cut applies only when text views the value's own buffer. For "abc DEV" with the view at
    // offset 4 the value is cut to "abc " and then loses its blank. A view from elsewhere removes
    // trailing blanks only. No amount is read for a text parameter.
    const char* keyword = text.data();
    if (keyword >= value.data() && keyword <= value.data() + value.size())
      value.resize(static_cast<std::size_t>(keyword - value.data()));
    while (!value.empty() && IsBlank(value.back())) value.pop_back();
    return kMsgOk;
  }
  std::string amount;
  if (!context.amounts || !context.amounts->NextAmount(amount)) {
    if (context.report) ReportMessage("NE", context.part, kMsgToleranceNoAmount, "<value>", token.c_str());
    return kMsgAlreadyReported;
  }
  // The amount has been taken from the source by now, so the caller's tokens continue behind it
  // even when there is no record to fill.
  if (!context.tolerance) return kMsgOk;
  const MessageId result = SetTolerance(*context.tolerance, context.nominal, amount, lot, group, distribution);
  if (result == kMsgOk) return kMsgOk;
  if (context.report)
    ReportMessage("NME", context.part, lot ? "Lot #:" : "Dev #:", group.c_str(), result, lot ? "Lot" : "Dev");
  return kMsgAlreadyReported;
}

}  // namespace qv
