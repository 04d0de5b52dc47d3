/*
 * Matches a value text against a template and stores the numbers it finds through the caller's
 * pointers. Two cursors move in step: Run takes a template token, compares it with the current
 * value token and moves the value on only when something was consumed. Square brackets enclose
 * optional groups, and angle brackets a section that is started again after a match, so its groups
 * can come in any order. The output index must follow the template, over skipped fields as well,
 * or later numbers would land in the wrong variables.
 */
#include "netlist/expansion/value_template.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_class.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

bool IsIdentStart(char c) { return CharClassTable[static_cast<unsigned char>(c)] & kClassIdentStart; }
bool IsIdentChar(char c) { return CharClassTable[static_cast<unsigned char>(c)] & kClassIdentChar; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The test for zero is needed because strchr would find the terminator of the list.
bool IsSingleToken(char c) { return c && std::strchr(",=()[]<>", c) != nullptr; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperCaseTable[static_cast<unsigned char>(a[i])] != UpperCaseTable[static_cast<unsigned char>(b[i])])
      return false;
  return true;
}

// One cursor over a text: the template or the value text. Tokens are views into the
// text; the cursor keeps its position between calls.
class TemplateCursor {
 public:
  // Tokens are views into this text, so it has to outlive the cursor and the tokens taken from it.
  explicit TemplateCursor(std::string_view text) : text_(text) {}

  // The next token, or an empty view at the end of the text or at a ";" comment.
  std::string_view Next() {
    while (pos_ < text_.size() && IsWhite(text_[pos_])) ++pos_;
    start_ = pos_;
    if (pos_ >= text_.size() || text_[pos_] == ';' || text_[pos_] == '\0') return {};
    const char c = text_[pos_];
    std::size_t end = pos_ + 1;
    if (IsIdentStart(c)) {
      while (end < text_.size() && IsIdentChar(text_[end])) ++end;
    } else if (IsSingleToken(c)) {
      // one character
    } else if (c == '%') {
      if (end < text_.size() && (IsLetter(text_[end]) || text_[end] == '*')) ++end;
    } else {
      // The view need not end with a zero, so the rest is copied for the scanner.
      const std::string rest(text_.substr(pos_));
      const std::size_t length = ScanValueToken(rest.c_str(), 1, nullptr, true, false);
      if (length > 0) {
        end = pos_ + length;
      } else {
        end = pos_;
        while (end < text_.size() && !IsWhite(text_[end]) && !std::strchr(",=()[]<>%", text_[end]))
          ++end;
        if (end == pos_) ++end;
      }
    }
    pos_ = end;
    return text_.substr(start_, end - start_);
  }
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  std::size_t TokenStart() const { return start_; }
  std::size_t Position() const { return pos_; }
  void Seek(std::size_t position) { pos_ = position; }
  std::string_view Rest(std::size_t from) const { return text_.substr(std::min(from, text_.size())); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
};

// "%*" is left out because it passes over a value token and has no output pointer.
bool IsField(std::string_view t) { return t.size() == 2 && t[0] == '%' && t[1] != '*'; }

class TemplateScan {
 public:
  TemplateScan(const CircuitElement* part, std::string_view templ, std::string_view value,
               std::vector<void*> outputs)
      : part_(part), templ_(templ), value_(value), outputs_(std::move(outputs)) {}

  MessageId Run();

 private:
  // The letter decides the type written: 'd' a 32-bit integer, 't' a GivenValue that is also
  // marked as given, other letters a double. The caller's pointer must match. A null pointer drops
  // the number, but the index still moves on to keep fields and pointers paired.
  void Store(char letter, double number) {
    if (out_ < outputs_.size() && outputs_[out_]) {
      void* target = outputs_[out_];
      switch (letter) {
        case 'd': *static_cast<std::int32_t*>(target) = ClampToInt(number); break;
        case 't': {
          auto* given = static_cast<GivenValue*>(target);
          given->value = number;
          given->given = 1;
          break;
        }
        default: *static_cast<double*>(target) = number; break;
      }
    }
    ++out_;
  }
  // Goes back to the "<" itself, which is then read again, and to the output that belongs to the
  // first field after it.
  void Restart() {
    templ_.Seek(restartTemplate_);
    out_ = restartOut_;
  }
  // Consumes template tokens until every group open now is closed.
  void SkipOpenGroups() {
    // Counts on a copy, so callers must set depth_ to 0 afterwards. The closing "]" is consumed
    // here and is not seen by Run.
    int open = depth_;
    while (open > 0) {
      std::string_view t = templ_.Next();
      if (t.empty()) break;
      if (t == "[") ++open;
      else if (t == "]") --open;
      else if (IsField(t)) ++out_;
    }
  }
  MessageId ReportMismatch(std::string_view t, std::string_view v) {
    const std::string a(t), b(v);
    ReportMessage("NE", part_, kMsgExpectingButFound, a.c_str(), b.c_str());
    return kMsgAlreadyReported;
  }
  // The number field at the current value token: expanded, evaluated and stored.
  // Returns 0, 15055, or -1 when the number expanded to the word OFF.
  MessageId TakeNumber(char letter);

  const CircuitElement* part_;
  TemplateCursor templ_;
  TemplateCursor value_;
  std::vector<void*> outputs_;
  std::size_t out_ = 0;
  std::string_view v_;
  int depth_ = 0;
  // True between "<" and ">", where a finished or absent group leads to a restart instead of
  // moving on.
  bool inAngle_ = false;
  bool storedInGroup_ = false;
  bool keywordMatched_ = false;
  bool separatorMatched_ = false;
  // Restarts since a value token was last consumed. Without this count, a value that no group
  // accepts would send the template round for ever.
  int idleRestarts_ = 0;
  std::size_t restartTemplate_ = 0;
  std::size_t restartOut_ = 0;
};

// Leaves the value cursor in place unless a number is obtained; on success v_ is already the token
// after it when the number is stored.
MessageId TemplateScan::TakeNumber(char letter) {
  const std::size_t start = value_.TokenStart();
  const std::string rest(value_.Rest(start));
  ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  const int scope = circuit ? circuit->ScopeOfPart(part_) : 1;
  // The cursor splits tokens without knowing the part's scope, so the value is measured again from
  // its start with that scope. If the scanner finds nothing, the token's own length is used.
  std::size_t length = ScanValueToken(rest.c_str(), scope, nullptr, true, false);
  if (length == 0) length = v_.size();
  const std::string number = rest.substr(0, length);
  std::string expanded = number;
  if (circuit) {
    MessageId result =
        ExpandAttribute(circuit->expander, expanded, scope, number, false, kExpandParentheses);
    if (result) {
      // An error that has been shown already is only passed on, so the user does not see it twice.
      if (result != kMsgAlreadyReported) ReportMessage("NE", part_, result);
      return kMsgAlreadyReported;
    }
  }
  if (expanded == "OFF") return -1;
  MessageId error = 0;
  const double x = EvaluateNumberText(expanded.c_str(), &error);
  if (error) {
    ReportMessage("NE", part_, error);
    return kMsgAlreadyReported;
  }
  value_.Seek(start + length);
  v_ = value_.Next();
  storedInGroup_ = true;
  idleRestarts_ = 0;
  Store(letter, x);
  separatorMatched_ = false;
  return kMsgOk;
}

// With template "%f [IC=%f]" and value "10 IC=5", the first field takes 10, IC matches the
// keyword, "=" matches the separator and the second field takes 5. With the value "10" alone, the
// loop ends at "[" and the group is skipped at the end.
MessageId TemplateScan::Run() {
  std::string_view t = templ_.Next();
  v_ = value_.Next();
  char previous = '\0';
  while (!t.empty() && !v_.empty() && idleRestarts_ <= 2) {
    bool advance = true;
    if (t == "<") {
      inAngle_ = true;
      restartTemplate_ = templ_.TokenStart();
      restartOut_ = out_;
    } else if (t == ">") {
      inAngle_ = false;
    } else if (t == "[") {
      ++depth_;
      storedInGroup_ = false;
    } else if (t == "]") {
      --depth_;
      // A group that took a number sends the template back to "<" for the next one; TakeNumber
      // clears the idle count again if that one yields a number.
      if (storedInGroup_ && inAngle_ && depth_ == 0) {
        Restart();
        ++idleRestarts_;
      }
    } else if (t == "%*") {
      v_ = value_.Next();
      idleRestarts_ = 0;
    } else if (IsField(t)) {
      // A token starting with a letter is taken for a keyword unless a separator was just matched.
      // So in "IC=X" the X is evaluated as a value, while a bare X leaves the field unfilled.
      if (!separatorMatched_ && IsLetter(v_[0])) {
        ++out_;  // the field is not taken
        if (storedInGroup_ && depth_ > 0) {
          SkipOpenGroups();
          depth_ = 0;
        }
      } else {
        MessageId result = TakeNumber(t[1]);
        if (result == -1) {
          // The number is the word OFF: pass the field over as a word.
          separatorMatched_ = false;
          idleRestarts_ = 0;
          advance = false;
        } else if (result) {
          return result;
        }
      }
    } else if (t == "," || t == "=") {
      // Before a keyword has matched, a separator in the template is passed over without looking
      // at the value.
      if (keywordMatched_) {
        if (v_[0] == t[0]) {
          separatorMatched_ = true;
          v_ = value_.Next();
          idleRestarts_ = 0;
        } else if (previous == '[') {
          keywordMatched_ = false;
          // The group's leading separator is absent here. Within angle brackets the section starts
          // over, so the value token can be tried against the earlier groups.
          if (inAngle_) {
            Restart();
            ++idleRestarts_;
            depth_ = 0;
            storedInGroup_ = false;
          } else if (storedInGroup_ && depth_ > 0) {
            SkipOpenGroups();
            depth_ = 0;
          }
        } else {
          return ReportMismatch(t, v_);
        }
      }
    } else if (EqualNoCase(t, v_)) {
      // A field directly after a keyword, as in "OFF%d", makes it a flag: the word alone stores 1.
      // It is written as an integer whatever the field's letter, so the pointer must be to a
      // 32-bit integer.
      if (templ_.Peek() == '%') {
        t = templ_.Next();  // the flag's field takes 1
        Store('d', 1.0);
        if (inAngle_) {
          Restart();
          depth_ = 0;
          storedInGroup_ = false;
        }
      }
      keywordMatched_ = true;
      v_ = value_.Next();
      idleRestarts_ = 0;
    } else if (previous == '[') {
      keywordMatched_ = false;
      SkipOpenGroups();
      depth_ = 0;
    } else {
      return ReportMismatch(t, v_);
    }
    if (advance) {
      previous = t[0];
      t = templ_.Next();
    }
  }

  // Left-over value text is reported, but the scan goes on and can still succeed.
  if (!v_.empty()) {
    const std::string extra(v_);
    ReportMessage("NE", part_, kMsgExtraTextWarning, extra.c_str());
  }
  // The value may have ended inside the angle brackets or right before them; either way the rest
  // of that section is optional.
  if (inAngle_ || t == "<") {
    while (!t.empty() && t != ">") t = templ_.Next();
    if (!t.empty()) t = templ_.Next();
  } else {
    for (;;) {
      if (t == "[") {
        depth_ = 1;
        SkipOpenGroups();
        t = templ_.Next();
      } else if (t == "]") {
        t = templ_.Next();
      } else {
        break;
      }
    }
  }
  // What remains after the optional parts is required: template "%f %f" with the value "10" fails
  // here on the second field.
  if (!t.empty()) {
    const std::string required(t);
    ReportMessage("NE", part_, kMsgExpecting, required.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

}  // namespace

MessageId ScanValueTemplate(const CircuitElement* part, const char* templateText,
                            const char* valueText, ...) {
  // Without a value the outputs stay untouched, so defaults set by the caller beforehand remain in
  // force.
  if (!valueText || !*valueText || !templateText) return kMsgOk;
  // One output pointer per field of the template, collected up front so that restarts
  // can move the output cursor back.
  std::vector<void*> outputs;
  va_list args;
  va_start(args, valueText);
  for (const char* p = templateText; *p; ++p) {
    // Must count fields just as the template cursor does, flag fields included. The caller passes
    // one object pointer for each, in template order; a wrong number of arguments cannot be
    // detected here.
    if (p[0] == '%' && p[1] && p[1] != '*' && IsLetter(p[1])) outputs.push_back(va_arg(args, void*));
  }
  va_end(args);
  TemplateScan scan(part, templateText, valueText, std::move(outputs));
  return scan.Run();
}

}  // namespace qv
