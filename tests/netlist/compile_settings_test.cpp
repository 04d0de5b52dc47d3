// Whole compiles with the statement steps installed: .OPTIONS in both passes, the global
// include file, schematic text pages, and the initial-condition table handed to the
// solver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/limits_data.h"
#include "circuit/circuit_model.h"
#include "circuit/circuit_settings.h"
#include "circuit/node_names.h"
#include "core/message_hooks.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "devices/passive_records.h"
#include "netlist/compile_pipeline.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/element_statements.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/statements/global_include.h"
#include "netlist/models/model_document.h"
#include "netlist/statements/options_statement.h"
#include "netlist/statements/options_table.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/text_node.h"
#include "netlist/statements/text_pages.h"
#include "devices/device_list.h"
#include "solver/initial_conditions.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "sweep/stepping_entry.h"
#include "tests/netlist/statement_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// The list's node size decides how much memory a new instance gets, so a kind whose registered
// size is below sizeof(T) is registered again with the larger size, keeping its destroy function.
// The device is created in the shared list of its kind, where the tests later find it through head
// and tail.
template <class T>
T* NewDevice(DeviceKind kind, const CircuitElement* part) {
  DeviceList& list = DeviceListOf(kind);
  // This must come before NewDeviceInstance, because the fields of T written by the caller would
  // otherwise lie beyond the end of the node.
  if (list.nodeSize < sizeof(T)) RegisterDeviceKind(kind, sizeof(T), list.destroy);
  T* device = reinterpret_cast<T*>(NewDeviceInstance(kind, 1));
  device->header.part = const_cast<CircuitElement*>(part);
  return device;
}

std::string PartName(const CircuitElement& part);

// Stands in for the component loop: capacitors and inductors of the parts named below,
// C2 with an initial voltage and L2 with an initial current.
MessageId BuildTestDevices(CompileDocument& document) {
  // The first test looks up the same three names with the same arguments, so its expected node
  // numbers match the ones stored in these devices.
  const int in = GetNodeNumber("IN", 1, -1), out = GetNodeNumber("OUT", 1, -1);
  const int mid = GetNodeNumber("MID", 1, -1);
  for (const CircuitElement& part : document.circuit->elements) {
    const std::string name = PartName(part);
    if (name == "C2") {
      Capacitor* c = NewDevice<Capacitor>(DeviceKind::Capacitor, &part);
      c->p = in;
      c->m = out;
      c->initialVoltage = 4;
    } else if (name == "L1" || name == "L2") {
      Inductor* l = NewDevice<Inductor>(DeviceKind::Inductor, &part);
      l->p = mid;
      l->m = 0;
      // Both inductors get the value 0.25, but the flag is true for L2 alone. The first test
      // therefore expects a single inductor entry at the end of the table, not two.
      l->initialCurrentGiven = name == "L2";
      l->initialCurrent = 0.25;
    }
  }
  return kMsgOk;
}

// Stands in for the flattening: one .OPTIONS statement of a subcircuit body (scope 2).
MessageId FlattenWithBodyOptions(CompileDocument& document) {
  ExpansionCircuit& circuit = *document.expansion;
  circuit.scopeTable.push_back(ScopeEntry{});
  SetScopePath(circuit, 2, 1, "X1");
  // Three scopes cover the indexes 0 to 2, so the record added below with scope 2 refers to a
  // scope that exists.
  EnsureDefinitionScopes(circuit.expander, 3);
  auto record = std::make_unique<TextStatementRecord>();
  // One option that takes effect in a body is paired with one that does not. The first test
  // expects a largest step of 5e-9, while RELTOL stays at 1e-3 instead of becoming 1e-6 and is
  // listed as unknown.
  record->text = ".OPTIONS RELTOL=1U MAXTIMESTEP=5N";
  record->scope = 2;
  circuit.statementRecords.push_back(std::move(record));
  return kMsgOk;
}

// Kept outside the fixture because the hook is a plain function with no access to a test object.
// SetUp empties it, so names from an earlier test do not carry over.
std::vector<std::string> g_libraries;
// Notes the name and reports success without opening anything, so a .LIB statement may name a file
// that does not exist.
MessageId RecordLibrary(ExpansionCircuit&, const std::string& name) {
  g_libraries.push_back(name);
  return kMsgOk;
}

// The handler tables, hooks and program directory are global to the process. SetUp saves what it
// is about to replace and TearDown writes it back, so a test that changes another global must
// restore that one itself.
class CompileSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    FreeSimulationData();
    g_libraries.clear();
    savedProgramDirectory_ = ProgramDirectory();
    SetProgramDirectory(home_.path().string());
    // The handlers are saved in table order before the install calls below, since TearDown
    // restores them by index.
    for (const DotCommandEntry& row : DotCommandTable) savedDots_.push_back(row.handler);
    for (const ElementHandlerEntry& row : ElementHandlerTable) savedElements_.push_back(row.handler);
    savedDefinitionHooks_ = DefinitionHooks();
    InstallElementHandlers();
    InstallDefinitionStatementHandlers();
    // Set after the install call, so nothing installed there can displace the recorder.
    DefinitionHooks().addLibraryFile = &RecordLibrary;

    CompilePipelineHooks& hooks = PipelineHooks();
    hooks = CompilePipelineHooks{};
    InstallStatementCompileSteps();
    hooks.readSpiceText = &ReadSpiceTextWithAnalysis;  // a compile without a circuit document
    hooks.flattenCircuit = &FlattenWithBodyOptions;
    hooks.buildComponents = &BuildTestDevices;
    hooks.groundCheck = false;

    // With this kind, page 0 is the netlist text itself. The schematic fixture below uses kind 1,
    // where page 0 is the drawing and the text page is page 1.
    circuit_.windowKind = 2;
    // The document and its target hold plain pointers to members of this fixture, which stay the
    // owner and must outlive each compile.
    document_.circuit = &circuit_;
    document_.expansion = &expansion_;
    document_.models = &models_;
    document_.filePath = (home_.path() / "circuit.cir").string();
    document_.analysis = &target_;
    target_.limits = &limits_;
    target_.stepping = &stepping_;
    Expansion().g_currentCircuitDoc = &expansion_;
    // The tests read their temperature and value formats from the limits of this analysis kind.
    CurrentAnalysis().g_analysisKind = kLimitsTransient;
  }
  void TearDown() override {
    FreeSimulationData();
    // These hooks go back to their default state and not to a saved copy, unlike the handlers and
    // definition hooks below.
    PipelineHooks() = CompilePipelineHooks{};
    for (int i = 0; i < kDotCommandCount; ++i) DotCommandTable[i].handler = savedDots_[i];
    // The bound must not exceed the number of rows saved in SetUp, or the vector would be read
    // past its end.
    for (int i = 0; i < 26; ++i) ElementHandlerTable[i].handler = savedElements_[i];
    DefinitionHooks() = savedDefinitionHooks_;
    ReleaseTextComponents(circuit_);
    SetProgramDirectory(savedProgramDirectory_);
    ResetAllState();
  }

  // Each call gives the page a new buffer, so a second compile in the same test does not edit the
  // text of the first. The page list grows as needed and never shrinks: page 1 on a list of one
  // page resizes it to two.
  void SetText(int page, int type, const std::string& name, const std::string& text) {
    if (static_cast<int>(circuit_.pages.size()) <= page) circuit_.pages.resize(page + 1);
    circuit_.pages[page].type = type;
    circuit_.pages[page].name = name;
    circuit_.pages[page].text = std::make_shared<TextBuffer>();
    circuit_.pages[page].text->SetText(text);
  }
  // The file goes to the directory set as program directory in SetUp. The temporary stream closes
  // at the end of the statement, so the text is complete on disk before the next compile, and
  // binary mode leaves the line ends as given.
  void WriteGlobalInclude(const std::string& text) {
    std::ofstream(home_.path() / "QVLT.INC", std::ios::binary) << text;
  }
  // Returns the texts in the order the records were added, matching the scope exactly. The tests
  // compare the whole list, so an extra, missing or reordered statement fails.
  std::vector<std::string> Records(int scope) const {
    std::vector<std::string> texts;
    for (const auto& record : expansion_.statementRecords)
      if (record->scope == scope) texts.push_back(record->text);
    return texts;
  }
  bool Defined(int scope, const char* name) const {
    return FindDefinitionIndex(expansion_.expander, scope, name) >= 0;
  }
  // Keeps order and duplicates, so comparing with a list of one name also proves that the warning
  // was not given twice.
  std::vector<std::string> UnknownOptions() const {
    std::vector<std::string> names;
    for (const ModelWarning& warning : Models().g_modelWarnings)
      if (warning.kind == kWarningUnknownOption) names.push_back(warning.text);
    return names;
  }
  // Compiles the text that begins with head and has the case's statement on line.
  void ExpectCompileFailure(const std::string& head, const test::MessageCase& c, int line) {
    SCOPED_TRACE(c.statement);
    // Callers run many cases in one test, and the check for exactly one message would otherwise
    // count those of earlier cases.
    ui_.messages.clear();
    PipelineHooks().flattenCircuit = nullptr;
    SetText(0, kPageText, "", head + c.statement + "\n.END\n");
    EXPECT_EQ(CompileCircuit(document_, true), kMsgAlreadyReported);
    test::ExpectOneMessageAtLine(ui_, c, line);
  }
  // The result of the lookup is used as an index without a check, so the name must be one of the
  // table's options.
  const GlobalSettingsRow& Row(const char* name) { return GlobalSettingsTable()[FindOptionRow(name)]; }

  test::TempHome home_;
  test::RecordingUi ui_;
  CircuitModel circuit_;
  ExpansionCircuit expansion_;
  ModelDocument models_;
  CompileDocument document_;
  AnalysisStatementTarget target_;
  AnalysisLimitsData limits_;
  SteppingTable stepping_;
  std::string savedProgramDirectory_;
  std::vector<StatementHandler> savedDots_, savedElements_;
  DefinitionStatementHooks savedDefinitionHooks_;
};

std::string PartName(const CircuitElement& part) {
  return GetPartNameUpper(&part);
}

// Options and initial conditions arrive from four sources in one compile: the text, the include
// file, the body statement added by the flattening hook, and the devices. The checks follow how
// these are merged and which one wins.
TEST_F(CompileSettingsTest, SpiceTextOptionsApplyInBothPassesAndBuildTheInitialConditions) {
  WriteGlobalInclude(test::ReadAnalysisFixture("qvlt_global.inc"));
  SetText(0, kPageText, "", test::ReadAnalysisFixture("options.cir"));
  ASSERT_EQ(CompileCircuit(document_, true), kMsgOk);
  // A successful return does not exclude messages, so each one is reported as a failure with its
  // text. ADD_FAILURE does not stop the test, so all of them are shown.
  for (const MessageRecord& m : ui_.messages) ADD_FAILURE() << m.formatted;

  // Global pass: the text's options and the global include file's.
  EXPECT_DOUBLE_EQ(Options().RELTOL, 1e-3);
  EXPECT_DOUBLE_EQ(Options().ABSTOL, 1e-9);
  EXPECT_DOUBLE_EQ(Options().GMIN, 1e-10);
  // This is the reciprocal of GMIN: 1 / 1e-10 = 1e10.
  EXPECT_DOUBLE_EQ(Compile().g_gminResistance, 1e10);
  EXPECT_EQ(Options().ITL4, 40);
  EXPECT_EQ(Options().ITL1, 100);  // the subcircuit body of the include file is skipped
  EXPECT_EQ(Options().METHOD, 0);
  // A METHOD of 0 alone would not show that the option had been read, so the flag is checked with
  // it.
  EXPECT_EQ(OptionsGlobals().g_methodGiven, 1);
  EXPECT_EQ(OptionsGlobals().values.NOOUTMSG, 1);
  EXPECT_TRUE(Row("NOOUTMSG").given);
  EXPECT_FALSE(Row("VNTOL").given);
  EXPECT_DOUBLE_EQ(Models().optionTnom, 50);
  EXPECT_EQ(OptionsGlobals().g_numericDigits, 6);
  // Second pass: a subcircuit body knows only MAXTIMESTEP; the smallest step stays.
  EXPECT_DOUBLE_EQ(Compile().g_maxTimeStep, 5e-9);
  // RELTOL comes from the body statement of FlattenWithBodyOptions. FOOBAR does not occur there,
  // so it was recorded by an earlier statement and stands first.
  EXPECT_EQ(UnknownOptions(), (std::vector<std::string>{"FOOBAR", "RELTOL"}));

  // The analysis document: TNOM as temperature, NUMDGT as the rows' value format.
  const AnalysisKindLimits& tran = limits_.kinds[kLimitsTransient];
  // The limits hold their fields as text, so the TNOM of 50 checked above appears here as a
  // string.
  EXPECT_EQ(tran.fields[kTranTemperature], "50");
  ASSERT_EQ(tran.rows.size(), 1u);
  EXPECT_STREQ(tran.rows[0].formats.valueY.specifier, "6e");

  // The global include file: definitions of scope 0, also inside its subcircuit.
  EXPECT_TRUE(Defined(0, "GAIN"));
  EXPECT_TRUE(Defined(0, "INNER"));
  EXPECT_TRUE(Defined(0, "GP"));
  EXPECT_EQ(Records(0), (std::vector<std::string>{".OPTIONS ITL4=40", ".PARAM GP=3",
                                                  ".IC V(OUT)=1.5", ".LIB \"MY MODELS.LIB\""}));

  const int in = GetNodeNumber("IN", 1, -1), out = GetNodeNumber("OUT", 1, -1);
  const int mid = GetNodeNumber("MID", 1, -1);
  const std::vector<InitialConditionEntry>& table = AnalysisStatements().g_initialConditions;
  // Four entries come from statements and two from the devices C2 and L2.
  ASSERT_EQ(table.size(), 6u);
  // .IC V(IN)=2 stays: a node set never replaces an initial condition.
  EXPECT_EQ(table[0].letter, 'V');
  EXPECT_EQ(table[0].node1, in);
  EXPECT_EQ(table[0].node2, 0);
  EXPECT_DOUBLE_EQ(table[0].value, 2);
  EXPECT_EQ(table[0].type, kInitialCondition);
  EXPECT_EQ(table[1].letter, 'I');
  EXPECT_DOUBLE_EQ(table[1].value, 1e-3);
  EXPECT_EQ(table[1].inductor, DeviceListOf(DeviceKind::Inductor).head);
  // The node set of OUT gave way to the include file's initial condition.
  EXPECT_EQ(table[2].node1, out);
  EXPECT_DOUBLE_EQ(table[2].value, 1.5);
  EXPECT_EQ(table[2].type, kInitialCondition);
  EXPECT_EQ(table[3].node1, mid);
  EXPECT_EQ(table[3].type, kNodeSet);
  // Devices with initial values come last.
  EXPECT_EQ(table[4].node1, in);
  EXPECT_EQ(table[4].node2, out);
  EXPECT_DOUBLE_EQ(table[4].value, 4);
  EXPECT_EQ(table[5].letter, 'I');
  EXPECT_EQ(table[5].inductor, DeviceListOf(DeviceKind::Inductor).tail);
  EXPECT_DOUBLE_EQ(table[5].value, 0.25);
  // The solver holds the same constraints.
  const std::vector<ConstraintEntry>& constraints = InitialConditions().g_constraintTable;
  // The constraints keep the order of the table, so index 3 is again the node set of MID and index
  // 2 the initial condition of OUT.
  ASSERT_EQ(constraints.size(), 6u);
  EXPECT_TRUE(constraints[3].nodeset);
  EXPECT_FALSE(constraints[2].nodeset);
  EXPECT_EQ(InitialConditions().g_hadInitialConditions, 1);
  EXPECT_EQ(Solver().g_hadNodeset, 1);
}

// The unknown-option list has SPICE_FORMAT exactly once, and RELTOL on the same statement still
// takes effect.
TEST_F(CompileSettingsTest, SpiceFormatOptionIsReadWhenTheTextIsReadAndListedOnce) {
  PipelineHooks().flattenCircuit = nullptr;
  SetText(0, kPageText, "", "title\n.OPTIONS SPICE_FORMAT=SPICE3 RELTOL=4m\n.END\n");
  ASSERT_EQ(CompileCircuit(document_, true), kMsgOk);
  EXPECT_DOUBLE_EQ(Options().RELTOL, 4e-3);
  EXPECT_EQ(UnknownOptions(), std::vector<std::string>{"SPICE_FORMAT"});
}

// The flattening hook stays active, so its RELTOL=1U must not show in either compile. The second
// text has no options, and both the value and its given mark must return to their defaults.
TEST_F(CompileSettingsTest, GlobalSettingsComeBackForTheNextCompile) {
  SetText(0, kPageText, "", "title\n.OPTIONS RELTOL=5m\n.END\n");
  ASSERT_EQ(CompileCircuit(document_, true), kMsgOk);
  EXPECT_DOUBLE_EQ(Options().RELTOL, 5e-3);
  SetText(0, kPageText, "", "title\n.END\n");
  ASSERT_EQ(CompileCircuit(document_, true), kMsgOk);
  EXPECT_DOUBLE_EQ(Options().RELTOL, 1e-3);
  EXPECT_FALSE(Row("RELTOL").given);
  // The text has no parts, so BuildTestDevices creates no device that could add an entry.
  EXPECT_TRUE(AnalysisStatements().g_initialConditions.empty());
}

// The first two texts give the same values in both orders, so neither "first wins" nor "last wins"
// would pass. In the third, a plain minimum would give -1, but 0 and negative values are passed
// over and 10n remains.
TEST_F(CompileSettingsTest, MaxTimeStepKeepsTheSmallestPositiveValue) {
  const char* texts[] = {
      "t\n.OPTIONS MAXTIMESTEP=1u\n.OPTIONS MAXTIMESTEP=10n\n",
      "t\n.OPTIONS MAXTIMESTEP=10n\n.OPTIONS MAXTIMESTEP=1u\n",
      "t\n.OPTIONS MAXTIMESTEP=10n MAXTIMESTEP=0 MAXTIMESTEP=-1\n",
  };
  PipelineHooks().flattenCircuit = nullptr;
  for (const char* text : texts) {
    SetText(0, kPageText, "", text);
    ASSERT_EQ(CompileCircuit(document_, true), kMsgOk) << text;
    EXPECT_DOUBLE_EQ(Compile().g_maxTimeStep, 10e-9) << text;
  }
}

// The cases separate a missing '=', a missing value and a bad value. TRTOL=0 and TRTOL=-7 are
// readable numbers but are rejected with the same message as text that is no number.
TEST_F(CompileSettingsTest, BadOptionsReportTheirMessageAndLine) {
  const test::MessageCase cases[] = {
      {".OPTIONS METHOD=EULER", 11895, "Method must be followed by ether GEAR or TRAP."},
      {".OPTIONS RELTOL 1m", 11901, "Expecting '=' to follow 'RELTOL'."},
      {".OPTIONS ABSTOL=1n RELTOL=", 11896, "Missing value for 'RELTOL'."},
      {".OPTIONS RELTOL=X", 11897, "Bad value following RELTOL."},
      {".OPT ITL1=abc", 11897, "Bad value following ITL1."},
      {".OPTIONS TRTOL=0", 11897, "Bad value following TRTOL."},
      {".OPTIONS TRTOL=-7", 11897, "Bad value following TRTOL."},
  };
  for (const test::MessageCase& c : cases) ExpectCompileFailure("title\n* a comment\n", c, 2);
}

// R1 defines node IN, so a case that uses IN gets past the node lookup and fails at the part it is
// meant to test. R1 also shows that an existing part that is no inductor is refused in I().
TEST_F(CompileSettingsTest, BadInitialConditionsReportTheirMessageAndLine) {
  const test::MessageCase cases[] = {
      {".IC V(NOPE)=1", 10924, "Node not defined."},
      {".IC V(IN,NOPE)=1", 10924, "Node not defined."},
      {".IC V(IN)", 10927, "Expecting a value but found 'nothing'."},
      {".IC V(IN)=ABC", 10927, "Expecting a value but found 'ABC'."},
      {".IC D(IN)=Q", 10925, "Expecting a digital state but found 'Q'."},
      {".IC I(R1)=1", 10926, "Inductor not defined."},
      {".IC I(LX.LP)=1", 10926, "Inductor not defined."},
      {".IC V IN=2", 11900, "Expecting '('."},
      {".IC V(IN=2", 11900, "Expecting ')'."},
      {".NODESET FOO", 11903, "Extra text '.NODESET FOO' found."},
  };
  for (const test::MessageCase& c : cases) ExpectCompileFailure("title\nR1 IN 0 1K\n\n", c, 3);
}

TEST_F(CompileSettingsTest, InitialConditionsOfDigitalNodesAndCoupledWindings) {
  PipelineHooks().flattenCircuit = nullptr;
  SetText(0, kPageText, "", "title\nR1 IN MID 1\nL2 MID 0 1U\n.IC D(IN)='1 V(MID)=1 I(L2)=2\n.IC V(MID)=3\n.END\n");
  ASSERT_EQ(CompileCircuit(document_, true), kMsgOk);
  const std::vector<InitialConditionEntry>& table = AnalysisStatements().g_initialConditions;
  // A lower bound is used because L2 also carries an initial current from BuildTestDevices, which
  // may add to the entries of the statements.
  ASSERT_GE(table.size(), 3u);
  EXPECT_EQ(table[0].letter, 'D');
  // The state is the position of the character in that string: '0' is 0, 'R' is 1, 'F' is 2 and
  // '1' is 3.
  EXPECT_EQ(table[0].digitalState, 3);  // "0RF1XZ?"
  EXPECT_DOUBLE_EQ(table[1].value, 3);  // the later statement overwrites the earlier
  // The second V(MID) reused its entry at index 1, so the inductor's entry keeps index 2.
  EXPECT_EQ(table[2].letter, 'I');
}

TEST_F(CompileSettingsTest, GlobalIncludeFileIsOptionalAndItsFailuresAreReported) {
  SetText(0, kPageText, "", "title\n.END\n");
  ASSERT_EQ(CompileCircuit(document_, true), kMsgOk);  // no QVLT.INC: no error
  // The flattening hook did add a record, but with scope 2, so it does not count here.
  EXPECT_TRUE(Records(0).empty());
  // Defining the same name twice makes the include file fail, and that failure must stop a compile
  // whose own text has no error.
  WriteGlobalInclude(".DEFINE A 1\n.DEFINE A 2\n");
  EXPECT_EQ(CompileCircuit(document_, true), kMsgAlreadyReported);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages.back().messageId, 10885);
}

// Runs the same pipeline on a schematic. With the flattening, device and netlist text hooks off,
// the statements come from text page 1 and from a grid text on the drawing.
class SchematicTextPageTest : public CompileSettingsTest {
 protected:
  void SetUp() override {
    // The base has to run first, since it resets and refills the hooks that are switched off
    // below.
    CompileSettingsTest::SetUp();
    circuit_.windowKind = 1;
    circuit_.pages.resize(1);  // page 0: the drawing
    SetText(1, kPageText, "Text", test::ReadAnalysisFixture("text_page.txt"));
    GridTextRecord& grid = circuit_.gridTexts.emplace_back();
    grid.page = 0;
    grid.text = ".OPTIONS ABSTOL=1p";
    PipelineHooks().flattenCircuit = nullptr;
    PipelineHooks().buildComponents = nullptr;
    PipelineHooks().readSpiceText = nullptr;
  }
};

TEST_F(SchematicTextPageTest, TextPagesAndGridTextsBecomeStatementsOfTheCompile) {
  ASSERT_EQ(CompileCircuit(document_, true), kMsgOk);
  for (const MessageRecord& m : ui_.messages) ADD_FAILURE() << m.formatted;
  // The grid text's statement comes first, ahead of those of the text page.
  EXPECT_EQ(Records(1), (std::vector<std::string>{".OPTIONS ABSTOL=1p", ".PARAM CVAL=1N",
                                                  ".OPTIONS RELTOL=2M", ".TR 1N 0 10N 1U", ".LOADOP",
                                                  ".SKIP_L_LOOP", ".MODEL DMOD D(IS=1E-14)",
                                                  ".LIB \"EXTRA.LIB\""}));
  EXPECT_TRUE(Defined(1, "RVAL"));
  EXPECT_TRUE(Defined(0, "CVAL"));  // a .PARAM of the circuit is visible in every scope
  EXPECT_TRUE(Defined(1, "INSIDE"));
  EXPECT_DOUBLE_EQ(Options().ABSTOL, 1e-12);
  EXPECT_DOUBLE_EQ(Options().RELTOL, 2e-3);
  EXPECT_EQ(Options().ITL1, 100);
  EXPECT_TRUE(Compile().g_loadOperatingPoint);
  EXPECT_TRUE(Compile().g_skipInductorLoopCheck);
  // The .TR numbers are read in pairs of a step and a time: 1N at 0, then 10N at 1U. That gives
  // two entries, the second with time 1e-6.
  ASSERT_EQ(AnalysisStatements().g_timeStepLimits.size(), 2u);
  EXPECT_DOUBLE_EQ(AnalysisStatements().g_timeStepLimits[1].time, 1e-6);
  ASSERT_EQ(models_.modelTable.size(), 1u);
  EXPECT_EQ(models_.modelTable[0].name, "DMOD");
  // The name reaches the hook without the quotes that the recorded statement still has.
  EXPECT_EQ(g_libraries, std::vector<std::string>{"EXTRA.LIB"});
  // A schematic's temperature is not taken from its options.
  EXPECT_EQ(limits_.kinds[kLimitsTransient].fields[kTranTemperature], "");
}

TEST_F(SchematicTextPageTest, ABadTrStatementOfATextPageStopsThePreparation) {
  SetText(1, kPageText, "Text", "* limits\n.TR 1N 1U 1N 0\n");
  EXPECT_EQ(CompileCircuit(document_, true), kMsgAlreadyReported);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgTimesNotIncreasing);
  EXPECT_EQ(Compile().g_errorSource.line, 1);
}

// A placed statement's message leads to its grid text; the grid text is no part, so the
// message must not ask for a part name through it (that read it as a part).
TEST_F(SchematicTextPageTest, ABadDefineInAGridTextNamesNoPart) {
  // A static variable lets the lambda below count without a capture. It keeps its value between
  // runs of the test, hence the reset.
  static int partNameCalls;
  partNameCalls = 0;
  auto saved = MessageHooks().partNameAndLine;
  MessageHooks().partNameAndLine = [](const void*, std::string&, int&) {
    ++partNameCalls;
    return false;
  };
  circuit_.gridTexts.front().text = ".DEFINE [Main]";
  EXPECT_EQ(CompileCircuit(document_, true), kMsgAlreadyReported);
  // TearDown does not restore this hook, so it is put back before the first ASSERT, which would
  // leave the test on failure.
  MessageHooks().partNameAndLine = saved;
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgIllegalIdentifier);
  EXPECT_EQ(partNameCalls, 0);
}

}  // namespace
}  // namespace qv
