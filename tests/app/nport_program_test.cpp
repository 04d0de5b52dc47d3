// N-port parts run by the program: a schematic with a two-port taken from a Touchstone
// file, driven through 50 ohm and loaded with 50 ohm, gives the AC response of the
// network the file describes (closed forms of tests/data/translate/touchstone).
#include <gtest/gtest.h>
#include <numbers>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/nport_schematic.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using Complex = std::complex<double>;
using test::AcSections;
using test::Schematic;
using test::TransientSections;

std::string Fixture(const std::string& name) {
  return (test::TestDataDir() / "translate" / "touchstone" / name).string();
}

class NPortProgramTest : public ::testing::Test {
 protected:
  // Runs the AC analysis of the schematic with NP1 reading `file`; the rows of its
  // numeric output: f, Re V(B), Im V(B).
  std::vector<std::vector<double>> Run(const std::string& file, int ports = 2) {
    const std::filesystem::path circuit = home_.path() / "nport.cir";
    std::ofstream(circuit) << Schematic(file, ports);
    run_ = test::RunProgram(circuit, "/A");
    return test::ValueTableRows(test::ReadFileText(home_.path() / "data" / "nport.ANO"));
  }
  test::TempHome home_;
  test::ProgramRun run_;
};

// The RLC two-port's file in each kind: V(B) equals the network's own response at every
// frequency of the file (the sweep's points are the file's points).
TEST_F(NPortProgramTest, RlcTwoPortGivesTheNetworksResponse) {
  for (const char* file : {"rlc_s_ri.s2p", "rlc_z_ma.s2p", "rlc_a_ma.s2p"}) {
    const auto rows = Run(Fixture(file));
    ASSERT_EQ(run_.exitStatus, 0) << run_.messages;
    ASSERT_EQ(rows.size(), 51u) << file << "\n" << run_.messages;
    for (const auto& r : rows) {
      const double w = 2 * std::numbers::pi * r[0];
      const Complex ys = 1.0 / Complex(10, w * 1e-6);
      const Complex y11 = 1.0 / 200 + ys + 1.0 / 50, y12 = -ys, y22 = Complex(1e-3, w * 1e-9) + ys + 1.0 / 50;
      // Nodal equations of A and B with the source's 1 V through 50 ohm.
      const Complex vb = -y12 * (1.0 / 50) / (y11 * y22 - y12 * y12);
      EXPECT_NEAR(r[1], vb.real(), 1e-6 * std::abs(vb)) << file << " f=" << r[0];
      EXPECT_NEAR(r[2], vb.imag(), 1e-6 * std::abs(vb)) << file << " f=" << r[0];
    }
  }
}

// A matched 6 dB attenuator between 50 ohm ends passes a quarter of the source.
TEST_F(NPortProgramTest, AttenuatorPassesAQuarter) {
  const auto rows = Run(Fixture("attenuator_6db.s2p"));
  ASSERT_EQ(run_.exitStatus, 0) << run_.messages;
  ASSERT_EQ(rows.size(), 51u);
  for (const auto& r : rows) {
    EXPECT_NEAR(r[1], 0.25, 1e-12) << r[0];
    EXPECT_NEAR(r[2], 0, 1e-12) << r[0];
  }
}

// A resistive star of three 50 ohm arms given as Y parameters (Y = (I - J / 3) / 50),
// each other port loaded with 50 ohm: the centre sits at 1/3, ports 2 and 3 at 1/6.
TEST_F(NPortProgramTest, ThreePortStarSharesTheSource) {
  const std::filesystem::path file = home_.path() / "star.y3p";
  {
    std::ofstream out(file);
    out.precision(17);
    out << "! resistive star, 50 ohm arms\n# Hz Y RI R 50\n";
    for (double f : {1.0, 1e9}) {
      out << f;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out << " " << (i == j ? 2.0 : -1.0) / 150 << " 0";
        out << "\n";
      }
    }
  }
  const auto rows = Run(file.string(), 3);
  ASSERT_EQ(run_.exitStatus, 0) << run_.messages;
  ASSERT_EQ(rows.size(), 51u) << run_.messages;
  for (const auto& r : rows) {
    EXPECT_NEAR(r[1], 1.0 / 6, 1e-12) << r[0];
    EXPECT_NEAR(r[2], 0, 1e-12) << r[0];
    EXPECT_NEAR(r[3], 1.0 / 6, 1e-12) << r[0];
  }
}

// Files that cannot serve the part are refused with a message naming the fault; the
// program ends normally.
TEST_F(NPortProgramTest, BadFilesAreRefusedWithAMessage) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"three.s3p", "# GHz S MA\n1 0 0 0 0 0 0 0 0\n", "wrong number of ports"},
      {"short.s2p", "# GHz S MA\n1 .5 0 .5 0 .5 0 .5 0\n2 .5 0 .5\n", "line 3"},
      {"empty.s2p", "! nothing here\n", "Can't find the table"},
      {"option.s2p", "# GHz S MB\n1 .5 0 .5 0 .5 0 .5 0\n", "Illegal Format"},
      {"missing.s2p", nullptr, "Can't open"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = home_.path() / c.name;
    if (c.text) std::ofstream(file) << c.text;
    const auto rows = Run(file.string());
    EXPECT_NE(run_.messages.find(c.message), std::string::npos) << c.name << ": " << run_.messages;
    EXPECT_TRUE(rows.empty()) << c.name;
    EXPECT_LT(run_.exitStatus, 128) << c.name;  // no crash
  }
}

// Transients: every port of an N-port is a frequency-table source controlled by its own
// port, so its output feeds its own input.

// The matched attenuator between 50 ohm ends passes a quarter of a 1 V step at once.
TEST_F(NPortProgramTest, TransientOfAMatchedAttenuator) {
  const std::filesystem::path circuit = home_.path() / "nport.cir";
  std::ofstream(circuit) << Schematic(Fixture("attenuator_6db.s2p"), 2, "PULSE 0 1 10n 1n 1n 1u 2u",
                                      TransientSections("100n", 51));
  run_ = test::RunProgram(circuit, "/T");
  ASSERT_EQ(run_.exitStatus, 0) << run_.messages;
  const auto rows = test::ValueTableRows(test::ReadFileText(home_.path() / "data" / "nport.TNO"));
  ASSERT_EQ(rows.size(), 51u) << run_.messages;
  for (const auto& r : rows) {
    const double step = r[0] <= 10e-9 ? 0.0 : r[0] >= 11e-9 ? 1.0 : -1.0;
    if (step < 0) continue;
    EXPECT_NEAR(r[1], 0.5 * step, 1e-9) << r[0];
    EXPECT_NEAR(r[2], 0.25 * step, 1e-9) << r[0];
  }
}

// The RLC two-port's file (an inductor's slow current, a capacitor's admittance that grows
// to the table's end) follows the network's own parts as ngspice simulates them
// (rlc_lumped_tran.ref, make_transient_reference.sh), within 30 mV on the edge and 2 mV
// once it settled; it ran away to 1e50 V before.
TEST_F(NPortProgramTest, TransientFollowsTheRlcNetwork) {
  std::vector<std::vector<double>> reference;
  {
    std::ifstream in(Fixture("rlc_lumped_tran.ref"));
    std::string line;
    std::getline(in, line);
    for (double t, a, b; in >> t >> a >> b;) reference.push_back({t, a, b});
  }
  ASSERT_EQ(reference.size(), 1001u);
  for (const char* file : {"rlc_s_ri.s2p", "rlc_y_ri.s2p"}) {
    const std::filesystem::path circuit = home_.path() / "nport.cir";
    std::ofstream(circuit) << Schematic(Fixture(file), 2, "PULSE 0 1 10n 1n 1n 1u 2u", TransientSections("1u", 1001));
    run_ = test::RunProgram(circuit, "/T");
    ASSERT_EQ(run_.exitStatus, 0) << file << "\n" << run_.messages;
    const auto rows = test::ValueTableRows(test::ReadFileText(home_.path() / "data" / "nport.TNO"));
    ASSERT_EQ(rows.size(), reference.size()) << file;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_NEAR(rows[i][0], reference[i][0], 1e-15) << file;
      const double tolerance = rows[i][0] < 200e-9 ? 0.03 : 0.002;
      EXPECT_NEAR(rows[i][1], reference[i][1], tolerance) << file << " V(A) at " << rows[i][0];
      EXPECT_NEAR(rows[i][2], reference[i][2], tolerance) << file << " V(B) at " << rows[i][0];
    }
  }
}

// A frequency-table G source controlled by its own node, a constant conductance g behind
// 50 ohm: V(B) = 1 / (1 + 50 g) after the edge, also where the loop gain 50 g passes 1
// (from 18.84 mS on every transient ended at its first step).
TEST_F(NPortProgramTest, FrequencyTableSourceOnItsOwnNode) {
  for (double g : {1.0 / 30, 18.84e-3, 0.1, 1.0}) {
    const double db = 20 * std::log10(g);
    const std::string text = "FREQ table G source on its own node\nV1 A 0 PULSE(0 1 1N 1N 1N 1U 2U)\nR1 A B 50\n"
                             "G22 B 0 FREQ {V(B)} = (1," + std::to_string(db) + ",0) (1MEG," + std::to_string(db) +
                             ",0)\n.TRAN 1N 100N\n.PRINT TRAN V(B)\n.OPTIONS NUMDGT=10\n.END\n";
    run_ = test::RunProgramOnText(home_.path(), "self.ckt", text, "/T");
    ASSERT_EQ(run_.exitStatus, 0) << g << "\n" << run_.messages;
    const auto rows = test::ValueTableRows(run_.output);
    ASSERT_EQ(rows.size(), 101u) << g;
    for (const auto& r : rows) {
      if (r[0] < 3e-9) continue;  // before the edge
      EXPECT_NEAR(r[1], 1.0 / (1.0 + 50 * g), 1e-5 / (1.0 + 50 * g)) << g << " at " << r[0];
    }
  }
}

// A version 2 file's two-port order: an isolator (S21 = 1, S12 = 0) passes half the source
// to port 2 only when its 12_21 values are placed in that order.
TEST_F(NPortProgramTest, Version2TwoPortOrderIsHonoured) {
  struct Case {
    const char* order;
    const char* values;
    double vb;
  };
  const Case cases[] = {{"12_21", "0 0 1 0 0 0 0 0", 0.5},
                        {"21_12", "0 0 1 0 0 0 0 0", 0.0},
                        {"21_12", "0 0 0 0 1 0 0 0", 0.5}};
  for (const Case& c : cases) {
    const std::filesystem::path file = home_.path() / "isolator.ts";
    std::ofstream(file) << "! ideal isolator\n[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n"
                           "[Two-Port Data Order] " << c.order << "\n[Number of Frequencies] 2\n[Network Data]\n"
                        << "1 " << c.values << "\n1E9 " << c.values << "\n[End]\n";
    const auto rows = Run(file.string());
    ASSERT_EQ(run_.exitStatus, 0) << c.order << "\n" << run_.messages;
    ASSERT_EQ(rows.size(), 51u) << run_.messages;
    for (const auto& r : rows) EXPECT_NEAR(r[1], c.vb, 1e-12) << c.order << " " << c.values << " f=" << r[0];
  }
}

// A relative FILE name is found beside the circuit with the case it was written in: a
// file of the same name in upper case (another network) beside it is not taken.
TEST_F(NPortProgramTest, RelativeFileNameKeepsItsCase) {
  const std::filesystem::path folder = home_.path() / "work";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(Fixture("attenuator_6db.s2p"), folder / "atten.s2p");
  std::ofstream(folder / "ATTEN.S2P") << "# Hz S RI R 50\n1 0 0 1 0 1 0 0 0\n2 0 0 1 0 1 0 0 0\n";
  const std::filesystem::path circuit = folder / "nport.cir";
  std::ofstream(circuit) << Schematic("atten.s2p");
  run_ = test::RunProgram(circuit, "/A");
  ASSERT_EQ(run_.exitStatus, 0) << run_.messages;
  const auto rows = test::ValueTableRows(test::ReadFileText(home_.path() / "data" / "nport.ANO"));
  ASSERT_EQ(rows.size(), 51u);
  for (const auto& r : rows) EXPECT_NEAR(r[1], 0.25, 1e-12) << r[0];
}

// Values at the ends of the doubles' range: tiny admittances are data (no "underflow"),
// a reference resistance of 0 is refused naming the file and its line.
TEST_F(NPortProgramTest, ExtremeValuesOfAFile) {
  const std::filesystem::path tiny = home_.path() / "tiny.y2p";
  // A 50 ohm through connection with a 1E-300 S leak at each port.
  std::ofstream(tiny) << "# Hz Y RI\n1 0.02 1E-300 -0.02 0 -0.02 0 0.02 1E-300\n"
                         "1E9 0.02 1E-300 -0.02 0 -0.02 0 0.02 1E-300\n";
  auto rows = Run(tiny.string());
  ASSERT_EQ(run_.exitStatus, 0) << run_.messages;
  EXPECT_EQ(run_.messages.find("underflow"), std::string::npos) << run_.messages;
  ASSERT_EQ(rows.size(), 51u);
  // Source 50, through 50, load 50: a third of the source at port 2.
  for (const auto& r : rows) EXPECT_NEAR(r[1], 1.0 / 3, 1e-12) << r[0];

  const std::filesystem::path zero = home_.path() / "zero.s2p";
  std::ofstream(zero) << "! R 0\n# Hz S DB R 0\n1 -500 0 0 0 0 0 -500 0\n";
  std::filesystem::remove(home_.path() / "data" / "nport.ANO");
  rows = Run(zero.string());
  EXPECT_NE(run_.exitStatus, 0);
  EXPECT_TRUE(rows.empty());
  EXPECT_NE(run_.messages.find("must be greater than 0"), std::string::npos) << run_.messages;
  EXPECT_NE(run_.messages.find(zero.string() + ", line 2"), std::string::npos) << run_.messages;
  EXPECT_EQ(run_.messages.find("Floating point"), std::string::npos) << run_.messages;
}

}  // namespace
}  // namespace qv
