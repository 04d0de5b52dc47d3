/*
 * Turns SPICE library text into component definitions and checks each stage: splitting statements,
 * adding suffixes, finding called subcircuits, matching templates and registering the file. An
 * import is run in two passes over the same text: a preview that reports lines and counts without
 * adding, then a real pass that receives the preview's lines. A subcircuit takes its shape and pin
 * places from a definition already in the library, and a chooser callback decides when several
 * fit.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "circuit/circuit_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "core/state_registry.h"
#include "libedit/component_pins.h"
#include "libedit/library_import.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Opened in binary so that line ends are compared exactly as written.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The library starts with one five-pin template, "Subckt 5", drawn with the shape "Block 5". No
// group with id 7 exists; the number serves to show that imported parts take the target's group.
class LibraryImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries.emplace_back();
    for (const char* name : {"Block 5", "Opamp 5"}) shapes.shapes.emplace_back().name = name;
    ComponentLibraryFile& lib = ComponentLibraries().g_componentLibraries.emplace_back();
    lib.stamp.path = "/lib/mine.cmp";
    lib.groupRoot = std::make_unique<ComponentGroup>();
    templ = &AddSubckt(lib, "Subckt 5", {"1", "2", "3", "4", "5"}, &shapes.shapes.front());
    target.library = &lib;
    target.groupId = 7;
  }
  ComponentDefinition& AddSubckt(ComponentLibraryFile& lib, const char* name, std::vector<std::string> pins,
                                 const ShapeRecord* shape) {
    ComponentDefinition& d = lib.definitions.emplace_back();
    d.type = kTypeSubckt;
    d.name = name;
    d.shape = shape;
    d.shapeName = shape ? shape->name : "";
    for (std::size_t i = 0; i < pins.size(); ++i) {
      ComponentPin& p = d.pins.emplace_back();
      p.kind = 'a';
      p.name = pins[i];
      // Pins 0 to 2 stand on the left at y 0, 2 and 4, later ones at x 6 from y 0 again. An
      // imported part with these coordinates must have got them from the template.
      p.x = static_cast<std::int16_t>(i < 3 ? 0 : 6);
      p.y = static_cast<std::int16_t>(2 * (i % 3));
    }
    return d;
  }
  ComponentLibraryFile& Lib() { return *target.library; }

  test::TempHome home;
  test::RecordingUi ui;
  ImportTarget target;
  ComponentDefinition* templ = nullptr;
};

TEST_F(LibraryImportTest, StatementsJoinContinuationsAndDropComments) {
  const auto s = SplitSpiceStatements("* title\n.SUBCKT A 1\n+ 2 ; pins\n\n  R1 1 2 1k\r\n.ENDS\n");
  ASSERT_EQ(s.size(), 3u);
  // The "+" turns into a blank and the text from ";" on is cut, which leaves two blanks before the
  // 2 and one after it.
  EXPECT_EQ(s[0], ".SUBCKT A 1  2 ");
  EXPECT_EQ(s[1], "R1 1 2 1k");
}

TEST_F(LibraryImportTest, SuffixGoesAfterDefinitionsAndCallsOnce) {
  const char* text =
      ".SUBCKT UA709 1 2 3\nX1 1 2 3 OPAMP PARAMS: GAIN=10\n.ENDS UA709\n"
      ".SUBCKT OPAMP 1 2 3\nR1 1 2 1k\n.ENDS\n";
  std::vector<std::string> lines;
  const std::string once = AppendSuffixToLibraryText(text, "_TI", lines);
  EXPECT_EQ(once,
            ".SUBCKT UA709_TI 1 2 3\nX1 1 2 3 OPAMP_TI PARAMS: GAIN=10\n.ENDS UA709_TI\n"
            ".SUBCKT OPAMP_TI 1 2 3\nR1 1 2 1k\n.ENDS\n");
  // Counts subcircuit definitions, not edits: the call and the .ENDS name change too, but the
  // result is 2.
  EXPECT_EQ(lines.back(), "2 suffixes appended.");
  lines.clear();
  // The suffix already present is recognised without regard to case, so a second run leaves the
  // text as it was.
  EXPECT_EQ(AppendSuffixToLibraryText(once, "_ti", lines), once);
  EXPECT_EQ(lines.back(), "0 suffixes appended.");
  lines.clear();
  AppendSuffixToLibraryText(text, "", lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Missing Suffix."});
}

TEST_F(LibraryImportTest, CalledSubcircuitsAreNotImported) {
  const char* text = ".SUBCKT A 1 2 3 4 5\nXB 1 2 B\n.ENDS\n.SUBCKT B 1 2\nR 1 2 1\n.ENDS\n";
  // A calls B, which makes B an inner part of A, so just A is counted and added.
  EXPECT_EQ(CollectCalledSubckts(text), std::vector<std::string>{"B"});
  const ImportPassResult r = RunImportPass(text, "ab.lib", target, true, nullptr);
  EXPECT_EQ(r.subckts, 1);
  EXPECT_EQ(r.added, 1);
}

TEST_F(LibraryImportTest, TheOpampModelTakesTheMatchingTemplatesShape) {
  const std::string text = ReadText(test::TestDataDir() / "libedit" / "qvop.lib");
  const ImportPassResult preview = RunImportPass(text, "qvop.lib", target, true, nullptr);
  ASSERT_EQ(preview.lines.at(0), " Added QVOP using Subckt 5");
  EXPECT_NE(std::find(preview.lines.begin(), preview.lines.end(), "1 component has been added to /lib/mine.cmp."),
            preview.lines.end());
  EXPECT_EQ(Lib().definitions.size(), 1u);  // the preview adds nothing

  // The preview's lines are handed on to the real pass, which then adds the part the preview
  // announced.
  const ImportPassResult real = RunImportPass(text, "qvop.lib", target, false, nullptr, preview.lines);
  EXPECT_TRUE(real.changed);
  ASSERT_EQ(Lib().definitions.size(), 2u);
  const ComponentDefinition& made = Lib().definitions.back();
  EXPECT_EQ(made.name, "QVOP");
  EXPECT_EQ(made.shape, templ->shape);
  EXPECT_EQ(made.PinCount(), 5);
  EXPECT_EQ(made.pins[4].x, 6);
  EXPECT_EQ(made.groupId, 7);
  EXPECT_TRUE(made.mask & kMaskCopyNameToModel);

  // QVOP is now in the library, so the same text counts it as already there instead of adding it
  // twice.
  const ImportPassResult again = RunImportPass(text, "qvop.lib", target, true, nullptr);
  EXPECT_EQ(again.already, 1);
  EXPECT_EQ(again.added, 0);
}

TEST_F(LibraryImportTest, SeveralTemplatesAskOnceAndTheChoiceSticks) {
  AddSubckt(Lib(), "Opamp", {"1", "2", "3", "4", "5"}, &ShapeLibraries().g_shapeLibraries[0].shapes.back());
  int asked = 0;
  const ComponentDefinition* chosen = &Lib().definitions.back();
  // Captures chosen by reference, so the assignments below change its answer for later passes.
  auto chooser = [&](const ComponentDefinition&, const std::vector<const ComponentDefinition*>& candidates,
                     const ComponentDefinition*) {
    ++asked;
    EXPECT_EQ(candidates.size(), 2u);
    return chosen;
  };
  const char* text = ".SUBCKT P1 1 2 3 4 5\n.ENDS\n.SUBCKT P2 5 4 3 2 1\n.ENDS\n";
  const ImportPassResult r = RunImportPass(text, "p.lib", target, true, chooser);
  // P1 and P2 both have five pins and match the same two templates; the answer for P1 is reused
  // for P2, although its pins are listed in reverse.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(r.lines[0], " Added P1 using Opamp");
  EXPECT_EQ(r.lines[1], " Added P2 using Opamp");

  chosen = nullptr;  // Cancel skips
  const ImportPassResult skipped = RunImportPass(text, "p.lib", target, true, chooser);
  EXPECT_EQ(skipped.skipped, 2);
  chosen = &NotFoundComponent();  // "Unknown": a generic part with the subcircuit's pins
  const ImportPassResult preview = RunImportPass(".SUBCKT P3 A B C D E\n.ENDS\n", "p.lib", target, true, chooser);
  EXPECT_EQ(preview.lines[0], " Added P3 using Generic Component [Needs Work]");
  RunImportPass(".SUBCKT P3 A B C D E\n.ENDS\n", "p.lib", target, false, chooser, preview.lines);
  EXPECT_EQ(Lib().definitions.back().name, "P3");
  EXPECT_EQ(Lib().definitions.back().pins[4].name, "E");
  // A generic part has no template places, so its pins stand in one column two units apart: index
  // 4 is at y 8.
  EXPECT_EQ(Lib().definitions.back().pins[4].y, 8);
}

TEST_F(LibraryImportTest, ModelsOfKnownAnalogTypesAreCounted) {
  const ImportPassResult r = RunImportPass(".MODEL D1N4148X D(IS=2.5N)\n.MODEL ZZ NOSUCHTYPE\n", "d.lib", target, true, nullptr);
  // D is a known model type and NOSUCHTYPE is not, so the second statement is passed over.
  EXPECT_EQ(r.models, 1);
  EXPECT_EQ(r.added, 1);
}

TEST_F(LibraryImportTest, RegisteringAddsOneLibLineAndCopiesTheFile) {
  namespace fs = std::filesystem;
  const fs::path folder = home.path() / "library";
  const fs::path elsewhere = home.path() / "vendor";
  fs::create_directories(folder);
  fs::create_directories(elsewhere);
  { std::ofstream(folder / "NOM.LIB") << ".lib \"other.lib\""; }
  { std::ofstream(elsewhere / "x.lib") << ".SUBCKT X 1\n.ENDS\n"; }
  ASSERT_TRUE(RegisterLibraryFile((elsewhere / "x.lib").string(), true, folder.string()));
  ASSERT_TRUE(RegisterLibraryFile((elsewhere / "x.lib").string(), true, folder.string()));
  EXPECT_TRUE(fs::exists(folder / "x.lib"));
  // NOM.LIB began without a final line feed, so one is put in before the new entry to keep the two
  // lines apart. Registering the same file twice still leaves one line for it.
  EXPECT_EQ(ReadText(folder / "NOM.LIB"), ".lib \"other.lib\"\n.lib \"x.lib\"\n");
}

}  // namespace
}  // namespace qv
