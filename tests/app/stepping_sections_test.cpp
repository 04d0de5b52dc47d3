// The stepping entries and Monte Carlo options of a circuit's analysis document saved in
// its circuit file and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/engine_startup.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "tests/app/circuit_file_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class SteppingSectionsTest : public test::CircuitFileFixture {
 protected:
  std::string Save(CCirDoc& doc) {
    const std::string path = (home.path() / "stepped.cir").string();
    EXPECT_EQ(doc.SaveToPath(&path), kMsgOk);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SteppingSectionsTest, EntriesAndOptionsRoundTrip) {
  auto doc = std::make_unique<CCirDoc>();  // a new document is in no document list
  CG2DDoc& a = Analysis(*doc);
  a.limits.kinds[0].present = true;
  a.stepping.simultaneous[0] = 1;
  SteppingEntry& e = a.stepping.entries[0][1];  // entry 1 stays new: only entry 2 is written
  e.flags = kStepComponent | kStepLinear | kStepEnabled;
  e.name = "R1";
  e.parameter = "Value";
  e.fromText = "1k";
  e.toText = "10k";
  e.stepText = "1k";
  a.monteCarloOptions[0] = 0x1000 | 3;
  a.monteCarloRuns[0] = "25";
  const std::string text = Save(*doc);
  EXPECT_NE(text.find("[Stepping]\r\nAnalysis=Transient\r\nIndex=2\r\nSimultaneous=Yes\r\nStatus=On\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Analysis=Transient\r\nIndex=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Distribution=Worst Case"), std::string::npos);

  CCirDoc* back = Load(text);
  ASSERT_NE(back, nullptr);
  CG2DDoc& b = Analysis(*back);
  const SteppingEntry& r = b.stepping.entries[0][1];
  EXPECT_EQ(r.flags, e.flags);  // Linear is written as no method line and read back

  EXPECT_EQ(r.name, "R1");
  EXPECT_EQ(r.toText, "10k");
  EXPECT_EQ(b.stepping.simultaneous[0], 1);
  EXPECT_EQ(b.monteCarloOptions[0], 0x1000 | 3);
  EXPECT_EQ(b.monteCarloRuns[0], "25");
}

TEST_F(SteppingSectionsTest, AnIndexOutOfRangeChangesNoEntry) {
  const std::string text =
      "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\nProgram=Quasivolt\r\n"
      "[Stepping]\r\nAnalysis=AC\r\nIndex=25\r\nStatus=On\r\nName=R9\r\n"
      "[Monte Carlo Options]\r\nAnalysis=DC\r\nStatus=On\r\n";
  CCirDoc* doc = Load(text);
  ASSERT_NE(doc, nullptr);
  CG2DDoc& a = Analysis(*doc);
  EXPECT_FALSE(a.stepping.entries[1][0].InUse());
  EXPECT_TRUE(a.stepping.entries[1][0].name.empty());
  // Without a distribution the options read as Normal.
  EXPECT_EQ(a.monteCarloOptions[2], 0x1000 | 1);
}

// Each distribution and status of the Monte Carlo options comes back as written, into a
// new document whose own defaults differ (Normal, Off): read values replace them.
TEST_F(SteppingSectionsTest, EachMonteCarloDistributionAndStatusRoundTrips) {
  struct Case {
    int options;
    const char* written;
  } cases[] = {{0x1000 | 1, "Distribution=Normal"}, {0x1000 | 2, "Distribution=Linear"},
               {0x1000 | 3, "Distribution=Worst Case"}, {2, "Status=Off"}};
  int n = 0;
  for (const Case& c : cases) {
    auto doc = std::make_unique<CCirDoc>();
    CG2DDoc& a = Analysis(*doc);
    a.limits.kinds[0].present = true;
    a.monteCarloOptions[0] = c.options;
    const std::string text = Save(*doc);
    EXPECT_NE(text.find(c.written), std::string::npos) << text;
    const std::string path = (home.path() / ("read" + std::to_string(++n) + ".cir")).string();
    std::ofstream(path, std::ios::binary) << text;
    CCirDoc* back = LoadPath(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Analysis(*back).monteCarloOptions[0], c.options) << c.written;
  }
}

}  // namespace
}  // namespace qv
