/*
 * Compiles expression text into the postfix tokens of a CompiledExpression. CompileExpression lets
 * the Parser turn the text into infix items, then rewrites conditionals, adds hidden state cells,
 * checks the operands, orders the items, folds constants and finishes waveform columns; the first
 * error ends the chain. The parser keeps a stack of open calls, whose class masks decide what the
 * current argument may hold. Arguments that need their own token list go through CompileExpression
 * again, each nesting depth using its own global item table. Errors go through ReportCompileError,
 * which shows or stores them according to the context.
 */
#include "expr/compiler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/floating_point_scope.h"
#include "core/last_error.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "expr/constant_folding.h"
#include "expr/derivative.h"
#include "expr/device_operands.h"
#include "expr/expr_math.h"
#include "expr/normalize_text.h"
#include "expr/plot_curves.h"
#include "expr/run_data.h"
#include "expr/symbol_table.h"
#include "core/analysis_kind.h"

namespace qv {

namespace {

constexpr int kMaxCompileDepth = 4;
constexpr int kMaxFunctionLevels = 19;

// A nested compilation starts while the outer parser is still filling its table, so each depth has
// its own; with a single table the inner call would clear the outer items. g_compileDepth picks
// the table, and a fifth level is refused with 10409. Both are plain globals, so only one thread
// may compile at a time.
std::vector<InfixItem> g_scratchTables[kMaxCompileDepth];
int g_compileDepth = 0;
// RunAxisStart hands out the address of this cell when no analysis of kind 0 to 2 is current, so
// compiled tokens have a place to read a start of 0 from.
double g_zeroAxisStart = 0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.'; }
// strchr also finds the terminating zero, so without the second test a zero character would pass
// as an operator.
bool IsOperatorChar(char c) { return std::strchr("&*+-/^|~", c) != nullptr && c != 0; }
bool IsComparisonChar(char c) { return c != 0 && std::strchr("!<=>", c) != nullptr; }

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One open function call while parsing.
struct FunctionLevel {
  // The class mask for the argument being read. OnComma may change it from one argument to the
  // next, and FindRow takes only table rows that share a bit with it.
  std::uint32_t accepted = 0;
  int opcode = 0;
  const SymbolEntry* row = nullptr;
  int args = 0;             // arguments completed (commas seen)
  int parenDepth = 0;       // depth at which its list opened
  int itemIndex = -1;       // index of its item (or -1 when it adds none)
  int firstArgItem = -1;    // first item of the current argument
  int indexNameCount = 0;   // SERIES/PROD: index names before the call
  std::string name;
};

class Parser {
 public:
  Parser(CompileWork& work) : work_(work), ctx_(*work.context), items_(*work.items) {}

  MessageId Run();

 private:
  MessageId Error(MessageId id, const std::string& a1 = {}, const std::string& a2 = {},
                  const std::string& a3 = {}, const std::string& a4 = {}) {
    return ReportCompileError(ctx_, id, a1, a2, a3, a4);
  }
  // The returned reference points into the item vector and is good only until the next item is
  // added; finish filling one item before adding another.
  InfixItem& Add(int code, int precedence, std::string text, int generated = 0) {
    items_.emplace_back();
    InfixItem& item = items_.back();
    item.code = code;
    item.precedence = precedence;
    item.text = std::move(text);
    item.generated = static_cast<std::int16_t>(generated);
    return item;
  }
  InfixItem& AddNumber(double value, std::string text, int generated = 0) {
    InfixItem& item = Add(kOpNumber, 15, std::move(text), generated);
    item.cell[0] = value;
    return item;
  }
  InfixItem& AddPointer(int code, void* pointer, std::string text, int generated = 0) {
    InfixItem& item = Add(code, 15, std::move(text), generated);
    item.pointer = pointer;
    return item;
  }
  void AddSeparator(int generated = 0) { Add(kOpSeparator, -1, ",", generated); }

  // Level 0 stands for the text outside any call, so levelCount_ starts at 1 and is above 1
  // exactly while a call is open.
  FunctionLevel& Level() { return levels_[levelCount_ - 1]; }
  bool InFunction() const { return levelCount_ > 1; }
  // Tells the commas and ")" of the call itself from those of plain parentheses within an
  // argument: in F((A)) the first ")" is one level too deep and only adds an item.
  bool AtFunctionParen() const { return InFunction() && parenDepth_ == levels_[levelCount_ - 1].parenDepth; }

  MessageId NoteClass(std::uint32_t cls);
  MessageId ParseNumber();
  MessageId ParseName();
  bool ResolveModelParameter(std::string& name);
  MessageId AddPerformanceCondition();
  MessageId ParseOperator();
  MessageId OpenFunction(const SymbolEntry& row, const std::string& name);
  MessageId OnComma();
  MessageId OnClose();
  MessageId ApplyCompletionRules(FunctionLevel& level, int argCount);
  MessageId ParseDeviceCall(const SymbolEntry& row, const std::string& name);
  MessageId ParseDigitalNode(const std::string& name);
  MessageId CompileArgument(CompiledExpression& target, std::uint32_t classes,
                            std::string* argText);
  MessageId ExpandEnergyTotal(const SymbolEntry& row);
  const SymbolEntry* FindRow(const std::string& name, bool parenFollows, MessageId* error,
                             const SymbolEntry** lastRow);
  MessageId CheckRowContext(const SymbolEntry& row, const std::string& name, bool* becameLocal);
  double* RunVariableFor(int opcode) const;
  bool CaseArgumentIsLast() const;
  // Where the argument starting at `from` ends: at the next comma or ")" of the call,
  // or at the end of the text.
  std::size_t ArgumentEnd(std::size_t from) const;
  // The argument at the current position without its outer blanks; the position moves
  // to the comma or ")" that ends it.
  std::string ReadArgumentText();
  MessageId ParseCompileTimeArguments(const SymbolEntry& row, const std::string& name,
                                      bool addItem);
  MessageId AddCompileTimeValue(int code);
  std::string RunVariableName(int opcode) const;
  bool SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    return pos_ < s_.size();
  }
  char Peek(std::size_t at) const { return at < s_.size() ? s_[at] : '\0'; }
  bool ParenFollows(std::size_t at) const {
    while (at < s_.size() && s_[at] == ' ') ++at;
    return at < s_.size() && s_[at] == '(';
  }

  CompileWork& work_;
  CompileContext& ctx_;
  std::vector<InfixItem>& items_;
  std::string s_;
  std::size_t pos_ = 0;
  // A fixed array, so references to a level stay valid while further calls open. OpenFunction
  // refuses once levelCount_ is 19, which leaves room for 18 open calls beside level 0.
  FunctionLevel levels_[kMaxFunctionLevels + 1];
  int levelCount_ = 1;
  int parenDepth_ = 0;
  // A minus that has been read but not yet added as an item, held back so that ParseNumber can
  // make it part of the number where only a constant is accepted.
  bool pendingMinus_ = false;
  bool stopScan_ = false;
  std::uint32_t noted_ = 0;
  std::size_t nextIndexValue_ = 0;
};

// Collects the value class of the text outside calls. An overlapping class narrows the note: 0x60
// followed by 0x40 leaves 0x40. A class with nothing in common is added and ends the scan: a
// following 0x800 makes 0x840, and Run reports two classes with 10429.
MessageId Parser::NoteClass(std::uint32_t cls) {
  if (InFunction()) return kMsgOk;
  cls &= ctx_.acceptedClasses;
  if (cls == 0) return kMsgOk;
  if (noted_ == 0 || ((cls & noted_) && (noted_ & ~cls))) {
    noted_ = cls;
  } else if (cls & noted_) {
    // already covered
  } else {
    noted_ |= cls;
    stopScan_ = true;
  }
  return kMsgOk;
}

MessageId Parser::Run() {
  CompiledExpression& target = *ctx_.expression;
  s_ = ctx_.text;
  // From here on names, suffixes and node names are compared in upper case, and braces behave
  // exactly like parentheses. Error texts that quote ctx_.text still show the caller's spelling.
  for (char& c : s_) {
    if (c == '{') c = '(';
    else if (c == '}') c = ')';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  std::size_t lead = s_.find_first_not_of(' ');
  s_.erase(0, lead == std::string::npos ? s_.size() : lead);
  // One index-variable cell per SERIES or PROD in the text, reserved once so that the
  // operands pointing at them stay valid.
  std::size_t seriesCount = 0;
  // This counts plain occurrences, so a longer name containing one of the words reserves a cell
  // that is never used. Too many cells do no harm, but growing the vector later would move the
  // cells that operands already point to.
  for (const char* word : {"SERIES", "PROD"}) {
    for (std::size_t at = s_.find(word); at != std::string::npos; at = s_.find(word, at + 1))
      ++seriesCount;
  }
  try {
    target.indexValues.assign(seriesCount, 0.0);
  } catch (const std::bad_alloc&) {
    return Error(kMsgOutOfMemory);
  }
  if (s_.empty()) return Error(10410, ctx_.text);
  if (s_[0] == '+') s_[0] = ' ';

  levels_[0] = FunctionLevel{};
  levels_[0].accepted = ctx_.acceptedClasses;
  while (!stopScan_ && SkipBlanks()) {
    char c = s_[pos_];
    std::uint32_t mask = Level().accepted;
    // After an operand or a ")" an operator is due; anywhere else an operand is. This is what
    // separates a sign from the binary plus and minus below.
    bool expectOperand = items_.empty() || !(items_.back().precedence == 15 ||
                                             items_.back().code == kOpCloseParen);
    // A plus in operand position is dropped and a minus held back. In 2*-3 the minus waits until
    // the 3 is read, and the items become 2, *, unary minus, 3. A second sign while one is pending
    // is not taken here and goes on as an operator.
    if (expectOperand && (c == '+' || c == '-') && (mask & (0x800 | 0x2000 | 0x200000)) &&
        !pendingMinus_) {
      if (c == '-') pendingMinus_ = true;
      ++pos_;
      continue;
    }
    if ((mask & (0x800 | 0x200000)) && (IsDigit(c) || c == '.')) {
      if (MessageId r = ParseNumber()) return r;
      continue;
    }
    // What follows is not a number, so the minus has to become an item now to stand in front of
    // its operand.
    if (pendingMinus_) {
      Add(kOpUnaryMinus, 12, "-");
      pendingMinus_ = false;
    }
    // The second Peek test rejects the end of the text, which strchr would otherwise match. The
    // level is the letter's place in kLetters: '0 gives 0, 'R gives 1, 'F gives 2, '1 gives 3 and
    // 'X gives 4. The closing quote is optional.
    if (c == '\'' && (mask & 0x40) && std::strchr("01FRX", Peek(pos_ + 1)) && Peek(pos_ + 1)) {
      static const char kLetters[] = "0RF1X";
      int level = static_cast<int>(std::strchr(kLetters, Peek(pos_ + 1)) - kLetters);
      InfixItem& item = Add((mask & 0x20) ? kOpTwoStateLevel : kOpDigitalLevel, 15,
                            s_.substr(pos_, 3));
      item.index = level;
      target.usage |= 0x400000;
      pos_ += 2;
      if (pos_ < s_.size() && s_[pos_] == '\'') ++pos_;
      NoteClass(0x60);
      continue;
    }
    if (c == ',' && AtFunctionParen()) {
      if (MessageId r = OnComma()) return r;
      continue;
    }
    if (c == '(') {
      Add(kOpOpenParen, -2, "(");
      ++parenDepth_;
      ++pos_;
      continue;
    }
    if (c == ')') {
      if (AtFunctionParen()) {
        if (MessageId r = OnClose()) return r;
      } else {
        Add(kOpCloseParen, -2, ")");
        --parenDepth_;
        ++pos_;
      }
      continue;
    }
    if (IsNameStart(c)) {
      if (MessageId r = ParseName()) return r;
      continue;
    }
    if (MessageId r = ParseOperator()) return r;
  }
  // A minus at the very end is still added, so that CheckOperandSequence can refuse it instead of
  // its being lost.
  if (pendingMinus_) Add(kOpUnaryMinus, 12, "-");
  items_.emplace_back();  // code 0 ends the table

  // Item renames that keep their parsing rules until here.
  for (InfixItem& item : items_) {
    // ApplyCompletionRules and OnClose need to tell these opcodes apart, but by now their
    // arguments have the shape of a plain SUM or DEL, and those are the codes that the later
    // phases treat as running functions.
    if (item.code == 158 || item.code == 579) {
      item.code = 43;
      item.text = "SUM";
    } else if (item.code == 157 || item.code == 578) {
      item.code = 44;
      item.text = "DEL";
    }
  }
  std::uint32_t noted = noted_;
  // A quoted level notes 0x60, which is one choice and not two; dropping the 2-state bit keeps it
  // from being counted as mixed classes.
  if (noted & 0x40) noted &= ~0x20u;
  target.valueClasses = noted;
  if (__builtin_popcount(noted) > 1) {
    struct ClassName { std::uint32_t bit; const char* name; };
    static const ClassName kNames[] = {{0x20, "2 State"}, {0x40, "5 State"}, {0x80, "PinDly"},
                                       {0x200, "TRN"},    {0x800, "Analog"}, {0x4000, "BIN"},
                                       {0x8000, "OCT"},   {0x10000, "DEC"},  {0x20000, "HEX"},
                                       {0x40000, "DIF[A|D]"}};
    std::string list;
    for (const ClassName& n : kNames) {
      if (noted & n.bit) list += std::string(n.name) + " ";
    }
    return Error(10429, list);
  }
  return kMsgOk;
}

// Finds the extent of the number and checks its form here, but leaves the conversion to strtod or
// the number parser. Handles exponents, scale suffixes with decimals after them, unit letters, a
// held-back minus and a trailing factorial.
MessageId Parser::ParseNumber() {
  std::size_t start = pos_;
  bool illegal = false;
  int points = 0;
  while (pos_ < s_.size() && (IsDigit(s_[pos_]) || s_[pos_] == '.')) {
    if (s_[pos_] == '.') ++points;
    ++pos_;
  }
  if (points > 1) illegal = true;
  std::size_t mantissaEnd = pos_;
  bool hasExponent = false;
  int exponent = 0;
  double factor = 1;
  std::string decimals;
  // An E is an exponent only when digits follow, with or without a sign. 2E alone is an error,
  // while in 2EV the E falls through and is skipped as a unit letter.
  if (pos_ < s_.size() && s_[pos_] == 'E' &&
      (IsDigit(Peek(pos_ + 1)) ||
       ((Peek(pos_ + 1) == '+' || Peek(pos_ + 1) == '-') && IsDigit(Peek(pos_ + 2))))) {
    hasExponent = true;
    ++pos_;
    bool negative = false;
    if (s_[pos_] == '+' || s_[pos_] == '-') negative = s_[pos_++] == '-';
    while (pos_ < s_.size() && IsDigit(s_[pos_])) {
      // The limit stops the sum from overflowing on a long row of digits. The range is checked
      // before the sign is applied, so 1E-300 is refused just as 1E300 is.
      if (exponent < 10000) exponent = exponent * 10 + (s_[pos_] - '0');
      ++pos_;
    }
    if (exponent >= 300) illegal = true;
    if (negative) exponent = -exponent;
  } else if (pos_ < s_.size() && s_[pos_] == 'E' && !IsLetter(Peek(pos_ + 1))) {
    illegal = true;  // an exponent letter without digits
    ++pos_;
  } else if (pos_ < s_.size()) {
    // Scale suffix, then digits after it are decimals (4K7), then unit letters.
    if (s_.compare(pos_, 3, "MEG") == 0) {
      factor = 1e6;
      pos_ += 3;
    } else {
      switch (s_[pos_]) {
        case 'F': factor = 1e-15; break;
        case 'P': factor = 1e-12; break;
        case 'N': factor = 1e-9; break;
        case 'U': factor = 1e-6; break;
        case 'M': factor = 1e-3; break;
        case 'K': factor = 1e3; break;
        case 'G': factor = 1e9; break;
        case 'T': factor = 1e12; break;
        default: break;
      }
      if (factor != 1) ++pos_;
    }
    if (factor != 1) {
      while (pos_ < s_.size() && IsDigit(s_[pos_])) decimals += s_[pos_++];
    }
  }
  // Marks the end before the unit letters. For 5V it equals mantissaEnd and strtod reads the 5;
  // for 4K7 it lies three characters further than the start and beyond the mantissa, so the number
  // parser gets the text.
  std::size_t numberEnd = pos_;
  while (pos_ < s_.size() && (IsLetter(s_[pos_]) || s_[pos_] == '_')) ++pos_;  // units
  std::string text = s_.substr(start, pos_ - start);
  if (illegal) return Error(10404, text, ctx_.text);
  // The number parser reads suffixes (4K7, 1MEG) and skips unit letters; a plain
  // mantissa or exponent form reads as a decimal number.
  double value = (hasExponent || numberEnd == mantissaEnd)
                     ? std::strtod(s_.substr(start, numberEnd - start).c_str(), nullptr)
                     : qv::ParseNumber(text.c_str());
  (void)factor;

  const FunctionLevel& level = Level();
  // Where only constants are accepted the sign goes into the value, so that the argument stays a
  // single item. RNDI(-5) thus holds one number of -5, and the check for a positive interval sees
  // it; a separate minus item would get past that check.
  bool rndiClass = (level.accepted & 0x200000) && !(level.accepted & 0x800);
  if (pendingMinus_) {
    if (rndiClass) {
      value = -value;
      text = "-" + text;
    } else {
      Add(kOpUnaryMinus, 12, "-");
    }
    pendingMinus_ = false;
  }
  // An exclamation mark that starts "!=" is left for the comparison. 3! becomes FACT(3), and since
  // a minus was added before it, -3! is the negative of FACT(3).
  bool factorial = pos_ < s_.size() && s_[pos_] == '!' && Peek(pos_ + 1) != '=';
  if (factorial) {
    ++pos_;
    Add(575, 14, "FACT");
    Add(kOpOpenParen, -2, "(");
  }
  if (InFunction() && level.opcode == 512) {
    InfixItem& item = Add(kOpDelayValue, 15, text);
    item.cell[0] = value;
  } else {
    AddNumber(value, text);
    if (!factorial) NoteClass(0x800);
  }
  if (factorial) {
    Add(kOpCloseParen, -2, ")");
    NoteClass(0x800);
  }
  return kMsgOk;
}

MessageId Parser::ParseOperator() {
  std::size_t start = pos_;
  char c = s_[pos_];
  // Taken as one operator; otherwise the second "*" would be read as an operator without a left
  // operand. Comparison characters are likewise read as a run, and any other character stands
  // alone and fails in the table lookup with 10402.
  if (c == '*' && Peek(pos_ + 1) == '*') {
    pos_ += 2;
  } else if (IsOperatorChar(c)) {
    ++pos_;
  } else if (IsComparisonChar(c)) {
    while (pos_ < s_.size() && IsComparisonChar(s_[pos_])) ++pos_;
  } else {
    ++pos_;
  }
  std::string op = s_.substr(start, pos_ - start);
  MessageId error = 0;
  const SymbolEntry* last = nullptr;
  const SymbolEntry* row = FindRow(op, false, &error, &last);
  if (error) return error;
  if (!row || row->kind != kKindOperator) return Error(10402, op, ctx_.text);
  Add(row->opcode, row->precedence, op);
  ctx_.expression->usage |= row->usage;
  NoteClass(row->valueClass);
  return kMsgOk;
}

// Context rules of a found row; `becameLocal` tells the caller the name was declared as a
// local variable instead.
MessageId Parser::CheckRowContext(const SymbolEntry& row, const std::string& name,
                                  bool* becameLocal) {
  *becameLocal = false;
  std::uint32_t ctx = ctx_.contexts;
  if ((row.contexts & 0x10) && !(ctx & 0x10) && !((row.contexts & 0x20) && (ctx & 0x20)))
    return Error(10425, name);
  if (((row.contexts & ~0x10u) & ctx) == 0) {
    // With only 0x80 or 0x40 among the low context bits, a caller with a value table may use a
    // table name that has no meaning here as a variable of its own.
    std::uint32_t plain = ctx & 0xFF;
    if (plain == 0x80 || plain == 0x40) {
      if (ctx_.locals && ctx_.locals->values) {
        InfixItem item;
        if (DeclareLocalVariable(ctx_, name, item)) {
          items_.push_back(std::move(item));
          *becameLocal = true;
          return kMsgOk;
        }
        return kMsgOk;  // no room: the row is used after all
      }
      return Error(10432, name, ctx_.text);
    }
    int kind = CurrentAnalysis().g_analysisKind;
    if (kind == 0 || kind == 3) return Error(10428, name);
    if (kind == 1) return Error(10426, name);
    if (kind == 2) return Error(10427, name);
    return Error(10432, name, ctx_.text);
  }
  return kMsgOk;
}

// The first row of the name that qualifies; null with *lastRow the last row of that
// name when none does.
const SymbolEntry* Parser::FindRow(const std::string& name, bool parenFollows, MessageId*,
                                   const SymbolEntry** lastRow) {
  *lastRow = nullptr;
  if (name.empty()) return nullptr;
  std::uint32_t mask = Level().accepted;
  bool inCaseLast = InFunction() && Level().opcode == 123 && CaseArgumentIsLast();
  // The first row that passes every test wins, so the order of rows sharing a name matters. Rows
  // with context bit 0x1000 are skipped before *lastRow is set, so a name with only such rows is
  // treated as unknown.
  for (int i = FirstSymbolRowFor(static_cast<unsigned char>(name[0])); i < kSymbolCount; ++i) {
    const SymbolEntry& e = g_symbolTable[i];
    if (name != e.name || (e.contexts & 0x1000)) continue;
    *lastRow = &e;
    bool accepted = (e.valueClass & mask) != 0;
    // In the last argument of CASE only a digital DELAY (the default) may stand.
    if (inCaseLast) accepted = e.opcode == 512 && !accepted;
    if (!accepted) continue;
    // A name may have one row with arguments and another without; whether a "(" follows decides
    // between them. Operators are exempt from this test.
    bool takesArgs = e.minArgs != 0 && e.kind != kKindOperator;
    if (takesArgs != parenFollows && e.kind != kKindOperator) continue;
    bool rowLimits = (e.contexts & 0x10) != 0;
    if (rowLimits && !(ctx_.contexts & 0x10) && !((e.contexts & 0x20) && (ctx_.contexts & 0x20)))
      continue;
    if (((e.contexts & ~0x10u) & ctx_.contexts) == 0) continue;
    if (e.name[0] == 'M' && e.name[1] == 0 && parenFollows) {
      // M of an inductor part is its core magnetisation, M of anything else the magnitude.
      std::size_t at = pos_;
      while (at < s_.size() && s_[at] != '(') ++at;
      ++at;
      while (at < s_.size() && s_[at] == ' ') ++at;
      std::size_t end = at;
      while (end < s_.size() && end - at < 99 && IsNameChar(s_[end])) ++end;
      ExprPart* part = FindFunctionPart(ctx_, s_.substr(at, end - at), 0x4, "M", false, nullptr);
      if (((e.deviceKinds & 0x4) != 0) != (part != nullptr)) continue;
    }
    return &e;
  }
  return nullptr;
}

double* Parser::RunVariableFor(int opcode) const {
  ExprRunVariables& v = RunData().vars;
  // Opcodes 157 and 158 run over time in any analysis, while the others follow the current one.
  // RunVariableName makes the same choice, and both must change together because an item takes its
  // pointer from one and its text from the other.
  if (opcode == 157 || opcode == 158) return &v.time;
  int kind = CurrentAnalysis().g_analysisKind;
  if (kind == 1) return &v.frequency;
  if (kind == 2) return &v.dcInput1;
  return &v.time;
}

std::string Parser::RunVariableName(int opcode) const {
  if (opcode == 157 || opcode == 158) return "T";
  int kind = CurrentAnalysis().g_analysisKind;
  if (kind == 1) return "F";
  if (kind == 2) return "DCINPUT1";
  return "T";
}

// Writes the finished call SUM(total,T,STARTVAR,1) instead of a plain operand. This is the same
// four-argument shape that ApplyCompletionRules gives a SUM with an explicit start, so later
// phases need no special case.
MessageId Parser::ExpandEnergyTotal(const SymbolEntry& row) {
  if (CurrentAnalysis().g_analysisKind < 0) return Error(807, row.name);
  Add(43, 14, "SUM", 1);
  Add(kOpOpenParen, -2, "(", 1);
  AddPointer(kOpComplexPtr, row.target, row.name, 1);
  AddSeparator(1);
  AddPointer(kOpDoublePtr, &RunData().vars.time, "T", 1);
  AddSeparator(1);
  AddPointer(kOpDoublePtr, RunAxisStart(), "STARTVAR", 1);
  AddSeparator(1);
  AddNumber(1, "1", 1);
  Add(kOpCloseParen, -2, ")", 1);
  ctx_.expression->usage |= 0x200000;
  return kMsgOk;
}

// Tries the meanings of a name in a fixed order: index variable, caller's local name, array,
// symbol table, model parameter, new local variable. An earlier meaning hides a later one, so a
// local name shadows a table name without arguments.
MessageId Parser::ParseName() {
  CompiledExpression& target = *ctx_.expression;
  std::size_t start = pos_;
  while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
  std::string name = s_.substr(start, pos_ - start);
  bool paren = ParenFollows(pos_);
  FunctionLevel& level = Level();
  std::vector<IndexName>& indexNames = *work_.indexNames;

  // 1. The index variable of an enclosing SERIES or PROD.
  if (InFunction() && (level.opcode == 574 || level.opcode == 577) && level.args == 0) {
    bool plain = true;
    for (char c : name) plain = plain && (IsLetter(c) || IsDigit(c) || c == '_');
    bool repeated = false;
    for (const IndexName& n : indexNames) repeated = repeated || n.name == name;
    if (!plain || repeated || IsReservedSymbol(name.c_str(), false))
      return Error(10433, name, level.name);
    // Refuses instead of growing the vector, because earlier index operands hold addresses of its
    // cells.
    if (nextIndexValue_ >= target.indexValues.size()) return Error(kMsgOutOfMemory);
    double* cell = &target.indexValues[nextIndexValue_++];
    if (AddIndexName(indexNames, name, cell)) return Error(kMsgOutOfMemory);
    AddPointer(kOpIndexVariable, cell, name);
    return kMsgOk;
  }
  // 2. A declared index variable inside a SERIES or PROD body.
  if (ctx_.acceptedClasses & 0x100000) {
    for (const IndexName& n : indexNames) {
      if (n.name == name) {
        AddPointer(kOpDoublePtr, n.cell, name);
        return kMsgOk;
      }
    }
  }
  // 3. A local name of the caller.
  if (!paren && ctx_.locals) {
    LocalNameTable& locals = *ctx_.locals;
    for (int i = 0; i < locals.count; ++i) {
      if (locals.names[i] != name) continue;
      std::uint32_t cls = i < static_cast<int>(locals.classes.size()) ? locals.classes[i] : 0x800;
      if (!(cls & level.accepted))
        return Error(10422, name, level.name, std::to_string(level.args + 1), ctx_.text);
      // With a value table the operand points straight at the variable's slot, so the table must
      // stay where it is for as long as the expression is used. Without one only the index is
      // stored.
      if (locals.values) {
        AddPointer(kOpDoublePtr, &locals.values[i], name);
      } else {
        InfixItem& item = Add((cls == 1 && (level.accepted & 0x20)) ? kOpLocalIndex2 : kOpLocalIndex, 15, name);
        item.index = i;
      }
      NoteClass(cls);
      return kMsgOk;
    }
  }
  // 4. An array variable of the current circuit in this scope.
  if (paren && RunData().circuit) {
    const std::vector<ExprArray>& arrays = RunData().circuit->arrays;
    for (std::size_t a = 0; a < arrays.size(); ++a) {
      if (arrays[a].scope != ctx_.scope || arrays[a].name != name) continue;
      const SymbolEntry& row = g_symbolTable[g_opcodeToSymbol[604]];
      if (MessageId r = OpenFunction(row, name)) return r;
      // Level() is now the call just opened, while level still refers to the enclosing one.
      items_[Level().itemIndex].index = static_cast<std::int32_t>(a);
      target.usage2 |= 0x200;
      return kMsgOk;
    }
  }
  // 5. The symbol table.
  MessageId error = 0;
  const SymbolEntry* last = nullptr;
  const SymbolEntry* row = FindRow(name, paren, &error, &last);
  // The name exists but none of its rows fits. The last row is used to find the reason: wrong
  // context, missing arguments or a class this argument does not accept. If none applies, that row
  // is used after all.
  if (!row && last) {
    bool local = false;
    if (MessageId r = CheckRowContext(*last, name, &local)) return r;
    if (local) return kMsgOk;
    bool takesArgs = last->minArgs != 0 && last->kind != kKindOperator;
    if (takesArgs && !paren) return Error(10417, name, ctx_.text);
    bool accepted = (last->valueClass & level.accepted) != 0;
    if (InFunction() && level.opcode == 123 && CaseArgumentIsLast())
      accepted = last->opcode == 512 && !accepted;
    if (!accepted) {
      if (!InFunction()) return Error(10436, name, ctx_.text);
      return Error(10422, name, level.name, std::to_string(level.args + 1), ctx_.text);
    }
    row = last;
  }
  if (!row && !last && ResolveModelParameter(name)) return kMsgOk;
  if (!row) {
    // 8. A new local variable, or an unknown name.
    if (ctx_.locals && ctx_.locals->values && !(level.accepted & 0x101)) {
      InfixItem item;
      if (DeclareLocalVariable(ctx_, name, item)) {
        items_.push_back(std::move(item));
        return kMsgOk;
      }
    }
    return Error(10402, name, ctx_.text);
  }

  target.usage |= row->usage;
  target.usage2 |= row->usage2;
  // Only the first name outside any call that carries usage bits sets the outer pair; later ones
  // leave it as it is.
  if (!InFunction() && (row->usage || row->usage2) && !target.outerUsage && !target.outerUsage2) {
    target.outerUsage = row->usage;
    target.outerUsage2 = row->usage2;
  }
  NoteClass(row->valueClass);

  if (row->kind & kArgumentListMask) return OpenFunction(*row, name);
  if (row->kind == kKindTotal && row->opcode == 25) return ExpandEnergyTotal(*row);
  switch (row->kind) {
    case kKindDoubleVar:
      AddPointer(kOpDoublePtr, row->target, name);
      return kMsgOk;
    case kKindIntVar:
      AddPointer(kOpIntPtr, row->target, name);
      return kMsgOk;
    case kKindTotal:
      AddPointer(kOpComplexPtr, row->target, name);
      return kMsgOk;
    case kKindConstant:
      AddNumber(row->value, name);
      return kMsgOk;
    default:
      break;
  }
  if (row->opcode == 42 || row->opcode == 551 || row->opcode == 552) {
    // Each occurrence takes the next import record, so the order in the text must match the
    // caller's order. The token points into the caller's vector, which must not move afterwards.
    if (!ctx_.imports || ctx_.importCount >= static_cast<int>(ctx_.imports->size()))
      return Error(10402, name, ctx_.text);
    AddPointer(kOpComplexPtr, (*ctx_.imports)[ctx_.importCount++].value, name);
    return kMsgOk;
  }
  InfixItem& item = Add(row->opcode, row->precedence, name);
  // The value is drawn while compiling and kept in the item, so each occurrence in the text gets a
  // draw of its own.
  if (row->opcode == 89 || row->opcode == 169 || row->opcode == 170) item.cell[0] = ExprNextRandom();
  return kMsgOk;
}

// 6. "part.parameter": a parameter of the named part's model, read where it lives. When
// the name is no such parameter it is cut down for the unknown-name steps that follow:
// to the text after the point when the model type lacks the parameter, else to the part.
bool Parser::ResolveModelParameter(std::string& name) {
  // The last point separates the two, so a part name may contain points: X1.Q2.BF asks for BF of
  // part X1.Q2.
  const std::size_t point = name.rfind('.');
  if (point == std::string::npos || !(Level().accepted & 0x800) || !(ctx_.contexts & 0x0F)) return false;
  const std::string partName = name.substr(0, point), parameter = name.substr(point + 1);
  ExprCircuit* circuit = RunData().circuit;
  const ExprPart* part = FindFunctionPart(ctx_, partName, 0xFFFFFFFFu, std::string(), false, nullptr);
  name = partName;
  if (!part || !part->model || !circuit || !circuit->findModelParameter) return false;
  const ModelParameterRef ref = circuit->findModelParameter(part->model, parameter);
  if (ref.value) {
    AddPointer(kOpDoublePtr, ref.value, partName + "." + parameter);
    NoteClass(0x800);
    return true;
  }
  if (ref.index < 0) name = parameter;
  return false;
}

// Chooses how the arguments are read. Node and part functions take theirs as raw text, the digital
// DELAY evaluates its own at once, and all others push a level that Run keeps filling until
// OnClose.
MessageId Parser::OpenFunction(const SymbolEntry& row, const std::string& name) {
  if (row.opcode == 120) return ParseDigitalNode(name);
  if (row.kind & (kKindNodeArg | kKindPartArg | kKindNodeOrPart)) {
    if (row.opcode != 121 && row.opcode != 120) return ParseDeviceCall(row, name);
  }
  if (levelCount_ >= kMaxFunctionLevels) return Error(10409, ctx_.text);
  if (row.opcode == 512) {
    // Digital DELAY: its three values are evaluated now; inside CASE it adds no item.
    return ParseCompileTimeArguments(row, name, !(InFunction() && Level().opcode == 123));
  }
  if (row.opcode == 123) {
    for (int l = 1; l < levelCount_; ++l) {
      if (levels_[l].opcode == 123) return Error(10423);
    }
    FunctionLevel& level = levels_[levelCount_++];
    level = FunctionLevel{};
    // CASE(c1,v1,c2,v2,d) is written as (IFTHEN(c1,v1),IFTHEN(c2,v2),DEFAULT(d)). Two parentheses
    // open here, the outer one for the whole list, so the depth rises by two and OnClose takes
    // both back.
    level.accepted = 0x269;
    level.opcode = 123;
    level.row = &row;
    level.name = name;
    SkipBlanks();
    ++pos_;
    Add(kOpOpenParen, -2, "(");
    Add(kOpIfThen, 14, "IFTHEN");
    Add(kOpOpenParen, -2, "(");
    parenDepth_ += 2;
    level.parenDepth = parenDepth_;
    level.firstArgItem = static_cast<int>(items_.size());
    return kMsgOk;
  }
  FunctionLevel& level = levels_[levelCount_++];
  level = FunctionLevel{};
  level.accepted = row.kind;
  level.opcode = row.opcode;
  level.row = &row;
  level.name = name;
  level.indexNameCount = static_cast<int>(work_.indexNames->size());
  // This extra "(" is closed in OnClose around the finished quotient. Neither is counted in
  // parenDepth_. It goes in before itemIndex is taken, so the index still refers to the function's
  // item.
  if (row.opcode == 157 || row.opcode == 578) Add(kOpOpenParen, -2, "(", 1);
  level.itemIndex = static_cast<int>(items_.size());
  Add(row.opcode, 14, name);
  // The function's own "(".
  SkipBlanks();
  ++pos_;
  Add(kOpOpenParen, -2, "(");
  level.parenDepth = ++parenDepth_;
  level.firstArgItem = static_cast<int>(items_.size());
  if (row.opcode == 574 || row.opcode == 577) level.accepted = 0x100000;
  if (row.opcode >= 513 && row.opcode <= 515) level.accepted = 0x1;  // a pin name
  if (row.opcode == 122) level.accepted = 0x800;
  if (row.opcode == 127) level.accepted = 0x840;
  if (row.opcode == 613) level.accepted = 0x200000;
  if (row.opcode == 171) level.accepted = 0x200000;
  if (row.usage & 0x80000000u) {
    // Performance function: the first argument must come out as one plotted curve.
    CompiledExpression curve;
    std::string text;
    if (MessageId r = CompileArgument(curve, 0, &text)) return r;
    if (MessageId r = ResolvePlotCurve(curve, kOpHistorySlot)) return Error(r);
    // After curves are resolved exactly one token may remain; an argument that still needs
    // arithmetic is refused with 10435.
    if (curve.tokens.size() != 1 || curve.tokens[0].opcode != kOpHistorySlot) return Error(10435, text, ctx_.text);
    const int code = curve.tokens[0].index;
    if (row.opcode == 541 && PlotCurves().checkPhaseMargin) {
      const MessageId r = PlotCurves().checkPhaseMargin(code);
      if (r == 10438) return Error(10438);
      if (r) return r;
    }
    InfixItem& item = Add(kOpHistorySlot, 15, text);
    item.index = code;
    level.accepted = 0x800;
  }
  if (row.opcode == 168) {
    // DER: argument 1 compiled on its own.
    int index = AddArgumentExpression(*ctx_.expression);
    if (index < 0) return Error(kMsgOutOfMemory);
    std::string text;
    // Kept as an expression of its own because OnComma replaces it by its derivative once the
    // variable is known.
    if (MessageId r = CompileArgument(*ctx_.expression->argumentExpressions[index], 0x800, &text))
      return r;
    InfixItem& item = Add(kOpArgumentExpr, 15, text);
    item.index = index;
  }
  return kMsgOk;
}

// Compiles the text from the current position to the next top-level comma or the
// unmatched ")" into `target`, as a nested compilation sharing the index names.
MessageId Parser::CompileArgument(CompiledExpression& target, std::uint32_t classes,
                                  std::string* argText) {
  std::string text = ReadArgumentText();
  if (argText) *argText = text;
  CompileContext nested;
  std::uint32_t mode = ctx_.contexts & ~0x8Fu;
  // With a solution present and an analysis chosen, the low context bits are replaced by that
  // analysis alone: kind 2 gives bit 4. Otherwise the caller's bits are kept.
  mode |= RunData().solution.exists && CurrentAnalysis().g_analysisKind >= 0 ? (1u << CurrentAnalysis().g_analysisKind) : (ctx_.contexts & 0x8F);
  InitCompileContext(nested, text, &target, mode, classes | 0x800);
  // Sharing the list lets a nested body see the index names around it. Imports are not handed on,
  // so an import name in such an argument is refused.
  nested.indexNameList = work_.indexNames;
  nested.owner = ctx_.owner;
  nested.silent = ctx_.silent;
  nested.locals = ctx_.locals;
  nested.part = ctx_.part;
  nested.scope = ctx_.scope;
  nested.unbound = ctx_.unbound;
  nested.acMode = ctx_.acMode;
  MessageId r = CompileExpression(nested);
  // The usage bits go up to the enclosing expression, since its own token list shows only a
  // reference to this argument.
  ctx_.expression->usage |= target.usage;
  ctx_.expression->usage2 |= target.usage2;
  return r;
}

// A performance function's condition is compiled on its own and evaluated per point of
// the measured curve: it may read plotted curves (at that point) and constants, but
// nothing of the running simulation.
MessageId Parser::AddPerformanceCondition() {
  const int index = AddArgumentExpression(*ctx_.expression);
  if (index < 0) return Error(kMsgOutOfMemory);
  CompiledExpression& condition = *ctx_.expression->argumentExpressions[static_cast<std::size_t>(index)];
  std::string text;
  if (MessageId r = CompileArgument(condition, 0, &text)) return r;
  if (MessageId r = ResolvePlotCurve(condition, kOpCurveRef)) return Error(r);
  std::string culprit;
  if (FindRunDependentToken(condition, &culprit, true)) return Error(13781, culprit, ctx_.text);
  InfixItem& item = Add(kOpArgumentExpr, 15, text);
  item.index = index;
  return kMsgOk;
}

// Whether the CASE argument being read runs to the call's closing parenthesis.
bool Parser::CaseArgumentIsLast() const {
  // Looks ahead without moving the position. FindRow relies on it because the default of a CASE
  // starts under the mask for conditions and only the closing ")" shows that it is the default.
  const std::size_t end = ArgumentEnd(pos_);
  return end >= s_.size() || s_[end] == ')';
}

// Nested parentheses are skipped whole, so their commas and ")" belong to the argument.
std::size_t Parser::ArgumentEnd(std::size_t from) const {
  int depth = 0;
  for (std::size_t at = from; at < s_.size(); ++at) {
    const char c = s_[at];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return at;
      --depth;
    } else if (c == ',' && depth == 0) {
      return at;
    }
  }
  return s_.size();
}

std::string Parser::ReadArgumentText() {
  const std::size_t start = pos_;
  pos_ = ArgumentEnd(pos_);
  return TrimBlanks(s_.substr(start, pos_ - start));
}

// The argument text from the current position to the next top-level comma or the
// unmatched ")" is evaluated now and becomes one item (a number or a delay value).
MessageId Parser::AddCompileTimeValue(int code) {
  std::string text = ReadArgumentText();
  MessageId error = kMsgOk;
  double value = EvaluateNumberText(text.c_str(), &error);
  if (error) return Error(10404, text, ctx_.text);
  // Only the stored text is cut to 91 characters; the value comes from the full argument.
  InfixItem& item = Add(code, 15, text.substr(0, 91));
  item.cell[0] = value;
  return kMsgOk;
}

MessageId Parser::ParseCompileTimeArguments(const SymbolEntry& row, const std::string& name,
                                            bool addItem) {
  // Reads the whole call up to and including its ")", so no level is pushed, parenDepth_ stays
  // unchanged and OnClose does not run. Without the function item only the parenthesized values
  // remain.
  if (addItem) Add(row.opcode, 14, name);
  SkipBlanks();
  ++pos_;
  Add(kOpOpenParen, -2, "(");
  int n = 0;
  while (true) {
    SkipBlanks();
    if (pos_ >= s_.size()) return Error(10406, ctx_.text);
    if (MessageId r = AddCompileTimeValue(kOpDelayValue)) return r;
    ++n;
    // Checked before the next character is consumed, because the argument reader also stops at the
    // end of the text.
    if (pos_ >= s_.size()) return Error(10406, ctx_.text);
    if (s_[pos_++] == ')') break;
    if (n >= row.maxArgs) return Error(10420, name);
    AddSeparator();
  }
  if (n < row.minArgs) return Error(10419, name);
  Add(kOpCloseParen, -2, ")");
  return kMsgOk;
}

MessageId Parser::OnComma() {
  FunctionLevel& level = Level();
  const SymbolEntry& row = *level.row;
  ++level.args;
  ++pos_;
  // Refuses a surplus argument as soon as it starts, before anything of it is parsed.
  if (level.args + 1 > row.maxArgs) return Error(10420, level.name);
  int argNo = level.args + 1;  // the argument that starts now
  if (level.opcode == 168) {
    // DER: the second argument must be a single variable.
    CompiledExpression variable;
    std::string text;
    if (MessageId r = CompileArgument(variable, 0x800, &text)) return r;
    // The variable is compiled only to find out what it refers to. Its expression is dropped at
    // the end of the block, so the pointer and index are copied into the new item.
    if (variable.tokens.size() != 1) return Error(10437);
    const ExpressionToken& t = variable.tokens[0];
    if (t.opcode != 4 && t.opcode != 6 && t.opcode != 9 && t.opcode != 11 && t.opcode != 134)
      return Error(10437);
    AddSeparator();
    InfixItem& item = Add(t.opcode, 15, text);
    item.pointer = t.pointer;
    item.index = t.index;
    // Replace argument 1 by its derivative.
    CompiledExpression& arg = *ctx_.expression->argumentExpressions.back();
    // The last argument expression is still the one OpenFunction added for this DER: calls within
    // argument 1 put theirs into that nested record.
    CompiledExpression derivative;
    bool differentiable = true;
    std::string culprit;
    const void* var = t.opcode == 134 ? nullptr : t.pointer;
    if (MessageId r = DifferentiateToExpression(arg, derivative, var, &differentiable, &culprit))
      return Error(r);
    if (!differentiable) return Error(10446, culprit);
    // The function item is followed by its "(" and then argument 1, hence the offset of 2.
    std::string argText = items_[level.itemIndex + 2].text;
    arg = std::move(derivative);
    items_[level.itemIndex + 2].text = "DER(" + argText + "," + text + ")";
    return kMsgOk;
  }
  if (level.opcode == 123) {
    // Conditions and values alternate; after each value the IFTHEN closes and a new one
    // opens.
    if (level.args % 2 == 0) {
      // After an even number of finished arguments a value has ended, so its IFTHEN closes and the
      // next opens. One ")" and one "(" cancel out, which is why parenDepth_ does not change.
      Add(kOpCloseParen, -2, ")");
      AddSeparator(1);
      Add(kOpIfThen, 14, "IFTHEN");
      Add(kOpOpenParen, -2, "(");
      level.accepted = 0x269;
    } else {
      AddSeparator();
      level.accepted = 0x80;
    }
    return kMsgOk;
  }
  AddSeparator();
  if (level.opcode >= 513 && level.opcode <= 515) return AddCompileTimeValue(kOpNumber);
  if ((row.usage & 0x80000000u) && argNo == 2) return AddPerformanceCondition();
  if ((level.opcode == 574 || level.opcode == 577)) {
    level.accepted = 0x800;
    // The fourth argument is the body. It gets its own expression so that it can be evaluated
    // apart from the outer tokens, and the class bit passed here makes the index name known in it.
    if (argNo == 4) {
      int index = AddArgumentExpression(*ctx_.expression);
      if (index < 0) return Error(kMsgOutOfMemory);
      std::string text;
      if (MessageId r = CompileArgument(*ctx_.expression->argumentExpressions[index], 0x100000, &text))
        return r;
      InfixItem& item = Add(kOpArgumentExpr, 15, text);
      item.index = index;
    }
    return kMsgOk;
  }
  switch (level.opcode) {
    case 43:  // SUM: argument 3 is the start
      level.accepted = argNo == 3 ? 0x200000u : row.kind;
      break;
    case 158: case 579:  // SDT, SD: the start follows the inserted run variable
    case 45: case 46:    // RMS, AVG
      level.accepted = 0x200000 | 0x800;
      break;
    case 613:  // PN
      level.accepted = 0x800;
      break;
    default:
      break;
  }
  if (level.opcode == 43 && argNo == 3) level.accepted = 0x200000 | 0x800;
  return kMsgOk;
}

// Fills in arguments the text left out, with n the number written. OnClose calls this before
// adding the ")", so whatever is added becomes a trailing argument; such items are marked as
// generated.
MessageId Parser::ApplyCompletionRules(FunctionLevel& level, int n) {
  auto fill = [&](double value, const char* text) {
    AddSeparator(1);
    AddNumber(value, text, 1);
  };
  CompiledExpression& target = *ctx_.expression;
  switch (level.opcode) {
    case 43: {  // SUM
      // SUM(Y,T) becomes SUM(Y,T,STARTVAR,0) and SUM(Y,T,2) becomes SUM(Y,T,2,1): the fourth
      // argument records whether a start was written. The test on x is made before adding
      // anything, since adding may move the items.
      if (n == 2) {
        // The start defaults to the run's start when x is the run variable, else 0.
        const InfixItem& x = items_.back();
        bool runVariable = x.code == kOpDoublePtr && (x.pointer == &RunData().vars.time ||
                                                      x.pointer == &RunData().vars.frequency ||
                                                      x.pointer == &RunData().vars.dcInput1);
        AddSeparator(1);
        if (runVariable) AddPointer(kOpDoublePtr, RunAxisStart(), "STARTVAR", 1);
        else AddNumber(0, "0.0", 1);
        fill(0, "0");
      } else {
        fill(1, "1");
      }
      break;
    }
    // SDT(Y) becomes (Y,T,STARTVAR,0) and SDT(Y,2) becomes (Y,T,2,1), the same layout as a
    // completed SUM. The variable goes in at the first separator outside inner parentheses, which
    // is where argument 1 ends.
    case 158: case 579: {  // SDT, SD: insert the run variable as argument 2
      InfixItem var;
      var.code = kOpDoublePtr;
      var.precedence = 15;
      var.pointer = RunVariableFor(level.opcode);
      var.text = RunVariableName(level.opcode);
      var.generated = 1;
      InfixItem sep;
      sep.code = kOpSeparator;
      sep.precedence = -1;
      sep.text = ",";
      sep.generated = 1;
      // After argument 1: find the first separator of this call, or the end.
      int insertAt = static_cast<int>(items_.size());
      int depth = 0;
      for (int i = level.firstArgItem; i < static_cast<int>(items_.size()); ++i) {
        if (items_[i].code == kOpOpenParen) ++depth;
        else if (items_[i].code == kOpCloseParen) --depth;
        else if (items_[i].code == kOpSeparator && depth == 0) {
          insertAt = i;
          break;
        }
      }
      items_.insert(items_.begin() + insertAt, {sep, var});
      if (n == 1) {
        AddSeparator(1);
        AddPointer(kOpDoublePtr, RunAxisStart(), "STARTVAR", 1);
        fill(0, "0");
      } else {
        fill(1, "1");
      }
      break;
    }
    case 45: case 46:  // RMS, AVG
      if (n == 1) {
        AddSeparator(1);
        AddPointer(kOpDoublePtr, RunAxisStart(), "STARTVAR", 1);
      }
      break;
    case 50: case 54:  // FS, RES
      // FS(X) becomes FS(X,0,1G) and RES(X) becomes RES(X,0,1); an argument that was written is
      // kept.
      if (n < 2) fill(0, "0");
      if (n < 3) fill(level.opcode == 50 ? 1e9 : 1, level.opcode == 50 ? "1G" : "1");
      break;
    case 74: case 75: case 76:  // HA, HE, HO
      if (n < 2) fill(1, "1");
      if (n < 3) fill(1e9, "1G");
      break;
    case 69: case 70:  // THD, IHD
      if (n == 1) fill(-1, "-1.0");
      break;
    case 570: case 573:  // JN, YN
      if (n == 2) fill(-10, "-10");
      break;
    case 122: case 127:  // DIFA, DIFD
      if (n == 2) fill(0, "0.0");
      break;
    case 162:  // TABLE
      // One input and complete pairs make an odd number, so TABLE(X,1,2,3,4) passes with 5. That
      // count is appended, because the postfix list does not show where the arguments begin.
      if (n % 2 == 0) return Error(10430);
      fill(n, std::to_string(n).c_str());
      break;
    case 171: {  // RNDI: a constant interval must be positive
      const InfixItem& last = items_.back();
      if (items_.size() - level.firstArgItem == 1 && last.code == kOpNumber && last.cell[0] <= 0)
        return Error(10445);
      break;
    }
    case 175: {  // LAST(expr, n)
      int sep = -1, depth = 0;
      for (int i = level.firstArgItem; i < static_cast<int>(items_.size()); ++i) {
        if (items_[i].code == kOpOpenParen) ++depth;
        else if (items_[i].code == kOpCloseParen) --depth;
        else if (items_[i].code == kOpSeparator && depth == 0) sep = i;
      }
      // The last separator of the call must be followed by exactly one non-negative constant. The
      // count is cut to a whole number, so 2.7 gives 2, and written back because
      // ExpandHiddenArguments reads it; the history gets that many entries.
      if (sep < 0 || sep + 2 != static_cast<int>(items_.size()) ||
          items_[sep + 1].code != kOpNumber || items_[sep + 1].cell[0] < 0)
        return Error(10439);
      int count = static_cast<int>(items_[sep + 1].cell[0]);
      items_[sep + 1].cell[0] = count;
      int slot = AddHistorySlot(target);
      if (slot < 0) return Error(kMsgOutOfMemory);
      try {
        target.historySlots[slot]->values.assign(count, {0.0, 0.0});
      } catch (const std::bad_alloc&) {
        return Error(kMsgOutOfMemory);
      }
      AddSeparator(1);
      InfixItem& item = Add(kOpHistorySlot, 15, "LAST", 1);
      item.index = slot;
      break;
    }
    case 607: {  // analog DELAY: time and value histories
      for (int k = 0; k < 2; ++k) {
        int slot = AddHistorySlot(target);
        if (slot < 0) return Error(kMsgOutOfMemory);
        AddSeparator(1);
        InfixItem& item = Add(kOpHistorySlot, 15, "DELAY", 1);
        item.index = slot;
      }
      break;
    }
    default:
      break;
  }
  return kMsgOk;
}

MessageId Parser::OnClose() {
  FunctionLevel& level = Level();
  const SymbolEntry& row = *level.row;
  // No comma was seen in either F() or F(A), so only the empty item range shows that the first has
  // no argument.
  bool empty = static_cast<int>(items_.size()) == level.firstArgItem;
  int n = empty && level.args == 0 ? 0 : level.args + 1;
  ++pos_;
  if (n < row.minArgs) return Error(10419, level.name);
  if (n > row.maxArgs) return Error(10420, level.name);
  if (MessageId r = ApplyCompletionRules(level, n)) return r;
  Add(kOpCloseParen, -2, ")");
  --parenDepth_;
  if (level.opcode == 123) {
    // The last IFTHEN holds the default alone: it becomes DEFAULT.
    for (int i = static_cast<int>(items_.size()) - 1; i >= level.firstArgItem - 2; --i) {
      if (items_[i].code == kOpIfThen) {
        items_[i].code = kOpDefault;
        items_[i].text = "DEFAULT";
        break;
      }
    }
    Add(kOpCloseParen, -2, ")");
    --parenDepth_;
  }
  // The outer parentheses keep the quotient together, so that 2/DDT(Y) divides by the whole of it.
  if (level.opcode == 157 || level.opcode == 578) {
    // DDT(y) is (DEL(y)/DEL(run variable)).
    Add(101, 11, "/", 1);
    Add(44, 14, "DEL", 1);
    Add(kOpOpenParen, -2, "(", 1);
    AddPointer(kOpDoublePtr, RunVariableFor(level.opcode), RunVariableName(level.opcode), 1);
    Add(kOpCloseParen, -2, ")", 1);
    Add(kOpCloseParen, -2, ")", 1);
  }
  // Drops the index names declared within this call, so a later SERIES or PROD may use the same
  // name again. The cells stay reserved for the operands that point to them.
  if (level.opcode == 574 || level.opcode == 577) work_.indexNames->resize(level.indexNameCount);
  --levelCount_;
  return kMsgOk;
}

// V, I, Q, C, X, L, R and the other functions of node or part names: the argument names
// are read whole and handed to the device-operand resolver.
// D(node): the state of a digital node, read where the digital simulator keeps it.
MessageId Parser::ParseDigitalNode(const std::string& name) {
  SkipBlanks();
  const std::size_t open = pos_++;
  const std::size_t close = s_.find(')', pos_);
  if (close == std::string::npos) return Error(10406, ctx_.text);
  // Taken from the upper-case text, so the names in digitalNodeNames have to be in upper case to
  // match.
  const std::string node = TrimBlanks(s_.substr(pos_, close - pos_));
  pos_ = close + 1;
  const std::string callText = name + s_.substr(open, pos_ - open);
  const ExprCircuit* circuit = RunData().circuit;
  if (circuit && circuit->digitalStates)
    for (std::size_t n = 1; n < circuit->digitalNodeNames.size(); ++n)
      if (circuit->digitalNodeNames[n] == node) {
        AddPointer(kOpDigitalStatePtr, const_cast<std::int16_t*>(&circuit->digitalStates[n]), callText);
        return kMsgOk;
      }
  return Error(10408, node, callText);
}

MessageId Parser::ParseDeviceCall(const SymbolEntry& row, const std::string& name) {
  SkipBlanks();
  std::size_t open = pos_++;
  std::vector<std::string> args;
  std::string current;
  while (true) {
    if (pos_ >= s_.size()) return Error(10406, ctx_.text);
    char c = s_[pos_++];
    // Arguments are plain names, so a nested "(" is refused with 10418 instead of being parsed.
    if (c == '(') return Error(10418, name);
    if (c == ',' || c == ')') {
      args.push_back(TrimBlanks(current));
      current.clear();
      if (c == ')') break;
      continue;
    }
    current += c;
  }
  std::string callText = name + s_.substr(open, pos_ - open);
  int n = static_cast<int>(args.size());
  // Splitting an empty list still yields one empty text; it has to count as no argument for the
  // limits to hold.
  if (n == 1 && args[0].empty()) n = 0;
  if (n < row.minArgs) return Error(10419, name);
  if (n > row.maxArgs) return Error(10420, name);
  return ResolveDeviceFunction(ctx_, items_, row, args, callText);
}

}  // namespace

// Returns an address and not a value, so a compiled expression reads the start as it stands when
// it is evaluated.
double* RunAxisStart() {
  ExprRunData& d = RunData();
  switch (CurrentAnalysis().g_analysisKind) {
    case 0: return &d.vars.tmin;
    case 1: return &d.vars.fmin;
    case 2: return &d.vars.dcmin;
    default: return &g_zeroAxisStart;
  }
}


MessageId ReportCompileError(const CompileContext& context, MessageId id, const std::string& a1,
                             const std::string& a2, const std::string& a3,
                             const std::string& a4) {
  // A silent context stores the message for the caller to fetch; otherwise it is shown at once.
  // The returned id tells the two apart, and callers pass it on unchanged so that nothing is
  // reported twice.
  if (context.silent) {
    SetLastErrorMessage(id, a1.c_str(), a2.c_str(), a3.c_str(), a4.c_str());
    return kMsgLastError;
  }
  void* owner = const_cast<void*>(context.owner);
  if (context.part) {
    ReportMessage("PNE", owner, context.part, id, a1.c_str(), a2.c_str(), a3.c_str(), a4.c_str());
  } else {
    ReportMessage("PLE", owner, static_cast<int>(context.scope), id, a1.c_str(), a2.c_str(),
                  a3.c_str(), a4.c_str());
  }
  return kMsgAlreadyReported;
}

MessageId CompileExpression(CompileContext& context) {
  static const bool installed = (InstallExpressionNumberEvaluator(), true);
  (void)installed;
  // The constant folding reports the floating-point faults it finds: only its own count.
  // Window code compiles too (a typed curve text, a performance dialog's condition), where
  // the toolkit may have left flags raised; within a run they stay the run's to judge.
  const FloatingPointScope ownFaults;
  // Stands before the counter is raised, so this early return leaves the counter correct.
  if (g_compileDepth >= kMaxCompileDepth) return ReportCompileError(context, 10409, context.text);
  std::vector<InfixItem>& items = g_scratchTables[g_compileDepth];
  items.clear();
  ++g_compileDepth;
  CompiledExpression& target = *context.expression;
  // Empties the target first, so a record can be compiled again; tokens or slots of an earlier
  // text would otherwise mix with the new ones. Its resultKind survives.
  FreeExpression(target);
  std::vector<IndexName>* names = context.indexNameList ? context.indexNameList : &target.indexNames;
  CompileWork work{&context, &items, names};
  MessageId result = kMsgOk;
  // A failed allocation in the parser or a phase is caught here, so that g_compileDepth is lowered
  // below; otherwise each failure would use up a depth for good.
  try {
    Parser parser(work);
    result = parser.Run();
    if (!result) result = RewriteConditionals(work);
    if (!result) {
      ExpandHiddenArguments(work);
      result = CheckOperandSequence(work);
    }
    if (!result) result = BuildPostfix(work);
    // BuildPostfix returns this id without reporting it, unlike the parser, so the report is made
    // here.
    if (result == kMsgOutOfMemory) result = ReportCompileError(context, kMsgOutOfMemory);
    if (!result) result = FoldConstants(target);
    if (!result) result = FinishWaveformExpression(work);
  } catch (const std::bad_alloc&) {
    result = ReportCompileError(context, kMsgOutOfMemory);
  }
  --g_compileDepth;
  items.clear();
  return result;
}

namespace {
ExpandExpressionTextFunction g_expandExpressionText = nullptr;

// The text through the attribute expander (a plain copy without one).
MessageId ExpandExpressionText(const void* owner, std::string_view text, std::string& out) {
  if (!g_expandExpressionText) {
    out.assign(text);
    return kMsgOk;
  }
  // Only a lack of memory is reported here. Other ids go back unchanged, and CompileExpressionText
  // then returns them without compiling.
  MessageId r = g_expandExpressionText(owner, text, out);
  if (r == kMsgOutOfMemory) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  return r;
}
}  // namespace

void SetExpandExpressionTextHook(ExpandExpressionTextFunction hook) { g_expandExpressionText = hook; }
ExpandExpressionTextFunction GetExpandExpressionTextHook() { return g_expandExpressionText; }

MessageId CompileExpressionText(CompiledExpression& expression, std::string_view text,
                                const void* owner) {
  std::string copy;
  if (MessageId expanded = ExpandExpressionText(owner, text, copy)) return expanded;
  NormalizeExpressionText(copy);
  CompileContext context;
  int kind = CurrentAnalysis().g_analysisKind;
  std::uint32_t bit = kind >= 0 ? (1u << kind) : 0;
  // For kind 1 the contexts are 2 | 0x20 = 0x22; without an analysis only 0x20 remains. The
  // classes let the text yield an analog value or a 5-state level.
  InitCompileContext(context, copy, &expression, bit | 0x20, 0x840);
  context.owner = owner;
  if (MessageId r = CompileExpression(context)) return r;
  // The text must not depend on the run's values.
  std::string culprit;
  // The message quotes the caller's text and not the expanded copy. The expression stays compiled,
  // but the caller gets an error id and must not use it as a constant.
  if (FindRunDependentToken(expression, &culprit)) {
    std::string callerText(text);
    ReportMessage("E", 13781, culprit.c_str(), callerText.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

}  // namespace qv
