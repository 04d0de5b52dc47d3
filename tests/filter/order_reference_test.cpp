// The orders the design takes from Mode 1 requirements, against SciPy's order
// functions (tests/data/filter/orders.txt, made by make_references.py there).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/state_registry.h"
#include "filter/filter_design.h"
#include "filter/filter_designer.h"
#include "filter/filter_messages.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

struct OrderCase {
  std::string type, response;
  double a = 0, b = 0, c = 0, ripple = 0, attenuation = 0;
  int order = 0;
};

std::vector<OrderCase> ReadOrderCases() {
  std::ifstream in(test::TestDataDir() / "filter" / "orders.txt");
  std::vector<OrderCase> cases;
  OrderCase c;
  while (in >> c.type >> c.response >> c.a >> c.b >> c.c >> c.ripple >> c.attenuation >> c.order) cases.push_back(c);
  return cases;
}

int OrderTypeOf(const std::string& name) {
  if (name == "lowpass") return kFilterLowPass;
  if (name == "highpass") return kFilterHighPass;
  if (name == "bandpass") return kFilterBandpass;
  return kFilterNotch;
}

int OrderResponseOf(const std::string& name) {
  if (name == "butterworth") return kResponseButterworth;
  if (name == "chebyshev") return kResponseChebyshev;
  if (name == "inverse_chebyshev") return kResponseInverseChebyshev;
  return kResponseElliptic;
}

// The designer with the case's Mode 1 requirements.
void SpecifyOrder(CFilterDesigner& d, const OrderCase& c) {
  d.showCircuit = 0;
  FilterRequirements& s = d.spec;
  s.filterType = OrderTypeOf(c.type);
  s.response = OrderResponseOf(c.response);
  s.specMode[s.filterType] = 1;
  if (s.filterType == kFilterLowPass || s.filterType == kFilterHighPass) {
    EdgeMode1Block& block = s.filterType == kFilterLowPass ? s.lowPassMode1 : s.highPassMode1;
    block = EdgeMode1Block{0, c.ripple, c.a, c.attenuation, c.b};
  } else {
    BandMode1Block& block = s.filterType == kFilterBandpass ? s.bandPassMode1 : s.notchMode1;
    block = BandMode1Block{c.a, 0, c.ripple, c.b, c.attenuation, c.c};
  }
}

class OrderReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  test::RecordingUi ui;
};

TEST_F(OrderReferenceTest, OrdersEqualScipy) {
  const std::vector<OrderCase> cases = ReadOrderCases();
  ASSERT_GT(cases.size(), 60u);
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.type + " " + c.response + " " + std::to_string(c.a) + " " + std::to_string(c.b) + " " +
                 std::to_string(c.c) + " R " + std::to_string(c.ripple) + " A " + std::to_string(c.attenuation));
    ActiveFilterDesigner d;
    SpecifyOrder(d, c);
    ui.messages.clear();
    const MessageId result = ComputeFilterDesign(d);
    if (c.order > 50) {
      // Beyond the design's limit: the order message names the order and the limit.
      EXPECT_EQ(result, kMsgAlreadyReported);
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].messageId, kMsgFilterOrderRange);
      EXPECT_NE(ui.messages[0].text.find(std::to_string(c.order)), std::string::npos) << ui.messages[0].text;
      continue;
    }
    EXPECT_EQ(result, kMsgOk);
    if (c.type == "bandpass" && c.response == "inverse_chebyshev") {
      // The designer takes the order of an inverse Chebyshev bandpass from its edges
      // scaled to the stopband width (the reference of that response): on a wide band the
      // geometric and arithmetic widths part and the order may come out one higher.
      EXPECT_GE(d.designOrder, std::max(c.order, 2));
      EXPECT_LE(d.designOrder, std::max(c.order, 2) + 1);
      continue;
    }
    EXPECT_EQ(d.designOrder, std::max(c.order, 2));
  }
}

}  // namespace
}  // namespace qv
