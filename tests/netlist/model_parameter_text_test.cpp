/*
 * Checks how the parameter text of a .MODEL statement becomes values, tolerances and texts, and
 * how these are written out again. Parsing a statement only adds a row to the document's model
 * table; the parameters are read when an instance is requested for that row, and that is where
 * errors and warnings arise. Errors reach the recording UI and give a null instance, while unknown
 * or repeated parameters collect in Models().g_modelWarnings and leave the instance usable.
 * Analysis kind, line width and the case flag are shared state, so they must be set before the
 * call that reads them.
 */
#include "netlist/models/model_parameter_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "netlist/models/model_instance.h"
#include "circuit/circuit_settings.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"
#include "expr/compiler.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "tests/netlist/expand_fixture.h"

namespace qv {
namespace {

// Fixture for statements that need no circuit around them. One document serves a whole test, so
// rows of earlier statements stay in the table while later ones are added.
class ModelParameterTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  // Returns the row of the statement just parsed, which is the last one because parsing appends to
  // modelTable.
  int Add(const std::string& statement) {
    ModelSourceLocation source;
    EXPECT_EQ(ParseModelStatement(doc, statement, source, 0, ""), 0) << statement;
    return static_cast<int>(doc.modelTable.size()) - 1;
  }
  ModelInstance* Get(const std::string& statement) { return GetModelInstance(doc, -1, Add(statement)); }
  // The name must exist for the instance's type, because the result of the lookup is used as an
  // index without a check. The type comes from the instance, so a LEVEL that selects another
  // parameter table is followed.
  double Value(const ModelInstance* instance, const char* name) {
    return instance->working.values[static_cast<std::size_t>(FindModelParameter(instance->type, name))];
  }
  const ToleranceSpec& Tolerance(const ModelInstance* instance, const char* name) {
    return (*instance->tolerances)[static_cast<std::size_t>(FindModelParameter(instance->type, name))];
  }
  MessageId LastMessage() { return ui.messages.empty() ? 0 : ui.messages.back().messageId; }

  ModelDocument doc;
  test::RecordingUi ui;
};

struct FailureCase {
  const char* statement;
  // True for checks made only while an analysis is active; the same statement must then give an
  // instance outside one.
  bool inAnalysis;
  MessageId id;
};

// Statements whose parameters fail, each with the message it gives; the instance is not used.
const FailureCase kFailures[] = {
    {".MODEL Q1 NPN (BF=)", false, 11901},
    {".MODEL Q1 NPN (BF=abc)", false, 11861},
    {".MODEL Q1 NPN (BF 100)", false, 11900},
    {".MODEL Q1 NPN (=100)", false, 11900},
    {".MODEL R1 RES (R=1 DEV/12=5%)", false, 11863},
    {".MODEL R1 RES (DEV=5%)", false, 11852},
    {".MODEL R1 RES (R=1 DEVX=5%)", false, 11903},
    {".MODEL R1 RES (R=1 LOT=abc%)", false, 11861},
    {".MODEL R1 RES (R=1 T_ABS=30 T_REL_LOCAL=2)", true, 11854},
    {".MODEL P1 PUL (P1=0 P2=1e-9 P3=0.5e-9)", true, 11851},
    {".MODEL P1 PUL (P1=0 P2=-1 P3=2 P4=-1 P5=1)", true, 11851},
    {".MODEL G1 GASFET (VMAX=2 VBI=1)", true, 11856},
    {".MODEL S1 VSWITCH (VON=1 VOFF=1)", true, 11864},
    {".MODEL W1 ISWITCH (ION=1m IOFF=1m)", true, 11865},
    {".MODEL M1 NMOS (KP=-1)", true, 14070},
    {".MODEL M1 NMOS (LEVEL=7)", true, 14077},
    {".MODEL M1 NMOS (LEVEL=49 NLEV=4)", true, 14073},
    {".MODEL D1 D (LEVEL=3)", true, 14080},
    {".MODEL O1 DOUTPUT (S0NAME=Q)", true, 14075},
};

class ModelParameterFailure : public ::testing::TestWithParam<FailureCase> {};

// Expects parsing to succeed even for a faulty statement, then the instance request to fail with
// exactly one message. Rows marked inAnalysis are requested a second time with the analysis
// switched off.
TEST_P(ModelParameterFailure, IsReportedOnceAndGivesNoInstance) {
  ResetAllState();
  const FailureCase& c = GetParam();
  ModelDocument doc;
  test::RecordingUi ui;
  ExpansionCircuit circuit;  // the error display needs a current circuit
  circuit.expander.Init(&circuit);
  InitScopeTable(circuit, "/opt/qv");
  Expansion().g_currentCircuitDoc = &circuit;
  // Kind 0 stands for a running analysis and -1 for none. It has to be set before the instance is
  // requested, since that request makes the checks.
  CurrentAnalysis().g_analysisKind = c.inAnalysis ? 0 : -1;
  ModelSourceLocation source;
  source.kind = kSourceLine;
  source.position[0] = 4;
  ASSERT_EQ(ParseModelStatement(doc, c.statement, source, 0, ""), 0);
  EXPECT_EQ(GetModelInstance(doc, -1, 0), nullptr);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, c.id) << ui.messages[0].text;
  // The statement's line, not a part's, is what the error display shows.
  EXPECT_EQ(Compile().g_errorSource.kind, 3);
  EXPECT_EQ(Compile().g_errorSource.line, 4);
  // A failed build must leave no half-filled instance in the lists, where a later request could
  // find it. The second request below works on the same row and depends on this.
  for (const auto& list : doc.instanceLists) EXPECT_TRUE(list.empty());
  if (c.inAnalysis) {
    // Outside an analysis the same statement parses.
    CurrentAnalysis().g_analysisKind = -1;
    EXPECT_NE(GetModelInstance(doc, -1, 0), nullptr);
  }
  ResetAllState();
}

INSTANTIATE_TEST_SUITE_P(Statements, ModelParameterFailure, ::testing::ValuesIn(kFailures));

// The bad value is quoted in upper case, because the statement text is folded unless
// g_keepStatementCase is set.
TEST_F(ModelParameterTextTest, MessagesQuoteTheStatementAndName) {
  Get(".MODEL QBAD NPN (BF=abc)");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("Bad value 'ABC' for 'BF'"), std::string::npos) << ui.messages[0].text;
  EXPECT_NE(ui.messages[0].text.find(".model QBAD NPN(...)"), std::string::npos) << ui.messages[0].text;
}

// For a repeated parameter the last value wins: BF=50 followed by BF=60 gives 60. The warning's
// row is the model's place in the table, and parameterIndex is the slot of BF in the NPN
// parameters.
TEST_F(ModelParameterTextTest, UnknownAndDuplicatedParametersAreWarnings) {
  ModelInstance* m = Get(".MODEL QX NPN (XYZ=1 BF=50 BF=60)");
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(Value(m, "BF"), 60);
  EXPECT_TRUE(ui.messages.empty());
  const auto& warnings = Models().g_modelWarnings;
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].kind, kWarningUnknownParameter);
  EXPECT_EQ(warnings[0].text, "XYZ");
  EXPECT_EQ(warnings[0].row, 0);
  EXPECT_EQ(warnings[1].kind, kWarningDuplicatedParameter);
  EXPECT_EQ(warnings[1].text, "BF");
  EXPECT_EQ(warnings[1].parameterIndex, 1);
}

// A DEV or LOT belongs to the parameter before it, so DEV=5% goes to R and the two later entries
// go to TC1. A percent sign divides by 100, giving 0.05, while DEV/2/UNIFORM=0.5 is stored as 0.5.
// The parts between slashes are the group number and the distribution.
TEST_F(ModelParameterTextTest, Tolerances) {
  ModelInstance* r = Get(".MODEL R1 RES (R=1 DEV=5% TC1=2 LOT/3/GAUSS=1% DEV/2/UNIFORM=0.5)");
  ASSERT_NE(r, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
  EXPECT_EQ(r->hasTolerances, 1);
  EXPECT_DOUBLE_EQ(Tolerance(r, "R").dev, 0.05);
  // Zero and -1 differ here: R has a DEV but no LOT, so its lot is 0, while TC2 has no tolerance
  // at all and its dev stays -1.
  EXPECT_EQ(Tolerance(r, "R").lot, 0.0);
  EXPECT_DOUBLE_EQ(Tolerance(r, "TC1").lot, 0.02);
  EXPECT_EQ(Tolerance(r, "TC1").lotGroup, 3);
  EXPECT_EQ(Tolerance(r, "TC1").lotDistribution, kDistributionGauss);
  EXPECT_DOUBLE_EQ(Tolerance(r, "TC1").dev, 0.5);
  EXPECT_EQ(Tolerance(r, "TC1").devGroup, 2);
  EXPECT_EQ(Tolerance(r, "TC1").devDistribution, kDistributionUniform);
  EXPECT_EQ(Tolerance(r, "TC2").dev, -1.0);
  ModelInstance* plain = Get(".MODEL R2 RES (R=1)");
  EXPECT_EQ(plain->hasTolerances, 0);
  // Digital models keep no tolerances: DEV is an unknown parameter there.
  ModelInstance* gate = Get(".MODEL G1 UGATE (TPLHTY=1n DEV=5%)");
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(Models().g_modelWarnings.back().text, "DEV");
}

// P2 lies only one rounding step of a double above P1, so the exact comparison passes only if P2
// was really set to P1. The second statement shows that corners of -1 do not count as out of order
// while P5 lies after P3; the failure table has the same shape with P5 before P3, which is
// refused.
TEST_F(ModelParameterTextTest, PulseCornersThatNearlyCoincideAreMadeEqual) {
  CurrentAnalysis().g_analysisKind = 0;
  ModelInstance* p = Get(".MODEL P1 PUL (P1=1e-7 P2=1.0000000000000001e-7 P3=2e-7 P4=3e-7 P5=4e-7)");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Value(p, "P2"), Value(p, "P1"));
  ModelInstance* negative = Get(".MODEL P2 PUL (P1=0 P2=-1 P3=1e-6 P4=-1 P5=2e-6)");
  EXPECT_NE(negative, nullptr);
}

TEST_F(ModelParameterTextTest, StateAndTextParameters) {
  ModelInstance* o = Get(".MODEL O1 DOUTPUT (S2NAME=x S2VLO=1.5)");
  ASSERT_NE(o, nullptr);
  // A state name is kept as the character code in the numeric slot, so x is folded to X and stored
  // as 88. S0NAME, which was not given, holds the code of its default character 0.
  EXPECT_EQ(Value(o, "S2NAME"), 'X');
  EXPECT_EQ(Value(o, "S0NAME"), '0');
  Compile().g_keepStatementCase = true;  // texts keep their case in the attribute dialog
  ModelInstance* io = Get(".MODEL IO1 UIO (DRVH=96.4 ATOD1=\"AtoD_STD\" DIGPOWER=\"DIGIFPWR\")");
  Compile().g_keepStatementCase = false;
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->working.texts[4], "AtoD_STD");
  // A text parameter left out of the statement takes its default text, next to the given one
  // stored without its quotes.
  EXPECT_EQ(io->working.texts[5], "DtoADefault");
  EXPECT_DOUBLE_EQ(Value(io, "DRVH"), 96.4);
}

// Model values see the circuit's definitions: parameters and functions in braces, in the
// scope of the statement.
class ModelValueExpansionTest : public test::ExpandFixture {
 protected:
  // Linking doc.expansion to the fixture's circuit lets braced values see the definitions the
  // tests make there. The evaluator must be installed before any such value is read.
  void SetUp() override {
    Start(2);
    InstallExpressionNumberEvaluator();  // braced values are expressions
    doc.expansion = circuit_.get();
  }
  // The scope travels in the source location, so the same text can give different values in
  // different scopes.
  ModelInstance* Get(const std::string& statement, int scope = 1) {
    ModelSourceLocation source;
    source.scope = scope;
    EXPECT_EQ(ParseModelStatement(doc, statement, source, 0, ""), 0) << statement;
    return GetModelInstance(doc, -1, static_cast<int>(doc.modelTable.size()) - 1);
  }
  static double Value(const ModelInstance* instance, const char* name) {
    return instance->working.values[static_cast<std::size_t>(FindModelParameter(instance->type, name))];
  }
  ModelDocument doc;
};

// A value computed from the temperature holds for one run branch only: the parse tells the
// document (the run then compiles the circuit again for every branch); a value from
// parameters and numbers alone does not.
TEST_F(ModelValueExpansionTest, ValuesReadingTheTemperatureMarkTheDocument) {
  ASSERT_EQ(Define(".PARAM RVAL 3K", 1, kParamKind), 0);
  struct Case {
    const char* statement;
    bool marked;
  };
  const Case cases[] = {
      {".MODEL DT1 D(IS={1e-14*(1+TEMP/100)})", true},
      {".MODEL DT2 D(IS=1e-14 N={1+TEMP/1000})", true},
      {".MODEL DT3 D(IS={1e-17*RVAL})", false},
      {".MODEL DT4 D(IS=2e-14 N=1.5)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    int marks = 0;
    // The lambda refers to this pass's marks, so a fresh hook is installed each time before Get;
    // the previous one points to a counter that no longer exists. Only whether it fired matters,
    // not how often.
    doc.hooks.markRunTimeDependent = [&marks](ModelDocument&) { ++marks; };
    ASSERT_NE(Get(c.statement), nullptr);
    EXPECT_EQ(marks > 0, c.marked);
  }
}

TEST_F(ModelValueExpansionTest, ParametersAndFunctionsInBracesAreExpanded) {
  ASSERT_EQ(Define(".PARAM RVAL 3K", 1, kParamKind), 0);
  ASSERT_EQ(Define(".FUNC DBL(X) {2*X}", 1, kFuncKind), 0);
  // The inner scope defines its own RVAL of 5, which hides the outer 3K. In scope 1, DBL(RVAL)
  // gives 2*3000 = 6000 and RVAL*2+1 gives 6001.
  const int sub = AddScope("X1", 2);
  ASSERT_EQ(Define(".PARAM RVAL 5", sub, kParamKind), 0);
  struct Case {
    const char* statement;
    int scope;
    double r;
  };
  const Case cases[] = {
      {".MODEL R1 RES (R={RVAL} TC1=1m)", 1, 3000},
      {".MODEL R2 RES (R={DBL(RVAL)})", 1, 6000},
      {".MODEL R3 RES (R={RVAL*2+1})", 1, 6001},
      {".MODEL R1 RES (R={RVAL})", sub, 5},  // the subcircuit's own parameter
  };
  for (const Case& c : cases) {
    ModelInstance* r = Get(c.statement, c.scope);
    ASSERT_NE(r, nullptr) << c.statement << (ui_.messages.empty() ? "" : ": " + ui_.messages.back().text);
    EXPECT_DOUBLE_EQ(Value(r, "R"), c.r) << c.statement;
  }
  EXPECT_DOUBLE_EQ(Value(Get(".MODEL R4 RES (R=1 TC1={RVAL/1e6})"), "TC1"), 3e-3);
}

// A name that cannot be resolved gives the same message number as a plain non-number such as
// BF=abc.
TEST_F(ModelValueExpansionTest, UnknownNameInBracesIsABadValue) {
  EXPECT_EQ(Get(".MODEL R1 RES (R={NOSUCH})"), nullptr);
  EXPECT_EQ(LastMessageId(), 11861);
}

// In text mode braces are not evaluated: RVAL is defined nowhere in this test, yet the instance is
// built. A raw text runs up to the next parameter, so the tolerance stays attached to R's value.
TEST_F(ModelParameterTextTest, TextModeKeepsRawValueTexts) {
  int row = Add(".MODEL R1 RES (R={RVAL} DEV=5% TC1=1m)");
  ModelInstance* r = GetModelInstanceEx(doc, -1, row, true, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->parameterTexts[0], "{RVAL} DEV=5%");
  EXPECT_EQ(r->parameterTexts[1], "1M");
  EXPECT_EQ(r->parameterTexts[4], "1");  // NM formatted from its default
  EXPECT_EQ(r->parameterTexts[5], "undefined");
  // NM has a text from its default but was not given, so it is left out of the written statement.
  std::string written = WriteModelStatement(kModelRes, 0, r->working, 9, "R1", &r->given, &r->parameterTexts);
  EXPECT_EQ(written, ".MODEL R1 RES (R={RVAL} DEV=5% TC1=1M)");
}

TEST(FormatModelValue, RealsStatesAndTexts) {
  ModelInstance m;
  // Allocation comes first, because it sizes the value and text arrays for the type that the lines
  // below index.
  AllocModelParameters(m, kModelDoutput);
  FillModelDefaults(m, kModelDoutput, true);
  m.working.values[1] = 1e-15;
  m.working.values[2] = NotGivenValue;
  EXPECT_EQ(FormatModelValue(m.working, 0, kModelDoutput), "0");
  EXPECT_EQ(FormatModelValue(m.working, 1, kModelDoutput), "1f");
  EXPECT_EQ(FormatModelValue(m.working, 2, kModelDoutput), "undefined");
  EXPECT_EQ(FormatModelValue(m.working, 3, kModelDoutput), "\"0\"");
  EXPECT_EQ(FormatModelValue(m.working, 63, kModelDoutput), "\"\"");
  ModelInstance io;
  AllocModelParameters(io, kModelUio);
  // Texts are cut to 32 characters when formatted, not counting the quotes.
  io.working.texts[4] = std::string(40, 'A');
  EXPECT_EQ(FormatModelValue(io.working, 4, kModelUio), "\"" + std::string(32, 'A') + "\"");
  EXPECT_EQ(FormatParameterValue(NotGivenValue), "undefined");
  // Fifteen significant digits: a value whose binary form is not exact reads as typed.
  const struct {
    // At fifteen digits 0.1 * 3 loses its trailing error and reads 300m. The suffix f is the
    // smallest used, so 1e-18 becomes 0.001f, and 6.67e19 lies beyond the suffixes and falls back
    // to an exponent.
    double value;
    const char* text;
  } cases[] = {{2.5e-3, "2.5m"},           {1e-7, "100n"},          {0.1 * 3, "300m"},
               {-4.7e3, "-4.7K"},          {123456.789012345678, "123.456789012346K"},
               {0, "0"},                   {1e-18, "0.001f"},        {2.0 / 3.0 * 1e20, "6.66666666666667E+19"}};
  for (const auto& c : cases) EXPECT_EQ(FormatParameterValue(c.value), c.text) << c.value;
}

class WriteModelStatementTest : public ModelParameterTextTest {};

// Values equal to their defaults are dropped, and a model with nothing left still gets its
// parentheses. LEVEL=8 is kept because it selects the parameter table; without it the text would
// read back as another type.
TEST_F(WriteModelStatementTest, LeavesOutDefaultsButKeepsLevelOfBsimRows) {
  ModelInstance* q = Get(".MODEL QX NPN (BF=50)");
  EXPECT_EQ(WriteModelStatement(kModelNpn, 0, q->working, 55, "QX", nullptr, nullptr), ".MODEL QX NPN (BF=50)");
  ModelInstance* m = Get(".MODEL MN NMOS (LEVEL=8)");
  EXPECT_EQ(WriteModelStatement(m->type, 0, m->working, 428, "MN", nullptr, nullptr), ".MODEL MN NMOS (LEVEL=8)");
  ModelInstance* r = Get(".MODEL R1 RES");
  EXPECT_EQ(WriteModelStatement(kModelRes, 0, r->working, 9, "R1", nullptr, nullptr), ".MODEL R1 RES ( )");
  // Option 4: given parameters only.
  ModelInstance* d = Get(".MODEL D1 D (IS=2e-14)");
  // RS is changed in the working values only and not marked as given. Writing given parameters
  // alone therefore skips it, while the plain mode writes it because it differs from its default.
  d->working.values[static_cast<std::size_t>(FindModelParameter(kModelDiode, "RS"))] = 5;
  EXPECT_EQ(WriteModelStatement(kModelDiode, kWriteGivenOnly, d->working, 31, "D1", &d->given, nullptr),
            ".MODEL D1 D (IS=20f)");
  EXPECT_EQ(WriteModelStatement(kModelDiode, 0, d->working, 31, "D1", &d->given, nullptr),
            ".MODEL D1 D (IS=20f RS=5)");
}

TEST_F(WriteModelStatementTest, BreaksLinesBeforeTheWidthAndReadsBack) {
  ModelInstance* q = Get(
      ".MODEL QLONG NPN (IS=1.5e-15 BF=123.5 NF=1.01 VAF=75 IKF=0.25 ISE=3e-14 NE=1.6 BR=2.5 NR=1.02 "
      "VAR=30 RB=12 RE=0.5 RC=2 CJE=20p CJC=8p TF=400p TR=30n)");
  ASSERT_NE(q, nullptr);
  // The width must be set before writing, and 40 is narrow enough to force several breaks in this
  // statement.
  Models().optionWidth = 40;
  std::string text = WriteModelStatement(kModelNpn, kWriteContinuationLines, q->working, 55, "QLONG", nullptr, nullptr);
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 40u) << line;
    EXPECT_NE(line.back(), ' ');
    if (count++ > 0) {
      EXPECT_EQ(line.rfind("+ ", 0), 0u) << line;
    }
  }
  EXPECT_GT(count, 3);
  // Joined back into one statement, the text gives the same values.
  std::string joined;
  // Blanking every plus sign works because none of these values is written with a positive
  // exponent; a text such as 6.6E+19 would be broken by it.
  for (char c : text) joined += (c == '\r' || c == '\n' || c == '+') ? ' ' : c;
  // The copy is renamed because QLONG is already in the same document. Both names have five
  // characters, so the rest of the text does not shift.
  ModelInstance* back = Get(joined.replace(joined.find("QLONG"), 5, "QBACK"));
  ASSERT_NE(back, nullptr);
  for (std::size_t i = 0; i < 55; ++i) {
    EXPECT_NEAR(back->working.values[i], q->working.values[i], 1e-5 * std::fabs(q->working.values[i])) << i;
  }
  // Without the continuation option long statements are still broken at the width, but the new
  // lines carry no plus sign.
  std::string plain = WriteModelStatement(kModelNpn, 0, q->working, 55, "QLONG", nullptr, nullptr);
  EXPECT_EQ(plain.find('+'), std::string::npos);
  EXPECT_NE(plain.find("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qv
