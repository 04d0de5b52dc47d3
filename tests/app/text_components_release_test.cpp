// The components made for the parts of a SPICE text, and the included files its parts
// were read from, go with the circuit document when it is closed: a long session that
// opens and closes circuits does not keep them all.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "netlist/statements/text_node.h"
#include "tests/app/engine_fixture.h"

namespace qv {
namespace {

class TextComponentsReleaseTest : public test::EngineFixture {};

std::size_t TextComponentRowsOf(const CircuitModel* model) {
  std::size_t rows = 0;
  for (const auto& row : TextNodes().textComponents)
    if (row.document == model) ++rows;
  return rows;
}

TEST_F(TextComponentsReleaseTest, AClosedCircuitLeavesNoTextComponentsOrPartFilesBehind) {
  const std::string included = (home.path() / "parts.inc").string();
  std::ofstream(included, std::ios::binary) << "* parts\nR2 1 0 2K\n";
  const std::string path = (home.path() / "release.ckt").string();
  std::ofstream(path, std::ios::binary) << "release\nV1 1 0 DC 1\nR1 1 0 1K\n.INC \"" + included +
                                               "\"\nD1 1 0 DX\n.MODEL DX D\n.TRAN 1U 2U\n.END\n";
  auto* document = new CTxtDoc;
  ASSERT_EQ(LoadSpiceTextFile(*document, path), kMsgOk);
  ASSERT_EQ(RunAnalysis(*document, 0, false), kMsgOk) << Messages();
  const CircuitModel* model = &document->circuit;
  EXPECT_EQ(TextComponentRowsOf(model), 1u);
  EXPECT_EQ(TextNodes().partFiles.size(), 1u) << "R2 stands in the included file";
  EndAnalysis(*document, false);
  delete document;
  EXPECT_EQ(TextComponentRowsOf(model), 0u);
  EXPECT_TRUE(TextNodes().partFiles.empty());
}

}  // namespace
}  // namespace qv
