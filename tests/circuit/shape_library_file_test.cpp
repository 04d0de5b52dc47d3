// The shape library file: a library written and read back is the same library; the
// exchange versions 10 and 11 store what those versions know (short names, references in
// their old form, no animated displays); older files (version 9, the headerless versions
// 7 and 8) read into today's primitives; damaged and foreign files give their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/shape_primitives.h"
#include "core/binary_file.h"
#include "core/file_base.h"
#include "core/key_writers.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A text primitive as the program stores it: box, font, face name, text.
PrimitivePayload TextPayload(const std::string& text, const std::string& face) {
  PrimitivePayload p(kTextHeaderSize + text.size() + 3, 0);
  WriteRect(p, 0, {2, 3, 30, 12});
  WriteInt16(p, 16, -9);
  p[20] = 1;  // bold
  std::memcpy(p.data() + 22, face.data(), face.size());
  std::memcpy(p.data() + kTextHeaderSize, text.data(), text.size());
  return p;
}

ShapeRecord MakeShape(const std::string& name, std::vector<PackedPrimitive> primitives, GridRect bounds) {
  ShapeRecord shape;
  shape.name = name;
  shape.primitives = PackPrimitives(primitives);
  shape.bounds = bounds;
  return shape;
}

// One shape of every kind of payload.
std::vector<ShapeRecord> SampleShapes() {
  return {
      MakeShape("Box", {{kPrimRectangle, kPrimFilled, MakeRectPayload({0, 0, 16, 8})}}, {0, 0, 16, 8}),
      MakeShape("Everything",
                {{kPrimLine, 0, MakeRectPayload({0, 0, 32, 0})},
                 {kPrimArc, 0, MakeArcPayload({4, -4, 10, 4}, {10, 0}, {4, 0})},
                 {kPrimPolyClosed, kPrimFilled, MakePolygonPayload({{1, 1}, {5, 9}, {9, 1}})},
                 {kPrimPolyOpen, 0, MakePolygonPayload({{0, 0}, {3, 4}})},
                 {kPrimText, 0, TextPayload("Label", "Arial")},
                 {kPrimBlock, 0, MakeBlockPayload({8, 0, 40, 24}, {kMarkLine, kMarkInvClock}, {{0, 8}, {48, 8}})},
                 {kPrimIncludedShape, 0, MakeIncludePayload(40, 0, 3, "Box")},
                 {kPrimRelay, 0, MakeRectPayload({0, 24, 32, 56})},
                 {kPrimDiamond, 0, MakeRectPayload({0, 0, 8, 8})}},
                {0, -4, 48, 56}),
      MakeShape("Empty", {}, {0, 0, 1, 1}),
  };
}

class ShapeLibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  // A library of the sample shapes at `name` in the test folder, written in `version`.
  ShapeLibraryFile Written(const std::string& name, int version, std::vector<ShapeRecord> shapes = SampleShapes()) {
    ShapeLibraryFile library;
    library.stamp.path = (home.path() / name).string();
    library.stamp.writable = 1;
    for (ShapeRecord& s : shapes) library.shapes.push_back(std::move(s));
    EXPECT_EQ(WriteShapeLibraryFile(library, version), kMsgOk);
    return library;
  }
  ShapeLibraryFile Read(const std::string& name, MessageId expected = kMsgOk) {
    ShapeLibraryFile library;
    EXPECT_EQ(ReadShapeLibraryFile(library, (home.path() / name).string(), false), expected);
    return library;
  }
  static const ShapeRecord* Find(ShapeLibraryFile& library, const std::string& name) {
    return FindShapeInLibrary(library, name);
  }
  static std::vector<PackedPrimitive> Items(const ShapeRecord& shape) {
    auto items = UnpackPrimitives(shape.primitives);
    EXPECT_TRUE(items.has_value()) << shape.name;
    return items.value_or(std::vector<PackedPrimitive>{});
  }

  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(ShapeLibraryFileTest, ALibraryWrittenInTheCurrentVersionReadsBackTheSame) {
  const ShapeLibraryFile written = Written("round.shp", kShapeLibraryVersion);
  ShapeLibraryFile read = Read("round.shp");
  EXPECT_EQ(read.version, 13);
  ASSERT_EQ(read.shapes.size(), written.shapes.size());
  auto w = written.shapes.begin();
  for (const ShapeRecord& r : read.shapes) {
    SCOPED_TRACE(w->name);
    EXPECT_EQ(r.name, w->name);
    EXPECT_EQ(r.bounds, w->bounds);
    EXPECT_EQ(r.primitives, w->primitives);
    ++w;
  }
  // Written again, the file is the same byte for byte.
  read.stamp.writable = 1;
  read.stamp.path = (home.path() / "again.shp").string();
  ASSERT_EQ(WriteShapeLibraryFile(read, kShapeLibraryVersion), kMsgOk);
  EXPECT_EQ(test::ReadBytes(home.path() / "again.shp"), test::ReadBytes(home.path() / "round.shp"));
}

TEST_F(ShapeLibraryFileTest, TheFileHasTheHeaderCountAndRecordsOfItsLayout) {
  Written("layout.shp", 13, {MakeShape("Ab", {{kPrimLine, 0, MakeRectPayload({1, 2, 3, 4})}}, {1, 2, 3, 4})});
  const std::string bytes = test::ReadBytes(home.path() / "layout.shp");
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  ASSERT_EQ(bytes.size(), 24u + 4 + (2 + 2) + 16 + 4 + (2 + 8 + 16));
  EXPECT_EQ(bytes.substr(0, 4), std::string("SHP\0", 4));
  EXPECT_EQ(LoadInt32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4), 13);
  EXPECT_EQ(LoadInt32(reinterpret_cast<const unsigned char*>(bytes.data()) + 24), 1);  // shapes
  EXPECT_EQ(at(28), 2);  // the name's length, then its letters
  EXPECT_EQ(bytes.substr(30, 2), "Ab");
  EXPECT_EQ(LoadInt32(reinterpret_cast<const unsigned char*>(bytes.data()) + 32), 1);   // left
  EXPECT_EQ(LoadInt32(reinterpret_cast<const unsigned char*>(bytes.data()) + 44), 4);   // bottom
  EXPECT_EQ(LoadInt32(reinterpret_cast<const unsigned char*>(bytes.data()) + 48), 26);  // block length
}

TEST_F(ShapeLibraryFileTest, VersionTenKeepsSixteenCharactersAndOldReferences) {
  std::vector<ShapeRecord> shapes = {
      MakeShape("ExactlySixteen16", {{kPrimLine, 0, MakeRectPayload({0, 0, 8, 0})}}, {0, 0, 8, 1}),
      MakeShape("A name longer than sixteen", {{kPrimLine, 0, MakeRectPayload({0, 0, 8, 0})}}, {0, 0, 8, 1}),
      MakeShape("Holder",
                {{kPrimIncludedShape, 0, MakeIncludePayload(8, 16, 5, "ExactlySixteen16")},
                 {kPrimRelay, 0, MakeRectPayload({0, 0, 32, 32})}},
                {0, 0, 40, 40}),
  };
  const ShapeLibraryFile written = Written("v10.shp", 10, shapes);
  // The library in memory keeps its relay.
  EXPECT_EQ(Items(written.shapes.back())[1].code, kPrimRelay);
  ShapeLibraryFile read = Read("v10.shp");
  EXPECT_EQ(read.version, 10);
  ASSERT_EQ(read.shapes.size(), 3u);
  auto s = read.shapes.begin();
  EXPECT_EQ(s->name, "ExactlySixteen16");
  EXPECT_EQ((++s)->name, "A name longer th");
  const std::vector<PackedPrimitive> items = Items(*++s);
  ASSERT_EQ(items.size(), 2u);
  // The reference came back as an include record: position, orientation and name kept.
  EXPECT_EQ(items[0].code, kPrimIncludedShape);
  EXPECT_EQ(items[0].payload, MakeIncludePayload(8, 16, 5, "ExactlySixteen16"));
  // Version 10 knows no relay display: a rectangle of the same corners stands for it.
  EXPECT_EQ(items[1].code, kPrimRectangle);
  EXPECT_EQ(ReadRect(items[1].payload, 0), (GridRect{0, 0, 32, 32}));
}

TEST_F(ShapeLibraryFileTest, VersionElevenKeepsLongNamesAndIncludeRecords) {
  Written("v11.shp", 11);
  ShapeLibraryFile read = Read("v11.shp");
  EXPECT_EQ(read.version, 11);
  const ShapeRecord* everything = Find(read, "Everything");
  ASSERT_NE(everything, nullptr);
  const std::vector<PackedPrimitive> items = Items(*everything);
  const std::vector<PackedPrimitive> original = Items(SampleShapes()[1]);
  ASSERT_EQ(items.size(), original.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    // Everything comes back as it was but the relay, stored as a rectangle.
    EXPECT_EQ(items[i].code, original[i].code == kPrimRelay ? kPrimRectangle : original[i].code);
    EXPECT_EQ(items[i].payload, original[i].payload);
  }
}

// A version 9 file as an older program wrote it: a text without the face name field and
// a reference to another shape under any code of 0 or more, in the 32-byte form.
TEST_F(ShapeLibraryFileTest, VersionNineTextsGetAFaceNameAndReferencesBecomeIncludes) {
  FontFaceTable() = {"Courier New"};
  BinaryFile file;
  ASSERT_EQ(file.OpenWrite((home.path() / "v9.shp").string()), kMsgOk);
  file.WriteHeader("SHP", 9);
  file.WriteInt32(1);
  char name[16] = "Old";
  file.Write(name, 16);
  for (int v : {0, 0, 40, 20}) file.WriteInt32(v);
  std::vector<std::uint8_t> block;
  PrimitivePayload oldText(22 + 3, 0);
  WriteRect(oldText, 0, {1, 2, 30, 12});
  WriteInt16(oldText, 16, -8);
  std::memcpy(oldText.data() + 22, "Hi", 2);
  PrimitivePayload reference(32, 0);
  WriteInt32(reference, 0, 8);
  WriteInt32(reference, 4, 4);
  WriteInt16(reference, 8, 2);
  std::memcpy(reference.data() + 10, "Other", 5);
  std::vector<PackedPrimitive> raw = {{kPrimText, 0, oldText}, {7, 0, reference}};
  block.push_back(2);
  block.push_back(0);
  for (const PackedPrimitive& p : raw) {
    unsigned char header[8];
    StoreInt16(header, static_cast<std::int16_t>(p.code));
    StoreInt16(header + 2, 0);
    StoreInt32(header + 4, static_cast<std::int32_t>(p.payload.size()));
    block.insert(block.end(), header, header + 8);
    block.insert(block.end(), p.payload.begin(), p.payload.end());
  }
  file.WriteInt32(static_cast<std::int32_t>(block.size()));
  file.Write(block.data(), block.size());
  ASSERT_EQ(file.Close(), kMsgOk);

  ShapeLibraryFile read = Read("v9.shp");
  ASSERT_EQ(read.shapes.size(), 1u);
  const std::vector<PackedPrimitive> items = Items(read.shapes.front());
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].code, kPrimText);
  ASSERT_GE(items[0].payload.size(), kTextHeaderSize + 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(items[0].payload.data() + 22), "Courier New");
  EXPECT_STREQ(reinterpret_cast<const char*>(items[0].payload.data() + kTextHeaderSize), "Hi");
  EXPECT_EQ(ReadInt16(items[0].payload, 16), -8);
  EXPECT_EQ(items[1].code, kPrimIncludedShape);
  EXPECT_EQ(items[1].payload, MakeIncludePayload(8, 4, 2, "Other"));
}

// The headerless version 8 (".qv5"): shapes known by number; a reference is an item whose
// code is that number; a shape numbered outside the table is dropped.
TEST_F(ShapeLibraryFileTest, AnOldFileReadsWithReferencesByNumber) {
  BinaryFile file;
  const fs::path path = home.path() / "shape1.qv5";
  ASSERT_EQ(file.OpenWrite(path.string()), kMsgOk);
  file.WriteInt16(8);
  file.WriteInt16(3);  // shapes
  file.WriteInt16(3);  // table entries
  const auto record = [&](int number, const char* name, const std::vector<std::uint8_t>& block) {
    file.WriteInt16(static_cast<std::int16_t>(number));
    char field[16] = {};
    std::strncpy(field, name, 16);
    file.Write(field, 16);
    for (int v : {0, 0, 16, 16}) file.WriteInt32(v);
    file.WriteInt32(static_cast<std::int32_t>(block.size()));
    file.Write(block.data(), block.size());
  };
  record(1, "Square", PackPrimitives({{kPrimRectangle, 0, MakeRectPayload({0, 0, 16, 16})}}));
  record(0, "Dropped", PackPrimitives({{kPrimLine, 0, MakeRectPayload({0, 0, 16, 16})}}));
  // Shape 2 refers to shape 1 and to the dropped number 0.
  std::vector<std::uint8_t> block = {2, 0};
  for (int code : {1, 0}) {
    unsigned char header[8 + 12] = {};
    StoreInt16(header, static_cast<std::int16_t>(code));
    StoreInt32(header + 4, 12);
    StoreInt32(header + 8, 4);   // x
    StoreInt32(header + 12, 6);  // y
    StoreInt16(header + 16, 1);  // orientation
    block.insert(block.end(), header, header + sizeof header);
  }
  record(2, "Pair", block);
  ASSERT_EQ(file.Close(), kMsgOk);

  ShapeLibraryFile read = Read("shape1.qv5");
  EXPECT_EQ(read.version, 8);
  ASSERT_EQ(read.shapes.size(), 2u);
  EXPECT_EQ(read.shapes.front().name, "Square");
  ASSERT_EQ(read.indexTable.size(), 3u);
  EXPECT_EQ(read.indexTable[1], &read.shapes.front());
  EXPECT_EQ(read.indexTable[2], &read.shapes.back());
  const std::vector<PackedPrimitive> items = Items(read.shapes.back());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].payload, MakeIncludePayload(4, 6, 1, "Square"));
  EXPECT_EQ(items[1].payload, MakeIncludePayload(4, 6, 1, ""));
}

TEST_F(ShapeLibraryFileTest, ForeignDamagedAndMissingFilesGiveTheirMessages) {
  Written("good.shp", 13);
  const std::string good = test::ReadBytes(home.path() / "good.shp");
  std::string otherKind = good;
  otherKind[0] = 'C';
  otherKind[1] = 'M';
  otherKind[2] = 'P';
  std::string version8 = good;
  version8[4] = 8;
  std::string longBlock = good;
  // The first shape's block length, beyond the end of the file.
  const std::size_t lengthAt = 24 + 4 + 2 + 3 + 16;
  StoreInt32(reinterpret_cast<unsigned char*>(longBlock.data()) + lengthAt, 100000);
  std::string badItem = good;
  // The first item of the first block claims more bytes than the block holds.
  StoreInt32(reinterpret_cast<unsigned char*>(badItem.data()) + lengthAt + 4 + 2 + 4, 5000);
  struct Case {
    const char* label;
    std::string bytes;
    MessageId expected;
  };
  const Case cases[] = {
      {"another kind of file", otherKind, kMsgNotRecognizedFormat},
      {"a version no program wrote", version8, kMsgCantReadVersion},
      {"cut inside the header", good.substr(0, 10), kMsgNotRecognizedFormat},
      {"cut inside a record", good.substr(0, good.size() / 2), kMsgBadFileFormat},
      {"a block longer than the file", longBlock, kMsgBadFileFormat},
      {"an item longer than its block", badItem, kMsgBadFileFormat},
      {"a count of shapes beyond the file", good.substr(0, 24) + std::string("\xff\xff\x00\x00", 4), kMsgBadFileFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::WriteBytes(home.path() / "bad.shp", c.bytes);
    ShapeLibraryFile library;
    EXPECT_EQ(ReadShapeLibraryFile(library, (home.path() / "bad.shp").string(), false), c.expected);
  }
  // Reported: the message is shown once and the caller gets the silent 15055.
  ui.messages.clear();
  test::WriteBytes(home.path() / "bad.shp", otherKind);
  ShapeLibraryFile library;
  EXPECT_EQ(ReadShapeLibraryFile(library, (home.path() / "bad.shp").string(), true), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgNotRecognizedFormat);
  // A file that is not there: the open failure itself, for the caller to report.
  EXPECT_NE(ReadShapeLibraryFile(library, (home.path() / "none.shp").string(), false), kMsgOk);
  EXPECT_TRUE(library.shapes.empty());
}

TEST_F(ShapeLibraryFileTest, AReadOnlyLibraryOrARefusedOverwriteWritesNothing) {
  ShapeLibraryFile library = Written("kept.shp", 13);
  const std::string before = test::ReadBytes(home.path() / "kept.shp");
  library.shapes.pop_back();
  library.stamp.writable = 0;
  EXPECT_EQ(WriteShapeLibraryFile(library, 13), kMsgOk);
  EXPECT_EQ(test::ReadBytes(home.path() / "kept.shp"), before);
  // Changed on disk by someone else since it was written: the user says No.
  library.stamp.writable = 1;
  library.stamp.modified -= 100;
  ui.buttonsToPress = {kButtonNo};
  EXPECT_EQ(WriteShapeLibraryFile(library, 13), kMsgOk);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgFileChangedOnDisk);
  EXPECT_EQ(test::ReadBytes(home.path() / "kept.shp"), before);
}

// Start-up loading: the registered libraries in order, a library that cannot be read
// removed with its message; with none left the program's own library.
TEST_F(ShapeLibraryFileTest, StartUpLoadsTheRegisteredLibrariesAndDropsTheBadOnes) {
  Written("first.shp", 13, {MakeShape("Same", {{kPrimLine, 0, MakeRectPayload({0, 0, 1, 1})}}, {0, 0, 1, 1})});
  Written("second.shp", 13,
          {MakeShape("Same", {{kPrimLine, 0, MakeRectPayload({0, 0, 2, 2})}}, {0, 0, 2, 2}),
           MakeShape("Only second", {{kPrimLine, 0, MakeRectPayload({0, 0, 3, 3})}}, {0, 0, 3, 3})});
  test::WriteBytes(home.path() / "broken.shp", "not a shape library");
  for (const char* name : {"first.shp", "broken.shp", "second.shp"}) AddShapeLibrary((home.path() / name).string());
  ui.messages.clear();
  EXPECT_EQ(LoadShapeLibraries(), kMsgOk);
  const auto& libraries = ShapeLibraries().g_shapeLibraries;
  ASSERT_EQ(libraries.size(), 2u);
  EXPECT_EQ(fs::path(libraries[1].stamp.path).filename(), "second.shp");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgNotRecognizedFormat);
  // The first library in load order wins a name both have.
  ASSERT_NE(FindShapeByName("SAME"), nullptr);
  EXPECT_EQ(FindShapeByName("same")->bounds, (GridRect{0, 0, 1, 1}));
  EXPECT_NE(FindShapeByName("only second"), nullptr);

  // Nothing registered: the program's own Standard.shp; here there is none.
  ShapeLibraries().g_shapeLibraries.clear();
  SetProgramDirectory(home.path().string());
  ui.messages.clear();
  EXPECT_EQ(LoadShapeLibraries(), kMsgAlreadyReported);
  EXPECT_TRUE(ShapeLibraries().g_shapeLibraries.empty());
  EXPECT_EQ(ui.messages.size(), 1u);
  Written("Standard.shp", 13);
  EXPECT_EQ(LoadShapeLibraries(), kMsgOk);
  ASSERT_EQ(ShapeLibraries().g_shapeLibraries.size(), 1u);
  EXPECT_NE(FindShapeByName("Everything"), nullptr);
}

// A library read from an older version must be saved under a new name to stay loaded.
TEST_F(ShapeLibraryFileTest, AnOldVersionIsKeptOnlyWhenSavedUnderANewName) {
  Written("old.shp", 11);
  const std::string saved = (home.path() / "new.shp").string();
  struct Case {
    int button;
    std::string answer;
    bool kept;
  };
  for (const Case& c : {Case{kButtonCancel, "", false}, Case{kButtonOk, "", false}, Case{kButtonOk, saved, true}}) {
    SCOPED_TRACE(c.button);
    ShapeLibraries().g_shapeLibraries.clear();
    static std::string g_answer;
    g_answer = c.answer;
    LibraryFileHooks().promptSaveFileName = [](const std::string&, int, const char*) { return g_answer; };
    AddShapeLibrary((home.path() / "old.shp").string());
    ui.buttonsToPress = {c.button};
    EXPECT_EQ(LoadShapeLibrary(0), c.kept ? kMsgOk : kMsgAlreadyReported);
    EXPECT_EQ(ShapeLibraries().g_shapeLibraries.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_EQ(ShapeLibraries().g_shapeLibraries[0].stamp.path, saved);
    ShapeLibraryFile again = Read("new.shp");
    EXPECT_EQ(again.version, 13);
    EXPECT_EQ(again.shapes.size(), 3u);
  }
  LibraryFileHooks().promptSaveFileName = nullptr;
}

}  // namespace
}  // namespace qv
