/*
 * Checks how file names are built, resolved, taken apart and matched, using real files in a
 * temporary home. The fixture starts from reset state and sets up a program folder and folder
 * lists; a bare name is then searched for along the list of its kind, and .PATH lines put folders
 * in front of that list until they are cleared. The lists are shared state, so the fixture resets
 * them before and after each test.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "core/file_base.h"
#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A fresh user folder, a program folder inside it and three library folders.
class PathsTest : public ::testing::Test {
 protected:
  // The reset comes first so that the folders and lists set below are the ones the test sees.
  void SetUp() override {
    ResetAllState();
    root = home.path().string();
    SetProgramDirectory(root + "/program");
    for (const char* folder : {"program/library", "lib1", "lib2", "Lib Three", "data"})
      fs::create_directories(home.path() / folder);
    // The names on disk mix upper and lower case so that lookups in another case can be told from
    // exact ones.
    test::WriteBytes(home.path() / "lib2" / "NOM.LIB", "* models\n");
    test::WriteBytes(home.path() / "Lib Three" / "Mixed.Lib", "* more\n");
    // One entry has no closing separator and the other uses backslashes with one at the end; both
    // have to work as folders.
    Paths().userPaths[kPathLibrary] = root + "/lib1;" + root + "\\lib2\\";
    Paths().userPaths[kPathData] = root + "/data/";
  }
  void TearDown() override { ResetAllState(); }

  test::TempHome home;
  std::string root;
};

TEST_F(PathsTest, FoldersComeFromTheEnvironmentAndTheProgram) {
  EXPECT_EQ(UserDirectory(), root);
  EXPECT_EQ(UserFilePath("qvlt.dat"), root + "/qvlt.dat");
  EXPECT_EQ(ProgramFilePath("help\\help.qv8"), root + "/program/help/help.qv8");
  // The given folder is thrown away: just the base name, limits, is kept and gets the new
  // extension.
  EXPECT_EQ(ProgramFileWithExtension("/elsewhere/limits.txt", "lim"), root + "/program/limits.lim");
  // Without the variable the user folder is worked out from HOME. The reset keeps an answer from
  // the calls above from being used again.
  unsetenv("QUASIVOLT_HOME");
  ResetAllState();
  const char* userHome = std::getenv("HOME");
  ASSERT_NE(userHome, nullptr);
  EXPECT_EQ(UserDirectory(), std::string(userHome) + "/.local/share/quasivolt");
  // The environment belongs to the whole process, so the variable is put back.
  setenv("QUASIVOLT_HOME", root.c_str(), 1);
}

TEST_F(PathsTest, BareNamesAreResolvedAlongTheKindsList) {
  struct Case {
    int kind;
    std::string name;
    MessageId result;
    // On success the path is replaced by the full one as spelled on disk, with forward slashes and
    // without "..". On failure the name stays as it was given.
    std::string path;
  } cases[] = {
      {kPathLibrary, "NOM.LIB", kMsgOk, root + "/lib2/NOM.LIB"},
      {kPathLibrary, "  nom.lib ", kMsgOk, root + "/lib2/NOM.LIB"},  // trimmed, other case
      {kPathLibrary, "none.lib", kMsgNoSuchFile, "none.lib"},
      {kPathLibrary, root + "\\Lib Three\\mixed.lib", kMsgOk, root + "/Lib Three/Mixed.Lib"},
      {kPathLibrary, root + "/lib1/../lib2/NOM.LIB", kMsgOk, root + "/lib2/NOM.LIB"},
      {kPathData, "NOM.LIB", kMsgNoSuchFile, "NOM.LIB"},
  };
  for (const Case& c : cases) {
    std::string path = c.name;
    EXPECT_EQ(ResolveFilePath(path, c.kind), c.result) << c.name;
    EXPECT_EQ(path, c.path) << c.name;
  }
  std::string missing = "none.lib";
  // Unlike ResolveFilePath this does not need the file to exist: a name that is not found goes
  // into the first folder of the list.
  EXPECT_EQ(CompleteFilePath(missing, kPathLibrary), kMsgOk);
  EXPECT_EQ(missing, root + "/lib1/none.lib");  // the default LIBRARY folder
}

TEST_F(PathsTest, ListEntriesEmptyEntriesAndCircuitPaths) {
  // Empty entries are not counted, so entry 1 is lib2, with its backslash kept, and there is no
  // entry 2. A failed request clears the output text.
  Paths().userPaths[kPathLibrary] = root + "/lib1;;" + root + "/lib2\\;";
  std::string entry;
  EXPECT_TRUE(GetPathEntry(kPathLibrary, entry, 1));
  EXPECT_EQ(entry, root + "/lib2\\");
  EXPECT_FALSE(GetPathEntry(kPathLibrary, entry, 2));
  EXPECT_EQ(entry, "");
  std::string path = "NOM.LIB";
  EXPECT_EQ(ResolveFilePath(path, kPathLibrary), kMsgOk);
  EXPECT_EQ(path, root + "/lib2/NOM.LIB");

  // The keyword and the kind are accepted in either case. The new folder goes before the user's
  // list and so becomes the default folder, while the list text behind it keeps even its empty
  // entry.
  EXPECT_EQ(AddDotPathLine(".path library \"" + root + "/Lib Three\""), kMsgOk);
  EXPECT_EQ(GetDefaultPath(kPathLibrary), root + "/Lib Three");
  EXPECT_EQ(GetPathList(kPathLibrary), root + "/Lib Three;" + root + "/lib1;;" + root + "/lib2\\;");
  // An unknown kind is an error, but a line that is no .PATH line at all is passed over with
  // kMsgOk.
  EXPECT_EQ(AddDotPathLine(".PATH SOUND /x"), kMsgBadDotPath);
  EXPECT_EQ(AddDotPathLine("R1 1 0 1k"), kMsgOk);
  EXPECT_EQ(AddDotPathLine(".PATH DATA \"/unclosed"), kMsgMissingQuotes);
  ClearDotPaths();
  EXPECT_EQ(GetDefaultPath(kPathLibrary), root + "/lib1");

  EXPECT_EQ(GetPathList(5), "");
  EXPECT_EQ(GetPathList(kPathProgram), root + "/program");
  EXPECT_TRUE(GetPathEntry(kPathLibraryIndex, entry, 0));
  EXPECT_EQ(entry, root + "/inx");

  std::string_view list = "a;;bcdef;c";
  // Each call cuts the entry it returns off the front of the view. The size counts a terminator,
  // so a limit of 4 leaves three characters, bcd, of the longer entry.
  EXPECT_TRUE(NextPathListEntry(list, entry, 10));
  EXPECT_EQ(entry, "a");
  EXPECT_FALSE(NextPathListEntry(list, entry, 4));  // an entry longer than the buffer ends the walk
  EXPECT_EQ(entry, "bcd");
}

TEST_F(PathsTest, DefaultPathsAndMissingFolders) {
  Paths().userPaths[kPathData].clear();
  // With false just the empty lists are filled, so the library list set by the fixture survives.
  // With true it is replaced.
  InitDefaultPaths(false);
  EXPECT_EQ(Paths().userPaths[kPathData], root + "/data/");
  EXPECT_EQ(Paths().userPaths[kPathPicture], root + "/data/");
  EXPECT_EQ(Paths().userPaths[kPathLibrary], root + "/lib1;" + root + "\\lib2\\");
  InitDefaultPaths(true);
  // The user's own library folder first (what the program writes goes there), then the
  // program's.
  EXPECT_EQ(Paths().userPaths[kPathLibrary], root + "/library/;" + root + "/program/library/");
  EXPECT_EQ(GetDefaultPath(kPathLibrary), root + "/library/");

  std::string missing;
  // The result is 0 when a folder is missing, with the first such folder in the output, and 1 when
  // all exist. LIB2 counts as existing although the disk has lib2.
  EXPECT_EQ(FindMissingPath(root + "/lib1;" + root + "/gone;" + root + "/lib2", missing), 0);
  EXPECT_EQ(missing, root + "/gone");
  EXPECT_EQ(FindMissingPath(root + "/lib1;" + root + "/LIB2", missing), 1);
  EXPECT_EQ(missing, "");
}

TEST(FileNames, PartsAndExtensions) {
  struct Case {
    const char* path;
    const char* base;
    const char* name;
    const char* folder;
    const char* extension;
  } cases[] = {
      {"C:\\work\\amp.cir", "amp", "amp.cir", "C:\\work\\", ".cir"},
      {"/home/u/v1.2/notes", "notes", "notes", "/home/u/v1.2/", ""},
      {"plain.lib", "plain", "plain.lib", "", ".lib"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileBaseName(c.path), c.base);
    EXPECT_EQ(GetFileName(c.path), c.name);
    EXPECT_EQ(GetFileDirectory(c.path), c.folder);
    EXPECT_EQ(GetFileExtension(c.path), c.extension);
  }

  // An extension that differs just in case is kept as written, so CIR leaves amp.cir alone while
  // MAC replaces it.
  struct Force {
    const char* path;
    const char* extension;
    const char* expected;
  } forced[] = {{"a/amp.cir", "CIR", "a/amp.cir"},
                {"a/amp.cir", "MAC", "a/amp.MAC"},
                {"dir.v2\\amp", "cir", "dir.v2\\amp.cir"},
                {"amp", "0", "amp.0"}};
  for (const Force& f : forced) {
    std::string path = f.path;
    ForceExtension(path, f.extension);
    EXPECT_EQ(path, f.expected);
  }
  EXPECT_TRUE(IsCircuitFileName("x/AMP.Mac"));
  EXPECT_FALSE(IsCircuitFileName("x.cir/amp"));
  std::string macro = "/m/filter";
  // The result tells whether the extension was added, so the second call, which finds it already
  // there, returns false.
  EXPECT_TRUE(AddMacroExtension(macro));
  EXPECT_EQ(macro, "/m/filter.MAC");
  EXPECT_FALSE(AddMacroExtension(macro));

  std::string out;
  EXPECT_EQ(CheckMacroFileName(out, "amp.txt"), kMsgMacroExtension);
  EXPECT_EQ(CheckMacroFileName(out, "amp.cir"), kMsgOk);
}

TEST_F(PathsTest, TemporaryNames) {
  // TEMP may hold a list; the temporary files go into its first folder.
  setenv("TEMP", (root + "/lib1;" + root + "/lib2").c_str(), 1);
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    std::string temp;
    ASSERT_EQ(MakeTempFilePath(temp, "sim.tmp"), kMsgOk);
    EXPECT_EQ(GetFileDirectory(temp), root + "/lib1/");
    EXPECT_EQ(GetFileExtension(temp), ".tmp");
    EXPECT_EQ(FileExists(temp), kMsgOk);  // created, so the name is reserved
    names.insert(temp);
  }
  EXPECT_EQ(names.size(), 5u);
  unsetenv("TEMP");
}

TEST_F(PathsTest, FileSystemQueriesAndWildcards) {
  EXPECT_EQ(FileExists(root + "/lib2/nom.lib"), kMsgOk);
  EXPECT_EQ(FileExists(root + "/lib2/other.lib"), kMsgNoSuchFile);
  EXPECT_EQ(FileExists(root + "\\LIB2"), kMsgOk);
  EXPECT_TRUE(CanWriteFile(root + "/lib2/NOM.LIB"));
  // A file that does not exist yet counts as writable if its folder exists.
  EXPECT_TRUE(CanWriteFile(root + "/lib2/new.lib"));
  EXPECT_FALSE(CanWriteFile(root + "/gone/new.lib"));
  EXPECT_GT(FileModificationTime(root + "/lib2/NOM.LIB"), 0);
  EXPECT_EQ(FileModificationTime(root + "/gone"), 0);

  test::WriteBytes(root + "/data/b.cir", "");
  test::WriteBytes(root + "/data/A.CIR", "");
  test::WriteBytes(root + "/data/c.txt", "");
  FileFinder finder;
  finder.Init();
  std::vector<std::string> found;
  // FindFirst returns the first name and FindNext overwrites it, leaving it empty at the end,
  // which is what stops the loop. The names come without their folder.
  for (std::string name = finder.FindFirst(root + "\\data\\*.cir"); !name.empty(); finder.FindNext(name))
    found.push_back(name);
  EXPECT_EQ(found, (std::vector<std::string>{"A.CIR", "b.cir"}));
  // A ? stands for one character and a * for a run of them, and the pattern has to cover the whole
  // name, so the extra x in amp.cirx fails.
  EXPECT_TRUE(WildcardMatch("r?n*.t*", "run12.tmp"));
  EXPECT_FALSE(WildcardMatch("*.cir", "amp.cirx"));
}

}  // namespace
}  // namespace qv
