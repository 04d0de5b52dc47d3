// N-port parts run by the program: a schematic with a two-port taken from a Touchstone
// file, driven through 50 ohm and loaded with 50 ohm, gives the AC response of the
// network the file describes (closed forms of tests/data/translate/touchstone).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

std::string Fixture(const std::string& name) {
  return (test::TestDataDir() / "translate" / "touchstone" / name).string();
}

// The schematic: V1 (AC 1) - RS 50 - node A = port 1 of NP1; port 2 = node B, RL 50 to
// ground. Positions are in grid units; every pin meets a wire end.
std::string Schematic(const std::string& file) {
  std::string text =
      "[Main]\nFileType=CIR\nVersion=8.01\n\n"
      "[shapedef]\nName=QV Box\nRectangle=0,0,48,48\n\n"
      "[shapedef]\nName=QV StubV\nLine=0,0,0,48\n\n"
      "[shapedef]\nName=QV StubH\nLine=0,0,48,0\n\n"
      "[shapedef]\nName=QV Ground\nLine=0,0,0,8\n\n"
      "[compdef]\nName=QV Source\nDefinition=VSpice\nShape=QV StubV\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",0,6\n\n"
      "[compdef]\nName=QV ResistorV\nDefinition=Resistor\nShape=QV StubV\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",0,6\n\n"
      "[compdef]\nName=QV ResistorH\nDefinition=Resistor\nShape=QV StubH\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",6,0\n\n"
      "[compdef]\nName=QV Ground\nDefinition=Ground\nShape=QV Ground\nMask=4096\nPinCnt=1\nPin=\"PinA\",0,0\n\n"
      "[compdef]\nName=QV TwoPort\nDefinition=N_PORT\nShape=QV Box\nMask=4096\nPinCnt=4\n"
      "Pin=\"P1\",0,0\nPin=\"M1\",0,6\nPin=\"P2\",6,0\nPin=\"M2\",6,6\n\n"
      "[Comp]\nName=QV Source\nGrid=2,4\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n\n"
      "[Attr]\nONV=8,12,VALUE,DC 0 AC 1\nStyle=8192\n\n"
      "[Comp]\nName=QV ResistorH\nGrid=6,4\n\n[Attr]\nONV=8,0,PART,RS\nStyle=8192\n\n"
      "[Attr]\nONV=8,12,VALUE,50\nStyle=8192\n\n"
      "[Comp]\nName=QV TwoPort\nGrid=20,4\n\n[Attr]\nONV=8,0,PART,NP1\nStyle=8192\n\n"
      "[Attr]\nONV=8,12,FILE," + file + "\nStyle=8192\n\n"
      "[Comp]\nName=QV ResistorV\nGrid=32,4\n\n[Attr]\nONV=8,0,PART,RL\nStyle=8192\n\n"
      "[Attr]\nONV=8,12,VALUE,50\nStyle=8192\n\n";
  for (int x : {2, 20, 26, 32}) {
    text += "[Comp]\nName=QV Ground\nGrid=" + std::to_string(x) + ",12\n\n";
    text += "[Wire]\nGrids=" + std::to_string(x) + ",10," + std::to_string(x) + ",12\n\n";
  }
  text +=
      "[Wire]\nGrids=2,4,6,4\n\n[Wire]\nGrids=12,4,20,4\n\n[Wire]\nGrids=26,4,32,4\n\n"
      "[Grid Text]\nText=\"A\"\nGrid=20,4\n\n[Grid Text]\nText=\"B\"\nGrid=26,4\n\n"
      "[Schematic]\nGridType=Normal\nScale=0.5\n\n"
      "[Limits]\nAnalysis=AC\nFRange=100Meg,1K\nNPts=51\nTemp=27\nMaxChng=5\nNInput=NONE\nNOutput=2\n"
      "Sweep type=Log\nOPT=0\nStateVar=Zero\nRunOption=Normal\nTemperature Type=Linear\n\n"
      "[WaveForm]\nAnalysis=AC\nPlt=1\nAliasID=1\nXExp=F\nYExp=re(v(B))\nXRng=Auto\nYRng=Auto\nOptions=OUTPUT,LINEARY\nVFmtX=12E\nVFmtY=12E\n\n"
      "[WaveForm]\nAnalysis=AC\nPlt=1\nAliasID=2\nXExp=F\nYExp=im(v(B))\nXRng=Auto\nYRng=Auto\nOptions=OUTPUT,LINEARY\nVFmtX=12E\nVFmtY=12E\n\n"
      "[Page]\nIndex=0\nName=Main\nScale 3=0.5\n\n"
      "[Page]\nIndex=1\nType=Text\nName=Text\n";
  return text;
}


class NPortProgramTest : public ::testing::Test {
 protected:
  // Runs the AC analysis of the schematic with NP1 reading `file`; the rows of its
  // numeric output: f, Re V(B), Im V(B).
  std::vector<std::vector<double>> Run(const std::string& file) {
    const std::filesystem::path circuit = home_.path() / "nport.cir";
    std::ofstream(circuit) << Schematic(file);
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
      const double w = 2 * kPi * r[0];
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

}  // namespace
}  // namespace qv
