// Loading and saving the component libraries: the headless old formats 13 and 14 with
// their numbered shapes in a companion shape library, the start-up load of every library,
// saving only what changed, and writing a copy for exchange.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "core/file_base.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kResistor = 2;

// Little-endian bytes laid out field by field, as the old formats store them.
struct Bytes {
  // The calls return the object itself, so a chain of them reads in the order of the bytes in the
  // file.
  std::string data;
  // Keeps the low 16 bits, low byte first: -1 becomes FF FF and 0x0800 becomes 00 08.
  Bytes& I16(int v) {
    data += static_cast<char>(v & 0xFF);
    data += static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  Bytes& I32(long v) {
    for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  // A 16-bit length and then the bare bytes, with no terminator. The text may therefore contain
  // zero bytes, which the macro's pin texts rely on.
  Bytes& Str(const std::string& s) {
    I16(static_cast<int>(s.size()));
    data += s;
    return *this;
  }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // can be read back at once.
  void SaveAs(const fs::path& path) const { std::ofstream(path, std::ios::binary) << data; }
};

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One component record of an old-format file: shape number, type, two pins.
void OldRecord(Bytes& b, int shapeIndex, int type, const std::string& name, const std::vector<std::string>& pinTexts) {
  // The order of the calls is the layout of the record, so a field moved here shifts everything
  // the reader finds after it.
  b.I16(shapeIndex).I16(type).I16(0x0800).I16(3).I16(0).I16(0).Str("memo of " + name);
  b.I16(1).I16(2).I16(3).I16(4);  // label offsets
  b.I16(2).Str(name);
  // The values go pin by pin, x before y: the third one, 40, comes back as the x of the second
  // pin.
  b.I16(0).I16(0).I16(40).I16(0);  // positions
  b.I16(0).I16(0).I16(0).I16(0);   // second positions
  // No count is written for these texts. A type whose pins are named by rule passes none, while
  // the macro must pass one for each of its two pins, or the next record would be read from the
  // wrong place.
  for (const std::string& text : pinTexts) b.Str(text);
}

// An old-format library: a root group with one child, the palette names, then a resistor
// (shape number 2), a macro with own pin texts (number 0, which names no shape) and a
// resistor of an unknown type.
Bytes OldLibrary(int version, int subVersion) {
  Bytes b;
  b.I16(version).I16(subVersion);
  // Each group is a name, an id and the number of its children, with the children following
  // directly: the root has id -1 and one child, and "Passive" has id 3 and none.
  b.Str("Component").I16(-1).I16(1).Str("Passive").I16(3).I16(0);
  b.I16(4).Str("skipped").Str("Analog").Str("2").Str("");  // palette names 0..3
  b.I16(3);
  OldRecord(b, 2, kResistor, "R", {});
  // The first letter of a pin text is the pin's kind, then comes the name, and a zero byte
  // separates the attached text. The length of 8 is given because the literal would otherwise end
  // at that zero, after "aVCC".
  OldRecord(b, 0, kTypeMacro, "AMP", {std::string("aIN"), std::string("aVCC\0VDD", 8)});
  // Shape number 1 exists, so it is the type 300 alone that makes the reader drop this record.
  OldRecord(b, 1, 300, "Bad", {});
  return b;
}

// The hooks below capture nothing, so they leave what they saw in these globals. SetUp empties all
// four, as they would otherwise carry over from one test to the next.
std::vector<std::pair<int, std::string>> g_paletteNames;
std::vector<std::string> g_prompts;  // the titles the save prompt was shown with ("" own)
std::vector<std::string> g_promptAnswers;
std::vector<std::string> g_shapeReads;

// Gives each test a fresh program state, with the program folder moved into the temporary home so
// that the default library is looked for there. The file prompt is replaced by a scripted one, and
// the messages collect in the recording UI.
class ComponentLibraryLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SetProgramDirectory((home.path() / "program").string());
    fs::create_directories(home.path() / "program");
    g_paletteNames.clear();
    g_prompts.clear();
    g_promptAnswers.clear();
    g_shapeReads.clear();
    LibraryFileHooks() = ComponentLibraryHooks{};
    LibraryFileHooks().setUserPaletteName = [](int n, const std::string& name) { g_paletteNames.emplace_back(n, name); };
    LibraryFileHooks().promptSaveFileName = [](const std::string&, int filter, const char* title) {
      EXPECT_EQ(filter, kComponentFileFilter);
      g_prompts.push_back(title ? title : "");
      // Answers are used up from the front. Once the list is empty the prompt returns an empty
      // name, which counts as cancelling, so a test without answers declines.
      if (g_promptAnswers.empty()) return std::string();
      std::string answer = g_promptAnswers.front();
      g_promptAnswers.erase(g_promptAnswers.begin());
      return answer;
    };
    // Three shapes numbered 1 to 3 in an old shape library held in memory.
    shapes.stamp.path = (home.path() / "SHAPE5.lib").string();
    for (const char* name : {"Box", "Resistor", "Diode"}) shapes.shapes.emplace_back().name = name;
    // Slot 0 stays empty so that a shape's number is also its index: number 2 finds "Resistor",
    // and number 0 finds nothing.
    shapes.indexTable.push_back(nullptr);
    for (ShapeRecord& shape : shapes.shapes) shapes.indexTable.push_back(&shape);
  }
  void TearDown() override {
    // The hooks and handlers are global as well, so they are taken out again to keep later tests
    // from calling them.
    LibraryFileHooks() = ComponentLibraryHooks{};
    SetShapeLibraryFileHandlers({});
    ResetAllState();
  }

  // A library entry for the path, as the settings register it.
  ComponentLibraryFile& Entry(const fs::path& path) {
    // This registers the path without reading the file, which may even be missing. Loading is a
    // separate step that takes the index of the entry.
    const int index = AddComponentLibraryEntry(path.string());
    return ComponentLibraries().g_componentLibraries.at(static_cast<std::size_t>(index));
  }
  std::vector<std::string> LoadedPaths() const {
    std::vector<std::string> paths;
    // Compares by file name, since the temporary folder differs from run to run.
    for (const auto& library : ComponentLibraries().g_componentLibraries) paths.push_back(GetFileName(library.stamp.path));
    return paths;
  }
  std::vector<MessageId> MessageIds() const {
    std::vector<MessageId> ids;
    for (const auto& m : ui.messages) ids.push_back(m.messageId);
    return ids;
  }

  test::TempHome home;
  test::RecordingUi ui;
  ShapeLibraryFile shapes;
};

struct OldFormatCase {
  int version;
  int subVersion;
  bool pinNamesShown;  // sub-versions below 9 had no pin-name display bit yet
};

class OldFormatTest : public ComponentLibraryLoadTest, public ::testing::WithParamInterface<OldFormatCase> {};

TEST_P(OldFormatTest, ReadsNumberedShapesPinTextsAndPaletteNames) {
  const fs::path path = home.path() / "comp5.lib";
  OldLibrary(GetParam().version, GetParam().subVersion).SaveAs(path);
  ComponentLibraryFile library;
  ComponentLibraryReadOptions options;
  // Handing over the shapes directly spares the reader the search for a companion file, which does
  // not exist on disk here.
  options.shapeLibrary = &shapes;
  options.takePaletteNames = true;
  ASSERT_EQ(ReadComponentLibrary(library, path.string(), options), kMsgOk);
  // The library keeps the version it was read with, which is how an old file can still be told
  // from a current one after loading.
  EXPECT_EQ(library.version, GetParam().version);
  ASSERT_EQ(library.definitions.size(), 2u);  // the unknown type is dropped
  const ComponentDefinition& r = library.definitions.front();
  EXPECT_EQ(r.name, "R");
  // The record stores the number 2, which the index table turns into the second shape. The name is
  // filled in from that shape, as the old record holds none.
  EXPECT_EQ(r.shape, shapes.indexTable[2]);
  EXPECT_EQ(r.shapeName, "Resistor");
  EXPECT_EQ(r.mask, 0x0800);  // a type named by rule never gains the pin-name bit
  EXPECT_EQ(r.memo, "memo of R");
  EXPECT_EQ(r.labelOffset[3], 4);
  EXPECT_EQ(r.pins.at(1).x, 40);
  // The old record has no place for a cost or an automatic rectangle, so both must come back as
  // zero.
  EXPECT_EQ(r.cost, 0);
  EXPECT_EQ(r.autoRect[2], 0);
  const ComponentDefinition& amp = library.definitions.back();
  // Number 0 names no shape: with no shape library loaded there is none to fall back on.
  EXPECT_EQ(amp.shape, nullptr);
  // The stored mask is 0x0800 in each case. Reading sub-version 8 adds the display bit, while 9
  // and 12 already know the bit, so its absence there is a setting to be kept.
  EXPECT_EQ((amp.mask & kMaskShowPinNames) != 0, GetParam().pinNamesShown);
  ASSERT_EQ(amp.pins.size(), 2u);
  EXPECT_EQ(amp.pins[0].name, "IN");
  EXPECT_EQ(amp.pins[1].name, "VCC");
  EXPECT_EQ(amp.pins[1].attachedText, "VDD");
  EXPECT_EQ(library.groupRoot->children.at(0)->name, "Passive");
  // Entry 0 is no user palette and a lone digit is a palette's default name.
  EXPECT_EQ(g_paletteNames, (std::vector<std::pair<int, std::string>>{{1, "Analog"}}));
}

// The cases cover both readable versions and both sides of the limit at sub-version 9.
INSTANTIATE_TEST_SUITE_P(Versions, OldFormatTest,
                         ::testing::Values(OldFormatCase{13, 8, true}, OldFormatCase{14, 9, false},
                                           OldFormatCase{14, 12, false}));

// The macro's number 0 matches no shape, so it gets the first shape of the first loaded library,
// here "Fallback". The resistor's number 2 is found in the given library and must not be affected.
TEST_F(ComponentLibraryLoadTest, UnknownShapeNumberTakesTheFirstLoadedShape) {
  ShapeLibraryFile& loaded = ShapeLibraries().g_shapeLibraries.emplace_back();
  loaded.shapes.emplace_back().name = "Fallback";
  const fs::path path = home.path() / "comp5.lib";
  OldLibrary(14, 9).SaveAs(path);
  ComponentLibraryFile library;
  ComponentLibraryReadOptions options;
  options.shapeLibrary = &shapes;
  ASSERT_EQ(ReadComponentLibrary(library, path.string(), options), kMsgOk);
  EXPECT_EQ(library.definitions.back().shapeName, "Fallback");
  EXPECT_EQ(library.definitions.front().shapeName, "Resistor");
}

TEST_F(ComponentLibraryLoadTest, OldFileFindsItsCompanionShapeLibrary) {
  // Static so that the handler below can reach the shapes without a capture.
  static ShapeLibraryFile* source = nullptr;
  source = &shapes;
  SetShapeLibraryFileHandlers({[](ShapeLibraryFile& library, const std::string& path, bool) {
                                 g_shapeReads.push_back(GetFileName(path));
                                 for (const ShapeRecord& s : source->shapes) library.shapes.push_back(s);
                                 // The index is rebuilt over the copies. Copying the source's
                                 // table instead would leave it pointing at the fixture's own
                                 // records.
                                 library.indexTable.assign(1, nullptr);
                                 for (ShapeRecord& s : library.shapes) library.indexTable.push_back(&s);
                                 return kMsgOk;
                               },
                               nullptr, nullptr});
  const fs::path path = home.path() / "comp5.lib";
  OldLibrary(13, 9).SaveAs(path);
  // The companion has to exist on disk to be found, but its content does not matter, because the
  // handler ignores it.
  std::ofstream(home.path() / "SHAPE5.lib") << "shapes";
  ComponentLibraryFile library;
  ASSERT_EQ(ReadComponentLibrary(library, path.string(), true), kMsgOk);
  EXPECT_EQ(g_shapeReads, std::vector<std::string>{"SHAPE5.lib"});
  ASSERT_EQ(ShapeLibraries().g_shapeLibraries.size(), 1u);
  // The definition must point into the globally loaded library and not at the fixture's shapes,
  // which the handler merely copied.
  EXPECT_EQ(library.definitions.front().shape, ShapeLibraries().g_shapeLibraries[0].indexTable[2]);
  // A second old library of the same companion uses the loaded shapes.
  ComponentLibraryFile again;
  ASSERT_EQ(ReadComponentLibrary(again, path.string(), true), kMsgOk);
  EXPECT_EQ(g_shapeReads.size(), 1u);
}

// An old record refers to its shape by number, so without the companion the load is given up. One
// message is shown, the definitions already in the library stay, and no shape library is added.
TEST_F(ComponentLibraryLoadTest, OldFileWithoutItsShapesFailsLoudly) {
  const fs::path path = home.path() / "comp5.lib";
  OldLibrary(13, 9).SaveAs(path);
  ComponentLibraryFile library;
  library.definitions.emplace_back().name = "kept";
  EXPECT_EQ(ReadComponentLibrary(library, path.string(), true), kMsgAlreadyReported);
  EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgFileNotFound});
  ASSERT_EQ(library.definitions.size(), 1u);
  EXPECT_TRUE(ShapeLibraries().g_shapeLibraries.empty());

  // A companion that cannot be read is not kept as an empty library.
  std::ofstream(home.path() / "SHAPE5.lib") << "shapes";
  // The handler just returns the code and shows nothing. The reader has to show it, which is why
  // the call still ends in kMsgAlreadyReported.
  SetShapeLibraryFileHandlers({[](ShapeLibraryFile&, const std::string&, bool) { return kMsgNotRecognizedFormat; },
                               nullptr, nullptr});
  ui.messages.clear();
  EXPECT_EQ(ReadComponentLibrary(library, path.string(), true), kMsgAlreadyReported);
  EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgNotRecognizedFormat});
  EXPECT_TRUE(ShapeLibraries().g_shapeLibraries.empty());
}

TEST_F(ComponentLibraryLoadTest, OldFileOfAnotherVersionIsRefused) {
  const fs::path path = home.path() / "comp5.lib";
  // 12 and 15 lie directly beside the readable 13 and 14. No companion shape file exists here
  // either, so the single message also shows that the version is checked before the shapes are
  // looked for.
  for (int version : {12, 15, 0}) {
    SCOPED_TRACE(version);
    ui.messages.clear();
    OldLibrary(version, 9).SaveAs(path);
    ComponentLibraryFile library;
    EXPECT_EQ(ReadComponentLibrary(library, path.string(), true), kMsgAlreadyReported);
    EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgCantReadVersion});
  }
}

TEST_F(ComponentLibraryLoadTest, CompanionShapeFileNames) {
  struct Case {
    const char* component;
    MessageId result;
    const char* shapes;
  };
  // A .cmp extension in any case becomes .shp; otherwise a leading "comp" becomes "SHAPE" and the
  // rest of the name stays. "Comp.cmp" fits both rules and the extension wins. "parts.lib" fits
  // neither, so the failure is reported and the output string is left alone.
  for (const Case& c : {Case{"/lib/Demo.CMP", kMsgOk, "/lib/Demo.shp"}, Case{"/lib/comp5.lib", kMsgOk, "/lib/SHAPE5.lib"},
                        Case{"/lib/Comp.cmp", kMsgOk, "/lib/Comp.shp"}, Case{"/lib/COMPx", kMsgOk, "/lib/SHAPEx"},
                        Case{"/lib/parts.lib", kMsgAlreadyReported, "unchanged"}}) {
    SCOPED_TRACE(c.component);
    std::string out = "unchanged";
    EXPECT_EQ(ShapeFileNameForComponentFile(out, c.component), c.result);
    EXPECT_EQ(out, c.shapes);
  }
}

TEST_F(ComponentLibraryLoadTest, LoadingAnOldFileSavesItUnderANewName) {
  // The handler adds an empty shape library, which is enough because this test does not look at
  // the shapes.
  SetShapeLibraryFileHandlers({nullptr, nullptr, [](const std::string&) {
                                 ShapeLibraries().g_shapeLibraries.emplace_back();
                                 return 0;
                               }});
  const fs::path old = home.path() / "comp5.lib";
  OldLibrary(14, 9).SaveAs(old);
  Entry(home.path() / "taken.cmp");  // a name another library has
  Entry(old);
  const std::string converted = (home.path() / "converted.cmp").string();
  // The first answer differs from the registered "taken.cmp" in case alone and is still refused as
  // a duplicate. The prompt then appears again with the title that says so, and the second answer
  // is accepted.
  g_promptAnswers = {(home.path() / "TAKEN.cmp").string(), converted};
  ASSERT_EQ(LoadComponentLibraryFile(1), kMsgOk);
  EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgOldLibraryLoaded});
  EXPECT_EQ(g_prompts, (std::vector<std::string>{"", kNameAlreadyLoadedTitle}));
  const ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.at(1);
  EXPECT_EQ(library.stamp.path, converted);
  // The root group is named after the file, so it has to follow the library to its new path.
  EXPECT_EQ(library.groupRoot->name, converted);
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, converted, false), kMsgOk);
  EXPECT_EQ(reread.version, kComponentLibraryVersion);
  // The copy on disk has two records, not three: the one of unknown type was lost on reading and
  // is not written again.
  ASSERT_EQ(reread.definitions.size(), 2u);
  EXPECT_EQ(reread.definitions.back().pins.at(1).attachedText, "VDD");
  EXPECT_EQ(FileBytes(old), OldLibrary(14, 9).data);  // the old file is left as it was
}

TEST_F(ComponentLibraryLoadTest, DecliningToSaveAnOldFileDropsTheLibrary) {
  SetShapeLibraryFileHandlers({nullptr, nullptr, [](const std::string&) {
                                 ShapeLibraries().g_shapeLibraries.emplace_back();
                                 return 0;
                               }});
  const fs::path old = home.path() / "comp5.lib";
  OldLibrary(14, 9).SaveAs(old);
  struct Case {
    int button;
    bool prompted;
  };
  // Cancelling the message ends the load before any prompt. Accepting it leads to the file prompt,
  // which has no scripted answer and so cancels there.
  for (const Case c : {Case{kButtonCancel, false}, Case{kButtonOk, true}}) {
    SCOPED_TRACE(c.button);
    ui.messages.clear();
    g_prompts.clear();
    // Has to be registered anew for each case, since the declined load removes the entry. This is
    // also why the index is 0 both times.
    Entry(old);
    ui.buttonsToPress.push_back(c.button);
    EXPECT_EQ(LoadComponentLibraryFile(0), kMsgAlreadyReported);  // the prompt answers "cancel"
    EXPECT_TRUE(ComponentLibraries().g_componentLibraries.empty());
    EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgOldLibraryLoaded});  // nothing more
    EXPECT_EQ(g_prompts.size(), c.prompted ? 1u : 0u);
  }
}

TEST_F(ComponentLibraryLoadTest, LoadAllDropsWhatFailsAndFallsBackToTheDefault) {
  ComponentLibraryFile made;
  made.stamp.path = (home.path() / "a.cmp").string();
  made.stamp.writable = 1;
  made.definitions.emplace_back().name = "R";
  ASSERT_EQ(WriteComponentLibrary(made, kComponentLibraryVersion), kMsgOk);
  fs::copy_file(home.path() / "a.cmp", home.path() / "c.cmp");
  // Exists but is no library, unlike "missing.cmp", so the two failures reach the load by
  // different ways.
  std::ofstream(home.path() / "b.cmp") << "no library";
  Entry(home.path() / "a.cmp");
  Entry(home.path() / "b.cmp");
  Entry(home.path() / "missing.cmp");
  Entry(home.path() / "c.cmp");
  // The result is kMsgOk although two of the four fail: those are reported and removed, and the
  // others keep their order.
  EXPECT_EQ(LoadAllComponentLibraries(), kMsgOk);
  EXPECT_EQ(LoadedPaths(), (std::vector<std::string>{"a.cmp", "c.cmp"}));
  ASSERT_EQ(ui.messages.size(), 2u);  // each failure once
  EXPECT_EQ(ui.messages[0].messageId, kMsgNotRecognizedFormat);

  // Nothing loadable: the default library of the program folder.
  ComponentLibraries().g_componentLibraries.clear();
  Entry(home.path() / "b.cmp");
  // The fallback is looked for under this name in the program folder that SetUp chose.
  fs::copy_file(home.path() / "a.cmp", home.path() / "program" / "Demo.cmp");
  EXPECT_EQ(LoadAllComponentLibraries(), kMsgOk);
  EXPECT_EQ(LoadedPaths(), std::vector<std::string>{"Demo.cmp"});
  EXPECT_EQ(ComponentLibraries().g_componentLibraries[0].definitions.front().name, "R");

  ComponentLibraries().g_componentLibraries.clear();
  fs::remove(home.path() / "program" / "Demo.cmp");
  // With the default gone too, nothing is left to load, and this is the case that makes the whole
  // call fail.
  EXPECT_EQ(LoadAllComponentLibraries(), kMsgAlreadyReported);
  EXPECT_TRUE(ComponentLibraries().g_componentLibraries.empty());
}

// The rectangle is stored as four 32-bit values but held in 16 bits, so the file is laid out by
// hand to contain values that a library in memory could not hold.
TEST_F(ComponentLibraryLoadTest, ValuesLimitedOnLoadAreReported) {
  Bytes b;
  b.data = std::string("CMP\0", 4);
  b.I32(kComponentLibraryVersion).data += std::string("Quasivolt\0\0\0", 12);
  b.I32(0);
  b.Str("Component").I16(-1).I16(0).I32(1);
  b.Str("AutoMacro").I16(kResistor).I16(0).I16(-1).I16(0).I16(0).Str("").I16(0).I16(0).I16(0).I16(0);
  // No pins, then the name and the rectangle. 70000 must become 32767 and -70000 must become
  // -32768; a plain cast would turn 70000 into 4464. The values -5 and 10 fit and stay as they
  // are.
  b.I16(0).Str("BIG").I32(-5).I32(10).I32(70000).I32(-70000);
  b.data += std::string(16, '\0');  // power and cost
  b.SaveAs(home.path() / "big.cmp");
  Entry(home.path() / "big.cmp");
  ASSERT_EQ(LoadComponentLibraryFile(0), kMsgOk);
  EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgLibraryValuesLimited});
  const std::int16_t* rect = ComponentLibraries().g_componentLibraries[0].definitions.front().autoRect;
  EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{-5, 10, 32767, -32768}));
}

TEST_F(ComponentLibraryLoadTest, SaveAllWritesOnlyWhatChanged) {
  ComponentLibraryFile made;
  made.stamp.writable = 1;
  made.definitions.emplace_back().name = "R";
  for (const char* name : {"writable.cmp", "readonly.cmp"}) {
    made.stamp.path = (home.path() / name).string();
    ASSERT_EQ(WriteComponentLibrary(made, kComponentLibraryVersion), kMsgOk);
    Entry(home.path() / name);
  }
  ASSERT_EQ(LoadAllComponentLibraries(), kMsgOk);
  auto& libraries = ComponentLibraries().g_componentLibraries;
  libraries[1].stamp.writable = 0;  // as a file of the read-only program folder
  // An entry without a path has no file to go to. The save has to pass over it without a message,
  // even though it holds a definition.
  Entry("").definitions.emplace_back().name = "going away";
  // Sets the file time an hour back, so that any write, even one within the same second, would
  // show as a different time.
  const auto stamp = fs::last_write_time(home.path() / "writable.cmp") - std::chrono::hours(1);
  fs::last_write_time(home.path() / "writable.cmp", stamp);

  EXPECT_EQ(SaveAllComponentLibraries(), kMsgOk);  // nothing changed: nothing written, no error
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(fs::last_write_time(home.path() / "writable.cmp"), stamp);

  for (int i : {0, 1}) libraries[static_cast<std::size_t>(i)].definitions.front().memo = "changed";
  // The file time was set back above, so the remembered time has to be brought in line. Otherwise
  // the save would take the file for one changed by another program and ask first.
  libraries[0].stamp.modified = static_cast<std::int32_t>(FileModificationTime((home.path() / "writable.cmp").string()));
  // Both libraries are changed now. The read-only one makes the call report a failure, but that
  // must not stop the other from being written.
  EXPECT_EQ(SaveAllComponentLibraries(), kMsgAlreadyReported);
  EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgAccessDenied});  // the read-only one, never silent
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, (home.path() / "writable.cmp").string(), false), kMsgOk);
  EXPECT_EQ(reread.definitions.front().memo, "changed");
  ASSERT_EQ(ReadComponentLibrary(reread, (home.path() / "readonly.cmp").string(), false), kMsgOk);
  // The file still holds the empty memo, so the refused save left its content alone.
  EXPECT_EQ(reread.definitions.front().memo, "");
}

TEST_F(ComponentLibraryLoadTest, TranslateWritesACopyAndKeepsTheLibrarysOwnFile) {
  ComponentLibraryFile library;
  library.stamp.path = (home.path() / "own.cmp").string();
  library.stamp.writable = 0;  // the original need not be writable for a copy elsewhere
  // An arbitrary time that would not survive if writing the copy updated the library's own stamp.
  library.stamp.modified = 1234;
  ComponentDefinition& n = library.definitions.emplace_back();
  n.name = "NP";
  n.type = kTypeNPort;
  n.cost = 3;
  const std::string copy = (home.path() / "old.cmp").string();
  // Works although the library is marked read-only, since that mark concerns its own file. Path,
  // mark and time must be the same afterwards, or a later save would go to the copy.
  ASSERT_EQ(TranslateComponentLibrary(library, copy, kComponentLibraryVersion6), kMsgOk);
  EXPECT_EQ(library.stamp.path, (home.path() / "own.cmp").string());
  EXPECT_EQ(library.stamp.writable, 0);
  EXPECT_EQ(library.stamp.modified, 1234);
  EXPECT_FALSE(fs::exists(home.path() / "own.cmp"));
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, copy, false), kMsgOk);
  EXPECT_EQ(reread.version, kComponentLibraryVersion6);
  // Version 6 has neither the N_PORT type nor the cost, so both are zero in the copy, while the
  // library in memory is not meant to change.
  EXPECT_EQ(reread.definitions.front().type, 0);
  EXPECT_EQ(reread.definitions.front().cost, 0);
}

TEST_F(ComponentLibraryLoadTest, ShapesResolveByNameAndAnUnknownNameIsKept) {
  ShapeLibraryFile& loaded = ShapeLibraries().g_shapeLibraries.emplace_back();
  loaded.shapes.emplace_back().name = "Resistor";
  ComponentLibraryFile library;
  library.stamp.path = (home.path() / "names.cmp").string();
  library.stamp.writable = 1;
  // "RESISTOR" has to find the loaded "Resistor", as shape names are matched without regard to
  // case. "Nowhere" matches nothing and gets a null shape.
  for (const char* shape : {"RESISTOR", "Nowhere"}) {
    ComponentDefinition& d = library.definitions.emplace_back();
    d.name = shape;
    d.shapeName = shape;
  }
  ASSERT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion), kMsgOk);
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, library.stamp.path, false), kMsgOk);
  EXPECT_EQ(reread.definitions.front().shape, &loaded.shapes.front());
  EXPECT_EQ(reread.definitions.back().shape, nullptr);
  EXPECT_EQ(reread.definitions.back().shapeName, "Nowhere");
  // Saves once more with the shape still unresolved. The name has to come from shapeName then, or
  // a library opened without its shapes would lose the reference for good.
  reread.stamp.path = (home.path() / "again.cmp").string();
  reread.stamp.writable = 1;
  ASSERT_EQ(WriteComponentLibrary(reread, kComponentLibraryVersion), kMsgOk);
  ComponentLibraryFile third;
  ASSERT_EQ(ReadComponentLibrary(third, reread.stamp.path, false), kMsgOk);
  EXPECT_EQ(third.definitions.back().shapeName, "Nowhere");
}

TEST_F(ComponentLibraryLoadTest, RemovingAShapeLibraryLeavesNoComponentPointingIntoIt) {
  ShapeLibraries().g_shapeLibraries.emplace_back().shapes.emplace_back().name = "Kept";
  ShapeLibraries().g_shapeLibraries.emplace_back().shapes.emplace_back().name = "Gone";
  ComponentLibraryFile& library = Entry(home.path() / "x.cmp");
  for (auto& shapeLibrary : ShapeLibraries().g_shapeLibraries)
    library.definitions.emplace_back().shape = &shapeLibrary.shapes.front();
  // This shape belongs to no shape library, so removing one must leave the pointer as it is.
  library.definitions.emplace_back().shape = &g_autoMacroShape;
  RemoveShapeLibrary(1);
  // There is no library 5, and the call must do nothing.
  RemoveShapeLibrary(5);
  ASSERT_EQ(ShapeLibraries().g_shapeLibraries.size(), 1u);
  std::vector<const ShapeRecord*> left;
  for (const auto& d : library.definitions) left.push_back(d.shape);
  // Just the pointer into the removed library is cleared. The first one is compared with the
  // address of the shape after the removal, so it also shows that the remaining library's shapes
  // can still be reached through it.
  EXPECT_EQ(left, (std::vector<const ShapeRecord*>{&ShapeLibraries().g_shapeLibraries[0].shapes.front(), nullptr,
                                                   &g_autoMacroShape}));
}

}  // namespace
}  // namespace qv
