/*
 * Turns SPICE element statements into circuit parts, chosen by their first letter.
 * InstallElementHandlers puts each handler into the element table inside a Located wrapper, which
 * records where a failure happened. A handler moves a text pointer through the statement word by
 * word, creates the part through CreateTextPartWithNodes and usually gives what is left to
 * SetPartValueText. Many letters share ReadSimpleElement, ReadTwoTerminalElement or
 * ReadControlledSource, and B rewrites its statement for the E or G handler. Each read starts
 * where the last one stopped, so the order of reads is the statement's syntax, and look-ahead
 * works by saving the pointer and going back to it.
 */
#include "netlist/statements/element_statements.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "circuit/electrical_types.h"
#include "core/char_class.h"
#include "core/report_message.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/element_part.h"
#include "netlist/reader/statement_report.h"
#include "netlist/statements/spice_text_pass.h"
#include "netlist/statements/subckt_call.h"
#include "netlist/statements/u_statement.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

// These ids are compared with the result of AttributeIdFromName in ReadControlledSource and passed
// as attribute ids to SetTextPartAttribute, so they must agree with the attribute name table.
constexpr int kAttrInductors = 21;
constexpr int kAttrCoupling = 22;
constexpr int kAttrTable = 23;
constexpr int kAttrLaplace = 24;
constexpr int kAttrFreq = 25;
constexpr int kAttrRef = 27;
constexpr int kAttrKeyword = 34;
constexpr int kAttrInitialState = 35;

// Moves text past the word it returns. Callers take an empty result to mean that no word was
// there.
std::string Word(const char*& text) {
  std::string word;
  NextWordToString(true, text, word);
  return word;
}

// A node word: a plain word, or a name in square brackets kept with its brackets (the node
// look-up removes them and reports one that does not close).
std::string NodeWord(const char*& text) {
  SkipBlanks(text, true);
  if (*text != '[') return Word(text);
  const char* end = text;
  while (*end && *end != ']' && !IsInClass(*end, kClassWhiteSpace)) ++end;
  // For "[SUB] QMOD" the word is "[SUB]" and text is left at the blank after it.
  if (*end == ']') ++end;
  std::string word(text, end);
  text = end;
  return word;
}

constexpr MessageId kMsgExpectingAfter = 11901;  // "%EExpecting '%s' to follow '%s'."
constexpr MessageId kMsgExpectingFound = 11902;  // "%EExpecting '%s' but found '%s'."

// Names both the wanted keyword and the word read, with "nothing" standing in when the statement
// ended; the caller only has to pass the result up.
MessageId ReportMissingKeyword(const CircuitElement* part, const char* keyword,
                               const std::string& found) {
  ReportMessage("NE", part, kMsgExpectingFound, keyword, found.empty() ? "nothing" : found.c_str());
  return kMsgAlreadyReported;
}

// The text after the brace group that the text begins with ("" when the group is all).
const char* NextBraceGroupEnd(const std::string& text) {
  int depth = 0;
  std::size_t i = 0;
  do {
    if (text[i] == '{') ++depth;
    else if (text[i] == '}') --depth;
    ++i;
  } while (i < text.size() && depth > 0);
  // "{a}" gives "" and "{a}{b}" gives "{b}". A group that never closes gives "x", so a comparison
  // with "" fails for it too.
  return depth == 0 ? text.c_str() + i : "x";
}

bool IsAllDigits(const std::string& word) {
  // Without this an empty word would pass the loop and count as a number.
  if (word.empty()) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  return true;
}

// SkipBlanksAndComments gives an offset into text, so a statement that has only blanks or a
// comment left counts as finished.
bool HasTextAfter(const char* text) { return text[SkipBlanksAndComments(text, true)] != '\0'; }

// Reads name and node words, creates the part; text then stands after the nodes.
MessageId ReadNamedNodes(const char*& text, int type, int count, CircuitElement** part) {
  std::string name = Word(text);
  // Statements name at most four nodes here: no allocation for the lists.
  constexpr int kMostNodes = 4;
  std::string nodes[kMostNodes];
  // The views point into the local nodes array and are valid only during the call below; they must
  // not be kept in the part.
  std::string_view views[kMostNodes];
  // Keeps a larger count from running past the two fixed arrays.
  count = std::min(count, kMostNodes);
  for (int i = 0; i < count; ++i) {
    nodes[i] = NodeWord(text);
    views[i] = nodes[i];
  }
  return CreateTextPartWithNodes(name, type, views, count, part);
}

// An ambiguous source counts here too: as long as its dialect is open, ReadTwoTerminalElement
// leaves the value text as written.
bool KeepsWholeValue(int dialect) {
  return dialect == kDialectSpice3 || dialect == kDialectHSpice || dialect == kDialectAmbiguous;
}

// Positional model words: every type with a model type except R, C, L, T and K.
bool ReadsModelByPosition(int type) {
  // These types have readers of their own that decide whether a model word is present, so
  // ReadSimpleElement must not take one for them. For the others a negative modelType means the
  // type has no model.
  if (type == kRowResistor || type == kRowCapacitor || type == kRowInductor ||
      type == kRowTline || type == kRowCoupling)
    return false;
  return IsValidElectricalType(type) && ElectricalTypeTable[type].modelType >= 0;
}

// The short handlers only fix the type and node count for a letter; the reading itself is in the
// shared functions. For F and H the count covers just the two output nodes, and the controlling
// text goes with the rest into the main attribute.
MessageId HandleResistor(const char* s) { return ReadTwoTerminalElement(s, kRowResistor); }
MessageId HandleCapacitor(const char* s) { return ReadTwoTerminalElement(s, kRowCapacitor); }
MessageId HandleInductor(const char* s) { return ReadTwoTerminalElement(s, kRowInductor); }
MessageId HandleDiode(const char* s) { return ReadSimpleElement(s, kRowDiode, 2); }
MessageId HandleCccs(const char* s) { return ReadSimpleElement(s, kRowFIofI, 2); }
MessageId HandleCcvs(const char* s) { return ReadSimpleElement(s, kRowHVofI, 2); }
MessageId HandleCurrentSource(const char* s) { return ReadSimpleElement(s, kRowISpice, 2); }
MessageId HandleVoltageSource(const char* s) { return ReadSimpleElement(s, kRowVSpice, 2); }
MessageId HandleJfet(const char* s) { return ReadSimpleElement(s, kRowNjfet, 3); }
MessageId HandleMosfet(const char* s) { return ReadSimpleElement(s, kRowNmos, 4); }
// Three is the minimum: ReadSimpleElement changes the type to kRowNpn4 when it finds a fourth
// node.
MessageId HandleBipolar(const char* s) { return ReadSimpleElement(s, kRowNpn, 3); }
// MainAttributeOfType gives 0 for this type, so the rest of the statement ends in the attribute
// without a key.
MessageId HandleSwitch(const char* s) { return ReadSimpleElement(s, kRowSwitchS, 4); }
MessageId HandleZ(const char* s) {
  // The letter means an IGBT in PSpice sources and a GaAsFET in the others; both take three nodes.
  return ReadSimpleElement(s, CurrentStatementDialect() == kDialectPSpice ? kRowIgbt : kRowGaAsFet, 3);
}
// The types are passed in the order plain, VALUE, TABLE, LAPLACE, FREQ. E passes the
// voltage-output rows and G the current-output rows; swapping two would compile and silently
// create the wrong part.
MessageId HandleE(const char* s) {
  return ReadControlledSource(s, kRowEVofV, kRowNfv, kRowNtVofV, kRowLfVofV, kRowLtVofV);
}
MessageId HandleG(const char* s) {
  return ReadControlledSource(s, kRowGIofV, kRowNfi, kRowNtIofV, kRowLfIofV, kRowLtIofV);
}

MessageId HandleTline(const char* statement) {
  const char* text = statement;
  CircuitElement* part = nullptr;
  if (MessageId r = ReadNamedNodes(text, kRowTline, 4, &part)) return r;
  const char* afterNodes = text;
  std::string model = Word(text);
  // A word followed directly by "=" is a parameter name, not a model. With "Z0=50" after the nodes
  // no model is set, and the value is read again from afterNodes so that Z0 is not lost.
  if (!model.empty() && *text != '=') {
    if (MessageId r = SetTextPartAttribute(*part, kAttrModel, model)) return r;
    return SetPartValueText(*part, text, kRowTline);
  }
  return SetPartValueText(*part, afterNodes, kRowTline);
}

// Two nodes, the reference word and the model, in that fixed order; any further text is an error.
MessageId HandleW(const char* statement) {
  const char* text = statement;
  CircuitElement* part = nullptr;
  if (MessageId r = ReadNamedNodes(text, kRowSwitchW, 2, &part)) return r;
  if (MessageId r = SetTextPartAttribute(*part, kAttrRef, Word(text))) return r;
  if (MessageId r = SetTextPartAttribute(*part, kAttrModel, Word(text))) return r;
  return CheckNoExtraText(text, part);
}

// N: digital input with its net (fourth node), I/O model and optional initial state.
MessageId HandleDigitalInput(const char* statement) {
  const char* text = statement;
  CircuitElement* part = nullptr;
  if (MessageId r = ReadNamedNodes(text, kRowDigitalInput, 3, &part)) return r;
  if (MessageId r = SetTextPartAttribute(*part, kAttrModel, Word(text))) return r;
  // A missing DGTLNET is reported but does not stop the reading, so the later fields are still
  // stored and checked. The word found in its place is used up, and the failure is returned at the
  // end through result.
  MessageId result = kMsgOk;
  std::string keyword = Word(text);
  if (keyword != "DGTLNET") {
    result = ReportMissingKeyword(part, "DGTLNET", keyword);
  } else if (MessageId r = ExpectEquals(text, part)) {
    return r;
  }
  // ReadNamedNodes filled pins 0 to 2, so the net takes pin 3.
  if (MessageId r = MapTextNode(*part, Word(text), 3)) return r;
  if (MessageId r = SetTextPartAttribute(*part, kAttrIoModel, Word(text))) return r;
  const char* before = text;
  if (Word(text) == "IS") {
    SkipBlanks(text, true);
    if (*text != '=') {
      ReportMessage("NE", part, kMsgExpectingAfter, "=", "IS");
      return kMsgAlreadyReported;
    }
    ++text;
    if (MessageId r = SetTextPartAttribute(*part, kAttrInitialState, Word(text))) return r;
  } else {
    // The word was not IS; going back lets CheckNoExtraText see it as surplus text.
    text = before;
  }
  if (MessageId r = CheckNoExtraText(text, part)) return r;
  return result;
}

MessageId HandleDigitalOutput(const char* statement) {
  const char* text = statement;
  CircuitElement* part = nullptr;
  if (MessageId r = ReadNamedNodes(text, kRowDigitalOutput, 2, &part)) return r;
  if (MessageId r = SetTextPartAttribute(*part, kAttrModel, Word(text))) return r;
  std::string keyword = Word(text);
  // Stops at once here, unlike HandleDigitalInput, which reads on after the same error.
  if (keyword != "DGTLNET") return ReportMissingKeyword(part, "DGTLNET", keyword);
  if (MessageId r = ExpectEquals(text, part)) return r;
  // Pins 0 and 1 are already mapped, so the net takes pin 2.
  if (MessageId r = MapTextNode(*part, Word(text), 2)) return r;
  if (MessageId r = SetTextPartAttribute(*part, kAttrIoModel, Word(text))) return r;
  return CheckNoExtraText(text, part);
}

// B: a GaAsFET, or in SPICE3 and HSPICE sources an arbitrary source "V=" or "I=".
MessageId HandleB(const char* statement) {
  // Reads ahead over the name, two nodes and a possible "V=" or "I=" before creating anything,
  // because the form decides which kind of part is made.
  NetlistSource* source = CurrentSource();
  const char* text = statement;
  std::string name = Word(text);
  std::string node1 = NodeWord(text);
  std::string node2 = NodeWord(text);
  SkipBlanks(text, true);
  const char* kind = text;
  std::string letter = Word(text);
  SkipBlanks(text, true);
  const bool arbitrary = (letter == "V" || letter == "I") && *text == '=';
  // In an ambiguous source this statement settles the dialect, and the change is kept in the
  // source for the statements after it. It must happen before the dialect is read below and before
  // a part copies it.
  if (source && source->dialect == kDialectAmbiguous)
    source->dialect = arbitrary ? kDialectSpice3 : kDialectPSpice;
  const int dialect = CurrentStatementDialect();
  // The look-ahead is dropped: ReadSimpleElement starts again from the beginning of the statement.
  if (dialect != kDialectSpice3 && dialect != kDialectHSpice)
    return ReadSimpleElement(statement, kRowGaAsFet, 3);
  if (!arbitrary) {
    text = kind;
    return ReportStatementError(kMsgExpecting, nullptr, "V=");
  }
  ++text;
  SkipBlanks(text, true);
  // An expression already written as one brace group is not wrapped a second time.
  std::string expression(text);
  while (!expression.empty() && IsInClass(expression.back(), kClassWhiteSpace)) expression.pop_back();
  // Checking the first and last character is not enough: "{a}+{b}" passes that test, but its first
  // group ends early, so it is still wrapped to "{{a}+{b}}".
  const bool braced = expression.size() >= 2 && expression.front() == '{' &&
                      std::string_view(NextBraceGroupEnd(expression)) == "";
  // "B1 1 0 V=V(2)*3" becomes "B1 1 0 VALUE={V(2)*3}". The VALUE keyword then makes
  // ReadControlledSource choose the function type.
  std::string rewritten = name + " " + node1 + " " + node2 + " VALUE=" +
                          (braced ? expression : "{" + expression + "}");
  if (letter == "I") return HandleG(rewritten.c_str());
  return HandleE(rewritten.c_str());
}

// A: name %xy ( node , node ) %xy ( node , node ) model, exactly; the letters after the
// two "%" pick the table source's type (input kind, output kind: v or i). Any other shape
// is no A statement of ours and is passed over without a part.
MessageId HandleA(const char* statement) {
  // Parentheses and commas become tokens of their own, so blanks around them make no difference to
  // the positions tested below.
  std::vector<std::string> tokens;
  for (const char* p = statement; *p;) {
    if (IsInClass(*p, kClassWhiteSpace)) {
      ++p;
    } else if (*p == '(' || *p == ')' || *p == ',') {
      tokens.emplace_back(1, *p++);
    } else {
      const char* start = p;
      while (*p && !IsInClass(*p, kClassWhiteSpace) && *p != '(' && *p != ')' && *p != ',') ++p;
      tokens.emplace_back(start, p);
    }
  }
  // Gives the lower-case second character of a three-character "%" word, so "%Vd" gives 'v'; 0
  // means the token has another shape.
  auto kind = [](const std::string& t) { return t.size() == 3 && t[0] == '%' ? static_cast<char>(t[1] | 0x20) : 0; };
  auto port = [&](std::size_t at) {
    return tokens[at + 1] == "(" && tokens[at + 3] == "," && tokens[at + 5] == ")";
  };
  // The size test must come first, since it guards the fixed indices. The name is token 0, the
  // input port tokens 1 to 6, the output port 7 to 12 and the model 13.
  if (tokens.size() != 14 || !kind(tokens[1]) || !kind(tokens[7]) || !port(1) || !port(7)) return kMsgOk;
  const char in = kind(tokens[1]), out = kind(tokens[7]);
  if ((in != 'v' && in != 'i') || (out != 'v' && out != 'i')) return kMsgOk;
  // An input "%v" with an output "%i" gives kRowNtIofV, a current controlled by a voltage.
  const int type = in == 'v' ? (out == 'v' ? kRowNtVofV : kRowNtIofV) : (out == 'v' ? kRowNtVofI : kRowNtIofI);
  // Output nodes first, then the input nodes.
  const std::string_view nodes[4] = {tokens[9], tokens[11], tokens[3], tokens[5]};
  CircuitElement* part = nullptr;
  if (MessageId r = CreateTextPartWithNodes(tokens[0], type, nodes, 4, &part)) return r;
  return SetTextPartAttribute(*part, kAttrModel, tokens[13]);
}

}  // namespace

MessageId ReadSimpleElement(const char* statement, int type, int count) {
  const char* text = statement;
  std::string name = Word(text);
  std::vector<std::string> nodes;
  for (int i = 0; i < count; ++i) nodes.push_back(NodeWord(text));
  if (type == kRowNpn && count == 3) {
    SkipBlanks(text, true);
    const char* before = text;
    std::string fourth = NodeWord(text);
    // In "Q1 1 2 3 4 QMOD" the 4 is a node because text follows it. In "Q1 1 2 3 2222" nothing
    // follows, so 2222 is the model. A word in brackets is a node in either case.
    if (!fourth.empty() && (fourth.front() == '[' || (IsAllDigits(fourth) && HasTextAfter(text)))) {
      nodes.push_back(fourth);
      // The type has to change before the part is created, because it decides the component and
      // with it the number of pins.
      type = kRowNpn4;
      count = 4;
    } else {
      text = before;  // the word is the model
    }
  }
  // Built only after the last push_back: a growing vector moves its strings and would leave
  // earlier views dangling.
  std::vector<std::string_view> views(nodes.begin(), nodes.end());
  CircuitElement* part = nullptr;
  if (MessageId r = CreateTextPartWithNodes(name, type, views.data(), count, &part)) return r;
  if (ReadsModelByPosition(type))
    if (MessageId r = SetTextPartAttribute(*part, kAttrModel, Word(text))) return r;
  return SetPartValueText(*part, text, type);
}

MessageId ReadTwoTerminalElement(const char* statement, int type) {
  const char* text = statement;
  CircuitElement* part = nullptr;
  if (MessageId r = ReadNamedNodes(text, type, 2, &part)) return r;
  // The dialect is read from the part just created. This path stores the text under kAttrValue
  // without RewriteValueText, so "**" and LOG stay as written.
  if (KeepsWholeValue(part->spiceFormat)) {
    SkipBlanks(text, true);
    std::string_view rest(text);
    while (!rest.empty() && IsInClass(rest.back(), kClassWhiteSpace)) rest.remove_suffix(1);
    return SetTextPartAttribute(*part, kAttrValue, rest);
  }
  const char* afterNodes = text;
  std::string model = Word(text);
  const char* valueStart = text;
  const std::string value = NextValueWordToString(text, true);
  // A model needs a second word that is not itself a parameter name. "R1 1 0 RMOD 10k" gives model
  // RMOD and value "10k"; "R1 1 0 10k" has one word, which is the value; in "C1 1 0 10p IC=0" the
  // second word is followed by "=", so all of "10p IC=0" is the value.
  if (!model.empty() && !value.empty() && *text != '=') {
    if (MessageId r = SetTextPartAttribute(*part, kAttrModel, model)) return r;
    return SetPartValueText(*part, valueStart, type);
  }
  return SetPartValueText(*part, afterNodes, type);
}

namespace {

// "{V(a)}", "{(V(a,b))}" and the like: the node names of a plain voltage control.
bool SimpleVoltageControl(const std::string& group, std::string& first, std::string& second) {
  // Index 0 is taken to be the opening brace, so the group must not be empty. The names may
  // already be written when the result is false, and the caller must then ignore them.
  std::size_t i = 1;
  auto skip = [&] {
    while (i < group.size() && group[i] == ' ') ++i;
  };
  skip();
  while (i < group.size() && (group[i] == '(' || group[i] == '{')) {
    ++i;
    skip();
  }
  if (i >= group.size() || group[i] != 'V') return false;
  ++i;
  skip();
  if (i >= group.size() || group[i] != '(') return false;
  ++i;
  const char* p = group.c_str() + i;
  first = Word(p);
  if (first.empty()) return false;
  SkipBlanks(p, false);
  // An empty second name means that the control is measured against ground.
  second.clear();
  if (*p == ',') {
    ++p;
    second = Word(p);
    if (second.empty()) return false;
    SkipBlanks(p, false);
  }
  if (*p != ')') return false;
  while (*p == ')' || *p == ' ') ++p;
  // Nothing may follow the voltage but the closing brace: "{V(a)*2}" fails here, and
  // ReadControlledSource makes a helper source for it.
  return *p == '}' && p[1] == '\0';
}

}  // namespace

MessageId ReadControlledSource(const char* statement, int plainType, int functionType,
                               int tableType, int laplaceType, int frequencyType) {
  const char* text = statement;
  std::string name = Word(text);
  // A braced initializer list is evaluated from left to right, so the two calls read the nodes in
  // statement order.
  std::string outputs[2] = {NodeWord(text), NodeWord(text)};
  const char* afterNodes = text;
  std::string keyword = Word(text);
  int type = plainType;
  switch (AttributeIdFromName(keyword)) {
    case kAttrValue: type = functionType; break;
    case kAttrTable: type = tableType; break;
    case kAttrLaplace: type = laplaceType; break;
    case kAttrFreq: type = frequencyType; break;
    // Any other word leaves the plain type, and the value is later read from afterNodes so that
    // this word stays part of it.
    default: break;
  }
  const std::string_view views[2] = {outputs[0], outputs[1]};
  CircuitElement* part = nullptr;
  if (MessageId r = CreateTextPartWithNodes(name, type, views, 2, &part)) return r;
  // Tested only after the part exists, so that the error can name it.
  if (keyword == "CHEBYSHEV") return ReportStatementError(kMsgNoChebyshev, part, nullptr);
  if (type == plainType) return SetPartValueText(*part, afterNodes, type);
  SkipBlanks(text, true);
  if (type == functionType) {
    // The "=" after VALUE is optional.
    if (*text == '=') ++text;
    return SetPartValueText(*part, text, type);
  }
  StatementScanner scanner{text, 0};
  std::string group;
  if (MessageId r = ReadBraceGroup(scanner, group)) return r;
  // Reading goes on where the scanner stopped, behind the control group.
  text = scanner.position;
  std::string first, second;
  // "{V(3,4)}" connects pins 2 and 3 to nodes 3 and 4. With "{V(3)}" pin 3 keeps the 0 it got when
  // the part was created.
  if (SimpleVoltageControl(group, first, second)) {
    if (MessageId r = MapTextNode(*part, first, 2)) return r;
    if (!second.empty())
      if (MessageId r = MapTextNode(*part, second, 3)) return r;
  } else {
    // Any other control expression drives a helper voltage source whose node the main
    // part reads against ground.
    CircuitElement* helper = nullptr;
    // For a part E1 the helper is named "E_$$E1$$" and drives the node "E1$ $" against node "0".
    const std::string helperNode = name + "$ $";
    const std::string_view helperNodes[2] = {helperNode, "0"};
    if (MessageId r = CreateTextPartWithNodes("E_$$" + name + "$$", kRowNfv, helperNodes, 2, &helper))
      return r;
    if (MessageId r = SetTextPartAttribute(*helper, kAttrValue, group)) return r;
    // Creating the helper made it the current statement part; this puts the main part back.
    Compile().g_currentStatementPart = part;
    // Copies the node entry the helper already has, so the main part shares its node without
    // another look-up.
    part->pinNodes[2] = helper->pinNodes[0];
    part->pinNodes[3] = 0;
  }
  SkipBlanks(text, true);
  if (*text == '=') ++text;
  if (type == frequencyType) {
    std::string options;
    for (;;) {
      const char* before = text;
      std::string word = Word(text);
      // Known option words are gathered, each followed by a blank. The first other word is put
      // back, since the table text starts with it.
      if (FreqOptionIndex(word) < 0) {
        text = before;
        break;
      }
      options += word + " ";
    }
    if (!options.empty())
      if (MessageId r = SetTextPartAttribute(*part, kAttrKeyword, options)) return r;
  }
  return SetPartValueText(*part, text, type);
}

MessageId ReadCoupling(const char* statement) {
  const char* text = statement;
  std::string name = Word(text);
  CircuitElement* part = nullptr;
  // A coupling has no nodes of its own; the null list is never read because the count is 0.
  if (MessageId r = CreateTextPartWithNodes(name, kRowCoupling, nullptr, 0, &part)) return r;
  std::string inductors;
  for (;;) {
    const char* before = text;
    std::string word = Word(text);
    // The first word that does not begin with L ends the list. "K1 L1 L2 0.9 KMOD" gives the
    // inductors "L1 L2 ", the coupling "0.9" and the model "KMOD".
    if (word.empty() || word.front() != 'L') {
      text = before;
      break;
    }
    inductors += word + " ";
  }
  if (MessageId r = SetTextPartAttribute(*part, kAttrInductors, inductors)) return r;
  SkipBlanks(text, true);
  std::string coupling;
  if (*text == '{' || *text == '(') {
    const char open = *text, close = open == '{' ? '}' : ')';
    const char* end = text;
    int depth = 0;
    do {
      // Only the bracket kind that opened the group is counted, so parentheses inside a brace
      // group do not affect where it ends.
      if (*end == open) ++depth;
      else if (*end == close) --depth;
      ++end;
    } while (*end && depth > 0);
    // The statement ended inside the group; the message names the missing closing character.
    if (depth > 0) return ReportStatementError(kMsgExpecting, part, open == '{' ? "}" : ")");
    coupling.assign(text, end);
    text = end;
  } else {
    coupling = Word(text);
  }
  if (MessageId r = SetTextPartAttribute(*part, kAttrCoupling, coupling)) return r;
  const char* before = text;
  std::string model = Word(text);
  // The model is optional: without one the attribute is not created at all.
  if (!model.empty()) return SetTextPartAttribute(*part, kAttrModel, model);
  text = before;
  return kMsgOk;
}

namespace {

// A failed element statement records its line as the compile's error source.
template <StatementHandler Handler>
MessageId Located(const char* statement) {
  // As a template this yields one plain function for each handler, which is what the element table
  // stores.
  MessageId result = Handler(statement);
  // Only the first failure sets the error source: once its kind is not 0, later failures leave it
  // alone. Other result codes pass through without a location.
  if (result == kMsgAlreadyReported && Compile().g_errorSource.kind == 0)
    SetErrorSourceFromInput(CurrentSource());
  return result;
}

}  // namespace

// P and Y get no handler here. The X and U handlers come from other modules but are wrapped in the
// same way, so their failures are located too.
void InstallElementHandlers() {
  SetElementHandler('A', &Located<&HandleA>);
  SetElementHandler('B', &Located<&HandleB>);
  SetElementHandler('C', &Located<&HandleCapacitor>);
  SetElementHandler('D', &Located<&HandleDiode>);
  SetElementHandler('E', &Located<&HandleE>);
  SetElementHandler('F', &Located<&HandleCccs>);
  SetElementHandler('G', &Located<&HandleG>);
  SetElementHandler('H', &Located<&HandleCcvs>);
  SetElementHandler('I', &Located<&HandleCurrentSource>);
  SetElementHandler('J', &Located<&HandleJfet>);
  SetElementHandler('K', &Located<&ReadCoupling>);
  SetElementHandler('L', &Located<&HandleInductor>);
  SetElementHandler('M', &Located<&HandleMosfet>);
  SetElementHandler('N', &Located<&HandleDigitalInput>);
  SetElementHandler('O', &Located<&HandleDigitalOutput>);
  SetElementHandler('Q', &Located<&HandleBipolar>);
  SetElementHandler('R', &Located<&HandleResistor>);
  SetElementHandler('S', &Located<&HandleSwitch>);
  SetElementHandler('T', &Located<&HandleTline>);
  SetElementHandler('V', &Located<&HandleVoltageSource>);
  SetElementHandler('W', &Located<&HandleW>);
  SetElementHandler('X', &Located<&OnXStatement>);
  SetElementHandler('Z', &Located<&HandleZ>);
  SetElementHandler('U', &Located<&OnUStatement>);
}

}  // namespace qv
