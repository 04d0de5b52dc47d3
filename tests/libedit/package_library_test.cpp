// The package library file: reading the keyed text (pins, gates, pads, defaults of old
// files), writing it back, and the list of files loaded at start-up.
#include <gtest/gtest.h>

#include <fstream>

#include "circuit/component_library.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/package_library.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The packages link to components by name, so the component library is filled before a text is
// read. Files go into a temporary home, and messages are recorded instead of shown.
class PackageLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // Two components of the component library the packages link to.
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    for (const char* name : {"Opamp", "Resistor"}) {
      ComponentDefinition& d = library.definitions.emplace_back();
      d.name = name;
      d.type = 2;
      d.pins.resize(std::string(name) == "Opamp" ? 5 : 2);
    }
  }
  void TearDown() override { ResetAllState(); }
  // Parses from memory without touching the disk; a test that needs a file on disk sets the path
  // in its stamp instead.
  PackageLibraryFile Read(const std::string& text) {
    PackageLibraryFile file;
    ReadPackageText(file, text);
    return file;
  }
  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(PackageLibraryTest, PinValuesGiveConnectionGateAndPad) {
  const PackageLibraryFile file = Read(
      "[Main]\nFileType=PKG\nVersion=2.00\n[Data]\n"
      "M=DUAL\nC=Yes\nPinCnt=3\nComp=opamp\nP0=4,B,12\nP1=NC#,*\nP2=2\nP3=1\n\n"
      "M=Simple\nPinCnt=6\nComp=Resistor\nP0=4,B,12\nP3=NC#\nP5=2\nP1=,7\n");
  ASSERT_EQ(file.packages.size(), 2u);
  const PackageDefinition& dual = file.packages.front();
  EXPECT_EQ(dual.complex, 1);
  // The text says "opamp" and the library "Opamp": the component is found whatever the case.
  ASSERT_NE(dual.component, nullptr);
  EXPECT_EQ(dual.component->name, "Opamp");
  EXPECT_EQ(dual.pins[0].connection, 4);
  EXPECT_EQ(dual.pins[0].gate, 'B');
  EXPECT_EQ(dual.pins[0].pad, "12");
  // NC# is held as connection -1, which keeps it apart from a connection of 0.
  EXPECT_EQ(dual.pins[1].connection, -1);
  EXPECT_EQ(dual.pins[1].gate, '*');
  // With no pad field the pad is the pin's own number counted from 1, so P1 gets "2" and P2 gets
  // "3".
  EXPECT_EQ(dual.pins[1].pad, "2");
  EXPECT_EQ(dual.pins[2].pad, "3");
  const PackageDefinition& simple = file.packages.back();
  EXPECT_EQ(simple.complex, 0);
  // The same value 4,B,12 as in the first package, but without C=Yes the second field is the pad
  // and the 12 is not used.
  EXPECT_EQ(simple.pins[0].connection, 4);
  EXPECT_EQ(simple.pins[0].pad, "B");  // a simple package has no gate field
  EXPECT_EQ(simple.pins[3].connection, -1);
  EXPECT_EQ(simple.pins[5].connection, 2);
  EXPECT_EQ(simple.pins[5].pad, "6");
  // An empty first field leaves the pin as it was.
  EXPECT_EQ(simple.pins[1].connection, 0);
  // The 7 after the comma is dropped as well, and no pad number is filled in.
  EXPECT_EQ(simple.pins[1].pad, "");
}

TEST_F(PackageLibraryTest, KeysMatchOnlyAsWholeWords) {
  const PackageLibraryFile file = Read(
      "M=X\nC=yes\nPinCnt=1\nMASTERS=Y\nCOMPONENT=Opamp\nP0=1\n"
      "MASTER=Z\nC=1\nO=IN\nO=OUT\nDEFAULT=YES\nPROTEL=DIP8\n");
  ASSERT_EQ(file.packages.size(), 2u);
  // MASTERS=Y must not begin a third package, nor COMPONENT=Opamp link a component, although both
  // begin with the letters of real keys.
  EXPECT_EQ(file.packages.front().complex, 1);
  EXPECT_EQ(file.packages.front().component, nullptr);
  EXPECT_EQ(file.packages.front().componentName, "");
  const PackageDefinition& z = file.packages.back();
  EXPECT_EQ(z.name, "Z");
  // C=1 does not make a package complex; the word yes does, in small letters here and as "Yes"
  // elsewhere.
  EXPECT_EQ(z.complex, 0);
  EXPECT_EQ(z.isDefault, 1);
  // The O key may be repeated, and each one adds a name in file order.
  EXPECT_EQ(z.otherNames, (std::vector<std::string>{"IN", "OUT"}));
  EXPECT_EQ(z.formatNames[kPackageProtel], "DIP8");
}

TEST_F(PackageLibraryTest, WritingGivesBackWhatWasRead) {
  // The data is already in the writer's own form: its key order, its spelling of Yes, and pads
  // left out where they equal the pin's number, as for P5=2, whose pad is "6". Other spellings
  // would read the same but not compare equal.
  const std::string data =
      "M=DUAL\nProtel=DIP8\nC=Yes\nDEFAULT=Yes\nO=VX\nPinCnt=3\nComp=Opamp\nP0=4,B,12\nP1=NC#,*\nP2=0,A\n\n"
      "M=\nPinCnt=6\nComp=Missing Part\nP0=0\nP1=1,A1\nP2=NC#\nP3=0\nP4=0\nP5=2\n\n";
  // The [Main] part is not given here; the writer builds it, with Count taken from the two
  // packages.
  const PackageLibraryFile file = Read("[Data]\n" + data);
  EXPECT_EQ(file.packages.back().componentName, "Missing Part");  // not loaded, kept
  const std::string written = PackageFileText(file);
  EXPECT_EQ(written,
            "[Main]\nFileType=PKG\nVersion=2.00\nProgram=Quasivolt\nCount=2\n\n[Data]\n" + data);
  EXPECT_EQ(PackageFileText(Read(written)), written);
  // The label is the component's name followed by the package's; an empty M= shows as "No name",
  // and the component name is used even if no such component is loaded.
  EXPECT_EQ(FormatPackageLabel(file.packages.back()), "Missing Part No name");
  EXPECT_EQ(FormatPackageLabel(file.packages.front()), "Opamp DUAL");
}

// A file's notes survive a save: each comment stays before the package it stood before,
// and those after the last package stay at the end.
TEST_F(PackageLibraryTest, CommentsAreWrittenBackWhereTheyStood) {
  const std::string data =
      "; Two-pin parts\n; named after their components\nM=R\nPinCnt=2\nComp=Resistor\nP0=0\nP1=1\n\n"
      "; Opamps\nM=DUAL\nPinCnt=1\nComp=Opamp\nP0=0\n\n; the end\n";
  const PackageLibraryFile file = Read("[Main]\nFileType=PKG\n[Data]\n" + data);
  ASSERT_EQ(file.packages.size(), 2u);
  // Comments read before an M line are held until that package begins, then stored in it with
  // their semicolons.
  EXPECT_EQ(file.packages.front().comments, (std::vector<std::string>{"; Two-pin parts", "; named after their components"}));
  const std::string written = PackageFileText(file);
  EXPECT_EQ(written, "[Main]\nFileType=PKG\nVersion=2.00\nProgram=Quasivolt\nCount=2\n\n[Data]\n" + data);
  // A deleted package takes its notes with it.
  PackageLibraryFile edited = file;
  // The notes live in the package itself, so removing it from this copy is enough; the notes of
  // the next package must not shift.
  edited.packages.pop_front();
  EXPECT_EQ(PackageFileText(edited).find("Two-pin"), std::string::npos);
  EXPECT_NE(PackageFileText(edited).find("; Opamps\nM=DUAL"), std::string::npos);
}

TEST_F(PackageLibraryTest, AnOldFileMakesTheFirstPackageOfEachComponentItsDefault) {
  const PackageLibraryFile file =
      Read("Version=1.00\nM=A\nComp=Opamp\nM=B\nComp=Opamp\nM=C\nComp=Resistor\nM=D\nComp=Nothing\n");
  std::vector<int> defaults;
  for (const PackageDefinition& p : file.packages) defaults.push_back(p.isDefault);
  // A and C are the first for Opamp and Resistor. B comes second for Opamp, and D names a
  // component that is not in the library, so neither becomes a default.
  EXPECT_EQ(defaults, (std::vector<int>{1, 0, 1, 0}));
  // A version key after the first package does not count.
  const PackageLibraryFile late = Read("M=A\nComp=Opamp\nVersion=1.00\n");
  EXPECT_EQ(late.packages.front().isDefault, 0);
}

TEST_F(PackageLibraryTest, LoadingDropsUnreadableFilesAndFallsBackToTheProgramLibrary) {
  // The program directory is where the fallback library is looked for. Demo.pkg is written with
  // carriage returns, so the 0805 read at the end also shows that they are stripped.
  SetProgramDirectory(home.path().string());
  std::ofstream(home.path() / "Demo.pkg") << "[Main]\r\nFileType=PKG\r\nVersion=2.00\r\n[Data]\r\nM=0805\r\nComp=Resistor\r\n";
  const std::string own = (home.path() / "own.pkg").string();
  std::ofstream(own) << "M=DIP8\nComp=Opamp\n";
  EXPECT_EQ(AddPackageLibraryFile(own), 0);
  // Adding only lists the path: a missing file still gets index 1, and its absence shows when the
  // libraries are loaded.
  EXPECT_EQ(AddPackageLibraryFile((home.path() / "none.pkg").string()), 1);
  // The same path in capitals gives index 0 again instead of a third entry.
  EXPECT_EQ(AddPackageLibraryFile((home.path() / "OWN.PKG").string()), 0);
  std::vector<std::string> log;
  // A file that cannot be read is dropped from the list and reported, but the load as a whole
  // still succeeds.
  EXPECT_EQ(LoadPackageLibraries([&](const std::string& line) { log.push_back(line); }), kMsgOk);
  auto& files = PackageLibraries().g_packageLibraries;
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].packages.front().name, "DIP8");
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(ui.messages.empty());  // the missing file was reported
  // With its one remaining file removed the list is empty, and that makes the next load turn to
  // the program's library.
  RemovePackageLibraryFile(0);
  EXPECT_EQ(LoadPackageLibraries(), kMsgOk);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].packages.front().name, "0805");
  // The package is looked up by its address, so the pointer must be to the one in the loaded list,
  // not to a copy.
  EXPECT_EQ(FindPackageFileOfPackage(&files[0].packages.front()), 0);
}

TEST_F(PackageLibraryTest, AWrittenFileReadsBackFromDisk) {
  const std::string path = (home.path() / "lib.pkg").string();
  PackageLibraryFile file;
  // The stamp's path is where writing puts the file and reading finds it, so both objects are
  // given the same one.
  file.stamp.path = path;
  ReadPackageText(file, "M=TO-92\nPinCnt=3\nComp=Resistor\nP0=2\nP1=1\nP2=0,E\n");
  ASSERT_EQ(WritePackageFile(file), kMsgOk);
  PackageLibraryFile back;
  back.stamp.path = path;
  ASSERT_EQ(ReadPackageFile(back), kMsgOk);
  // Comparing the written texts covers every field the writer puts out without listing them here.
  EXPECT_EQ(PackageFileText(back), PackageFileText(file));
  // The package is simple, so the E in P2=0,E is a pad name and not a gate.
  EXPECT_EQ(back.packages.front().pins[2].pad, "E");
}

}  // namespace
}  // namespace qv
