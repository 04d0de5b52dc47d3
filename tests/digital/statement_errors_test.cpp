// Illegal digital statements: each is reported with its own message for the part, and
// the compile stops.
#include <gtest/gtest.h>

#include <string>

#include "tests/digital/digital_circuit_fixture.h"

namespace qv::test {
namespace {

class DigitalStatementErrors : public DigitalCircuitTest {
 protected:
  // The id of the first message a netlist body gives (0 when it compiles).
  MessageId FirstError(const std::string& body) {
    ui.messages.clear();
    const std::string text = "Digital statement\n.MODEL IO_STD UIO\n.MODEL G UGATE\n" + body + "\n.TRAN 1NS 100NS\n.END\n";
    if (CompileText(text) == kMsgOk) return 0;
    return ui.messages.empty() ? -1 : ui.messages.front().messageId;
  }
};

TEST_F(DigitalStatementErrors, UStatements) {
  struct Case { const char* body; MessageId id; };
  const Case cases[] = {
      {"U1 FROB $G_DPWR $G_DGND A B G IO_STD", 10910},               // unknown primitive
      {"U1 AND(X) $G_DPWR $G_DGND A B Y G IO_STD", 10922},           // not a number
      {"U1 AND(99999) $G_DPWR $G_DGND A B Y G IO_STD", 10922},       // beyond the limit
      {"U1 AND 2 $G_DPWR $G_DGND A B Y G IO_STD", 11900},            // no parenthesis
      {"U1 ANDA(2,0) $G_DPWR $G_DGND A B Y G IO_STD", 10913},        // no gates
      {"U1 AND(0) $G_DPWR $G_DGND Y G IO_STD", 10914},               // no inputs
      {"U1 AND(3) $G_DPWR $G_DGND A B", 10908},                      // too few nodes
      {"U1 BUF $G_DPWR $G_DGND A Y G IO_STD EXTRA", 11903},          // text left over
      {"U1 LOGICEXP(1,1) $G_DPWR $G_DGND 0 Y G IO_STD LOGIC: Y={A}", 10923},
      {"U1 BUF $G_DPWR $G_DGND A Y NOSUCH IO_STD", 10834},           // missing model
      {"U1 BUF $G_DPWR $G_DGND A Y G", 10852},                       // missing I/O model
  };
  for (const Case& c : cases) EXPECT_EQ(FirstError(c.body), c.id) << c.body << "\n" << Messages();
}

TEST_F(DigitalStatementErrors, StimCommands) {
  struct Case { const char* body; MessageId id; };
  const Case cases[] = {
      {"U1 STIM(1,2) $G_DPWR $G_DGND A IO_STD 0NS 0", 13190},              // a 2 in the format
      {"U1 STIM(1,444444441) $G_DPWR $G_DGND A IO_STD 0NS 0", 13193},      // 33 bits: 32 at most
      {"U1 STIM(2,1) $G_DPWR $G_DGND A B IO_STD 0NS 0", 13181},            // pins and format differ
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS 2", 13192},              // not a binary value
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD +5NS GOTO TOP 2 TIMES LABEL=TOP", 13183},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD REPEAT 3 0NS 1 ENDREPEAT", 13204},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS 1 ENDREPEAT", 13198},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD REPEAT FOREVER +1NS 1", 13199},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD 5C 1", 13207},               // cycles without TIMESTEP
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS QUUX", 11905},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS FROB", 13192},           // F: a hexadecimal value
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS", 13185},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD +5NS INCR 1", 13201},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD REPEAT X TIMES 0NS 1 ENDREPEAT", 13197},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD LABEL=TOP +5NS 1 +5NS GOTO TOP 2 TIMES", 0},
      {"U1 STIM(1,1) $G_DPWR $G_DGND A IO_STD TIMESTEP=10NS 5C 1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstError(c.body), c.id) << c.body << "\n" << Messages();
}

TEST_F(DigitalStatementErrors, ConstraintLogicAndPinDelay) {
  struct Case { const char* body; MessageId id; };
  const Case cases[] = {
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD WIDTH NODE=CLK MIN_HI=5NS", 13230},
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD SETUP_HOLD: CLOCK = CLK", 13225},
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD WIDTH: NODE = FOO", 13231},
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD SETUP_HOLD: CLOCK LH=CLK DATA(0)=D", 13232},
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD WIDTH: NODE=CLK FROB=1", 13227},
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD SETUP_HOLD: CLOCK LH=CLK DATA(1)=D SETUPTIME=5NS", 0},
      {"U1 LOGICEXP(1,1) $G_DPWR $G_DGND A Y G IO_STD Y = {A}", 13221},
      {"U1 LOGICEXP(2,1) $G_DPWR $G_DGND A B Y G IO_STD LOGIC: A = {B}", 13222},
      {"U1 LOGICEXP(2,1) $G_DPWR $G_DGND A B Y G IO_STD LOGIC: T = {A & B} Y = {T | A}", 0},
      {"U1 PINDLY(1,0,0) $G_DPWR $G_DGND A Y IO_STD PINDLY: A = {DELAY(1NS,2NS,3NS)}", 13223},
      {"U1 PINDLY(1,1,0) $G_DPWR $G_DGND A EN Y IO_STD TRISTATE: ENABLE EN Y = {DELAY(1NS,2NS,3NS)}", 13228},
      {"U1 PINDLY(1,0,0) $G_DPWR $G_DGND A Y IO_STD Y = {DELAY(1NS,2NS,3NS)}", 13229},
      {"U1 PINDLY(1,1,0) $G_DPWR $G_DGND A EN Y IO_STD TRISTATE: ENABLE HI=EN Y = {DELAY(1NS,2NS,3NS)}", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstError(c.body), c.id) << c.body << "\n" << Messages();
}

TEST_F(DigitalStatementErrors, NodesOfBothKinds) {
  // Analog and digital pins on one node are joined by an interface subcircuit; an O or N
  // device must not have its digital pin on such a node, and a level node on analog pins
  // alone has its own error.
  struct Case { const char* body; MessageId id; };
  const Case cases[] = {
      // Without a library the compile asks for the interface the I/O model names.
      {"V1 A 0 1\nU1 BUF $G_DPWR $G_DGND A Y G IO_STD", 10903},   // digital input on an analog node
      {"U1 BUF $G_DPWR $G_DGND A Y G IO_STD\nR1 Y 0 1K", 10903},  // analog pin on a digital output
      // With the interface and supply the text defines, the node is joined.
      {"V1 A 0 1\nU1 BUF $G_DPWR $G_DGND A Y G IO_STD\n"
       ".SUBCKT AtoDDefault A D DPWR DGND PARAMS: CAPACITANCE=0 DRVH=0 DRVL=0\n"
       "O0 A DGND DOX DGTLNET=D IO_STD\n.ENDS\n.MODEL DOX DOUTPUT\n"
       ".SUBCKT DIGIFPWR AGND\nVP $G_DPWR $G_DGND 5\nVG $G_DGND AGND 0\n.ENDS", 0},
      {"V1 A 0 1\nO1 A 0 DO_DEFAULT DGTLNET=Y IO_STD\nR1 Y 0 1K\nU1 BUF $G_DPWR $G_DGND Y Z G IO_STD", 10932},
      {"R1 $D_HI 0 1K", 10912},
      {"R1 $D_NC 0 1K", 10912},
      {"U1 BUF $G_DPWR $G_DGND $D_HI Y G IO_STD\nU2 INV $G_DPWR $G_DGND Y Z G IO_STD\nR1 A 0 1K\nV1 A 0 1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstError(c.body), c.id) << c.body << "\n" << Messages();
}

// Two digital parts of one name are refused as two analog parts are (both ran before);
// negative times are refused instead of running as 0 (or as not given): in a timing model,
// in a constraint, in a PINDLY's DELAY (where -1 leaves a value to the others).
TEST_F(DigitalStatementErrors, DuplicateNamesAndNegativeTimes) {
  struct Case { const char* body; MessageId id; };
  const Case cases[] = {
      {"U1 BUF $G_DPWR $G_DGND A Y G IO_STD\nU1 INV $G_DPWR $G_DGND A Z G IO_STD", 10898},
      {"U1 BUF $G_DPWR $G_DGND A Y G IO_STD\nU2 INV $G_DPWR $G_DGND A Z G IO_STD", 0},
      {".MODEL NEG UGATE(TPLHTY=-5NS)\nU1 BUF $G_DPWR $G_DGND A Y NEG IO_STD", 13261},
      {".MODEL NEG UGATE(TPHLMX=-1P)\nU1 BUF $G_DPWR $G_DGND A Y NEG IO_STD", 13261},
      {".MODEL POS UGATE(TPLHTY=5NS TPHLTY=0)\nU1 BUF $G_DPWR $G_DGND A Y POS IO_STD", 0},
      {"U1 CONSTRAINT(1) $G_DPWR $G_DGND A IO_STD WIDTH: NODE=A MIN_HI=-1", 13261},
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD SETUP_HOLD: CLOCK LH=CLK DATA(1)=D SETUPTIME=-5NS", 13261},
      {"U1 CONSTRAINT(1) $G_DPWR $G_DGND A IO_STD FREQ: NODE=A MAXFREQ=-1MEG", 13261},
      {"U1 PINDLY(1,0,0) $G_DPWR $G_DGND A Y IO_STD PINDLY: Y = {DELAY(-5NS,2NS,3NS)}", 13261},
      {"U1 PINDLY(1,0,0) $G_DPWR $G_DGND A Y IO_STD PINDLY: Y = {DELAY(-1,2NS,-1)}", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstError(c.body), c.id) << c.body << "\n" << Messages();
}

// A REPEAT FOREVER whose items take no time would never end: the run says so instead of
// holding the stimulus at its last value.
TEST_F(DigitalStatementErrors, AnEndlessLoopOfNoTimeEndsTheRun) {
  const std::string text = "Endless\n.MODEL IO_STD UIO\n"
                           "U0 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS 0 REPEAT FOREVER +0NS 1 +0NS 0 ENDREPEAT\n"
                           "U1 BUF $G_DPWR $G_DGND A Y G IO_STD\n.MODEL G UGATE\n.TRAN 1NS 30NS\n.END\n";
  ui.messages.clear();
  EXPECT_NE(RunText(text, 30e-9), kMsgOk);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.front().messageId, 13262) << Messages();
  // A loop that takes time runs on as before.
  const std::string timed = "Timed\n.MODEL IO_STD UIO\n"
                            "U0 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS 0 REPEAT FOREVER +5NS 1 +5NS 0 ENDREPEAT\n"
                            "U1 BUF $G_DPWR $G_DGND A Y G IO_STD\n.MODEL G UGATE\n.TRAN 1NS 30NS\n.END\n";
  ui.messages.clear();
  EXPECT_EQ(RunText(timed, 30e-9), kMsgOk) << Messages();
}

}  // namespace
}  // namespace qv::test
