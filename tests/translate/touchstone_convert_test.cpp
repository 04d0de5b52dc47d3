// The parameter conversions of Touchstone points, checked against the closed-form RLC
// two-port of tests/data/translate/touchstone (make_reference.py: numpy from the
// network's own admittances, the other kinds by routes of their own). Each fixture holds
// the same network in another kind, number format and frequency unit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/network_params.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "translate/touchstone_convert.h"
#include "translate/touchstone_file.h"

namespace qv {
namespace {

std::string Fixture(const std::string& name) { return (test::TestDataDir() / "translate" / "touchstone" / name).string(); }

// What the conversion dialog does with a file once the user has chosen: read `from`,
// convert every point to `kind`, write `to` in `format`.
MessageId ConvertFile(const std::string& from, char kind, int format, const std::string& to) {
  TouchstoneData data;
  data.path = from;
  data.portCount = TouchstonePortCount(from);
  std::vector<TouchstonePoint> points;
  if (MessageId r = ReadTouchstoneFile(points, data)) return r;
  return WriteConvertedTouchstone(data, points, kind, format, to);
}

// Per frequency, per kind, the four elements (11 12 21 22).
using Matrices = std::map<char, std::vector<std::complex<double>>>;
std::vector<std::pair<double, Matrices>> Reference() {
  std::vector<std::pair<double, Matrices>> rows;
  std::ifstream in(Fixture("rlc_params.ref"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    double f = 0;
    s >> f;
    Matrices m;
    for (char kind : std::string("SYZHG"))
      for (int k = 0; k < 4; ++k) {
        double re = 0, im = 0;
        s >> re >> im;
        m[kind].emplace_back(re, im);
      }
    rows.emplace_back(f, m);
  }
  return rows;
}

std::vector<TouchstonePoint> ReadFixture(const std::string& name, TouchstoneData& d) {
  d.path = Fixture(name);
  d.portCount = TouchstonePortCount(d.path);
  std::vector<TouchstonePoint> points;
  EXPECT_EQ(ReadTouchstoneFile(points, d), kMsgOk) << name;
  return points;
}

double Largest(const std::vector<std::complex<double>>& m) {
  double big = 0;
  for (const auto& v : m) big = std::max(big, std::abs(v));
  return big;
}

// Every kind and format of the network reads to the same points, and converts to each
// of S, Y, Z, H and G as the reference has them.
TEST(TouchstoneConvert, EveryKindAndFormatConvertsToTheReference) {
  test::RecordingUi ui;
  const auto reference = Reference();
  ASSERT_EQ(reference.size(), 51u);
  const char* files[] = {"rlc_s_ri.s2p", "rlc_s_ma.s2p", "rlc_s_db.s2p", "rlc_y_ri.s2p",
                         "rlc_z_ma.s2p", "rlc_h_db.s2p", "rlc_g_ri.s2p", "rlc_a_ma.s2p"};
  for (const char* file : files) {
    TouchstoneData d;
    const auto points = ReadFixture(file, d);
    ASSERT_EQ(points.size(), reference.size()) << file;
    // Numbers in MA and DB lose a few digits to the trigonometry and the powers.
    const bool polar = d.format != kTouchstoneRi;
    for (char to : std::string("SYZHG")) {
      std::vector<TouchstonePoint> out;
      ASSERT_EQ(ConvertTouchstonePoints(d, to, points, out), kMsgOk) << file << " to " << to;
      for (std::size_t p = 0; p < points.size(); ++p) {
        const auto& want = reference[p].second.at(to);
        EXPECT_NEAR(out[p].frequency, reference[p].first, 1e-12 * reference[p].first) << file;
        const double tolerance = (polar ? 1e-11 : 1e-12) * Largest(want);
        for (int k = 0; k < 4; ++k) {
          EXPECT_NEAR(out[p].matrix[static_cast<std::size_t>(k)].re, want[static_cast<std::size_t>(k)].real(), tolerance)
              << file << " to " << to << " f=" << out[p].frequency << " element " << k;
          EXPECT_NEAR(out[p].matrix[static_cast<std::size_t>(k)].im, want[static_cast<std::size_t>(k)].imag(), tolerance)
              << file << " to " << to << " f=" << out[p].frequency << " element " << k;
        }
      }
    }
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST(TouchstoneConvert, ClosedFormCases) {
  // A matched two-port: Y = I / R0, Z = R0 I. One-port S11 = 0.5 at R0 = 75: Z = 225.
  TouchstoneData d;
  d.portCount = 2;
  d.kind = 'S';
  TouchstonePoint p{1e6, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}};
  std::vector<TouchstonePoint> y, z;
  ASSERT_EQ(ConvertToY(d, y, {p}), kMsgOk);
  ASSERT_EQ(ConvertTouchstonePoints(d, 'Z', {p}, z), kMsgOk);
  EXPECT_DOUBLE_EQ(y[0].matrix[0].re, 1.0 / 50);
  EXPECT_DOUBLE_EQ(y[0].matrix[1].re, 0);
  EXPECT_DOUBLE_EQ(z[0].matrix[3].re, 50);
  TouchstoneData one;
  one.portCount = 1;
  one.referenceResistance = 75;
  ASSERT_EQ(ConvertTouchstonePoints(one, 'Z', {TouchstonePoint{1, {{0.5, 0}}}}, z), kMsgOk);
  EXPECT_DOUBLE_EQ(z[0].matrix[0].re, 225);
  one.kind = 'H';
  ASSERT_EQ(ConvertToY(one, y, {TouchstonePoint{1, {{4, 2}}}}), kMsgOk);  // 1 / h11
  EXPECT_DOUBLE_EQ(y[0].matrix[0].re, 0.2);
  EXPECT_DOUBLE_EQ(y[0].matrix[0].im, -0.1);
}

TEST(TouchstoneConvert, AnOpenHasNoAdmittanceMatrixLeft) {
  // S = I (an open) has no Y: the conversion says so instead of writing numbers.
  TouchstoneData d;
  d.portCount = 1;
  std::vector<TouchstonePoint> y;
  EXPECT_EQ(ConvertToY(d, y, {TouchstonePoint{1, {{-1, 0}}}}), kMsgMatrixSingular);
}

// Written in another kind and format and read back, a file gives the same network.
TEST(TouchstoneConvert, WrittenFilesReadBackToTheSameNetwork) {
  test::RecordingUi ui;
  test::TempHome home;
  const auto reference = Reference();
  TouchstoneData d;
  const auto points = ReadFixture("rlc_s_ri.s2p", d);
  struct Case {
    char kind;
    int format;
    const char* optionLine;
  };
  const Case cases[] = {{'Z', kTouchstoneRi, "# MHz Z RI R 50"},
                        {'Y', kTouchstoneMa, "# MHz Y MA R 50"},
                        {'H', kTouchstoneDb, "# MHz H DB R 50"},
                        {'G', kTouchstoneRi, "# MHz G RI R 50"}};
  for (const Case& c : cases) {
    std::vector<TouchstonePoint> converted;
    ASSERT_EQ(ConvertTouchstonePoints(d, c.kind, points, converted), kMsgOk);
    const std::string text = FormatTouchstoneText(d, c.kind, c.format, converted);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.optionLine);
    const std::string path = (home.path() / "back.s2p").string();
    std::ofstream(path) << text;
    TouchstoneData back;
    back.path = path;
    back.portCount = 2;
    std::vector<TouchstonePoint> read, s;
    ASSERT_EQ(ReadTouchstoneFile(read, back), kMsgOk);
    EXPECT_EQ(back.kind, c.kind);
    ASSERT_EQ(ConvertTouchstonePoints(back, 'S', read, s), kMsgOk);
    for (std::size_t p = 0; p < s.size(); ++p)
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(std::abs(std::complex<double>(s[p].matrix[static_cast<std::size_t>(k)].re,
                                                  s[p].matrix[static_cast<std::size_t>(k)].im) -
                             reference[p].second.at('S')[static_cast<std::size_t>(k)]),
                    0, 1e-12)
            << c.kind << " f=" << s[p].frequency;
  }
}

TEST(TouchstoneConvertFile, OfferedForTouchstoneNamesOnly) {
  for (const char* name : {"a.s2p", "a.Y10P", "dir/x.t1p", "a.h2p"}) EXPECT_TRUE(IsTouchstoneFileName(name)) << name;
  for (const char* name : {"a.sp", "a.s2", "a.x2p", "a.s2px", "a.s2p/b", "a"}) EXPECT_FALSE(IsTouchstoneFileName(name)) << name;
}

TEST(TouchstoneConvertFile, WritesTheChosenKindAndRefusesWhatCannotBe) {
  test::RecordingUi ui;
  test::TempHome home;
  const std::string out = (home.path() / "out.s2p").string();
  ASSERT_EQ(ConvertFile(Fixture("rlc_s_ri.s2p"), 'Z', kTouchstoneRi, out), kMsgOk);
  TouchstoneData d;
  d.path = out;
  d.portCount = 2;
  std::vector<TouchstonePoint> z;
  ASSERT_EQ(ReadTouchstoneFile(z, d), kMsgOk);
  EXPECT_EQ(d.kind, 'Z');
  EXPECT_EQ(d.unitFactor, 1e6);
  const auto reference = Reference();
  EXPECT_NEAR(z[7].matrix[1].re, reference[7].second.at('Z')[1].real(), 1e-12 * std::abs(reference[7].second.at('Z')[1]));
  EXPECT_TRUE(ui.messages.empty());

  const std::string three = (home.path() / "x.s3p").string();
  std::ofstream(three) << "# Hz S RI\n1 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
  EXPECT_EQ(ConvertFile(three, 'H', kTouchstoneRi, out), kMsgAlreadyReported);
  EXPECT_EQ(ConvertFile((home.path() / "none.s2p").string(), 'Y', kTouchstoneRi, out), kMsgAlreadyReported);
  EXPECT_EQ(ConvertFile(Fixture("rlc_s_ri.s2p"), 'Y', kTouchstoneRi, (home.path() / "no" / "dir.s2p").string()),
            kMsgAlreadyReported);
  EXPECT_EQ(ui.messages.size(), 3u);
}

}  // namespace
}  // namespace qv
