// The blocks of the numeric output file that stand on their own: banners, the Limits
// block, the DC operating point tables, the model warnings, and the file's name and
// clean-up. Each is written into a real file and read back as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/numeric_output.h"
#include "analysis/numeric_output_banner.h"
#include "core/state_registry.h"
#include "sweep/stepping_entry.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Tests compare the exact bytes the writers put on disk, apart from carriage returns. SetUp opens
// an output file in a temporary home, a test passes that file to a writer, and Text() closes it
// and reads it back, so all writing has to come before the Text() call. Title macros and the
// numeric output file reached through NumericOutputFile() are shared by the whole process, which
// is why state is reset on both sides of each test.
class NumericOutputBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    path = (home.path() / "out.txt").string();
    // Create returns 0 on success; the fatal assertion keeps a test body from running without an
    // open file.
    ASSERT_EQ(file.Create(path), 0);
  }
  void TearDown() override { ResetAllState(); }
  // Closes the file and returns its text with CR LF read as "\n".
  std::string Text() {
    // Closing comes first so that buffered output is on disk before the second stream reads it.
    file.Close();
    // Binary mode keeps the platform from translating line ends, so the loop below sees each CR
    // itself.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str(), out;
    for (char c : text)
      if (c != '\r') out += c;
    return out;
  }
  // Declared first and therefore destroyed last: the file object is gone before the temporary
  // folder is.
  test::TempHome home;
  std::string path;
  KeyedFile file;
};

TEST_F(NumericOutputBlocksTest, FramedBannerPlacesTheThreeTextsAndExpandsMacros) {
  TitleMacros().userName = "Ann";
  TitleMacros().companyName = "Volts Inc";
  TitleMacros().programVersion = "1.2";
  NumericOutputSettings settings;
  // The third text holds a backslash followed by n, not a line feed; the banner splits there,
  // putting r1 and r2 on successive lines.
  PrintBanner(file, {settings.headerLeft, "mid", "r1\\nr2"}, "amp.cir", 1, false, true, 40);
  // A 40-column banner leaves 32 for text after "*** " and " ***". The line must not exceed 32
  // characters, or the unsigned subtraction wraps round. In the first row "mid" starts at (32 - 3)
  // / 2 = 14 and "r1" at 32 - 2 = 30.
  auto framed = [](const std::string& line) { return "*** " + line + std::string(32 - line.size(), ' ') + " ***\n"; };
  const std::string stars(40, '*');
  EXPECT_EQ(Text(), stars + "\n" + framed("Quasivolt 1.2 mid" + std::string(13, ' ') + "r1") +
                        framed("Ann" + std::string(27, ' ') + "r2") + framed("Volts Inc") +
                        framed("AC Analysis of amp") + stars + "\n");
  // Texts overlapping in a narrow banner: the centre overwrites the left, the right both.
  std::string line;
  // The left text is cut to "Quasivolt 1."; "mid" then covers columns 4 to 6, since (12 - 3) / 2 =
  // 4, and "r1" covers columns 10 and 11.
  FormatBannerLine(line, 12, 0, {"Quasivolt 1.2", "mid", "r1"});
  EXPECT_EQ(line, "Quasmidlt r1");
}

TEST_F(NumericOutputBlocksTest, BannerLinesAreCutToTheWidthAndMacrosExpandOnce) {
  struct Case {
    TitleLines texts;
    int width;
    const char* line0;
  };
  // Centre text starts at half the spare width, (10 - 6) / 2 = 2, and right text at the whole of
  // it, 10 - 5 = 5. No line is padded after its last text.
  const Case cases[] = {
      {{"left", "", ""}, 10, "left"},
      {{"", "centre", ""}, 10, "  centre"},
      {{"", "", "right"}, 10, "     right"},
      {{"", "a centre text longer than the width", ""}, 8, "a centre"},
      {{"abcdef", "", "XY"}, 6, "abcdXY"},  // later texts overwrite earlier ones
  };
  for (const Case& c : cases) {
    std::string line;
    EXPECT_TRUE(FormatBannerLine(line, c.width, 0, c.texts));
    EXPECT_EQ(line, c.line0);
    // False means that none of the three texts has a line with this index.
    EXPECT_FALSE(FormatBannerLine(line, c.width, 1, c.texts));
  }
  // Macro names match in either case, and $nameext must win over its prefix $name. The value
  // "$user" stays as it is because replaced text is not expanded again.
  std::string text = "$NAME $name $nameext $user";
  TitleMacros().userName = "$user";
  ExpandCommonMacros(text, "amp.cir");
  EXPECT_EQ(text, "amp amp amp.cir $user");
}

TEST_F(NumericOutputBlocksTest, LimitsBlockListsTheKindsTextsAndOptions) {
  AnalysisLimitsData limits;
  AnalysisKindLimits& ac = limits.kinds[kLimitsAc];
  // Fields are positional, so their order here decides which label each value gets.
  ac.fields = {"1E8,1Meg", "51", "27", "5", "NONE", "2"};
  ac.temperatureMethod = kTemperatureList;
  ac.optionFlags = kOptionOperatingPoint;
  limits.acSweepMethod = kSweepLog;
  SteppingTable stepping;
  // Entry 3 is the only one enabled; the unused entries before it print nothing.
  SteppingEntry& entry = stepping.entries[kLimitsAc][3];
  entry.flags = kStepEnabled | kStepComponent | kStepList;
  entry.name = "R1";
  entry.parameter = "Value";
  // For a list, the From text carries all the values, so the listing has no lines for an end or a
  // step.
  entry.fromText = "1k,2k";
  MonteCarloListing monteCarlo{true, 2, "10", ""};
  WriteLimitsBlock(file, limits, kLimitsAc, monteCarlo, &stepping);
  EXPECT_EQ(Text(),
            "\nLimits\n======\n"
            "Frequency Range  1E8,1Meg\n"
            "Number of Points 51\n"
            "Temperature      List 27\n"
            "Maximum Change % 5\n"
            "Noise Input      NONE\n"
            "Noise Output     2\n"
            "Run Options      Normal\n"
            "State Variables  Zero\n"
            "Frequency Step   Log\n"
            "Operating Point  On\n"
            "\nMonte Carlo Options\n===================\n"
            "Distribution to Use: Uniform\n"
            "Number of Runs       10\n"
            "\nStepping Options\n================\n"
            "Stepping is Nested\n\n"
            "Step What  R1 Value\n"
            "From       1k,2k\n"
            "Method     List\n\n");
}

TEST_F(NumericOutputBlocksTest, DcLimitsNameTheSweepMethods) {
  AnalysisLimitsData limits;
  // The second variable's fields come before the first's, yet the listing starts with Variable 1.
  // Empty fields still print their label.
  limits.kinds[kLimitsDc].fields = {"", "", "10,0,.5", "V1", "51", "27", "5"};
  limits.dcSweep1Method = kSweepAuto;
  limits.dcSweep2Method = kSweepNone;
  // An empty Monte Carlo listing and a null stepping table leave out both of those sections.
  WriteLimitsBlock(file, limits, kLimitsDc, {}, nullptr);
  EXPECT_EQ(Text(),
            "\nLimits\n======\n"
            "Variable 1 Method Auto\n"
            "Variable 1 Name   V1\n"
            "Variable 1 Range  10,0,.5\n"
            "Variable 2 Method None\n"
            "Variable 2 Name   \n"
            "Variable 2 Range  \n"
            "Temperature       Linear 27\n"
            "Number of Points  51\n"
            "Maximum Change %  5\n"
            "Run Options       Normal\n");
}

TEST_F(NumericOutputBlocksTest, VoltageTableHoldsThreeGroupsPerLineAt80Columns) {
  // Label width 8 and value width 11: 80 / 22 = 3 groups; 4 nodes give a full line of 3
  // and a line of 1, then a blank line.
  OperatingPointTables tables;
  tables.nodeNames = {"1", "2", "OUT", "4"};
  // 0.001 prints as 1.000m. The suffix has a column of its own, left blank for the other values,
  // so the decimal points line up.
  tables.nodeVoltages = {10.0, 7.5, -2.5, 0.001};
  NumberFormat format;
  WriteOperatingPointTables(file, tables, format, ' ', 80);
  EXPECT_EQ(Text(),
            "\n\nDC Operating Point Voltages\n===========================\n"
            "Node         Voltage  Node         Voltage  Node         Voltage \n"
            "1            10.000   2             7.500   OUT          -2.500  \n"
            "4             1.000m \n"
            "\n");
}

TEST_F(NumericOutputBlocksTest, InductorTableRightAlignsItsHeaderAndUsesTheDelimiter) {
  OperatingPointTables tables;
  tables.nodeNames = {"1"};
  tables.nodeVoltages = {1.0};
  tables.inductorNames = {"L1", "L2"};
  tables.inductorCurrents = {0.5, -0.25};
  NumberFormat format;
  // The delimiter takes the place of a blank between columns, so groups stay 22 wide; none follows
  // the last group on a line.
  WriteOperatingPointTables(file, tables, format, ';', 80);
  const std::string text = Text();
  EXPECT_NE(text.find("\nDC Operating Point Inductor Current\n===================================\n"
                      "Inductor;    Current ;Inductor;    Current \n"
                      "L1      ;   500.000m ;L2      ;  -250.000m \n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Node    ;    Voltage \n1       ;     1.000  \n\n"), std::string::npos) << text;
}

TEST_F(NumericOutputBlocksTest, TemperatureWarningsAreListedOnceWithOneClosingLine) {
  // Kind 3 is the temperature warning and kind 1 the unknown parameter. Both writers get the same
  // list and each prints only its own kind.
  const std::vector<NumericOutputWarning> warnings = {
      {3, "PB", "DMOD", 150.0, {}, {}, {}}, {1, "XYZ", "DMOD", 0.0, {}, {}, {}}, {3, "VJ", "QMOD", 175.5, {}, {}, {}}};
  WriteWarningsBlock(file, warnings);
  WriteTemperatureWarnings(file, warnings);
  EXPECT_EQ(Text(),
            "\nWarnings\n========\n"
            "Warning unknown parameter XYZ in model DMOD.\n"
            "\n"
            "\n"
            "Warning DMOD temperature adjusted PHI (or PB, VJ, VJE, or VJC) went negative at temperature=150.000000.\n"
            "Warning QMOD temperature adjusted PHI (or PB, VJ, VJE, or VJC) went negative at temperature=175.500000.\n"
            "Check model parameter value and or the operating temperature.\n");
}

TEST_F(NumericOutputBlocksTest, BranchBannerCentresTheLabelInAFrame) {
  WriteBranchBannerFrame(file, {"Temperature=27", "  R1=1k  ", ""}, "Temperature=27 R1=1k", 80);
  // 53 stars are 47 columns of text between two "***". "Temperature=27" has 14 characters, so (47
  // - 14) / 2 gives 16 blanks before it and the odd one goes after it. The empty third line adds
  // no row.
  const std::string stars(53, '*');
  EXPECT_EQ(Text(), "\n\n" + stars + "\n" +
                        "***                Temperature=27                 ***\n"
                        "***                     R1=1k                     ***\n" +
                        stars + "\n\nTemperature=27 R1=1k\n");
}

TEST_F(NumericOutputBlocksTest, FileNameAndEmptyFileCleanUp) {
  file.Close();
  // Only the last extension is replaced, so "amp.v2" survives, and the circuit's own folder is
  // dropped in favour of the data folder.
  const std::string name = NumericOutputFileName("/somewhere/amp.v2.cir", kLimitsDc);
  EXPECT_EQ(name, (home.path() / "data" / "amp.v2.DNO").string());
  EXPECT_EQ(NumericOutputFileName("C:\\work\\rc.cir", kLimitsDistortion), (home.path() / "data" / "rc.WNO").string());
  // A file of at most two bytes, such as a lone CR LF, counts as empty and is deleted; the three
  // bytes of "abc" keep it.
  for (const char* content : {"", "\r\n", "abc"}) {
    ASSERT_EQ(CreateNumericOutputFile("/somewhere/amp.v2.cir", kLimitsDc), 0);
    NumericOutputFile().WriteRawText(content);
    CloseNumericOutputFile();
    DeleteEmptyNumericOutput("/somewhere/amp.v2.cir", kLimitsDc);
    EXPECT_EQ(std::filesystem::exists(name), std::string(content).size() > 2) << content;
  }
}

}  // namespace
}  // namespace qv
