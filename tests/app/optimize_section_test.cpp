// The optimizer set-up of a circuit's analysis document in its circuit file's [Optimize]
// sections: read, and written back byte for byte, in the 8.x and 7.x forms.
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

const char kMain801[] = "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\nProgram=Quasivolt\r\n";
const char kMain700[] = "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\nProgram=Quasivolt\r\n";

// An AC block with every key form: rows with gaps, a row of Low only, a "*" row, a None
// That row with its texts, a constraint, and a DynamicAC block given in lower case.
const char kSections801[] =
    "\r\n[Optimize]\r\nFormat=3G\r\n"
    "\r\n[Optimize]\r\nAnalysis=AC\r\nFind[0]=R1\r\nLow[0]=100\r\nHigh[0]=10K\r\nStep[0]=2K\r\n"
    "Find[1]=*C2\r\nLow[2]=5\r\nConstraint[0]=R1<5K\r\nThat[0]=Equates\r\n"
    "Function[0]=Y_Level(v(out),f,1,1K)\r\nTo[0]=-3\r\nFunction[2]=High_Y(v(out),f)\r\n"
    "That[6]=Maximizes\r\nMethod=Standard_Powell\r\nUpdate_Plot=False\r\n"
    "\r\n[Optimize]\r\nAnalysis=DynamicAC\r\nFind[0]=PARAM gain\r\nMethod=Stepping_Powell\r\nUpdate_Plot=True\r\n";

const char kSections700[] =
    "\r\n[Optimize]\r\nFormat=4E\r\n"
    "\r\n[Optimize]\r\nAnalysis=Transient\r\nMethod=Standard_Powell\r\n"
    "\r\n[Optimize]\r\nAnalysis=AC\r\nFind[0]=C1\r\nThat[0]=Minimizes\r\nFunction[0]=X_Range(v(1))\r\n"
    "Method=Stepping_Powell\r\n"
    "\r\n[Optimize]\r\nAnalysis=DC\r\nMethod=Standard_Powell\r\n";

class OptimizeSectionTest : public test::CircuitFileFixture {
 protected:
  std::string Save(CCirDoc& doc, std::int32_t version) {
    const std::string path = (home.path() / "written.cir").string();
    EXPECT_EQ(SaveCircuitFile(doc, path, version), kMsgOk);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Every [Optimize] section of a file, each with the empty line before its header.
  static std::string OptimizeSections(const std::string& text) {
    std::string out;
    for (std::size_t at = text.find("\r\n[Optimize]"); at != std::string::npos; at = text.find("\r\n[Optimize]", at + 1)) {
      std::size_t end = text.find("\r\n\r\n[", at + 2);
      out += text.substr(at, (end == std::string::npos ? text.size() : end + 2) - at);
    }
    return out;
  }
};

TEST_F(OptimizeSectionTest, VersionEightSectionsReadAndWriteBackByteForByte) {
  CCirDoc* doc = Load(std::string(kMain801) + kSections801);
  ASSERT_NE(doc, nullptr);
  const OptimizerData& o = Analysis(*doc).optimizer;
  EXPECT_EQ(o.used[1], 1);
  EXPECT_EQ(o.used[4], 1);  // "DynamicAC" names compare without case
  EXPECT_EQ(o.used[0], 0);
  const OptimizerBlock& ac = o.blocks[1];
  EXPECT_EQ(ac.findRows[0].highText, "10K");
  EXPECT_EQ(ac.findRows[2].parameter, "");
  EXPECT_EQ(ac.findRows[2].lowText, "5");
  EXPECT_FALSE(ac.findRows[1].Takes());
  ASSERT_EQ(ac.thatRows.size(), 7u);  // That[6] grew the rows; 4 and 5 are None
  EXPECT_EQ(ac.thatRows[4].type, kThatNone);
  EXPECT_EQ(ac.thatRows[6].type, kThatMaximizes);
  EXPECT_EQ(ac.thatRows[2].type, kThatNone);
  EXPECT_EQ(ac.thatRows[2].function, "High_Y(v(out),f)");
  EXPECT_EQ(ac.thatRows[0].toText, "-3");
  EXPECT_EQ(ac.constraints[0], "R1<5K");
  EXPECT_EQ(o.blocks[4].method, kSteppingPowell);
  EXPECT_EQ(o.blocks[4].updatePlot, 1);
  EXPECT_EQ(OptimizeSections(Save(*doc, 0x80001)), kSections801);
}

TEST_F(OptimizeSectionTest, VersionSevenSectionsCarryTheFirstThreeKindsWithoutUpdatePlot) {
  CCirDoc* doc = Load(std::string(kMain700) + kSections700);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Analysis(*doc).optimizer.blocks[1].method, kSteppingPowell);
  EXPECT_EQ(OptimizeSections(Save(*doc, 0x70000)), kSections700);
  // Older than 7.0: no optimizer sections at all.
  EXPECT_EQ(OptimizeSections(Save(*doc, 0x60000)), "");
}

TEST_F(OptimizeSectionTest, UnusedKindsWriteOnlyTheFormatAndStrayKeysAreIgnored) {
  const std::string text = std::string(kMain801) +
                           "[Optimize]\r\nFind[0]=R9\r\nAnalysis=Bogus\r\nFind[0]=R8\r\n"
                           "[Optimize]\r\nAnalysis=DC\r\nConstraint[4]=X>1\r\nF[0]=R7\r\nFind[x]=R6\r\n"
                           "That[0]=Sometimes\r\nMethod=Simplex\r\nFind[999999]=R5\r\nTo[100]=1\r\n";
  CCirDoc* doc = Load(text);
  ASSERT_NE(doc, nullptr);
  const OptimizerData& o = Analysis(*doc).optimizer;
  for (int kind = 0; kind < 6; ++kind)
    for (const FindRow& row : o.blocks[static_cast<std::size_t>(kind)].findRows) EXPECT_EQ(row.parameter, "");
  EXPECT_EQ(o.blocks[2].thatRows[0].type, kThatNone);
  EXPECT_EQ(o.blocks[2].method, kStandardPowell);
  EXPECT_EQ(o.blocks[2].constraints[3], "");
  EXPECT_EQ(o.blocks[2].findRows.size(), 4u);  // row indexes past 99 are not kept
  EXPECT_EQ(o.blocks[2].thatRows.size(), 4u);

  auto fresh = std::make_unique<CCirDoc>();
  EXPECT_EQ(OptimizeSections(Save(*fresh, 0x80001)), "\r\n[Optimize]\r\nFormat=3\r\n");
}

}  // namespace
}  // namespace qv
