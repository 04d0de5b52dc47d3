// Parsers of the LOGIC, PINDELAY and CONSTRAINT statements: the variable table of a
// primitive, the section keywords with their items, and the compiled Boolean and timing
// expressions.
#include <cctype>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/report_message.h"
#include "digital/digital_netlist.h"
#include "digital/digital_records.h"
#include "digital/digital_store.h"
#include "digital/statement_primitives.h"
#include "expr/compiler.h"
#include "expr/logic_items.h"
#include "expr/normalize_text.h"

namespace qv {
namespace {

enum : MessageId {
  kMsgMustSpecifyLogic = 13221, kMsgAssignInput = 13222, kMsgAssignExpression = 13223,
  kMsgNegativeTime = 13261, kMsgExpectingAfterValue = 13225, kMsgIllegalVariable = 13226, kMsgUnknownFormat = 13227,
  kMsgTristateEnable = 13228, kMsgPinDelaySection = 13229, kMsgConstraintSection = 13230,
  kMsgMustBeInput = 13231, kMsgDataRange = 13232, kMsgAssignEnable = 13233, kMsgIllegalTemporary = 13243,
  kMsgIllegalEnable = 13244, kMsgIllegalOutput = 13245, kMsgIllegalNode = 13246, kMsgIllegalDataNode = 13247,
  kMsgIllegalBoolean = 13248, kMsgExpecting = 11902,
};

// One of these modes goes with each expression through CompileLogic to BuildLogicItems.
constexpr int kLogicExpMode = 75, kConstraintMode = 105, kPinDelayMode = 128;
constexpr int kLogicDelayOp = 8;  // DELAY(min, typ, max): this item and the two after it

std::string FormatSeconds(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

struct SectionKeyword {
  const char* keyword;
  int code;
};
// A code becomes the kind of a TimingCheck, so it must agree with the kCheck constants. The order
// matters too: CONSTRAINT searches only the first five rows, which keeps PINDLY: and TRISTATE: out
// of it.
constexpr SectionKeyword kSections[] = {{"BOOLEAN:", 1}, {"SETUP_HOLD:", 2}, {"WIDTH:", 3}, {"FREQ:", 4},
                                        {"GENERAL:", 5},  {"PINDLY:", 6},     {"TRISTATE:", 7}};

// Operator signs such as + and / belong to names here, while '=', ':', ',', braces and parentheses
// do not and so end a token.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("$%*+-/_.", c) != nullptr;
}
// Wider than IsNameChar, since a stored name may also hold brackets, '#' and '!'.
bool IsLegalName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsNameChar(c) && c != '[' && c != ']' && c != '<' && c != '>' && c != '#' && c != '!') return false;
  return true;
}
std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// The statement text with a reading position and the part its messages name.
struct Reader {
  // Both members are references, so the part and its statement must outlive the reader.
  const DigitalPartInput& part;
  const std::string& text;
  std::size_t pos = 0;

  // When this returns false the position is on a character that is not blank. The statement loops
  // depend on that, because MatchSectionKeyword compares exactly at the position.
  bool AtEnd() {
    SkipBlanks();
    return pos >= text.size();
  }
  void SkipBlanks() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  MessageId Fail(MessageId id, const char* a = nullptr, const char* b = nullptr, const char* c = nullptr) {
    // Null arguments become empty strings, so the message is given three strings whatever the
    // caller passed.
    ReportMessage("NE", part.part, id, a ? a : "", b ? b : "", c ? c : "");
    return kMsgAlreadyReported;
  }
  // Mode 4: a run of name characters, or the single next character; mode 2 with blanks.
  std::string Token(bool blanks = false) {
    SkipBlanks();
    const std::size_t start = pos;
    while (pos < text.size() &&
           (IsNameChar(text[pos]) || (blanks && (text[pos] == ' ' || text[pos] == '\t')) ||
            (blanks && (text[pos] == '[' || text[pos] == ']'))))
      ++pos;
    // A character that cannot be in a name is taken alone, so a token is empty only at the end of
    // the text. From SETUPTIME=20ns the tokens are SETUPTIME, '=' and 20ns.
    if (pos == start && pos < text.size()) ++pos;
    return text.substr(start, pos - start);
  }
  std::string Peek() {
    const std::size_t saved = pos;
    std::string t = Token();
    pos = saved;
    return t;
  }
  // "Expecting '%s' but found '%s' after value '%s'." (or without a keyword).
  MessageId Expecting(const char* expected, const char* keyword) {
    // Looks at the next token without consuming it, so the position must be at the offending text
    // when this is called.
    std::string found = Peek();
    if (found.empty()) found = "Nothing";
    if (keyword) return Fail(kMsgExpectingAfterValue, expected, found.c_str(), keyword);
    return Fail(kMsgExpecting, expected, found.c_str());
  }
  // On a mismatch only blanks have been passed, so the caller can still try something else or
  // report the token found.
  bool Accept(char c) {
    SkipBlanks();
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // "=" then "{" ... "}": the text between the braces.
  MessageId Braced(const char* keyword, std::string& out) {
    if (!Accept('=')) return Expecting("=", keyword);
    if (!Accept('{')) return Expecting("{", keyword);
    // The text ends at the first closing brace, so an expression cannot itself contain braces.
    const std::size_t close = text.find('}', pos);
    if (close == std::string::npos) return Expecting("}", keyword);
    out = text.substr(pos, close - pos);
    pos = close + 1;
    return 0;
  }
  // "=" then a number with scale suffixes.
  MessageId Real(const char* keyword, double& value) {
    if (!Accept('=')) return Expecting("=", keyword);
    SkipBlanks();
    const std::size_t start = pos;
    // Letters and signs are taken along with the digits, so that a scale suffix or an exponent, as
    // in 20ns or 1.5e-9, reaches ParseNumber in one piece.
    while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '.' ||
                                 text[pos] == '+' || text[pos] == '-'))
      ++pos;
    if (pos == start) return Expecting("value", keyword);
    int error = 0;
    value = ParseNumber(text.substr(start, pos - start).c_str(), &error);
    if (error) {
      // Steps back so that the message quotes the value that could not be read.
      pos = start;
      return Expecting("value", keyword);
    }
    return 0;
  }
  // "=" then a time: a number that is not negative (a negative time would run as 0).
  MessageId Time(const char* keyword, double& value) {
    // Saved before the '=' is read, so that a refused time can be quoted as it was written: from
    // "= -5ns" the message gets "-5ns".
    const std::size_t start = pos;
    if (MessageId r = Real(keyword, value)) return r;
    if (value >= 0) return 0;
    std::string written = text.substr(start, pos - start);
    const std::size_t equals = written.find('=');
    if (equals != std::string::npos) written = Trim(written.substr(equals + 1));
    return Fail(kMsgNegativeTime, keyword, written.c_str());
  }
  MessageId Integer(const char* keyword, int& value) {
    double v = 0;
    if (MessageId r = Real(keyword, v)) return r;
    value = ClampToInt(v);
    return 0;
  }
};

// A name's index in the table: searching without case, an output or temporary match at
// once, an input only when nothing else matches; otherwise appended in upper case.
int AddOrFindName(NameTable& t, const std::string& raw, int kind, bool search, MessageId illegal, Reader& reader) {
  const std::string name = Upper(Trim(raw));
  if (!IsLegalName(name)) {
    reader.Fail(illegal, name.c_str());
    return -1;
  }
  if (search) {
    int input = -1;
    for (int i = 0; i < t.Count(); ++i) {
      if (t.names[static_cast<std::size_t>(i)] != name) continue;
      // Where an input and an output share a name, the output is returned even though the input
      // comes first in the table.
      if (t.kinds[static_cast<std::size_t>(i)] != kNameInput) return i;
      if (input < 0) input = i;
    }
    if (input >= 0) return input;
  }
  // The three lists grow together, because one index serves the name, its kind and its value.
  t.names.push_back(name);
  t.kinds.push_back(kind);
  t.values.push_back(0);
  return t.Count() - 1;
}

MessageId SeedPinNames(NameTable& t, int inputCount, Reader& reader) {
  // Fills the table in pin order without searching. In the new table of a record a pin's variable
  // index is therefore its position in the pin list, and inputs take 0 to inputCount - 1. The
  // enable check in BuildPinDelay relies on this.
  const auto& names = reader.part.pinNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = Upper(names[i]);
    if (!IsLegalName(name)) return reader.Fail(kMsgIllegalVariable, name.c_str());
    t.names.push_back(name);
    t.kinds.push_back(static_cast<int>(i) < inputCount ? kNameInput : kNameOutput);
    t.values.push_back(0);
  }
  return 0;
}

// The length of the section keyword at the position (0 when none), and its code.
std::size_t MatchSectionKeyword(const std::string& text, std::size_t pos, int rows, int& code) {
  for (int i = 0; i < rows; ++i) {
    const std::size_t n = std::strlen(kSections[i].keyword);
    // The colon is part of the keyword and the case must match, so a variable named WIDTH is not
    // taken for the section WIDTH:.
    if (text.compare(pos, n, kSections[i].keyword) == 0) {
      code = kSections[i].code;
      return n;
    }
  }
  return 0;
}

// Compiles an expression over the variables into logic items.
MessageId CompileLogic(const std::string& expression, const NameTable& t, int mode, Reader& reader,
                       std::vector<LogicItem>& items) {
  LocalNameTable locals;
  // The compiler gets a copy of the names known so far, so a temporary can be used only in
  // expressions compiled after it has entered the table.
  locals.count = t.Count();
  locals.names = t.names;
  // A variable is both a digital value (0x40) and a pin (0x1, what CHANGED takes).
  locals.classes.assign(static_cast<std::size_t>(t.Count()), 0x41);
  std::string text = expression;
  NormalizeExpressionText(text);
  CompiledExpression compiled;
  CompileContext context;
  InitCompileContext(context, text, &compiled, 0x01, mode == kPinDelayMode ? 0xE0 : 0x60);
  context.locals = &locals;
  context.part = reader.part.part;
  context.partName = reader.part.name;
  // A code that was already reported passes through unchanged; any other is reported here once,
  // for this part.
  if (MessageId r = CompileExpression(context)) return r == kMsgAlreadyReported ? r : reader.Fail(r);
  return BuildLogicItems(items, compiled, mode);
}

MessageId ReadMessage(Reader& r, TimingCheck& check) {
  if (!r.Accept('=')) return r.Expecting("=", "MESSAGE");
  if (!r.Accept('"')) return r.Expecting("\"", "MESSAGE");
  // The message runs to the next quote, so it cannot contain one; its case and blanks are kept.
  const std::size_t close = r.text.find('"', r.pos);
  if (close == std::string::npos) return r.Expecting("\"", "MESSAGE");
  check.message = r.text.substr(r.pos, close - r.pos);
  r.pos = close + 1;
  return 0;
}

// An input variable after "=" (NODE, CLOCK); 13246 or 13231 on failure.
MessageId InputAssignment(Reader& r, NameTable& t, const char* keyword, int& variable) {
  if (!r.Accept('=')) return r.Expecting("=", keyword);
  const std::string name = r.Token();
  if (name.empty() || !IsNameChar(name[0])) return r.Fail(kMsgIllegalNode);
  // An unknown name is added as a temporary, so the kind test below refuses it just as it refuses
  // an output.
  variable = AddOrFindName(t, name, kNameTemporary, true, kMsgIllegalNode, r);
  if (variable < 0) return kMsgAlreadyReported;
  if (t.kinds[static_cast<std::size_t>(variable)] != kNameInput) return r.Fail(kMsgMustBeInput, name.c_str());
  return 0;
}

// One item of a check section (CONSTRAINT and the checks of PINDLY).
MessageId ParseCheckItem(Reader& r, NameTable& t, TimingCheck& c, const std::string& key, int mode) {
  // WHEN, MESSAGE and ERRORLIMIT are accepted in any check section and so are tried first. The
  // remaining keys depend on the kind of check, and one that fits nowhere ends at the
  // unknown-format message.
  if (key == "WHEN") {
    std::string e;
    if (MessageId m = r.Braced("WHEN", e)) return m;
    return CompileLogic(e, t, mode, r, c.program);
  }
  if (key == "MESSAGE") return ReadMessage(r, c);
  if (key == "ERRORLIMIT") {
    if (MessageId m = r.Integer("ERRORLIMIT", c.errorLimit)) return m;
    // A limit of 0 means no limit and is stored as the largest int.
    if (c.errorLimit == 0) c.errorLimit = INT_MAX;
    return 0;
  }
  switch (c.kind) {
    case kCheckBoolean: {
      std::string e;
      if (MessageId m = r.Braced(key.c_str(), e)) return m;
      // The key itself names the variable assigned here. The expression is compiled into a local
      // list and before the name is looked up, so a new name is not visible in its own expression
      // and a refused one leaves the check's program alone.
      std::vector<LogicItem> items;
      if (MessageId m = CompileLogic(e, t, mode, r, items)) return m;
      const int v = AddOrFindName(t, key, kNameTemporary, true, kMsgIllegalBoolean, r);
      if (v < 0) return kMsgAlreadyReported;
      if (t.kinds[static_cast<std::size_t>(v)] == kNameInput) return r.Fail(kMsgAssignInput, key.c_str());
      c.program = std::move(items);
      c.node = v;
      return 0;
    }
    case kCheckSetupHold: {
      if (key == "CLOCK") {
        const std::string edge = r.Token();
        if (edge != "LH" && edge != "HL") {
          // Goes back to the start of the token, so that the message shows what stood in place of
          // LH or HL.
          r.pos -= edge.size();
          return r.Expecting("LH or HL", "CLOCK");
        }
        // In this kind of check node holds the clock edge, 1 for LH and 0 for HL, and the clock's
        // variable goes into clock. The width and frequency checks keep a variable index in node
        // instead.
        c.node = edge == "LH" ? 1 : 0;
        return InputAssignment(r, t, "CLOCK", c.clock);
      }
      if (key == "DATA") {
        if (!r.Accept('(')) return r.Expecting("(", "DATA");
        const std::string count = r.Token();
        // Text that is not a number reads as 0 and is refused together with zero and negative
        // counts. DATA(3) = D0 D1 D2 needs exactly as many names as the count says.
        const int n = std::atoi(count.c_str());
        if (n <= 0) return r.Fail(kMsgDataRange, count.c_str());
        if (!r.Accept(')')) return r.Expecting(")", "DATA");
        if (!r.Accept('=')) return r.Expecting("=", "DATA");
        for (int i = 0; i < n; ++i) {
          if (r.AtEnd()) return r.Expecting("values", "DATA");
          const std::string name = r.Token();
          // The first character can be read because AtEnd has just ruled out an empty token.
          if (!IsNameChar(name[0])) return r.Fail(kMsgIllegalDataNode);
          const int v = AddOrFindName(t, name, kNameTemporary, true, kMsgIllegalDataNode, r);
          if (v < 0) return kMsgAlreadyReported;
          if (t.kinds[static_cast<std::size_t>(v)] != kNameInput) return r.Fail(kMsgMustBeInput, name.c_str());
          TimingCheck::Data data;
          data.variable = v;
          c.data.push_back(data);
        }
        return 0;
      }
      // The position of a key in this list is its index in the check's times, so the order must
      // match the one their readers use.
      static const char* const kTimes[] = {"SETUPTIME",   "SETUPTIME_HI",   "SETUPTIME_LO",
                                           "HOLDTIME",    "HOLDTIME_HI",    "HOLDTIME_LO",
                                           "RELEASETIME", "RELEASETIME_LH", "RELEASETIME_HL"};
      for (int i = 0; i < kSetupHoldTimeCount; ++i)
        if (key == kTimes[i]) return r.Time(kTimes[i], c.times[i].seconds);
      break;
    }
    case kCheckWidth:
      if (key == "NODE") return InputAssignment(r, t, "NODE", c.node);
      if (key == "MIN_HI") return r.Time("MIN_HI", c.minHigh.seconds);
      if (key == "MIN_LO") return r.Time("MIN_LO", c.minLow.seconds);
      break;
    case kCheckFrequency:
      if (key == "NODE") return InputAssignment(r, t, "NODE", c.node);
      if (key == "MINFREQ") {
        if (MessageId m = r.Time("MINFREQ", c.minFreq)) return m;
        // The lowest frequency gives the longest period: 1 MHz allows at most 1 microsecond. A
        // frequency of 0 leaves the period at its initial value, which also avoids dividing by
        // zero.
        if (c.minFreq > 0) c.longestPeriod.seconds = 1 / c.minFreq;
        return 0;
      }
      if (key == "MAXFREQ") {
        if (MessageId m = r.Time("MAXFREQ", c.maxFreq)) return m;
        if (c.maxFreq > 0) c.shortestPeriod.seconds = 1 / c.maxFreq;
        return 0;
      }
      break;
    default:
      break;
  }
  return r.Fail(kMsgUnknownFormat, key.c_str());
}

TimingCheck NewCheck(int kind) {
  TimingCheck c;
  c.kind = kind;
  // Starts from the run's option; an ERRORLIMIT item may replace it later.
  c.errorLimit = DigitalRun().options.DIGERRDEFAULT;
  return c;
}

}  // namespace

MessageId BuildConstraint(int primitive, const DigitalPartInput& part) {
  DigitalStore& d = Digital();
  auto record = std::make_unique<ConstraintRecord>();
  ConstraintRecord& rec = *record;
  // Taken before the record is added, so the size is the index the record is about to get. The
  // record itself stays on the heap, so the reference to it remains valid after the pointer is
  // moved into the store.
  d.prim[primitive].privateIndex = static_cast<std::int32_t>(d.constraints.size());
  d.constraints.push_back(std::move(record));
  rec.primitive = primitive;
  rec.inputCount = part.inputCount;
  Reader r{part, part.statement};
  if (MessageId m = SeedPinNames(rec.names, rec.inputCount, r)) return m;
  rec.history.assign(static_cast<std::size_t>(rec.inputCount), PinHistory{});
  TimingCheck* current = nullptr;
  while (!r.AtEnd()) {
    int code = 0;
    if (const std::size_t n = MatchSectionKeyword(r.text, r.pos, 5, code)) {
      rec.checks.push_back(NewCheck(code));
      // Set again after each push_back, because growing the list may move the checks and leave the
      // old pointer dangling.
      current = &rec.checks.back();
      r.pos += n;
      continue;
    }
    // Items belong to the section opened last, so one that comes before any section keyword is
    // refused.
    if (!current) return r.Fail(kMsgConstraintSection);
    const std::string key = r.Token();
    if (MessageId m = ParseCheckItem(r, rec.names, *current, key, kConstraintMode)) return m;
  }
  return 0;
}

MessageId BuildLogicExpression(int primitive, const DigitalPartInput& part) {
  DigitalStore& d = Digital();
  auto record = std::make_unique<LogicExpressionRecord>();
  LogicExpressionRecord& rec = *record;
  d.prim[primitive].privateIndex = static_cast<std::int32_t>(d.logicExpressions.size());
  d.logicExpressions.push_back(std::move(record));
  rec.primitive = primitive;
  rec.inputCount = part.inputCount;
  Reader r{part, part.statement};
  if (MessageId m = SeedPinNames(rec.names, rec.inputCount, r)) return m;
  // The keyword must be the very first six characters; leading blanks are not skipped.
  if (part.statement.compare(0, 6, "LOGIC:") != 0) return r.Fail(kMsgMustSpecifyLogic);
  r.pos = 6;
  while (!r.AtEnd()) {
    const std::string name = r.Token();
    std::string e;
    if (MessageId m = r.Braced(name.c_str(), e)) return m;
    LogicAssignment a;
    // Compiled before the target is added, so assignments build on earlier ones: in T = { A } Y =
    // { T } the name T is a temporary by the time the second expression is compiled.
    if (MessageId m = CompileLogic(e, rec.names, kLogicExpMode, r, a.program)) return m;
    a.variable = AddOrFindName(rec.names, name, kNameTemporary, true, kMsgIllegalTemporary, r);
    if (a.variable < 0) return kMsgAlreadyReported;
    if (rec.names.kinds[static_cast<std::size_t>(a.variable)] == kNameInput)
      return r.Fail(kMsgAssignInput, Trim(name).c_str());
    rec.assignments.push_back(std::move(a));
  }
  return 0;
}

MessageId BuildPinDelay(int primitive, const DigitalPartInput& part) {
  DigitalStore& d = Digital();
  auto record = std::make_unique<PinDelayRecord>();
  PinDelayRecord& rec = *record;
  d.prim[primitive].privateIndex = static_cast<std::int32_t>(d.pinDelays.size());
  d.pinDelays.push_back(std::move(record));
  rec.primitive = primitive;
  int enables = 0, references = 0, paths = 0;
  for (char kind : part.pinKinds) {
    enables += kind == 'e';
    references += kind == 'r';
    paths += kind == 'o';
  }
  rec.pathCount = paths;
  // Whatever is not an output counts as an input here, enables and references included.
  rec.inputCount = static_cast<int>(part.pins.size()) - paths;
  Reader r{part, part.statement};
  if (MessageId m = SeedPinNames(rec.names, rec.inputCount, r)) return m;
  rec.delays.assign(static_cast<std::size_t>(paths), TickTriple{});
  rec.values.assign(static_cast<std::size_t>(paths), 0);
  rec.lowStrengths.assign(static_cast<std::size_t>(paths), 0);
  rec.highStrengths.assign(static_cast<std::size_t>(paths), 0);
  rec.history.assign(static_cast<std::size_t>(rec.inputCount), PinHistory{});
  // Among the inputs, the enables stand just before the references at the end. With 2 plain
  // inputs, 1 enable and 1 reference the input count is 4 and the only enable has index 2.
  const int firstEnable = rec.inputCount - enables - references;
  // These carry over from item to item: each later assignment under a TRISTATE: header uses its
  // polarity and enable until another header replaces them.
  int kind = 0, polarity = 0, enable = -1;
  while (!r.AtEnd()) {
    int code = 0;
    if (const std::size_t n = MatchSectionKeyword(r.text, r.pos, 7, code)) {
      kind = code;
      r.pos += n;
      if (kind == kCheckTristate) {
        if (r.Token() != "ENABLE") return r.Fail(kMsgTristateEnable);
        r.SkipBlanks();
        // Only letters are read, and the '=' must follow them directly, as in ENABLE LO=OE.
        std::string level;
        while (r.pos < r.text.size() && std::isalpha(static_cast<unsigned char>(r.text[r.pos])))
          level += r.text[r.pos++];
        if (level != "LO" && level != "HI") {
          (void)r.Token();
          return r.Fail(kMsgTristateEnable);
        }
        polarity = level == "HI" ? 1 : 2;
        if (r.pos >= r.text.size() || r.text[r.pos] != '=') return r.Expecting("=", level.c_str());
        ++r.pos;
        const std::string name = r.Token();
        enable = AddOrFindName(rec.names, name, kNameTemporary, true, kMsgIllegalEnable, r);
        if (enable < 0) return kMsgAlreadyReported;
        // Index order makes this range test enough: other pins fall outside it, and an unknown
        // name has just been appended behind all the pins.
        if (enable < firstEnable || enable >= firstEnable + enables) return r.Fail(kMsgAssignEnable, name.c_str());
      }
      continue;
    }
    if (kind == 0) return r.Fail(kMsgPinDelaySection);
    TimingCheck c = NewCheck(kind);
    if (kind == kCheckPinDelay || kind == kCheckTristate) {
      const std::size_t eq = r.text.find('=', r.pos);
      if (eq == std::string::npos) return r.Expecting("=", nullptr);
      const std::string list = r.text.substr(r.pos, eq - r.pos);
      // Left on the '=' because Braced expects to read it. The output names before it are looked
      // up only after the expression has compiled.
      r.pos = eq;
      std::string e;
      if (MessageId m = r.Braced("PINDLY", e)) return m;
      if (MessageId m = CompileLogic(e, rec.names, kPinDelayMode, r, c.program)) return m;
      // A DELAY(min, typ, max) of negative times: -1 leaves a value to the others (not
      // given), any other negative time is refused rather than run as 0.
      for (std::size_t i = 0; i + 2 < c.program.size(); ++i) {
        if (c.program[i].op != kLogicDelayOp) continue;
        for (std::size_t k = i; k < i + 3; ++k) {
          const double v = c.program[k].realOperand;
          if (v < 0 && v != -1.0) return r.Fail(kMsgNegativeTime, "DELAY", FormatSeconds(v).c_str());
        }
        // Together with the loop's own step this passes all three items of the DELAY.
        i += 2;
      }
      std::size_t at = 0;
      while (at < list.size()) {
        while (at < list.size() && std::isspace(static_cast<unsigned char>(list[at]))) ++at;
        std::size_t end = at;
        while (end < list.size() && !std::isspace(static_cast<unsigned char>(list[end]))) ++end;
        if (end > at) {
          const std::string name = list.substr(at, end - at);
          const int v = AddOrFindName(rec.names, name, kNameTemporary, true, kMsgIllegalOutput, r);
          if (v < 0) return kMsgAlreadyReported;
          if (rec.names.kinds[static_cast<std::size_t>(v)] != kNameOutput)
            return r.Fail(kMsgAssignExpression, Upper(name).c_str());
          // Several outputs may share one expression: Y1 Y2 = { ... } gives a single check with
          // two outputs.
          c.outputs.push_back(v);
        }
        at = end;
      }
      if (kind == kCheckTristate) {
        c.enablePolarity = polarity;
        c.enable = enable;
      }
    } else {
      const std::string key = r.Token();
      if (MessageId m = ParseCheckItem(r, rec.names, c, key, kPinDelayMode)) return m;
    }
    // Added only once it has been read completely, so a failing item leaves no partial check in
    // the record.
    rec.checks.push_back(std::move(c));
  }
  return 0;
}

}  // namespace qv
