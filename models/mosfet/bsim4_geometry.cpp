// The geometry rules of BSIM4 junctions and diffusion resistances: finger counts, the
// perimeters and areas of isolated, shared and merged sides, and the end and interior
// resistances of each side by GEOMOD and RGEOMOD. A count of 0 fingers gives a resistance
// of 0 (no division by zero reaches the equations).
#include <algorithm>
#include <cmath>

#include "core/report_message.h"
#include "models/mosfet/bsim4.h"

namespace qv {

namespace {

// The kind describes the end diffusions of a side. Interior diffusions lie between two gates and
// get the shared size whatever the kind.
enum class SideKind { Isolated, Shared, Merged };

// The kind of the end of each side by GEOMOD 0 to 8: source, then drain.
constexpr SideKind kSides[9][2] = {
    {SideKind::Isolated, SideKind::Isolated}, {SideKind::Isolated, SideKind::Shared},
    {SideKind::Shared, SideKind::Isolated},   {SideKind::Shared, SideKind::Shared},
    {SideKind::Isolated, SideKind::Merged},   {SideKind::Shared, SideKind::Merged},
    {SideKind::Merged, SideKind::Isolated},   {SideKind::Merged, SideKind::Shared},
    {SideKind::Merged, SideKind::Merged}};

// Gives 0 for a zero denominator instead of infinity. The resistance code below reads 0 as "no
// such path", so the zero drops out of the parallel combination.
double Ratio(double numerator, double denominator) { return denominator == 0.0 ? 0.0 : numerator / denominator; }

// The flag string has to agree with the arguments: "NF" is followed by the part and "F" is not. A
// caller without a part passes null.
void Warn(const void* part, const char* format, int value) {
  if (part) ReportMessage("NF", part, format, value);
  else ReportMessage("F", format, value);
}

}  // namespace

// Counts gate edges per side, so an interior diffusion, which serves two gates, counts twice, and
// for a whole nf of 1 or more the two counts of a side add up to nf. With nf = 3 both sides have 2
// interior and 1 end. With nf = 4 one side has 2 interior and 2 end while the other has 4 interior
// and none at the ends.
Bsim4FingerCount Bsim4FingerCounts(double nf, int min) {
  // Parity comes from the truncated count, but the sums below use nf itself: 3.5 counts as odd and
  // gives 2.5 interior edges.
  const long whole = static_cast<long>(nf);
  if (whole % 2 != 0) {
    const double interior = 2.0 * std::max((nf - 1.0) / 2.0, 0.0);
    return {interior, 1.0, interior, 1.0};
  }
  // The floor at 0 matters for nf below 2, where nf / 2 - 1 is negative. At nf = 2 both edges of
  // this side are ends and the interior count is 0.
  const double interior = 2.0 * std::max(nf / 2.0 - 1.0, 0.0);
  // An even device has both ends on the same side, and min chooses which. An odd device has one
  // end on each side, so min has no effect there.
  if (min == 1) return {interior, 2.0, nf, 0.0};
  return {nf, 0.0, interior, 2.0};
}

// Writes the four outputs for geo 0 to 10. For another geo it warns and leaves them untouched, so
// the caller must have initialised them.
void Bsim4JunctionGeometry(int min, double nf, int geo, double weffCJ, double dmcg, double dmci, double dmdg,
                           double* ps, double* pd, double* as, double* ad) {
  // Sizes per gate edge. The gate edge itself is left out of the perimeter, so an isolated end
  // counts weffCJ once, and a shared diffusion contributes just its two short sides. With weffCJ =
  // 1, dmcg = 0.1 and dmci = 0.2 the isolated perimeter is 1.6, the shared one 0.2 and the
  // isolated area 0.3.
  const double pIso = 2.0 * (dmcg + dmci) + weffCJ, pSha = 2.0 * dmcg, pMer = 2.0 * dmdg;
  const double aIso = (dmcg + dmci) * weffCJ, aSha = dmcg * weffCJ, aMer = dmdg * weffCJ;
  if (geo >= 0 && geo < 9) {
    const Bsim4FingerCount n = Bsim4FingerCounts(nf, min);
    auto side = [&](SideKind kind, double nuEnd, double nuInt, double* p, double* a) {
      switch (kind) {
        case SideKind::Isolated:
          *p = nuEnd * pIso + nuInt * pSha;
          *a = nuEnd * aIso + nuInt * aSha;
          return;
        case SideKind::Shared:
          *p = (nuEnd + nuInt) * pSha;
          *a = (nuEnd + nuInt) * aSha;
          return;
        case SideKind::Merged:
          *p = nuEnd * pMer + nuInt * pSha;
          *a = nuEnd * aMer + nuInt * aSha;
          return;
      }
    };
    side(kSides[geo][0], n.sourceEnd, n.sourceInterior, ps, as);
    side(kSides[geo][1], n.drainEnd, n.drainInterior, pd, ad);
    return;
  }
  // These two layouts ignore min and the finger counts: one side has an isolated edge plus nf - 1
  // shared ones, the other has nf shared ones. With nf = 4 and geo 9 the source perimeter is pIso
  // + 3 pSha and the drain's is 4 pSha; geo 10 swaps them.
  if (geo == 9 || geo == 10) {
    const double pOne = pIso + (nf - 1.0) * pSha, pAll = nf * pSha;
    const double aOne = aIso + (nf - 1.0) * aSha, aAll = nf * aSha;
    *ps = geo == 9 ? pOne : pAll;
    *pd = geo == 9 ? pAll : pOne;
    *as = geo == 9 ? aOne : aAll;
    *ad = geo == 9 ? aAll : aOne;
    return;
  }
  Warn(nullptr, "Warning: Specified GEO = %d not matched", geo);
}

// Sheet resistance times length over width, with the nuEnd ends in parallel. With rsh = 10, dmcg =
// 1e-7, weffCJ = 1e-6 and nuEnd = 2, the by-length case gives 0.5 ohm. An rgeo that fits neither
// case for this side warns and returns previous.
double Bsim4EndResistanceIsolated(const void* part, double weffCJ, double rsh, double dmcg, double dmci,
                                  double nuEnd, int rgeo, int side, double previous) {
  const bool source = side == 1;
  // One rgeo codes both sides: 2 means by length at the source and by width at the drain. Values 5
  // and 6 match at the source alone, 7 and 8 at the drain alone.
  const bool byLength = source ? (rgeo == 1 || rgeo == 2 || rgeo == 5) : (rgeo == 1 || rgeo == 3 || rgeo == 7);
  const bool byWidth = source ? (rgeo == 3 || rgeo == 4 || rgeo == 6) : (rgeo == 2 || rgeo == 4 || rgeo == 8);
  if (byLength) return nuEnd == 0.0 ? 0.0 : Ratio(rsh * dmcg, weffCJ * nuEnd);
  if (byWidth) {
    // The message does not stop the calculation: Ratio then turns the zero denominator into a
    // resistance of 0.
    if (dmcg + dmci == 0.0) ReportMessage("NF", part, "(DMCG + DMCI) can not be equal to zero");
    return nuEnd == 0.0 ? 0.0 : Ratio(rsh * weffCJ, 3.0 * nuEnd * (dmcg + dmci));
  }
  Warn(part, "Warning: Specified RGEO = %d not matched", rgeo);
  return previous;
}

// Picks the case as the isolated version does, but a shared end has no dmci part. Its by-width
// divisor is 6 x dmcg, which equals the isolated 3 x (dmcg + dmci) when dmci equals dmcg.
double Bsim4EndResistanceShared(const void* part, double weffCJ, double rsh, double dmcg, double nuEnd, int rgeo,
                                int side, double previous) {
  const bool source = side == 1;
  const bool byLength = source ? (rgeo == 1 || rgeo == 2 || rgeo == 5) : (rgeo == 1 || rgeo == 3 || rgeo == 7);
  const bool byWidth = source ? (rgeo == 3 || rgeo == 4 || rgeo == 6) : (rgeo == 2 || rgeo == 4 || rgeo == 8);
  if (byLength) return nuEnd == 0.0 ? 0.0 : Ratio(rsh * dmcg, weffCJ * nuEnd);
  if (byWidth) {
    if (dmcg == 0.0) ReportMessage("NF", part, "DMCG can not be equal to zero");
    return nuEnd == 0.0 ? 0.0 : Ratio(rsh * weffCJ, 6.0 * nuEnd * dmcg);
  }
  Warn(part, "Warning: Specified RGEO = %d not matched", rgeo);
  return previous;
}

// Combines the end and interior resistance of one side in parallel; side 1 is the source and any
// other value the drain. An unmatched geo returns 0 after a warning.
double Bsim4RdseffGeo(const void* part, double nf, int geo, int rgeo, int min, double weffCJ, double rsh,
                      double dmcg, double dmci, double dmdg, int side) {
  const bool source = side == 1;
  double interior = 0.0, end = 0.0;
  if (geo >= 0 && geo < 9) {
    const Bsim4FingerCount n = Bsim4FingerCounts(nf, min);
    const double nuInt = source ? n.sourceInterior : n.drainInterior;
    const double nuEnd = source ? n.sourceEnd : n.drainEnd;
    interior = nuInt == 0.0 ? 0.0 : Ratio(rsh * dmcg, weffCJ * nuInt);
    switch (kSides[geo][source ? 0 : 1]) {
      case SideKind::Isolated:
        end = Bsim4EndResistanceIsolated(part, weffCJ, rsh, dmcg, dmci, nuEnd, rgeo, side, 0.0);
        break;
      case SideKind::Shared:
        end = Bsim4EndResistanceShared(part, weffCJ, rsh, dmcg, nuEnd, rgeo, side, 0.0);
        break;
      case SideKind::Merged:
        // GEOMOD 5 and 7 divide the merged end among its fingers, 4, 6 and 8 do not.
        end = geo == 5 || geo == 7 ? (nuEnd == 0.0 ? 0.0 : Ratio(rsh * dmdg, weffCJ * nuEnd))
                                   : Ratio(rsh * dmdg, weffCJ);
        break;
    }
  } else if (geo == 9 || geo == 10) {
    const bool single = (geo == 9) == source;  // the side with the one isolated end
    if (single) {
      // Two end edges in parallel give the factor 0.5, which leaves nf - 2 edges for the interior.
      // With R = rsh x dmcg / weffCJ and nf = 4, end and interior are R / 2 each and the total is
      // R / 4.
      end = 0.5 * Ratio(rsh * dmcg, weffCJ);
      interior = nf == 2.0 ? 0.0 : Ratio(rsh * dmcg, weffCJ * (nf - 2.0));
    } else {
      interior = Ratio(rsh * dmcg, weffCJ * nf);
    }
  } else {
    Warn(part, "Warning: Specified GEO = %d not matched", geo);
    return 0.0;
  }
  // A part that is zero or negative counts as absent, so the other one is taken alone. This also
  // covers the single side at nf = 1, where nf - 2 makes the interior negative.
  double total;
  if (interior <= 0.0) total = end;
  else if (end <= 0.0) total = interior;
  else total = end * interior / (end + interior);
  // Zero is reported but still returned, so a caller that turns the result into a conductance has
  // to handle it.
  if (total == 0.0) ReportMessage("NF", part, "Warning: Zero resistance returned from RdseffGeo");
  return total;
}

// Finds the voltage at which the diode current reaches ijth. With x = exp(v / nvtm), the equation
// x - 1 + xExpBV - xExpBV / x = ijth / isb becomes a quadratic, and its positive root is used. For
// xExpBV = 0, ijth = 0.1 and isb = 1e-14 the result is nvtm x ln(1 + 1e13), about 29.9 nvtm. isb
// must not be zero.
double Bsim4DiodeLimitVoltage(double nvtm, double ijth, double isb, double xExpBV) {
  const double tb = 1.0 + ijth / isb - xExpBV;
  return nvtm * std::log((tb + std::sqrt(tb * tb + 4.0 * xExpBV)) / 2.0);
}

}  // namespace qv
