// Binary model libraries through the program: a .LIB statement names a .LBR file, whose
// models are found through its index and simulate exactly as the same .MODEL written in
// the text; a library of an older layout is converted on first use (the original kept as
// NAME.A); a text library with a model of an unknown type is an error naming its line.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::RunProgramOnText;
using test::ValueTableRows;

// A version 5 library (the layout as documented: headerless, single precision, the
// diode list in its current order): D1 with IS, N and RS given.
std::string Version5Diode() {
  std::string out;
  auto i16 = [&](int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  auto f32 = [&](float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  };
  auto field = [&](std::string text, std::size_t size) {
    text.resize(size, '\0');
    out += text;
  };
  i16(5);
  i16(1);
  i16(0);
  const int count = 31;  // the diode's named parameters, stored position by position
  i16(count * 4);
  field("DLIB", 24);
  i16(1);
  field("a test diode", 42);
  // LEVEL IS N ISR NR IKF BV IBV NBV IBVL NBVL RS ...: the rest as "not given".
  const float notGiven = std::bit_cast<float>(0x5D88D14Bu);
  for (int k = 0; k < count; ++k) {
    const float v = k == 0 ? 1.0f : k == 1 ? 2e-14f : k == 2 ? 1.5f : k == 11 ? 10.0f : notGiven;
    f32(v);
  }
  return out;
}

const char* kLibraryCircuit =
    "binary library\nV1 1 0 DC 2\nR1 1 2 1k\nD1 2 0 DLIB\n.OPTIONS NUMDGT=12\n.TRAN 1U 2U\n.PRINT TRAN V(2) I(R1)\n";

TEST(BinaryModelLibraries, ModelsOfAConvertedLibrarySimulateAsTheirText) {
  test::TempHome home;
  std::filesystem::create_directories(home.path() / "lib");
  {
    std::ofstream lib(home.path() / "lib" / "parts.lbr", std::ios::binary);
    lib << Version5Diode();
  }
  const test::ProgramRun fromLibrary =
      RunProgramOnText(home.path(), "lbr.cir", std::string(kLibraryCircuit) + ".LIB lib/parts.lbr\n.END\n", "/T");
  ASSERT_EQ(fromLibrary.exitStatus, 0) << fromLibrary.messages;
  const test::ProgramRun fromText = RunProgramOnText(
      home.path(), "text.cir", std::string(kLibraryCircuit) + ".MODEL DLIB D (IS=2E-14 N=1.5 RS=10)\n.END\n", "/T");
  ASSERT_EQ(fromText.exitStatus, 0) << fromText.messages;
  const auto a = ValueTableRows(fromLibrary.output);
  const auto b = ValueTableRows(fromText.output);
  ASSERT_FALSE(a.empty()) << fromLibrary.output;
  ASSERT_EQ(a.size(), b.size());
  EXPECT_GT(a.back()[1], 0.5);  // a forward-biased junction
  for (std::size_t column = 1; column < a.back().size(); ++column)
    EXPECT_DOUBLE_EQ(a.back()[column], b.back()[column]) << column;
  // Converted on first use: the original kept as parts.A, its index beside it.
  EXPECT_TRUE(std::filesystem::exists(home.path() / "lib" / "parts.A"));
  EXPECT_TRUE(std::filesystem::exists(home.path() / "lib" / "parts_lbr.INX"));
  // The second run reads the converted library through its index.
  const test::ProgramRun again =
      RunProgramOnText(home.path(), "lbr.cir", std::string(kLibraryCircuit) + ".LIB lib/parts.lbr\n.END\n", "/T");
  ASSERT_EQ(again.exitStatus, 0) << again.messages;
  EXPECT_DOUBLE_EQ(ValueTableRows(again.output).back()[1], b.back()[1]);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "lib" / "parts.B"));
}

TEST(BinaryModelLibraries, UnknownModelTypeInALibraryIsAnErrorNamingItsLine) {
  test::TempHome home;
  {
    std::ofstream lib(home.path() / "bad.lib", std::ios::binary);
    lib << "* vendor models\n.MODEL DGOOD D (IS=1E-14)\n.MODEL QTYPO NPNN (BF=100)\n";
  }
  const test::ProgramRun run = RunProgramOnText(
      home.path(), "typo.cir", "typo\n.LIB bad.lib\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 DGOOD\n.TRAN 1U 2U\n.END\n", "/T");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Illegal model type 'NPNN'."), std::string::npos) << run.messages;
  EXPECT_NE(run.messages.find("bad.lib, line 3"), std::string::npos) << run.messages;
}

}  // namespace
}  // namespace qv
