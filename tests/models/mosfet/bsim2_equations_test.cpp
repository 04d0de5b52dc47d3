// The BSIM2 intrinsic routine against properties its equations must have: the effective
// gate drive joins the strong-inversion drive with value and slope at VGHIGH; gm, gds, gmbs and the nine capacitances are the derivatives of the
// current and charges (central differences); the charges close in accumulation and in
// saturation in closed form; the bias is held at 2 VDD, 2 VGG and 2 VBB; the partition
// flag returns its values in place of the current.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "models/mosfet/bsim12.h"

namespace qv {
namespace {

// An NMOS of L = 2 um, W = 10 um with TOX = 250 A and the parameters of
// tests/data/app/reference/bsim2_bias_dc.cir (without their size dependence).
Bsim2SizeParams B2Params() {
  const double cox = 3.453e-13 / (0.025 * 1e-4), l = 2e-6, w = 10e-6;
  const double cwl = cox * w / l;
  Bsim2SizeParams p{};
  p.vfb = -0.9;
  p.phi = 0.75;
  p.k1 = 1.0;
  p.k2 = 0.06;
  p.eta0 = 0.002;
  p.etab = -0.001;
  p.beta0 = 500 * cwl;
  p.beta0B = -2 * cwl;
  p.betaS0 = 600 * cwl;
  p.betaSB = -3 * cwl;
  p.mu20 = 2.0;
  p.mu2B = 0.01;
  p.mu2G = -0.02;
  p.beta30 = 8 * cwl;
  p.beta3B = -0.5 * cwl;
  p.beta3G = -0.8 * cwl;
  p.beta40 = -1 * cwl;
  p.beta4B = 0.1 * cwl;
  p.beta4G = 0.15 * cwl;
  p.ua0 = 0.1;
  p.uab = -0.01;
  p.ub0 = 0.02;
  p.ubb = -0.002;
  p.u10 = 0.05;
  p.u1b = -0.005;
  p.u1d = 0.3;
  p.n0 = 1.3;
  p.nb = 0.4;
  p.nd = 0.01;
  p.vof0 = 1.5;
  p.vofb = -0.05;
  p.vofd = 0.02;
  p.ai0 = 2.0;
  p.aib = 0.1;
  p.bi0 = 20.0;
  p.bib = 0.5;
  p.vghigh = 0.25;
  p.vglow = -0.12;
  p.sqrtPhi = std::sqrt(p.phi);
  p.phiPow15 = p.sqrtPhi * p.phi;
  p.coxWL = cox * l * w * 1e4;
  p.coxWLThird = p.coxWL / 3.0;
  p.coxWLTwoThirds = 2.0 * p.coxWL / 3.0;
  p.betaSlopeTerm = p.betaSB - p.beta0B - 5.0 * (p.beta3B - 5.0 * p.beta4B);
  return p;
}

Bsim2Inputs B2Inputs(double xpart = 0.0) {
  Bsim2Inputs in;
  in.vtm = 8.625e-5 * 300.15;
  in.vdd = 5.0;
  in.vdsMax = 10.0;
  in.vgsMax = 10.0;
  in.vbsMin = -10.0;
  in.xpart = xpart;
  return in;
}

// The threshold at a bias (the routine returns it as von).
double Threshold(double vds, double vbs) {
  return ComputeBsim2(vds, vbs, 2.0, B2Params(), B2Inputs(), false).von;
}

struct B2Bias {
  double vgs, vds, vbs;
  const char* region;
};

std::string At(const B2Bias& b) {
  return std::string(b.region) + " vgs " + std::to_string(b.vgs) + " vds " + std::to_string(b.vds) + " vbs " +
         std::to_string(b.vbs);
}

// Biases of every region; the gate voltages of the spline and exponential regions are
// set from the threshold.
const B2Bias kB2Biases[] = {
    {2.0, 0.1, 0.0, "linear"},          {2.0, 4.0, 0.0, "saturation"},    {5.0, 5.0, -2.0, "strong"},
    {3.0, 8.0, 0.0, "hot electrons"},   {2.0, 1.0, 0.3, "forward bulk"},  {0.0, 1.0, 0.0, "spline, saturated"},
    {0.0, 0.02, -1.0, "spline, linear"}, {0.0, 2.0, 0.0, "exponential"}, {0.0, 0.05, -1.5, "exponential, linear"},
};
const double kDrive[] = {0, 0, 0, 0, 0, 0.1, 0.2, -0.2, -0.3};  // vgst of the last four

B2Bias Resolved(std::size_t i) {
  B2Bias b = kB2Biases[i];
  if (b.vgs == 0.0) b.vgs = Threshold(b.vds, b.vbs) + kDrive[i];
  return b;
}

double Current(double vgs, double vds, double vbs) {
  return ComputeBsim2(vds, vbs, vgs, B2Params(), B2Inputs(), false).cdrain;
}

// gm, gds and gmbs are the slopes of the current in every region.
TEST(Bsim2Equations, ConductancesAreTheSlopesOfTheCurrent) {
  for (std::size_t i = 0; i < std::size(kB2Biases); ++i) {
    const B2Bias b = Resolved(i);
    const Bsim12Output o = ComputeBsim2(b.vds, b.vbs, b.vgs, B2Params(), B2Inputs(), false);
    ASSERT_GT(o.cdrain, 1e-12) << At(b);
    const double h = 1e-6;
    const double gm = (Current(b.vgs + h, b.vds, b.vbs) - Current(b.vgs - h, b.vds, b.vbs)) / (2 * h);
    const double gds = (Current(b.vgs, b.vds + h, b.vbs) - Current(b.vgs, b.vds - h, b.vbs)) / (2 * h);
    const double gmbs = (Current(b.vgs, b.vds, b.vbs + h) - Current(b.vgs, b.vds, b.vbs - h)) / (2 * h);
    const double scale = std::fabs(o.gm) + std::fabs(o.gds) + std::fabs(o.gmbs);
    EXPECT_NEAR(o.gm, gm, 1e-6 * scale) << At(b);
    EXPECT_NEAR(o.gds, gds, 1e-6 * scale) << At(b);
    EXPECT_NEAR(o.gmbs, gmbs, 1e-6 * scale) << At(b);
  }
}

// The value the partition flag asks for, at a bias (charges in pC, capacitances in pF).
double Returned(int flag, double vgs, double vds, double vbs) {
  return ComputeBsim2(vds, vbs, vgs, B2Params(), B2Inputs(flag), false).cdrain;
}

// The nine capacitances are the slopes of the three charges by the gate, drain and source
// voltages, the bulk held (the flags -10 ... -21 against differences of -6, -7, -8).
TEST(Bsim2Equations, CapacitancesAreTheSlopesOfTheCharges) {
  for (std::size_t i = 0; i < std::size(kB2Biases); ++i) {
    const B2Bias b = Resolved(i);
    // A bulk at 0 V lies on the joint of the threshold's two forms (their second
    // derivatives differ), where a central difference errs by the order of the step.
    const double h = 1e-7;
    for (int charge = 0; charge < 3; ++charge) {
      const int q = -6 - charge;  // gate, bulk, drain charge
      auto at = [&](double dg, double dd, double ds) {
        // A source raised by ds lowers vgs, vds and vbs by ds.
        return Returned(q, b.vgs + dg - ds, b.vds + dd - ds, b.vbs - ds);
      };
      const double byGate = (at(h, 0, 0) - at(-h, 0, 0)) / (2 * h);
      const double byDrain = (at(0, h, 0) - at(0, -h, 0)) / (2 * h);
      const double bySource = (at(0, 0, h) - at(0, 0, -h)) / (2 * h);
      const int first = charge == 0 ? -10 : charge == 1 ? -14 : -18;  // c.gb, c.db, c.sb
      double scale = 0.0;
      for (int k = 0; k < 3; ++k) scale = std::max(scale, std::fabs(Returned(first - k, b.vgs, b.vds, b.vbs)));
      EXPECT_NEAR(Returned(first, b.vgs, b.vds, b.vbs), byGate, 1e-6 * scale) << At(b) << " charge " << charge;
      EXPECT_NEAR(Returned(first - 1, b.vgs, b.vds, b.vbs), byDrain, 1e-6 * scale) << At(b) << " charge " << charge;
      EXPECT_NEAR(Returned(first - 2, b.vgs, b.vds, b.vbs), bySource, 1e-6 * scale) << At(b) << " charge " << charge;
    }
  }
}

// The effective gate drive is continuous with its slope where the spline meets the
// strong-inversion drive vgst (VGHIGH): the current and gm on either side agree to the
// step. At VGLOW the exponential region's current Beta Vt^2 exp0^2 (1 - exp(-vds/Vt))
// meets the strong-inversion form of the same drive, which divides by the mobility and
// velocity factors (about 1 there): the two agree to a few parts in 1000.
TEST(Bsim2Equations, TheSplineJoinsTheGateDrives) {
  const Bsim2SizeParams p = B2Params();
  for (double vds : {0.05, 2.0}) {
    const double vth = Threshold(vds, 0.0);
    const double e = 1e-9;
    const Bsim12Output below = ComputeBsim2(vds, 0.0, vth + p.vghigh - e, p, B2Inputs(), false);
    const Bsim12Output above = ComputeBsim2(vds, 0.0, vth + p.vghigh + e, p, B2Inputs(), false);
    EXPECT_NEAR(below.cdrain, above.cdrain, 4 * e * below.gm) << "vds " << vds;
    EXPECT_NEAR(below.gm, above.gm, 1e-6 * below.gm) << "vds " << vds;
    const Bsim12Output exponential = ComputeBsim2(vds, 0.0, vth + p.vglow - e, p, B2Inputs(), false);
    const Bsim12Output spline = ComputeBsim2(vds, 0.0, vth + p.vglow + e, p, B2Inputs(), false);
    EXPECT_NEAR(spline.cdrain / exponential.cdrain, 1.0, 5e-3) << "vds " << vds;
    EXPECT_NEAR(spline.gm / exponential.gm, 1.0, 1e-2) << "vds " << vds;
  }
}

// Closed forms of the charges: in accumulation the gate holds Cox W L (vgs - vbs - VFB);
// in saturation the drain holds 40 % of the channel's (2/3) Cox W L vgst; the four
// charges sum to zero (flag -9 is the source's).
TEST(Bsim2Equations, ChargesInAccumulationAndSaturation) {
  const Bsim2SizeParams p = B2Params();
  const double pico = 1e-12;
  EXPECT_NEAR(Returned(-6, -2.0, 1.0, -1.0) * pico, p.coxWL * (-2.0 + 1.0 - p.vfb), 1e-12 * p.coxWL);
  EXPECT_NEAR(Returned(-7, -2.0, 1.0, -1.0), -Returned(-6, -2.0, 1.0, -1.0), 1e-12);
  EXPECT_EQ(Returned(-8, -2.0, 1.0, -1.0), 0.0);
  const double vgs = 2.0, vds = 4.0;
  const double vgst = vgs - Threshold(vds, 0.0);
  EXPECT_NEAR(Returned(-8, vgs, vds, 0.0) * pico, -0.4 * p.coxWLTwoThirds * vgst, 1e-12 * p.coxWL);
  double sum = 0.0;
  for (int flag : {-6, -7, -8, -9}) sum += Returned(flag, vgs, vds, 0.0);
  EXPECT_NEAR(sum, 0.0, 1e-12);
}

// The flags -2 to -5 return the conductances, -4 the output resistance; 0, -1 and any
// other value the current; 2 and above compute no charges; below -4 the charges are
// computed whether or not the analysis needs them.
TEST(Bsim2Equations, ThePartitionFlagChoosesTheReturnedValue) {
  const Bsim2SizeParams p = B2Params();
  const Bsim12Output o = ComputeBsim2(2.0, 0.0, 2.0, p, B2Inputs(), true);
  const struct {
    double flag;
    double expected;
  } cases[] = {{0.0, o.cdrain}, {-1.0, o.cdrain}, {0.7, o.cdrain}, {-1.9, o.cdrain}, {-2.0, o.gm},
               {-3.0, o.gds},   {-4.0, 1.0 / o.gds}, {-5.0, o.gmbs}, {-25.0, o.cdrain}, {-10.5, o.caps.cggb / 1e-12}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ComputeBsim2(2.0, 0.0, 2.0, p, B2Inputs(c.flag), true).cdrain, c.expected) << c.flag;
  EXPECT_EQ(ComputeBsim2(2.0, 0.0, 2.0, p, B2Inputs(2.0), true).qgate, 0.0);
  EXPECT_EQ(ComputeBsim2(2.0, 0.0, 2.0, p, B2Inputs(1.0), true).qgate, o.qgate);
  EXPECT_EQ(ComputeBsim2(2.0, 0.0, 2.0, p, B2Inputs(-4.0), false).qgate, 0.0);
  EXPECT_EQ(ComputeBsim2(2.0, 0.0, 2.0, p, B2Inputs(-5.0), false).qgate, o.qgate);
}

// Beyond 2 VBB, 2 VGG and 2 VDD the routine computes at the bound: the same current and
// charges, and no slope by the held voltage. With the VBB of the parameter table (5) that
// bound is 10 V: every vbs below it is raised to 10 V, as the published model does.
TEST(Bsim2Equations, TheBiasIsHeldAtTwiceVddVggAndVbb) {
  const Bsim2SizeParams p = B2Params();
  const Bsim12Output atBound = ComputeBsim2(2.0, -10.0, 2.0, p, B2Inputs(), true);
  const Bsim12Output beyond = ComputeBsim2(2.0, -12.0, 2.0, p, B2Inputs(), true);
  EXPECT_EQ(beyond.cdrain, atBound.cdrain);
  EXPECT_EQ(beyond.qbulk, atBound.qbulk);
  EXPECT_EQ(beyond.gmbs, 0.0);
  EXPECT_NE(atBound.gmbs, 0.0);
  EXPECT_EQ(ComputeBsim2(12.0, 0.0, 2.0, p, B2Inputs(), false).cdrain, ComputeBsim2(10.0, 0.0, 2.0, p, B2Inputs(), false).cdrain);
  EXPECT_EQ(ComputeBsim2(2.0, 0.0, 11.0, p, B2Inputs(), false).gm, 0.0);

  Bsim2Inputs tableVbb = B2Inputs();
  tableVbb.vbsMin = 2.0 * 5.0;
  const Bsim12Output raised = ComputeBsim2(2.0, 0.0, 2.0, p, tableVbb, false);
  EXPECT_EQ(raised.cdrain, ComputeBsim2(2.0, 10.0, 2.0, p, B2Inputs(), false).cdrain);
  EXPECT_EQ(ComputeBsim2(2.0, -3.0, 2.0, p, tableVbb, false).cdrain, raised.cdrain);
  EXPECT_GT(raised.cdrain, ComputeBsim2(2.0, 0.0, 2.0, p, B2Inputs(), false).cdrain);
}

// The terms of the bulk voltage kept between calls give the results computed afresh, to
// the last bit, along a sequence that returns to earlier bulk voltages and holds one at
// 2 VBB (whose terms have no slope by vbs, unlike the same value not held).
TEST(Bsim2Equations, KeptBulkTermsGiveTheResultsComputedAfresh) {
  const Bsim2SizeParams p = B2Params();
  Bsim2BulkTerms kept{};
  const struct {
    double vgs, vds, vbs;
  } steps[] = {{2.0, 1.0, 0.0}, {2.1, 1.5, 0.0}, {2.1, 1.5, -1.0}, {0.5, 2.0, -1.0}, {2.0, 1.0, 0.3},
               {2.0, 1.0, -12.0}, {2.0, 1.0, -10.0}, {2.0, 1.0, -10.0}, {3.0, 0.1, 0.0}};
  for (const auto& st : steps) {
    const Bsim12Output fresh = ComputeBsim2(st.vds, st.vbs, st.vgs, p, B2Inputs(), true);
    const Bsim12Output reused = ComputeBsim2(st.vds, st.vbs, st.vgs, p, B2Inputs(), true, &kept);
    EXPECT_EQ(reused.cdrain, fresh.cdrain) << st.vbs;
    EXPECT_EQ(reused.gm, fresh.gm) << st.vbs;
    EXPECT_EQ(reused.gds, fresh.gds) << st.vbs;
    EXPECT_EQ(reused.gmbs, fresh.gmbs) << st.vbs;
    EXPECT_EQ(reused.qbulk, fresh.qbulk) << st.vbs;
    EXPECT_EQ(reused.caps.cbsb, fresh.caps.cbsb) << st.vbs;
  }
}

// Without a subthreshold slope (N0 = 0) the gate drive is vgst itself: below the
// threshold the channel carries nothing, the current is held at 1e-50 and gds at 1e-20.
TEST(Bsim2Equations, AnOffDeviceKeepsItsFloors) {
  Bsim2SizeParams p = B2Params();
  p.n0 = 0.0;
  const Bsim12Output o = ComputeBsim2(2.0, 0.0, 0.3, p, B2Inputs(), false);
  EXPECT_EQ(o.cdrain, 1e-50);
  EXPECT_EQ(o.gds, 1e-20);
  EXPECT_EQ(o.gm, 0.0);
  EXPECT_EQ(o.gmbs, 0.0);
}

}  // namespace
}  // namespace qv
