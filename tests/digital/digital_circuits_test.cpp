// Whole digital circuits from SPICE text: closed forms (an inverter chain settles N x d
// after the input edge, a ripple counter divides its clock), inertial cancellation,
// worst-case timing, wired drivers, the statement primitives, and the loops that must end.
#include <gtest/gtest.h>

#include <string>

#include "digital/digital_store.h"
#include "tests/digital/digital_circuit_fixture.h"

namespace qv::test {
namespace {

class DigitalCircuits : public DigitalCircuitTest {};

constexpr const char* kIo = ".MODEL IO_STD UIO\n";

// A stimulus on node IN: low, high at `rise` ns, low again at `fall` ns.
std::string Pulse(double rise, double fall) {
  return "U0 STIM(1,1) $G_DPWR $G_DGND IN IO_STD\n+ 0NS 0\n+ " + std::to_string(rise) + "NS 1\n+ " +
         std::to_string(fall) + "NS 0\n";
}

TEST_F(DigitalCircuits, InverterChainSettlesAfterNTimesTheDelay) {
  for (int n : {1, 5, 20}) {
    std::string text = "Inverter chain\n.MODEL INV_DLY UGATE (TPLHTY=3NS TPHLTY=3NS)\n";
    text += kIo + Pulse(20, 220);
    for (int i = 0; i < n; ++i)
      text += "U" + std::to_string(i + 1) + " INV $G_DPWR $G_DGND " + (i ? "N" + std::to_string(i) : "IN") + " N" +
              std::to_string(i + 1) + " INV_DLY IO_STD\n";
    text += ".TRAN 1NS 400NS\n.END\n";
    ASSERT_EQ(RunText(text, 400e-9), kMsgOk) << Messages();
    const std::string out = "N" + std::to_string(n);
    const std::vector<DigitalChange> changes = digital.Of(out);
    ASSERT_GE(changes.size(), 2u) << n;
    const double first = changes[changes.size() - 2].time, second = changes.back().time;
    EXPECT_NEAR(first, 20e-9 + n * 3e-9, 1e-14) << n;
    EXPECT_NEAR(second, 220e-9 + n * 3e-9, 1e-14) << n;
    EXPECT_EQ(changes.back().value, n % 2 ? '1' : '0');
  }
}

TEST_F(DigitalCircuits, RippleCounterDividesTheClock) {
  ASSERT_EQ(RunFile("ripple_counter", 800e-9), kMsgOk) << Messages();
  // The clock has a 20 ns period; stage k's output a period 2^(k+1) times longer.
  for (int k = 0; k < 4; ++k) {
    std::vector<double> rises;
    for (const DigitalChange& c : digital.Of("Q" + std::to_string(k)))
      if (c.value == '1') rises.push_back(c.time);
    ASSERT_GE(rises.size(), 2u) << k;
    for (std::size_t i = 1; i < rises.size(); ++i)
      EXPECT_NEAR(rises[i] - rises[i - 1], 20e-9 * (2 << k), 1e-14) << "Q" << k;
  }
}

TEST_F(DigitalCircuits, InertialCancellationRemovesShortPulses) {
  const std::string head = std::string("Pulse through a buffer\n.MODEL BUF_DLY UGATE (TPLHTY=5NS TPHLTY=5NS)\n") + kIo;
  const std::string gate = "U1 BUF $G_DPWR $G_DGND IN OUT BUF_DLY IO_STD\n.TRAN 1NS 100NS\n.END\n";
  ASSERT_EQ(RunText(head + Pulse(20, 22) + gate, 100e-9), kMsgOk) << Messages();
  for (const DigitalChange& c : digital.Of("OUT")) EXPECT_NE(c.value, '1') << c.time;  // 2 ns < 5 ns: gone
  ASSERT_EQ(RunText(head + Pulse(20, 28) + gate, 100e-9), kMsgOk) << Messages();
  EXPECT_EQ(digital.ValueAt("OUT", 26e-9), '1');
  EXPECT_EQ(digital.ValueAt("OUT", 34e-9), '0');
}

TEST_F(DigitalCircuits, WorstCaseTimingShowsTheAmbiguity) {
  const std::string text = std::string("Worst case\n.MODEL BUF_DLY UGATE (TPLHMN=2NS TPLHMX=6NS TPHLMN=2NS TPHLMX=6NS)\n") +
                           kIo + Pulse(20, 60) +
                           "U1 BUF $G_DPWR $G_DGND IN OUT BUF_DLY IO_STD MNTYMXDLY=4\n.TRAN 1NS 100NS\n.END\n";
  ASSERT_EQ(RunText(text, 100e-9), kMsgOk) << Messages();
  EXPECT_EQ(digital.ValueAt("OUT", 21e-9), '0');
  EXPECT_EQ(digital.ValueAt("OUT", 23e-9), 'R');  // from the MN to the MX delay
  EXPECT_EQ(digital.ValueAt("OUT", 27e-9), '1');
  EXPECT_EQ(digital.ValueAt("OUT", 63e-9), 'F');
  EXPECT_EQ(digital.ValueAt("OUT", 67e-9), '0');
}

TEST_F(DigitalCircuits, StrongerDriverWinsOverAWeakOne) {
  // Drive resistances 10 ohms and 2 kilo-ohms: strengths 43 and 12, far apart.
  const std::string text = std::string("Wired drivers\n.MODEL ZERO UGATE\n.MODEL IO_STRONG UIO (DRVH=10 DRVL=10)\n") +
                           ".MODEL IO_WEAK UIO (DRVH=2K DRVL=2K)\n" + kIo +
                           "U0 STIM(2,11) $G_DPWR $G_DGND A B IO_STD\n+ 0NS 00\n+ 10NS 10\n+ 20NS 01\n"
                           "U1 BUF $G_DPWR $G_DGND A Y ZERO IO_STRONG\nU2 BUF $G_DPWR $G_DGND B Y ZERO IO_WEAK\n"
                           ".TRAN 1NS 40NS\n.END\n";
  ASSERT_EQ(RunText(text, 40e-9), kMsgOk) << Messages();
  EXPECT_EQ(digital.ValueAt("Y", 5e-9), '0');
  EXPECT_EQ(digital.ValueAt("Y", 15e-9), '1');  // the strong driver's '1' over the weak '0'
  EXPECT_EQ(digital.ValueAt("Y", 25e-9), '0');  // the strong '0' over the weak '1'
}

TEST_F(DigitalCircuits, ZeroDelayLoopEndsWithTheOscillationMessage) {
  // NAND(EN, Y) feeding itself through a zero-delay buffer oscillates once EN is high.
  const std::string text = std::string("Zero-delay ring\n.MODEL ZERO UGATE\n") + kIo + Pulse(10, 90) +
                           "U1 NAND(2) $G_DPWR $G_DGND IN Y X ZERO IO_STD\nU2 BUF $G_DPWR $G_DGND X Y ZERO IO_STD\n"
                           ".TRAN 1NS 100NS\n.END\n";
  const MessageId r = RunText(text, 100e-9);
  EXPECT_NE(r, kMsgOk);
  bool reported = false;
  for (const MessageRecord& m : ui.messages) reported = reported || m.messageId == 14190;
  EXPECT_TRUE(reported) << Messages();
}

TEST_F(DigitalCircuits, LogicExpressionHalfAdder) {
  const std::string text = std::string("LOGICEXP half adder\n.MODEL LDLY UGATE (TPLHTY=1NS TPHLTY=1NS)\n") + kIo +
                           "U0 STIM(2,11) $G_DPWR $G_DGND A B IO_STD\n+ 0NS 00\n+ 10NS 01\n+ 20NS 11\n+ 30NS 10\n"
                           "U1 LOGICEXP(2,2) $G_DPWR $G_DGND A B S C LDLY IO_STD\n"
                           "+ LOGIC: T = {A ^ B} S = {T} C = {A & B}\n.TRAN 1NS 40NS\n.END\n";
  ASSERT_EQ(RunText(text, 40e-9), kMsgOk) << Messages();
  struct Row { double t; char s, c; };
  const Row rows[] = {{5e-9, '0', '0'}, {15e-9, '1', '0'}, {25e-9, '0', '1'}, {35e-9, '1', '0'}};
  for (const Row& r : rows) {
    EXPECT_EQ(digital.ValueAt("S", r.t), r.s) << r.t;
    EXPECT_EQ(digital.ValueAt("C", r.t), r.c) << r.t;
  }
  EXPECT_EQ(digital.ValueAt("S", 10.99e-9), '0');  // the 1 ns delay of the timing model
  EXPECT_EQ(digital.ValueAt("S", 11.01e-9), '1');
}

TEST_F(DigitalCircuits, PinDelayChoosesTheDelayByTransition) {
  const std::string text = std::string("PINDLY path\n") + kIo + Pulse(10, 30) +
                           "U1 PINDLY(1,0,0) $G_DPWR $G_DGND IN OUT IO_STD\n"
                           "+ PINDLY: OUT = { CASE(TRN_LH, DELAY(1NS,2NS,3NS), TRN_HL, DELAY(4NS,5NS,6NS), "
                           "DELAY(7NS,8NS,9NS)) }\n.TRAN 1NS 50NS\n.END\n";
  ASSERT_EQ(RunText(text, 50e-9), kMsgOk) << Messages();
  const std::vector<DigitalChange> out = digital.Of("OUT");
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(digital.ValueAt("OUT", 11.9e-9), '0');
  EXPECT_EQ(digital.ValueAt("OUT", 12.1e-9), '1');  // rising: the typical 2 ns
  EXPECT_EQ(digital.ValueAt("OUT", 34.9e-9), '1');
  EXPECT_EQ(digital.ValueAt("OUT", 35.1e-9), '0');  // falling: 5 ns
}

TEST_F(DigitalCircuits, AbsurdDelaysEndBeyondTheRun) {
  // Delays, loads and stimulus times far beyond the run: nothing of them lands inside it
  // (a delay added to the present tick must not wrap round to an early change). The
  // stimulus's first value, IN '0', is there at the operating point, which settles OUT at
  // '0' (Q starts at '0'); IN goes to '1' at 20 ns, which OUT never follows.
  struct Case {
    const char* what;
    const char* models;
    const char* extra;
    char in, out;  // IN at 30 ns, OUT at the end
  };
  const Case cases[] = {
      {"gate delay", ".MODEL SLOW UGATE (TPLHTY=1E30 TPHLTY=1E30)\n.MODEL IO_STD UIO\n", "", '1', '0'},
      {"beyond 32 bits of ticks", ".MODEL SLOW UGATE (TPLHTY=3 TPHLTY=3)\n.MODEL IO_STD UIO\n", "", '1', '0'},
      {"loads", ".MODEL SLOW UGATE (TPLHTY=1E-3 TPHLTY=1E-3)\n.MODEL IO_STD UIO (INLD=1E30 OUTLD=1E30)\n", "",
       '0', '0'},
      {"stimulus time", ".MODEL SLOW UGATE\n.MODEL IO_STD UIO\n", "+ 1E30NS 0\n", '1', '1'},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("Slow buffer\n") + c.models +
                             "U0 STIM(1,1) $G_DPWR $G_DGND IN IO_STD\n+ 0NS 0\n+ 20NS 1\n" + c.extra +
                             "U1 BUF $G_DPWR $G_DGND IN OUT SLOW IO_STD\n"
                             "U2 DFF(1) $G_DPWR $G_DGND $D_HI $D_HI IN IN Q QB SLOWFF IO_STD\n"
                             ".MODEL SLOWFF UEFF (TPCLKQLHTY=1E300 TPCLKQHLTY=1E300 TSUDCLK=1E300)\n"
                             ".TRAN 1NS 100NS\n.END\n";
    ASSERT_EQ(RunText(text, 100e-9), kMsgOk) << c.what << "\n" << Messages();
    EXPECT_EQ(digital.ValueAt("IN", 30e-9), c.in) << c.what;
    EXPECT_EQ(digital.ValueAt("IN", 99e-9), c.in) << c.what;
    EXPECT_EQ(digital.ValueAt("OUT", 99e-9), c.out) << c.what;
    EXPECT_EQ(digital.ValueAt("Q", 99e-9), '0') << c.what;  // the clock edge's change never comes
  }
}

TEST_F(DigitalCircuits, StimulusLoopsThatNeverEndAreRefused) {
  // Forever loops whose time never moves on by a tick, and one that would make too many
  // changes (the question is answered No without a user): each ends with its message.
  struct Case {
    const char* loop;
    double stop;
    MessageId message;
  };
  const Case cases[] = {
      {"+ 1NS 1\n+ REPEAT FOREVER\n+ +0NS 1\n+ ENDREPEAT\n", 100e-9, 13194},
      {"+ 1NS 1\n+ REPEAT FOREVER\n+ +1E-30NS 1\n+ ENDREPEAT\n", 100e-9, 13194},
      {"+ REPEAT FOREVER\n+ +1PS 1\n+ +1PS 0\n+ ENDREPEAT\n", 1e-3, 13552},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("Stimulus loop\n") + kIo + "U0 STIM(1,1) $G_DPWR $G_DGND IN IO_STD\n+ 0NS 0\n" +
                             c.loop + ".TRAN 1NS 1MS\n.END\n";
    ui.messages.clear();
    EXPECT_NE(RunText(text, c.stop), kMsgOk) << c.loop;
    bool reported = false;
    for (const MessageRecord& m : ui.messages) reported = reported || m.messageId == c.message;
    EXPECT_TRUE(reported) << c.loop << Messages();
  }
}

}  // namespace
}  // namespace qv::test
