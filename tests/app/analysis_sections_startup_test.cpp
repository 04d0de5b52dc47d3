// The analysis sections of a circuit file through the program's own start-up: the
// handlers InstallEngine connects read the limits, curve rows, watch and breakpoint
// sections into the circuit's analysis document and write the file back byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/engine_startup.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

class AnalysisSectionsStartupTest : public test::EngineFixture {
 protected:
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    EngineFixture::TearDown();
  }
};

TEST_F(AnalysisSectionsStartupTest, CircuitWithAnalysisSectionsSavesUnchanged) {
  const std::filesystem::path fixture = test::TestDataDir() / "plot" / "analysis_sections.cir";
  MessageId error = kMsgOk;
  CCirDoc* doc = LoadCircuitFile(fixture.string(), kDocKindSchematic, 0, error);
  ASSERT_NE(doc, nullptr) << error;
  const CG2DDoc& analysis = *dynamic_cast<CG2DDoc*>(doc->analysisDocument);
  EXPECT_EQ(analysis.limits.kinds[kLimitsTransient].fields[kTranTimeRange], "5m");
  EXPECT_EQ(analysis.limits.kinds[kLimitsTransient].rows.size(), 2u);
  EXPECT_EQ(analysis.stepping.entries[0][0].name, "R1");
  const std::string path = (home.path() / "saved.cir").string();
  ASSERT_EQ(doc->SaveToPath(&path), kMsgOk);
  EXPECT_EQ(test::WithoutDefaultFaceNames(test::ReadBytes(path)), test::ReadBytes(fixture));
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
