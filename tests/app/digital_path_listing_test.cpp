// The path list of a compiled circuit: every path of the stimulus through the gates with
// the delays the timing models give (sums along the path, each inverter turning the edge),
// the paths from one part, those between two parts, and the number and delay texts.
#include <gtest/gtest.h>

#include "app/digital_path_listing.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/text_buffer.h"
#include "digital/digital_store.h"
#include "netlist/circuit_compile.h"
#include "tests/app/text_document_fixture.h"

namespace qv::test {
namespace {

constexpr const char* kChain =
    "Paths\n.MODEL IO_STD UIO\n.MODEL INV_DLY UGATE (TPLHTY=2NS TPHLTY=3NS)\n"
    ".MODEL AND_DLY UGATE (TPLHTY=5NS TPHLTY=7NS)\n"
    "U0 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS 0 10NS 1\n"
    "U1 INV $G_DPWR $G_DGND A B INV_DLY IO_STD\n"
    "U2 INV $G_DPWR $G_DGND B C INV_DLY IO_STD\n"
    "U4 AND(2) $G_DPWR $G_DGND A B E AND_DLY IO_STD\n"
    ".TRAN 1NS 20NS\n.END\n";

class DigitalPathListingTest : public TextDocumentTest {
 protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    doc->PageText(0)->SetText(kChain);
    ASSERT_EQ(CompileCircuitForPaths(*doc), kMsgOk) << Messages();
  }
  void TearDown() override {
    ReleaseCircuitForPaths();
    TextDocumentTest::TearDown();
  }
  static const CircuitElement* Part(const std::string& name) {
    const DigitalStore& d = Digital();
    for (std::size_t p = 1; p < d.parts.size(); ++p) {
      const auto* part = static_cast<const CircuitElement*>(d.parts[p]);
      if (part && GetAttributeValue(part, kAttrPart) == name) return part;
    }
    return nullptr;
  }
  static std::vector<std::string> Texts(const std::vector<DigitalPathRow>& rows) {
    std::vector<std::string> out;
    for (const DigitalPathRow& row : rows) out.push_back(row.text);
    return out;
  }
};

TEST_F(DigitalPathListingTest, EveryPathWithItsDelays) {
  const std::vector<DigitalPathRow> rows = ListDigitalPaths(nullptr, nullptr);
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"U0 U1 U2 ", "U0 U1 U4 ", "U0 U4 "}));
  ASSERT_EQ(rows.size(), 3u);
  // Two inverters: the output rises after 3 + 2 ns (the first one falls) and falls after
  // 2 + 3 ns; through an inverter into the AND gate it rises when the inverter rises
  // (2 + 5 ns) and falls when it falls (3 + 7 ns); the AND alone 5 and 7 ns.
  const double expected[3][2] = {{5e-9, 5e-9}, {7e-9, 10e-9}, {5e-9, 7e-9}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i].lowHigh, expected[i][0], 1e-15) << rows[i].text;
    EXPECT_NEAR(rows[i].highLow, expected[i][1], 1e-15) << rows[i].text;
  }
  EXPECT_EQ(PathDelayText(rows[1].highLow), "10n");
  EXPECT_EQ(PathNumberText(2), "0002");
  EXPECT_EQ(PathNumberText(12), "0012");
}

// The listing compiles without the analog checks a run makes: an inductor across a
// voltage source (a loop a run refuses) does not keep the paths from being listed.
TEST_F(DigitalPathListingTest, AVoltageLoopDoesNotStopTheListing) {
  ReleaseCircuitForPaths();
  std::string text = kChain;
  text.insert(text.find(".TRAN"), "V1 9 0 1\nL1 9 0 1U\n");
  doc->PageText(0)->SetText(text);
  ASSERT_EQ(CompileCircuitForPaths(*doc), kMsgOk) << Messages();
  EXPECT_EQ(Texts(ListDigitalPaths(nullptr, nullptr)), (std::vector<std::string>{"U0 U1 U2 ", "U0 U1 U4 ", "U0 U4 "}));
  EXPECT_FALSE(CompileDataOf(*doc).compile.pathsCompile);
  ReleaseCircuitForPaths();
  // A run of the same circuit stops at the loop.
  EXPECT_NE(CompileForRun(*doc), kMsgOk);
}

TEST_F(DigitalPathListingTest, PathsFromAPartAndBetweenTwo) {
  ASSERT_NE(Part("U1"), nullptr);
  EXPECT_EQ(Texts(ListDigitalPaths(Part("U1"), nullptr)), (std::vector<std::string>{"U1 U2 ", "U1 U4 "}));
  EXPECT_EQ(Texts(ListDigitalPaths(Part("U0"), Part("U4"))), (std::vector<std::string>{"U0 U1 U4 ", "U0 U4 "}));
  EXPECT_TRUE(ListDigitalPaths(Part("U2"), Part("U1")).empty()) << "U1 is not reached from U2";
}

}  // namespace
}  // namespace qv::test
