// The definitions Make Macro takes along: the .MODEL and .DEFINE statements of the text
// pages outside subcircuits (with their continuation lines) and the unselected grid texts
// that hold such statements.
#include <gtest/gtest.h>

#include "circuit/cir_doc.h"
#include "editor/make_macro_statements.h"

namespace qv {
namespace {

TEST(MakeMacroStatements, ModelsAndDefinesOutsideSubcircuitsGoAlong) {
  CCirDoc source;
  source.PageText(1)->SetText(
      "* the models\r\n"
      ".MODEL DZ D (IS=1e-14\r\n"
      "+ BV=5.1)\r\n"
      "R1 1 0 1k\r\n"
      ".define RLOAD 2k\r\n"
      ".SUBCKT AMP IN OUT\r\n"
      ".MODEL INNER NPN (BF=50)\r\n"
      ".ENDS\r\n"
      "  .model LED1 D (IS=1e-20 N=2)\r\n");
  EXPECT_EQ(ModelAndDefineStatements(source),
            ".MODEL DZ D (IS=1e-14\r\n+ BV=5.1)\r\n.define RLOAD 2k\r\n.model LED1 D (IS=1e-20 N=2)\r\n");
}

TEST(MakeMacroStatements, TheMacroGetsThemOnItsTextPageAndTheUnselectedStatementTexts) {
  CCirDoc source, macro;
  source.PageText(1)->SetText(".MODEL Q1 NPN (BF=80)\r\n");
  for (const char* text : {".DEFINE GAIN 10", ".MODEL SEL D", "OUT"}) {
    GridTextRecord& t = *source.circuit.NewGridText();
    t.text = text;
  }
  std::next(source.circuit.gridTexts.begin())->style.flags = 1;  // selected: copied with the selection
  CopyModelStatements(macro, source);
  EXPECT_EQ(macro.PageText(1)->Text(), ".MODEL Q1 NPN (BF=80)\r\n");
  ASSERT_EQ(macro.circuit.gridTexts.size(), 1u);
  EXPECT_EQ(macro.circuit.gridTexts.front().text, ".DEFINE GAIN 10");
  EXPECT_EQ(macro.circuit.gridTexts.front().page, 0);
}

}  // namespace
}  // namespace qv
