// Lines and behavioural sources run through the program: the lossless line and the
// function sources against ngspice's waveforms for the same netlists
// (tests/data/app/reference, make_reference.sh there), table and Laplace sources against
// closed forms, and the messages of their faulty forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <fstream>
#include <cstdio>
#include <complex>
#include <string>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
#include "core/analysis_kind.h"
#include "expr/run_data.h"
#include "models/laplace_sources.h"
#include "models/lossy_lines.h"
#include "solver/newton.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using Rows = std::vector<std::vector<double>>;

using test::ReferenceAt;

// The printed rows of `columns` cells (the operating point's node table is left out).
Rows PrintedRows(const std::string& output, std::size_t columns) {
  Rows rows;
  for (auto& row : test::ValueTableRows(output))
    if (row.size() == columns) rows.push_back(std::move(row));
  return rows;
}

// The program's printed table of a reference netlist against ngspice's, every column
// within `relative` of its largest magnitude; rows within `skip` of a listed time are left
// out (the edges of a pulse, where the two programs' time points differ).
void CompareWithReference(const std::string& name, double relative, const std::vector<double>& edges = {},
                          double skip = 0.0) {
  test::TempHome home;
  const auto path = test::TestDataDir() / "app" / "reference" / (name + ".cir");
  const test::ProgramRun run = test::RunProgram(path, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const Rows reference = test::ReadReferenceRows(name);
  ASSERT_FALSE(reference.empty());
  const std::size_t columns = reference[0].size();
  const Rows rows = PrintedRows(run.output, columns);
  ASSERT_GT(rows.size(), 100u);
  int compared = 0;
  for (std::size_t c = 1; c < columns; ++c) {
    double scale = 0.0;
    for (const auto& r : reference) scale = std::max(scale, std::fabs(r[c]));
    for (const auto& row : rows) {
      bool nearEdge = false;
      for (double e : edges) nearEdge = nearEdge || std::fabs(row[0] - e) < skip;
      if (nearEdge) continue;
      EXPECT_NEAR(row[c], ReferenceAt(reference, c, row[0]), relative * scale) << name << " column " << c << " at "
                                                                               << row[0];
      ++compared;
    }
  }
  EXPECT_GT(compared, 150);
}

test::ProgramRun RunText(const test::TempHome& home, const std::string& text, const std::string& analysis = "/T") {
  return test::RunProgramOnText(home.path(), "circuit.ckt", text, analysis);
}

// The middles of the 1 ns edges of the line circuits at A and B: the source's (0 and
// 21 ns), their arrivals at B 5 ns later and the reflections back at A another 5 ns later.
std::vector<double> LineEdges() {
  std::vector<double> edges;
  for (double start : {0.0, 5.0, 10.0, 21.0, 26.0, 31.0}) edges.push_back((start + 0.5) * 1e-9);
  return edges;
}

// The step of 1 ns edges travels 5 ns to the 150 ohm load, returns with +0.5 and is
// absorbed at the matched source: against ngspice's T line, away from the edges where
// the time points of the two programs differ.
TEST(LinesAndSources, LosslessLineFollowsTheReference) {
  CompareWithReference("lossless_line_tran", 5e-3, LineEdges(), 0.8e-9);
}

// Texts a line builder refuses, each with its message.
TEST(LinesAndSources, FaultyLineTextsAreRefusedWithTheirMessages) {
  test::TempHome home;
  struct Case {
    const char* value;
    const char* message;
    const char* model = "";  // a model statement the line names
  } cases[] = {
      {"Z0=50 F=100MEG", "NL and TL must  not be zero"},
      {"Z0=50 TD=0", "TD must be greater than 1e-16."},
      {"ZO=50 Z0=50 TD=1N", "both as Z0 and as ZO"},
      {"LEN=2 R=0.1 L=250n", "RL, GL, and GC lossy transmission lines are not supported."},
      {"LEN=2 C=100p", "at least two of R,L,G,C must be specified"},
      {"R=0.1 L=250n C=100p", "Lossy transmission line length missing."},
      // Without a length anywhere the model is at fault: it is named, once for its lines.
      {"SHORTLINE", "SHORTLINE", ".MODEL SHORTLINE TRN(R=0.1 L=250N C=100P)\nT2 B 0 C 0 SHORTLINE\nR3 C 0 50\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const test::ProgramRun run = RunText(home, std::string("faulty line\nV1 A 0 DC 1\nT1 A 0 B 0 ") + c.value +
                                                   "\nR2 B 0 50\n" + c.model + ".TRAN 1N 10N\n.END\n");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
    if (*c.model) {
      const std::size_t first = run.messages.find("length missing");
      ASSERT_NE(first, std::string::npos) << run.messages;
      EXPECT_EQ(run.messages.find("length missing", first + 1), std::string::npos) << run.messages;
      EXPECT_NE(run.messages.find("Model:"), std::string::npos) << run.messages;
      EXPECT_EQ(run.messages.find("Part:"), std::string::npos) << run.messages;  // not a line's fault
    }
  }
}

// An RLC line (Z0 50 ohm, TD 5 ns, R LEN 10 ohm) between a matched source and a 150 ohm
// load, and an RC line (R LEN 1k, C LEN 10p) charging through 100 ohm, against ngspice's
// LTRA lines: within 5e-3 of each waveform's scale, away from the edges of the pulses.
TEST(LinesAndSources, LossyLinesFollowTheReference) {
  CompareWithReference("lossy_line_tran", 5e-3, LineEdges(), 0.8e-9);
}

// The edges of the long RLC runs: the source's 1 ns edges every microsecond, their arrival
// at B one delay (100 ns) later and their reflection back at A another delay later.
std::vector<double> LongLineEdges() {
  std::vector<double> edges;
  for (double start : {0.0, 301.0, 1000.0, 1301.0})
    for (double delay : {0.0, 100.0, 200.0}) edges.push_back((start + delay + 0.5) * 1e-9);
  return edges;
}

// A long run without a maximum step: a 100 ns RLC line with R LEN = 4 Z0, driven by 1 ns
// edges every microsecond. Between the edges the step grows only as far as the line's
// delay, its safe step and its truncation-error estimate allow, and the waveform stays
// within 5e-3 of each scale from the converged one (ngspice's LTRA line at steps of at
// most 0.1 ns) away from the edges (the rows within one print step of an edge, where
// 10 ns rows cut a 1 ns edge): 4.3e-3 for V(B). ngspice's own steps (the delay and the
// safe step) leave it 9e-3 away, as did this program's convolution of straight pieces of
// the responses before the line's convolution became recursive.
TEST(LinesAndSources, LossyLineStepControlKeepsALongRunOnTheReference) {
  CompareWithReference("lossy_line_long_tran", 5e-3, LongLineEdges(), 15e-9);
}

// The same line at steps of at most 0.1 ns in both programs: the recursive convolution
// (a sum of exponentials carried from point to point) follows the converged waveform within
// 5e-4 of each scale (2.3e-4 for V(B)) at every row but those within a print step of an edge.
TEST(LinesAndSources, LossyLineConvolutionFollowsTheConvergedReference) {
  CompareWithReference("lossy_line_long_fine_tran", 5e-4, LongLineEdges(), 15e-9);
}

// An RC line (no delay to bound the step) charged and discharged by 1 ns edges, with steps
// up to 400 ns: the line's truncation-error estimate halves the step where the port
// voltages bend, which keeps V(B) within 2.5e-3 of its scale from the converged waveform
// (ngspice's LTRA line at steps of at most 2 ns); without the halving it is 3.6e-3 away.
TEST(LinesAndSources, LossyRcLineErrorControlKeepsALongRunNearTheConvergedWaveform) {
  std::vector<double> edges;
  for (double start : {0.0, 3.0015, 6.0, 9.0015, 12.0, 15.0015, 18.0}) edges.push_back(start * 1e-6);
  CompareWithReference("lossy_rc_line_long_tran", 2.5e-3, edges, 0.15e-6);
}

// The same RC line at steps of at most 2 ns in both programs (10,000 steps): the recursive
// convolution (sums of exponentials for the history older than 4 ps, a ten-millionth of
// twice the run, the closed forms for the newer pieces) follows the converged waveform
// within 1.5e-3 of each scale (1.3e-3 for V(B), 3e-5 for V(A)) at every row but those
// within 30 ns of an edge, where the 1 ns edges' corners fall between the programs' own
// time points. The whole-history convolution it replaced lies within 3e-7 of it.
TEST(LinesAndSources, LossyRcLineConvolutionFollowsTheConvergedReference) {
  std::vector<double> edges;
  for (double start : {0.0, 3.0015, 6.0, 9.0015, 12.0, 15.0015, 18.0}) edges.push_back(start * 1e-6);
  CompareWithReference("lossy_rc_line_long_fine_tran", 1.5e-3, edges, 30e-9);
}

// An RC line driven by a 1 V step (1 ns edge) with its far end shorted: the currents at
// both ends follow the closed forms (1 / (R LEN)) (1 + 2 sum (+-1)^n e^(-n^2 pi^2 t / k))
// (k = LEN^2 R C = 10 ns; + at the near end, (-1)^n at the far one) over a thousand k,
// where the whole history weighs on every step: within 3e-4 of the final current from
// 0.1 us on and 1e-4 from 1 us on (2.4e-4 and 7e-5: the closed-form pieces' own error,
// which decays as t^(-1/2); ngspice's LTRA line is 1.1e-4 above it at 10 us).
TEST(LinesAndSources, LossyRcLineCurrentsFollowTheClosedFormOverALongRun) {
  test::TempHome home;
  const test::ProgramRun run = RunText(home, "RC line charged by a step, far end shorted\n"
                                             "V1 A 0 PULSE(0 1 0 1N 1N 1 2)\nT1 A 0 B 0 RCMOD\nV2 B 0 0\n"
                                             ".MODEL RCMOD TRN(R=1K C=10P LEN=1)\n.OPTIONS NUMDGT=10\n"
                                             ".TRAN 50N 10U 0 2N\n.PRINT TRAN I(V1) I(V2)\n.END\n");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const Rows rows = PrintedRows(run.output, 3);
  ASSERT_EQ(rows.size(), 201u) << run.output;
  const double k = 10e-9, conductance = 1e-3;
  auto closedForm = [&](double t, double sign) {
    double sum = 1.0, term = 1.0;
    const double rate = std::numbers::pi * std::numbers::pi / k;
    for (int n = 1; n < 40; ++n) sum += 2.0 * (term *= sign) * std::exp(-n * n * rate * t);
    return conductance * sum;
  };
  for (const auto& row : rows) {
    if (row[0] < 0.1e-6) continue;
    const double tolerance = (row[0] < 1e-6 ? 3e-4 : 1e-4) * conductance;
    const double t = row[0] - 0.5e-9;  // the step's edge, 1 ns wide, counts from its middle
    EXPECT_NEAR(-row[1], closedForm(t, 1.0), tolerance) << row[0];   // into the line from V1
    EXPECT_NEAR(row[2], closedForm(t, -1.0), tolerance) << row[0];   // out of it through V2
  }
}

// History compaction on a chain of five RLC sections: every point where all port
// waveforms run straight is dropped, and the waves' corners must still be found on the
// points as accepted (a slope across a compacted stretch set against each new step once
// saw a corner at every point, and the breakpoints it placed shrank the step until the
// run gave up). Compaction trades accuracy for speed: the compacted run stays within 7e-2
// of each waveform's scale from ngspice's uncompacted one (it is 5e-2 and 4e-2 away;
// ngspice's own compaction, 2e-2 and 7e-2).
TEST(LinesAndSources, CompactedLineHistoriesKeepAChainOfLinesOnTheReference) {
  CompareWithReference("lossy_chain_compact", 7e-2);
}

// Matched lines pass half the step one delay later: the lossless frequency form ZO=, F=,
// NL= (TD = NL / F = 2.5 ns), and LC lines (no losses) written with per-length values in
// VALUE or with a model and a leading length (TD = sqrt(L C) LEN = 5 ns).
TEST(LinesAndSources, MatchedLinesDelayTheStep) {
  test::TempHome home;
  struct Case {
    const char* line;
    double delay;
  } cases[] = {
      {"T1 A 0 B 0 ZO=50 F=100MEG NL=0.25", 2.5e-9},
      {"T1 A 0 B 0 LEN=1 L=250N C=100P", 5e-9},
      {"T1 A 0 B 0 LCMOD 2\n.MODEL LCMOD TRN(L=125N C=50P)", 5e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const test::ProgramRun run = RunText(home, std::string("matched line\nV1 IN 0 PULSE(0 1 0 0.1N 0.1N 1 2)\n"
                                                           "R1 IN A 50\n") +
                                                   c.line + "\nR2 B 0 50\n.OPTIONS NUMDGT=10\n"
                                                   ".TRAN 0.1N 8N 0 0.02N\n.PRINT TRAN V(B)\n.END\n");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const Rows rows = PrintedRows(run.output, 2);
    ASSERT_EQ(rows.size(), 81u) << run.output;
    for (const auto& row : rows) {
      if (row[0] < c.delay - 0.05e-9) {
        EXPECT_NEAR(row[1], 0.0, 1e-6) << row[0];
      } else if (row[0] > c.delay + 0.2e-9) {
        EXPECT_NEAR(row[1], 0.5, 1e-6) << row[0];
      }
    }
  }
}

// V(A) x V(B) + V(A)^2/2 into a resistor and a square-law current load against ngspice's
// B sources (the load's operating point is the root of 3 - V = V^2).
TEST(LinesAndSources, FunctionSourcesFollowTheReference) {
  CompareWithReference("function_sources_tran", 1e-5);
}

// Numeric derivatives (the NUMERIC_DERIVATIVE option) reach the same solution as the
// algebraic ones: the square-law load at its operating point, (sqrt(13) - 1) / 2.
TEST(LinesAndSources, NumericDerivativesSolveTheSameCircuit) {
  test::TempHome home;
  for (const char* option : {"", " NUMERIC_DERIVATIVE"}) {
    SCOPED_TRACE(option);
    const test::ProgramRun run = RunText(home, std::string("square law\nV3 IN 0 DC 3\nR3 IN C 1K\n"
                                                           "G2 C 0 VALUE={1M*V(C)*V(C)}\n.OPTIONS NUMDGT=12") +
                                                   option + "\n.TRAN 1U 5U\n.PRINT TRAN V(C)\n.END\n");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const Rows rows = PrintedRows(run.output, 2);
    ASSERT_FALSE(rows.empty()) << run.output;
    EXPECT_NEAR(rows.back()[1], (std::sqrt(13.0) - 1.0) / 2.0, 1e-9);
  }
}

// A function source that reads the current of the part it feeds back into: B1 draws
// twice the current of D1 (C1, S1) from the node a 1 mA source drives, so the part keeps
// a third of it. The expression reads the part's current as an unknown of the circuit
// (a 0 V source in series with it), so Newton's method sees the loop: the diode's node
// sits at Vt ln(I / IS + 1) with I = 1 mA / 3 in the operating point and all along the
// transient, the closed switch's at RON I, and the capacitor, from 0 V (UIC), charges at
// 1 mA / 3 / 1 uF.
TEST(LinesAndSources, FunctionSourcesReadPartCurrentsAsUnknowns) {
  test::TempHome home;
  constexpr double kThermalVoltage = 1.3806226e-23 * 300.15 / 1.6021918e-19;
  struct Case {
    const char* part;
    const char* name;
    double voltage;     // V(A) at rest; 0: the charging capacitor
    const char* start;  // how the transient starts
  };
  const double diode = kThermalVoltage * std::log(1e-3 / 3 / 1e-14 + 1);
  for (const Case& c : {Case{"D1 A 0 DM\n.MODEL DM D(IS=1E-14)\n", "D1", diode, ""},
                        Case{"S1 A 0 C 0 SMOD\nVC C 0 DC 2\n.MODEL SMOD SW(RON=250 ROFF=1MEG VT=1 VH=0.2)\n", "S1",
                             250 * 1e-3 / 3, ""},
                        Case{"C1 A 0 1U\n", "C1", 0.0, " UIC"}}) {
    SCOPED_TRACE(c.name);
    const std::string current = std::string("I(") + c.name + ")";
    const test::ProgramRun run = RunText(home, "sense\nI1 0 A DC 1M\n" + std::string(c.part) + "B1 A 0 I=2*" + current +
                                                   "\nR9 A 0 1E12\n.OPTIONS NUMDGT=10\n.TRAN 10U 100U" + c.start +
                                                   "\n.PRINT TRAN V(A) " + current + "\n.END\n");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const Rows rows = PrintedRows(run.output, 3);
    ASSERT_EQ(rows.size(), 11u) << run.output;
    for (const auto& row : rows) {
      const double t = row[0];
      if (std::isnan(t) && *c.start) continue;  // a UIC run stores no point at 0
      if (c.voltage > 0) {
        EXPECT_NEAR(row[1], c.voltage, 1e-6) << t;
        EXPECT_NEAR(row[2], 1e-3 / 3, 1e-4 * 1e-3 / 3) << t;  // as the last pass left it
      } else {
        EXPECT_NEAR(row[1], 1e-3 / 3 / 1e-6 * t, 1e-6) << t;
        EXPECT_NEAR(row[2], 1e-3 / 3, 1e-4 * 1e-3 / 3) << t;
      }
    }
  }
}

// The pin currents of transistors in function sources, each through its own sense
// source: IB, IC and IE of a biased bipolar stage against the currents its resistors
// carry (RB 100k from VCC to the base, RC 500 to the collector), IE = -(IB + IC); a
// MOSFET's drain current against its drain resistor's, and its gate current 0.
TEST(LinesAndSources, FunctionSourcesReadTransistorPinCurrents) {
  test::TempHome home;
  // The printed rows of `columns` cells of a transient of the circuit.
  const auto rowsOf = [&](const std::string& circuit, std::size_t columns) {
    const test::ProgramRun run = RunText(home, circuit + ".OPTIONS NUMDGT=10\n.TRAN 1U 2U\n.END\n");
    EXPECT_EQ(run.exitStatus, 0) << run.messages;
    const Rows rows = PrintedRows(run.output, columns);
    EXPECT_FALSE(rows.empty()) << run.output;
    return rows;
  };
  const Rows bipolar = rowsOf(
      "pins\nVCC VCC 0 DC 5\nRC VCC C 500\nRB VCC B 100K\nQ1 C B 0 QM\n.MODEL QM NPN(BF=100 IS=1E-15)\n"
      "B1 X 0 V=IB(Q1)*1E6\nB2 Y 0 V=IC(Q1)*1E3\nB3 Z 0 V=IE(Q1)*1E3\nRX X 0 1K\nRY Y 0 1K\nRZ Z 0 1K\n"
      ".PRINT TRAN V(X) V(Y) V(Z) V(B) V(C)\n",
      6);
  for (const auto& row : bipolar) {
    const double ib = (5.0 - row[4]) / 100e3, ic = (5.0 - row[5]) / 500.0;
    EXPECT_GT(row[5] - row[4], 1.0);  // the transistor is active
    EXPECT_NEAR(row[1], ib * 1e6, 1e-3 * ib * 1e6) << row[0];
    EXPECT_NEAR(row[2], ic * 1e3, 1e-3 * ic * 1e3) << row[0];
    EXPECT_NEAR(row[3], -(ib + ic) * 1e3, 1e-3 * (ib + ic) * 1e3) << row[0];
  }
  // A level-1 MOSFET's drain current (RD 10k from VDD) and its gate current (none).
  const Rows mosfet = rowsOf(
      "mos pins\nVDD VDD 0 DC 5\nRD VDD D 10K\nVG G 0 DC 2\nM1 D G 0 0 NM\n.MODEL NM NMOS(LEVEL=1 VTO=1 KP=1E-4)\n"
      "B1 W 0 V=ID(M1)*1E4\nB2 U 0 V=IG(M1)*1E4\nRW W 0 1K\nRU U 0 1K\n.PRINT TRAN V(W) V(U) V(D)\n",
      4);
  for (const auto& row : mosfet) {
    EXPECT_NEAR(row[1], 5.0 - row[3], 1e-6) << row[0];  // ID RD
    EXPECT_GT(row[1], 0.1);
    EXPECT_NEAR(row[2], 0.0, 1e-9) << row[0];
  }
}

// The drain (collector) current of every other transistor kind through a sense source:
// a function source puts ID times the drain resistor's value on a node, which equals the
// resistor's voltage; and a JFET whose gate a function source drives from its own drain
// current (V(G) = -500 ID) settles where ID = BETA (V(G) - VTO)^2 with that gate voltage,
// 2.7085 mA (the smaller root of 250 x^2 - 4 x + 0.009 = 0), which needs the current's
// derivative in the Newton step (read one pass behind, the operating point fails).
TEST(LinesAndSources, FunctionSourcesReadEveryTransistorKindsPinCurrents) {
  test::TempHome home;
  const std::string library = (home.path() / "igbt.lib").string();
  std::ofstream(library) << "* IGBT\nZ1 D G 0 IGB\n.MODEL IGB NIGBT(AGD=5E-6 AREA=1E-5 KP=0.38 TAU=7.1E-6 VT=4.7 "
                            "WB=9E-5 NB=2E14)\n;$SpiceType=PSPICE\n";
  struct Case {
    const char* name;
    std::string parts;  // the transistor between D, G and ground, its gate source and model
    const char* current;
  };
  const Case cases[] = {
      {"JFET", "J1 D G 0 JM\nVG G 0 DC -1\n.MODEL JM NJF(VTO=-3 BETA=1E-4)\n", "ID(J1)"},
      {"GaAsFET", "Z9 D G 0 GM\nVG G 0 DC -0.5\n.MODEL GM GASFET(VTO=-2 BETA=1E-3)\n", "ID(Z9)"},
      {"EKV", "M1 D G 0 0 EM\nVG G 0 DC 2\n.MODEL EM NMOS(LEVEL=44 VTO=0.7 KP=5E-5)\n", "ID(M1)"},
      {"BSIM4", "M1 D G 0 0 B4 L=1U W=10U\nVG G 0 DC 1.2\n.MODEL B4 NMOS(LEVEL=14)\n", "ID(M1)"},
      {"IGBT", "VG G 0 DC 15\n.INCLUDE \"" + library + "\"\n", "IC(Z1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("pin current\nVS S 0 DC 5\nRD S D 100\n") + c.parts + "B1 W 0 V=" +
                             c.current + "*100\nRW W 0 1K\n.OPTIONS NUMDGT=10\n.TRAN 1U 2U\n.PRINT TRAN V(W) V(D)\n.END\n";
    const test::ProgramRun run = RunText(home, text);
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const Rows rows = PrintedRows(run.output, 3);
    ASSERT_FALSE(rows.empty()) << run.output;
    for (const auto& row : rows) {
      EXPECT_GT(5.0 - row[2], 1e-3) << row[0];  // current flows
      EXPECT_NEAR(row[1], 5.0 - row[2], 1e-6 * 5.0) << row[0];
    }
  }
  const test::ProgramRun feedback =
      RunText(home, "jfet feedback\nVDD VDD 0 DC 10\nRD VDD D 1K\nJ1 D G 0 JM\nB1 G 0 V=-ID(J1)*500\n"
                    ".MODEL JM NJF(VTO=-3 BETA=1E-3)\n.OPTIONS NUMDGT=10\n.TRAN 1U 2U\n.PRINT TRAN V(D)\n.END\n");
  ASSERT_EQ(feedback.exitStatus, 0) << feedback.messages;
  const double id = (4.0 - std::sqrt(7.0)) / 500.0;
  for (const auto& row : PrintedRows(feedback.output, 2)) EXPECT_NEAR(row[1], 10.0 - 1e3 * id, 1e-6) << row[0];
}

// SDT and DDT inside function sources: 1 + the integral of 2 V from time 0, and the
// derivative of a 1 kHz sine scaled by 1/(2 pi 1k), a cosine. The operator without
// parentheses is refused.
TEST(LinesAndSources, IntegralAndDerivativeOperatorsFollowTheirClosedForms) {
  test::TempHome home;
  const test::ProgramRun run = RunText(home,
                                       "sdt ddt\nV1 IN 0 DC 2\nE1 INT 0 VALUE={1+SDT(V(IN))}\nR1 INT 0 1K\n"
                                       "V2 S 0 SIN(0 1 1K)\nE2 D 0 VALUE={DDT(V(S))/6283.185307}\nR2 D 0 1K\n"
                                       ".OPTIONS NUMDGT=10\n.TRAN 0.1M 2M 0 1U\n.PRINT TRAN V(INT) V(D)\n.END\n");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const Rows rows = PrintedRows(run.output, 3);
  ASSERT_EQ(rows.size(), 21u) << run.output;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double t = rows[i][0];
    EXPECT_NEAR(rows[i][1], 1.0 + 2.0 * t, 1e-6) << t;
    EXPECT_NEAR(rows[i][2], std::cos(6283.185307 * t), 1e-4) << t;
  }
  const test::ProgramRun bad = RunText(home, "bad\nV1 IN 0 DC 2\nE1 INT 0 VALUE={DDT V(IN)}\nR1 INT 0 1K\n"
                                             ".TRAN 0.1M 2M\n.END\n");
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_NE(bad.messages.find("Expecting '('."), std::string::npos) << bad.messages;
}

// The table (0,0) (1,1) (2,4) through a ramp from -1 to 3 with a voltage and a current
// output: beyond the table the output holds the end values. Written as E and G with
// TABLE, and as A statements whose tables are PWL models (the letters after the two "%"
// pick the input and output kinds; an A statement of another shape builds nothing). A
// current output flows from its first node through the source: G from ground lifts
// V(GOUT), an A output from GOUT pulls it below ground. Rows at the table's corners (1, 2
// and 3 ms) are left out: the values printed there are interpolated across a corner.
TEST(LinesAndSources, TableSourcesFollowTheirSegments) {
  test::TempHome home;
  struct Case {
    const char* parts;
    double currentSign;
  } cases[] = {
      {"E1 OUT 0 TABLE {V(IN)} = (0,0) (1,1) (2,4)\nG1 0 GOUT TABLE {V(IN)} = (0,0) (1,1M) (2,4M)\n", 1.0},
      {"A1 %vd(IN, 0) %vd(OUT, 0) TAB\nA2 %vd(IN,0) %id(GOUT,0) GTAB\nA3 %vd IN 0 %vd OUT3 0 TAB\n"
       ".MODEL TAB PWL(TABLE=[(0,0) (1,1) (2,4)])\n.MODEL GTAB PWL(TABLE=[(0,0) (1,1M) (2,4M)])\n",
       -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts);
    const test::ProgramRun run = RunText(home, std::string("table sources\nV1 IN 0 PWL(0 -1 4M 3)\n") + c.parts +
                                                   "R1 OUT 0 1K\nR2 GOUT 0 1K\n.OPTIONS NUMDGT=10\n"
                                                   ".TRAN 0.1M 4M 0 10U\n.PRINT TRAN V(IN) V(OUT) V(GOUT)\n.END\n");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const Rows rows = PrintedRows(run.output, 4);
    ASSERT_GT(rows.size(), 30u);
    for (const auto& row : rows) {
      const double x = row[1];
      if (std::fabs(x - std::round(x)) < 1e-3) continue;
      const double expected = x <= 0.0 ? 0.0 : x <= 1.0 ? x : x <= 2.0 ? 1.0 + 3.0 * (x - 1.0) : 4.0;
      EXPECT_NEAR(row[2], expected, 1e-6) << x;
      EXPECT_NEAR(row[3], c.currentSign * expected, 1e-6) << x;
    }
  }
}

// A first-order low-pass 1/(1 + s tau) and a band-pass (w0/Q) s / (s^2 + (w0/Q) s + w0^2)
// driven by a unit step, against their closed-form step responses.
TEST(LinesAndSources, LaplaceSourcesFollowTheirStepResponses) {
  test::TempHome home;
  const test::ProgramRun run = RunText(home,
                                       "laplace step\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\n"
                                       "E1 OUT 0 LAPLACE {V(IN)} = {1/(1+S*1M)}\nR1 OUT 0 1K\n"
                                       "E2 BP 0 LAPLACE {V(IN)} = {S*1000/(S*S+S*1000+1E8)}\nR2 BP 0 1K\n"
                                       ".OPTIONS NUMDGT=10\n.TRAN 20U 5M\n.PRINT TRAN V(OUT) V(BP)\n.END\n");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const Rows rows = PrintedRows(run.output, 3);
  ASSERT_GT(rows.size(), 200u);
  const double w0 = 1e4, a = 500.0, wd = std::sqrt(w0 * w0 - a * a);
  for (const auto& row : rows) {
    const double t = row[0];
    EXPECT_NEAR(row[1], 1.0 - std::exp(-t / 1e-3), 5e-3) << t;
    EXPECT_NEAR(row[2], 1000.0 / wd * std::exp(-a * t) * std::sin(wd * t), 5e-3) << t;
  }
}

// The same two transfer functions in AC: H(j 2 pi f) against the closed forms.
TEST(LinesAndSources, LaplaceSourcesGiveTheirAcGains) {
  test::TempHome home;
  const test::ProgramRun run = RunText(home,
                                       "laplace ac\nV1 IN 0 DC 0 AC 1\n"
                                       "E1 OUT 0 LAPLACE {V(IN)} = {1/(1+S*1M)}\nR1 OUT 0 1K\n"
                                       "E2 BP 0 LAPLACE {V(IN)} = {S*1000/(S*S+S*1000+1E8)}\nR2 BP 0 1K\n"
                                       ".OPTIONS NUMDGT=10\n.AC DEC 10 10 100K\n"
                                       ".PRINT AC VR(OUT) VI(OUT) VR(BP) VI(BP)\n.END\n",
                                       "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const Rows rows = PrintedRows(run.output, 5);
  ASSERT_GT(rows.size(), 30u);
  for (const auto& row : rows) {
    const std::complex<double> s(0.0, 2.0 * 3.141592653589793 * row[0]);
    const std::complex<double> lowPass = 1.0 / (1.0 + s * 1e-3), bandPass = s * 1000.0 / (s * s + s * 1000.0 + 1e8);
    EXPECT_NEAR(row[1], lowPass.real(), 5e-3) << row[0];
    EXPECT_NEAR(row[2], lowPass.imag(), 5e-3) << row[0];
    EXPECT_NEAR(row[3], bandPass.real(), 5e-3) << row[0];
    EXPECT_NEAR(row[4], bandPass.imag(), 5e-3) << row[0];
  }
}

// A frequency table of an RC low-pass (1 ms, corner 159 Hz) in dB and degrees, twenty
// rows a decade from 1 Hz to 1 MHz: its step response against 1 - e^(-t / RC) and its
// AC gain against 1 / (1 + j 2 pi f RC).
TEST(LinesAndSources, FrequencyTableOfAnRcFollowsTheRc) {
  test::TempHome home;
  std::string table;
  for (int i = 0; i <= 120; ++i) {
    const double f = std::pow(10.0, i / 20.0), x = 2.0 * 3.141592653589793 * f * 1e-3;
    char row[96];
    std::snprintf(row, sizeof row, "(%.9g,%.9g,%.9g) ", f, -10.0 * std::log10(1.0 + x * x),
                  -std::atan(x) * 180.0 / 3.141592653589793);
    table += row;
  }
  const std::string circuit = "frequency table\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2) AC 1\nE1 OUT 0 FREQ {V(IN)} = " +
                              table + "\nR1 OUT 0 1K\n.OPTIONS NUMDGT=10\n";
  const test::ProgramRun step = RunText(home, circuit + ".TRAN 20U 5M\n.PRINT TRAN V(OUT)\n.END\n");
  ASSERT_EQ(step.exitStatus, 0) << step.messages;
  const Rows rows = PrintedRows(step.output, 2);
  ASSERT_GT(rows.size(), 200u);
  for (const auto& row : rows) EXPECT_NEAR(row[1], 1.0 - std::exp(-row[0] / 1e-3), 5e-3) << row[0];
  const test::ProgramRun ac = RunText(home, circuit + ".AC DEC 5 10 10K\n.PRINT AC VR(OUT) VI(OUT)\n.END\n", "/A");
  ASSERT_EQ(ac.exitStatus, 0) << ac.messages;
  const Rows points = PrintedRows(ac.output, 3);
  ASSERT_GT(points.size(), 10u);
  for (const auto& row : points) {
    const std::complex<double> h = 1.0 / std::complex<double>(1.0, 2.0 * 3.141592653589793 * row[0] * 1e-3);
    EXPECT_NEAR(row[1], h.real(), 1e-3) << row[0];
    EXPECT_NEAR(row[2], h.imag(), 1e-3) << row[0];
  }
}

// Keyword lists of a frequency table the builder refuses.
TEST(LinesAndSources, FrequencyTableKeywordsAreChecked) {
  test::TempHome home;
  struct Case {
    const char* keywords;
    const char* message;
  } cases[] = {
      {"R_I DEG", "Can't mix R_I"},
      {"DB MAG", "Only one of the magnitude keywords"},
      {"DEG RAD", "Only one of the phase keywords"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    const test::ProgramRun run = RunText(home, std::string("keywords\nV1 IN 0 DC 1\nE1 OUT 0 FREQ {V(IN)} ") +
                                                   c.keywords + " = (0,0,0) (1K,-3,-45)\nR1 OUT 0 1K\n"
                                                   ".TRAN 1U 10U\n.END\n");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
  }
}

// Transfer functions without a causal, finite impulse response over the run (S itself,
// improper; a pole at +1e4/s, beyond what the run's damping can hold) are refused with a
// message instead of giving a waveform of noise; a pole at +100/s gives the growing
// response (e^(100 t) - 1)/100 it should.
TEST(LinesAndSources, ALaplaceSourceWithoutCausalResponseIsReported) {
  test::TempHome home;
  for (const char* h : {"S", "1/(S-1E4)"}) {
    SCOPED_TRACE(h);
    const test::ProgramRun run = RunText(home, std::string("no response\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\n"
                                                           "E1 OUT 0 LAPLACE {V(IN)} = {") +
                                                   h + "}\nR1 OUT 0 1K\n.TRAN 20U 5M\n.PRINT TRAN V(OUT)\n.END\n");
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.messages.find("no causal, finite impulse response"), std::string::npos) << run.messages;
  }
  const test::ProgramRun slow = RunText(home,
                                        "slow pole\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\nE1 OUT 0 LAPLACE {V(IN)} = "
                                        "{1/(S-100)}\nR1 OUT 0 1K\n.OPTIONS NUMDGT=10\n.TRAN 0.5M 5M\n"
                                        ".PRINT TRAN V(OUT)\n.END\n");
  ASSERT_EQ(slow.exitStatus, 0) << slow.messages;
  const Rows rows = PrintedRows(slow.output, 2);
  ASSERT_EQ(rows.size(), 11u) << slow.output;
  for (const auto& row : rows) EXPECT_NEAR(row[1], (std::exp(100.0 * row[0]) - 1.0) / 100.0, 5e-3 * 6.5e-3) << row[0];
}

using RunMemoryTest = test::CompiledCircuitTest;

// The impulse responses of Laplace sources and the histories of lossy lines belong to one
// run: they exist after a transient and are gone once the analysis frees its devices.
TEST_F(RunMemoryTest, ConvolutionBuffersAndLineHistoriesEndWithTheRun) {
  CurrentAnalysis().g_analysisKind = 0;  // a transient analysis, as the run entry sets it
  ASSERT_EQ(CompileText("run memory\r\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\r\n"
                        "E1 OUT 0 LAPLACE {V(IN)} = {1/(1+S*1U)}\r\nR1 OUT 0 1K\r\nR2 IN A 50\r\n"
                        "T1 A 0 B 0 LEN=1 R=10 L=250N C=100P\r\nR3 B 0 50\r\n.END\r\n"),
            kMsgOk)
      << Messages();
  ASSERT_EQ(Transient(20e-9, 0.1e-9), kMsgOk) << Messages();
  EXPECT_NE(LaplaceImpulseResponse(0), nullptr);
  EXPECT_GT(LossyLineHistorySize(), 100);
  FreeSimulationData();
  EXPECT_EQ(LaplaceImpulseResponse(0), nullptr);
  EXPECT_EQ(LossyLineHistorySize(), 0);
}

// Parts only schematics have: the sample-and-hold and the z-domain parts.
using SchematicPartsTest = test::SchematicCircuitTest;

// A sample-and-hold of period 1 ms holds a ramp's value of the last instant: 1 per ms
// sampled at 0, 1, 2 ... ms gives a staircase one step behind the ramp.
TEST_F(SchematicPartsTest, PeriodicSamplesHoldTheRampsLastValue) {
  const std::vector<test::SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "PWL(0 0 10M 10)"}}},
      {"SAMPLE_AND_HOLD", "S1", {"IN", "OUT"}, {{"INPUT EXPR", "1000*T"}, {"PERIOD", "1M"}}},
      {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
  };
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  test::TimedSink timed;
  TransientLimits limits;
  limits.stopTime = 5e-3;
  limits.maxTimeStep = 0.05e-3;
  ASSERT_EQ(RunTransient(limits, timed), kMsgOk) << Messages();
  const int out = Node("OUT");
  for (double t : {0.5e-3, 1.5e-3, 2.5e-3, 3.5e-3, 4.5e-3}) {
    const test::RecordedPoint* at = nullptr;
    for (const test::RecordedPoint& p : timed.points)
      if (!at || std::fabs(p.point.time - t) < std::fabs(at->point.time - t)) at = &p;
    ASSERT_NE(at, nullptr);
    // Sampled at the instant itself, give or take the accepted point before it.
    EXPECT_NEAR(at->solution[out], std::floor(t / 1e-3), 0.06) << t;
  }
}

// A z-domain part (a schematic's ZLF part): Z becomes e^(S / clock), so 1/Z is a delay
// of one clock period: a 1 kHz clock delays a ramp by 1 ms. Without a clock the part is
// refused.
TEST_F(SchematicPartsTest, ZDomainPartDelaysByItsClockPeriod) {
  CurrentAnalysis().g_analysisKind = 0;  // a transient analysis, as the run entry sets it
  const std::vector<test::SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "PWL(0 0 10M 10)"}}},
      {"ZLFVofV", "E1", {"OUT", "0", "IN", "0"}, {{"ZEXP", "1/Z"}, {"CLOCK FREQUENCY", "1K"}}},
      {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
  };
  ASSERT_EQ(CompileSchematic(parts, ""), kMsgOk) << Messages();
  TransientLimits limits;
  limits.stopTime = 5e-3;
  limits.maxTimeStep = 10e-6;
  ASSERT_EQ(RunTransient(limits, sink), kMsgOk) << Messages();
  const int out = Node("OUT");
  for (double t : {1.5e-3, 2.5e-3, 4e-3}) EXPECT_NEAR(VoltageAt(out, t), 1000.0 * (t - 1e-3), 0.02) << t;
  EXPECT_NEAR(VoltageAt(out, 0.5e-3), 0.0, 0.02);
}

TEST_F(SchematicPartsTest, ZDomainPartWithoutClockIsRefused) {
  const std::vector<test::SchematicPart> parts = {
      {"ZLFVofV", "E1", {"OUT", "0", "IN", "0"}, {{"ZEXP", "1/Z"}}},
      {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
  };
  EXPECT_EQ(CompileSchematic(parts, ""), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, 10893);
}

TEST_F(SchematicPartsTest, ASampleAndHoldWithoutTimingIsRefused) {
  const std::vector<test::SchematicPart> parts = {
      {"SAMPLE_AND_HOLD", "S1", {"IN", "OUT"}, {{"INPUT EXPR", "V(IN)"}}},
      {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
  };
  EXPECT_EQ(CompileSchematic(parts, ""), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, 10864);
}

}  // namespace
}  // namespace qv
