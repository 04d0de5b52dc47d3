/*
 * Turns sources defined by an expression, a table or a transfer function, and the sample and hold,
 * into device records. The builders run in the component loop, where they expand the part's
 * attribute texts and store them, or the numbers read from them, in the record. A check then tries
 * the function-source expressions while current-sense sources can still be added. A later step
 * compiles the expressions for good, and a last one reads the compiled tokens to find the unknowns
 * and derivatives. That order matters, because these passes work on what the earlier ones left in
 * the device lists.
 */
#include "netlist/builders/build_behavioural_sources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "core/analysis_kind.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "devices/controlled_source_records.h"
#include "devices/model_type_table.h"
#include "devices/timed_part_records.h"
#include "expr/compiler.h"
#include "expr/derivative.h"
#include "expr/run_data.h"
#include "models/device_release.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/current_sense.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/builders/device_instance.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/options_table.h"

namespace qv {
namespace {

constexpr int kAttrTable = 23, kAttrLaplace = 24, kAttrFreq = 25, kAttrKeyword = 34, kAttrClockFrequency = 36, kAttrZexp = 37, kAttrInputExpr = 38,
              kAttrSampleExpr = 39, kAttrPeriod = 40, kAttrNoiseExpression = 58, kAttrDerivative = 86;
constexpr int kAnalysisAc = 1;
constexpr int kSampleAndHoldType = 135;

const int* Pins() { return Compile().g_pinNodes; }

// The cast matters: passing a negative char to isalnum is undefined behaviour.
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The length does not change, so a position found in the upper-case copy is also valid in the
// original text. ExpandSdtDdt relies on this.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A text written as one brace group loses its braces (an expression, not a value list).
std::string WithoutOuterBraces(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  // A text of nothing but blanks becomes empty, which callers treat as not given.
  if (first == std::string::npos) return {};
  text = text.substr(first, last - first + 1);
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return text;
  int depth = 0;
  // The braces go only if the first one closes at the very end. In "{a}+{b}" the depth returns to
  // 0 at index 2, before the end, so the text is kept whole; "{a+{b}}" stays open to its last
  // character and becomes "a+{b}".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    else if (text[i] == '}' && --depth == 0 && i + 1 < text.size()) return text;
  }
  return text.substr(1, text.size() - 2);
}

// The controlled-source pattern of an electrical type of a four-type family.
ControlledPins PinsOf(int type, int firstType) {
  // Pins 0 and 1 are the output and pins 2 and 3 the control. The pattern is the type's offset in
  // its family, from 0 to 3, so the four types of a family must have consecutive numbers.
  const int* pins = Pins();
  ControlledPins p{};
  p.outputPlus = pins[0];
  p.outputMinus = pins[1];
  p.controlPlus = pins[2];
  p.controlMinus = pins[3];
  p.electricalType = type;
  p.pattern = type - firstType;
  return p;
}

MessageId Link(DeviceInstance& device, int type, CircuitElement& part) {
  return LinkDeviceToPart(&device, type, nullptr, nullptr, part);
}

// ---- Function sources ----

constexpr MessageId kMsgExpectingText = 11900;  // "%EExpecting '%s'."

// The text is stored and not compiled here. The check and compile steps find the source through
// the device list, so sources whose pointer the caller drops are compiled too. A null result
// always comes with the reason in error.
FunctionSource* NewFunctionSource(int type, int plus, int minus, const std::string& text, MessageId& error) {
  auto* f = AllocateRecord<FunctionSource>(DeviceKind::FunctionSource, kTagOther, nullptr, error);
  if (!f) return nullptr;
  f->electricalType = type;
  f->plus = plus;
  f->minus = minus;
  if (MessageId r = AppendExpressionText(text, f->value)) {
    error = r;
    return nullptr;
  }
  return f;
}

// The name an internal node was just given (the last entry of the node names).
std::string LastNodeName() { return NodeEntryName(CompilerNodes().g_nodeNames.back()); }

// The next SDT or DDT operator of the text: its position, or npos.
std::size_t FindIntegralOperator(const std::string& upper) {
  // Written as at + 3 <= size because size - 3 would wrap round for a text shorter than three
  // characters.
  for (std::size_t at = 0; at + 3 <= upper.size(); ++at) {
    const std::string_view word(upper.data() + at, 3);
    if (word != "SDT" && word != "DDT") continue;
    // The word must stand alone: a name such as XSDT or X1.SDT is passed over here, and SDTX by
    // the next test.
    if (at > 0 && (IsNameCharacter(upper[at - 1]) || upper[at - 1] == '.')) continue;
    if (at + 3 < upper.size() && IsNameCharacter(upper[at + 3])) continue;
    return at;
  }
  return std::string::npos;
}

// Every SDT(x) and DDT(x) of the text becomes V(<part>_Out) of an internal circuit: a
// voltage source making V(<part>_In) = x, and either a 1 F capacitor charged by the
// current V(<part>_In) (its voltage the integral of x from time 0) or a 1 H inductor
// carrying that current (its voltage the derivative of x).
MessageId ExpandSdtDdt(std::string& text, CircuitElement& part) {
  // The text is searched again from its start after each replacement, since the rewrite moves
  // everything behind it.
  for (std::size_t at; (at = FindIntegralOperator(Upper(text))) != std::string::npos;) {
    // Read now, because the text at this position is overwritten further down.
    const bool integral = std::toupper(static_cast<unsigned char>(text[at])) == 'S';
    std::size_t open = at + 3;
    while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
    if (open >= text.size() || text[open] != '(') return ReportPartMessage(true, &part, kMsgExpectingText, "(");
    // Finds the parenthesis that matches the opening one: for "SDT(a*(b+c))+1" the operand is
    // "a*(b+c)" and "+1" stays behind it. Reaching the end of the text means it was never closed.
    std::size_t close = open;
    for (int depth = 0; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    if (close >= text.size()) return ReportPartMessage(true, &part, kMsgExpectingText, ")");
    // The two names must be given and read back one after the other. LastNodeName looks at the
    // newest entry, so naming both nodes first would return the _Out name twice.
    const int in = NewInternalNode(), out = NewInternalNode();
    if (MessageId r = NameInternalNode(part, "_In", in)) return r;
    const std::string inName = LastNodeName();
    if (MessageId r = NameInternalNode(part, "_Out", out)) return r;
    const std::string outName = LastNodeName();
    // Copied before the rewrite, because open and close are positions in the old text.
    const std::string operand = text.substr(open + 1, close - open - 1);
    text = text.substr(0, at) + "V(" + outName + ")" + text.substr(close + 1);
    MessageId error = kMsgOk;
    // Holds the _In node at the operand's value, so the circuit behind it reads a plain node
    // voltage instead of the whole expression.
    if (!NewFunctionSource(kTypeNfv, in, 0, operand, error)) return error;
    if (integral) {
      // The factor (T>0) is zero at time 0, so no charging current flows there and the integral
      // starts from zero. The current runs from ground into the _Out node; an operand of 2 held
      // for 3 seconds puts 6 V on the 1 F capacitor.
      if (!NewFunctionSource(kTypeNfi, 0, out, "V(" + inName + ")*(T>0)", error)) return error;
      if (!NewCapacitor(out, 0, 1.0, error)) return error;
      // A capacitor is open at DC, so without this resistor the _Out node would have no DC path to
      // ground.
      if (!NewResistor(0, out, Compile().g_gminResistance, 0, error)) return error;
    } else {
      // Drives a current equal to V(_In) from ground into the _Out node, where the inductor
      // carries it back. The inductor voltage is L di/dt, so an operand rising by 3 per second
      // gives 3 V. At DC the inductor is a short and the derivative is zero.
      auto* follower = AllocateRecord<DependentSource>(DeviceKind::DependentSource, kTagOther, nullptr, error);
      if (!follower) return error;
      follower->electricalType = kTypeIofV;
      follower->controlPlus = in;
      follower->controlMinus = 0;
      follower->outputPlus = 0;
      follower->outputMinus = out;
      follower->gain = 1.0;
      if (!NewInductor(1.0, 0, out, error)) return error;
    }
  }
  return kMsgOk;
}

// The operator circuits are expanded first, so the part's own source is made from a text in which
// they are already node voltages. That source is the one linked to the part.
MessageId BuildFunctionSourcePart(CircuitElement& part, int type, const std::string&) {
  MessageId error = kMsgOk;
  std::string value = WithoutOuterBraces(ExpandedAttributeText(part, kAttrValue, error));
  if (error != kMsgOk) return error;
  // The operators' circuits belong to the part (messages and reports name it).
  const DeviceListMark mark = MarkDeviceLists();
  // The result is tested after ownership is set, so devices made before a failure belong to the
  // part as well.
  error = ExpandSdtDdt(value, part);
  OwnDevicesSince(mark, part);
  if (error != kMsgOk) return error;
  FunctionSource* f = NewFunctionSource(type, Pins()[0], Pins()[1], value, error);
  if (!f) return error;
  // The AC expression and the noise density serve AC analyses alone.
  if (CurrentAnalysis().g_analysisKind == kAnalysisAc) {
    const std::string noise = WithoutOuterBraces(ExpandedAttributeText(part, kAttrNoiseExpression, error));
    if (error != kMsgOk) return error;
    if (!noise.empty())
      if (MessageId r = AppendExpressionText(noise, f->noise)) return r;
    if (MessageId r = AppendAcFrequencyExpression(part, f->acValue)) return r;
    if (f->acValue.text) {
      const std::string ac = WithoutOuterBraces(f->acValue.text);
      if (MessageId r = AppendExpressionText(ac, f->acValue)) return r;
    }
  }
  return Link(f->header, type, part);
}

// The unknowns an expression reads: solution-vector operands and equation indexes, in
// first-read order, ground left out.
void CollectUnknowns(const CompiledExpression& e, std::vector<int>& unknowns) {
  // An unknown can appear in two ways: as an index token, or as a pointer into the solution
  // vector. A pointer to solution + 5 is turned back into unknown 5, while pointers outside the
  // vector are other data and are ignored.
  const ExprSolutionState& s = RunData().solution;
  auto add = [&](int v) {
    // Index 0 is ground, and an unknown read twice is recorded once. The order of first use is
    // kept, and the dependency records follow it.
    if (v > 0 && v < s.size && std::find(unknowns.begin(), unknowns.end(), v) == unknowns.end()) unknowns.push_back(v);
  };
  for (const ExpressionToken& t : e.tokens) {
    if (t.opcode == kOpSolutionIndex) add(t.index);
    else if (t.opcode == kOpDoublePtr && s.solution && t.pointer >= s.solution && t.pointer < s.solution + s.size)
      add(static_cast<int>(static_cast<const double*>(t.pointer) - s.solution));
  }
  // Arguments and shared subexpressions have token lists of their own, which the loop above does
  // not reach. Leaving them out would lose unknowns and their derivatives.
  for (const auto& a : e.argumentExpressions) CollectUnknowns(*a, unknowns);
  for (const auto& c : e.commonParts) CollectUnknowns(*c, unknowns);
}

// AC compiles read unknowns by index, which the symbolic derivative cannot follow: the
// operating point of an AC run differentiates numerically.
bool WantsNumericDerivative(const CircuitElement* part) {
  // This comes before the options and the part's setting, so in an AC run even a part marked
  // ALGEBRAIC differentiates numerically.
  if (CurrentAnalysis().g_analysisKind == 1) return true;
  bool numeric = OptionsGlobals().values.NUMERIC_DERIVATIVE != 0;
  if (part) {
    // The error stays local: the setting is optional, and a text other than the two words leaves
    // the NUMERIC_DERIVATIVE option in charge. Sources made for SDT and DDT have no part in their
    // header and so follow the option alone.
    MessageId error = kMsgOk;
    const std::string mode = Upper(ExpandedAttributeText(*part, kAttrDerivative, error));
    if (mode == "ALGEBRAIC") numeric = false;
    else if (mode == "NUMERIC") numeric = true;
  }
  return numeric;
}

// The records of the unknowns an AC expression reads; their complex derivatives are
// found at each frequency.
MessageId PrepareAcDependencies(FunctionSource& f) {
  // A source without a compiled AC expression, or with one that reads no unknowns, gets no
  // records.
  std::vector<int> unknowns;
  if (f.acValue.expression) CollectUnknowns(*f.acValue.expression, unknowns);
  if (unknowns.empty()) return kMsgOk;
  // The array comes zeroed and is handed to the source below, so just the variable has to be
  // filled in.
  auto* records = static_cast<FunctionDependency*>(std::calloc(unknowns.size(), sizeof(FunctionDependency)));
  if (!records) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  for (std::size_t i = 0; i < unknowns.size(); ++i) records[i].variable = unknowns[i];
  f.acDependencies = records;
  f.acDependencyCount = static_cast<std::int32_t>(unknowns.size());
  return kMsgOk;
}

// The dependency records of a compiled function source; algebraic derivatives where
// every function of the expression has a rule, numeric ones otherwise.
MessageId PrepareDerivatives(FunctionSource& f) {
  if (MessageId r = PrepareAcDependencies(f)) return r;
  // The value expression is collected separately from the AC one, and the two lists may differ.
  std::vector<int> unknowns;
  if (f.value.expression) CollectUnknowns(*f.value.expression, unknowns);
  // Set before the early return, so the flag is valid for a constant source too. Such a source has
  // no dependencies to differentiate.
  f.numericDerivative = WantsNumericDerivative(f.header.part) ? 1 : 0;
  if (unknowns.empty()) return kMsgOk;
  auto* records = static_cast<FunctionDependency*>(std::calloc(unknowns.size(), sizeof(FunctionDependency)));
  if (!records) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  // The source takes the array before the derivatives are worked out, so a later error return does
  // not lose it.
  f.dependencies = records;
  f.dependencyCount = static_cast<std::int32_t>(unknowns.size());
  const ExprSolutionState& s = RunData().solution;
  for (std::size_t i = 0; i < unknowns.size(); ++i) {
    records[i].variable = unknowns[i];
    records[i].derivative = 1e-20;
  }
  // The symbolic derivative names its variable by an address in the solution vector, so it cannot
  // be formed while that vector does not exist.
  if (f.numericDerivative || !s.solution) return kMsgOk;
  for (std::size_t i = 0; i < unknowns.size() && !f.numericDerivative; ++i) {
    // One derivative expression is built per unknown. Until it is released into its record it is
    // local, and the error paths must call FreeExpression on it themselves.
    auto derivative = std::make_unique<CompiledExpression>();
    InitExpression(*derivative);
    bool differentiable = true;
    std::string culprit;
    const MessageId e = DifferentiateToExpression(*f.value.expression, *derivative, s.solution + unknowns[i],
                                                  &differentiable, &culprit);
    // Excessive depth is not treated as an error, because numeric derivatives can still serve.
    // Other failures are reported against the part and stop the compile.
    if (e && e != kMsgDerivativeTooDeep) {
      FreeExpression(*derivative);
      return ReportPartMessage(true, f.header.part, e);
    }
    if (!differentiable || e == kMsgDerivativeTooDeep) {
      // A function without a derivative rule, or an expression nested too deeply for the
      // symbolic derivative: the whole source differentiates numerically.
      FreeExpression(*derivative);
      // One unknown without a rule switches the whole source over. Derivatives already stored for
      // earlier unknowns stay in their records, and the flag decides which method applies.
      f.numericDerivative = 1;
      break;
    }
    // The token count has to be read first: release() empties the unique_ptr, and the record then
    // holds the expression.
    records[i].derivativeExpression.tokenCount = static_cast<std::int32_t>(derivative->tokens.size());
    records[i].derivativeExpression.expression = derivative.release();
  }
  return kMsgOk;
}

// ---- Table sources ----

static_assert(sizeof(TablePoint) == 2 * sizeof(double) && sizeof(FrequencyRow) == 3 * sizeof(double),
              "table rows are plain arrays of doubles");

// A bracket error carries a word and a character, for example "Missing" and ")", so it is reported
// in a message of its own before the part message. The other table errors need just the id.
MessageId ReportTableError(CircuitElement& part, MessageId id, const std::string& what = {}, char c = 0) {
  if (id == kMsgTableBracket) {
    ReportMessage("NE", &part, id, what.c_str(), c);
    return ReportPartMessage(false, &part, id);
  }
  return ReportPartMessage(true, &part, id);
}

// A table text checked and read into a zeroed array of Row (perRow doubles each); null
// after reporting (error set).
template <class Row>
Row* ReadTable(CircuitElement& part, const std::string& text, int perRow, std::int32_t& count, MessageId& error) {
  // The characters and brackets are checked first, and the rows are parsed only if that succeeds,
  // so one bad table gives one error. Both callers treat a null result as already reported.
  std::string what;
  char c = 0;
  std::vector<std::vector<double>> rows;
  if (MessageId r = CheckTableText(text, &what, &c)) {
    error = ReportTableError(part, r, what, c);
  } else if (MessageId r = ParseTableRows(text, perRow, rows)) {
    error = ReportTableError(part, r);
  }
  if (error != kMsgOk) return nullptr;
  // The size is never zero here: a successful parse returns at least three rows, since even a
  // single written row gets its two end copies.
  auto* table = static_cast<Row*>(std::calloc(rows.size(), sizeof(Row)));
  if (!table) {
    AbortOutOfMemory();
    error = kMsgAlreadyReported;
    return nullptr;
  }
  // Row is filled as a flat run of doubles, which the size assertion above permits. perRow must
  // match the type, 2 for TablePoint and 3 for FrequencyRow, or values would land in the wrong
  // fields.
  auto* cells = reinterpret_cast<double*>(table);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int k = 0; k < perRow; ++k) cells[i * static_cast<std::size_t>(perRow) + static_cast<std::size_t>(k)] = rows[i][k];
  count = static_cast<std::int32_t>(rows.size());
  return table;
}

// The table of a part with a MODEL: the text between "[" and "]" of the PWL model of
// that name in the part's scope.
std::string PwlModelTable(const CircuitElement& part, const std::string& name, MessageId& error) {
  ModelDocument* models = BuildModels();
  int failed = 0;
  // The lookup starts from the part's scope, as with other model names. Without a model document
  // the row is -1 and is handled as a missing model.
  const int row = models ? ResolveModelName(*models, kModelPwl, PartScope(part), name, &failed) : -1;
  if (row < 0 || failed) {
    // The message with the model's name is given when the lookup found nothing but did not itself
    // fail. The part message follows in both cases.
    if (!failed) ReportMessage("NE", &part, kMsgMissingModel, name.c_str());
    error = ReportPartMessage(false, &part, kMsgMissingModel);
    return {};
  }
  const std::string& text = models->modelTable[static_cast<std::size_t>(row)].parameterText;
  // Runs from the first "[" to the last "]". A model without them yields an empty text and no
  // error here; ReadTable then rejects it, because a table needs at least one row.
  const std::size_t open = text.find('['), close = text.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return text.substr(open + 1, close - open - 1);
}

// A MODEL attribute takes precedence: the part's own TABLE text is read only when no model is
// named. Points are stored as pairs, sorted by their first number.
MessageId BuildTableSource(CircuitElement& part, int type, const std::string&) {
  MessageId error = kMsgOk;
  auto* t = AllocateRecord<TableSource>(DeviceKind::TableSource, kTagOther, nullptr, error);
  if (!t) return error;
  t->pins = PinsOf(type, kTypeNtIofV);
  const std::string model = ExpandedAttributeText(part, kAttrModel, error);
  const std::string text = model.empty() ? ExpandedAttributeText(part, kAttrTable, error)
                                         : PwlModelTable(part, model, error);
  if (error != kMsgOk) return error;
  if (!(t->points = ReadTable<TablePoint>(part, text, 2, t->pointCount, error))) return error;
  return Link(t->header, type, part);
}

// ---- Laplace sources ----

MessageId BuildLaplaceSource(CircuitElement& part, int type, bool zDomain) {
  // Serves both the Laplace and the z-domain parts, which differ in the attribute read and in the
  // rewrite of Z below.
  MessageId error = kMsgOk;
  auto* l = AllocateRecord<LaplaceSource>(DeviceKind::LaplaceSource, kTagOther, nullptr, error);
  if (!l) return error;
  // The z-domain types lie 100 above their Laplace counterparts, so 132 becomes 32. The device is
  // also linked under the lower number, and from there on it is a Laplace source like the others.
  const int familyType = zDomain ? type - 100 : type;
  l->pins = PinsOf(familyType, kTypeLfIofV);
  std::string text = WithoutOuterBraces(ExpandedAttributeText(part, zDomain ? kAttrZexp : kAttrLaplace, error));
  if (error != kMsgOk) return error;
  if (zDomain) {
    const std::string clock = ExpandedAttributeText(part, kAttrClockFrequency, error);
    if (error != kMsgOk) return error;
    // Z stands for a delay measured in clock periods, so without a clock frequency it cannot be
    // turned into a function of S.
    if (clock.empty()) return ReportPartMessage(true, &part, kMsgMissingClockFrequency);
    text = ExpandZTransform(text, clock);
  }
  if (MessageId r = AppendExpressionText(text, l->transfer)) return r;
  return Link(l->header, familyType, part);
}

// ---- Frequency-table sources ----

constexpr MessageId kMsgUnknownKeyword = 10844, kMsgTwoMagnitudeKeywords = 10845, kMsgTwoPhaseKeywords = 10846,
                    kMsgRealImaginaryMixed = 10850;

// The KEYWORD words into the formats: 0, or the message id (reported here).
MessageId ReadTableFormats(CircuitElement& part, const std::string& keywords, int& magnitude, int& phase) {
  // Words are compared exactly, so lower-case ones are refused as unknown. The two arrays run in
  // parallel and must keep the same order.
  static const char* kWords[] = {"MAG", "DB", "DEG", "RAD", "R_I"};
  static const int kCodes[] = {kTableMagnitude, kTableDb, kTableDegrees, kTableRadians, kTableRealImaginary};
  // -1 marks a format as not given yet, which is how a second word of the same kind is noticed and
  // where the defaults go in.
  magnitude = phase = -1;
  std::string word;
  // Runs one step past the end, where a blank is supplied, so the last word is completed like the
  // others.
  for (std::size_t i = 0; i <= keywords.size(); ++i) {
    const char c = i < keywords.size() ? keywords[i] : ' ';
    if (c != ' ' && c != ',' && c != '\t') {
      word.push_back(c);
      continue;
    }
    if (word.empty()) continue;
    int code = -1;
    for (int k = 0; k < 5; ++k)
      if (word == kWords[k]) code = kCodes[k];
    if (code < 0) return ReportPartMessage(true, &part, kMsgUnknownKeyword, word.c_str());
    // R_I counts as a magnitude word, so "MAG R_I" is refused as two magnitudes. R_I together with
    // DEG or RAD is caught after the loop, whichever came first.
    const bool isPhase = code == kTableDegrees || code == kTableRadians;
    if (isPhase && phase >= 0) return ReportPartMessage(true, &part, kMsgTwoPhaseKeywords);
    if (!isPhase && magnitude >= 0) return ReportPartMessage(true, &part, kMsgTwoMagnitudeKeywords);
    (isPhase ? phase : magnitude) = code;
    word.clear();
  }
  if (magnitude == kTableRealImaginary && phase >= 0) return ReportPartMessage(true, &part, kMsgRealImaginaryMixed);
  // What is missing defaults to decibels and degrees: "RAD" alone means decibels with radians, and
  // an empty text means decibels with degrees.
  if (magnitude < 0) magnitude = kTableDb;
  if (phase < 0) phase = kTableDegrees;
  return kMsgOk;
}

// Each row holds three numbers and is stored as written, without conversion; the two formats kept
// beside the rows tell how to read them. The keywords are settled before the rows are read.
MessageId BuildFrequencyTableSource(CircuitElement& part, int type, const std::string&) {
  MessageId error = kMsgOk;
  auto* t = AllocateRecord<Table3Source>(DeviceKind::Table3Source, kTagOther, nullptr, error);
  if (!t) return error;
  t->pins = PinsOf(type, kTypeLtIofV);
  const std::string keywords = ExpandedAttributeText(part, kAttrKeyword, error);
  const std::string text = ExpandedAttributeText(part, kAttrFreq, error);
  if (error != kMsgOk) return error;
  if (MessageId r = ReadTableFormats(part, keywords, t->magnitudeFormat, t->phaseFormat)) return r;
  if (!(t->rows = ReadTable<FrequencyRow>(part, text, 3, t->rowCount, error))) return error;
  return Link(t->header, type, part);
}

MessageId LaplacePart(CircuitElement& part, int type, const std::string&) { return BuildLaplaceSource(part, type, false); }
MessageId ZLaplacePart(CircuitElement& part, int type, const std::string&) { return BuildLaplaceSource(part, type, true); }

// ---- Sample and hold ----

MessageId BuildSampleAndHold(CircuitElement& part, int, const std::string&) {
  // The sampling moment comes from a control expression, a period or both, and a part with neither
  // is refused at the end. The input and control stay as text until CompileBehaviouralExpressions.
  MessageId error = kMsgOk;
  auto* sh = AllocateRecord<SampleAndHold>(DeviceKind::SampleAndHold, kTagOther, nullptr, error);
  if (!sh) return error;
  // The output is pin 1 against ground; pin 0 is the input the expressions read.
  sh->plus = Pins()[1];
  sh->minus = 0;
  const std::string input = ExpandedAttributeText(part, kAttrInputExpr, error);
  const std::string sample = ExpandedAttributeText(part, kAttrSampleExpr, error);
  const std::string period = ExpandedAttributeText(part, kAttrPeriod, error);
  if (error != kMsgOk) return error;
  if (MessageId r = AppendExpressionText(input, sh->input)) return r;
  if (!sample.empty())
    if (MessageId r = AppendExpressionText(sample, sh->control)) return r;
  // The text was expanded just to see whether a period is given. If not, the record keeps the
  // value it was allocated with.
  if (!period.empty()) sh->period = EvaluatePartAttribute(part, kAttrPeriod, error);
  if (error != kMsgOk) return error;
  if (sample.empty() && period.empty()) return ReportPartMessage(true, &part, kMsgSampleNeedsTiming);
  return Link(sh->header, kSampleAndHoldType, part);
}

// ---- The compile step ----

// The function sources' expressions read the current-sense sources put in by the check.
MessageId CompileFunctionSourceExpressions() {
  // Sources made for SDT and DDT have no part of their own, so the owning part set by
  // OwnDevicesSince stands in and messages can still name it.
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource)) {
    CompiledHolder compiled;
    const CircuitElement* part = f->header.part ? f->header.part : DeviceOwnerPart(f->header);
    for (DeviceExpression* holder : {&f->value, &f->acValue, &f->noise})
      if (MessageId r = CompilePartExpression(part, *holder, compiled)) return r;
  }
  return kMsgOk;
}

MessageId CompileBehaviouralExpressions(CompileDocument&) {
  // Opened with false, unlike the check, which passes true: the equations can no longer grow, so
  // the sense sources put in earlier are used. The result is tested after the closing calls, so a
  // failure also leaves the current-sense state closed.
  OpenCurrentSense(false);
  const MessageId functions = CompileFunctionSourceExpressions();
  CloseCurrentSense();
  ForgetCurrentSenses();
  if (functions != kMsgOk) return functions;
  // These expressions are compiled after the current-sense state is closed, so they do not take
  // part in current sensing.
  for (LaplaceSource* l : Devices<LaplaceSource>(DeviceKind::LaplaceSource)) {
    CompiledHolder compiled;
    if (MessageId r = CompilePartExpression(l->header.part, l->transfer, compiled)) return r;
  }
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold)) {
    CompiledHolder compiled;
    if (MessageId r = CompilePartExpression(sh->header.part, sh->input, compiled)) return r;
    if (MessageId r = CompilePartExpression(sh->header.part, sh->control, compiled)) return r;
  }
  return kMsgOk;
}

// Right after the component loop, before the equations are numbered: every function
// source's expressions compile (their errors are reported here, ahead of the circuit
// checks); what they compile to is thrown away.
// Reading the current of a diode or a capacitor puts a current-sense source in series
// with it here, while the equations can still grow.
MessageId CheckFunctionSourceExpressions(CompileDocument&) {
  // Clears what an earlier compile may have left, then opens the state so that new sense sources
  // may be put in. They are not forgotten at the end, because the compile step still needs them.
  ForgetCurrentSenses();
  OpenCurrentSense(true);
  // The first error is kept in result instead of being returned at once, so CloseCurrentSense runs
  // on every path. After an error the remaining expressions are skipped.
  MessageId result = kMsgOk;
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource)) {
    const CircuitElement* part = f->header.part ? f->header.part : DeviceOwnerPart(f->header);
    for (const DeviceExpression* holder : {&f->value, &f->acValue, &f->noise})
      if (result == kMsgOk) result = CheckPartExpression(part, *holder);
  }
  CloseCurrentSense();
  return result;
}

// After the device expressions: the unknowns and derivatives of every function source.
MessageId PrepareFunctionSourceDerivatives(CompileDocument&) {
  // Needs the compiled tokens, so it cannot run before CompileBehaviouralExpressions.
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource))
    if (MessageId r = PrepareDerivatives(*f)) return r;
  return kMsgOk;
}

// Expects "(" or "{"; CheckTableText puts nothing else on its stack.
char CloserOf(char opener) { return opener == '(' ? ')' : '}'; }

// Where a sign may start a number: the text's start, after a blank or a comma, or after
// an exponent letter that follows a digit or a point.
bool SignStartsNumber(const std::string& text, std::size_t i) {
  // In "1E-3" the sign follows an E that follows a digit, so it is accepted. In "1-2" it follows a
  // digit directly, which makes it arithmetic, and CheckTableText refuses that outside braces.
  if (i == 0) return true;
  const char before = text[i - 1];
  if (before == ' ' || before == '\t' || before == ',' || before == '(') return true;
  if ((before == 'E' || before == 'e') && i >= 2)
    return std::isdigit(static_cast<unsigned char>(text[i - 2])) || text[i - 2] == '.';
  return false;
}

}  // namespace

MessageId CheckTableText(const std::string& text, std::string* what, char* character) {
  // Used as a stack of the brackets still open, innermost last. The outputs what and character are
  // written for bracket errors alone.
  std::string open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool inBraces = open.find('{') != std::string::npos;
    if (c == '(' || c == '{') {
      open.push_back(c);
      continue;
    }
    if (c == ')' || c == '}') {
      if (open.empty()) {
        *what = "Extra";
        *character = c;
        return kMsgTableBracket;
      }
      // The closing character must fit the innermost open bracket: "(1,2}" is reported as a
      // missing ")".
      if (CloserOf(open.back()) != c) {
        *what = "Missing";
        *character = CloserOf(open.back());
        return kMsgTableBracket;
      }
      open.pop_back();
      continue;
    }
    // Inside braces there is an expression, so its characters are not restricted; brackets are
    // still matched there.
    if (inBraces) continue;
    const bool allowed = IsNameCharacter(c) || c == ' ' || c == '\t' || c == ',' || c == '.' ||
                         ((c == '-' || c == '+') && SignStartsNumber(text, i));
    if (!allowed) return kMsgTableExpression;
  }
  // Of several brackets left open the innermost is reported: "({1" names the missing "}".
  if (!open.empty()) {
    *what = "Missing";
    *character = CloserOf(open.back());
    return kMsgTableBracket;
  }
  return kMsgOk;
}

MessageId ParseTableRows(const std::string& text, int perRow, std::vector<std::vector<double>>& rows) {
  // The values: separated by blanks or commas outside braces; parentheses are blanks.
  std::vector<std::string> values;
  std::string current;
  int depth = 0;
  auto flush = [&] {
    if (!current.empty()) values.push_back(current);
    current.clear();
  };
  // Blanks and commas inside braces belong to the value, so "{a, b}" is not split. The final brace
  // of a group is dropped and its first one kept: "{{a}+1}" is collected as "{{a}+1", and the
  // leading brace is removed before evaluation.
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (depth == 0 && (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')')) {
      flush();
      continue;
    }
    if (depth > 0 || c != '}') current.push_back(c);
  }
  flush();
  // The parentheses carry no meaning of their own, and only the number of values counts. "(0,0)
  // (1,5)" gives four values, or two rows of two; a fifth value would be a syntax error.
  if (values.empty() || values.size() % static_cast<std::size_t>(perRow) != 0) return kMsgTableSyntax;
  // Rows are gathered in a local list, so the caller's rows stay untouched when a value cannot be
  // evaluated.
  std::vector<std::vector<double>> read;
  for (std::size_t i = 0; i < values.size(); i += static_cast<std::size_t>(perRow)) {
    std::vector<double> row;
    for (int k = 0; k < perRow; ++k) {
      std::string value = values[i + static_cast<std::size_t>(k)];
      if (!value.empty() && value.front() == '{') value = value.substr(1);
      MessageId error = kMsgOk;
      row.push_back(EvaluateNumberText(value.c_str(), &error));
      if (error != kMsgOk) return kMsgTableSyntax;
    }
    read.push_back(std::move(row));
  }
  // Sorted first, then the lowest and highest rows doubled: a table written out of order
  // holds its end values like a sorted one (doubling the rows as written would double
  // inner rows of such a table).
  std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
  // For first values 2 and 1 the sort gives 1, 2 and the result is 1, 1, 2, 2. Rows with equal
  // first values keep their written order because the sort is stable.
  rows.clear();
  rows.push_back(read.front());
  rows.insert(rows.end(), read.begin(), read.end());
  rows.push_back(read.back());
  return kMsgOk;
}

// Uses z = e^(s/f) with f the clock frequency. With a clock of 1k, "1/Z" becomes
// "1/(EXP(S/(1k)))"; the outer parentheses keep powers right, so "Z^2" squares the whole
// exponential.
std::string ExpandZTransform(const std::string& text, const std::string& clock) {
  static const char* kDelimiters = " ,=()[]<>{}^~*/+-='!|&";
  auto delimiter = [](char c) { return std::strchr(kDelimiters, c) != nullptr; };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Replaced only where it stands alone between delimiters or at the ends of the text. An
    // underscore is not a delimiter, so a name such as Z_1 is left as it is.
    const bool alone = (text[i] == 'Z' || text[i] == 'z') && (i == 0 || delimiter(text[i - 1])) &&
                       (i + 1 == text.size() || delimiter(text[i + 1]));
    if (alone) out += "(EXP(S/(" + clock + ")))";
    else out.push_back(text[i]);
  }
  return out;
}

// Connects the builders to their part types and the later passes to the pipeline. The loops run
// from the first to the last type of a family and so depend on consecutive numbers.
void InstallBehaviouralSourceBuilders() {
  SetComponentBuilder(kTypeNfi, BuildFunctionSourcePart, false);
  SetComponentBuilder(kTypeNfv, BuildFunctionSourcePart, false);
  for (int type = kTypeNtIofV; type <= kTypeNtVofI; ++type) SetComponentBuilder(type, BuildTableSource, false);
  for (int type = kTypeLfIofV; type <= kTypeLfVofI; ++type) SetComponentBuilder(type, LaplacePart, false);
  // These are the z-domain types, which BuildLaplaceSource brings down to the Laplace family by
  // subtracting 100.
  for (int type = 131; type <= 134; ++type) SetComponentBuilder(type, ZLaplacePart, false);
  for (int type = kTypeLtIofV; type <= kTypeLtVofI; ++type) SetComponentBuilder(type, BuildFrequencyTableSource, false);
  SetComponentBuilder(kSampleAndHoldType, BuildSampleAndHold, false);
  AddDeviceExpressionStep(CompileBehaviouralExpressions);
  // Without this hook the function sources would have no dependency records, and without the next
  // one no current-sense sources would be in place when the expressions compile.
  PipelineHooks().prepareFunctionSourceDerivatives = PrepareFunctionSourceDerivatives;
  PipelineHooks().checkFunctionSources = CheckFunctionSourceExpressions;
}

}  // namespace qv
