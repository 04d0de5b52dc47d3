// Analysis statements of SPICE texts: the limits fields, curve rows, watch lists and
// stepping entries they leave in the analysis document, and the errors of bad statements.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/limits_data.h"
#include "circuit/circuit_model.h"
#include "circuit/circuit_settings.h"
#include "core/history_list.h"
#include "core/state_registry.h"
#include "netlist/compile_pipeline.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/element_statements.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/statements/statement_dispatch.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/text_node.h"
#include "solver/solver_state.h"
#include "sweep/stepping_entry.h"
#include "tests/netlist/statement_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Feeds SPICE analysis statements to the dispatcher and compares what they leave in the limits,
// rows, watch lists, stepping entries and solver flags with expected values. Text goes in by two
// paths: ReadText runs the pass over a full page, including the steps that follow the last
// statement, while Run dispatches one statement as if read from a page line. Both write through
// target_, which points at the fixture's own tables, so tests inspect these directly. The analysis
// kind chosen with SetKind has to be set before the text is read, because rows and watch lists of
// another kind are dropped. Messages land in ui_.
class AnalysisStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // The handler tables are global, so their present handlers are copied before the two install
    // calls below and put back in TearDown. Copying after the installs would carry this fixture's
    // handlers into later tests.
    for (const DotCommandEntry& row : DotCommandTable) savedDots_.push_back(row.handler);
    for (const ElementHandlerEntry& row : ElementHandlerTable) savedElements_.push_back(row.handler);
    InstallElementHandlers();
    InstallAnalysisStatementHandlers();
    circuit_.model = &model_;
    circuit_.expander.Init(&circuit_);
    InitScopeTable(circuit_, "");
    Expansion().g_currentCircuitDoc = &circuit_;
    document_.circuit = &model_;
    document_.expansion = &circuit_;
    document_.analysis = &target_;
    target_.limits = &limits_;
    target_.stepping = &stepping_;
    target_.transferFunctionOutputs = &outputs_;
    outputs_.Init(5, "TF", "", false);
    Compile().g_currentCircuitDoc = &document_;
    SetKind(kLimitsTransient);
  }
  void TearDown() override {
    // Restores by index, so the saved vectors must hold exactly one handler per table row, in
    // table order.
    for (int i = 0; i < kDotCommandCount; ++i) DotCommandTable[i].handler = savedDots_[i];
    for (int i = 0; i < 26; ++i) ElementHandlerTable[i].handler = savedElements_[i];
    ReleaseTextComponents(model_);
    ResetAllState();
  }
  // The kind lives in global state that SetUp resets, so a test that needs AC or DC has to call
  // this itself; SetUp leaves it at transient.
  void SetKind(int kind) { CurrentAnalysis().g_analysisKind = kind; }

  // The SPICE text pass with its analysis steps over a fixture (or a text).
  MessageId ReadText(const std::string& text) {
    // Replaces the page list instead of adding to it, so a test can read a second text without the
    // first one still being in the model.
    model_.pages.assign(1, CircuitPage{});
    model_.pages[0].type = kPageText;
    model_.pages[0].text = std::make_shared<TextBuffer>();
    model_.pages[0].text->SetText(text);
    return ReadSpiceTextWithAnalysis(document_);
  }
  // One statement dispatched as if read on the line of a text page.
  MessageId Run(const std::string& statement, int line = 6) {
    // A statement needs an open source on a text page to be dispatched. The line stored here is
    // the one a message reports, which BadStatementsReportTheirMessageAndLine checks with 11 in
    // place of the default 6.
    NetlistSource& row0 = OpenOuterSource();
    OpenTextPageSource(row0, "", &model_, 0);
    row0.statementLine = line;
    return DispatchStatement(statement.c_str());
  }
  AnalysisKindLimits& Kind(int kind) { return limits_.kinds[kind]; }
  // The kind is the first index, as in the limits; tests that pass a plain 0 mean the transient
  // entries.
  const SteppingEntry& Entry(int kind, int i) { return stepping_.entries[kind][i]; }

  test::RecordingUi ui_;
  CircuitModel model_;
  ExpansionCircuit circuit_;
  CompileDocument document_;
  // Holds pointers to limits_, stepping_ and outputs_. A test may therefore assign a fresh
  // AnalysisLimitsData to limits_ between statements and the handlers still write to it, but these
  // members must live as long as the target is in use.
  AnalysisStatementTarget target_;
  AnalysisLimitsData limits_;
  SteppingTable stepping_;
  HistoryList outputs_;
  std::vector<StatementHandler> savedDots_, savedElements_;
};

TEST_F(AnalysisStatementsTest, TransientTextFillsLimitsRowsWatchListAndStepping) {
  // Settings of an earlier read that the text replaces.
  Kind(kLimitsDc).fields[kDcName1] = "V9";
  // Leaves two AC rows behind although the text is read as a transient, to show that clearing
  // covers the other kinds too.
  ASSERT_EQ(limits_.SetLimitsRowCount(kLimitsAc, 2), kMsgOk);
  // Slot 5 lies beyond the four entries the fixture text fills, so a stale entry there would
  // survive if the read merely overwrote slots from the front.
  stepping_.entries[0][5].flags = kStepEnabled;
  ASSERT_EQ(ReadText(test::ReadAnalysisFixture("transient.cir")), kMsgOk);
  EXPECT_TRUE(ui_.messages.empty());

  const AnalysisKindLimits& tran = Kind(kLimitsTransient);
  EXPECT_EQ(tran.fields[kTranTimeRange], "1U");
  EXPECT_EQ(tran.fields[kTranPointCount], "1001");
  EXPECT_EQ(tran.fields[kTranMaxTimeStep], "10N");
  EXPECT_EQ(tran.fields[kTranTemperature], "0,27,100");
  EXPECT_EQ(tran.temperatureMethod, kTemperatureList);
  // The temperature list reaches the AC limits as well, though the current kind is transient.
  EXPECT_EQ(Kind(kLimitsAc).fields[kAcTemperature], "0,27,100");
  EXPECT_EQ(Kind(kLimitsDc).fields[kDcName1], "");  // limits texts start empty
  EXPECT_TRUE(Kind(kLimitsAc).rows.empty());
  // UIC clears both operating-point bits; .OP with .TRAN asks for nothing more.
  EXPECT_EQ(Solver().g_useInitialConditions, 1);
  // Both bits are masked together, so a leftover of either one fails. The next check shows that
  // UIC leaves the operating-point bit of the AC limits set.
  EXPECT_EQ(tran.optionFlags & (kOptionOperatingPoint | kOptionOperatingPointOnly), 0);
  EXPECT_EQ(Kind(kLimitsAc).optionFlags & kOptionOperatingPoint, kOptionOperatingPoint);

  // .PRINT V(OUT) and .PLOT V(OUT) are one row, printed and plotted; the printed-only
  // I(R1) has no plot group because a .PLOT gave groups.
  ASSERT_EQ(tran.rows.size(), 3u);
  const LimitsRow& out = tran.rows[0];
  EXPECT_EQ(out.yExpression, "V(OUT)");
  EXPECT_EQ(out.plotGroup, '1');
  // Ranges are stored high value first, the reverse of the low-to-high order in which the
  // statements give them.
  EXPECT_EQ(out.yRange, "5,0");
  // Linear axes: a transient keeps its linear time axis.
  EXPECT_EQ(out.options, kRowNumericOutput | kRowLinearX | kRowLinearY);
  EXPECT_EQ(tran.rows[1].yExpression, "I(R1)");
  EXPECT_EQ(tran.rows[1].plotGroup, '\0');
  EXPECT_EQ(tran.rows[1].options, kRowNumericOutput | kRowLinearX | kRowLinearY);
  // This row was plotted but not printed, hence a group of its own and no numeric output bit in
  // its options.
  EXPECT_EQ(tran.rows[2].yExpression, "V(IN)");
  EXPECT_EQ(tran.rows[2].plotGroup, '2');
  EXPECT_EQ(tran.rows[2].yRange, "5,0");
  EXPECT_EQ(tran.rows[2].options, kRowLinearX | kRowLinearY);

  EXPECT_EQ(tran.watchExpressions, (std::vector<std::string>{"V(OUT)", "V(IN) + 1"}));

  // Entries fill from slot 0 upwards. The flags combine three things: in use, the kind of sweep
  // (linear, log or list), and what is stepped (symbol, model or component).
  EXPECT_EQ(Entry(0, 0).flags, kStepEnabled | kStepLinear | kStepSymbolic);
  EXPECT_EQ(Entry(0, 0).name, "RVAL");
  EXPECT_EQ(Entry(0, 0).fromText, "1K");
  EXPECT_EQ(Entry(0, 0).toText, "10K");
  EXPECT_EQ(Entry(0, 0).stepText, "1K");
  EXPECT_EQ(Entry(0, 1).flags, kStepEnabled | kStepLog | kStepModel);
  EXPECT_EQ(Entry(0, 1).name, "NPN QN");
  EXPECT_EQ(Entry(0, 1).parameter, "BF");
  // The factor is compared as text, so a change in how the power is computed or how many digits
  // are printed can fail here in the last place.
  EXPECT_EQ(Entry(0, 1).stepText, "1.584893192461114");  // ten to the power 1/5
  EXPECT_EQ(Entry(0, 2).flags, kStepEnabled | kStepLinear | kStepComponent);
  EXPECT_EQ(Entry(0, 2).name, "R1");
  EXPECT_EQ(Entry(0, 2).parameter, "VALUE.R");
  EXPECT_EQ(Entry(0, 2).stepText, "50");
  // With none of the symbolic, model or component flags set, the entry steps the temperature,
  // which is why its name is empty.
  EXPECT_EQ(Entry(0, 3).flags, kStepEnabled | kStepList);
  EXPECT_EQ(Entry(0, 3).name, "");
  EXPECT_EQ(Entry(0, 3).fromText, "0,27,50");
  EXPECT_FALSE(Entry(0, 5).InUse());  // the text's entries replace the old ones
  EXPECT_EQ(document_.libraryFiles.back(), "");  // the default library is attached
}

TEST_F(AnalysisStatementsTest, AcTextFillsNoiseRowsSensitivityAndTransferFunction) {
  SetKind(kLimitsAc);
  ASSERT_EQ(ReadText(test::ReadAnalysisFixture("ac_noise.cir")), kMsgOk);
  EXPECT_TRUE(ui_.messages.empty());
  const AnalysisKindLimits& ac = Kind(kLimitsAc);
  EXPECT_EQ(ac.fields[kAcFrequencyRange], "1MEG,1");
  EXPECT_EQ(ac.fields[kAcPointCount], "61");
  EXPECT_EQ(limits_.acSweepMethod, kSweepLog);
  EXPECT_EQ(ac.fields[kAcNoiseOutput], "OUT,IN");
  EXPECT_EQ(ac.fields[kAcNoiseInput], "V1");
  std::vector<std::string> y;
  for (const LimitsRow& row : ac.rows) y.push_back(row.yExpression);
  // The order matters: rows are checked by position below, where row 4 is the plotted one and row
  // 0 is printed without a group.
  EXPECT_EQ(y, (std::vector<std::string>{"DB(V(OUT))", "PH(V(OUT))", "MAG(I(R1))", "DB(INOISE)",
                                         "MAG(V(OUT))"}));
  EXPECT_EQ(ac.rows[4].plotGroup, '1');
  EXPECT_EQ(ac.rows[0].plotGroup, '\0');
  EXPECT_TRUE(ac.rows[0].options & kRowNumericOutput);
  // AC rows plot over a logarithmic frequency axis with a linear Y axis (DB values are
  // negative).
  for (const LimitsRow& row : ac.rows) EXPECT_EQ(row.options & (kRowLinearX | kRowLinearY), kRowLinearY);
  EXPECT_TRUE(Kind(kLimitsTransient).rows.empty());  // .PRINT TRAN: another kind
  // Outputs fill the slots from the front and the first unused slot stays empty.
  EXPECT_EQ(target_.sensitivityOutputs[0], "V(OUT)");
  EXPECT_EQ(target_.sensitivityOutputs[1], "I(R1)");
  EXPECT_EQ(target_.sensitivityOutputs[2], "");
  EXPECT_EQ(target_.transferFunctionInput, "V1");
  EXPECT_EQ(outputs_.texts[0], "V(OUT)");
}

TEST_F(AnalysisStatementsTest, DcTextFillsBothSweepVariables) {
  SetKind(kLimitsDc);
  ASSERT_EQ(ReadText(test::ReadAnalysisFixture("dc_sweep.cir")), kMsgOk);
  EXPECT_TRUE(ui_.messages.empty());
  const AnalysisKindLimits& dc = Kind(kLimitsDc);
  EXPECT_EQ(dc.fields[kDcName1], "V1");
  EXPECT_EQ(dc.fields[kDcRange1], "5,0,0.1");
  EXPECT_EQ(dc.fields[kDcName2], "V2");
  EXPECT_EQ(dc.fields[kDcRange2], "1,0,0.5");
  // The point count follows the first sweep: 5 V in steps of 0.1 V is 50 steps, so 51 points. The
  // second sweep, with its 3 values, does not enter into it.
  EXPECT_EQ(dc.fields[kDcPointCount], "51");
  EXPECT_EQ(limits_.dcSweep1Method, kSweepLinear);
  EXPECT_EQ(limits_.dcSweep2Method, kSweepLinear);
  ASSERT_EQ(dc.rows.size(), 2u);
  EXPECT_EQ(dc.rows[0].yExpression, "V(OUT)");
  EXPECT_EQ(dc.rows[0].plotGroup, '1');
  EXPECT_EQ(dc.watchExpressions, std::vector<std::string>{"V(OUT)"});
  EXPECT_EQ(Entry(kLimitsDc, 0).flags, kStepEnabled | kStepSymbolic | kStepList);
  EXPECT_EQ(Entry(kLimitsDc, 0).name, "RLOAD");
  EXPECT_EQ(Entry(kLimitsDc, 0).fromText, "1K,2K,5K");
  // Time step limits are kept in the global statement state, not in the limits tables, so they are
  // read from there.
  ASSERT_EQ(AnalysisStatements().g_timeStepLimits.size(), 2u);
  EXPECT_DOUBLE_EQ(AnalysisStatements().g_timeStepLimits[0].maxStep, 1e-9);
}

TEST_F(AnalysisStatementsTest, TruncatedAndMalformedStatementsNeverCrash) {
  const char* statements[] = {
      ".TRAN", ".TRAN UIC", ".AC", ".AC DEC", ".AC DEC 10 0 1K", ".AC OCT X 1 2", ".DC", ".DC LIN",
      ".DC NPN", ".DC NPN Q(", ".DC V1 LIST", ".DC DEC V1 1 10 0", ".NOISE", ".NOISE V(", ".NOISE V(OUT",
      ".PRINT", ".PRINT TRAN", ".PRINT TRAN V(", ".PRINT TRAN VDB(((", ".PRINT TRAN +", ".PRINT TRAN )",
      ".PLOT TRAN (", ".PLOT TRAN V(1) (0,", ".PRINT TRAN INOISE(", ".PRINT TRAN IMPORT(A",
      ".STEP", ".STEP DEC", ".STEP NPN", ".STEP NPN Q(", ".STEP LIST", ".STEP PARAM",
      ".STEP R1 1 2 1 ;$QVE", ".WATCH", ".WATCH TRAN", ".WATCH TRAN (1,", ".TEMP", ".TF", ".SENS",
      ".TR", ".TR ,", ".IC", ".IC V(", ".NODESET I(",
  };
  for (const char* statement : statements) {
    ui_.messages.clear();
    // A second .TR in one compile is refused as such. Without this, the later .TR in the list
    // could be rejected for that reason and not for its own text.
    AnalysisStatements().g_timeStepLimits.clear();
    const MessageId result = Run(statement);
    EXPECT_TRUE(result == kMsgOk || result == kMsgAlreadyReported) << statement;
    // Ties the two outcomes together: kMsgOk must come with no message, and kMsgAlreadyReported
    // with at least one, so no statement fails silently.
    EXPECT_EQ(ui_.messages.empty(), result == kMsgOk) << statement;
  }
}

// Ten outputs fill the sensitivity slots; an eleventh is refused by name rather than
// left out of the report without a word.
TEST_F(AnalysisStatementsTest, SensTakesTenOutputsAndRefusesTheEleventh) {
  std::string ten = ".SENS";
  for (int i = 1; i <= 10; ++i) ten += " V(" + std::to_string(i) + ")";
  EXPECT_EQ(Run(ten.c_str()), kMsgOk);
  EXPECT_EQ(target_.sensitivityOutputs[9], "V(10)");
  EXPECT_TRUE(ui_.messages.empty());
  // Emptied so that the second run starts with all ten slots free, and the refusal comes from the
  // eleventh output alone.
  for (std::string& output : target_.sensitivityOutputs) output.clear();
  EXPECT_EQ(Run((ten + " I(R1)").c_str()), kMsgAlreadyReported);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, 11908);
  EXPECT_NE(ui_.messages[0].formatted.find("'I(R1)' is one too many"), std::string::npos) << ui_.messages[0].formatted;
}

TEST_F(AnalysisStatementsTest, TextWithoutRowsGetsThreeDefaultRowsAndOpAlone) {
  // The first line is the title, so .OP is the whole content. The default rows come from the steps
  // after the last statement, which is why this uses ReadText and not Run.
  ASSERT_EQ(ReadText("title\n.OP\n"), kMsgOk);
  const AnalysisKindLimits& tran = Kind(kLimitsTransient);
  ASSERT_EQ(tran.rows.size(), 3u);
  for (const LimitsRow& row : tran.rows) {
    EXPECT_EQ(row.plotGroup, '1');
    EXPECT_EQ(row.options, kRowLinearX | kRowLinearY);
  }
  // With no .TRAN beside it, .OP asks for the operating point alone; in the transient fixture,
  // which has both, this bit stays clear.
  EXPECT_TRUE(tran.optionFlags & kOptionOperatingPointOnly);
  EXPECT_EQ(Solver().g_useInitialConditions, 0);
}

TEST_F(AnalysisStatementsTest, RegeneratingLeavesTheSettingsAsTheyAre) {
  ASSERT_EQ(ReadText(test::ReadAnalysisFixture("transient.cir")), kMsgOk);
  const AnalysisLimitsData before = limits_;
  Solver().g_useInitialConditions = 0;  // a regeneration clears UIC before it compiles
  // From here on the statements are still parsed but must not replace settings. Each one below
  // carries values unlike those of the first read, so a write would show.
  target_.regenerating = true;
  ASSERT_EQ(ReadText("title\n.TRAN 1N 5U UIC\n.AC LIN 10 1 10\n.PRINT TRAN V(IN)\n.STEP R1 1 2 1\n"),
            kMsgOk);
  EXPECT_EQ(Kind(kLimitsTransient).fields[kTranTimeRange], "1U");
  EXPECT_EQ(Kind(kLimitsTransient).rows.size(), before.kinds[0].rows.size());
  EXPECT_EQ(Kind(kLimitsAc).fields[kAcPointCount], before.kinds[1].fields[kAcPointCount]);
  // Slot 4 is the first free one after the four of the first read, so it is where the .STEP R1
  // would have landed.
  EXPECT_EQ(Entry(0, 4).name, "");
  // UIC is the exception to the rule: it was cleared above and has to be set again by the new text
  // even while regenerating.
  EXPECT_EQ(Solver().g_useInitialConditions, 1);
}

// One statement and one field it should leave. The kind is the one whose limits are inspected, not
// the current kind, which stays transient for all cases.
struct FieldCase {
  const char* statement;
  int kind;
  int field;
  const char* text;
};

TEST_F(AnalysisStatementsTest, StatementsWriteTheirFields) {
  // Point counts are intervals plus one: 1U / 10N = 100 gives 101, six decades at 10 gives 61, and
  // 10 per octave from 1 to 1K gives 10 * 9.9658 + 1 = 100.658. Log sweeps store the factor per
  // step, so 10 per decade is 10^(1/10) = 1.2589. Empty texts are results too: UIC is not taken
  // for a maximum step, and a zero print step gives no point count.
  const FieldCase cases[] = {
      {".TRAN 1N 1U UIC", kLimitsTransient, kTranTimeRange, "1U"},
      {".TRAN 1N 1U UIC", kLimitsTransient, kTranMaxTimeStep, ""},
      {".TRAN 2U", kLimitsTransient, kTranTimeRange, "2U"},
      {".TRAN 2U", kLimitsTransient, kTranPointCount, ""},
      {".TRAN 0 1U", kLimitsTransient, kTranPointCount, ""},
      {".TRAN 10N 1U 0 5N", kLimitsTransient, kTranMaxTimeStep, "5N"},
      {".TRAN 10N 1U 0 5N", kLimitsTransient, kTranPointCount, "101"},
      {".AC DEC 10 1 1MEG", kLimitsAc, kAcPointCount, "61"},
      {".AC LIN 100 1 1K", kLimitsAc, kAcPointCount, "101"},
      {".AC OCT 10 1 1K", kLimitsAc, kAcPointCount, "100.658"},
      {".AC 10 1 1K", kLimitsAc, kAcPointCount, "11"},
      {".AC 10 1 1K", kLimitsAc, kAcFrequencyRange, "1K,1"},
      {".NOISE V([OUT]) V1", kLimitsAc, kAcNoiseOutput, "OUT"},
      {".NOISE V(OUT) V1", kLimitsAc, kAcNoiseInput, "V1"},
      {".NOISE I(R1) V1", kLimitsAc, kAcNoiseInput, ""},
      {".DC LIN V1 0 5 0.1 V2 0 1 0.5", kLimitsDc, kDcRange1, "5,0,0.1"},
      {".DC LIN V1 0 5 0.1 V2 0 1 0.5", kLimitsDc, kDcName2, "V2"},
      {".DC LIN V1 0 5 0.1 V2 0 1 0.5", kLimitsDc, kDcRange2, "1,0,0.5"},
      {".DC LIN V1 0 5 0.1 V2 0 1 0.5", kLimitsDc, kDcPointCount, "51"},
      {".DC DEC V1 1 100 10", kLimitsDc, kDcRange1, "100,1,1.258925411794167"},
      {".DC OCT I1 1M 8M 1", kLimitsDc, kDcRange1, "8M,1M,2"},
      {".DC NPN QN(BF) 50 150 10", kLimitsDc, kDcName1, "NPN QN(BF)"},
      {".DC PARAM RVAL LIST 1K 2K, 5K", kLimitsDc, kDcName1, "PARAM RVAL"},
      {".DC PARAM RVAL LIST 1K 2K, 5K", kLimitsDc, kDcRange1, "1K,2K,5K"},
      {".DC TEMP -50 150 10", kLimitsDc, kDcRange1, "150,-50,10"},
      {".TEMP 25 50", kLimitsDc, kDcTemperature, "25,50"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.statement);
    // Starts each case from empty limits. Otherwise a value left by the case before could satisfy
    // a check, and the cases that expect an empty text would fail.
    limits_ = AnalysisLimitsData{};
    ASSERT_EQ(Run(c.statement), kMsgOk);
    EXPECT_EQ(limits_.kinds[c.kind].fields[c.field], c.text);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(AnalysisStatementsTest, SweepMethods) {
  // Each sweep variable has its own method: DEC applies to V1, while TEMP, which has no keyword,
  // is linear.
  ASSERT_EQ(Run(".DC DEC V1 1 100 10 TEMP 0 50 25"), kMsgOk);
  EXPECT_EQ(limits_.dcSweep1Method, kSweepLog);
  EXPECT_EQ(limits_.dcSweep2Method, kSweepLinear);
  // The limits are not cleared in between, so LIST has to overwrite the log method of the
  // statement before.
  ASSERT_EQ(Run(".DC V1 LIST 1 2 3"), kMsgOk);
  EXPECT_EQ(limits_.dcSweep1Method, kSweepList);
  ASSERT_EQ(Run(".AC LIN 10 1 10"), kMsgOk);
  EXPECT_EQ(limits_.acSweepMethod, kSweepLinear);
}

TEST_F(AnalysisStatementsTest, OutputVariablesReadAsFunctionsOfVoltagesAndCurrents) {
  const struct { const char* variable; const char* expression; } cases[] = {
      {"VDB(OUT)", "DB(V(OUT))"},
      {"VR(1,2)", "RE(V(1,2))"},
      {"II(C1)", "IM(I(C1))"},
      {"IG(M1)", "IG(M1)"},
      {"VG([N1],OUT)", "GD(V(N1,OUT))"},
      {"ONOISE(DB)", "DB(ONOISE)"},
      {"V(1)*2", "V(1)*2"},
      {"V(1)-VDB(2)", "V(1)-DB(V(2))"},
      {"MAX(VM(3))", "MAX(MAG(V(3)))"},
      {"IMPORT(F.TXT,VDB)", "IMPORT(F.TXT,VDB)"},
  };
  SetKind(kLimitsAc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    limits_ = AnalysisLimitsData{};
    // The row counters live outside limits_, so they are reset along with the rows they count.
    AnalysisStatements().g_printRowCounters = {};
    ASSERT_EQ(Run(std::string(".PRINT AC ") + c.variable), kMsgOk);
    ASSERT_EQ(Kind(kLimitsAc).rows.size(), 1u);
    EXPECT_EQ(Kind(kLimitsAc).rows[0].yExpression, c.expression);
  }
}

TEST_F(AnalysisStatementsTest, PlotRowsShareTheirStatementsGroupAndRange) {
  ASSERT_EQ(Run(".PLOT TRAN V(1) V(2) (0,5)"), kMsgOk);
  ASSERT_EQ(Run(".PLOT TRAN V(3)"), kMsgOk);
  const std::vector<LimitsRow>& rows = Kind(kLimitsTransient).rows;
  ASSERT_EQ(rows.size(), 3u);
  // The range stands at the end of the statement but applies to each variable in it, including
  // V(1), which was read before it.
  EXPECT_EQ(rows[0].yRange, "5,0");
  EXPECT_EQ(rows[1].yRange, "5,0");
  EXPECT_EQ(rows[0].plotGroup, rows[1].plotGroup);
  EXPECT_NE(rows[1].plotGroup, rows[2].plotGroup);
  EXPECT_EQ(rows[2].yRange, "");
  // The group-from-text mark is present after a single dispatched statement. The rows of a whole
  // text, compared exactly in the transient test, no longer carry it.
  EXPECT_EQ(rows[0].options & (kRowGroupFromText | kRowLinearX | kRowLinearY),
            kRowGroupFromText | kRowLinearX | kRowLinearY);
}

TEST_F(AnalysisStatementsTest, StepTakesTheFirstFreeEntryAndNothingWhenAllAreInUse) {
  ASSERT_EQ(Run(".STEP OCT RES RMOD(R) 1 16 2"), kMsgOk);
  EXPECT_EQ(Entry(0, 0).name, "RES RMOD");
  EXPECT_EQ(Entry(0, 0).parameter, "R");
  // Two steps per octave give a factor of 2^(1/2).
  EXPECT_EQ(Entry(0, 0).stepText, "1.414213562373095");
  for (int i = 0; i < kSteppingUserEntries; ++i) stepping_.entries[0][i].flags = kStepEnabled;
  const std::vector<SteppingEntry> before(stepping_.entries[0].begin(), stepping_.entries[0].end());
  ASSERT_EQ(Run(".STEP C1 1N 2N 1N"), kMsgOk);
  // The loop runs one past the user entries on purpose: when these are full, the statement must
  // not spill into the slot behind them.
  for (int i = 0; i <= kSteppingUserEntries; ++i) EXPECT_EQ(Entry(0, i).name, before[i].name);
  EXPECT_FALSE(Entry(0, kSteppingUserEntries).InUse());
}

TEST_F(AnalysisStatementsTest, StatementsForAnotherKindOrWithoutATargetChangeNothing) {
  SetKind(kLimitsDc);
  ASSERT_EQ(Run(".PRINT TRAN V(1)"), kMsgOk);
  ASSERT_EQ(Run(".WATCH AC V(1)"), kMsgOk);
  EXPECT_TRUE(Kind(kLimitsTransient).rows.empty());
  EXPECT_TRUE(Kind(kLimitsAc).watchExpressions.empty());
  // With no analysis target the statements must still parse and return kMsgOk. The .PLOT DC in the
  // list matches the current kind, so it is the absent target and not the kind that stops it.
  document_.analysis = nullptr;
  for (const char* statement : {".TRAN 1N 1U", ".AC DEC 1 1 10", ".DC V1 0 1 1", ".TEMP 1",
                                ".STEP R1 1 2 1", ".PLOT DC V(1)", ".TF V(1) V1", ".SENS V(1)"})
    EXPECT_EQ(Run(statement), kMsgOk) << statement;
  EXPECT_EQ(Kind(kLimitsDc).fields[kDcRange1], "");
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(AnalysisStatementsTest, BadStatementsReportTheirMessageAndLine) {
  // .TR takes pairs of maximum step and time, so an odd count lacks a value, and 1N 1U 1N 0 fails
  // because its times run from 1U back to 0. NOISES shows that a longer word starting with a valid
  // kind is not accepted.
  const test::MessageCase cases[] = {
      {".PRINT FOO V(1)", 10917, "Illegal analysis type FOO."},
      {".PLOT NOISES V(1)", 10917, "Illegal analysis type NOISES."},
      {".WATCH BAR V(1)", 10917, "Illegal analysis type BAR."},
      {".WATCH TRAN V(1) )", 10950, "Illegal character in .Watch )."},
      {".WATCH TRAN =", 10950, "Illegal character in .Watch =."},
      {".TR 1N", 10941, "Missing values."},
      {".TR 1N 0 2N", 10941, "Missing values."},
      {".TR 1N 1U 1N 0", 10942, "Time values must be in increasing order."},
      {".TR 0 1U", 10943, "Maximum time step values must be > 0."},
      {".TR 1N -1U", 10944, "Time values must be >= 0."},
  };
  for (const test::MessageCase& c : cases) {
    SCOPED_TRACE(c.statement);
    ui_.messages.clear();
    // Clears the source recorded by the case before, so that the line checked below belongs to
    // this statement.
    Compile().g_errorSource = ErrorSourceRecord();
    AnalysisStatements().g_timeStepLimits.clear();
    EXPECT_EQ(Run(c.statement, 11), kMsgAlreadyReported);
    test::ExpectOneMessageAtLine(ui_, c, 11);
  }
}

TEST_F(AnalysisStatementsTest, DistoInPrintIsAWarningAndTheTextGoesOn) {
  ASSERT_EQ(ReadText("title\n.PRINT DISTO HD2\n.TRAN 1N 3U\n"), kMsgOk);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgDistoInPrint);
  EXPECT_EQ(ui_.messages[0].formatted, "Can't use DISTO in print/plot statement.");
  EXPECT_EQ(Compile().g_errorSource.line, 1);
  EXPECT_EQ(Kind(kLimitsTransient).fields[kTranTimeRange], "3U");
}

TEST_F(AnalysisStatementsTest, TimeStepLimitsAreKeptOncePerCompile) {
  ASSERT_EQ(Run(".TR 1N 0, 10N 1U"), kMsgOk);
  ASSERT_EQ(AnalysisStatements().g_timeStepLimits.size(), 2u);
  EXPECT_DOUBLE_EQ(AnalysisStatements().g_timeStepLimits[1].maxStep, 10e-9);
  EXPECT_DOUBLE_EQ(AnalysisStatements().g_timeStepLimits[1].time, 1e-6);
  // The pair is valid by itself; it is refused because limits from the first .TR exist. The count
  // below shows that the refused statement added nothing and removed nothing.
  EXPECT_EQ(Run(".TR 1N 0"), kMsgAlreadyReported);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgSecondTr);
  EXPECT_EQ(AnalysisStatements().g_timeStepLimits.size(), 2u);
}

}  // namespace
}  // namespace qv
