// The VALUE text of a BSIM4 instance: every value it gives is stored with its given mark,
// the mode words and MIN as truncated integers with their bits, IC's three values each
// with their own bit; values it does not give keep their place unmarked.
#include <gtest/gtest.h>

#include <string>

#include "devices/bsim4_records.h"
#include "netlist/builders/build_mosfets.h"
#include "tests/netlist/expand_fixture.h"

namespace qv::test {
namespace {

using Bsim4ValueScan = ExpandFixture;

TEST_F(Bsim4ValueScan, SizesAndInitialConditions) {
  Bsim4Mosfet d{};
  ASSERT_EQ(ScanBsim4Value(nullptr, d, "L=1U W=10U IC=1,2,3"), kMsgOk);
  EXPECT_DOUBLE_EQ(d.l, 1e-6);
  EXPECT_DOUBLE_EQ(d.w, 10e-6);
  EXPECT_EQ(d.lGiven, 1);
  EXPECT_EQ(d.wGiven, 1);
  EXPECT_EQ(d.nfGiven, 0);
  EXPECT_EQ(d.adGiven, 0);
  EXPECT_DOUBLE_EQ(d.icVds, 1.0);
  EXPECT_DOUBLE_EQ(d.icVgs, 2.0);
  EXPECT_DOUBLE_EQ(d.icVbs, 3.0);
  EXPECT_EQ(d.givenBits, kB4GivenIcVds | kB4GivenIcVgs | kB4GivenIcVbs);
  EXPECT_EQ(d.off, 0);
}

TEST_F(Bsim4ValueScan, ModeWordsAndFingersAsIntegersWithTheirBits) {
  Bsim4Mosfet d{};
  ASSERT_EQ(ScanBsim4Value(nullptr, d,
                           "NF=4 MIN=1.7 AD=1P AS=2P PD=3U PS=4U NRD=0 NRS=2 OFF RBDB=11 RBPS=12 RGATEMOD=2.9 "
                           "RBODYMOD=1 GEOMOD=3 RGEOMOD=1 TRNQSMOD=1 ACNQSMOD=0 IC=0.5"),
            kMsgOk);
  EXPECT_DOUBLE_EQ(d.nf, 4.0);
  EXPECT_EQ(d.min, 1);
  EXPECT_EQ(d.minGiven, 1);
  EXPECT_DOUBLE_EQ(d.ad, 1e-12);
  EXPECT_DOUBLE_EQ(d.as, 2e-12);
  EXPECT_DOUBLE_EQ(d.pd, 3e-6);
  EXPECT_DOUBLE_EQ(d.ps, 4e-6);
  EXPECT_DOUBLE_EQ(d.nrd, 0.0);
  EXPECT_EQ(d.nrdGiven, 1);
  EXPECT_DOUBLE_EQ(d.nrs, 2.0);
  EXPECT_EQ(d.off, 1);
  EXPECT_DOUBLE_EQ(d.rbdb, 11.0);
  EXPECT_EQ(d.rbdbGiven, 1);
  EXPECT_DOUBLE_EQ(d.rbps, 12.0);
  EXPECT_EQ(d.rbpsGiven, 1);
  EXPECT_EQ(d.rbsbGiven, 0);
  EXPECT_EQ(d.rgateMod, 2);
  EXPECT_EQ(d.rbodyMod, 1);
  EXPECT_EQ(d.geoMod, 3);
  EXPECT_EQ(d.rgeoMod, 1);
  EXPECT_EQ(d.trnqsMod, 1);
  EXPECT_EQ(d.acnqsMod, 0);
  EXPECT_EQ(d.givenBits, kB4GivenIcVds | kB4GivenTrnqsmod | kB4GivenAcnqsmod | kB4GivenRbodymod |
                             kB4GivenRgatemod | kB4GivenGeomod | kB4GivenRgeomod);
  EXPECT_DOUBLE_EQ(d.icVds, 0.5);
}

TEST_F(Bsim4ValueScan, MalformedTextIsReported) {
  Bsim4Mosfet d{};
  EXPECT_EQ(ScanBsim4Value(nullptr, d, "L 1U"), kMsgAlreadyReported);
  EXPECT_FALSE(ui_.messages.empty());
}

}  // namespace
}  // namespace qv::test
