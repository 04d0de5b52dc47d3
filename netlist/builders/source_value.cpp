/*
 * Splits a source's value text into tokens and stores them either as computed numbers in the
 * source record or, when field texts are asked for, as plain strings. ParseSourceValue trims the
 * text and hands it to a parser whose Run loop sorts the tokens into DC, AC, function and
 * tolerance. One tokenizer position is shared by that loop, the function reader, the tolerance
 * reader and the PWL reader, so each goes on where the previous one stopped. A tolerance names no
 * target and belongs to the value stored last, so the reading order matters.
 */
#include "netlist/builders/source_value.h"

#include <algorithm>
#include <cctype>

#include "core/report_message.h"
#include "devices/source_records.h"
#include "netlist/builders/build_support.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/builders/passive_value.h"
#include "netlist/builders/source_value_scan.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/value_tolerance.h"
#include "netlist/statements/statement_analysis.h"

namespace qv {

// Row order matters: FindSourceFunction returns row 2 for the keyword SINE, so SIN has to stay
// there. PULSE with its seven parameters fills field slots 3 to 9, the last of the ten, so a
// longer list would not fit.
const SourceFunctionRow SourceFunctionTable[kSourceFunctionCount] = {
    {"", "None", kFormDc, 0},        {"PULSE", "Pulse", kFormPulse, 7}, {"SIN", "Sin", kFormSin, 6},
    {"EXP", "Exp", kFormExp, 6},     {"PWL", "PWL", kFormPwl, -1},      {"SFFM", "SFFM", kFormSffm, 5},
    {"NOISE", "Noise", kFormNoise, 5}, {"GAUSSIAN", "Gaussian", kFormGaussian, 4}, {"", "Define", kFormDefine, 0},
};

namespace {

// Slots of the field texts, not indexes of the source's parameters: the second parameter of a
// function goes to parameters[1] but to slot 3 + 1 = 4.
constexpr int kFieldDc = 0, kFieldAcMagnitude = 1, kFieldAcPhase = 2, kFieldFirstParameter = 3;

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '=' || c == ',';
}

// Where the value just read went, for a tolerance that follows it (none yet: -1).
struct StoredValue {
  int index = -1;
  int field = kFieldDc;
};

// A source parameter's tolerances as the tolerance reader keeps them, and back.
ToleranceSpec ToSpec(const SourceTolerance& t) {
  ToleranceSpec spec;
  if (t.lotGiven) spec.lot = t.lot, spec.lotGroup = t.lotGroup, spec.lotDistribution = t.lotDistribution;
  if (t.devGiven) spec.dev = t.dev, spec.devGroup = t.devGroup, spec.devDistribution = t.devDistribution;
  return spec;
}
// Copies back only the kind just read, so a LOT leaves an earlier DEV of the same value as it was.
void FromSpec(const ToleranceSpec& spec, bool lot, SourceTolerance& t) {
  if (lot) {
    t.lotGiven = 1;
    t.lot = spec.lot;
    t.lotGroup = spec.lotGroup;
    t.lotDistribution = spec.lotDistribution;
  } else {
    t.devGiven = 1;
    t.dev = spec.dev;
    t.devGroup = spec.devGroup;
    t.devDistribution = spec.devDistribution;
  }
}

class SourceValueParser {
 public:
  SourceValueParser(SpiceSource* source, bool report, SourceFieldTexts* fields, const CircuitElement* part,
                    std::string_view text)
      : r_{source, report, fields, part, SourceValueTokens(text)} {}

  MessageId Run();

 private:
  // A value token into the source's parameter (or the field's text).
  MessageId Store(const std::string& token, int index, int field) {
    // Set on every store, so that a tolerance token coming next refers to this parameter.
    last_ = {index, field};
    if (r_.fields) {
      r_.fields->fields[field] = token;
      return kMsgOk;
    }
    return r_.Compute(token, r_.source->parameters[index]);
  }
  MessageId ReadDc(const std::string& token);
  MessageId ReadFunction(const SourceFunctionRow& row);
  // A LOT or DEV tolerance of the value stored last; true when the token was one.
  bool ReadTolerance(const std::string& token, MessageId& result);

  SourceValueReading r_;
  StoredValue last_;
  bool dcGiven_ = false;
  bool afterAcMagnitude_ = false;
  bool functionGiven_ = false;
};

MessageId SourceValueParser::ReadDc(const std::string& token) {
  // A bare number and a number after DC both end here, so "5 DC 3" fails at the 3.
  if (dcGiven_) return r_.Fail(kMsgSecondDcValue);
  dcGiven_ = true;
  return Store(token, kParamDc, kFieldDc);
}

bool SourceValueParser::ReadTolerance(const std::string& token, MessageId& result) {
  ToleranceContext context;
  context.parameterIndex = last_.index;
  context.part = r_.part;
  context.report = r_.report;
  // Lets the tolerance reader take its amount from the same tokenizer. In "LOT=5%" the equals sign
  // is a separator, so LOT is one token and 5% the next, and an amount taken here is not seen
  // again by the calling loop.
  struct Amounts : ToleranceAmountSource {
    explicit Amounts(SourceValueTokens& tokens) : tokens(tokens) {}
    bool NextAmount(std::string& amount) override { return tokens.Next(amount); }
    SourceValueTokens& tokens;
  } amounts(r_.tokens);
  context.amounts = &amounts;
  ToleranceSpec spec;
  SourceTolerance* kept = nullptr;
  // In field-text mode, or before any value is stored, kept stays null and the tolerance is parsed
  // but stored nowhere.
  if (r_.source && !r_.fields && last_.index >= 0) {
    kept = &r_.source->tolerances[last_.index];
    // Starts from what the value already has, so the reader sees an earlier LOT when a DEV follows
    // it.
    spec = ToSpec(*kept);
    context.tolerance = &spec;
    context.nominal = r_.source->parameters[last_.index];
  }
  bool found = false;
  result = ParseToleranceSuffix(context, found, token);
  if (result != kMsgOk) result = ReportPartMessage(false, r_.part, result);
  else if (found && kept) FromSpec(spec, context.lot, *kept);
  return found;
}

MessageId SourceValueParser::ReadFunction(const SourceFunctionRow& row) {
  if (r_.source) r_.source->form = row.kind;
  if (r_.fields) r_.fields->functionKind = row.kind;
  // PWL takes all the remaining text and, unlike the other functions, does not stop at AC or DC,
  // so those have to come before it.
  if (row.kind == kFormPwl) {
    if (r_.fields) {
      r_.fields->fields[kFieldFirstParameter] = std::string(r_.tokens.Rest());
      r_.tokens.SkipRest();
      return kMsgOk;
    }
    return ReadPwlItems(r_);
  }
  int given = 0;
  std::string token;
  while (r_.tokens.Next(token)) {
    // The keyword is given back for Run to handle: in "SIN(0 1 1k) AC 1" three parameters are
    // stored here, then Run reads AC and its magnitude.
    if (EqualsKeyword(token, "AC") || EqualsKeyword(token, "DC")) {
      r_.tokens.PushBack();
      break;
    }
    // A tolerance needs a value of this function before it; directly after the function keyword
    // the token goes to the value check instead.
    if (given > 0) {
      MessageId tolerance = kMsgOk;
      if (ReadTolerance(token, tolerance)) {
        if (tolerance != kMsgOk) return tolerance;
        continue;
      }
    }
    if (given == row.parameterCount || !IsSourceValueToken(token)) return r_.Fail(kMsgExtraText, token.c_str());
    if (MessageId e = Store(token, given, kFieldFirstParameter + given)) return e;
    // The index of the last parameter given, not their count: three values leave 2 here.
    if (r_.source) r_.source->lastParameter = given;
    ++given;
  }
  if (given < 2 && row.kind != kFormNoise) return r_.Fail(kMsgNeedTwoValues, row.keyword);
  // A pulse's rise, fall, width and period are durations (its delay may be negative:
  // that shifts the wave).
  if (row.kind == kFormPulse && r_.source && !r_.fields)
    for (int i = 3; i < given; ++i)
      if (r_.source->parameters[i] < 0.0) return r_.Fail(kMsgNegativeTime);
  return kMsgOk;
}

MessageId SourceValueParser::Run() {
  std::string token;
  while (r_.tokens.Next(token)) {
    MessageId tolerance = kMsgOk;
    // Tolerances are tried first and leave afterAcMagnitude_ alone, so in "AC 1 LOT=5% 30" the 30
    // is still taken as the phase.
    if (ReadTolerance(token, tolerance)) {
      if (tolerance != kMsgOk) return tolerance;
      continue;
    }
    const bool afterMagnitude = afterAcMagnitude_;
    // The flag holds for one token only: in "AC 1 45 5" the 45 is the phase and the 5 the DC
    // value.
    afterAcMagnitude_ = false;
    if (EqualsKeyword(token, "DC")) {
      std::string value;
      if (!r_.tokens.Next(value)) return r_.Fail(kMsgExpectingAfter, "<value>", "DC");
      if (MessageId e = ReadDc(value)) return e;
    } else if (IsSourceValueToken(token)) {
      MessageId e = afterMagnitude ? Store(token, kParamAcPhase, kFieldAcPhase) : ReadDc(token);
      if (e != kMsgOk) return e;
    } else if (EqualsKeyword(token, "AC")) {
      std::string value;
      if (!r_.tokens.Next(value)) return r_.Fail(kMsgExpectingAfter, "<value>", "AC");
      if (MessageId e = Store(value, kParamAcMagnitude, kFieldAcMagnitude)) return e;
      afterAcMagnitude_ = true;
    } else if (EqualsKeyword(token, "STIMULUS")) {
      std::string skipped;
      r_.tokens.Next(skipped);
      return r_.Fail(kMsgStimulusInPwl);
    } else {
      const SourceFunctionRow* row = FindSourceFunction(token);
      // A second function is reported as extra text, just like an unknown word.
      if (!row || functionGiven_) return r_.Fail(kMsgExtraText, token.c_str());
      functionGiven_ = true;
      if (MessageId e = ReadFunction(*row)) return e;
    }
  }
  return kMsgOk;
}

}  // namespace

bool SourceValueTokens::Next(std::string& token) {
  std::size_t p = position_;
  while (p < text_.size() && IsSeparator(text_[p])) ++p;
  // Remembers the position before the separators, so PushBack repeats the skipping as well as the
  // token. Only one step back is kept.
  last_ = position_;
  if (p >= text_.size()) {
    position_ = p;
    return false;
  }
  const std::size_t start = p;
  int depth = 0;
  // Separators end a token only outside braces: "{2*(A+B)}" stays whole, and a brace that is never
  // closed takes the rest of the text.
  while (p < text_.size() && (depth > 0 || !IsSeparator(text_[p]))) {
    if (text_[p] == '{') ++depth;
    else if (text_[p] == '}' && depth > 0) --depth;
    ++p;
  }
  token.assign(text_.substr(start, p - start));
  position_ = p;
  return true;
}

// An opening parenthesis is not skipped, so "PWL (0 0 1 5)" gives "(0 0 1 5)". The position does
// not move; a caller that uses up the text has to call SkipRest.
std::string_view SourceValueTokens::Rest() const {
  std::size_t p = position_;
  while (p < text_.size() && IsSeparator(text_[p]) && text_[p] != '(') ++p;
  std::string_view rest = text_.substr(p);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return rest;
}

MessageId SourceValueReading::Fail(MessageId id, const char* a, const char* b) const {
  return ReportPartMessage(report, part, id, a, b);
}

// The value is overwritten even when computing fails, and the failure code is the same whether or
// not the message is shown.
MessageId SourceValueReading::Compute(const std::string& token, double& value) const {
  MessageId error = kMsgOk;
  value = ComputeAnalysisNumber(token.c_str(), &error);
  if (error == kMsgOk) return kMsgOk;
  if (report) ReportMessage("NE", part, error);
  return kMsgAlreadyReported;
}

// A token that starts with a brace is accepted without a look inside; errors in it come up only
// when it is computed.
bool IsSourceValueToken(const std::string& token) {
  return !token.empty() && (token[0] == '{' || IsAnalysisNumber(token.c_str()));
}

// Only the token is folded to upper case, so the keyword must be passed in upper case. The final
// length test rejects longer tokens, such as DCX for DC.
bool EqualsKeyword(const std::string& token, const char* keyword) {
  std::size_t i = 0;
  for (; keyword[i]; ++i)
    if (i >= token.size() || std::toupper(static_cast<unsigned char>(token[i])) != keyword[i]) return false;
  return i == token.size();
}

const SourceFunctionRow* FindSourceFunction(std::string_view keyword) {
  if (keyword.empty()) return nullptr;
  const std::string word(keyword);
  if (EqualsKeyword(word, "SINE")) return &SourceFunctionTable[2];
  for (const SourceFunctionRow& row : SourceFunctionTable)
    if (*row.keyword && EqualsKeyword(word, row.keyword)) return &row;
  return nullptr;
}

MessageId ParseSourceValue(SpiceSource* source, bool report, SourceFieldTexts* fields,
                           const CircuitElement* part, std::string_view valueText) {
  while (!valueText.empty() && IsSeparator(valueText.front()) && valueText.front() != '(') valueText.remove_prefix(1);
  while (!valueText.empty() && (valueText.back() == ' ' || valueText.back() == '\t')) valueText.remove_suffix(1);
  // Field texts take precedence: dropping the source here keeps its record untouched in that mode.
  if (fields) source = nullptr;
  // -1 stands for no function parameter; ReadFunction raises it with each value it stores.
  if (source) source->lastParameter = -1;
  SourceValueParser parser(source, report, fields, part, valueText);
  MessageId result = parser.Run();
  if (!source) return result;
  // Done after a failed reading too, so these copies match whatever was stored up to the error.
  source->value = source->parameters[kParamDc];
  std::copy(source->parameters, source->parameters + kSourceParameterCount, source->nominalParameters);
  if (result == kMsgOk && source->form == kFormGaussian && source->parameters[2] <= 0.0)
    result = ReportPartMessage(report, part, kMsgGaussianWidth);
  return result;
}

}  // namespace qv
