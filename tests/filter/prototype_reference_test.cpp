// The prototypes against SciPy's analog prototypes (tests/data/filter/prototypes.txt,
// made by make_references.py there): every order the design takes, poles and zeros
// within 1e-9 of their size.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/state_registry.h"
#include "filter/elliptic_prototype.h"
#include "filter/prototype_table.h"
#include "tests/filter/prototype_roots.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Turns a text file of reference blocks into ReferenceBlock records, rebuilds each one with the
// prototype function its response name selects, and compares the two sets of roots. The prototype
// functions write into one shared table, so the test clears it, fills it and reads it back with
// ReadPrototypeRoots before it goes on to the next block.
struct ReferenceBlock {
  std::string response;
  int order = 0;
  double ripple = 0, attenuation = 0, steepness = 0;
  std::vector<std::complex<double>> poles, zeros;
};

std::vector<ReferenceBlock> ReadReferences() {
  std::ifstream in(test::TestDataDir() / "filter" / "prototypes.txt");
  std::vector<ReferenceBlock> blocks;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    // Root lines belong to the block whose header was read last, so a header has to come before
    // the first P or Z line: back() on an empty vector is undefined.
    if (first == "P" || first == "Z") {
      double re = 0, im = 0;
      words >> re >> im;
      (first == "P" ? blocks.back().poles : blocks.back().zeros).emplace_back(re, im);
    } else if (!first.empty()) {
      ReferenceBlock block;
      block.response = first;
      words >> block.order >> block.ripple >> block.attenuation >> block.steepness;
      blocks.push_back(block);
    }
  }
  return blocks;
}

class PrototypeReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  test::RecordingUi ui;
};

TEST_F(PrototypeReferenceTest, PolesAndZerosEqualScipy) {
  const std::vector<ReferenceBlock> blocks = ReadReferences();
  // A missing or cut-off data file just yields few blocks, and the loop below would then pass with
  // little or nothing compared.
  ASSERT_GT(blocks.size(), 400u);
  int compared = 0;
  for (const ReferenceBlock& block : blocks) {
    // Orders change from block to block; clearing keeps the slots of a larger earlier order from
    // passing as results of this one.
    ClearPrototypeSlots();
    const int n = block.order;
    if (block.response == "butterworth") ButterworthPrototype(n);
    else if (block.response == "chebyshev") ChebyshevPrototype(n, block.ripple);
    else if (block.response == "inverse_chebyshev") InverseChebyshevPrototype(n, block.attenuation);
    else if (block.response == "bessel") BesselPrototype(n);
    else if (block.response == "elliptic") ASSERT_EQ(EllipticPrototype(block.steepness, block.ripple, n), kMsgOk);
    else FAIL() << block.response;
    const test::PrototypeRoots roots = test::ReadPrototypeRoots(n);
    SCOPED_TRACE(block.response + " order " + std::to_string(n) + " ripple " + std::to_string(block.ripple) +
                 " attenuation " + std::to_string(block.attenuation));
    EXPECT_LT(test::LargestRelativeDistance(block.poles, roots.poles), 1e-9);
    // Differing root counts give infinity, so a missing or surplus zero fails here too.
    EXPECT_LT(test::LargestRelativeDistance(block.zeros, roots.zeros), 1e-9);
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(blocks.size()));
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
