// User waveform files: what is saved reads back, labels are replaced and deleted, the
// formats give their columns, broken counts and short files are caught, a failed save
// leaves the old file, older layouts convert, and the sampler interpolates and repeats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sweep/user_waveform_file.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

std::string Read(const std::filesystem::path& path) {
  // Binary mode keeps line ends as they are on disk, so the comparisons see the exact bytes.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Three points at 0, 1 and 2 microseconds whose last value equals scale. The scale tells two saves
// apart: a ramp of 3.0 ends at 3, one of 1.0 at 1.
UserWaveformBlock Ramp(const std::string& label, double scale) {
  UserWaveformBlock block;
  block.label = label;
  block.labelX = "T";
  block.labelY = label;
  block.rows = {{0, 0}, {1e-6, 0.5 * scale}, {2e-6, scale}};
  return block;
}

const char* kHeader =
    "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quasivolt\n\n[Menu]\n;Simple    = T,X,Y\n;SimpleNoX = T,Y\n"
    ";Complex   = F,Xr,Xi,Yr,Yi\n;ComplexNoX= F,Yr,Yi\n;FormatType = Simple | Complex | SimpleNoX | ComplexNoX\n"
    ";Format=FormatType\n";

TEST(UserWaveformFile, SavedWaveformsReadBackAndLabelsAreReplacedAndDeleted) {
  test::TempHome home;
  // The path has no extension; the save adds .USR, as the reads of waves.USR below show.
  const std::string path = (home.path() / "waves").string();
  ASSERT_EQ(SaveUserWaveform(path, Ramp("V(OUT) vs T", 1.0)), kMsgOk);
  ASSERT_EQ(SaveUserWaveform(path, Ramp("I(R1) vs T", 2.0)), kMsgOk);
  // The whole file is compared, so the order of the keys, the blank lines and the number format
  // are fixed here. Each waveform appears twice: as a menu line in the header and as a block of
  // its own. With SimpleNoX a row holds only the main variable and Y, so the point at 1e-6 becomes
  // 1E-06,0.5.
  EXPECT_EQ(Read(home.path() / "waves.USR"),
            std::string(kHeader) +
                "WaveformMenu=V(OUT) vs T\nWaveformMenu=I(R1) vs T\n\n[Waveform]\nLabel=V(OUT) vs T\nMainX=T\n"
                "LabelX=T\nLabelY=V(OUT) vs T\nFormat=SimpleNoX\nData Point Count=3\n0,0\n1E-06,0.5\n2E-06,1\n\n"
                "[Waveform]\nLabel=I(R1) vs T\nMainX=T\nLabelX=T\nLabelY=I(R1) vs T\nFormat=SimpleNoX\n"
                "Data Point Count=3\n0,0\n1E-06,1\n2E-06,2\n");
  UserWaveform w;
  // The label is matched without regard to case.
  ASSERT_EQ(ReadUserWaveform(path, "v(out) VS t", "F", UserWaveformColumn::CurveY, w), kMsgOk);  // no X: any variable
  EXPECT_EQ(w.x, (std::vector<double>{0, 1e-6, 2e-6}));
  EXPECT_EQ(w.re, (std::vector<double>{0, 0.5, 1}));
  // Saving a label again replaces its waveform and moves it to the end.
  ASSERT_EQ(SaveUserWaveform(path, Ramp("V(OUT) vs T", 3.0)), kMsgOk);
  EXPECT_EQ(ListUserWaveforms(path), (std::vector<std::string>{"I(R1) vs T", "V(OUT) vs T"}));
  ASSERT_EQ(ReadUserWaveform(path, "V(OUT) vs T", "T", UserWaveformColumn::CurveY, w), kMsgOk);
  // The last value of 3 shows that the new ramp is read, not the one first saved under this label,
  // which ended at 1.
  EXPECT_EQ(w.re.back(), 3.0);
  ASSERT_EQ(RemoveUserWaveform(path, "V(OUT) vs T"), kMsgOk);
  ASSERT_EQ(RemoveUserWaveform(path, "I(R1) vs T"), kMsgOk);
  // Removing the last waveform takes its menu line and its block away but keeps the file, which is
  // then exactly the bare header.
  EXPECT_EQ(Read(home.path() / "waves.USR"), kHeader);
  // The temporary file used while saving must be gone once the saves and removals have succeeded.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "waves.$$$"));
}

TEST(UserWaveformFile, FormatsGiveTheirColumnsAndLabelsTheirRules) {
  test::TempHome home;
  const auto file = home.path() / "cols.usr";
  // In the Simple rows the columns are T, X, Y, so 0,5,7 holds X 5 and Y 7. In the Complex rows
  // they are F, Xr, Xi, Yr, Yi, so 1,1,0,0.5,-0.5 holds X 1+0i and Y 0.5-0.5i. The menu line and
  // the block spell the first label with different case on purpose.
  Write(file, std::string(kHeader) +
                  "WaveformMenu=Label vs T\nWaveformMenu=AC\n\n[Waveform]\nLabel=label vs t\nMainX=T\nLabelX=V(1)\n"
                  "LabelY=V(2)\nFormat=Simple\nData Point Count=2\n0,5,7\n1m,6,8\n\n[Waveform]\nLabel=AC\nMainX=F\n"
                  "LabelX=F\nLabelY=V(2)\nFormat=Complex\nData Point Count=2\n1,1,0,0.5,-0.5\n10,10,0,0.25,-0.25\n");
  UserWaveform w;
  // A source without a label plays "Label vs T".
  ASSERT_EQ(ReadUserWaveform(file.string(), "", "T", UserWaveformColumn::SourceY, w), kMsgOk);
  // The second row starts with 1m, which is read with its scale suffix as 1e-3.
  EXPECT_EQ(w.x, (std::vector<double>{0, 1e-3}));
  EXPECT_EQ(w.re, (std::vector<double>{7, 8}));
  // The same rows give another column here: CurveX takes the second item, 5 and 6, where SourceY
  // took the third, 7 and 8.
  ASSERT_EQ(ReadUserWaveform(file.string(), "Label vs T", "T", UserWaveformColumn::CurveX, w), kMsgOk);
  EXPECT_EQ(w.re, (std::vector<double>{5, 6}));
  ASSERT_EQ(ReadUserWaveform(file.string(), "AC", "F", UserWaveformColumn::CurveY, w), kMsgOk);
  EXPECT_EQ(w.re, (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(w.im, (std::vector<double>{-0.5, -0.25}));
  // Over another variable: a curve finds nothing, a source plays the constant 1.
  EXPECT_EQ(ReadUserWaveform(file.string(), "Label vs T", "F", UserWaveformColumn::CurveY, w), kMsgUserWaveformMissing);
  ASSERT_EQ(ReadUserWaveform(file.string(), "Label vs T", "F", UserWaveformColumn::SourceY, w), kMsgOk);
  EXPECT_EQ(w.re, (std::vector<double>{1}));
  EXPECT_EQ(ReadUserWaveform(file.string(), "none", "T", UserWaveformColumn::CurveY, w), kMsgUserWaveformMissing);
}

TEST(UserWaveformFile, CountsAndShortFilesAreChecked) {
  test::TempHome home;
  const auto file = home.path() / "short.usr";
  // Builds a file that promises count points but holds the given number of rows, each with a Y of
  // twice its X.
  auto block = [](const std::string& count, int rows) {
    std::string text = std::string(kHeader) + "WaveformMenu=W\n\n[Waveform]\nLabel=W\nMainX=T\nLabelX=T\nLabelY=W\n"
                       "Format=SimpleNoX\nData Point Count=" + count + "\n";
    for (int i = 0; i < rows; ++i) text += std::to_string(i) + "," + std::to_string(2 * i) + "\n";
    return text;
  };
  UserWaveform w;
  std::string warning;
  // Half of the promised points is still accepted, with a warning that gives both numbers; two out
  // of ten is refused below. The limit lies somewhere between these cases.
  Write(file, block("10", 5));
  ASSERT_EQ(ReadUserWaveform(file.string(), "W", "T", UserWaveformColumn::CurveY, w, &warning), kMsgOk);
  EXPECT_EQ(w.x.size(), 5u);
  EXPECT_EQ(warning, "Found 5 data points out of 10.");
  Write(file, block("10", 2));
  EXPECT_EQ(ReadUserWaveform(file.string(), "W", "T", UserWaveformColumn::CurveY, w), kMsgUserFileFormat);
  // These counts fail although three good rows follow: a negative number, a word, a number beyond
  // the range of 32 bits, and an exponent form that is not a plain integer.
  for (const char* bad : {"-1", "abc", "99999999999", "1e3"}) {
    Write(file, block(bad, 3));
    EXPECT_EQ(ReadUserWaveform(file.string(), "W", "T", UserWaveformColumn::CurveY, w), kMsgUserFileFormat) << bad;
  }
  // A [Main] header with version 1.00 is refused as a format error; it is not converted like the
  // layouts without that header.
  Write(file, "[Main]\nFileType=USR\nVersion=1.00\n[Menu]\n");
  EXPECT_EQ(ReadUserWaveform(file.string(), "W", "T", UserWaveformColumn::CurveY, w), kMsgUserFileFormat);
}

// The temporary file cannot be made (a folder holds its name): the save fails with its
// message and the old file keeps its waveform.
TEST(UserWaveformFile, AFailedSaveLeavesTheOldFile) {
  test::TempHome home;
  test::RecordingUi ui;
  const std::string path = (home.path() / "keep").string();
  ASSERT_EQ(SaveUserWaveform(path, Ramp("A", 1.0)), kMsgOk);
  // The bytes are kept so that the check after the failed save covers the whole file, not just its
  // labels.
  const std::string before = Read(home.path() / "keep.USR");
  std::filesystem::create_directory(home.path() / "keep.$$$");
  EXPECT_EQ(SaveUserWaveform(path, Ramp("B", 2.0)), kMsgAlreadyReported);
  EXPECT_EQ(Read(home.path() / "keep.USR"), before);
  // The return code says that the message has already been given, so the recorder must have caught
  // one.
  EXPECT_FALSE(ui.messages.empty());
}

TEST(UserWaveformFile, OlderLayoutsAreConverted) {
  test::TempHome home;
  test::RecordingUi ui;
  const auto file = home.path() / "old.usr";
  // After the label the lines pair up as X and Y: 0 with 1, then 1m with 3.
  Write(file, "Version=1\n2\n1\nmy wave\n0\n1\n1m\n3\n");
  UserWaveform w;
  ASSERT_EQ(ReadUserWaveform(file.string(), "MY WAVE", "T", UserWaveformColumn::CurveY, w), kMsgOk);
  EXPECT_EQ(w.x, (std::vector<double>{0, 1e-3}));
  EXPECT_EQ(w.re, (std::vector<double>{1, 3}));
  // One column of values over the transient range; its label is "label vs T".
  Write(file, "3\n1\n2\n4\n");
  // The range 0 to 2e-3 is spread evenly over the three values: the step is 2e-3 / (3 - 1) = 1e-3.
  // The empty label works because a source without one asks for the label given to this layout.
  ASSERT_EQ(ReadUserWaveform(file.string(), "", "T", UserWaveformColumn::SourceY, w, nullptr, 0.0, 2e-3), kMsgOk);
  EXPECT_EQ(w.x, (std::vector<double>{0, 1e-3, 2e-3}));
  EXPECT_EQ(w.re, (std::vector<double>{1, 2, 4}));
}

TEST(UserWaveformFile, SamplerInterpolatesRepeatsAndHolds) {
  UserWaveform w;
  // The last X, 4, serves as the period, although the first point lies at 1: time 10 is 2 * 4 + 2
  // and time 11 is 2 * 4 + 3.
  w.x = {1, 2, 4};
  w.re = {10, 20, 40};
  w.im = {0, 0, 0};
  UserWaveformSampler forever;
  double re = 0, im = 0;
  forever.Sample(w, 0.5, re, im);
  EXPECT_EQ(re, 10);  // before the first point
  forever.Sample(w, 2, re, im);
  EXPECT_EQ(re, 20);  // on a point
  // Between the points (2, 20) and (4, 40) the value halfway is 30.
  forever.Sample(w, 3, re, im);
  EXPECT_EQ(re, 30);
  forever.Sample(w, 10, re, im);  // 2.5 periods: the value at 0.5 periods
  EXPECT_EQ(re, 20);
  forever.Sample(w, 11, re, im);  // 3 in the third period
  EXPECT_EQ(re, 30);
  UserWaveformSampler once;
  // With one repeat allowed, times after 4 keep the last value. Without the limit, 5 would fall on
  // 1 and give 10, and 7 would fall on 3 and give 30, so both calls tell holding from repeating.
  once.repeatLimit = 1;
  once.Sample(w, 5, re, im);
  EXPECT_EQ(re, 40);  // held after the end
  once.Sample(w, 7, re, im);
  EXPECT_EQ(re, 40);
}

}  // namespace
}  // namespace qv
