/*
 * Runs element statements through the dispatcher and checks the parts they create in a circuit
 * model: type, nodes, model name and value. The first letter picks the handler, and the dialect of
 * the current source decides how ambiguous text is read. Most tests open a fresh outer source for
 * each statement, while one reads a whole text through the SPICE reader. The handler table is
 * shared, so the fixture saves it and puts it back, and errors are observed through the recorded
 * messages and the compile's error source.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "circuit/electrical_types.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/element_part.h"
#include "netlist/statements/element_statements.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/statements/spice_text_pass.h"
#include "netlist/statements/statement_dispatch.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/text_node.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class ElementStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // One entry is saved for each of the 26 letters before the handlers are replaced.
    for (char c = 'A'; c <= 'Z'; ++c) saved_.emplace_back(c, ElementHandlerTable[c - 'A'].handler);
    InstallElementHandlers();
    circuit_.model = &model_;
    circuit_.expander.Init(&circuit_);
    InitScopeTable(circuit_, "/opt/qv");
    Expansion().g_currentCircuitDoc = &circuit_;
  }
  void TearDown() override {
    for (auto& [letter, handler] : saved_) SetElementHandler(letter, handler);
    // The text components belong to parts of model_, so they are released while the model is still
    // alive.
    ReleaseTextComponents(model_);
    ResetAllState();
  }
  // Runs one statement from a source of the dialect whose statement began on line.
  MessageId Run(const std::string& statement, int dialect = kDialectPSpice, int line = 4) {
    // Row 0 is opened afresh for each statement, so dialect and line never carry over. The model
    // is kept, and parts from several calls in one test gather in it.
    NetlistSource& row0 = OpenOuterSource();
    OpenTextPageSource(row0, "", &model_, 0);
    row0.dialect = dialect;
    row0.statementLine = line;
    return DispatchStatement(statement.c_str());
  }
  // Returns the first part with this name, or null. Names must therefore differ within a test.
  CircuitElement* Part(const std::string& name) {
    for (CircuitElement& e : model_.elements)
      if (GetAttributeValue(&e, kAttrPart) == name) return &e;
    return nullptr;
  }
  std::string TypeName(const CircuitElement* part) {
    return part ? ElectricalTypeTable[part->ElectricalType()].typeName : "";
  }
  // Pins hold indexes into the compiler's table of node names, which are turned back into text
  // here. Unlike TypeName, this needs a part that is not null.
  std::string Nodes(const CircuitElement* part) {
    std::string out;
    for (int entry : part->pinNodes) {
      if (!out.empty()) out += " ";
      out += NodeEntryName(CompilerNodes().g_nodeNames[entry]);
    }
    return out;
  }

  test::RecordingUi ui_;
  CircuitModel model_;
  ExpansionCircuit circuit_;
  std::vector<std::pair<char, StatementHandler>> saved_;
};

// A mainAttribute of 0 means that no value is compared, as for S1.
struct ElementCase {
  const char* statement;
  int dialect;
  const char* type;
  const char* nodes;
  const char* model;
  int mainAttribute;
  const char* value;
};

// Neighbouring rows show where the dialect or the spelling decides. "RMOD 10K" is a model and a
// value in PSpice but all value in Spice3. A fourth transistor node is taken when it is a number
// or in brackets, so in Q4 the plain word SUB is read as the model and QMOD as the value. LOG
// becomes LN in PSpice only. For controlled sources, V(2) gives the control pins 2 and 0, and
// V(2,3) gives 2 and 3.
const ElementCase kCases[] = {
    {"R1 1 2 10K", kDialectPSpice, "Resistor", "1 2", "", 2, "10K"},
    {"R2 1 2 RMOD 10K", kDialectPSpice, "Resistor", "1 2", "RMOD", 2, "10K"},
    {"R3 1 2 RMOD 10K", kDialectSpice3, "Resistor", "1 2", "", 2, "RMOD 10K"},
    {"R4 1 2 10K TC=0.01", kDialectPSpice, "Resistor", "1 2", "", 2, "10K TC=0.01"},
    {"C1 A 0 {C0**2}", kDialectPSpice, "Capacitor", "A 0", "", 2, "{C0^2}"},
    {"L1 A B 1U IC=1M", kDialectPSpice, "Inductor", "A B", "", 2, "1U IC=1M"},
    {"D1 A K DMOD 2", kDialectPSpice, "Diode", "A K", "DMOD", 2, "2"},
    {"F1 1 2 VSENSE 10", kDialectPSpice, "FIofI", "1 2", "", 2, "VSENSE 10"},
    {"H1 1 2 POLY(1) VS 0 1", kDialectPSpice, "HVofI", "1 2", "", 2, "POLY(1) VS 0 1"},
    {"I1 0 1 DC 1M", kDialectPSpice, "ISpice", "0 1", "", 2, "DC 1M"},
    {"V1 1 0 SIN(0 1 1K)", kDialectPSpice, "VSpice", "1 0", "", 2, "SIN(0 1 1K)"},
    {"J1 D G S JMOD AREA=2", kDialectPSpice, "NJFET", "D G S", "JMOD", 2, "AREA=2"},
    {"M1 D G S B NMOD L=1U", kDialectPSpice, "NMOS", "D G S B", "NMOD", 2, "L=1U"},
    {"Q1 C B E QMOD", kDialectPSpice, "NPN", "C B E", "QMOD", 2, ""},
    {"Q2 C B E 7 QMOD 2", kDialectPSpice, "NPN4", "C B E 7", "QMOD", 2, "2"},
    {"Q3 C B E [SUB] QMOD", kDialectPSpice, "NPN4", "C B E SUB", "QMOD", 2, ""},
    {"Q4 C B E SUB QMOD", kDialectPSpice, "NPN", "C B E", "SUB", 2, "QMOD"},
    {"S1 1 2 3 4 SMOD", kDialectPSpice, "S", "1 2 3 4", "SMOD", 0, ""},
    {"W1 1 2 VC WMOD", kDialectPSpice, "W", "1 2", "WMOD", 27, "VC"},
    {"T1 1 0 2 0 Z0=50 TD=1N", kDialectPSpice, "Tline", "1 0 2 0", "", 2, "Z0=50 TD=1N"},
    {"T2 1 0 2 0 TMOD LEN=1", kDialectPSpice, "Tline", "1 0 2 0", "TMOD", 2, "LEN=1"},
    {"Z1 C G E ZMOD", kDialectPSpice, "IGBT", "C G E", "ZMOD", 2, ""},
    {"Z2 D G S ZMOD", kDialectSpice3, "GaAsFET", "D G S", "ZMOD", 2, ""},
    {"B1 D G S BMOD", kDialectPSpice, "GaAsFET", "D G S", "BMOD", 2, ""},
    {"B2 1 0 V={V(3)*2}", kDialectSpice3, "NFV", "1 0", "", 2, "{V(3)*2}"},
    {"B3 1 0 I=LOG(2)", kDialectSpice3, "NFI", "1 0", "", 2, "{LOG(2)}"},
    {"E1 1 0 2 3 10", kDialectPSpice, "EVofV", "1 0", "", 2, "2 3 10"},
    {"E2 1 0 VALUE={LOG(V(2))}", kDialectPSpice, "NFV", "1 0", "", 2, "{LN(V(2))}"},
    {"E3 1 0 VALUE={LOG(V(2))}", kDialectSpice3, "NFV", "1 0", "", 2, "{LOG(V(2))}"},
    {"G1 1 0 2 3 1M", kDialectPSpice, "GIofV", "1 0", "", 2, "2 3 1M"},
    {"G2 1 0 LAPLACE {V(2)} = {1/(1+S)}", kDialectPSpice, "LFIofV", "1 0 2 0", "", 24, "{1/(1+S)}"},
    {"E4 1 0 TABLE {V(2,3)} = (0,0) (1,1)", kDialectPSpice, "NTVofV", "1 0 2 3", "", 23, "(0,0) (1,1)"},
    {"E5 1 0 FREQ {V(2)} DB RAD (0,0,0)", kDialectPSpice, "LTVofV", "1 0 2 0", "", 25, "(0,0,0)"},
    {"N1 A LO HI NMOD DGTLNET=NET IOM IS=1", kDialectPSpice, "N", "A LO HI NET", "NMOD", 3, "NMOD"},
    {"O1 A REF OMOD DGTLNET=NET IOM", kDialectPSpice, "O", "A REF NET", "OMOD", 3, "OMOD"},
};

TEST_F(ElementStatementTest, EveryLetterMakesItsPart) {
  for (const ElementCase& c : kCases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(Run(c.statement, c.dialect), kMsgOk);
    // The part name is the statement up to its first blank, such as "R1" from "R1 1 2 10K".
    std::string name = std::string(c.statement).substr(0, std::string(c.statement).find(' '));
    CircuitElement* part = Part(name);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(TypeName(part), c.type);
    EXPECT_EQ(Nodes(part), c.nodes);
    EXPECT_EQ(GetAttributeValue(part, kAttrModel), c.model);
    if (c.mainAttribute) {
      EXPECT_EQ(GetAttributeValue(part, c.mainAttribute), c.value);
    }
    EXPECT_EQ(part->spiceFormat, c.dialect);
  }
  // The messages are not cleared between statements, so a single warning from any of them fails
  // the test here.
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ElementStatementTest, CouplingCollectsInductorsValueAndModel) {
  ASSERT_EQ(Run("K1 L1 L2 LOUT {KVAL} KMOD"), kMsgOk);
  CircuitElement* part = Part("K1");
  ASSERT_NE(part, nullptr);
  // A coupling has no nodes; it refers to its inductors by name.
  EXPECT_EQ(part->PinCount(), 0);
  // Each inductor name is stored with a blank after it, including the last. The braced text ends
  // the list of names and becomes the coupling value, and the word after it the model.
  EXPECT_EQ(GetAttributeValue(part, 21), "L1 L2 LOUT ");
  EXPECT_EQ(GetAttributeValue(part, 22), "{KVAL}");
  EXPECT_EQ(GetAttributeValue(part, kAttrModel), "KMOD");
}

// The table part takes its input from a pair of nodes. An expression such as V(A)*V(B) is not a
// node pair, so a second source computes it and its output drives the table. The helper's name is
// built from the name of the table part.
TEST_F(ElementStatementTest, TableOnAnExpressionAddsAHelperSource) {
  ASSERT_EQ(Run("E1 OUT 0 TABLE {V(A)*V(B)} = (0,0) (1,1)"), kMsgOk);
  CircuitElement* table = Part("E1");
  CircuitElement* helper = Part("E_$$E1$$");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(TypeName(table), "NTVofV");
  EXPECT_EQ(TypeName(helper), "NFV");
  EXPECT_EQ(GetAttributeValue(helper, kAttrValue), "{V(A)*V(B)}");
  // The positive control pin shares the helper's output node, and the pins checked next put the
  // other end of both on ground.
  EXPECT_EQ(table->pinNodes[2], helper->pinNodes[0]);
  EXPECT_EQ(table->pinNodes[3], 0);
  EXPECT_EQ(helper->pinNodes[1], 0);
}

TEST_F(ElementStatementTest, SameNodeNameIsOneEntryAndGroundIsEntryZero) {
  ASSERT_EQ(Run("R1 A 0 1"), kMsgOk);
  ASSERT_EQ(Run("R2 A B 1"), kMsgOk);
  // Compares table entries rather than names, so a second entry with the same name would be
  // noticed.
  EXPECT_EQ(Part("R1")->pinNodes[0], Part("R2")->pinNodes[0]);
  EXPECT_EQ(Part("R1")->pinNodes[1], 0);
  EXPECT_TRUE(TextNodes().g_groundSeen);
  // Both resistors share one text component of their type.
  EXPECT_EQ(Part("R1")->definition, Part("R2")->definition);
  // The shared component carries the name of R1, the first part that needed it.
  EXPECT_EQ(Part("R1")->definition->name, "R1$");
}

TEST_F(ElementStatementTest, AmbiguousSourceTurnsIntoSpice3AtAnArbitrarySource) {
  ASSERT_EQ(Run("B1 1 0 V=2", kDialectAmbiguous), kMsgOk);
  // The change is made on the source itself and not just for this statement. Run leaves its source
  // open, which is why it can still be examined here.
  EXPECT_EQ(CurrentSource()->dialect, kDialectSpice3);
  EXPECT_EQ(TypeName(Part("B1")), "NFV");
}

TEST_F(ElementStatementTest, SourcesOfATextAreReadWithContinuationsAndBraces) {
  // Opened in binary so that the line ends reach the reader unchanged.
  std::ifstream file(test::TestDataDir() / "netlist" / "statements" / "elements.cir", std::ios::binary);
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  const std::string content = text.str();
  SpiceTextInput input;
  input.text = content;
  input.document = &model_;
  input.filePath = "elements.cir";
  input.dialect = kDialectPSpice;
  ASSERT_EQ(ReadSpiceText(input), kMsgOk);
  // The reader joins the continuation line with blanks where its "+" and line end were.
  EXPECT_EQ(GetAttributeValue(Part("R1"), kAttrValue), "1K   TC=0.002");
  EXPECT_EQ(GetAttributeValue(Part("C1"), kAttrValue), "{CVAL*2}");
  EXPECT_EQ(TypeName(Part("Q2")), "NPN4");
  EXPECT_EQ(GetAttributeValue(Part("E1"), kAttrValue), "{V(IN)^2}");
  EXPECT_EQ(GetAttributeValue(Part("K1"), 22), "0.99");
  // The total notices stray parts that the look-ups by name would miss.
  EXPECT_EQ(model_.elements.size(), 12u);
  EXPECT_TRUE(ui_.messages.empty());
}

struct BadCase {
  const char* statement;
  MessageId id;
  const char* text;
};

// The same id can stand for different texts: 11900 serves for a missing bracket, brace,
// parenthesis or equals sign, so both id and text are compared. A missing equals sign inside a
// parameter list has its own id and names the word before it, as with IS in N2.
const BadCase kBadCases[] = {
    {"R1 1", 10908, "Missing nodes."},
    {"M1 D G", 10908, "Missing nodes."},
    {"Q1 C B E [SUB QMOD", 11900, "Expecting ']'."},
    {"E1 1 0 TABLE V(2) = (0,0)", 11900, "Expecting '{'."},
    {"E2 1 0 TABLE {V(2) = (0,0)", 11900, "Expecting '}'."},
    {"K1 L1 L2 (0.5 KMOD", 11900, "Expecting ')'."},
    {"E3 1 0 CHEBYSHEV {V(2)}", 10902, "Quasivolt does not support CHEBYSHEV."},
    {"W1 1 2 VC WMOD EXTRA", 11903, "Extra text 'EXTRA' found."},
    {"N1 A LO HI NMOD NET IOM", 11902, "Expecting 'DGTLNET' but found 'NET'."},
    {"O1 A REF OMOD DGTLNET NET IOM", 11900, "Expecting '='."},
    {"N2 A LO HI NMOD DGTLNET=NET IOM IS 1", 11901, "Expecting '=' to follow 'IS'."},
    {"U1 FROB(2) $G_DPWR $G_DGND A B Y DMOD IOM", 10910, "Unknown component FROB."},
};

TEST_F(ElementStatementTest, BadStatementsReportTheirMessageAndLine) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.statement);
    ui_.messages.clear();
    // Each case expects the same kind and line. Without this reset, a case that recorded no error
    // source would pass on the values left by the one before.
    Compile().g_errorSource = ErrorSourceRecord();
    EXPECT_EQ(Run(c.statement, kDialectPSpice, 12), kMsgAlreadyReported);
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages[0].messageId, c.id);
    EXPECT_EQ(ui_.messages[0].formatted, c.text);
    if (c.id != 10996) {
      EXPECT_EQ(Compile().g_errorSource.kind, 3);
      EXPECT_EQ(Compile().g_errorSource.line, 12);
    }
  }
}

TEST_F(ElementStatementTest, UnknownLetterIsRefused) {
  // The refusal shows exactly one message, and the result tells the caller it has been shown.
  EXPECT_EQ(Run("P1 1 2 3"), kMsgAlreadyReported);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, 10905);
}

TEST(ValueTextRewrite, PowerAndLogarithm) {
  // LOG is replaced only as a whole word with a parenthesis after it, blanks between them allowed.
  // XLOG and LOG10 merely contain the letters and stay as they are.
  EXPECT_EQ(RewriteValueText("2**X+LOG (Y)+XLOG(Z)+LOG10", kDialectPSpice), "2^X+LN (Y)+XLOG(Z)+LOG10");
  // The power sign is rewritten in this dialect too, while LOG is left alone.
  EXPECT_EQ(RewriteValueText("LOG(Y)**2", kDialectHSpice), "LOG(Y)^2");
}

}  // namespace
}  // namespace qv
