/*
 * Exercises reading one .MODEL statement into a row of the document's model table, finding that
 * row again by name, type and scope, and parsing tolerance keywords and values. The fixture resets
 * the registry state around each test, while the document and the recorded messages belong to a
 * single test. Rows are appended in parse order, so the tests read the newest row after a
 * successful parse or name rows by literal index. A refused statement returns kMsgAlreadyReported
 * and leaves its message with the recording UI. The flags in Compile() live outside the document
 * and stay set from one statement to the next.
 */
#include "netlist/models/model_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "netlist/reader/compile_state.h"
#include "netlist/models/model_instance.h"
#include "circuit/circuit_settings.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "tests/support/recording_ui.h"
#include "netlist/reader/value_tolerance.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"

namespace qv {
namespace {

class ModelStatementTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  // Passes no source file and sets only the scope, so tests that depend on the source kind or the
  // file call ParseModelStatement themselves.
  MessageId Parse(const std::string& statement, int scope = 1) {
    ModelSourceLocation source;
    source.scope = scope;
    return ParseModelStatement(doc, statement, source, 0, "");
  }
  // Needs at least one row. After a refused statement this is still the row of an earlier one.
  const ModelEntry& Last() { return doc.modelTable.back(); }
  // 0 means that nothing has been recorded yet. Messages pile up during a test, so the last one
  // may stem from an earlier statement.
  MessageId LastMessage() { return ui.messages.empty() ? 0 : ui.messages.back().messageId; }

  ModelDocument doc;
  test::RecordingUi ui;
};

struct TextCase {
  const char* statement;
  const char* name;
  int type;
  const char* parameterText;
};

// The opening parenthesis vanishes, while a separating comma and the closing parenthesis each
// become one blank: "BF=100, IS=1E-15)" gives two blanks in the middle and one at the end. Without
// parentheses there is no trailing blank. Commas inside braces and in PWL point pairs stay.
TEST_F(ModelStatementTest, StoresNameTypeAndBlankedParameterText) {
  const TextCase cases[] = {
      {".MODEL QX NPN(BF=100, IS=1E-15)", "QX", 2, "BF=100  IS=1E-15 "},
      {".MODEL QY NPN BF=100", "QY", 2, "BF=100"},
      {".model qz npn (bf=100)", "QZ", 2, "BF=100 "},
      {".MODEL R1 RES (R={MAX(1,2)}, TC1=1)", "R1", 14, "R={MAX(1,2)}  TC1=1 "},
      {".MODEL W1 PWL (0,0 1,1)", "W1", 44, "0,0 1,1 "},
      {".MODEL S1 SW (RON=1)", "S1", 10, "RON=1 "},
      {".MODEL M.1 NMOS", "M.1", 3, ""},
      {".MODEL DX D()", "DX", 1, " "},
  };
  for (const TextCase& c : cases) {
    // Stops at a failed parse, since Last() would otherwise show the previous case's row.
    ASSERT_EQ(Parse(c.statement), 0) << c.statement;
    EXPECT_EQ(Last().name, c.name);
    EXPECT_EQ(Last().type, c.type);
    EXPECT_EQ(Last().parameterText, c.parameterText) << c.statement;
  }
  EXPECT_TRUE(ui.messages.empty());
  // Row 5 is S1, the only case spelled SW.
  EXPECT_EQ(doc.modelTable[5].swSpelling, 1);
  EXPECT_EQ(doc.modelTable[0].swSpelling, 0);
}

struct ModelErrorCase {
  const char* statement;
  MessageId id;
};

TEST_F(ModelStatementTest, StatementErrorsAreReportedOnceAndLeaveTheTable) {
  ASSERT_EQ(Parse(".MODEL QX NPN(BF=100)"), 0);
  const ModelErrorCase cases[] = {
      {".MODEL QW NPN(BF=100", 11900},
      {".MODEL QX NPN(BF=100", 10896},  // the duplicate is found first
      {".MODEL QX NPN(BF=50)", 10896},
      {".MODEL", 11859},
      {".MODEL QQ", 11859},
      {".MODEL QQ TRANSISTOR (BF=1)", 11855},
  };
  for (const ModelErrorCase& c : cases) {
    // The count taken before the call shows that each failure adds exactly one message.
    std::size_t before = ui.messages.size();
    EXPECT_EQ(Parse(c.statement), kMsgAlreadyReported) << c.statement;
    ASSERT_EQ(ui.messages.size(), before + 1) << c.statement;
    EXPECT_EQ(LastMessage(), c.id) << c.statement;
    EXPECT_EQ(doc.modelTable.size(), 1u);
  }
  EXPECT_NE(ui.messages[0].text.find("')'"), std::string::npos) << ui.messages[0].text;
  EXPECT_EQ(ui.messages[0].messageId, 11900);
  EXPECT_NE(ui.messages[0].text.find(".MODEL QW NPN(BF=100"), std::string::npos) << ui.messages[0].text;
  // The same name as another type, or in another scope, is no duplicate.
  EXPECT_EQ(Parse(".MODEL QX PNP(BF=100)"), 0);
  // Scope 1 already holds an NPN named QX, so only the scope differs here.
  EXPECT_EQ(Parse(".MODEL QX NPN(BF=100)", 2), 0);
}

TEST_F(ModelStatementTest, ReservedNamesAreRefused) {
  EXPECT_EQ(Parse(".MODEL TIME D"), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), 10889);
  // TIMER begins with the reserved TIME, so this shows that the whole name is compared.
  EXPECT_EQ(Parse(".MODEL TIMER D"), 0);
}

// The failing statement's own line is recorded for the error display, and the file it was
// read from when that is an included file.
TEST_F(ModelStatementTest, ErrorsRecordTheStatementAsErrorSource) {
  ExpansionCircuit circuit;
  circuit.expander.Init(&circuit);
  InitScopeTable(circuit, "/opt/qv");
  Expansion().g_currentCircuitDoc = &circuit;
  struct Case {
    const char* file;
    int line;
  };
  for (const Case& c : {Case{"", 6}, Case{"/lib/parts.lib", 2}}) {
    // Without this the second round could pass on the record left by the first.
    ClearErrorSource();
    ModelSourceLocation source;
    source.kind = kSourceLine;
    source.position[0] = c.line;
    EXPECT_EQ(ParseModelStatement(doc, ".MODEL QQ XYZ", source, 0, c.file), kMsgAlreadyReported);
    const ErrorSourceRecord& record = Compile().g_errorSource;
    EXPECT_EQ(record.kind, 3) << c.file;
    EXPECT_EQ(record.line, c.line) << c.file;
    if (*c.file) {
      EXPECT_EQ(record.fileName, c.file);
    }
  }
  // The circuit is a local that dies before TearDown runs, so the global pointer must be cleared
  // here. The checks above are EXPECTs, which do not leave the body early.
  Expansion().g_currentCircuitDoc = nullptr;
}

TEST_F(ModelStatementTest, CaseAndLineBreaksDependOnTheCaller) {
  const std::string statement = ".model dq d (is=1e-14\r\n+ n=\"ab\")";
  ASSERT_EQ(Parse(statement), 0);
  EXPECT_EQ(Last().name, "DQ");
  EXPECT_EQ(Last().parameterText, "IS=1E-14\r\n+ N=\"AB\" ");  // quoted parts too
  // Carriage return and line feed each become a blank; with the blank already before "n=2" that
  // makes three.
  Compile().g_keepStatementCase = true;  // the attribute dialog keeps case, flattens lines
  ASSERT_EQ(Parse(".model dk d (is=1e-14\r\n n=2)"), 0);
  EXPECT_EQ(Last().parameterText, "is=1e-14   n=2 ");
  // The flag is global and would otherwise carry over into the translation cases.
  Compile().g_keepStatementCase = false;
  Compile().g_translationMode = true;  // a translation flattens only the circuit's own pages
  ModelSourceLocation page;
  // With kind 1 the line feed turns into a blank but the plus sign stays; with kind 2 below, the
  // break is kept as well.
  page.kind = 1;
  ASSERT_EQ(ParseModelStatement(doc, ".MODEL D1 D (IS=1\n+ N=2)", page, 0, ""), 0);
  EXPECT_EQ(Last().parameterText, "IS=1 + N=2 ");
  ModelSourceLocation file;
  file.kind = 2;
  ASSERT_EQ(ParseModelStatement(doc, ".MODEL D2 D (IS=1\n+ N=2)", file, 0, "lib.lib"), 0);
  EXPECT_EQ(Last().parameterText, "IS=1\n+ N=2 ");
  EXPECT_EQ(Last().sourceFile, "lib.lib");
  // The parameters of a file statement read with its continuation marks blanked.
  ModelInstance* d2 = GetModelInstance(doc, -1, static_cast<int>(doc.modelTable.size()) - 1);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->working.values[2], 2);
  EXPECT_TRUE(Models().g_modelWarnings.empty());
}

struct LevelCase {
  const char* statement;
  int subType;
  int type;
};

TEST_F(ModelStatementTest, NmosAndPmosGetTheirSubTypeFromLevel) {
  const LevelCase cases[] = {
      {".MODEL M1 NMOS (LEVEL=49 VTH0=0.7)", 36, 3}, {".MODEL M2 NMOS (LEVEL=7)", 3, 3},
      {".MODEL M3 NMOS (VTO=1)", 3, 3},                {".MODEL M4 PMOS (LEVEL = 14)", 40, 16},
      {".MODEL M5 NMOS (NLEVEL=1 LEVEL=44)", 41, 3},   {".MODEL M6 PMOS LEVEL=4", 33, 16},
      {".MODEL M7 NMOS (LEVEL=8.0)", 36, 3},           {".MODEL M8 PMOS (LEVEL=2)", 16, 16},
  };
  for (const LevelCase& c : cases) {
    ASSERT_EQ(Parse(c.statement), 0) << c.statement;
    EXPECT_EQ(Last().subType, c.subType) << c.statement;
    EXPECT_EQ(Last().type, c.type);
  }
}

TEST_F(ModelStatementTest, AkoHeadNamesTheBase) {
  ASSERT_EQ(Parse(".MODEL Q2 ako : QB NPN (BF=50)"), 0);
  EXPECT_EQ(Last().name, "Q2");
  EXPECT_EQ(Last().akoName, "QB");
  EXPECT_EQ(Last().type, 2);
  // QB is not in the table, yet the parse succeeds: only the base's name is stored, and the row
  // stays -1.
  EXPECT_EQ(Last().akoRow, -1);
}

TEST_F(ModelStatementTest, LookUpFallsBackToEnclosingScopes) {
  // Scope 3 leads to 2 and then to 1, which is its own parent, so the search has to stop there.
  // The hook never returns 0, yet DG in scope 0 is still found from scope 3.
  doc.hooks.parentScope = [](int scope) { return scope == 3 ? 2 : 1; };
  Parse(".MODEL DG D", 0);
  Parse(".MODEL DC D", 1);
  Parse(".MODEL DM D", 2);
  EXPECT_EQ(FindModelEntry(doc, 1, 3, "dm"), 2);
  EXPECT_EQ(FindModelEntry(doc, 1, 3, "DC"), 1);
  EXPECT_EQ(FindModelEntry(doc, 1, 3, "DG"), 0);
  // The search runs outwards only: scope 0 does not see a model of scope 1.
  EXPECT_EQ(FindModelEntry(doc, 1, 0, "DC"), -1);
  EXPECT_EQ(FindModelInScope(doc, 1, 3, "DM"), -1);
  EXPECT_EQ(FindModelEntry(doc, 2, 1, "DC"), -1);
  Parse(".MODEL MB NMOS LEVEL=49");
  // The row's type remains that of NMOS, so the look-up must also match the type that LEVEL=49
  // selected.
  EXPECT_EQ(FindModelEntry(doc, kModelBsim3N, 1, "MB"), 3);
}

TEST_F(ModelStatementTest, LpnpAndPnpAcceptEachOther) {
  Parse(".MODEL QP PNP");
  Parse(".MODEL QL LPNP");
  int flag = 0;
  EXPECT_EQ(ResolveModelName(doc, kModelLpnp, 1, "QP", &flag), 0);
  EXPECT_EQ(ResolveModelName(doc, kModelPnp, 1, "QL", &flag), 1);
  EXPECT_EQ(ResolveModelName(doc, kModelNpn, 1, "QP", &flag), -1);
  int libraryCalls = 0;
  doc.hooks.findLibraryDefinition = [&](ModelDocument&, int type, std::string_view name, int*) {
    ++libraryCalls;
    return type == kModelPnp && name == "LIBQ" ? 0 : -1;
  };
  EXPECT_EQ(ResolveModelName(doc, kModelLpnp, 1, "LIBQ", &flag), 0);
  // The hook knows LIBQ only as a PNP, so the LPNP request takes one failed call and one
  // successful one.
  EXPECT_EQ(libraryCalls, 2);
}

TEST_F(ModelStatementTest, MissingModelsAreReported) {
  ModelPartRef part;
  part.partName = "Q1";
  part.modelAttribute = "NOSUCH";
  part.modelType = kModelNpn;
  EXPECT_EQ(ResolvePartModel(doc, part, 3), -1);
  EXPECT_EQ(LastMessage(), 10834);
  EXPECT_NE(ui.messages.back().text.find("NOSUCH"), std::string::npos);
  part.ioModelAttribute = "IO_STD";
  EXPECT_EQ(ResolvePartModel(doc, part, 7), -1);
  EXPECT_EQ(LastMessage(), 10852);
  // A library failure that has reported itself is not reported again.
  doc.hooks.findLibraryDefinition = [](ModelDocument&, int, std::string_view, int* flag) {
    *flag = 1;
    return -1;
  };
  std::size_t before = ui.messages.size();
  EXPECT_EQ(ResolvePartModel(doc, part, 3), -1);
  EXPECT_EQ(ui.messages.size(), before);
}

struct KeywordCase {
  const char* text;
  bool lot;
  bool dev;
  int distribution;
  const char* group;
  std::size_t position;
};

// The position is the number of characters consumed, including blanks around the keyword: "  DEV
// " gives 2 + 3 + 2 = 7. A word after the slash that names a distribution leaves the group empty,
// as in DEV/WCASE. An unknown distribution is not consumed, so DEV/3/NORMAL stops at 5, behind the
// group.
TEST(ParseToleranceKeyword, KeywordsGroupsAndDistributions) {
  const KeywordCase cases[] = {
      {"DEV", false, true, 0, "", 3},
      {"lot", true, false, 0, "", 3},
      {"DEV/3/GAUSS", false, true, 1, "3", 11},
      {"LOT/12/uniform", true, false, 2, "12", 14},
      {"DEV/WCASE", false, true, 3, "", 9},
      {"DEV/3", false, true, 0, "3", 5},
      {"DEVX", false, true, 0, "", 3},
      {"DEV/3/NORMAL", false, true, 0, "3", 5},
      {"  DEV  ", false, true, 0, "", 7},
      {"BF", false, false, 0, "", 0},
      {"DE", false, false, 0, "", 0},
  };
  for (const KeywordCase& c : cases) {
    // The outputs start with wrong values, so the cases without a keyword prove that they are
    // written even then.
    bool lot = true, dev = true;
    int distribution = -1;
    std::string group = "x";
    std::size_t position = ParseToleranceKeyword(c.text, &lot, &dev, &distribution, &group);
    EXPECT_EQ(lot, c.lot) << c.text;
    EXPECT_EQ(dev, c.dev) << c.text;
    EXPECT_EQ(distribution, c.distribution) << c.text;
    EXPECT_EQ(group, c.group) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(SetTolerance, PercentOfNominalGroupsAndSigns) {
  ModelDocument doc;
  ToleranceSpec spec;
  // A percentage is taken of the nominal value: 5% of 2.0 is 0.1.
  EXPECT_EQ(SetTolerance(spec, 2.0, "5%", false, "", 0), 0);
  EXPECT_DOUBLE_EQ(spec.dev, 0.1);
  EXPECT_EQ(SetTolerance(spec, 2.0, "-0.3", false, "4", 2), 0);
  // A DEV value loses its sign, whereas the LOT value -20m below keeps it as -0.02.
  EXPECT_DOUBLE_EQ(spec.dev, 0.3);
  EXPECT_EQ(spec.devGroup, 4);
  EXPECT_EQ(spec.devDistribution, 2);
  // A percentage of a zero nominal gives zero without an error, and the trailing blank is
  // accepted.
  EXPECT_EQ(SetTolerance(spec, 0.0, "10% ", true, "", 1), 0);
  EXPECT_EQ(spec.lot, 0.0);
  EXPECT_EQ(spec.lotDistribution, 1);
  EXPECT_EQ(SetTolerance(spec, 1.0, "-20m", true, "", 0), 0);
  EXPECT_DOUBLE_EQ(spec.lot, -0.02);
  EXPECT_EQ(SetTolerance(spec, 1.0, "7", true, "12", 0), 11863);
  EXPECT_EQ(spec.lot, 7.0);  // the value is stored before the group is checked
  // 255 stands for no group, so the refused group 12 leaves none set.
  EXPECT_EQ(spec.lotGroup, 255);
  EXPECT_NE(SetTolerance(spec, 1.0, "abc", true, "", 0), 0);
  ToleranceSpec empty;
  // dev still holds 0.3 here, so matching a fresh spec shows that the reset took place.
  InitToleranceSpec(spec);
  EXPECT_EQ(spec.dev, empty.dev);
  EXPECT_EQ(spec.lotGroup, 255);
}

}  // namespace
}  // namespace qv
