// Refresh Models: the models and subcircuits a circuit takes from its libraries are copied
// into its own text (before a SPICE text's .END, onto a schematic's Models page); a second
// Add copies nothing more, Update replaces a copy after its library changed, and the
// circuit then runs without the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "netlist/circuit_compile.h"
#include "netlist/refresh_models.h"
#include "tests/app/macro_schematic_fixture.h"

namespace qv {
namespace {

class RefreshModelsTest : public test::MacroSchematicTest {};

TEST_F(RefreshModelsTest, LibraryModelsAndSubcircuitsAreCopiedBeforeTheEnd) {
  std::ofstream(home.path() / "vendor.lib", std::ios::binary)
      << "* vendor\n.MODEL DLIB D (IS=2E-14\n+ N=1.5)\n.SUBCKT HALF A B\nR1 A B 2k\n.ENDS HALF\n";
  auto* document = new CTxtDoc;
  const std::string path = (home.path() / "copy.cir").string();
  std::ofstream(path, std::ios::binary)
      << "copy\n.LIB vendor.lib\nV1 1 0 DC 5\nX1 1 2 HALF\nD1 2 0 DLIB\n.MODEL DOWN D (IS=1E-15)\n"
         ".SUBCKT MINE A\nR1 A 0 1k\n.ENDS\n.TRAN 1U 2U\n.end\n";
  ASSERT_EQ(LoadSpiceTextFile(*document, path), kMsgOk);
  ASSERT_EQ(RefreshModels(*document, {}), kMsgOk) << Messages();
  const std::string library = (home.path() / "vendor.lib").string();
  const std::string expected =
      "copy\r\n.LIB vendor.lib\r\nV1 1 0 DC 5\r\nX1 1 2 HALF\r\nD1 2 0 DLIB\r\n.MODEL DOWN D (IS=1E-15)\r\n"
      ".SUBCKT MINE A\r\nR1 A 0 1k\r\n.ENDS\r\n.TRAN 1U 2U\r\n"
      "***  From file " + library + "\r\n.SUBCKT HALF A B\r\nR1 A B 2k\r\n.ENDS HALF\r\n"
      "*** From file " + library + "\r\n.MODEL DLIB D (IS=2E-14 N=1.5)\r\n"
      ".end\r\n";  // the file's last line end stays
  const std::string copied = document->PageText(document->FindTextPage())->Text();
  EXPECT_EQ(copied, expected);
  // A second Add finds everything in the circuit.
  ASSERT_EQ(RefreshModels(*document, {}), kMsgOk) << Messages();
  EXPECT_EQ(document->PageText(document->FindTextPage())->Text(), copied);
  // The circuit no longer needs its library.
  std::filesystem::remove(home.path() / "vendor.lib");
  std::string text = copied;
  text.erase(text.find(".LIB vendor.lib\r\n"), 17);
  document->PageText(document->FindTextPage())->SetText(text);
  EXPECT_EQ(CompileCircuitDocument(*document, true), kMsgOk) << Messages();
  ReleaseCompileData(*document);
  delete document;
}

// A schematic's copies go to its Models page; Update replaces a copy with the library's
// present statement, and a statement the user wrote is never touched.
TEST_F(RefreshModelsTest, SchematicModelsPageAddAndUpdate) {
  std::ofstream(home.path() / "parts.lib", std::ios::binary) << ".MODEL RLIB RES (R=2)\n";
  test::SchematicWriter w(top);
  w.Part(*source, "V1", 0, 0, "DC 1");
  w.Part(*ground, "G0", 0, 4);
  CircuitElement& r1 = w.Part(*resistor, "R1", 0, 0, "1k");
  SetAttributeValue(top.circuit, r1, kAttrModel, std::string_view("RLIB"));
  w.Part(*ground, "G1", 4, 0);
  top.PageText(1)->SetText(".LIB parts.lib\r\n");
  const int models = 2;  // the "Models" page of a new schematic
  ASSERT_EQ(top.circuit.pages[models].name, "Models");
  ASSERT_EQ(RefreshModels(top, {}), kMsgOk) << Messages();
  const std::string library = (home.path() / "parts.lib").string();
  EXPECT_EQ(top.PageText(models)->Text(), "*** From file " + library + "\r\n.MODEL RLIB RES (R=2)\r\n");
  ASSERT_EQ(RefreshModels(top, {}), kMsgOk) << Messages();
  EXPECT_EQ(top.PageText(models)->Text(), "*** From file " + library + "\r\n.MODEL RLIB RES (R=2)\r\n");
  std::ofstream(home.path() / "parts.lib", std::ios::binary) << "* edited\n.MODEL RLIB RES (R=3 TC1=1m)\n";
  RefreshModelsRequest update;
  update.update = true;
  ASSERT_EQ(RefreshModels(top, update), kMsgOk) << Messages();
  EXPECT_EQ(top.PageText(models)->Text(), "*** From file " + library + "\r\n.MODEL RLIB RES (R=3 TC1=1M)\r\n");
  // Nothing happens while an analysis is active.
  CurrentAnalysis().g_analysisKind = 0;
  top.PageText(models)->SetText("");
  EXPECT_EQ(RefreshModels(top, {}), kMsgOk);
  EXPECT_EQ(top.PageText(models)->Text(), "");
  CurrentAnalysis().g_analysisKind = -1;
}

}  // namespace
}  // namespace qv
