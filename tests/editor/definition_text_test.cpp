// The definition text of subcircuit and stimulus parts: found on the circuit's own text
// pages (whole blocks, nested .SUBCKT and '+' lines included) or in a library the circuit
// names, renamed with the part's name, and written back over the own definition where it
// stands, else after the last text of the "Text" page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "circuit/cir_doc.h"
#include "core/text_buffer.h"
#include "editor/definition_text.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Puts statement text on a document's text page, then finds, replaces or renames .SUBCKT blocks
// and .DEFINE statements and compares the result character by character. The Find functions tell
// the circuit's own text from a library's by the file name, which is empty for the former. The
// Store functions write over a definition of the given name, or add the text when there is none.
// The skeleton, renaming and body functions work on strings alone and need no document. The
// constant is the page that the document tests fill and read back.
constexpr int kDefinitionTextPage = 1;

TEST(DefinitionText, TheCircuitsOwnSubcktBlockIsFoundWholeAndReplacedWhereItStands) {
  CCirDoc doc;
  doc.PageText(kDefinitionTextPage)
      ->SetText("* top\r\n.subckt DIV in out\r\n.SUBCKT INNER a b\r\nR1 a b 1k\r\n.ENDS INNER\r\nX1 in out INNER\r\n"
                ".ENDS DIV\r\nR9 1 0 1k\r\n");
  // The lower-case name finds DIV. The nested .ENDS INNER must not close the block, and R9 after
  // .ENDS DIV stays outside it; the text comes back without its last line end.
  const FoundDefinition found = FindSubcktDefinition(doc, "div");
  ASSERT_TRUE(found.found);
  EXPECT_TRUE(found.file.empty());
  EXPECT_EQ(found.text, ".subckt DIV in out\r\n.SUBCKT INNER a b\r\nR1 a b 1k\r\n.ENDS INNER\r\nX1 in out INNER\r\n.ENDS DIV");
  EXPECT_FALSE(FindSubcktDefinition(doc, "DI").found) << "a name is matched whole";

  // The new text brings its own line end, yet no blank line may appear before R9.
  ASSERT_TRUE(StoreSubcktDefinition(doc, "DIV", ".SUBCKT DIV in out\r\nR1 in out 2k\r\n.ENDS DIV\r\n"));
  EXPECT_EQ(doc.PageText(kDefinitionTextPage)->Text(),
            "* top\r\n.SUBCKT DIV in out\r\nR1 in out 2k\r\n.ENDS DIV\r\nR9 1 0 1k\r\n");
}

TEST(DefinitionText, ANewBlockGoesAfterTheLastTextOfTheTextPage) {
  CCirDoc doc;
  doc.PageText(kDefinitionTextPage)->SetText("R9 1 0 1k\r\n\r\n\r\n");
  ASSERT_TRUE(StoreSubcktDefinition(doc, "NEW", ".SUBCKT NEW a\r\n.ENDS NEW"));
  // The block goes in directly after R9, gets the line end it lacked, and the two blank lines stay
  // behind it.
  EXPECT_EQ(doc.PageText(kDefinitionTextPage)->Text(), "R9 1 0 1k\r\n.SUBCKT NEW a\r\n.ENDS NEW\r\n\r\n\r\n");
  EXPECT_EQ(FindSubcktDefinition(doc, "new").text, ".SUBCKT NEW a\r\n.ENDS NEW");
}

TEST(DefinitionText, ALibrarysSubcktIsShownWithItsFile) {
  test::TempHome home;
  const std::filesystem::path library = home.path() / "blocks.lib";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // lookup opens it. Its lines end in a bare newline, while the found text uses carriage return
  // and newline.
  std::ofstream(library) << "* blocks\n.SUBCKT HALF in out\nR1 in out 1k\nR2 out 0 1k\n.ENDS HALF\n.SUBCKT OTHER a\n.ENDS\n";
  CCirDoc doc;
  doc.PageText(kDefinitionTextPage)->SetText(".LIB \"" + library.string() + "\"\r\n");
  const FoundDefinition found = FindSubcktDefinition(doc, "half");
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.file, library.string());
  EXPECT_EQ(found.text, ".SUBCKT HALF in out\r\nR1 in out 1k\r\nR2 out 0 1k\r\n.ENDS HALF");
  EXPECT_FALSE(FindSubcktDefinition(doc, "NONE").found);
}

TEST(DefinitionText, SkeletonAndRenaming) {
  EXPECT_EQ(SubcktSkeleton("AMP", {"1", "2", "OUT"}), ".SUBCKT AMP 1 2 OUT \r\n.ENDS AMP");
  // An empty name is replaced by "Name", so that both lines of the skeleton have one.
  EXPECT_EQ(SubcktSkeleton("", {"1"}), ".SUBCKT Name 1 \r\n.ENDS Name");
  // Only the outer .SUBCKT and the .ENDS that closes it take the new name; the nested IN keeps its
  // own.
  EXPECT_EQ(RenameSubcktText(".SUBCKT OLD a b\r\n.SUBCKT IN x\r\n.ENDS IN\r\nR1 a b 1\r\n.ENDS OLD", "NEW"),
            ".SUBCKT NEW a b\r\n.SUBCKT IN x\r\n.ENDS IN\r\nR1 a b 1\r\n.ENDS NEW");
}

TEST(DefinitionText, StimulusDefineNames) {
  struct Case {
    const char* command;
    // Spaces are dropped inside the name as well as around it, letters become capitals, and a
    // leading digit gets an underscore: "2x" gives "_2X". Empty input stays empty.
    const char* name;
  } cases[] = {{"clock", "CLOCK"}, {" my clk ", "MYCLK"}, {"2x", "_2X"}, {"_a", "_A"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(StimulusDefineName(c.command), c.name) << c.command;
  // The name comes back in the case it was written in, unlike the names made by
  // StimulusDefineName.
  EXPECT_EQ(DefineNameOfText(".define  Clk1 <1 0>"), "Clk1");
  EXPECT_EQ(DefineNameOfText(".DEFINE {1}"), "");
  EXPECT_EQ(DefineNameOfText(".param X=1"), "");
  EXPECT_EQ(RenameDefineText(".define OLD\r\n+ 0ns 1\r\n+ 10ns 0", "NEW"), ".define NEW\r\n+ 0ns 1\r\n+ 10ns 0");
  EXPECT_EQ(RenameDefineText("  .define", "NEW"), ".define NEW");
  EXPECT_EQ(RenameDefineText(".define 0ns 1", "NEW"), ".define NEW 0ns 1") << "a missing name is put in";
  // Text that does not start with .define is not kept: only the new statement head remains.
  EXPECT_EQ(RenameDefineText("0ns 1", "NEW"), ".define NEW");
}

// What a stimulus's definition text defines, as the run reads the define: the words after
// the name, continuation lines joined without their '+' (a '+' inside a line is a relative
// time and stays), up to the next statement.
TEST(DefinitionText, TheBodyOfADefineText) {
  struct Case {
    const char* text;
    const char* body;
  } cases[] = {
      {".define CK 0NS 0 10NS 1", "0NS 0 10NS 1"},
      {".define clk\n+ 0ns 0\n+ +10ns 1", "0ns 0 +10ns 1"},
      {".define clk\r\n+ 0ns 0\r\n\r\n+ 10ns 1\r\nR1 1 0 1k\r\n+ 2", "0ns 0 10ns 1"},
      {"  .DEFINE  X  5NS 1  ", "5NS 1"},
      {".define", ""},
      {"0NS 1 5NS 0", "0NS 1 5NS 0"},
      {"", ""},
  };
  // In the third case a blank line does not end the statement but R1 does, so the "+ 2" after it
  // is dropped. Text with no .define at all counts as body from its first word.
  for (const Case& c : cases) EXPECT_EQ(DefineBodyOfText(c.text), c.body) << c.text;
}

TEST(DefinitionText, TheDefineStatementWithItsContinuationLines) {
  CCirDoc doc;
  doc.PageText(kDefinitionTextPage)
      ->SetText(".DEFINE CLKX 1\r\n.define clk\r\n+ 0ns 1\r\n+ 10ns 0\r\nR1 1 0 1k\r\n");
  // CLKX stands first and begins with the same letters, so a match on the prefix would return the
  // wrong statement.
  const FoundDefinition found = FindDefineStatement(doc, "CLK");
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.text, ".define clk\r\n+ 0ns 1\r\n+ 10ns 0");
  ASSERT_TRUE(StoreDefineStatement(doc, "CLK", ".define CLK\r\n+ 0ns 0\r\n"));
  EXPECT_EQ(doc.PageText(kDefinitionTextPage)->Text(), ".DEFINE CLKX 1\r\n.define CLK\r\n+ 0ns 0\r\nR1 1 0 1k\r\n");
  // No statement has this name, so it is added, and the lookup below must find it.
  ASSERT_TRUE(StoreDefineStatement(doc, "NEWCLK", ".define NEWCLK\r\n+ 0ns 1"));
  EXPECT_EQ(FindDefineStatement(doc, "newclk").text, ".define NEWCLK\r\n+ 0ns 1");
}

}  // namespace
}  // namespace qv
