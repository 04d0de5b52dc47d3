// Reading and writing circuit files: a hand-written schematic with every element and
// display section loads, saves and loads again to the same document, the second save is
// byte-identical, failed saves keep the old file, and bad files give their message ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/load_circuit.h"
#include "circuit/shape_library.h"
#include "core/last_error.h"
#include "core/state_registry.h"
#include "tests/circuit/library_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::GiveShapes;
using test::MakeLibraryDefinition;

// Shared ground for the file tests: global state is reset, a small component library is installed,
// and messages are recorded instead of shown. A loaded document stays in g_documentList until it
// is deleted, so a test may drop the pointer and leave the cleanup to TearDown. A test that loads
// the same path twice must delete the first document if it wants the file read again, because an
// open circuit is returned or copied.
class CircuitFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    test::InstallTestLibrary();
  }
  // The documents go first, because their elements point to definitions inside the libraries that
  // are cleared next. The loop relies on the destructor taking the document off the list;
  // otherwise the head would never change.
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    ComponentLibraries().g_componentLibraries.clear();
    ResetAllState();
  }

  fs::path Fixture(const char* name) { return test::TestDataDir() / "circuit" / name; }

  CCirDoc* Load(const fs::path& path, unsigned flags, MessageId& error) {
    return LoadCircuitFile(path.string(), kDocKindSchematic, flags, error);
  }

  // Members are built before SetUp and destroyed after TearDown, so the directory and the recorder
  // are there while documents load and close.
  test::TempHome home;
  test::RecordingUi ui;
};

// Compares attribute 1, the PART name, and returns the first match in file order. Wires and
// graphic objects are passed over, and null means no such part. The pointer leads into the
// document and ends with it.
const CircuitElement* FindPart(const CCirDoc& doc, const char* name) {
  for (const CircuitElement& e : doc.circuit.elements)
    if (e.kind == kElementPart && GetAttributeValue(&e, 1) == name) return &e;
  return nullptr;
}

// Checks one value or more from each kind of section, including values the reader has to correct.
// A load is no edit, so the document must come out clean although reading fills all of it.
TEST_F(CircuitFileTest, FullFixtureLoadsEverySection) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_FALSE(doc->neverSaved);
  // The packed form of 8.01: 8 in the upper half, 1 in the lower.
  EXPECT_EQ(doc->fileVersion, 0x80001);

  // Elements in file order: three parts, a wire, two graphic objects.
  ASSERT_EQ(doc->circuit.elements.size(), 6u);
  const CircuitElement* r1 = FindPart(*doc, "R1");
  const CircuitElement* r2 = FindPart(*doc, "R2");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r1->x1, 10);
  EXPECT_EQ(GetAttributeValue(r1, "RESISTANCE"), "1k,2");  // commas of an ONV value are kept
  EXPECT_EQ(FindAttribute(r1, "RESISTANCE")->font.height, 12);
  EXPECT_EQ(r2->showPinMarkers, 1);
  const AttributeRecord* note = FindAttribute(r2, "Note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->offsetX, 1000);   // offsets are limited to -1000..1000
  EXPECT_EQ(note->offsetY, -1000);

  auto it = doc->circuit.elements.begin();
  // Steps over the three parts and the wire, indexes 0 to 3, to the first graphic object.
  std::advance(it, 4);
  EXPECT_EQ(it->kind, kElementGraphic);
  EXPECT_EQ(it->objectType, 3);
  // Tests the one bit and leaves the others open, while the second object below must have exactly
  // 0x4002.
  EXPECT_EQ(it->styleFlags & 0x02, 0x02);
  EXPECT_EQ(it->style.weight, 2);
  EXPECT_EQ(it->style.fillColour, 5);
  ++it;
  EXPECT_EQ(it->objectType, 1);
  EXPECT_EQ(it->styleFlags, 0x02 | 0x4000);

  ASSERT_EQ(doc->circuit.gridTexts.size(), 2u);
  EXPECT_EQ(doc->circuit.gridTexts.front().text, "IN");
  EXPECT_EQ(doc->circuit.gridTexts.back().flags & kGridTextFlag, kGridTextFlag);

  EXPECT_EQ(doc->styles.backgroundColor, 7);
  EXPECT_EQ(doc->titleBlockFields[0], "My title");
  EXPECT_EQ(doc->placement.normal.right, 600);
  EXPECT_DOUBLE_EQ(doc->zoom, 1.0);          // 1.5 is no zoom step
  EXPECT_EQ(doc->gridKind, kGridNormal);
  EXPECT_EQ(doc->gridUser, 500);
  EXPECT_EQ(doc->toolBar.position, 1);
  ASSERT_EQ(doc->toolBar.buttons.size(), 2u);
  EXPECT_FALSE(doc->toolBar.buttons[1].second);

  ASSERT_EQ(doc->circuit.pages.size(), 4u);
  EXPECT_EQ(doc->circuit.pages[0].name, "Main");
  // The scale is the step 8/3, about 2.667, which has no exact decimal form, so the comparison
  // allows for rounding.
  EXPECT_DOUBLE_EQ(doc->circuit.pages[0].scale[0], 8.0 / 3);
  EXPECT_EQ(doc->circuit.pages[0].scrollX[0], 5);
  EXPECT_EQ(doc->circuit.pages[3].type, kPageInfo);
  // The text is a pointer that may be null, so the test stops here before it is followed.
  ASSERT_TRUE(doc->circuit.pages[1].text);
  // The body is copied by length: lines that look like sections stay text.
  EXPECT_EQ(doc->circuit.pages[1].text->Text(),
            "* SPICE text page\r\n[NotASection]\r\nKEY=not a key\r\n.PARAM X=1");
}

// Loading also works out the nodes from pins, wires and the ground part. Ground is 0 by rule; the
// other nodes are compared with one another and not with fixed numbers, so a different numbering
// order doesn't break the test.
TEST_F(CircuitFileTest, NodesAfterLoadingMatchTheNets) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  const CircuitElement* r1 = FindPart(*doc, "R1");
  const CircuitElement* r2 = FindPart(*doc, "R2");
  ASSERT_EQ(r1->pinNodes.size(), 2u);
  ASSERT_EQ(r2->pinNodes.size(), 2u);
  EXPECT_EQ(r2->pinNodes[1], 0);                  // R2 to the ground part
  EXPECT_EQ(r1->pinNodes[1], r2->pinNodes[0]);    // joined by the wire
  EXPECT_NE(r1->pinNodes[1], 0);
  // R1's first pin shares no net with its second pin or with ground, so it needs a node of its
  // own.
  EXPECT_NE(r1->pinNodes[0], r1->pinNodes[1]);
  EXPECT_NE(r1->pinNodes[0], 0);
}

// The two saved files are compared with each other and not with the hand-written fixture, whose
// layout need not be the writer's. Equal bytes mean that nothing is lost or added by reading what
// was written.
TEST_F(CircuitFileTest, SaveLoadSaveIsByteIdentical) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  const fs::path first = home.path() / "first.cir";
  const fs::path second = home.path() / "second.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, first.string()), 0);
  // The first document is still open, but under another path, so this reads the saved file and
  // does not return the open one.
  CCirDoc* again = Load(first, 0, error);
  ASSERT_NE(again, nullptr) << error;
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(SaveCircuitFileCurrent(*again, second.string()), 0);
  const std::string a = test::ReadBytes(first), b = test::ReadBytes(second);
  // Two empty files would also be equal.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find("\r\n"), std::string::npos);

  // Same document after the round trip.
  ASSERT_EQ(again->circuit.elements.size(), doc->circuit.elements.size());
  // Walks the first document in step with the second. The size check above must come first, or x
  // could run past the end.
  auto x = doc->circuit.elements.begin();
  for (const CircuitElement& y : again->circuit.elements) {
    EXPECT_EQ(y.kind, x->kind);
    EXPECT_EQ(y.x1, x->x1);
    EXPECT_EQ(y.y2, x->y2);
    // Both documents must find the same library entry, so the pointers themselves are equal.
    EXPECT_EQ(y.definition, x->definition);
    EXPECT_EQ(y.attributes.size(), x->attributes.size());
    ++x;
  }
  EXPECT_EQ(again->circuit.pages[1].text->Text(), doc->circuit.pages[1].text->Text());
  EXPECT_EQ(again->styles, doc->styles);
  EXPECT_EQ(FindPart(*again, "R2")->pinNodes, FindPart(*doc, "R2")->pinNodes);
}

// A page's printed tile is a fraction of the sheet (a third, a sixth): saved and read
// back it is the same tile, not its whole-number part.
TEST_F(CircuitFileTest, PrintedPageTilesKeepTheirFractions) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  const double tile[4] = {1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6};
  // The second preview entry of page 0; the check after loading reads the same slot.
  PrintPreviewSettings& settings = doc->circuit.pages[0].printPreview[1];
  settings.flags = 1;
  std::copy(std::begin(tile), std::end(tile), settings.values);
  const fs::path saved = home.path() / "tiles.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, saved.string()), 0);
  CCirDoc* again = Load(saved, 0, error);
  ASSERT_NE(again, nullptr) << error;
  const PrintPreviewSettings& read = again->circuit.pages[0].printPreview[1];
  EXPECT_EQ(read.flags, 1);
  // The tolerance asks for nearly full double precision in the file: 1/3 written as 0.333333 would
  // be off by about 3e-7 and fail.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(read.values[i], tile[i], 1e-15) << i;
}

// A save over an existing file has to end with three things: the new contents under the name, the
// previous contents in the backup, and no temporary file.
TEST_F(CircuitFileTest, SaveKeepsABackupAndLeavesNoTemporaryFile) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  const fs::path path = home.path() / "b.cir";
  test::WriteBytes(path, "old contents");
  // An earlier backup is replaced, so after the save "old contents" is expected here and not this
  // text.
  test::WriteBytes(home.path() / "b.cir_bak", "older backup");
  // A freshly loaded document is clean, so it is marked modified to give the save a flag to clear.
  doc->SetDirty(1);
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, path.string()), 0);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(test::ReadBytes(home.path() / "b.cir_bak"), "old contents");
  // rfind from position 0 can match at the very start alone, so this means "begins with [Main]".
  EXPECT_EQ(test::ReadBytes(path).rfind("[Main]", 0), 0u);
  EXPECT_FALSE(fs::exists(home.path() / "b.cir$$TEMP$$"));
}

struct FailingOps {
  static int failRenameCall;  // which rename call fails (1-based), 0 none
  static int renameCalls;
  static int Rename(const char* from, const char* to) {
    // The count is raised before it is compared, so the first call is 1. With failRenameCall 2 the
    // first rename really happens and the second fails with EACCES; with 0 nothing matches and all
    // calls go through.
    if (++renameCalls == failRenameCall) {
      errno = EACCES;
      return -1;
    }
    return std::rename(from, to);
  }
  static int RemoveDenied(const char*) {
    errno = EACCES;
    return -1;
  }
};
int FailingOps::failRenameCall = 0;
int FailingOps::renameCalls = 0;

// Whatever step fails, the user must still have the old file, a document marked as modified and
// exactly one message.
TEST_F(CircuitFileTest, FailedSavesKeepTheOldFileAndTheModifiedFlag) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  const fs::path path = home.path() / "keep.cir";
  struct Case {
    const char* what;
    int failRename;
    bool denyWrite;
  };
  const Case cases[] = {{"old file to backup", 1, false}, {"new file into place", 2, false}, {"not writable", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same files: the old one in place and no backup left from the case
    // before.
    test::WriteBytes(path, "precious");
    fs::remove(home.path() / "keep.cir_bak");
    FailingOps::failRenameCall = c.failRename;
    // failRenameCall counts the renames of one save, so the count starts again here.
    FailingOps::renameCalls = 0;
    CircuitFileOperations().renameFile = FailingOps::Rename;
    if (c.denyWrite) CircuitFileOperations().canWrite = [](std::string_view) { return false; };
    doc->SetDirty(1);
    ui.messages.clear();
    // This result tells the caller that the message has been shown, so it must not be shown again;
    // the count of one below checks the other half.
    EXPECT_EQ(SaveCircuitFileCurrent(*doc, path.string()), kMsgAlreadyReported);
    EXPECT_TRUE(doc->IsDirty());
    // In the second case the old file has already been moved to the backup name when the failure
    // comes, so finding it here means it was brought back.
    EXPECT_EQ(test::ReadBytes(path), "precious");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].messageId, 15963);
    // The operations are global; without the reset the failing ones would serve later saves as
    // well.
    ResetCircuitFileOperations();
  }
}

// A backup that can't be replaced does not stop the save: the result is 0 and the document is
// clean. The earlier backup stays as it was, and the user is told by a message instead of an error
// result.
TEST_F(CircuitFileTest, UndeletableBackupNeverDeletesTheOldFileFirst) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  const fs::path path = home.path() / "c.cir";
  test::WriteBytes(path, "old");
  test::WriteBytes(home.path() / "c.cir_bak", "backup");
  // Each delete fails and leaves its file alone, while renames still work.
  CircuitFileOperations().removeFile = FailingOps::RemoveDenied;
  doc->SetDirty(1);
  EXPECT_EQ(SaveCircuitFileCurrent(*doc, path.string()), 0);
  ResetCircuitFileOperations();
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(test::ReadBytes(path).rfind("[Main]", 0), 0u);      // the new file took its place
  EXPECT_EQ(test::ReadBytes(home.path() / "c.cir_bak"), "backup");
  ASSERT_EQ(ui.messages.size(), 1u);                      // the backup failure is reported
  EXPECT_EQ(ui.messages[0].messageId, 15963);
}

TEST_F(CircuitFileTest, UnknownComponentIsListedOnceAndTheCircuitOpens) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("unknown_component.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgComponentsNotFound);
  EXPECT_NE(ui.messages[0].text.find("'Flux Capacitor'"), std::string::npos);
  // A second entry would follow after a comma, so the name with ", " behind it must not occur.
  EXPECT_EQ(ui.messages[0].text.find("'Flux Capacitor', "), std::string::npos);  // listed once
  ASSERT_EQ(doc->circuit.elements.size(), 3u);
  const CircuitElement& first = doc->circuit.elements.front();
  // The part is kept as an element without its component, and attribute 19 carries the text that
  // says so.
  EXPECT_EQ(GetAttributeValue(&first, 19), "Component 'Flux Capacitor' Not Found");
  // Saving keeps the name the part was read with.
  const fs::path saved = home.path() / "u.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, saved.string()), 0);
  EXPECT_NE(test::ReadBytes(saved).find("Name=Flux Capacitor"), std::string::npos);
}

// With nobody to read a message, the same file is refused instead of opened with gaps. The caller
// gets the real message id, the names are left in g_lastErrorText, and no document stays in the
// list.
TEST_F(CircuitFileTest, SilentLoadWithUnknownComponentFails) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("unknown_component.cir"), kLoadSilent, error);
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(error, kMsgComponentsNotFound);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(LastError().g_lastErrorText, "'Flux Capacitor'");
  EXPECT_EQ(g_documentList.head, nullptr);
}

// Each file is loaded twice, because the two modes report differently. A normal load shows the
// message and returns kMsgAlreadyReported; a silent one shows nothing and returns the id itself.
TEST_F(CircuitFileTest, BadFilesGiveTheirMessagesWithoutCrashing) {
  struct Case {
    const char* file;
    MessageId id;
  };
  const Case cases[] = {{"missing.cir", kMsgNoSuchFile},
                        {"truncated.cir", kMsgBadFileFormat},
                        {"garbage_sections.cir", kMsgBadFileFormat},
                        {"not_a_circuit.cir", kMsgBadFileFormat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ui.messages.clear();
    MessageId error = 0;
    EXPECT_EQ(Load(Fixture(c.file), 0, error), nullptr);
    EXPECT_EQ(error, kMsgAlreadyReported);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].messageId, c.id);
    EXPECT_EQ(g_documentList.head, nullptr);  // the failed document is closed
    // Cleared so that the silent load has to set the id itself.
    error = 0;
    ui.messages.clear();
    EXPECT_EQ(Load(Fixture(c.file), kLoadSilent, error), nullptr);
    EXPECT_EQ(error, c.id);
    EXPECT_TRUE(ui.messages.empty());
  }
}

TEST_F(CircuitFileTest, FormatDetectionOfVersionLines) {
  struct Case {
    const char* text;
    MessageId id;
  };
  // Version and product line must agree: 5.03 and 4.00 each pass with one product line and fail
  // with the other's. Versions 1.00 to 3.00 with a known product must be converted, even 3.00 with
  // the later product line, while an unknown product is a bad format.
  const Case cases[] = {
      {"2.00\r\nQuasivolt III\r\n", kMsgMustConvert},
      {"2.00\r\nSomething\r\n", kMsgBadFileFormat},
      {"3.00\r\nQuasivolt III\r\n", kMsgMustConvert},
      {"5.03\r\nQuasivolt IV\r\nBrisvane Software\r\n", kMsgBadFileFormat},
      {"5.03\r\nQuasivolt V\r\nSomeone Else\r\n", kMsgBadFileFormat},
      {"5.03\r\nQuasivolt V\r\nBrisvane Software\r\n", kMsgOk},
      {"4.00\r\nQuasivolt IV\r\nBrisvane Software\r\n", kMsgOk},
      {"4.00\r\nQuasivolt V\r\nBrisvane Software\r\n", kMsgBadFileFormat},
      {"1.00\r\nQuasivolt III\r\n", kMsgMustConvert},
      {"3.00\r\nQuasivolt V\r\nBrisvane Software\r\n", kMsgMustConvert},
      {"[Main]\r\nFileType=QV5.CIR\r\nVersion=8.01\r\n", kMsgOk},
      {"[Main]\r\nFileType=TXT\r\nVersion=8.01\r\n", kMsgBadFileFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path path = home.path() / "detect.cir";
    test::WriteBytes(path, c.text);
    CircuitFile file;
    // The file is opened and read whole before the detection looks at it.
    ASSERT_EQ(file.OpenRead(path.string()), 0);
    file.LoadWholeFile(path.string());
    EXPECT_EQ(DetectCircuitFileFormat(file), c.id);
    file.Close();
  }
}

// A hidden load of a circuit that is already open gives a second document with storage of its own,
// unlike a normal load, which returns the open one. Elements and page texts are compared by
// address, since shared storage would show equal values as well.
TEST_F(CircuitFileTest, HiddenLoadOfAnOpenCircuitCopiesItsStorage) {
  MessageId error = 0;
  CCirDoc* open = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(open, nullptr);
  CCirDoc* copy = Load(Fixture("full.cir"), kLoadHidden, error);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, open);
  EXPECT_EQ(copy->copyOf, open);
  ASSERT_EQ(copy->circuit.elements.size(), open->circuit.elements.size());
  EXPECT_NE(&copy->circuit.elements.front(), &open->circuit.elements.front());
  EXPECT_NE(copy->circuit.pages[1].text.get(), open->circuit.pages[1].text.get());
  // Changing the copy leaves the open circuit alone.
  copy->circuit.elements.front().x1 = 99;
  // 77 is a marker: if the node list were shared, it would turn up in the open circuit.
  copy->circuit.elements.front().pinNodes.assign(2, 77);
  copy->circuit.pages[1].text->SetText("changed");
  EXPECT_EQ(open->circuit.elements.front().x1, 10);
  EXPECT_NE(open->circuit.elements.front().pinNodes[0], 77);
  EXPECT_NE(open->circuit.pages[1].text->Text(), "changed");
  // Deleting the copy must not free anything the open circuit still uses.
  delete copy;
  EXPECT_EQ(open->circuit.elements.size(), 6u);
}

// An x of 0 is not allowed and becomes 10, while the valid y of 50 stays. The rotation 9 is out of
// range and becomes 0.
TEST_F(CircuitFileTest, IllegalCoordinatesAreReplacedAndReported) {
  const fs::path path = home.path() / "coords.cir";
  test::WriteBytes(path, "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n[Comp]\r\nName=Resistor\r\nGrid=0,50\r\nRot=9\r\n");
  struct Case {
    unsigned flags;
    int x;
    int rotation;
    std::size_t messages;
  };
  // The first two cases make the same corrections and differ in the message alone.
  // kLoadKeepPositions takes both values as written, 0 and 9, and so has nothing to report.
  const Case cases[] = {{0, 10, 0, 1}, {kLoadNoCoordinateWarning, 10, 0, 0}, {kLoadKeepPositions, 0, 9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ui.messages.clear();
    MessageId error = 0;
    CCirDoc* doc = Load(path, c.flags, error);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->circuit.elements.front().x1, c.x);
    EXPECT_EQ(doc->circuit.elements.front().y1, 50);
    EXPECT_EQ(doc->circuit.elements.front().rotation, c.rotation);
    EXPECT_EQ(ui.messages.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(ui.messages[0].messageId, kMsgIllegalCoordinates);
    }
    // Closed so that the next case reads the file with its own flags instead of getting this
    // document back.
    delete doc;
  }
}

// Len=0 ends the body at once, so both lines after it are surplus. They give one message between
// them, and the page keeps an empty text.
TEST_F(CircuitFileTest, ExtraDataAfterATextBodyIsReportedOnce) {
  const fs::path path = home.path() / "extra.cir";
  test::WriteBytes(path,
             "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n[Page]\r\nIndex=0\r\nType=Text\r\nName=Text\r\n"
             "[Text Area]\r\nLen=0\r\nFoo=1\r\nBar=2\r\n");
  MessageId error = 0;
  CCirDoc* doc = Load(path, 0, error);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgExtraData);
  EXPECT_EQ(doc->circuit.pages[0].text->Text(), "");
}

// One handler serves both directions and asks the file which one is under way. Saving puts its
// section after the text pages, and loading that file hands the lines back to it.
TEST_F(CircuitFileTest, RegisteredSectionsAreReadAndWrittenInTheirPlace) {
  // Static, so the lambda can use it without a capture.
  static std::string seen;
  auto handler = [](CircuitFile& file) -> MessageId {
    if (file.Writing()) return file.Printf("\n[Watch]\nExpr=V(1)\n");
    std::string key, value;
    // Reads on while the result is 1; any other value ends the section, and file.error then tells
    // a plain end from a failure.
    while (file.ReadSectionLongLine() == 1) {
      file.SplitLine(key, value);
      seen += key + "=" + value + ";";
    }
    return file.error;
  };
  ASSERT_TRUE(SetCircuitSectionHandler("Watch", handler));
  // A handler can be set for a known section name alone, because the name decides the place in the
  // file.
  EXPECT_FALSE(SetCircuitSectionHandler("No Such Section", handler));
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture("full.cir"), 0, error);
  ASSERT_NE(doc, nullptr);
  const fs::path path = home.path() / "watch.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, path.string()), 0);
  const std::string text = test::ReadBytes(path);
  EXPECT_LT(text.find("[Text Area]"), text.find("[Watch]"));
  // Drops whatever the earlier load may have added, so the check below sees this load alone.
  seen.clear();
  ASSERT_NE(Load(path, kLoadHidden | kLoadAsMacro, error), nullptr);
  // The key was written as "Expr" and arrives in upper case; the value keeps its case.
  EXPECT_EQ(seen, "EXPR=V(1);");
  // The registration outlives the document, so it is taken back before other tests load and save.
  SetCircuitSectionHandler("Watch", nullptr);
}

// The constructor alone makes the four pages, with no file involved. Such a document has never
// been saved and yet is not modified, while a loaded one has neverSaved false.
TEST_F(CircuitFileTest, NewSchematicStartsWithItsFourPages) {
  CCirDoc doc;
  ASSERT_EQ(doc.circuit.pages.size(), 4u);
  const char* names[] = {"Main", "Text", "Models", "Info"};
  const int types[] = {kPageSchematic, kPageText, kPageText, kPageInfo};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(doc.circuit.pages[i].name, names[i]);
    EXPECT_EQ(doc.circuit.pages[i].type, types[i]);
  }
  EXPECT_EQ(doc.editMode, kModeComponent);
  EXPECT_EQ(doc.gridKind, kGridNone);
  EXPECT_TRUE(doc.neverSaved);
  EXPECT_FALSE(doc.IsDirty());
}

// The text document made in between does not use up a schematic number, so the second schematic is
// 2 and not 3. The kind also picks the extension. The directory part of the name is left out of
// the comparison.
TEST_F(CircuitFileTest, NewDocumentNamesCountPerKind) {
  std::string a, b, c;
  MakeNewDocumentName(a, kDocKindSchematic);
  MakeNewDocumentName(b, kDocKindSpiceText);
  MakeNewDocumentName(c, kDocKindSchematic);
  EXPECT_EQ(fs::path(a).filename(), "circuit1.cir");
  EXPECT_EQ(fs::path(b).filename(), "circuit1.ckt");
  EXPECT_EQ(fs::path(c).filename(), "circuit2.cir");
}

// Without an analysis the circuit becomes current by itself. It has to be cleared before the end
// of the test, as the global pointer leads to a local document.
TEST_F(CircuitFileTest, MakeCurrentWithoutAnalysisDocument) {
  CCirDoc doc;
  MakeCurrent(doc);
  EXPECT_EQ(CurrentCircuit().g_currentCircuitDoc, &doc);
  EXPECT_EQ(CurrentCircuit().g_currentAnalysisDoc, nullptr);
  EXPECT_EQ(ClearCurrentCircuit(), 0);
  EXPECT_EQ(CurrentCircuit().g_currentCircuitDoc, nullptr);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Element sections read from small texts written for the case.
class ElementSectionTest : public CircuitFileTest {
 protected:
  // The body continues the [Main] section, so it begins with the Version line. The path is the
  // same for each call: a test that calls this again must delete its document first, or it would
  // get the open one back. The error id is dropped, so null is the one sign of failure.
  CCirDoc* LoadText(const std::string& body, unsigned flags = 0) {
    const fs::path path = home.path() / "case.cir";
    test::WriteBytes(path, "[Main]\r\nFileType=CIR\r\n" + body);
    MessageId error = 0;
    return Load(path, flags, error);
  }
};

TEST_F(ElementSectionTest, OlderNamesOfComponents) {
  auto& lib = ComponentLibraries().g_componentLibraries.front();
  // New definitions are added first and given their shapes afterwards, so that the parts can be
  // placed like those of the installed library.
  lib.definitions.push_back(MakeLibraryDefinition(10, "Voltage Source", {{0, 0}, {0, 4}}));
  lib.definitions.push_back(MakeLibraryDefinition(60, "Animated SPDT Switch", {{0, 0}}));
  GiveShapes(lib);
  struct Case {
    const char* version;
    const char* name;
    const char* expected;
  };
  // Each old name has its own limit: "V" is still translated at 7.00, "Animated DPST Switch" up to
  // 8.00. At 8.01 neither is, so the name is looked up as it stands and not found.
  const Case cases[] = {{"7.00", "V", "Voltage Source"},
                        {"8.01", "V", nullptr},
                        {"8.00", "Animated DPST Switch", "Animated SPDT Switch"},
                        {"8.01", "Animated DPST Switch", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.name);
    CCirDoc* doc = LoadText(std::string("Version=") + c.version + "\r\n[Comp]\r\nName=" + c.name + "\r\nGrid=5,5\r\n",
                            kLoadSilent);
    if (!c.expected) {
      EXPECT_EQ(doc, nullptr);  // not found: a silent load fails with 15080
      continue;
    }
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->circuit.elements.front().definition->name, c.expected);
    delete doc;
  }
}

// An ONV line holds two offsets, the name and the value. The value is the rest of the line, so
// "a,b" keeps its comma.
TEST_F(ElementSectionTest, AttributesAndObjectsReadAsWritten) {
  CCirDoc* doc = LoadText(
      "Version=8.01\r\n[Comp]\r\nName=Resistor\r\nGrid=5,5\r\n[Attr]\r\nONV=10,20,PART,a,b\r\n"
      "[Attr]\r\nONV=1,2,a=b,c\r\n[Comp]\r\nGrid=1,1\r\n[Object]\r\nObject=Picture\r\nRot=8\r\nGrids=1,1,2,2\r\n"
      "[Object]\r\nObject=Nothing\r\nGrids=1,1,2,2\r\n[Grid Text]\r\nText=\r\nGrid=3,3\r\n");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->circuit.elements.size(), 2u);  // no part without a name, no object without a type
  CircuitElement& part = doc->circuit.elements.front();
  EXPECT_EQ(GetAttributeValue(&part, 1), "a,b");
  // Rot=8 is out of range for an object and is read as 0.
  EXPECT_EQ(doc->circuit.elements.back().rotation, 0);
  EXPECT_EQ(doc->circuit.gridTexts.front().text, "Missing text!");
  // A free attribute name loses its commas and equals signs when written.
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, (home.path() / "w.cir").string()), 0);
  const std::string text = test::ReadBytes(home.path() / "w.cir");
  // The name read as "a=b" is written as "ab". A comma left in a name would end the name field
  // early, and the rest would be read as part of the value.
  EXPECT_NE(text.find("ONV=1,2,ab,c\r\n"), std::string::npos) << text;
}

// The file is read line by line, so a line break inside a value has to be written in a way that
// doesn't end the entry. It must come back as the same CR LF pair.
TEST_F(ElementSectionTest, MultiLineAttributeValuesRoundTrip) {
  CCirDoc* doc = LoadText("Version=8.01\r\n[Comp]\r\nName=Resistor\r\nGrid=5,5\r\n");
  ASSERT_NE(doc, nullptr);
  CircuitElement& part = doc->circuit.elements.front();
  SetAttributeValue(doc->circuit, part, "NOTE", std::string_view("line one\r\nline two"));
  const fs::path path = home.path() / "m.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, path.string()), 0);
  MessageId error = 0;
  CCirDoc* again = Load(path, 0, error);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetAttributeValue(&again->circuit.elements.front(), "NOTE"), "line one\r\nline two");
}

}  // namespace
}  // namespace qv

#include "core/history_list.h"

namespace qv {
namespace {

TEST_F(CircuitFileTest, OpeningAnOpenCircuitReturnsItWithoutReadingTheFile) {
  const fs::path path = home.path() / "open.cir";
  // Works on a copy, because the test deletes the file.
  fs::copy_file(Fixture("full.cir"), path);
  MessageId error = 0;
  CCirDoc* doc = Load(path, 0, error);
  ASSERT_NE(doc, nullptr);
  doc->circuit.elements.front().x1 = 123;  // an unsaved edit
  fs::remove(path);                        // the file is not read again
  EXPECT_EQ(Load(path, 0, error), doc);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(doc->circuit.elements.front().x1, 123);
}

// Each of the three flags keeps the path off the recent list by itself; flags of 0 are the check
// that a plain load does add it, once.
TEST_F(CircuitFileTest, RecentFilesSkipLoadsThatAskForIt) {
  const unsigned cases[] = {kLoadNoRecent1, kLoadNoRecent2, kLoadHidden, 0};
  for (unsigned flags : cases) {
    SCOPED_TRACE(flags);
    // Sets the list up again for each case, so the count belongs to this load alone.
    RecentFileList().Init(10, "File", "", false);
    MessageId error = 0;
    CCirDoc* doc = Load(Fixture("full.cir"), flags, error);
    ASSERT_NE(doc, nullptr);
    const auto& texts = RecentFileList().texts;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), Fixture("full.cir").string()), flags == 0 ? 1 : 0);
    // Left open, the document would be returned or copied by the next load, and the file would not
    // be read with the new flags.
    delete doc;
  }
}

// Index=2 as the first page makes three pages, 0 to 2. The second [Page] names no index, so its
// name and grid go to page 2, and "Third" becomes "Renamed".
TEST_F(CircuitFileTest, PageWithoutIndexAppliesToTheLastPage) {
  const fs::path path = home.path() / "pages.cir";
  test::WriteBytes(path,
             "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n[Page]\r\nIndex=2\r\nName=Third\r\n"
             "[Page]\r\nName=Renamed\r\nGrid=3,4\r\n");
  MessageId error = 0;
  CCirDoc* doc = Load(path, kLoadHidden, error);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->circuit.pages.size(), 3u);
  EXPECT_EQ(doc->circuit.pages[2].name, "Renamed");
  EXPECT_EQ(doc->circuit.pages[2].grid[1], 4);
}

// A 5.20 file keeps a sample-and-hold part's input expression under "EXPR": saving as 5.20
// and reading back gives the same INPUT EXPR, and a second save writes it once.
TEST_F(CircuitFileTest, SampleAndHoldInputSurvivesA520File) {
  ComponentLibraryFile& lib = ComponentLibraries().g_componentLibraries[0];
  lib.definitions.push_back(MakeLibraryDefinition(135, "SH", {{0, 0}, {4, 0}, {2, 2}}));
  GiveShapes(lib);
  CCirDoc doc;
  CircuitElement& part = *doc.circuit.NewElement();
  part.kind = kElementPart;
  part.definition = &lib.definitions.back();
  part.x1 = part.y1 = 20;
  // One node for each of the three pins given to the definition above.
  part.pinNodes.assign(3, 0);
  SetAttributeValue(doc.circuit, part, 1, std::string_view("X1"));  // PART
  SetAttributeValue(doc.circuit, part, 38, std::string_view("v(in)*2"));
  const fs::path old = home.path() / "sh520.cir";
  // The third argument is the version to write: 0x50014 is 5.20, where attribute 38 goes out under
  // the name EXPR.
  ASSERT_EQ(SaveCircuitFile(doc, old.string(), 0x50014), 0);
  EXPECT_NE(test::ReadBytes(old).find(",EXPR,v(in)*2\r\n"), std::string::npos) << test::ReadBytes(old);
  MessageId error = 0;
  CCirDoc* back = Load(old, 0, error);
  ASSERT_NE(back, nullptr) << error;
  const CircuitElement* read = FindPart(*back, "X1");
  ASSERT_NE(read, nullptr);
  // The upgrade after reading has moved the value back to attribute 38, so the old name must be
  // gone; if both stayed, the next save could write the expression twice.
  EXPECT_EQ(GetAttributeValue(read, 38), "v(in)*2");
  EXPECT_EQ(FindAttribute(read, "EXPR"), nullptr);
  const fs::path again = home.path() / "sh520_again.cir";
  ASSERT_EQ(SaveCircuitFile(*back, again.string(), 0x50014), 0);
  const std::string text = test::ReadBytes(again);
  // The first and the last occurrence are at the same place, so there is no second one.
  EXPECT_EQ(text.find(",EXPR,"), text.rfind(",EXPR,"));
}

// Files before 7.00 keep one scale for the schematic: a circuit opened in a window shows
// every page at it; a hidden load leaves the pages alone; 7.00 files keep their own.
TEST_F(CircuitFileTest, OlderFilesScaleEveryPageByTheSchematicScale) {
  for (const char* version : {"6.00", "7.00"}) {
    const fs::path path = home.path() / (std::string("scale") + version + ".cir");
    // The scale stands before both pages in the file, so it has to reach pages that are read after
    // it.
    test::WriteBytes(path, std::string("[Main]\r\nFileType=CIR\r\nVersion=") + version +
                         "\r\n\r\n[Schematic]\r\nScale=2\r\n\r\n[Page]\r\nIndex=0\r\nName=One\r\n\r\n"
                         "[Page]\r\nIndex=1\r\nName=Two\r\n");
    // The window load comes first and is deleted before the hidden one. If it stayed open, the
    // hidden load would copy its scaled pages instead of reading the file.
    for (unsigned flags : {0u, unsigned(kLoadHidden | kLoadSilent)}) {
      MessageId error = 0;
      CCirDoc* doc = Load(path, flags, error);
      ASSERT_NE(doc, nullptr) << error;
      // One of the four combinations gives 2: a 6.00 file opened in a window. The other three
      // leave the pages at 1, although the file says Scale=2.
      const double expected = std::string(version) == "6.00" && flags == 0 ? 2.0 : 1.0;
      for (const CircuitPage& page : doc->circuit.pages) {
        if (page.type != kPageSchematic) continue;
        for (double scale : page.scale) EXPECT_EQ(scale, expected) << version << " " << flags << " " << page.name;
      }
      delete doc;
    }
  }
}

}  // namespace
}  // namespace qv
