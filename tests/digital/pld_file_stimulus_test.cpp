// Programmable arrays (fuse maps from DATA and from JEDEC files, rows built from them) and
// file stimuli (header, groups, time scale, data lines), each with its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "digital/digital_store.h"
#include "digital/pld_fuses.h"
#include "digital/stimulus.h"
#include "tests/digital/digital_circuit_fixture.h"

namespace qv::test {
namespace {

class PldFuses : public DigitalCircuitTest {
 protected:
  MessageId FirstMessage() const { return ui.messages.empty() ? 0 : ui.messages.front().messageId; }
  MessageId Jedec(const std::string& text, PldFuseMap& map) {
    ui.messages.clear();
    int line = 0;
    return ReadJedecText(nullptr, text, map, line) ? FirstMessage() : 0;
  }
  static std::string Fuses(const PldFuseMap& map) {
    std::string s;
    for (auto f : map.fuses) s += static_cast<char>('0' + f);
    return s;
  }
};

TEST_F(PldFuses, DataAttributeSetsBitIOfFuseI) {
  PldFuseMap map;
  ASSERT_EQ(ReadPldData(nullptr, "X$0F$", 8, map), 0);
  EXPECT_EQ(Fuses(map), "00001111");
  ASSERT_EQ(ReadPldData(nullptr, " ( O$7 1$", 8, map), 0);  // octal, blanks between digits
  EXPECT_EQ(Fuses(map), "11100100");
  ASSERT_EQ(ReadPldData(nullptr, "B$101$", 6, map), 0);      // fuses beyond the data stay blown
  EXPECT_EQ(Fuses(map), "101000");
  ASSERT_EQ(ReadPldData(nullptr, "X$FFFF$", 4, map), 0);     // bits beyond the fuses ignored
  EXPECT_EQ(Fuses(map), "1111");
  ASSERT_EQ(ReadPldData(nullptr, "B", 3, map), 0);           // no '$': all blown
  EXPECT_EQ(Fuses(map), "000");
  ui.messages.clear();
  EXPECT_NE(ReadPldData(nullptr, "H$12$", 8, map), 0);
  EXPECT_EQ(FirstMessage(), 13234);
  ui.messages.clear();
  EXPECT_NE(ReadPldData(nullptr, "O$78$", 8, map), 0);       // 8 is no octal digit
  EXPECT_EQ(FirstMessage(), 13235);
}

TEST_F(PldFuses, JedecFieldsAndDefaults) {
  PldFuseMap map;
  ASSERT_EQ(Jedec("design*\nQF8*F0*L4 1111*\n", map), 0) << Messages();
  EXPECT_EQ(Fuses(map), "11110000");
  EXPECT_TRUE(map.fromFile);
  ASSERT_EQ(Jedec("x* qf8 * f1 * k0 3C *", map), 0) << Messages();  // K: hexadecimal; lower case
  EXPECT_EQ(Fuses(map), "11000011");
  ASSERT_EQ(Jedec("x*QF4*L0 0 1\n 0 1*C1234*\x03 garbage*L0 1111*", map), 0) << Messages();
  EXPECT_EQ(Fuses(map), "1010");  // nothing after the end-of-text mark is read
}

TEST_F(PldFuses, JedecErrors) {
  struct Case { const char* text; MessageId id; };
  const Case cases[] = {
      {"x*QF8*F0*L7 11*", 13240},         // the second character is fuse 8
      {"x*QF8*L0 1010*", 13241},          // fuses 4 to 7 never defined
      {"x*QF8*QF8*F0*L0 1*", 13239},
      {"x*F0*L0 1*", 13236},              // L before QF
      {"x*QF8*F2*L0 1*", 13237},
      {"x*QF8*F0*", 13242},
      {"x*QF8*F0*L-3 1*", 13249},
      {"x*QF8*F0*L3*", 13238},
      {"x*QF8*F0*L0 10x1*", 13235},
      {"x*QF999999999999*F0*L0 1*", 13240},  // a count beyond any device is not allocated
      {"no field at all", 13242},
  };
  for (const Case& c : cases) {
    PldFuseMap map;
    EXPECT_EQ(Jedec(c.text, map), c.id) << c.text;
  }
}

TEST_F(PldFuses, RowsTakeTheIntactInputs) {
  PldFuseMap map;
  std::vector<std::vector<int>> rows;
  map.fuses = {1, 0};
  ASSERT_EQ(BuildPldRows(nullptr, kPlandType, map, {}, {5, 6}, {9}, rows), 0);
  EXPECT_EQ(rows, (std::vector<std::vector<int>>{{5, 9}}));
  map.fuses = {0, 1};  // complemented kind: the complement column of the only input
  ASSERT_EQ(BuildPldRows(nullptr, kPlandcType, map, {}, {5}, {9}, rows), 0);
  EXPECT_EQ(rows, (std::vector<std::vector<int>>{{-5, 9}}));
  // A file's map: the model's OFFSET moves the first row; each row follows the last.
  map.fuses = {0, 0, 1, 1, 0, 1};
  map.fromFile = true;
  PldLayout layout;
  layout.offset = 2;
  ASSERT_EQ(BuildPldRows(nullptr, kPlorType, map, layout, {5, 6}, {9, 10}, rows), 0);
  EXPECT_EQ(rows, (std::vector<std::vector<int>>{{5, 6, 9}, {6, 10}}));
  // One row too many for the map.
  ui.messages.clear();
  map.fuses = {1, 1, 1};
  map.fromFile = false;
  EXPECT_NE(BuildPldRows(nullptr, kPlandType, map, {}, {5, 6}, {9, 10}, rows), 0);
  EXPECT_EQ(FirstMessage(), 13250);
}

// A sum of products for the odd parity of three inputs: the product array's fuses from a
// JEDEC file, the sum array's from DATA.
TEST_F(PldFuses, ParityCircuitComputesItsTruthTable) {
  std::string text = ReadDataText("../pld/xor3.ckt");
  const std::string jed = (TestDataDir() / "pld" / "xor3.jed").string();
  text.replace(text.find("\"xor3.jed\""), 10, "\"" + jed + "\"");
  ASSERT_EQ(RunText(text, 160e-9), 0) << Messages();
  for (int k = 0; k < 8; ++k) {
    const int ones = (k & 1) + ((k >> 1) & 1) + ((k >> 2) & 1);
    const char expected = ones % 2 ? '1' : '0';
    EXPECT_EQ(digital.ValueAt("S", 20e-9 * k + 15e-9), expected) << "inputs " << k;
  }
}

class FileStimulus : public DigitalCircuitTest {
 protected:
  void SetUp() override {
    DigitalCircuitTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("qv_fstim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    DigitalCircuitTest::TearDown();
  }
  std::string Write(const std::string& text) {
    const std::filesystem::path path = dir_ / ("s" + std::to_string(++files_) + ".stm");
    std::ofstream(path) << text;
    return path.string();
  }
  MessageId Read(const std::string& text, const std::vector<std::string>& pins) {
    ui.messages.clear();
    FreeStimulusTable();
    const MessageId r = ReadStimulusFile(nullptr, 1, Write(text), pins);
    if (r == 0) return 0;
    return ui.messages.empty() ? -1 : ui.messages.front().messageId;
  }
  std::filesystem::path dir_;
  int files_ = 0;
};

TEST_F(FileStimulus, HeaderGroupsBecomeFormatDigits) {
  ASSERT_EQ(Read("A B HEX(C D E F)\n\n0 1 0 A\n+5ns 1,1,F\n", {"F", "a"}), 13255);  // names compare exactly
  ASSERT_EQ(Read("a b hex(c d e f) ; comment\n\n0 1 0 A\n+5ns 1,1,F\n", {"F", "A"}), 0) << Messages();
  const StimulusEntry& e = Stimuli().entries.back();
  EXPECT_EQ(e.width, 6);
  EXPECT_EQ(e.formatText, "114");
  ASSERT_EQ(e.items.size(), 2u);
  EXPECT_EQ(e.items[0].value, "101010");
  EXPECT_TRUE(e.items[0].flags & kStimAbsolute);
  EXPECT_EQ(e.items[1].value, "111111");
  EXPECT_TRUE(e.items[1].flags & kStimRelative);
  EXPECT_DOUBLE_EQ(e.items[1].time, 5e-9);
  EXPECT_EQ(e.pinColumn, (std::vector<int>{5, 0}));
}

TEST_F(FileStimulus, TimeScaleMultipliesEveryTime) {
  ASSERT_EQ(Read("TIMESCALE = 1N\nOCT(X Y Z) W\n\n10 7 1\n+2.5 3 0\n", {"W"}), 0) << Messages();
  const StimulusEntry& e = Stimuli().entries.back();
  EXPECT_EQ(e.formatText, "31");
  EXPECT_DOUBLE_EQ(e.items[0].time, 10e-9);
  EXPECT_DOUBLE_EQ(e.items[1].time, 2.5e-9);
  EXPECT_EQ(e.items[1].value, "0110");
}

TEST_F(FileStimulus, Errors) {
  std::string many;
  for (int i = 0; i < 257; ++i) many += "S" + std::to_string(i) + (i % 10 == 9 ? "\n" : " ");  // lines of 500 at most
  struct Case { std::string text; MessageId id; };
  const Case cases[] = {
      {"A B HEX(C D E F)\n\n0 1 0\n", 13254},           // a value short of the signals
      {"A\n0 1\n1NS 0\n", 13258},                       // no empty line
      {"A\n\n", 13258},                                 // no data
      {many + "\n\n0 1\n", 13256},
      {"TIMESCALE 2\nA\n\n0 1\n", 13257},
      {"TIMESCALE=2 A\n\n0 1\n", 13253},
      {"HEX(A B C)\n\n0 1\n", 13252},
      {"OCT A B C\n\n0 1\n", 11901},
      {"HEX(A B C D E)\n\n0 1\n", 11901},
      {"HEX(A B C D)\n\n0 G\n", 13192},                // G is no hexadecimal digit
      {"A\n\nXYZ 1\n", -2},                             // a time that does not evaluate
  };
  for (const Case& c : cases) {
    const MessageId r = Read(c.text, {"A"});
    if (c.id == -2) EXPECT_NE(r, 0) << c.text;
    else EXPECT_EQ(r, c.id) << c.text;
  }
  ui.messages.clear();
  FreeStimulusTable();
  EXPECT_NE(ReadStimulusFile(nullptr, 1, (dir_ / "missing.stm").string(), {"A"}), 0);
  EXPECT_FALSE(ui.messages.empty());
}

TEST_F(FileStimulus, DrivesTheCircuitFromTheFile) {
  const std::string file = Write("EN HEX(Q3 Q2 Q1 Q0)\nTIMESCALE=1NS\n\n0 0 0\n10 1 5\n+10 1 A\n40 0 F\n");
  // EN and Q0 by SIGNAMES; the third pin by its node's name.
  const std::string text = "File stimulus\n.MODEL IO_STD UIO\n"
                           "U1 FSTIM(3) $G_DPWR $G_DGND E B0 Q1 IO_STD FILE=\"" + file +
                           "\" SIGNAMES=EN Q0\n.TRAN 1NS 50NS\n.END\n";
  ASSERT_EQ(RunText(text, 50e-9), 0) << Messages();
  struct Row { double t; char e, b0, q1; };
  for (const Row& r : {Row{5e-9, '0', '0', '0'}, Row{15e-9, '1', '1', '0'}, Row{25e-9, '1', '0', '1'},
                       Row{45e-9, '0', '1', '1'}}) {
    EXPECT_EQ(digital.ValueAt("E", r.t), r.e) << r.t;
    EXPECT_EQ(digital.ValueAt("B0", r.t), r.b0) << r.t;
    EXPECT_EQ(digital.ValueAt("Q1", r.t), r.q1) << r.t;
  }
}

}  // namespace
}  // namespace qv::test
