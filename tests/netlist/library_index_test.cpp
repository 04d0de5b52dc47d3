// Library index files: what is indexed (and what is not), the index layout read back
// with every length checked, the rebuild when a library changes, and where an index goes
// when the library's folder cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/paths.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_library_doc.h"
#include "netlist/statements/library_index.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

int KindCount(const LibraryIndex& index, std::uint8_t kind) {
  int n = 0;
  for (const LibraryIndexRecord& r : index.records) n += r.kind == kind;
  return n;
}

class LibraryIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetLibraryIndexes(); }
  void TearDown() override {
    ForgetLibraryIndexes();
    SetFolderWritableTest(nullptr);
  }
  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(LibraryIndexTest, IndexesTopLevelDefinitionsAndNestedLibraries) {
  WriteFile(home.path() / "inner.lib", ".MODEL RX RES (R=2)\n");
  WriteFile(home.path() / "main.lib",
            "* main\n.MODEL DA D (IS=1e-14)\n.SUBCKT OUTER A B\n.MODEL HIDDEN D\n.SUBCKT INNER C\n.ENDS\n.ENDS\n"
            ".PARAM K=2\n.LIB inner.lib\n.MODEL NCH.2 NMOS (LEVEL=8 LMIN=1u LMAX=2u\n+ WMIN=1u WMAX=10u)\n");
  MessageId error = kMsgOk;
  const LibraryIndex* index = LoadLibraryIndex((home.path() / "main.lib").string(), error);
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->files.size(), 2u);
  EXPECT_EQ(KindCount(*index, kIndexSubckt), 1);   // INNER stands inside OUTER
  EXPECT_EQ(KindCount(*index, kIndexModel), 3);    // DA, NCH.2, RX; HIDDEN is inside OUTER
  EXPECT_EQ(KindCount(*index, kIndexParameter), 1);
  ASSERT_EQ(index->byName.count("OUTER"), 1u);
  EXPECT_EQ(index->records[static_cast<std::size_t>(index->byName.at("OUTER")[0])].line, 2);
  const LibraryIndexRecord& binned = index->records[static_cast<std::size_t>(index->byName.at("NCH.2")[0])];
  EXPECT_EQ(binned.bin, 1);
  EXPECT_EQ(binned.level, 8);
  EXPECT_DOUBLE_EQ(binned.wmax, 10e-6);
  EXPECT_TRUE(fs::exists(home.path() / "main_lib.INX"));
}

TEST_F(LibraryIndexTest, ReadsBackWhatItWritesAndRefusesEveryTruncation) {
  WriteFile(home.path() / "a.lib", ".MODEL RX RES (R=2)\n.SUBCKT S A\n.ENDS\n.MODEL NCH.1 NMOS (LEVEL=49 LMIN=1 LMAX=2 WMIN=3 WMAX=4)\n");
  LibraryIndex index;
  ASSERT_EQ(GenerateLibraryIndex((home.path() / "a.lib").string(), index), kMsgOk);
  const std::string bytes = SerializeLibraryIndex(index);
  LibraryIndex back;
  ASSERT_TRUE(ParseLibraryIndex(bytes, back));
  EXPECT_EQ(SerializeLibraryIndex(back), bytes);
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ParseLibraryIndex(bytes.substr(0, n), back)) << n;
  // An interrupted index (-1) and one of another layout (7) are not taken.
  for (char version : {'\xFF', '\x07'}) {
    std::string other = bytes;
    other[0] = version;
    other[1] = version == '\xFF' ? '\xFF' : '\0';
    EXPECT_FALSE(ParseLibraryIndex(other, back));
  }
  // A name length beyond the bytes that follow.
  std::string longName = bytes;
  longName[11] = '\x7F';
  EXPECT_FALSE(ParseLibraryIndex(longName, back));
}

// A text library that names a binary library: the binary one's file record is kind 3 and
// its models carry their own type codes (a BSIM3 sub-type with its bin limits) and no
// position; the index reads back byte for byte and refuses every truncation.
TEST_F(LibraryIndexTest, BinaryLibrariesAreIndexedWithoutPositions) {
  CLBRDoc parts;
  LibraryModel* d = parts.AddModel(kModelDiode);
  d->name = "d1n4148";
  LibraryModel* m = parts.AddModel(kModelBsim3N);
  m->name = "NCH.3";
  for (double& v : m->values) v = NotGivenValue;
  m->values[0] = 49;
  int limits[4];
  ASSERT_EQ(GetBinLimitIndices(kModelBsim3N, limits), 1);
  for (int i = 0; i < 4; ++i) m->values[limits[i]] = 1e-6 * (i + 1);
  ASSERT_EQ(parts.WriteLibraryFile((home.path() / "parts.lbr").string()), kMsgOk);
  WriteFile(home.path() / "main.lib", ".MODEL RX RES (R=2)\n.LIB parts.lbr\n");
  LibraryIndex index;
  ASSERT_EQ(GenerateLibraryIndex((home.path() / "main.lib").string(), index), kMsgOk);
  ASSERT_EQ(index.files.size(), 2u);
  EXPECT_EQ(index.files[1].kind, kIndexBinaryLibrary);
  const LibraryIndexRecord& binned = index.records[static_cast<std::size_t>(index.byName.at("NCH.3")[0])];
  EXPECT_EQ(binned.type, kModelBsim3N);
  EXPECT_EQ(binned.bin, 1);
  EXPECT_EQ(binned.level, 49);
  EXPECT_DOUBLE_EQ(binned.wmax, 4e-6);
  EXPECT_EQ(index.byName.count("D1N4148"), 1u);
  const std::string bytes = SerializeLibraryIndex(index);
  LibraryIndex back;
  ASSERT_TRUE(ParseLibraryIndex(bytes, back));
  EXPECT_EQ(SerializeLibraryIndex(back), bytes);
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ParseLibraryIndex(bytes.substr(0, n), back)) << n;
}

TEST_F(LibraryIndexTest, ALibraryThatChangesIsIndexedAgain) {
  const fs::path library = home.path() / "b.lib";
  WriteFile(library, ".MODEL RX RES (R=2)\n");
  // Written well before its index: the index file is trusted by the next run.
  fs::last_write_time(library, fs::last_write_time(library) - std::chrono::seconds(5));
  MessageId error = kMsgOk;
  ASSERT_NE(LoadLibraryIndex(library.string(), error), nullptr);
  const int builds = LibraryIndexBuildCount();
  ForgetLibraryIndexes();  // a new program run reads the index file
  ASSERT_NE(LoadLibraryIndex(library.string(), error), nullptr);
  EXPECT_EQ(LibraryIndexBuildCount(), builds);
  WriteFile(library, ".MODEL RX RES (R=2)\n.MODEL RY RES (R=3)\n");
  fs::last_write_time(library, fs::last_write_time(library) + std::chrono::seconds(5));
  const LibraryIndex* index = LoadLibraryIndex(library.string(), error);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(LibraryIndexBuildCount(), builds + 1);
  EXPECT_EQ(index->byName.count("RY"), 1u);
}

// A library written again within the second it was indexed, to the same size: its time
// and size say nothing, so its text decides. The model renamed (DB to DA) is found, by
// this program run and by the next one, which reads the index file.
TEST_F(LibraryIndexTest, ALibraryRewrittenInTheSameSecondToTheSameSizeIsIndexedAgain) {
  for (const bool newRun : {false, true}) {
    SCOPED_TRACE(newRun ? "a new run" : "the same run");
    ForgetLibraryIndexes();
    const fs::path library = home.path() / (newRun ? "d2.lib" : "d1.lib");
    WriteFile(library, ".MODEL DB D (IS=1e-14)\n");
    const auto written = fs::last_write_time(library);
    MessageId error = kMsgOk;
    const LibraryIndex* index = LoadLibraryIndex(library.string(), error);
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->byName.count("DB"), 1u);
    if (newRun) ForgetLibraryIndexes();
    WriteFile(library, ".MODEL DA D (IS=1e-14)\n");
    fs::last_write_time(library, written);  // the same time as before, to the nanosecond
    index = LoadLibraryIndex(library.string(), error);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->byName.count("DA"), 1u);
    EXPECT_EQ(index->byName.count("DB"), 0u);
    const std::shared_ptr<const std::string> text = LibraryText(library.string());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->substr(0, 10), ".MODEL DA ");
  }
}

TEST_F(LibraryIndexTest, AReadOnlyFolderKeepsItsIndexInTheUserFolder) {
  const fs::path folder = home.path() / "shipped";
  fs::create_directories(folder);
  WriteFile(folder / "c.lib", ".MODEL RX RES (R=2)\n");
  SetFolderWritableTest([&](const std::string& f) { return f != folder.string(); });
  const std::string path = IndexFilePath((folder / "c.lib").string());
  EXPECT_EQ(fs::path(path).parent_path(), home.path() / "inx");
  MessageId error = kMsgOk;
  ASSERT_NE(LoadLibraryIndex((folder / "c.lib").string(), error), nullptr);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(folder / "c_lib.INX"));
}

// The program's own folder is never written, even where the file system would allow it
// (a developer's build, an administrator's run): an index of a shipped library lives in
// the user folder.
TEST_F(LibraryIndexTest, AShippedLibraryKeepsItsIndexInTheUserFolderEvenWhenItsFolderIsWritable) {
  // Beside the user folder, not in it: a program folder inside the user's is a portable
  // copy, the user's to write.
  const fs::path program = home.path().parent_path() / (home.path().filename().string() + "-program");
  fs::create_directories(program / "library");
  WriteFile(program / "library" / "NOM.LIB", ".MODEL RX RES (R=2)\n");
  SetProgramDirectory(program.string());
  SetFolderWritableTest([](const std::string&) { return true; });
  const std::string path = IndexFilePath((program / "library" / "NOM.LIB").string());
  EXPECT_EQ(fs::path(path).parent_path(), home.path() / "inx");
  MessageId error = kMsgOk;
  ASSERT_NE(LoadLibraryIndex((program / "library" / "NOM.LIB").string(), error), nullptr);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(program / "library" / "NOM_LIB.INX"));
  // A library of the user's own beside it in a writable folder keeps its index beside it.
  WriteFile(home.path() / "mine.lib", ".MODEL RY RES (R=3)\n");
  EXPECT_EQ(IndexFilePath((home.path() / "mine.lib").string()), (home.path() / "mine_lib.INX").string());
  FreeProgramDirectories();
  fs::remove_all(program);
}

}  // namespace
}  // namespace qv
