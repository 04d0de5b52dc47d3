// The BSIM4 geometry rules, checked against hand-worked layouts: finger counts, junction
// perimeters and areas of isolated, shared and merged sides, diffusion resistances of
// the end and interior contacts, and the diode limiting voltage against the diode law.
#include <gtest/gtest.h>

#include <cmath>

#include "models/mosfet/bsim4.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

TEST(Bsim4Geometry, FingerCounts) {
  const struct {
    double nf;
    int min;
    Bsim4FingerCount expected;
  } cases[] = {
      {4, 0, {4, 0, 2, 2}}, {4, 1, {2, 2, 4, 0}}, {3, 0, {2, 1, 2, 1}},
      {1, 0, {0, 1, 0, 1}}, {2, 0, {2, 0, 0, 2}}, {3.5, 0, {2.5 * 2 / 2, 1, 2.5, 1}},
  };
  for (const auto& c : cases) {
    const Bsim4FingerCount n = Bsim4FingerCounts(c.nf, c.min);
    EXPECT_DOUBLE_EQ(n.drainInterior, c.expected.drainInterior) << c.nf << " " << c.min;
    EXPECT_DOUBLE_EQ(n.drainEnd, c.expected.drainEnd) << c.nf << " " << c.min;
    EXPECT_DOUBLE_EQ(n.sourceInterior, c.expected.sourceInterior) << c.nf << " " << c.min;
    EXPECT_DOUBLE_EQ(n.sourceEnd, c.expected.sourceEnd) << c.nf << " " << c.min;
  }
}

// W = 1 um, DMCG = 0.1 um, DMCI = 0.2 um, DMDG = 0.05 um: an isolated end has perimeter
// 2 (0.3 um) + 1 um = 1.6 um and area 0.3 pm^2, a shared contact 0.2 um and 0.1 pm^2,
// a merged end 0.1 um and 0.05 pm^2.
TEST(Bsim4Geometry, JunctionPerimetersAndAreas) {
  constexpr double w = 1e-6, dmcg = 0.1e-6, dmci = 0.2e-6, dmdg = 0.05e-6;
  const struct {
    double nf;
    int min, geo;
    double ps, pd, as, ad;  // um and pm^2
  } cases[] = {
      {1, 0, 0, 1.6, 1.6, 0.3, 0.3},
      {4, 0, 0, 2 * 1.6 + 2 * 0.2, 4 * 0.2, 2 * 0.3 + 2 * 0.1, 4 * 0.1},  // source ends 2, interior 2
      {1, 0, 3, 0.2, 0.2, 0.1, 0.1},                                      // both shared
      {1, 0, 8, 0.1, 0.1, 0.05, 0.05},                                    // both merged
      {3, 0, 4, 1.6 + 2 * 0.2, 0.1 + 2 * 0.2, 0.3 + 2 * 0.1, 0.05 + 2 * 0.1},
      {3, 0, 9, 1.6 + 2 * 0.2, 3 * 0.2, 0.3 + 2 * 0.1, 3 * 0.1},
      {3, 0, 10, 3 * 0.2, 1.6 + 2 * 0.2, 3 * 0.1, 0.3 + 2 * 0.1},
  };
  for (const auto& c : cases) {
    double ps = -1, pd = -1, as = -1, ad = -1;
    Bsim4JunctionGeometry(c.min, c.nf, c.geo, w, dmcg, dmci, dmdg, &ps, &pd, &as, &ad);
    EXPECT_NEAR(ps, c.ps * 1e-6, 1e-18) << "GEO " << c.geo << " NF " << c.nf;
    EXPECT_NEAR(pd, c.pd * 1e-6, 1e-18) << "GEO " << c.geo << " NF " << c.nf;
    EXPECT_NEAR(as, c.as * 1e-12, 1e-24) << "GEO " << c.geo << " NF " << c.nf;
    EXPECT_NEAR(ad, c.ad * 1e-12, 1e-24) << "GEO " << c.geo << " NF " << c.nf;
  }
}

TEST(Bsim4Geometry, UnknownGeoIsReportedAndChangesNothing) {
  test::RecordingUi ui;
  double ps = 1, pd = 2, as = 3, ad = 4;
  Bsim4JunctionGeometry(0, 1, 11, 1e-6, 1e-7, 1e-7, 0, &ps, &pd, &as, &ad);
  EXPECT_EQ(ps, 1);
  EXPECT_EQ(pd, 2);
  EXPECT_EQ(as, 3);
  EXPECT_EQ(ad, 4);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("Specified GEO = 11 not matched"), std::string::npos) << ui.messages[0].text;
}

// RSH = 10 ohm, W = 1 um, DMCG = 0.1 um, DMCI = 0.2 um, DMDG = 0.05 um.
TEST(Bsim4Geometry, DiffusionResistances) {
  constexpr double w = 1e-6, rsh = 10, dmcg = 0.1e-6, dmci = 0.2e-6, dmdg = 0.05e-6;
  const struct {
    double nf;
    int geo, rgeo, side;
    double ohms;
  } cases[] = {
      {1, 0, 1, 1, 1.0},                           // one end, by its length: RSH DMCG / W
      {1, 0, 3, 1, 10.0 / (3 * 0.3)},              // one end, by its width: RSH W / (3 (DMCG + DMCI))
      {1, 3, 4, 0, 10.0 / (6 * 0.1)},              // shared end by width: RSH W / (6 DMCG)
      {1, 8, 1, 1, 0.5},                           // merged: RSH DMDG / W
      {4, 0, 1, 0, 1.0 / 4},                       // drain: 4 interior contacts, no end
      {4, 0, 1, 1, 1.0 / 2 * 0.5 / (0.5 + 0.5)},   // source: 2 ends (0.5) with 2 interior (0.5)
      {3, 9, 1, 1, (0.5 * 1.0) * 1.0 / (0.5 + 1.0)},  // end 0.5 with interior RSH DMCG / (W (NF - 2))
      {3, 9, 1, 0, 1.0 / 3},                          // drain: interior RSH DMCG / (W NF)
  };
  for (const auto& c : cases) {
    test::RecordingUi ui;
    EXPECT_NEAR(Bsim4RdseffGeo(nullptr, c.nf, c.geo, c.rgeo, 0, w, rsh, dmcg, dmci, dmdg, c.side), c.ohms, 1e-12)
        << "NF " << c.nf << " GEO " << c.geo << " RGEO " << c.rgeo << " side " << c.side;
    EXPECT_TRUE(ui.messages.empty());
  }
  test::RecordingUi ui;
  EXPECT_EQ(Bsim4RdseffGeo(nullptr, 1, 0, 0, 0, w, rsh, dmcg, dmci, dmdg, 1), 0.0);  // RGEO 0 is no contact model
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[0].text.find("Specified RGEO = 0 not matched"), std::string::npos);
  EXPECT_NE(ui.messages[1].text.find("Zero resistance returned from RdseffGeo"), std::string::npos);
}

// The limit voltage is where the diode current Isb (exp(V / Nvt) - 1) reaches Ijth
// (without breakdown); with breakdown the current Isb (exp(V/Nvt) - 1 + XExpBV
// (1 - exp(-V/Nvt))) does.
TEST(Bsim4Geometry, DiodeLimitVoltageMeetsTheDiodeLaw) {
  const double nvtm = 0.0259, isb = 1e-14;
  for (double ijth : {0.1, 1e-3, 10.0}) {
    for (double xExpBV : {0.0, 1e-3}) {
      const double v = Bsim4DiodeLimitVoltage(nvtm, ijth, isb, xExpBV);
      const double e = std::exp(v / nvtm);
      EXPECT_NEAR(isb * (e - 1.0 + xExpBV * (1.0 - 1.0 / e)), ijth, 1e-9 * ijth) << ijth << " " << xExpBV;
    }
  }
}

}  // namespace
}  // namespace qv
