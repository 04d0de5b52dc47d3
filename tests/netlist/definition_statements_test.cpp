/*
 * Runs definition statements through the dispatcher and looks at what each leaves behind:
 * definitions in the expander, statement records, calls to the hooks, and entries in the model
 * table. The fixture installs the real handlers in the shared dot command table and opens one
 * outer source whose line and page the records must carry. Handlers and hooks outlive a test, so
 * they are put back afterwards.
 */
#include "netlist/statements/definition_statements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "netlist/models/model_document.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/statements/statement_dispatch.h"
#include "core/paths.h"
#include "netlist/reader/statement_tables.h"
#include "tests/netlist/expand_fixture.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

class DefinitionStatementTest : public ExpandFixture {
 protected:
  void SetUp() override {
    ExpandFixture::SetUp();
    // The handlers are saved before the installation below overwrites them; saved later, the table
    // could not be restored. Short and long spellings are looked up separately.
    for (const char* name : {"MODEL", "PARAM", "FUNC", "DEFINE", "OPTIONS", "OPT", "LIB", "LIBRARY"})
      saved_.emplace_back(name, DotCommandTable[FindDotCommandRow(name)].handler);
    InstallDefinitionStatementHandlers();
    NetlistSource& row0 = OpenOuterSource();
    OpenTextPageSource(row0, "", circuit_.get(), 2);
    row0.statementLine = 9;
    row0.page = 2;
  }
  void TearDown() override {
    for (auto& [name, handler] : saved_) SetDotCommandHandler(name, handler);
    // Drops the lambdas a test has set, so they are not called from the next one.
    DefinitionHooks() = DefinitionStatementHooks{};
    ExpandFixture::TearDown();
  }
  std::string Value(int scope, const char* name) {
    const int i = FindDefinitionIndex(circuit_->expander, scope, name);
    return i < 0 ? "<none>" : *circuit_->expander.Entries(scope)[i]->value;
  }
  std::vector<std::pair<std::string, StatementHandler>> saved_;
};

// The stored list holds what must remain even when the statement fails, since assignments read
// before the error are kept.
struct ParamCase {
  const char* statement;
  MessageId message;                                   // 0: accepted
  std::vector<std::pair<const char*, const char*>> stored;  // name, value
};

class ParamListTest : public DefinitionStatementTest,
                      public ::testing::WithParamInterface<ParamCase> {};

TEST_P(ParamListTest, DefinesEachAssignment) {
  const ParamCase& c = GetParam();
  const MessageId r = DispatchStatement(c.statement);
  EXPECT_EQ(r, c.message ? kMsgAlreadyReported : kMsgOk);
  EXPECT_EQ(LastMessageId(), c.message);
  for (const auto& [name, value] : c.stored) EXPECT_EQ(Value(0, name), value) << name;
  // The count catches definitions beyond the listed ones, which the look-ups by name would not
  // notice.
  EXPECT_EQ(circuit_->expander.definitionCount, static_cast<int>(c.stored.size()));
}

// Assignments may be parted by commas or blanks and the equals sign may be left out, so "A=1,
// B={A*2} C 3" gives three. Braced values are stored unevaluated, and nested braces are matched,
// so {1+{2}} stays whole. In "A=1, B=" the value of B is missing: A is stored, then 11903 is
// shown. The name TIME is refused, and a bare .PARAM is accepted and defines nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamListTest,
    ::testing::Values(
        ParamCase{".PARAM A=1, B={A*2} C 3", 0, {{"A", "1"}, {"B", "{A*2}"}, {"C", "3"}}},
        ParamCase{".PARAM  RL = 10K ,RS= 50", 0, {{"RL", "10K"}, {"RS", "50"}}},
        ParamCase{".PARAM W={1+{2}}", 0, {{"W", "{1+{2}}"}}},
        ParamCase{".PARAM A={1+2", 11900, {}},
        ParamCase{".PARAM A=1, B=", 11903, {{"A", "1"}}},
        ParamCase{".PARAM A=1 =2", 11903, {{"A", "1"}}},
        ParamCase{".PARAM TIME=1", 10889, {}},
        ParamCase{".PARAM", 0, {}}));

TEST_F(DefinitionStatementTest, ParamLeavesARecordWithItsSource) {
  ASSERT_EQ(DispatchStatement(".PARAM G=2"), 0);
  ASSERT_EQ(circuit_->statementRecords.size(), 1u);
  const TextStatementRecord& record = *circuit_->statementRecords[0];
  EXPECT_EQ(record.text, ".PARAM G=2");
  EXPECT_EQ(record.line, 9);
  EXPECT_EQ(record.page, 2);
  EXPECT_EQ(record.scope, 1);
  EXPECT_EQ(record.pagePosition, -1);
  const DefinitionEntry& entry = *circuit_->expander.Entries(0)[0];
  // The definition points at the record instead of holding a copy, so the record has to stay alive
  // as long as the definition refers to it.
  EXPECT_EQ(entry.source.reference, &record);
  EXPECT_EQ(entry.kind, kParamKind);
}

TEST_F(DefinitionStatementTest, FuncAndDefineGoToTheExpander) {
  ASSERT_EQ(DispatchStatement(".FUNC DBL(X1) 2*X1"), 0);
  ASSERT_EQ(DispatchStatement(".DEFINE RV 5"), 0);
  EXPECT_EQ(circuit_->statementRecords.size(), 1u);  // .DEFINE makes no record
  EXPECT_EQ(circuit_->expander.Entries(0)[0]->kind, kFuncKind);
  // The .FUNC went into scope 0 and the .DEFINE into scope 1.
  EXPECT_EQ(circuit_->expander.Entries(1)[0]->kind, kDefineKind);
  EXPECT_EQ(circuit_->expander.Entries(1)[0]->source.line, 9);
  // Expanding in scope 1 reaches both: RV becomes 5, which replaces X1 in 2*X1 and gives 2*5
  // inside the outer braces.
  EXPECT_EQ(Expand("{DBL(RV)}", 1, kExpandDropMarkers), "{2*5}");
  EXPECT_EQ(DispatchStatement(".FUNC"), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), 10882);
}

TEST_F(DefinitionStatementTest, RecordsAreParsedAgainLater) {
  TextStatementRecord param;
  // A record keeps its continuation as a line end and a "+", which the parser must read through.
  // Names and function bodies come out in upper case although the text is in lower case.
  param.text = ".param a=1\n+ b=2";
  param.scope = 1;
  TextStatementRecord func;
  func.text = ".func sq(x1)\n+ x1*x1";
  ASSERT_EQ(ParseParamOrFuncRecord(*circuit_, param), 0);
  ASSERT_EQ(ParseParamOrFuncRecord(*circuit_, func), 0);
  EXPECT_EQ(Value(0, "A"), "1");
  EXPECT_EQ(Value(0, "B"), "2");
  EXPECT_EQ(Value(0, "SQ"), "X1*X1");
}

TEST_F(DefinitionStatementTest, OptionsRecordAndSpiceFormatParsedAtOnce) {
  // Static so that the lambda can use it without a capture, and cleared because it keeps its value
  // if the test is repeated.
  static std::string seen;
  seen.clear();
  DefinitionHooks().parseOptions = [](const char* text, int flag, TextStatementRecord*) {
    seen = std::string(text) + "|" + std::to_string(flag);
    return kMsgOk;
  };
  ASSERT_EQ(DispatchStatement(".OPTIONS RELTOL=1M"), 0);
  // An ordinary option is only recorded at this point and does not reach the parser.
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(DispatchStatement(".OPT SPICE_FORMAT=PSPICE"), 0);
  // The hook gets the text after the command word, including its leading blank.
  EXPECT_EQ(seen, " SPICE_FORMAT=PSPICE|1");
  EXPECT_EQ(circuit_->statementRecords.size(), 2u);
}

TEST_F(DefinitionStatementTest, LibAttachesItsFile) {
  static std::vector<std::string> added;
  added.clear();
  DefinitionHooks().addLibraryFile = [](ExpansionCircuit&, const std::string& name) {
    added.push_back(name);
    return kMsgOk;
  };
  ASSERT_EQ(DispatchStatement(".LIB"), 0);
  ASSERT_EQ(DispatchStatement(".LIB \"MY LIB.LIB\""), 0);
  ASSERT_EQ(DispatchStatement(".LIBRARY OTHER.LIB"), 0);
  // Quotes are removed while the blank inside them is kept.
  EXPECT_EQ(added, (std::vector<std::string>{"", "MY LIB.LIB", "OTHER.LIB"}));
  // The quote error is handed up for the caller to report, with the statement as subject.
  EXPECT_EQ(DispatchStatement(".LIB \"HALF.LIB"), kMsgMissingQuotes);
  // Still three, so the statement with the open quote never reached the hook.
  EXPECT_EQ(added.size(), 3u);
}

TEST_F(DefinitionStatementTest, ModelStatementsKeepTheirFile) {
  ModelDocument models;
  circuit_->models = &models;
  ASSERT_EQ(DispatchStatement(".MODEL DX D(IS=1E-14)"), 0);
  ASSERT_EQ(models.modelTable.size(), 1u);
  EXPECT_EQ(models.modelTable[0].sourceFile, "");
  EXPECT_EQ(models.modelTable[0].fromIncludeFile, 0);

  TempHome home;
  const std::filesystem::path file = home.path() / "inc.lib";
  std::ofstream(file) << ".MODEL DY D\n";
  // Makes the file the current source. The statement dispatched next is passed in directly, yet it
  // must be credited to this file.
  ASSERT_EQ(PushIncludeFile(file.string()), 0);
  ASSERT_EQ(DispatchStatement(".MODEL DY D(IS=2E-14)"), 0);
  ASSERT_EQ(models.modelTable.size(), 2u);
  EXPECT_EQ(models.modelTable[1].sourceFile, file.string());
  EXPECT_EQ(models.modelTable[1].fromIncludeFile, 1);
  EXPECT_EQ(DispatchStatement(".MODEL"), kMsgAlreadyReported);
}

}  // namespace
}  // namespace qv::test
