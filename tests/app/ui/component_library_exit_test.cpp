// Closing the main window writes the component libraries that changed in memory (a
// component's memo edited here) and leaves a library that matches its file untouched.
#include <filesystem>

#include "circuit/component_library_file.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace qv::test_ui {
namespace {

// Two copies of one shipped library are loaded into the global list, only the first is edited in
// memory, and the session is ended with Yes as the answer to message boxes. The edited copy is
// then read again from disk into a fresh object, while the other is compared by its bytes and its
// write time.
TEST_F(MainWindowTest, ClosingTheProgramSavesTheComponentLibrariesThatChanged) {
  const fs::path changed = home.path() / "changed.cmp", kept = home.path() / "kept.cmp";
  fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.cmp", changed);
  fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.cmp", kept);
  const fs::file_time_type keptTime = fs::last_write_time(kept);
  auto& libraries = ComponentLibraries().g_componentLibraries;
  for (const fs::path& path : {changed, kept}) {
    ComponentLibraryFile& library = libraries.emplace_back();
    ASSERT_EQ(ReadComponentLibrary(library, path.string(), false), kMsgOk);
    library.stamp.path = path.string();
    UpdateFileWritable(library.stamp);
  }
  // Counted from the end, so libraries loaded earlier do not matter: with both copies appended,
  // size() - 2 is changed.cmp and size() - 1 is kept.cmp.
  ComponentLibraryFile& edited = libraries[libraries.size() - 2];
  ASSERT_FALSE(edited.definitions.empty());
  const std::string name = edited.definitions.front().name;
  edited.definitions.front().memo = "kept at exit";
  const std::string keptBytes = test::ReadBytes(kept);
  BoxAnswerer yes(kButtonYes);
  EXPECT_TRUE(window->EndSession());
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, changed.string(), false), kMsgOk);
  ASSERT_FALSE(reread.definitions.empty());
  bool found = false;
  for (const ComponentDefinition& d : reread.definitions)
    if (d.name == name) found = d.memo == "kept at exit";
  EXPECT_TRUE(found) << "the change is in the file";
  EXPECT_EQ(test::ReadBytes(kept), keptBytes);
  // Equal bytes would also result from rewriting the same content; only the write time shows that
  // no write took place.
  EXPECT_EQ(fs::last_write_time(kept), keptTime) << "an unchanged library is not written";
}

}  // namespace
}  // namespace qv::test_ui
