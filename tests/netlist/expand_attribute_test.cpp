/*
 * Checks the text that comes back when stored definitions are substituted into an expression. A
 * test stores statements through Define, may add macro or subcircuit scopes, and compares the
 * result of Expand, which is the new text or a message id after "#". A scope has to be added
 * before the definitions placed in it, because all of them live in the one circuit held by the
 * fixture. The last two tests need no circuit and call the string helpers directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "netlist/reader/compile_settings.h"
#include "tests/netlist/expand_fixture.h"

namespace qv::test {
namespace {

// The three modes differ in what surrounds a substituted sum. With X defined as 1+2, the text 2*X
// gives 2*(1+2) in mode 1, 2*1+2 in mode 2, and in mode 0 the sum between the raw marker
// characters \x02 and \x01.
struct ExpandCase {
  const char* name;
  int windowKind;                     // 1 schematic, 2 SPICE text
  std::vector<const char*> defines;   // statements in scope 1
  const char* text;
  int mode;
  const char* expected;               // "#id" for a failure
  int message;                        // the message shown, 0 none
};

class ExpandTableTest : public ExpandFixture, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandTableTest, Expands) {
  const ExpandCase& c = GetParam();
  // Replaces the schematic circuit that SetUp built, so it must come before Define, or the
  // definitions would go into the circuit being thrown away.
  Start(c.windowKind);
  for (const char* d : c.defines) {
    // Define takes the kind from its caller, so it is worked out here from the start of the
    // statement. The comparison is case-sensitive, and .define falls to kDefineKind; the second
    // character then tells .FUNC from .PARAM.
    const bool param = std::string(d).rfind(".PARAM", 0) == 0 || std::string(d).rfind(".FUNC", 0) == 0;
    ASSERT_EQ(Define(d, 1, param ? (std::string(d)[1] == 'F' ? kFuncKind : kParamKind) : kDefineKind), 0) << d;
  }
  EXPECT_EQ(Expand(c.text, 1, c.mode), c.expected);
  EXPECT_EQ(LastMessageId(), c.message);
}

// A marker stands in a literal of its own where a digit follows, since a hexadecimal escape takes
// in all hex digits after it and \x021 would be one character. The number cases define K to show
// that a suffix belongs to its number: 10k stays 10K although K is 3, while the separate word in
// "10 k" becomes 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTableTest,
    ::testing::Values(
        ExpandCase{"NumberOnlyUpperCased", 1, {".DEFINE K 3"}, "10k", 1, "10K", 0},
        ExpandCase{"NumberWordsKeepTheirBlanks", 1, {".DEFINE K 3", ".DEFINE U 4"}, "2.2u  1e3 .5k ", 1, "2.2U  1E3 .5K ", 0},
        ExpandCase{"NameAfterNumberExpands", 1, {".DEFINE RVAL 5"}, "1k rval", 1, "1K 5", 0},
        ExpandCase{"LetterWordBesideNumberExpands", 1, {".DEFINE K 3"}, "10 k", 1, "10 3", 0},
        ExpandCase{"NameAfterOperatorExpands", 1, {".DEFINE K 3"}, "10-K", 1, "10-3", 0},
        ExpandCase{"SumInProductMode1", 1, {".DEFINE X 1+2"}, "2*X", 1, "2*(1+2)", 0},
        ExpandCase{"SumInProductMode2", 1, {".DEFINE X 1+2"}, "2*X", 2, "2*1+2", 0},
        ExpandCase{"SumInProductMode0", 1, {".DEFINE X 1+2"}, "2*X", 0, "2*\x02" "1+2\x01", 0},
        ExpandCase{"WholeTextMode0", 1, {".DEFINE X 1+2"}, "X", 0, "1+2", 0},
        ExpandCase{"WholeTextMode1", 1, {".DEFINE X 1+2"}, "X", 1, "1+2", 0},
        ExpandCase{"WholeTextMode2", 1, {".DEFINE X 1+2"}, "X", 2, "1+2", 0},
        ExpandCase{"SingleOperandNoParens", 1, {".DEFINE R 10K"}, "2*R", 1, "2*10K", 0},
        ExpandCase{"LowerCaseNameFound", 1, {".define rval 5"}, "rval*2", 1, "5*2", 0},
        ExpandCase{"QuotedTextKeepsCase", 1, {".DEFINE A 1"}, "\"a b\" a", 1, "\"a b\" 1", 0},
        ExpandCase{"NestedDefinitions", 1, {".DEFINE B 1+1", ".DEFINE A B*2"}, "A", 1, "(1+1)*2", 0},
        ExpandCase{"ValueFunctionArgumentsExpanded", 1, {".DEFINE W 2"}, "{SIN(W)}", 1, "{SIN(2)}", 0},
        ExpandCase{"NodeAndPartArgumentsPassedOver", 1, {".DEFINE OUT 2", ".DEFINE R1 4", ".DEFINE K 3"},
                   "DB(K*V(OUT))+I(R1)", 1, "DB(3*V(OUT))+I(R1)", 0},
        ExpandCase{"SeriesIndexPassedOver", 1, {".DEFINE N 2"}, "SERIES(N,1,3,N*2)", 1, "SERIES(N,1,3,N*2)", 0},
        ExpandCase{"BracedProduct", 1, {".DEFINE W 2"}, "{2*W}", 1, "{2*2}", 0},
        ExpandCase{"FunctionCall", 1, {".DEFINE MUL(A,B) A*B"}, "MUL(2,3)", 2, "2*3", 0},
        ExpandCase{"FunctionCallArgumentsExpanded", 1, {".DEFINE N 4", ".DEFINE MUL(A,B) A*B"}, "MUL(N,3)+1", 2, "4*3+1", 0},
        ExpandCase{"FunctionCallWithBlanks", 1, {".DEFINE SQ(X1) X1*X1"}, "SQ ( 5 )", 2, "5*5", 0},
        ExpandCase{"FunctionCallCountMismatch", 1, {".DEFINE MUL(A,B) A*B"}, "MUL(2)", 1, "#15055", 10884},
        ExpandCase{"FunctionWithoutParen", 1, {".DEFINE MUL(A,B) A*B"}, "MUL 2", 1, "#15055", 10880},
        ExpandCase{"FunctionUnclosed", 1, {".DEFINE MUL(A,B) A*B"}, "MUL(2,3", 1, "#15055", 11900},
        ExpandCase{"EmptyListCall", 1, {".DEFINE NOW() 7"}, "NOW()", 1, "7", 0},
        ExpandCase{"ParamOnlyInBraces", 1, {".PARAM P 7"}, "P+{P}", 1, "P+{7}", 0},
        ExpandCase{"SpiceTextBareNameKept", 2, {".DEFINE RVAL 5"}, "RVAL", 1, "RVAL", 0},
        ExpandCase{"SpiceTextBracedNameSubstituted", 2, {".DEFINE RVAL 5"}, "{RVAL}", 1, "{5}", 0},
        ExpandCase{"SelfReferenceEndsAtLimit", 1, {".DEFINE X X+1"}, "X", 1, "#15055", 10881},
        ExpandCase{"MutualReferenceEndsAtLimit", 1, {".DEFINE A B", ".DEFINE B A"}, "A", 1, "#15055", 10881},
        ExpandCase{"ParamFuncInBraces", 1, {".FUNC DBL(V) 2*V"}, "{DBL(3)}", 2, "{2*3}", 0},
        ExpandCase{"NoDefinitionsNoChange", 1, {}, "a+b", 1, "A+B", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExpandFixture, SelfReferenceThatGrowsFastEndsWithoutAHang) {
  // Each substitution adds a long copy; the text would reach gigabytes before the
  // substitution count ran out.
  std::string value = "X";
  // Gives 201 copies of X joined by plus signs, 401 characters, so substituting a single X adds
  // 400 characters to the text.
  for (int i = 0; i < 200; ++i) value += "+X";
  ASSERT_EQ(Define(".DEFINE X " + value), 0);
  EXPECT_EQ(Expand("X"), "#15055");
  EXPECT_EQ(LastMessageId(), 10881);
  ASSERT_EQ(Define(".DEFINE FF(A) FF(A)*FF(A)*FF(A)*FF(A)"), 0);
  EXPECT_EQ(Expand("FF(1)"), "#15055");
  EXPECT_EQ(LastMessageId(), 10881);
}

TEST_F(ExpandFixture, ForceAllTreatsTheWholeTextAsBraced) {
  // In a SPICE text circuit a bare name is kept, which makes the last Expand argument visible: 2*W
  // stays as it is without it and becomes 2*2 with it.
  Start(2);
  ASSERT_EQ(Define(".PARAM W 2", 1, kParamKind), 0);
  EXPECT_EQ(Expand("2*W", 1, 1, false), "2*W");
  EXPECT_EQ(Expand("2*W", 1, 1, true), "2*2");
  // An output expression of a SPICE text circuit: the value inside DB is read, the node
  // name inside V is not.
  ASSERT_EQ(Define(".DEFINE OUT 7", 1, kDefineKind), 0);
  EXPECT_EQ(Expand("DB(W*V(OUT))", 1, 1, true), "DB(2*V(OUT))");
}

// A parameter defined in the circuit's scope goes into the list of scope 0, which is why X1 finds
// it without a prefix. Being a parameter, it still needs braces, so a bare P is returned
// unchanged.
TEST_F(ExpandFixture, TopLevelParamIsSeenFromEveryScope) {
  const int x1 = AddScope("X1", kScopeSubcircuit);
  ASSERT_EQ(Define(".PARAM P 7", 1, kParamKind), 0);
  EXPECT_EQ(Expand("{P}", x1), "{7}");
  EXPECT_EQ(Expand("P", 1), "P");
  // Stored globally, still named in the circuit's own scope.
  ASSERT_EQ(circuit_->expander.Entries(0).size(), 1u);
  EXPECT_EQ(circuit_->expander.Entries(0)[0]->scopedName, "P");
  EXPECT_EQ(circuit_->expander.Entries(0)[0]->movedToGlobal, 1);
}

TEST_F(ExpandFixture, MacroScopeDefinitionsAreReachedOnlyByDottedNames) {
  const int x1 = AddScope("X1", kScopeMacro);
  ASSERT_EQ(Define(".DEFINE RVAL 5K", x1), 0);
  EXPECT_EQ(Expand("RVAL", x1), "5K");
  EXPECT_EQ(Expand("RVAL", 1), "RVAL");
  EXPECT_EQ(Expand("X1.RVAL", 1), "5K");
  // The scoped name is the scope's path, a dot and the name. Text in scope 1 has to spell it out,
  // while text inside X1 may use RVAL alone.
  EXPECT_EQ(circuit_->expander.Entries(x1)[0]->scopedName, "X1.RVAL");
}

TEST_F(ExpandFixture, DottedNameMustMatchTheWholeScopeName) {
  const int x12 = AddScope("X12", kScopeMacro);
  ASSERT_EQ(Define(".DEFINE RVAL 5K", x12), 0);
  // "X1" is only a prefix of "X12": another instance, not this one.
  EXPECT_EQ(Expand("X1.RVAL", 1), "X1.RVAL");
  EXPECT_EQ(Expand("X12.RVAL", 1), "5K");
}

TEST_F(ExpandFixture, NestedScopeNamesResolveRelativeToTheScope) {
  const int x1 = AddScope("X1", kScopeMacro);
  const int x1x2 = AddScope("X1.X2", kScopeMacro);
  ASSERT_EQ(Define(".DEFINE G 3", x1x2), 0);
  // From inside X1 the name X2.G is resolved to X1.X2.G, where G is stored; from scope 1 the full
  // path is written.
  EXPECT_EQ(Expand("X2.G", x1), "3");
  EXPECT_EQ(Expand("X1.X2.G", 1), "3");
}

TEST_F(ExpandFixture, SameNameInTwoInstancesIsNoDuplicate) {
  const int x1 = AddScope("X1", kScopeMacro);
  const int x2 = AddScope("X2", kScopeMacro);
  EXPECT_EQ(Define(".DEFINE R 1", x1), 0);
  EXPECT_EQ(Define(".DEFINE R 2", x2), 0);
  EXPECT_EQ(Expand("R", x1), "1");
  EXPECT_EQ(Expand("R", x2), "2");
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ExpandFixture, SubcircuitPassOnParameterIsLeftAlone) {
  CircuitModel model;
  CircuitElement& call = model.elements.emplace_back();
  // The calling part carries a $Param attribute for G, which marks G as passed in by the call.
  // Inside X1 the global value 9 must therefore not replace it, while the same text in scope 1
  // does become {9}.
  ASSERT_NE(SetAttributeValue(model, call, "$Param G", "1"), nullptr);
  const int x1 = AddScope("X1", kScopeSubcircuit);
  circuit_->scopeTable[x1].callingPart = &call;
  ASSERT_EQ(Define(".DEFINE G 9", 0), 0);
  EXPECT_EQ(Expand("{G}", x1), "{G}");
  EXPECT_EQ(Expand("{G}", 1), "{9}");
}

// For a subcircuit to reach the definitions of its caller's scope, both scope rows must name the
// same definition file. The partScope hook leads from the calling part to the macro scope;
// changing that row's path afterwards makes GAIN unknown to the subcircuit.
TEST_F(ExpandFixture, SubcircuitOfAMacroFileSeesTheMacroDefinitions) {
  CircuitModel model;
  CircuitElement& call = model.elements.emplace_back();
  const int macro = AddScope("X1", kScopeMacro, "/lib/amp.mac");
  const int sub = AddScope("X1.XS", kScopeSubcircuit, "/lib/amp.mac");
  circuit_->scopeTable[sub].callingPart = &call;
  circuit_->partScope = [&](const CircuitElement& part) { return &part == &call ? macro : 1; };
  ASSERT_EQ(Define(".DEFINE GAIN 40", macro), 0);
  EXPECT_EQ(Expand("{GAIN}", sub), "{40}");
  circuit_->scopeTable[macro].definitionPath = "/lib/other.mac";
  EXPECT_EQ(Expand("{GAIN}", sub), "{GAIN}");
}

TEST_F(ExpandFixture, DefinitionErrorNamesTheDefineAndTheText) {
  ASSERT_EQ(Define(".DEFINE MUL(A,B) A*B"), 0);
  EXPECT_EQ(Expand("1+MUL(2)"), "#15055");
  ASSERT_EQ(ui_.messages.size(), 1u);
  const std::string& text = ui_.messages[0].text;
  EXPECT_NE(text.find("Parameter count mismatch."), std::string::npos);
  EXPECT_NE(text.find("MUL(A,B)"), std::string::npos);
  EXPECT_NE(text.find("1+MUL(2)"), std::string::npos);
  EXPECT_NE(text.find("/circuits/top.cir"), std::string::npos);
}

// F2 is stored globally because it is a top-level parameter, so the entry's own place would not
// show where the bad call stands. The message names the file of the scope being expanded, here X1.
TEST_F(ExpandFixture, GlobalDefinitionErrorNamesWhereItWasTaken) {
  const int x1 = AddScope("X1", kScopeMacro, "/lib/x1.mac");
  ASSERT_EQ(Define(".PARAM F2(A,B) A*B", 1, kParamKind), 0);
  EXPECT_EQ(Expand("{F2(1)}", x1), "#15055");
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find("/lib/x1.mac"), std::string::npos);
}

TEST_F(ExpandFixture, QuietPrepareGivesTheCodeWithoutAMessage) {
  Compile().g_quietPrepare = true;
  ASSERT_EQ(Define(".DEFINE X X"), 0);
  EXPECT_EQ(Expand("X"), "#15055");
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ExpandFixture, FirstErrorRecordsItsSourceLine) {
  // Filled by hand because Define sets neither line nor page. Expand is given no source, so the
  // values reported after the failure must have been kept with the definition.
  SourceRef source;
  source.kind = kSourceLine;
  source.scope = 1;
  source.line = 12;
  source.page = 3;
  ASSERT_EQ(ParseDefineStatement(circuit_->expander, ".DEFINE L L", source, kDefineKind), 0);
  EXPECT_EQ(Expand("L"), "#15055");
  EXPECT_EQ(Compile().g_errorSource.kind, 3);
  EXPECT_EQ(Compile().g_errorSource.line, 12);
  EXPECT_EQ(Compile().g_errorSource.page, 3);
  EXPECT_EQ(Compile().g_errorSource.document, circuit_.get());
}

TEST_F(ExpandFixture, ParenthesesPreferenceOff) {
  *ProgramCompileSettings().addParenthesesToDefine = 0;
  ASSERT_EQ(Define(".DEFINE X 1+2"), 0);
  EXPECT_EQ(Expand("2*X", 1, kExpandParentheses), "2*1+2");
}

TEST_F(ExpandFixture, SteppedValueReplacesTheDefinitionDuringARun) {
  static bool running = true;
  Expansion().hooks.runInProgress = [] { return running; };
  Expansion().hooks.steppedParameterValue = [](std::string_view name) -> std::optional<double> {
    if (name == "RLOAD") return 2.5;
    return std::nullopt;
  };
  ASSERT_EQ(Define(".DEFINE RLOAD 1K"), 0);
  EXPECT_EQ(Expand("RLOAD"), "2.5");
  running = false;
  // The stepped value is used in place of the definition and does not overwrite it, so 1K is back
  // once the run has ended.
  EXPECT_EQ(Expand("RLOAD"), "1K");
  Expansion().hooks = ExpansionHooks{};
}

TEST_F(ExpandFixture, NetlistExportKeepsParametersInBraces) {
  circuit_->netlistExport = 1;
  ASSERT_EQ(Define(".PARAM P 7", 1, kParamKind), 0);
  ASSERT_EQ(Define(".FUNC G(A) A+1", 1, kFuncKind), 0);
  EXPECT_EQ(Expand("P*2"), "{P}*2");
  EXPECT_EQ(Expand("G(3)"), "{G(3)}");
}

TEST_F(ExpandFixture, LibraryDefinitionsAreFetchedOnceForBracedNames) {
  static int calls = 0;
  calls = 0;
  Expansion().hooks.loadLibraryDefinitions = [](ExpansionCircuit& circuit, int, int kind) {
    ++calls;
    SourceRef source;
    source.scope = 1;
    // The hook stores LIBV in scope 1, so the second {LIBV} finds the entry and no further fetch
    // is needed. The count covers calls with other kind values too.
    return kind == 8 ? AddDefinition(circuit.expander, "LIBV", "", "33", source, kDefineKind, nullptr)
                     : kMsgOk;
  };
  EXPECT_EQ(Expand("LIBV"), "LIBV");  // outside braces nothing is fetched
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Expand("{LIBV}+{LIBV}"), "{33}+{33}");
  EXPECT_EQ(calls, 1);
  Expansion().hooks = ExpansionHooks{};
}

TEST_F(ExpandFixture, LongIdentifiersInFunctionBodiesAreHandledWhole) {
  const std::string longName(300, 'Q');
  ASSERT_EQ(Define(".DEFINE F1(A) A+" + longName), 0);
  EXPECT_EQ(Expand("F1(2)", 1, kExpandDropMarkers), "2+" + longName);
}

TEST_F(ExpandFixture, ExpandPartAttributeUsesThePartsScopeAndMode) {
  CircuitModel model;
  CircuitElement& part = model.elements.emplace_back();
  const int x1 = AddScope("X1", kScopeMacro);
  // The part's scope comes from this hook, which is why the bare name RV, defined only in X1, is
  // found.
  circuit_->partScope = [&](const CircuitElement&) { return x1; };
  ASSERT_EQ(Define(".DEFINE RV 1+1", x1), 0);
  SetAttributeValue(model, part, kAttrValue, "2*RV");
  SetAttributeValue(model, part, kAttrModel, "M_RV");
  SetAttributeValue(model, part, kAttrFile, "  \"lib/a b.lib\" rest");
  MessageId err = 0;
  EXPECT_EQ(ExpandPartAttributeValue(*circuit_, &part, kAttrValue, err), "2*(1+1)");
  EXPECT_EQ(ExpandPartAttributeText(circuit_->expander, &part, kAttrValue, err), "2*1+1");
  EXPECT_EQ(ExpandPartAttributeValue(*circuit_, &part, kAttrFile, err), "lib/a b.lib");  // quoted text keeps its case
  EXPECT_EQ(ExpandPartAttributeValue(*circuit_, &part, kAttrName, err), "");
  EXPECT_EQ(err, 0);
  ASSERT_EQ(Define(".DEFINE SELF SELF", x1), 0);
  SetAttributeValue(model, part, kAttrValue, "SELF");
  // A failure and a missing attribute both give empty text; only err tells them apart, staying 0
  // for the attribute that was not set.
  EXPECT_EQ(ExpandPartAttributeValue(*circuit_, &part, kAttrValue, err), "");
  EXPECT_EQ(err, kMsgAlreadyReported);
}

// A pair may go only if it encloses everything, and nested pairs of that sort go together. In the
// third case the first opening marker is closed before the plus sign, so the outermost two
// characters are no pair and the text stays.
TEST(StripRedundantMarkersTest, RemovesOnlyPairsSpanningTheText) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"\x02" "1+2\x01", "1+2"},
      {"\x02\x02" "1+2\x01\x01", "1+2"},
      {"\x02" "1\x01+\x02" "2\x01", "\x02" "1\x01+\x02" "2\x01"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    StripRedundantMarkers(text);
    EXPECT_EQ(text, c.out);
  }
}

// Brackets or quotes at both ends are not enough: in (1)+(2) the first bracket closes early, so
// the text is no single operand. A bare name and empty text are refused too, while 1E passes
// without exponent digits.
TEST(IsSingleOperandTest, Cases) {
  struct Case { const char* text; bool single; };
  const Case cases[] = {
      {"10K", true}, {"-1.5E-3", true}, {"2MEG", true}, {"\"text\"", true}, {"(1+2)", true},
      {"{A*B}", true}, {"1+2", false}, {"(1)+(2)", false}, {"A", false}, {"", false},
      {"1E", true}, {".5", true}, {"\"a\"+\"b\"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSingleOperand(c.text), c.single) << c.text;
}

}  // namespace
}  // namespace qv::test
