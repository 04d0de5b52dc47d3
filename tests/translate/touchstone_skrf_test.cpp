// Touchstone files this program writes, as scikit-rf reads them: the RLC two-port written
// as S parameters in each number format (the stored skrf_*.s2p, which must stay what the
// writer makes), and scikit-rf's S, Y, Z and ABCD matrices of those files
// (make_skrf_reference.py, stored in skrf_params.ref). Our reader and conversions give
// the same matrices; scikit-rf's ABCD matrices, converted back by us, give its S, Y and Z.
#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "translate/touchstone_convert.h"
#include "translate/touchstone_file.h"

namespace qv {
namespace {

std::string SkrfFixture(const std::string& name) {
  return (test::TestDataDir() / "translate" / "touchstone" / name).string();
}

using SkrfMatrix = std::vector<std::complex<double>>;  // 11 12 21 22

// Per written file, per frequency, per kind (S Y Z A) the matrix scikit-rf gave.
struct SkrfRow {
  std::string file;
  double frequency = 0;
  std::map<char, SkrfMatrix> kinds;
};

std::vector<SkrfRow> SkrfReference() {
  std::vector<SkrfRow> rows;
  std::ifstream in(SkrfFixture("skrf_params.ref"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    SkrfRow row;
    s >> row.file >> row.frequency;
    for (char kind : std::string("SYZA"))
      for (int k = 0; k < 4; ++k) {
        double re = 0, im = 0;
        s >> re >> im;
        row.kinds[kind].emplace_back(re, im);
      }
    if (s) rows.push_back(row);
  }
  return rows;
}

std::vector<TouchstonePoint> ReadSkrfInput(const std::string& name, TouchstoneData& d) {
  d.path = SkrfFixture(name);
  d.portCount = 2;
  std::vector<TouchstonePoint> points;
  EXPECT_EQ(ReadTouchstoneFile(points, d), kMsgOk) << name;
  return points;
}

// The largest difference between a point's matrix and scikit-rf's, over its largest element.
double RelativeDifference(const TouchstonePoint& ours, const SkrfMatrix& theirs) {
  double largest = 0, difference = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::complex<double> v(ours.matrix[k].re, ours.matrix[k].im);
    largest = std::max(largest, std::abs(theirs[k]));
    difference = std::max(difference, std::abs(v - theirs[k]));
  }
  return difference / largest;
}

const struct {
  const char* file;
  int format;
} kSkrfFiles[] = {{"skrf_rlc_ri.s2p", kTouchstoneRi}, {"skrf_rlc_ma.s2p", kTouchstoneMa}, {"skrf_rlc_db.s2p", kTouchstoneDb}};

// The files scikit-rf read are what the writer makes of the RLC network today.
TEST(TouchstoneScikitRf, TheFilesItReadAreWhatTheWriterMakes) {
  test::RecordingUi ui;
  TouchstoneData d;
  const std::vector<TouchstonePoint> points = ReadSkrfInput("rlc_s_ri.s2p", d);
  ASSERT_EQ(points.size(), 51u);
  for (const auto& f : kSkrfFiles)
    EXPECT_EQ(FormatTouchstoneText(d, 'S', f.format, points), test::ReadWithoutCarriageReturns(SkrfFixture(f.file)))
        << f.file << ": the writer changed; write the file anew and rerun make_skrf_reference.py";
}

TEST(TouchstoneScikitRf, ReadAndConvertedAsScikitRfDoes) {
  test::RecordingUi ui;
  const std::vector<SkrfRow> reference = SkrfReference();
  ASSERT_EQ(reference.size(), 3u * 51u);
  std::size_t row = 0;
  for (const auto& f : kSkrfFiles) {
    TouchstoneData d;
    const std::vector<TouchstonePoint> s = ReadSkrfInput(f.file, d);
    std::vector<TouchstonePoint> y, z;
    ASSERT_EQ(ConvertToY(d, y, s), kMsgOk);
    ASSERT_EQ(ConvertTouchstonePoints(d, 'Z', s, z), kMsgOk);
    // scikit-rf's ABCD matrices as an A file's points: converted back to S, Y and Z.
    std::vector<TouchstonePoint> a;
    for (std::size_t p = 0; p < s.size(); ++p) {
      TouchstonePoint point{s[p].frequency, {}};
      for (const std::complex<double>& v : reference[row + p].kinds.at('A')) point.matrix.push_back({v.real(), v.imag()});
      a.push_back(point);
    }
    TouchstoneData abcd = d;
    abcd.kind = 'A';
    std::vector<TouchstonePoint> sFromA, yFromA, zFromA;
    ASSERT_EQ(ConvertTouchstonePoints(abcd, 'S', a, sFromA), kMsgOk);
    ASSERT_EQ(ConvertToY(abcd, yFromA, a), kMsgOk);
    ASSERT_EQ(ConvertTouchstonePoints(abcd, 'Z', a, zFromA), kMsgOk);
    ASSERT_EQ(s.size(), 51u);
    for (std::size_t p = 0; p < s.size(); ++p, ++row) {
      const SkrfRow& r = reference[row];
      ASSERT_EQ(r.file, f.file);
      EXPECT_NEAR(s[p].frequency, r.frequency, 1e-12 * r.frequency);
      EXPECT_LT(RelativeDifference(s[p], r.kinds.at('S')), 1e-12) << f.file << " S f=" << r.frequency;
      EXPECT_LT(RelativeDifference(y[p], r.kinds.at('Y')), 1e-12) << f.file << " Y f=" << r.frequency;
      EXPECT_LT(RelativeDifference(z[p], r.kinds.at('Z')), 1e-12) << f.file << " Z f=" << r.frequency;
      EXPECT_LT(RelativeDifference(sFromA[p], r.kinds.at('S')), 1e-12) << f.file << " A->S f=" << r.frequency;
      EXPECT_LT(RelativeDifference(yFromA[p], r.kinds.at('Y')), 1e-12) << f.file << " A->Y f=" << r.frequency;
      EXPECT_LT(RelativeDifference(zFromA[p], r.kinds.at('Z')), 1e-12) << f.file << " A->Z f=" << r.frequency;
    }
  }
}

}  // namespace
}  // namespace qv
