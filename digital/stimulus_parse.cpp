// The STIM command language: labels, REPEAT blocks, and time items that set a value, jump,
// or count up or down.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "digital/stimulus.h"

namespace qv {
namespace {

// Compiles the text of a STIM device into items that the scheduler later walks by index.
// ParseStimCommands appends an entry to the shared stimulus table, checks the format digits
// against the pin count, and then lets Parser::Run take one command after another from StimTokens.
// A time item passes through ReadTime for its time and Action for what happens then; loops become
// indexes into entry.items. StoreStimValue and ExpandStimValue turn digits into one character per
// bit and also serve the stimulus file reader. The first error is reported and ends the parse.
constexpr int kMaxLabels = 50;
constexpr int kMaxRepeatDepth = 20;
constexpr int kMaxWidth = 32;

enum : MessageId {
  kMsgStimPinCount = 13181, kMsgEmptyLoop = 13182, kMsgNoLabel = 13183, kMsgUntilCompare = 13184,
  kMsgExpectingAction = 13185, kMsgIllegalGoto = 13186, kMsgFormatDigit = 13190, kMsgTooManyLabels = 13191,
  kMsgInvalidValue = 13192, kMsgWidthTooLarge = 13193, kMsgRepeatDepth = 13195, kMsgRepeatCount = 13196,
  kMsgIllegalRepeat = 13197, kMsgEndRepeatAlone = 13198, kMsgRepeatOpen = 13199, kMsgMissingFormat = 13200,
  kMsgMissingBy = 13201, kMsgMissingTime = 13202, kMsgMissingLabel = 13203, kMsgMissingTimes = 13204,
  kMsgLabelInRepeat = 13206, kMsgTimeStepPositive = 13207, kMsgUnknownStimCommand = 11905,
};

// Tokens separated by blanks, '(' and ')'; a brace group stays one token. A token asked for
// with `split` ends at its first '=' (the rest, after the '=', is the next token).
class StimTokens {
 public:
  // Only a reference is kept, so the text must outlive the tokens; a temporary string would
  // dangle.
  explicit StimTokens(const std::string& text) : text_(text) {}
  bool Next(std::string& token, bool split) {
    if (!pending_.empty()) {
      token = pending_;
      pending_.clear();
      return Split(token, split);
    }
    while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const std::size_t start = pos_;
    int braces = 0;
    while (pos_ < text_.size() && (braces > 0 || !IsSeparator(text_[pos_]))) {
      if (text_[pos_] == '{') ++braces;
      else if (text_[pos_] == '}' && braces > 0) --braces;
      ++pos_;
    }
    token = text_.substr(start, pos_ - start);
    return Split(token, split);
  }

 private:
  static bool IsSeparator(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')'; }
  // "LABEL=LOOP" gives LABEL and leaves LOOP in pending_ for the next call. A token that starts
  // with '=' stays whole, so a returned token is never empty, and "LABEL=" leaves nothing pending.
  bool Split(std::string& token, bool split) {
    if (!split) return true;
    const std::size_t eq = token.find('=');
    if (eq == std::string::npos || eq == 0) return true;
    std::string rest = token.substr(eq + 1);
    token.resize(eq);
    if (!rest.empty()) pending_ = rest;
    return true;
  }
  const std::string& text_;
  std::size_t pos_ = 0;
  std::string pending_;
};

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// "-1 TIMES" passes and means the same as FOREVER, since the scheduler never counts -1 down.
bool StartsCount(const std::string& t) {
  return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '{' || t[0] == '-');
}
// A first look only: it tells a value from an unknown command, and StoreStimValue later checks the
// characters against the format.
bool StartsValue(const std::string& t) {
  return t == "RND" || (!t.empty() && (IsHexDigit(t[0]) || t[0] == 'R' || t[0] == 'X' || t[0] == 'Z' || t[0] == '?'));
}

// F stands for itself under the digits 1 and 3, but is the number 15 under a hex digit.
const char* AllowedCharacters(char digit) {
  return digit == '1' ? "?01ZXRF" : digit == '3' ? "?01234567ZXRF" : "?01234567890ABCDEFZX";
}

struct Parser {
  const void* part;
  StimulusEntry& entry;
  double timeStep;
  StimTokens tokens;
  struct Label {
    std::string name;
    // Index of the item that follows the label, which need not exist yet.
    int item;
  };
  std::vector<Label> labels;
  std::vector<int> open;  // REPEAT items not yet closed

  MessageId Fail(MessageId id, const char* text = nullptr) {
    if (text) ReportMessage("NE", part, id, text);
    else ReportMessage("NE", part, id);
    return kMsgAlreadyReported;
  }

  int NextItem() const { return static_cast<int>(entry.items.size()); }

  // The value check and expansion of a value token into the item.
  MessageId StoreValue(StimulusItem& item, const std::string& token) {
    return StoreStimValue(part, entry, item, token);
  }

  // "n TIMES": the count is the token's leading integer.
  MessageId RepeatCount(const std::string& token, int& count) {
    count = std::atoi(token.c_str());
    std::string word;
    if (!tokens.Next(word, false) || word != "TIMES") return Fail(kMsgMissingTimes);
    return 0;
  }

  // A time token ("+" alone takes the next token) in seconds.
  MessageId ReadTime(const std::string& token, StimulusItem& item) {
    std::string number = token;
    if (token[0] == '+') {
      item.flags |= kStimRelative;
      number = token.substr(1);
      if (number.empty() && !tokens.Next(number, true)) return Fail(kMsgMissingTime);
    } else {
      item.flags |= kStimAbsolute;
    }
    // A trailing C counts in units of timeStep: with a timeStep of 2e-8, 5C is 1e-7 seconds.
    const bool cycles = !number.empty() && (number.back() == 'C' || number.back() == 'c');
    MessageId error = 0;
    // The temporary from substr lives until the end of this full expression, so its c_str must not
    // be stored for later use.
    double value = EvaluateNumberText(cycles ? number.substr(0, number.size() - 1).c_str() : number.c_str(), &error);
    if (error) return Fail(error, number.c_str());
    if (cycles) {
      // timeStep stays 0 when no time step text was given, and the negated test also refuses a
      // NaN.
      if (!(timeStep > 0)) return Fail(kMsgTimeStepPositive);
      value *= timeStep;
    }
    item.time = value;
    return 0;
  }

  // The action after a time; `split` tells whether the next command's first token may be
  // split at '='.
  MessageId Action(StimulusItem& item, bool& split) {
    std::string word;
    if (!tokens.Next(word, false)) return Fail(kMsgExpectingAction);
    if (word == "GOTO") {
      std::string name;
      if (!tokens.Next(name, false)) return Fail(kMsgNoLabel);
      int target = -1;
      // Only labels already read are known, so jumps go backwards. With a repeated name the last
      // one wins, as the loop does not stop at a match.
      for (const Label& l : labels)
        if (l.name == name) target = l.item;
      if (target < 0) return Fail(kMsgNoLabel);
      // The GOTO itself will be stored at NextItem(), so an equal target would make it jump to
      // itself.
      if (target == NextItem()) return Fail(kMsgEmptyLoop);
      item.flags |= kStimGoto;
      item.target = target;
      std::string next;
      if (!tokens.Next(next, false)) return Fail(kMsgIllegalGoto);
      if (next == "UNTIL") {
        std::string compare;
        tokens.Next(compare, false);
        if (compare == "GT") item.flags |= kStimUntilGt;
        else if (compare == "GE") item.flags |= kStimUntilGe;
        else if (compare == "LT") item.flags |= kStimUntilLt;
        else if (compare == "LE") item.flags |= kStimUntilLe;
        else return Fail(kMsgUntilCompare);
        std::string value;
        if (!tokens.Next(value, false)) return Fail(kMsgInvalidValue, "");
        split = true;
        return StoreValue(item, value);
      }
      if (!StartsCount(next)) return Fail(kMsgIllegalGoto);
      split = false;
      return RepeatCount(next, item.repeatCount);
    }
    if (word == "INCR" || word == "DECR") {
      item.flags |= word == "INCR" ? kStimIncr : kStimDecr;
      std::string by;
      if (!tokens.Next(by, false) || by != "BY") return Fail(kMsgMissingBy);
      std::string value;
      if (!tokens.Next(value, false)) return Fail(kMsgInvalidValue, "");
      split = true;
      return StoreValue(item, value);
    }
    if (!StartsValue(word)) return Fail(kMsgUnknownStimCommand, word.c_str());
    split = true;
    return StoreValue(item, word);
  }

  MessageId Run() {
    std::string token;
    // Tells whether the first token of the next command may be split at '='. That holds at the
    // start and after a command that stored a value, but not after LABEL, REPEAT, ENDREPEAT or a
    // counted GOTO.
    bool split = true;
    while (tokens.Next(token, split)) {
      if (token == "LABEL") {
        // Labels are refused inside an open REPEAT, so no GOTO can land in the middle of a block.
        if (!open.empty()) return Fail(kMsgLabelInRepeat);
        std::string name;
        if (!tokens.Next(name, true)) return Fail(kMsgMissingLabel);
        if (static_cast<int>(labels.size()) >= kMaxLabels) return Fail(kMsgTooManyLabels);
        labels.push_back({name, NextItem()});
        split = false;
      } else if (token == "REPEAT") {
        std::string count;
        if (!tokens.Next(count, false)) return Fail(kMsgRepeatCount);
        StimulusItem item;
        item.flags = kStimRepeat;
        if (count == "FOREVER") {
          item.repeatCount = -1;
        } else {
          if (!StartsCount(count)) return Fail(kMsgIllegalRepeat);
          if (MessageId r = RepeatCount(count, item.repeatCount)) return r;
        }
        if (static_cast<int>(open.size()) >= kMaxRepeatDepth) return Fail(kMsgRepeatDepth);
        // The index is taken before the item is added, so it names the REPEAT itself, whose target
        // is filled in at ENDREPEAT.
        open.push_back(NextItem());
        entry.items.push_back(item);
        split = false;
      } else if (token == "ENDREPEAT") {
        if (open.empty()) return Fail(kMsgEndRepeatAlone);
        StimulusItem item;
        item.flags = kStimEndRepeat;
        item.target = open.back();
        // NextItem() is still the index of this ENDREPEAT, so this must run before the push_back.
        // For a REPEAT at item 1 and its ENDREPEAT at item 3 the targets become 3 and 1, and the
        // scheduler leaves the loop at item 4.
        entry.items[static_cast<std::size_t>(open.back())].target = NextItem();
        open.pop_back();
        entry.items.push_back(item);
        split = false;
      } else if (token[0] == '+' || std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '{' ||
                 token[0] == '.') {
        StimulusItem item;
        if (MessageId r = ReadTime(token, item)) return r;
        if (MessageId r = Action(item, split)) return r;
        entry.items.push_back(item);
      } else {
        return Fail(kMsgUnknownStimCommand, token.c_str());
      }
    }
    if (!open.empty()) return Fail(kMsgRepeatOpen);
    return 0;
  }
};

}  // namespace

// RND becomes one '?' per format digit, and each character is then checked against the digit at
// its position. The item is changed only after the check, and what it keeps is the expanded form,
// one character per bit.
MessageId StoreStimValue(const void* part, const StimulusEntry& entry, StimulusItem& item, const std::string& token) {
  std::string text = token;
  if (text == "RND") text.assign(entry.formatText.size(), '?');
  bool valid = text.size() == entry.formatText.size();
  for (std::size_t i = 0; valid && i < text.size(); ++i)
    valid = std::string(AllowedCharacters(entry.formatText[i])).find(text[i]) != std::string::npos;
  if (!valid) {
    ReportMessage("NE", part, kMsgInvalidValue, token.c_str());
    return kMsgAlreadyReported;
  }
  item.value = ExpandStimValue(entry.formatText, text);
  item.hasValue = true;
  return 0;
}

// "134" gives 8. An empty format gives 0, which ParseStimCommands refuses beforehand, and any
// other character gives -1.
int FormatBitCount(const std::string& format) {
  int sum = 0;
  for (char c : format) {
    if (c != '1' && c != '3' && c != '4') return -1;
    sum += c - '0';
  }
  return sum;
}

// Format "14" with "1A" gives "11010". A character that is no digit is repeated for each bit, so a
// hex X becomes "XXXX" and a hex '?' becomes four bits that are resolved one by one.
std::string ExpandStimValue(const std::string& format, const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < format.size() && i < value.size(); ++i) {
    const int bits = format[i] - '0';
    const char c = value[i];
    if (bits == 1) {
      out += c;
      continue;
    }
    int digit = -1;
    if (bits == 3 && c >= '0' && c <= '7') digit = c - '0';
    // The mask makes lower case work too: 'a' gives 97 - 65 + 10 = 42, and 42 & 15 is 10.
    if (bits == 4 && IsHexDigit(c)) digit = (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10) & 15;
    for (int b = bits - 1; b >= 0; --b) out += digit < 0 ? c : ((digit >> b) & 1 ? '1' : '0');
  }
  return out;
}

MessageId ParseStimCommands(const void* part, int primitive, const std::string& commandText,
                            const std::string& formatText, const std::string& timeStepText, int pinCount) {
  StimulusTable& table = Stimuli();
  table.entries.emplace_back();
  StimulusEntry& entry = table.entries.back();
  entry.formatText = formatText;
  entry.primitive = primitive;
  entry.part = part;
  double timeStep = 0;
  if (!timeStepText.empty()) {
    MessageId error = 0;
    timeStep = EvaluateNumberText(timeStepText.c_str(), &error);
    if (error) {
      ReportMessage("NE", part, error, timeStepText.c_str());
      return kMsgAlreadyReported;
    }
  }
  auto fail = [&](MessageId id) {
    ReportMessage("NE", part, id);
    return kMsgAlreadyReported;
  };
  if (formatText.empty()) return fail(kMsgMissingFormat);
  const int width = FormatBitCount(formatText);
  if (width < 0) return fail(kMsgFormatDigit);
  if (width > kMaxWidth) return fail(kMsgWidthTooLarge);
  if (width != pinCount) return fail(kMsgStimPinCount);
  entry.width = width;
  // The command form names no signals, so column i simply belongs to pin i.
  for (int i = 0; i < pinCount; ++i) entry.pinColumn.push_back(i);
  Parser parser{part, entry, timeStep, StimTokens(commandText), {}, {}};
  return parser.Run();
}

}  // namespace qv
