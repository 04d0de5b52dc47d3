// Truncated, empty and random keyed and binary files: every reader ends with a message id
// (or plain success for what it can read), never a crash or a hang.
#include <gtest/gtest.h>

#include <random>

#include "core/binary_file.h"
#include "core/history_list.h"
#include "core/key_writers.h"
#include "core/report_message.h"
#include "core/serialize_stream.h"
#include "core/settings_table.h"
#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

struct ReaderResults {
  MessageId binary = kMsgOk;
  MessageId marker = kMsgOk;
};

// Runs every reader over one file. Each loop is bounded: a reader that stops making
// progress would exceed its bound and fail the test instead of hanging.
ReaderResults RunAllReaders(const std::string& path) {
  ReaderResults results;
  const long long size = static_cast<long long>(std::filesystem::file_size(path));
  const long long bound = size + 4;

  KeyedFile keyed;
  EXPECT_EQ(keyed.OpenRead(path), kMsgOk);
  char line[400];
  long long steps = 0;
  do {
    if (keyed.ReadDataLine(line, sizeof line)) break;
  } while (line[0] && ++steps < bound);
  EXPECT_LT(steps, bound) << path;
  keyed.Close();

  // Settings sections and history lists, section by section.
  SectionFile sections;
  EXPECT_EQ(sections.OpenRead(path), kMsgOk);
  int number = 0, flag = 0;
  std::uint8_t count = 1;
  std::string text;
  FontSpec font;
  CurveStyle curve;
  SettingsItem table[] = {{"Number", 0, &number, kSetInt},   {"Flag", 0, &flag, kSetOnOff},
                          {"Count", 0, &count, kSetCount},   {"Text", 0, &text, kSetText},
                          {"Font", 0, &font, kSetFont},      {"Curve", 0, &curve, kSetCurveStyle}};
  HistoryList history;
  history.Init(10, "File", "Mark", false);
  steps = 0;
  while (++steps < bound) {
    sections.SerializeSettingsSection(nullptr, table, 6);
    if (sections.error || sections.currentLine.empty()) break;
    history.Serialize(sections, false);
    if (sections.error || sections.sectionLine.empty()) break;
  }
  EXPECT_LT(steps, bound) << path;
  EXPECT_LE(history.count, kHistoryMaxSlots);
  sections.Close();

  // A serialized record.
  KeyedFile stream;
  EXPECT_EQ(stream.OpenRead(path), kMsgOk);
  results.marker = stream.SerializeMarker("Header");
  int a = 0;
  double d = 0;
  std::string longText;
  for (int i = 0; i < 8; ++i) {
    stream.SerializeInt(a, 0);
    stream.SerializeDouble(d, kSerializeLineEnd);
    stream.SerializeLongText(longText);
  }
  stream.Close();

  // Binary records: header, then strings and integers until the first failure.
  BinaryFile binary;
  EXPECT_EQ(binary.OpenRead(path), kMsgOk);
  std::int32_t version = 0;
  binary.ReadHeader("CMP", &version);
  steps = 0;
  char buffer[64];
  while (!binary.error && ++steps < bound) {
    binary.ReadStringHandle(text);
    binary.ReadShortString(buffer, sizeof buffer);
    binary.ReadInt32();
  }
  EXPECT_LT(steps, bound) << path;
  EXPECT_NE(binary.error, kMsgOk) << path;  // every file ends, so the loop ends in a failure
  results.binary = binary.error;
  binary.Close();

  // The whole file as an in-memory source.
  KeyedFile whole;
  whole.LoadWholeFile(path);
  steps = 0;
  do {
    if (whole.ReadDataLine(line, sizeof line)) break;
  } while (line[0] && ++steps < bound);
  EXPECT_LT(steps, bound) << path;
  whole.FreeSource();
  whole.Close();
  return results;
}

class BadFileInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  test::TempHome home;
};

TEST_F(BadFileInputTest, StoredCorpusGivesMessageIds) {
  struct Case {
    const char* name;
    MessageId binary;
  } cases[] = {
      {"empty.dat", kMsgNotRecognizedFormat},
      {"truncated_header.cmp", kMsgNotRecognizedFormat},
      {"negative_string_length.cmp", kMsgBadFileFormat},
      {"string_past_end.cmp", kMsgBadFileFormat},
      {"other_product.cmp", kMsgNotRecognizedFormat},
      {"header_cut_in_version.cir", kMsgNotRecognizedFormat},
      {"long_line_no_end.cir", kMsgNotRecognizedFormat},
      {"nul_and_fe_bytes.cir", kMsgNotRecognizedFormat},
      {"cr_only_line_ends.cir", kMsgNotRecognizedFormat},
      {"section_without_end.cir", kMsgNotRecognizedFormat},
      {"bad_marker.txt", kMsgNotRecognizedFormat},
  };
  test::RecordingUi ui;
  for (const Case& c : cases) {
    std::string path = (test::TestDataDir() / "core" / "bad" / c.name).string();
    ReaderResults results = RunAllReaders(path);
    EXPECT_EQ(results.binary, c.binary) << c.name;
    EXPECT_EQ(results.marker, kMsgBadFileFormat) << c.name;
    // The id reaches the user as a message with a text.
    std::size_t before = ui.messages.size();
    ReportMessage("E", results.binary);
    ASSERT_EQ(ui.messages.size(), before + 1);
    EXPECT_FALSE(ui.messages.back().text.empty());
  }
}

TEST_F(BadFileInputTest, RandomBytesNeverCrashOrHang) {
  std::mt19937 random(20261214);  // fixed seed: the same files on every run
  const std::string keyedStart = "FileType=CIR\r\nVersion=8.10\r\nProgram=Quasivolt\r\n[Section]\r\nFile1=";
  std::string binaryStart(24, '\0');
  binaryStart.replace(0, 3, "CMP");
  binaryStart.replace(8, 9, "Quasivolt");
  const std::string path = (home.path() / "random.bin").string();
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    switch (round % 3) {
      case 0: break;
      case 1: bytes = random() % 2 ? keyedStart : keyedStart.substr(0, random() % keyedStart.size()); break;
      case 2: bytes = binaryStart.substr(0, random() % (binaryStart.size() + 1)); break;
    }
    std::size_t extra = random() % 400;
    for (std::size_t i = 0; i < extra; ++i) {
      // Bias towards the bytes that steer the readers: line ends, separators, 0xFE.
      static const char kSpecial[] = "\r\n,=[];\"\xFE\x00 ";
      bytes += (random() % 4 == 0) ? kSpecial[random() % (sizeof kSpecial - 1)]
                                   : static_cast<char>(random() & 0xFF);
    }
    test::WriteBytes(path, bytes);
    ReaderResults results = RunAllReaders(path);
    EXPECT_NE(results.binary, kMsgOk);
  }
}

}  // namespace
}  // namespace qv
