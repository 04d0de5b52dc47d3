// The Info window's texts: a library file's summary, the window of a library text around
// a definition with its line marked, a subcircuit found in a chosen library and a model
// statement of the default library; types with nothing to show give an empty text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "circuit/electrical_types.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/component_info_text.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string InfoMarkedLine(const ComponentInfoText& info) {
  return info.text.substr(static_cast<std::size_t>(info.selectFrom),
                          static_cast<std::size_t>(info.selectTo - info.selectFrom));
}

TEST(ComponentInfoText, ALibraryFileShowsItsPathAndCount) {
  ComponentLibraryFile library;
  library.stamp.path = "/x/Demo.cmp";
  library.definitions.resize(3);
  const ComponentInfoText info = LibraryFileInfo(library);
  EXPECT_EQ(info.text, "File: /x/Demo.cmp \r\nComponent count:3");
  EXPECT_EQ(info.caption, "Info");
}

TEST(ComponentInfoText, TheWindowStartsAtALineAndMarksTheDefinitionsLine) {
  const std::string text = "* first line\n.SUBCKT A 1 2\nR1 1 2 1K\n.ENDS\n";
  // At the file's start: from its own first line, which is marked.
  ComponentInfoText at0 = LibraryTextAround(text, 0);
  EXPECT_EQ(at0.text.substr(0, 14), "* first line\r\n");
  EXPECT_EQ(InfoMarkedLine(at0), "* first line");
  // Further in: from the line after the first line feed, the definition's line marked.
  ComponentInfoText at13 = LibraryTextAround(text, 13);
  EXPECT_EQ(at13.text.substr(0, 15), ".SUBCKT A 1 2\r\n");
  EXPECT_EQ(InfoMarkedLine(at13), ".SUBCKT A 1 2");
  // A long file shows at most 5000 bytes, half of them before the definition.
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += "* comment line " + std::to_string(i) + "\n";
  const std::size_t p = longText.size();
  longText += ".SUBCKT B 1 2\n";
  for (int i = 0; i < 400; ++i) longText += "* tail line " + std::to_string(i) + "\n";
  ComponentInfoText far = LibraryTextAround(longText, p);
  EXPECT_EQ(InfoMarkedLine(far), ".SUBCKT B 1 2");
  std::string withoutCr = far.text;
  std::erase(withoutCr, '\r');
  EXPECT_LE(withoutCr.size(), 5000u);
  EXPECT_EQ(far.text.substr(0, 2), "* ");  // whole lines only
}

class ComponentInfoLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    const fs::path folder = home.path() / "library";
    fs::create_directories(folder);
    std::ofstream(folder / "NOM.LIB", std::ios::binary) << "* models\n.MODEL QVDIODE D(IS=1e-14 N=1.5)\n";
    Paths().userPaths[kPathLibrary] = folder.string() + "/";
  }
  void TearDown() override { ResetAllState(); }
  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(ComponentInfoLookupTest, ASubcircuitIsShownFromItsLibraryWithItsLineMarked) {
  ComponentDefinition opamp;
  opamp.type = kTypeSubckt;
  opamp.name = "qvop";
  const fs::path library = home.path() / "qvop.lib";
  fs::copy_file(test::TestDataDir() / "libedit" / "qvop.lib", library);
  const ComponentInfoText info = ComponentInfoOf(opamp, library.string());
  EXPECT_EQ(info.caption.substr(0, 6), "Info: ");
  EXPECT_NE(info.caption.find("qvop.lib"), std::string::npos) << info.caption;
  ASSERT_GE(info.selectFrom, 0) << info.text;
  EXPECT_EQ(InfoMarkedLine(info), ".SUBCKT QVOP 1 2 3 4 5");
  // The window starts after the first line feed before the definition.
  EXPECT_EQ(info.text.substr(0, 7), "* pins:");
  // Not in any library: nothing.
  opamp.name = "NOSUCH";
  EXPECT_TRUE(ComponentInfoOf(opamp, library.string()).text.empty());
}

TEST_F(ComponentInfoLookupTest, AModelIsShownOnlyWhenTheNameIsTheModel) {
  ComponentDefinition diode;
  diode.type = FindElectricalTypeByName("Diode");
  ASSERT_GT(diode.type, 0);
  diode.name = "QVDIODE";
  EXPECT_TRUE(ComponentInfoOf(diode).text.empty());
  diode.mask = kMaskCopyNameToModel;
  const ComponentInfoText info = ComponentInfoOf(diode);
  EXPECT_NE(info.text.find(".MODEL QVDIODE D"), std::string::npos) << info.text;
  EXPECT_EQ(info.text.substr(0, 5), "File:");
  EXPECT_NE(info.caption.find("NOM.LIB"), std::string::npos) << info.caption;
  ComponentDefinition resistor;
  resistor.type = kTypeResistor;
  resistor.name = "Resistor";
  resistor.mask = kMaskCopyNameToModel;
  EXPECT_TRUE(ComponentInfoOf(resistor).text.empty());
}

}  // namespace
}  // namespace qv
