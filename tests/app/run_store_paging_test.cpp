// A stepped run whose points page to the run store's file: three branches of a nested DC
// sweep store and return the points of each, the same as a run kept in memory, and the
// page file is gone once the circuit is closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class RunStorePagingTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    temp = home.path() / "tmp";
    fs::create_directories(temp);
    const char* old = std::getenv("TEMP");
    hadTemp = old != nullptr;
    savedTemp = old ? old : "";
    ::setenv("TEMP", temp.c_str(), 1);
  }
  void TearDown() override {
    RunStore::memoryBudgetBytes = kMemoryBudget;
    if (hadTemp) ::setenv("TEMP", savedTemp.c_str(), 1);
    else ::unsetenv("TEMP");
    EngineFixture::TearDown();
  }
  const std::size_t kMemoryBudget = RunStore::memoryBudgetBytes;
  fs::path temp;
  std::string savedTemp;
  bool hadTemp = false;
};

TEST_F(RunStorePagingTest, ThreeBranchesPagedAndReadBack) {
  RunStore::memoryBudgetBytes = 0;  // every block of the run goes to the page file
  auto* doc = new CTxtDoc;
  doc->SetPathName((home.path() / "sweep.ckt").string());
  // OUT = (V1 + V2) / 2; 10001 points per branch span three blocks of 4096.
  doc->PageText(0)->SetText(
      "paged sweep\nV1 A 0 0\nV2 B 0 0\nR1 A OUT 1K\nR2 B OUT 1K\n"
      ".DC V1 0 10 0.001 V2 0 2 1\n.PRINT DC V(OUT)\n");
  ASSERT_EQ(RunAnalysis(*doc, 2, false), kMsgOk) << Messages();
  CG2DDoc& a = AnalysisDocumentOf(*doc);
  ASSERT_EQ(a.ExecuteRun(2), kMsgOk) << Messages();
  EXPECT_FALSE(a.store.PageFilePath().empty());
  ASSERT_EQ(a.BranchCount(), 3);
  for (int branch = 0; branch < 3; ++branch) {
    ASSERT_EQ(a.BranchPointCount(0, branch), 10001) << branch;
    for (int i = 0; i < 10001; i += 7) {
      const double v1 = a.BranchPointValue(0, branch, 0, i);
      ASSERT_NEAR(v1, i * 0.001, 1e-9) << branch << " " << i;
      ASSERT_NEAR(a.BranchPointValue(0, branch, 1, i), (v1 + branch) / 2.0, 1e-9) << branch << " " << i;
    }
  }
  EndAnalysis(*doc, true);
  delete doc;
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
}  // namespace qv
