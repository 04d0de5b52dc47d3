/*
 * Turns one U statement of SPICE text, a digital primitive, into circuit parts. OnUStatement
 * splits the text into words, finds the type in ElectricalTypeTable and reads the counts in
 * parentheses. It then takes power and ground, the node words, the model names and the keyword
 * values from left to right with one forward-moving index. Arrays, flip-flops and pulls become one
 * part per instance; the parts share one new text component, and each gets its own nodes and the
 * same attributes.
 */
#include "netlist/statements/u_statement.h"

#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/reader/statement_report.h"
#include "netlist/statements/element_part.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

constexpr MessageId kMsgExpectingWord = 11900;  // "%EExpecting '%s'."
constexpr MessageId kMsgExtraText = 11903;      // "%EExtra text '%s' found."
// Keeps the counts within the 16 bits of data1 and data2 (at most 32767), and the product of two
// counts, at most 100000000, within an int.
constexpr int kMaxParameter = 10000;            // inputs, outputs, gates of one statement
// Checked before the component's pins and the further parts are made, so large counts in a short
// statement are refused before anything of that size is allocated.
constexpr long long kMaxStatementNodes = 1000000;

// Attribute ids set here.
enum : int {
  kAttrMntymx = 8, kAttrIoLevel = 9, kAttrPowerNode = 10, kAttrGroundNode = 11, kAttrFormat = 12,
  kAttrCommand = 13, kAttrTimeStep = 14, kAttrLogic = 15, kAttrPinDelay = 16, kAttrConstraint = 17,
  kAttrData = 18, kAttrSignames = 30,
};

bool IsProgrammableArray(int type) { return type >= 101 && type <= 112; }

// Statement words: blanks separate; "(", ")", "," and "=" are words of their own; a brace
// group or a quoted text stays one word.
std::vector<std::string> Words(const char* text, std::vector<std::size_t>* offsets = nullptr) {
  // "U1 NAND(2) A" gives U1, NAND, (, 2, ) and A. When offsets is given, it receives the start
  // position of each word in the same order.
  std::vector<std::string> words;
  const std::string s = text ? text : "";
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(' || c == ')' || c == ',' || c == '=') {
      if (offsets) offsets->push_back(i);
      words.emplace_back(1, c);
      ++i;
    } else {
      const std::size_t start = i;
      while (i < s.size()) {
        const char d = s[i];
        if (std::isspace(static_cast<unsigned char>(d)) || d == '(' || d == ')' || d == ',' || d == '=') break;
        if (d == '{') {
          // Depth is counted, so {A+{B}} ends at its outer brace. A group without its closing
          // brace runs to the end of the statement.
          for (int depth = 0; i < s.size(); ++i) {
            if (s[i] == '{') ++depth;
            else if (s[i] == '}' && --depth == 0) {
              ++i;
              break;
            }
          }
          continue;
        }
        if (d == '"') {
          ++i;
          while (i < s.size() && s[i] != '"') ++i;
          if (i < s.size()) ++i;
          continue;
        }
        ++i;
      }
      if (offsets) offsets->push_back(start);
      words.push_back(s.substr(start, i - start));
    }
  }
  return words;
}

// The statement as its source wrote it, when `folded` is that statement with its case
// folded (a statement handed on from elsewhere gives the folded text back).
std::string StatementAsWritten(const char* folded) {
  std::string written = LastStatementAsWritten();
  const std::string_view text = folded ? folded : "";
  // Equal length and equal letters apart from case mean that a position in one text is the same
  // position in the other; OnUStatement needs this to cut out a file name by offset. If the last
  // statement read is a different one, the folded text is used instead.
  if (written.size() != text.size() || !EqualNoCase(written, text)) return std::string(text);
  return written;
}

// The primitive families of the statement.
enum class Family { Simple, GateArray, TristateArray, FlipFlop, Pull };

struct TypeInfo {
  int row = -1;       // the statement's row
  int base = -1;      // the electrical type the parts take
  int parameters = 0; // numbers in parentheses
  Family family = Family::Simple;
  int inputsPerGate = 0;  // arrays: fixed inputs (0: parameter 1)
};

int Upper(int c) { return std::toupper(c); }
bool SameName(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (Upper(static_cast<unsigned char>(a[i])) != Upper(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == 0;
}

bool InList(const std::string& name, std::initializer_list<const char*> list) {
  for (const char* n : list)
    if (SameName(name, n)) return true;
  return false;
}

// An unknown word leaves row and base at -1, so the caller must test row before it uses base as a
// table index.
TypeInfo LookUpType(const std::string& word) {
  TypeInfo t;
  for (int row = 0; row < kElectricalTypeCount; ++row) {
    const ElectricalTypeEntry& e = ElectricalTypeTable[row];
    if (std::string(e.prefix) != "U" || e.kind != 1 || !e.typeName[0]) continue;
    if (SameName(word, e.typeName)) {
      t.row = row;
      break;
    }
  }
  if (t.row < 0) return t;
  // For an array row, pinNameBase gives the type its single parts take; other rows are their own
  // base.
  t.base = (ElectricalTypeTable[t.row].flags & kTypeGateArray) ? ElectricalTypeTable[t.row].pinNameBase : t.row;
  // The name comes from row, not base, so an array keeps its own parameter count and family. Types
  // in none of the lists take no numbers and stay Simple.
  const std::string name = ElectricalTypeTable[t.row].typeName;
  if (name == "PINDLY") t.parameters = 3;
  else if (InList(name, {"ANDA", "NANDA", "ORA", "NORA", "AND3A", "NAND3A", "OR3A", "NOR3A", "AO", "OA", "AOI", "OAI",
                         "PLAND", "PLOR", "PLXOR", "PLNAND", "PLNOR", "PLNXOR", "PLANDC", "PLORC", "PLXORC", "PLNANDC",
                         "PLNORC", "PLNXORC", "LOGICEXP", "STIM"}))
    t.parameters = 2;
  else if (InList(name, {"AND", "NAND", "OR", "NOR", "AND3", "NAND3", "OR3", "NOR3", "BUFA", "INVA", "XORA", "NXORA",
                         "BUF3A", "INV3A", "XOR3A", "NXOR3A", "ADC", "DAC", "JKFF", "DFF", "SRFF", "DLTCH", "PULLUP",
                         "PULLDN", "FSTIM", "CONSTRAINT"}))
    t.parameters = 1;
  if (InList(name, {"BUFA", "INVA", "ANDA", "NANDA", "ORA", "NORA", "XORA", "NXORA"})) t.family = Family::GateArray;
  if (InList(name, {"BUF3A", "INV3A", "AND3A", "NAND3A", "OR3A", "NOR3A", "XOR3A", "NXOR3A"}))
    t.family = Family::TristateArray;
  if (InList(name, {"JKFF", "DFF", "SRFF", "DLTCH"})) t.family = Family::FlipFlop;
  if (InList(name, {"PULLUP", "PULLDN"})) t.family = Family::Pull;
  // Zero is left where the first parameter gives the inputs: BUFA(4) is four gates of one input,
  // NANDA(2,4) four gates of two.
  if (InList(name, {"BUFA", "INVA", "BUF3A", "INV3A"})) t.inputsPerGate = 1;
  if (InList(name, {"XORA", "NXORA", "XOR3A", "NXOR3A"})) t.inputsPerGate = 2;
  return t;
}

// The words after position joined: one blank between words, none around "(", ")", ","
// and "="; LOG becomes LN outside SPICE3 and HSPICE texts.
std::string JoinWords(const std::vector<std::string>& words, std::size_t position) {
  const int dialect = CurrentStatementDialect();
  const bool natural = dialect != kDialectSpice3 && dialect != kDialectHSpice;
  auto tight = [](const std::string& w) { return w == "(" || w == ")" || w == "," || w == "="; };
  std::string out;
  for (std::size_t i = position; i < words.size(); ++i) {
    const std::string& w = (natural && words[i] == "LOG") ? std::string("LN") : words[i];
    // The previous word is read only after one has been written, so i is at least 1 here. The
    // words A, =, {B}, C give "A={B} C".
    if (!out.empty() && !tight(w) && !tight(words[i - 1])) out += ' ';
    out += w;
  }
  return out;
}

}  // namespace

MessageId OnUStatement(const char* statement) {
  std::vector<std::string> words;
  std::vector<std::size_t> offsets;
  std::string written;
  try {
    words = Words(statement, &offsets);
    written = StatementAsWritten(statement);
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  const std::string name = words.empty() ? std::string() : words[0];
  const std::string typeWord = words.size() > 1 ? words[1] : std::string();
  const TypeInfo info = LookUpType(typeWord);
  // Tested before CreateTextPart, so an unknown type makes no part. Later errors pass first along
  // as the part they belong to.
  if (info.row < 0) return ReportStatementError(kMsgUnknownComponent, nullptr, typeWord.c_str());
  CircuitModel* document = TextPartDocument();
  CircuitElement* first = nullptr;
  if (MessageId r = CreateTextPart(name, info.base, &first)) return r;
  first->spiceFormat = static_cast<std::int16_t>(CurrentStatementDialect());

  // Numbers in parentheses.
  const int base = info.base;
  const std::string typeName = ElectricalTypeTable[info.row].typeName;
  std::size_t at = 2;
  std::vector<int> values;
  std::vector<std::string> valueWords;
  if (info.parameters > 0) {
    // The number of values must be exact: NAND(2,3) fails at the comma, where ")" is expected.
    if (at >= words.size() || words[at] != "(") return ReportStatementError(kMsgExpectingWord, first, "(");
    ++at;
    for (int i = 0; i < info.parameters; ++i) {
      if (i > 0) {
        if (at >= words.size() || words[at] != ",") return ReportStatementError(kMsgExpectingWord, first, ",");
        ++at;
      }
      if (at >= words.size() || words[at] == ")" || words[at] == ",")
        return ReportStatementError(kMsgExpectingWord, first, "value");
      const std::string& v = words[at++];
      // At most nine digits keep std::stoi from overflowing, as 999999999 fits in an int. A sign,
      // a decimal point or a braced expression is refused.
      bool digits = !v.empty() && v.size() <= 9;
      for (char c : v) digits = digits && std::isdigit(static_cast<unsigned char>(c));
      // A stimulus's second number is its format (digits of its own), not a count.
      const bool format = base == kTypeStim && i == 1;
      // STIM(5,11111) passes although 11111 is above kMaxParameter.
      if (!digits || (!format && std::stoi(v) > kMaxParameter))
        return ReportStatementError(kMsgIllegalNumber, first, v.c_str());
      values.push_back(std::stoi(v));
      // The digits are kept as written, since the format is passed on as text and an int would
      // lose a leading zero.
      valueWords.push_back(v);
    }
    if (at >= words.size() || words[at] != ")") return ReportStatementError(kMsgExpectingWord, first, ")");
    ++at;
  }
  const int p1 = values.size() > 0 ? values[0] : 0, p2 = values.size() > 1 ? values[1] : 0;
  const int p3 = values.size() > 2 ? values[2] : 0;
  const bool arrays = info.family == Family::GateArray || info.family == Family::TristateArray;
  int instances = 1;
  // An array's gate count is its last number: the only one in BUFA(4), the second in NANDA(2,4).
  // Flip-flops and pulls have just that one number.
  if (arrays) instances = values.empty() ? 0 : values.back();
  if (info.family == Family::FlipFlop || info.family == Family::Pull) instances = p1;
  if (instances < 1) return ReportStatementError(kMsgIllegalGateCount, first, nullptr);

  // Component counts and pins of one instance.
  int data1 = 0, data2 = 0, pins = -1;
  const int gateInputs = arrays ? (info.inputsPerGate ? info.inputsPerGate : p1) : p1;
  std::vector<char> kinds;  // own pins only
  if (base == kTypeStim || base == kTypeFstim) {
    data2 = p1;
    pins = p1;
  } else if (IsProgrammableArray(base)) {
    data1 = p1;
    data2 = p2;
    pins = p1 + p2;
  } else if (typeName == "LOGICEXP") {
    data1 = p1;
    data2 = p2;
    pins = p1 + p2;
    kinds.assign(static_cast<std::size_t>(p1), 'i');
    kinds.resize(static_cast<std::size_t>(pins), 'o');
  } else if (typeName == "PINDLY") {
    data1 = p1;
    data2 = p2;
    // PINDLY(2,1,1) has 2 * 2 + 1 + 1 = 6 pins. Each resize below fills only the places it adds,
    // so the kinds come out as i, i, e, r, o, o.
    pins = 2 * p1 + p2 + p3;
    kinds.assign(static_cast<std::size_t>(p1), 'i');
    kinds.resize(static_cast<std::size_t>(p1 + p2), 'e');
    kinds.resize(static_cast<std::size_t>(p1 + p2 + p3), 'r');
    kinds.resize(static_cast<std::size_t>(pins), 'o');
  } else if (typeName == "CONSTRAINT") {
    data1 = p1;
    pins = p1;
    kinds.assign(static_cast<std::size_t>(p1), 'i');
  } else if (base >= 74 && base <= 77) {
    data1 = p1;
    data2 = p2;
    // With p1 = 2 and p2 = 3 this is 7. The largest counts give 100000001, which still fits in an
    // int and is then refused by the node limit.
    pins = p1 * p2 + 1;
  } else {
    // The remaining types leave the count to GetComponentPinCount. The probe is a temporary, so an
    // illegal count adds no component to the document's pool.
    ComponentDefinition probe;
    probe.type = base;
    probe.data1 = static_cast<std::int16_t>(gateInputs);
    pins = GetComponentPinCount(probe);
    data1 = gateInputs;
  }
  if (pins < 1) return ReportStatementError(kMsgIllegalPinCount, first, nullptr);

  // Nodes of the statement.
  long long nodeWords = pins;
  const int flipFlopData = (typeName == "JKFF" || typeName == "SRFF") ? 2 : 1;
  // Each gate has its inputs and one output: NANDA(2,4) needs 4 * (2 + 1) = 12 words, and
  // NAND3A(2,4) one more for the node its gates share.
  if (info.family == Family::GateArray) nodeWords = static_cast<long long>(instances) * (gateInputs + 1);
  if (info.family == Family::TristateArray) nodeWords = static_cast<long long>(instances) * (gateInputs + 1) + 1;
  // Three shared words, then the data words and two more for each flip-flop: JKFF(2) needs 3 + 2 *
  // (2 + 2) = 11, DFF(2) needs 3 + 2 * (1 + 2) = 9.
  if (info.family == Family::FlipFlop) nodeWords = 3 + static_cast<long long>(instances) * (flipFlopData + 2);
  if (info.family == Family::Pull) nodeWords = instances;
  if (nodeWords > kMaxStatementNodes)
    return ReportStatementError(kMsgIllegalNumber, first, std::to_string(nodeWords).c_str());

  // The component: one for the statement's counts (own-pin kinds carry the node words as
  // pin names, so each such statement has its own).
  ComponentDefinition* component = NewTextComponent(*document, base);
  if (!component) return kMsgAlreadyReported;
  component->data1 = static_cast<std::int16_t>(data1);
  component->data2 = static_cast<std::int16_t>(data2);

  // Power and ground nodes.
  std::string power = at < words.size() ? words[at++] : std::string();
  std::string ground = at < words.size() ? words[at++] : std::string();

  if (at + static_cast<std::size_t>(nodeWords) > words.size())
    return ReportStatementError(kMsgMissingNodes, first, nullptr);
  const std::size_t nodeStart = at;
  at += static_cast<std::size_t>(nodeWords);
  try {
    component->pins.resize(static_cast<std::size_t>(pins));
    // Kinds are set for LOGICEXP, PINDLY and CONSTRAINT, which make a single part with one word
    // per pin, so word i belongs to pin i.
    if (!kinds.empty())
      for (int i = 0; i < pins; ++i) {
        const std::string& w = words[nodeStart + static_cast<std::size_t>(i)];
        if (w == "0") return ReportStatementError(kMsgZeroDigitalNode, first, nullptr);
        component->pins[static_cast<std::size_t>(i)].kind = kinds[static_cast<std::size_t>(i)];
        component->pins[static_cast<std::size_t>(i)].name = w;
      }
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }

  // The parts, one per instance, and their nodes.
  std::vector<CircuitElement*> parts{first};
  // DFF(3) named U1 gives U1, U1__1 and U1__2; the first was created above.
  for (int k = 1; k < instances; ++k) {
    CircuitElement* part = nullptr;
    if (MessageId r = CreateTextPart(name + "__" + std::to_string(k), base, &part)) return r;
    part->spiceFormat = first->spiceFormat;
    parts.push_back(part);
  }
  for (CircuitElement* part : parts) {
    part->definition = component;
    try {
      part->pinNodes.assign(static_cast<std::size_t>(pins), 0);
    } catch (const std::bad_alloc&) {
      ReportMessage("E", kMsgOutOfMemory);
      return kMsgAlreadyReported;
    }
  }
  auto word = [&](long long i) { return words[nodeStart + static_cast<std::size_t>(i)]; };
  for (int k = 0; k < instances; ++k) {
    CircuitElement& part = *parts[static_cast<std::size_t>(k)];
    std::vector<std::string> own;
    switch (info.family) {
      case Family::Simple:
        for (int i = 0; i < pins; ++i) own.push_back(word(i));
        break;
      case Family::GateArray:
        // Inputs stand gate by gate, then the outputs: in NANDA(2,4) gate k = 1 takes words 2 and
        // 3 and output word 4 * 2 + 1 = 9.
        for (int j = 0; j < gateInputs; ++j) own.push_back(word(static_cast<long long>(k) * gateInputs + j));
        own.push_back(word(static_cast<long long>(instances) * gateInputs + k));
        break;
      case Family::TristateArray:
        for (int j = 0; j < gateInputs; ++j) own.push_back(word(static_cast<long long>(k) * gateInputs + j));
        // The shared word sits between inputs and outputs: in NAND3A(2,4) gate k = 1 takes words 2
        // and 3, the shared 8 and output 10.
        own.push_back(word(static_cast<long long>(instances) * gateInputs));
        own.push_back(word(static_cast<long long>(instances) * gateInputs + 1 + k));
        break;
      case Family::FlipFlop:
        for (int j = 0; j < 3; ++j) own.push_back(word(j));
        // These words are grouped by pin, not by flip-flop: in JKFF(2) part k = 1 takes the shared
        // 0, 1 and 2, then 4, 6, 8 and 10.
        for (int j = 0; j < flipFlopData + 2; ++j) own.push_back(word(3 + static_cast<long long>(j) * instances + k));
        break;
      case Family::Pull:
        own.push_back(word(k));
        break;
    }
    // The limit keeps i inside pinNodes even if own holds more words than the component has pins.
    for (std::size_t i = 0; i < own.size() && static_cast<int>(i) < pins; ++i)
      if (MessageId r = MapTextNode(part, own[i], static_cast<int>(i))) return r;
  }

  // Models, keywords and the statement text.
  std::vector<std::pair<int, std::string>> attributes;
  if (base == kTypeStim && values.size() > 1) attributes.push_back({kAttrFormat, valueWords[1]});
  attributes.push_back({kAttrPowerNode, power});
  attributes.push_back({kAttrGroundNode, ground});
  // Models are taken by position: a base type with a modelType takes the next word as its timing
  // model and the one after as its I/O model; other types start with the I/O model.
  if (ElectricalTypeTable[base].modelType != -1 && at < words.size())
    attributes.push_back({kAttrTimingModel, words[at++]});
  if (at < words.size()) attributes.push_back({kAttrIoModel, words[at++]});
  // Each round takes one keyword with its value and moves at past them. An unknown word ends the
  // loop with at still on it, so it starts the rest text below.
  for (;;) {
    if (at >= words.size()) break;
    const std::string& key = words[at];
    int id = 0;
    const bool arrayOrFile = IsProgrammableArray(base) || base == kTypeFstim;
    if (arrayOrFile && (SameName(key, "FILE") || (IsProgrammableArray(base) && SameName(key, "DATA")))) {
      std::size_t next = at + 1;
      if (next < words.size() && words[next] == "=") ++next;
      if (next >= words.size()) return ReportStatementError(kMsgExpectingWord, first, "value");
      std::string value;
      if (SameName(key, "FILE")) {
        // A file name keeps the case it was written in.
        value = written.substr(offsets[next], words[next].size());
        ++next;
        if (value.size() >= 2 && value.front() == '|' && value.back() == '|')
          value = "{" + value.substr(1, value.size() - 2) + "}";
        attributes.push_back({kAttrFile, value});
      } else {
        // The fuse data: the words up to the one holding the second '$', joined.
        int dollars = 0;
        // DATA=B$ 01 10$ gives "B$ 01 10$". Without a second '$' the loop takes the words up to
        // the end of the statement.
        while (next < words.size() && dollars < 2) {
          const std::string& w = words[next++];
          if (w == ")" || w == "}" || w == "(") continue;
          for (char c : w) dollars += c == '$';
          if (!value.empty()) value += ' ';
          value += w;
        }
        attributes.push_back({kAttrData, value});
      }
      at = next;
      continue;
    }
    if (base == kTypeFstim && SameName(key, "SIGNAMES")) {
      std::size_t next = at + 1;
      if (next < words.size() && words[next] == "=") ++next;
      // The names take up the remaining words, so SIGNAMES has to be the last keyword; rest is
      // then empty and no extra text is reported.
      attributes.push_back({kAttrSignames, JoinWords(words, next)});
      at = words.size();
      break;
    }
    if (key == "IO_LEVEL") id = kAttrIoLevel;
    else if (key == "MNTYMXDLY") id = kAttrMntymx;
    else if (key == "TIMESTEP" && base == kTypeStim) id = kAttrTimeStep;
    if (!id) break;
    // The "=" is required after IO_LEVEL and MNTYMXDLY but may be left out after TIMESTEP. Where
    // it is required and absent, the word is not taken as a keyword and goes to the rest text.
    std::size_t next = at + 1;
    if (next < words.size() && words[next] == "=") ++next;
    else if (id != kAttrTimeStep) break;
    if (next >= words.size()) return ReportStatementError(kMsgExpectingWord, first, "value");
    attributes.push_back({id, words[next]});
    at = next + 1;
  }
  std::string rest = JoinWords(words, at);
  int restAttribute = 0;
  if (typeName == "LOGICEXP") {
    restAttribute = kAttrLogic;
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') rest = rest.substr(1, rest.size() - 2);
  } else if (typeName == "PINDLY") {
    restAttribute = kAttrPinDelay;
  } else if (typeName == "CONSTRAINT") {
    restAttribute = kAttrConstraint;
  } else if (base == kTypeStim) {
    restAttribute = kAttrCommand;
  } else if (!rest.empty()) {
    return ReportStatementError(kMsgExtraText, first, rest.c_str());
  }
  // For the types that have such an attribute, an empty rest is stored as well.
  if (restAttribute) attributes.push_back({restAttribute, rest});
  // Each part gets the whole list in the same order, so U1__1 carries the same models, power and
  // ground as U1.
  for (CircuitElement* part : parts)
    for (const auto& [id, text] : attributes)
      if (MessageId r = SetTextPartAttribute(*part, id, text)) return r;
  return kMsgOk;
}

}  // namespace qv
