/*
 * Checks how definition and array statements are read, stored and finished. Define adds an entry
 * to the list of a scope; FinishScopeDefinitions later expands the stored values and reads the
 * tolerance prefixes, so some faults are reported only in that second step. A refused statement
 * gives kMsgAlreadyReported, and the reason is the id of the last message the fixture recorded.
 * Arrays have their own list but may not share a name with a define in the same scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "netlist/expansion/expand_finish.h"
#include "netlist/models/model_document.h"
#include "tests/netlist/expand_fixture.h"

namespace qv::test {
namespace {

struct DefinitionCase {
  const char* statement;
  int kind;
  MessageId message;  // 0: stored
};

class DefineStatementTest : public ExpandFixture,
                            public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(DefineStatementTest, StoresOrReports) {
  const DefinitionCase& c = GetParam();
  const int before = circuit_->expander.definitionCount;
  const MessageId result = Define(c.statement, 1, c.kind);
  EXPECT_EQ(result, c.message ? kMsgAlreadyReported : kMsgOk);
  EXPECT_EQ(LastMessageId(), c.message);
  // A refused definition stores nothing.
  EXPECT_EQ(circuit_->expander.definitionCount, before + (c.message ? 0 : 1));
}

// Two kinds of unclosed bracket have different ids: a tolerance brace left open gives 10890, a
// parameter list 11900.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefineStatementTest,
    ::testing::Values(
        DefinitionCase{".DEFINE X 5", kDefineKind, 0},           // X is a function, but has no list
        DefinitionCase{".define lower 5", kDefineKind, 0},
        DefinitionCase{".DEFINE PI 3", kDefineKind, 0},          // PI is exempt
        DefinitionCase{".DEFINE F(A,B) A*B", kDefineKind, 10889},  // F is frequency
        DefinitionCase{".DEFINE TIME 1", kDefineKind, 10889},
        DefinitionCase{".DEFINE G(A,1B) A", kDefineKind, 10886},
        DefinitionCase{".DEFINE {LOT=5% X 1", kDefineKind, 10890},
        DefinitionCase{".DEFINE 1X 2", kDefineKind, 19893},
        DefinitionCase{".DEFINE", kDefineKind, 10882},
        DefinitionCase{".DEFINE   ", kDefineKind, 10882},
        DefinitionCase{".DEFINE H(A 1", kDefineKind, 11900},
        DefinitionCase{".FUNC DBL(A) 2*A", kFuncKind, 0},
        DefinitionCase{".PARAM P 1", kParamKind, 0}));

// A statement that does not match the requested kind gives 0, the same as success, so only
// definitionCount shows that nothing was stored.
TEST_F(ExpandFixture, StatementOfAnotherKindIsNotTaken) {
  EXPECT_EQ(Define(".MODEL X D", 1, kDefineKind), 0);
  EXPECT_EQ(Define(".DEFINE X 1", 1, kParamKind), 0);
  EXPECT_EQ(circuit_->expander.definitionCount, 0);
}

TEST_F(ExpandFixture, DefinitionFieldsAreFilled) {
  // Names and values are upper-cased except inside quotes, while blanks in the signature and the
  // value stay as written. The tolerance prefix is stored as text, without its braces.
  ASSERT_EQ(Define(".DEFINE {LOT=5%} Mul( a , b ) a*\"q\" * b"), 0);
  const DefinitionEntry& e = *circuit_->expander.Entries(1).at(0);
  EXPECT_EQ(e.name, "MUL");
  EXPECT_EQ(e.signature, "MUL( A , B )");
  EXPECT_EQ(e.parameterNames, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(e.parameterCount, 2);
  EXPECT_EQ(*e.value, "A*\"q\" * B");
  ASSERT_TRUE(e.tolerancePrefix);
  EXPECT_EQ(*e.tolerancePrefix, "LOT=5%");
  EXPECT_EQ(e.kind, kDefineKind);
  ASSERT_EQ(Define(".DEFINE NOW() 7"), 0);
  EXPECT_EQ(circuit_->expander.Entries(1).at(1)->emptyParameterList, 1);
}

// Names are compared without case, so r collides with R, and the first definition stays.
TEST_F(ExpandFixture, DuplicateInOneScopeIsRefused) {
  ASSERT_EQ(Define(".DEFINE R 1"), 0);
  EXPECT_EQ(Define(".define r 2"), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), 10885);
  EXPECT_EQ(*circuit_->expander.Entries(1).at(0)->value, "1");
}

TEST_F(ExpandFixture, DuplicateInQuietPrepareFailsWithoutMessage) {
  Compile().g_quietPrepare = true;
  ASSERT_EQ(Define(".DEFINE R 1"), 0);
  EXPECT_EQ(Define(".DEFINE R 2"), kMsgAlreadyReported);
  EXPECT_TRUE(ui_.messages.empty());
}

// In a subcircuit scope a repeated .PARAM is accepted but a repeated .DEFINE is not, so the
// skipped check depends on the kind as well as on the scope.
TEST_F(ExpandFixture, ParamsInASubcircuitScopeSkipDuplicateChecks) {
  const int x1 = AddScope("X1", kScopeSubcircuit);
  EXPECT_EQ(Define(".PARAM W 1", x1, kParamKind), 0);
  EXPECT_EQ(Define(".PARAM W 2", x1, kParamKind), 0);
  EXPECT_EQ(Define(".DEFINE D 1", x1), 0);
  EXPECT_EQ(Define(".DEFINE D 2", x1), kMsgAlreadyReported);
  // Parameters keep the reserved-name check even there.
  EXPECT_EQ(Define(".PARAM TIME 2", x1, kParamKind), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), 10889);
}

// One statement gives three entries. GAIN has no value and gets 1, and the blanks around the
// equals sign of C are dropped, so R+GAIN+C becomes 1K+1+2P.
TEST_F(ExpandFixture, PartDialogTakesParametersStatements) {
  Compile().g_keepStatementCase = true;
  ASSERT_EQ(Define(".PARAMETERS(R=1K, GAIN, C = 2P)"), 0);
  EXPECT_EQ(Expand("R+GAIN+C", 1, kExpandDropMarkers), "1K+1+2P");
}

// An index counts within one scope's list, and -1 covers both an unknown name and a scope that was
// not added, such as 9. The search by scoped name passes over entries with parameters, so G gives
// null.
TEST_F(ExpandFixture, FindersIgnoreCase) {
  const int x1 = AddScope("X1", kScopeMacro);
  ASSERT_EQ(Define(".DEFINE RV 1", x1), 0);
  ASSERT_EQ(Define(".DEFINE G(A) A", x1), 0);
  EXPECT_EQ(FindDefinitionIndex(circuit_->expander, x1, "rv"), 0);
  EXPECT_EQ(FindDefinitionIndex(circuit_->expander, x1, "none"), -1);
  EXPECT_EQ(FindDefinitionIndex(circuit_->expander, 9, "rv"), -1);
  ASSERT_NE(FindDefineByScopedName(*circuit_, "x1.rv"), nullptr);
  EXPECT_EQ(FindDefineByScopedName(*circuit_, "X1.G"), nullptr);  // has parameters
}

TEST_F(ExpandFixture, FinishReexpandsStoredValues) {
  ASSERT_EQ(Define(".DEFINE A 2"), 0);
  ASSERT_EQ(Define(".DEFINE B A*3"), 0);
  ASSERT_EQ(Define(".DEFINE SS SS+1"), 0);  // its own name is not substituted into itself
  // The finish step rewrites stored values in place: A*3 becomes 2*3 as A is 2. Without the hold
  // on its own name, SS+1 would grow until the substitution limit.
  ASSERT_EQ(FinishScopeDefinitions(circuit_->expander, 1), 0);
  EXPECT_EQ(*circuit_->expander.Entries(1)[1]->value, "2*3");
  EXPECT_EQ(*circuit_->expander.Entries(1)[2]->value, "SS+1");
}

TEST_F(ExpandFixture, FinishOfMutualDefinitionsEndsAtTheLimit) {
  ASSERT_EQ(Define(".DEFINE A B"), 0);
  ASSERT_EQ(Define(".DEFINE B A"), 0);
  // A is held out while its own value expands, so A's value becomes "A"; B's value then
  // expands A -> A -> A ... until the substitution limit ends it.
  EXPECT_EQ(FinishScopeDefinitions(circuit_->expander, 1), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), 10881);
  // The values are kept as they were when the expansion failed.
  EXPECT_TRUE(circuit_->expander.Entries(1)[0]->value.has_value());
  EXPECT_TRUE(circuit_->expander.Entries(1)[1]->value.has_value());
}

// Define accepts these prefixes; the finish step is where they are refused. Starting afresh each
// round leaves one definition in the scope, so the message belongs to the statement under test.
TEST_F(ExpandFixture, ToleranceErrors) {
  struct Case { const char* statement; MessageId message; };
  const Case cases[] = {
      {".DEFINE {LOT 5%} T1 1", 11900},
      {".DEFINE {FOO=5%} T2 1", 19891},
      {".DEFINE {LOT/1/GAUSS EXTRA=5%} T3 1", 11903},
  };
  for (const Case& c : cases) {
    Start(1);
    ASSERT_EQ(Define(c.statement), 0) << c.statement;
    EXPECT_EQ(FinishScopeDefinitions(circuit_->expander, 1), kMsgAlreadyReported) << c.statement;
    EXPECT_EQ(LastMessageId(), c.message) << c.statement;
  }
}

TEST_F(ExpandFixture, ToleranceIsStoredInTheEntry) {
  ModelDocument models;
  circuit_->models = &models;
  ASSERT_EQ(Define(".DEFINE {LOT=10%} RT 1K"), 0);
  ASSERT_EQ(Define(".DEFINE {DEV=5} RD 2K"), 0);
  ASSERT_EQ(FinishScopeDefinitions(circuit_->expander, 1), 0);
  EXPECT_GT(circuit_->expander.Entries(1)[0]->tolerance.lot, 0.0);
  EXPECT_GE(circuit_->expander.Entries(1)[1]->tolerance.dev, 0.0);
}

// The order of the cases matters: the last one is refused because the first has already stored
// CVAL.
TEST_F(ExpandFixture, ArrayStatements) {
  struct Case { const char* statement; MessageId message; };
  const Case cases[] = {
      {".ARRAY CVAL .01U,.1U", 0},
      {".ARRAY PI 1,2", 0},
      {".ARRAY TIME 1,2", 10889},
      {".ARRAY NOVALUES", 10934},
      {".ARRAY", 10935},
      {".ARRAY CVAL 3", 10936},
  };
  SourceRef source;
  source.scope = 1;
  for (const Case& c : cases) {
    const MessageId r = ParseArrayStatement(*circuit_, c.statement, source);
    EXPECT_EQ(r, c.message ? kMsgAlreadyReported : kMsgOk) << c.statement;
    EXPECT_EQ(LastMessageId(), c.message) << c.statement;
    // Without this, a good case after a bad one would still see the old id instead of 0.
    ui_.messages.clear();
  }
  EXPECT_TRUE(ArrayNameExists(*circuit_, "CVAL", 1));
  EXPECT_FALSE(ArrayNameExists(*circuit_, "CVAL", 0));
  // A define of an array's name is refused too.
  EXPECT_EQ(Define(".DEFINE CVAL 1"), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), 10936);
}

TEST_F(ExpandFixture, ArraysCompileOneExpressionPerElement) {
  SourceRef source;
  source.scope = 1;
  ASSERT_EQ(Define(".DEFINE K 3"), 0);
  // The commas split the list into three elements, 1, ((K*2)) and 4+1; K has to be defined before
  // the arrays are compiled.
  ASSERT_EQ(ParseArrayStatement(*circuit_, ".ARRAY VALS 1, ((K*2)), 4+1", source), 0);
  ASSERT_EQ(CompileScopeArrays(*circuit_, 1), 0) << (ui_.messages.empty() ? "" : ui_.messages[0].text);
  EXPECT_EQ(circuit_->arrays[0].elementCount, 3);
  EXPECT_EQ(circuit_->arrays[0].elements.size(), 3u);
}

TEST_F(ExpandFixture, RecordDefineValuesEvaluatesUsedEntries) {
  ASSERT_EQ(Define(".DEFINE USED 2.5K"), 0);
  ASSERT_EQ(Define(".DEFINE UNUSED 7"), 0);
  // This expansion is what makes the entry count as used, so it has to come before
  // RecordDefineValues. That call then turns 2.5K into 2500 and leaves UNUSED at 0.
  EXPECT_EQ(Expand("USED"), "2.5K");
  RecordDefineValues(*circuit_);
  EXPECT_DOUBLE_EQ(circuit_->expander.Entries(1)[0]->evaluatedValue, 2500.0);
  EXPECT_DOUBLE_EQ(circuit_->expander.Entries(1)[1]->evaluatedValue, 0.0);
}

TEST_F(ExpandFixture, ClearEmptiesEveryScope) {
  ASSERT_EQ(Define(".DEFINE A 1"), 0);
  // Scope 1 can still be searched after Clear: the name is simply not found and comes back
  // unchanged.
  circuit_->expander.Clear();
  EXPECT_EQ(circuit_->expander.definitionCount, 0);
  EXPECT_EQ(Expand("A"), "A");
}

}  // namespace
}  // namespace qv::test
