// Table arithmetic over parsed values: corner names and values, supply voltages, point
// walks, interpolation, and adding two I-V tables at the union of their voltages.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

#include "translate/ibis/ibis_records.h"
#include "translate/ibis/ibis_table_math.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// Filled by position, so a test can write a whole table as nested braces: voltage first, then the
// three corners.
struct Row {
  double x, typ, min, max;
};

// A table of rows whose values are all given (NaN marks a value given as NA).
std::unique_ptr<IbisTable> Table(const std::vector<Row>& rows) {
  auto table = std::make_unique<IbisTable>();
  for (const Row& r : rows) {
    RNGP* p = new RNGP();
    p->x = r.x;
    p->xState = kValueGiven;
    // Only NaN differs from itself, so v != v picks out NA. The stored value is then 0.0, and just
    // the state tells it from a given zero.
    auto set = [](double v, double& value, int& state) {
      state = v != v ? kValueNA : kValueGiven;
      value = v != v ? 0.0 : v;
    };
    set(r.typ, p->typ, p->typState);
    set(r.min, p->min, p->minState);
    set(r.max, p->max, p->maxState);
    // The back link must be taken before last moves on to p, or the row would point at itself.
    p->prev = table->last;
    if (table->last) table->last->next = p;
    else table->first = p;
    table->last = p;
    ++table->count;
  }
  return table;
}

// Flattens one corner into pairs in list order, so whole tables compare in one check. A corner
// that is not given shows up as -999.0, a value none of these tables holds.
std::vector<std::pair<double, double>> Points(const IbisTable& t, int corner) {
  std::vector<std::pair<double, double>> out;
  for (const RNGP* p = t.first; p; p = p->next)
    out.emplace_back(p->x, CornerState(*p, corner) == kValueGiven ? CornerY(*p, corner) : -999.0);
  return out;
}

const double NA = std::numeric_limits<double>::quiet_NaN();

TEST(IbisTableMath, CornerNamesAndValues) {
  EXPECT_STREQ(IbisCornerName(kCornerTyp), "TYP");
  EXPECT_STREQ(IbisCornerName(kCornerMin), "MIN");
  EXPECT_STREQ(IbisCornerName(kCornerMax), "MAX");
  EXPECT_STREQ(IbisCornerName(3), "UNK");
  RNG r;
  // The min corner holds the number 2 but is marked NA, which proves that the state decides and
  // not the number.
  r.typ = 1, r.typState = kValueGiven, r.min = 2, r.minState = kValueNA;
  double out = -1;
  EXPECT_EQ(GetRangeCornerValue(&r, kCornerTyp, out), 1);
  EXPECT_EQ(out, 1);
  // Reset to -1 so that a write by the refused call would show.
  out = -1;
  EXPECT_EQ(GetRangeCornerValue(&r, kCornerMin, out), 0);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(GetRangeCornerValue(nullptr, kCornerTyp, out), 0);
}

TEST(IbisTableMath, SupplyVoltages) {
  MDL m;
  m.modelType = kModelOutput;
  m.voltageRange = std::make_unique<RNG>();
  m.voltageRange->typ = 3.3, m.voltageRange->typState = kValueGiven;
  m.voltageRange->min = 3.0, m.voltageRange->minState = kValueGiven;
  double pcc, vcc, gcc, vee;
  GetCornerSupplyVoltages(m, kCornerMin, pcc, vcc, gcc, vee);
  EXPECT_EQ(std::make_tuple(pcc, vcc, gcc, vee), std::make_tuple(3.0, 3.0, 0.0, 0.0));
  GetCornerSupplyVoltages(m, kCornerMax, pcc, vcc, gcc, vee);  // no max: the typ value
  EXPECT_EQ(std::make_tuple(pcc, vcc, gcc, vee), std::make_tuple(3.3, 3.3, 0.0, 0.0));
  m.modelType = kModelOutputECL;
  m.pullupReference = std::make_unique<RNG>();
  m.pullupReference->typ = 5, m.pullupReference->typState = kValueGiven;
  // The pullup reference has no min, so its typ of 5 becomes vcc. The voltage range still gives
  // pcc its min of 3.0, and for this model type vee is 3.0 as well, where the plain output had 0.
  GetCornerSupplyVoltages(m, kCornerMin, pcc, vcc, gcc, vee);
  EXPECT_EQ(std::make_tuple(pcc, vcc, gcc, vee), std::make_tuple(3.0, 5.0, 0.0, 3.0));
}

TEST(IbisTableMath, WalksAndDirection) {
  // The min corner is given only at 2 V. It therefore counts as fewer than two points although the
  // table has three rows, and the search for its first point skips the rows at 0 and 1.
  auto t = Table({{0, 1, NA, 1}, {1, 2, NA, 2}, {2, 3, 5, 3}});
  EXPECT_EQ(HasFewerThanTwoPoints(t->first, kCornerMin), 1);
  EXPECT_EQ(HasFewerThanTwoPoints(t->first, kCornerTyp), 0);
  double x = 0, y = 0;
  ASSERT_TRUE(LastCornerPoint(t->first->next, kCornerTyp, x, y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(2.0, 3.0));
  ASSERT_TRUE(FirstCornerPoint(t->first, kCornerMin, x, y));
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(IbisTableDirection(t->first), 1);
  ReverseIbisTable(*t);
  EXPECT_EQ(IbisTableDirection(t->first), -1);
  EXPECT_EQ(t->first->x, 2.0);
  EXPECT_EQ(t->last->x, 0.0);
  // Two rows at the same voltage neither rise nor fall, hence direction 0.
  auto flat = Table({{1, 0, 0, 0}, {1, 1, 1, 1}});
  EXPECT_EQ(IbisTableDirection(flat->first), 0);
  // The table is still reversed here, so its first voltage is 2: the offset makes it 3.5 and the
  // negation -3.5. In the other order it would be -0.5.
  OffsetIbisTable(t->first, 1.5);
  NegateIbisTable(t->first);
  EXPECT_EQ(t->first->x, -3.5);
}

TEST(IbisTableMath, Interpolation) {
  auto t = Table({{0, 0, 0, 0}, {1, 10, 10, 10}, {2, 30, 30, 30}});
  double y = 0;
  EXPECT_EQ(InterpolateIbisTable(t.get(), kCornerTyp, 0.5, y), 1);
  EXPECT_DOUBLE_EQ(y, 5);
  // The last segment rises 20 per volt, so one volt past its end gives 30 + 20 = 50.
  EXPECT_EQ(InterpolateIbisTable(t.get(), kCornerTyp, 3, y), 1);  // beyond the last segment
  EXPECT_DOUBLE_EQ(y, 50);
  EXPECT_EQ(InterpolateIbisTable(t.get(), kCornerTyp, -1, y), 1);  // before the first
  EXPECT_DOUBLE_EQ(y, -10);
  // With a single given point there is no slope to follow, so its value 7 comes back unchanged and
  // the call still succeeds.
  auto single = Table({{1, 7, 7, 7}, {1, NA, NA, NA}});
  RNGP* cursor = single->first;
  EXPECT_EQ(InterpolateIbisPoints(cursor, 1, 5, kCornerTyp, y), 1);
  EXPECT_DOUBLE_EQ(y, 7);
  RNGP* none = nullptr;
  EXPECT_EQ(InterpolateIbisPoints(none, 1, 5, kCornerTyp, y), 0);
}

TEST(IbisTableMath, AddingMergesVoltagesWithin1e5) {
  // x 0, 1, 2 and 0.5, 1.000005, 3: the sum at 0, 0.5, 1, 2, 3, with the first table
  // extrapolated at 3 V and the second before 0.5 V.
  auto a = Table({{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 3, 3, 3}});
  auto b = Table({{0.5, 10, 10, 10}, {1.000005, 20, 20, 20}, {3, 20, 20, 20}});
  auto sum = AddIbisTables(a.get(), b.get(), kCornerTyp);
  // 1.000005 falls together with the first table's 1, so b is read at exactly 1: 10 + 0.5 * slope,
  // about 19.9999 and not 20.
  const double slope = 10 / 0.500005;  // b's first segment, extrapolated to 0 V
  const std::vector<std::pair<double, double>> expected = {
      {0, 0 + 10 - 0.5 * slope}, {0.5, 0.5 + 10}, {1, 1 + 10 + 0.5 * slope}, {2, 3 + 20}, {3, 5 + 20}};
  const auto got = Points(*sum, kCornerTyp);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].first, expected[i].first) << i;
    EXPECT_NEAR(got[i].second, expected[i].second, 1e-6) << i;
  }
  EXPECT_EQ(sum->first->minState, kValueAbsent);  // only the corners asked for
}

TEST(IbisTableMath, AddingAFallingTableLeavesItFalling) {
  // Both tables hold the same curve, listed in opposite orders, so their sums must match point for
  // point.
  auto falling = Table({{5, -5, -5, -5}, {0, 0, 0, 0}, {-5, 5, 5, 5}});
  auto rising = Table({{-5, 5, 5, 5}, {0, 0, 0, 0}, {5, -5, -5, -5}});
  auto a = AddIbisTables(falling.get(), ZeroIbisTable(), kCornerTyp | kCornerMin | kCornerMax);
  auto b = AddIbisTables(rising.get(), ZeroIbisTable(), kCornerTyp | kCornerMin | kCornerMax);
  EXPECT_EQ(Points(*a, kCornerMax), Points(*b, kCornerMax));
  // The operand must keep its own order, from 5 down to -5, whatever order the addition works in.
  EXPECT_EQ(falling->first->x, 5.0);
  EXPECT_EQ(falling->last->x, -5.0);
  // The zero table adds its points at 0 and 1 V only where the other table has none.
  auto shifted = Table({{-1, 1, 1, 1}, {0.000001, 2, 2, 2}, {4, 3, 3, 3}});
  auto withZero = AddIbisTables(shifted.get(), ZeroIbisTable(), kCornerTyp);
  std::vector<double> xs;
  for (const auto& p : Points(*withZero, kCornerTyp)) xs.push_back(p.first);
  EXPECT_EQ(xs, (std::vector<double>{-1, 0.000001, 1, 4}));
  // Two missing operands still give a table object, just one without rows.
  auto nothing = AddIbisTables(nullptr, nullptr, kCornerTyp);
  EXPECT_EQ(nothing->first, nullptr);
}

}  // namespace
}  // namespace qv::test
