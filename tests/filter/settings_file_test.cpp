// The designers' settings files: what they hold, and what reading makes of odd values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/state_registry.h"
#include "filter/filter_designer.h"
#include "filter/filter_settings_file.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Writes designers' settings into a temporary home, looks at the raw text and reads it back, or
// reads hand-written lines to see how odd values are treated. The round trips set values, write
// them, and read the file into a second designer of the same variant. Reading changes only what
// the file names and the reader accepts, so the other fields keep the values the designer had
// before.
class FilterSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  std::string Path(const char* name) const { return (home.path() / name).string(); }
  std::string Read(const std::string& path) const {
    // Binary mode keeps the "\r\n" line ends as they are in the file, and the tests look for them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A designer of the variant read from a file of these lines.
  template <class Designer>
  void ReadLines(Designer& d, const std::string& lines) {
    const std::string path = Path("read.flt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << lines;
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(ReadFilterSettings(d, path), kMsgOk);
  }
  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(FilterSettingsFileTest, AnActiveDesignRoundTrips) {
  ActiveFilterDesigner d;
  d.spec.filterType = kFilterBandpass;
  d.spec.response = kResponseChebyshev;
  d.spec.specMode[kFilterBandpass] = 2;
  d.spec.bandPassMode1 = BandMode1Block{455e3, 6, 0.25, 10e3, 60, 30e3};
  d.spec.bandNotchMode2.order = 6;
  d.spec.bandNotchMode2.q = 12.5;
  d.spec.delayMode2.delay = 2.5e-4;
  d.spec.impedanceScale = 0.1;
  d.spec.opampModel = "LF411";
  d.spec.oddLowPassStage = 2;
  d.spec.stageCircuit[kFilterBandpass][kResponseChebyshev][3] = kCircuitKhn;
  d.spec.stageCircuit[kFilterNotch][kResponseElliptic][0] = kCircuitTowThomas2;
  d.stageF0[7] = 1234.5678;
  // 52 is the last index of the stage lists, which run from 0. The value needs 16 digits, and the
  // exact comparison after reading fails if the file holds fewer.
  d.stageQ0[52] = 0.7071067811865476;
  d.stageGain[3] = 2;
  d.dataPoints = 1234;
  d.saveAs = 1;
  d.macroName = "/lib/filter one.mac";
  d.resistorValues.exact = 0;
  d.resistorValues.filePath = "/data/E24.res";
  d.polynomialFormat.SetSpec("8E");
  const std::string path = Path("Active.flt");
  WriteFilterSettings(d, path);
  const std::string text = Read(path);
  // rfind with position 0 can match only at the very start, so this checks the file's first three
  // lines.
  EXPECT_EQ(text.rfind("[Main]\r\nFileType=Active.flt\r\nVersion=1.00\r\n", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("Gain 0="), std::string::npos);
  // The stage values are written list by list: the last gain comes before the first F0.
  EXPECT_LT(text.find("Gain 52="), text.find("F0 0="));
  EXPECT_LT(text.find("FN 52="), text.find("Low-Pass mode="));
  EXPECT_LT(text.find("Delay mode="), text.find("Sallen-Key=0"));
  // The file carries its own circuit numbering, and the circuit lists refer to these numbers. That
  // lets a reader map them by name.
  EXPECT_NE(text.find("Tow-Thomas 2=7"), std::string::npos);
  EXPECT_NE(text.find("\r\nDelay Butterworth Circuits=1,1,"), std::string::npos);
  EXPECT_EQ(text.find("Delay Bessel Circuits"), std::string::npos);  // response 3 of the name table
  EXPECT_NE(text.find("[Delay Mode 2]"), std::string::npos);

  // A fresh designer, so the values set above can only have come from the file.
  ActiveFilterDesigner back;
  ASSERT_EQ(ReadFilterSettings(back, path), kMsgOk);
  EXPECT_EQ(back.spec.filterType, kFilterBandpass);
  EXPECT_EQ(back.spec.response, kResponseChebyshev);
  EXPECT_EQ(back.spec.specMode[kFilterBandpass], 2);
  EXPECT_EQ(back.spec.bandPassMode1.center, 455e3);
  EXPECT_EQ(back.spec.bandPassMode1.ripple, 0.25);
  EXPECT_EQ(back.spec.bandPassMode1.stopband, 30e3);
  EXPECT_EQ(back.spec.bandNotchMode2.order, 6);
  EXPECT_EQ(back.spec.bandNotchMode2.q, 12.5);
  EXPECT_EQ(back.spec.delayMode2.delay, 2.5e-4);
  EXPECT_EQ(back.spec.impedanceScale, 0.1);
  EXPECT_EQ(back.spec.opampModel, "LF411");
  EXPECT_EQ(back.spec.oddLowPassStage, 2);
  EXPECT_EQ(back.spec.stageCircuit[kFilterBandpass][kResponseChebyshev][3], kCircuitKhn);
  EXPECT_EQ(back.spec.stageCircuit[kFilterNotch][kResponseElliptic][0], kCircuitTowThomas2);
  // Never set above: the 1s of the Delay Butterworth line come back as the MFB circuit.
  EXPECT_EQ(back.spec.stageCircuit[kFilterDelay][kResponseButterworth][0], kCircuitMfb);
  EXPECT_EQ(back.stageF0[7], 1234.5678);
  EXPECT_EQ(back.stageQ0[52], 0.7071067811865476);
  EXPECT_EQ(back.stageGain[3], 2);
  EXPECT_EQ(back.dataPoints, 1234);
  EXPECT_EQ(back.saveAs, 1);
  EXPECT_EQ(back.macroName, "/lib/filter one.mac");
  EXPECT_EQ(back.resistorValues.exact, 0);
  EXPECT_EQ(back.resistorValues.filePath, "/data/E24.res");
  // The specifier is a C string, so its text has to be compared and not its address.
  EXPECT_STREQ(back.polynomialFormat.specifier, "8E");
}

TEST_F(FilterSettingsFileTest, APassiveFileHoldsOnlyItsOwnKeys) {
  PassiveFilterDesigner d;
  d.spec.passiveCircuit = 1;
  d.spec.sourceLoadResistor = 600;
  d.inductorValues.filePath = "/data/E12.ind";
  const std::string path = Path("Passive.flt");
  WriteFilterSettings(d, path);
  const std::string text = Read(path);
  // These keys belong to the active designer: op-amps, stage gains, the delay filter and the
  // choice of stage circuits.
  for (const char* absent : {"Opamp Model", "Gain 0=", "[Delay Mode 2]", "Same Circuit", "Delay mode", "Sallen-Key="})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // The passive circuit is stored as a word; 1 is written as Dual.
  EXPECT_NE(text.find("Circuit=Dual"), std::string::npos);
  PassiveFilterDesigner back;
  ASSERT_EQ(ReadFilterSettings(back, path), kMsgOk);
  EXPECT_EQ(back.spec.passiveCircuit, 1);
  EXPECT_EQ(back.spec.sourceLoadResistor, 600);
  EXPECT_EQ(back.inductorValues.filePath, "/data/E12.ind");
}

TEST_F(FilterSettingsFileTest, OddValuesReadAsTheFormatSays) {
  {
    ActiveFilterDesigner d;
    ReadLines(d, "[Data]\nNumber of Data Points=50\nResponse=Bessel\nType=Sideways\nGain 53=7\nF0 -1=3\n");
    // 50 is raised to the lower bound of 200. The indexes 53 and -1 in the same lines lie outside
    // the stage lists and must not make the read fail.
    EXPECT_EQ(d.dataPoints, 200);
    EXPECT_EQ(d.spec.response, kResponseElliptic);  // the name table lists Elliptic third
    EXPECT_EQ(d.spec.filterType, kFilterLowPass);  // an unknown type leaves the field
  }
  {
    ActiveFilterDesigner d;
    d.spec.response = kResponseBessel;
    const std::string path = Path("bessel.flt");
    WriteFilterSettings(d, path);
    // Response names are looked up by position, and the table has Elliptic where the response
    // numbers have Bessel. Writing and reading cross the two words in the same way, so Bessel
    // comes back as Bessel; changing only one side would break the round trip.
    EXPECT_NE(Read(path).find("Response=Elliptic"), std::string::npos);
    ActiveFilterDesigner back;
    ReadFilterSettings(back, path);
    EXPECT_EQ(back.spec.response, kResponseBessel);
  }
  {
    ActiveFilterDesigner d;
    // Keys match in any case, and 20000 is cut to the upper bound of 10000.
    ReadLines(d, "[Data]\nnumber of data points=20000\n");
    EXPECT_EQ(d.dataPoints, 10000);
  }
  {
    PassiveFilterDesigner d;
    ReadLines(d, "[Data]\nResponse=Bessel\nCircuit=Mixed\n");
    // The passive designer does not take this response name and stays with Butterworth; the
    // unknown circuit word likewise leaves 0.
    EXPECT_EQ(d.spec.response, kResponseButterworth);
    EXPECT_EQ(d.spec.passiveCircuit, 0);
  }
  {
    // Circuit numbers through the file's own numbering; 9 names no circuit and is
    // skipped, so the next number goes to the same stage.
    ActiveFilterDesigner d;
    ReadLines(d, "[Data]\nSallen-Key=0\nMFB=1\nTow-Thomas=2\nLow-Pass Butterworth Circuits=1,1,9,2\n");
    const int* stages = d.spec.stageCircuit[kFilterLowPass][kResponseButterworth];
    EXPECT_EQ(stages[0], kCircuitMfb);
    EXPECT_EQ(stages[1], kCircuitMfb);
    EXPECT_EQ(stages[2], kCircuitTowThomas);
    // The list 1,1,9,2 fills only stages 0 to 2, so stage 3 keeps its default.
    EXPECT_EQ(stages[3], kCircuitSallenKey);
  }
  {
    // DABP is not offered for an all-pole low-pass: nothing changes.
    ActiveFilterDesigner d;
    ReadLines(d, "[Data]\nDABP=6\nLow-Pass Butterworth Circuits=6\n");
    EXPECT_EQ(d.spec.stageCircuit[kFilterLowPass][kResponseButterworth][0], kCircuitSallenKey);
  }
  {
    ActiveFilterDesigner d;
    // An order with a fraction is cut off, not rounded: 7.9 gives 7. Numbers may have an exponent,
    // and an unknown key is passed over without disturbing the section that follows.
    ReadLines(d, "[Low-Pass High-Pass Mode 2]\nOrder=7.9\nCutoff Frequency=2.5e3\nUnknown=1\n[Band Pass Mode 1]\nCenter Freq.=455000\n");
    EXPECT_EQ(d.spec.lowHighMode2.order, 7);
    EXPECT_EQ(d.spec.lowHighMode2.cutoff, 2500);
    EXPECT_EQ(d.spec.bandPassMode1.center, 455000);
  }
}

TEST_F(FilterSettingsFileTest, MissingAndUnwritableFilesAreNoError) {
  ActiveFilterDesigner d;
  EXPECT_EQ(ReadFilterSettings(d, Path("none.flt")), kMsgOk);
  // With no file to read, the default passband edge stays in place.
  EXPECT_EQ(d.spec.lowPassMode1.passband, 1000);
  // The folders on this path do not exist, so the file cannot be created; the writer has to give
  // up without a message.
  WriteFilterSettings(d, (home.path() / "no" / "such" / "folder.flt").string());
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
