/*
 * Keeps the curves of an analysis run in a binary file and compares a later run with them. Both
 * directions first flatten the analysis document into plain curves: saving writes these out,
 * comparing reads the kept ones back and pairs the two lists by position. The kind of analysis
 * goes into the file name and the header alike. Saving writes to the circuit's own file, while
 * reading falls back on a name shared between folders. A difference is handed back in the
 * comparison result, apart from the message number that tells of a failure.
 */
#include "app/batch_saved_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "core/binary_file.h"
#include "core/paths.h"
#include "plot/g2d_doc.h"
#include "plot/plot_panel.h"

namespace qv {
namespace {

// A file with another version is refused as badly formatted, so a change of the layout needs a new
// number here and fresh saved results.
constexpr std::int32_t kSavedCurvesVersion = 0x90100;  // curves, not the solver's point records
// The batch runner tests for this number as a literal, to name the circuit instead of the data
// file in its message; change both together.
constexpr MessageId kMsgNoSavedData = 10165;
constexpr double kRelativeTolerance = 1e-9;
// Bounds on what a file may claim before anything is allocated for it.
constexpr std::int32_t kMaxCurves = 100000;
constexpr std::int32_t kMaxBranches = 1000000;

// Indexed by the analysis kind; the first three must keep the order of the batch runner's own
// letters.
const char kKindLetters[] = "TADW";

struct SavedCurve {
  std::string name;  // the Y expression
  // X sits at even indexes and Y at odd ones, so a branch of 3 points holds 6 values.
  std::vector<std::vector<double>> branches;  // X, Y pairs
};

// Serves as header text and file extension: kind 1 gives "ASA", and a kind outside 0 to 3 falls
// back to "TSA".
std::string Signature(int kind) {
  const char letter = kind >= 0 && kind < 4 ? kKindLetters[kind] : 'T';
  return std::string(1, letter) + "SA";
}

// Makes one curve per panel, in panel order. A branch without points is still added, so that
// branch numbers stay aligned between two runs.
std::vector<SavedCurve> CurvesOf(const CG2DDoc& analysis) {
  std::vector<SavedCurve> curves;
  const int branches = analysis.BranchCount();
  for (int p = 0; p < analysis.PanelCount(); ++p) {
    SavedCurve curve;
    curve.name = analysis.Panel(p).yText;
    for (int b = 0; b < branches; ++b) {
      std::vector<double>& values = curve.branches.emplace_back();
      const int points = analysis.BranchPointCount(p, b);
      for (int i = 0; i < points; ++i) {
        values.push_back(analysis.BranchPointValue(p, b, kAxisX, i));
        values.push_back(analysis.BranchPointValue(p, b, kAxisY, i));
      }
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

// The bit pattern goes out as two words, low one first, so a value comes back exactly: 1.0 is
// written as 0 and then 0x3FF00000.
void WriteDouble(BinaryFile& file, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  file.WriteInt32(static_cast<std::int32_t>(bits & 0xFFFFFFFFu));
  file.WriteInt32(static_cast<std::int32_t>(bits >> 32));
}

double ReadDouble(BinaryFile& file) {
  // The cast to unsigned comes before widening; a low word with its top bit set would otherwise
  // extend its sign over the high word.
  const std::uint64_t low = static_cast<std::uint32_t>(file.ReadInt32());
  const std::uint64_t high = static_cast<std::uint32_t>(file.ReadInt32());
  const std::uint64_t bits = low | (high << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A count read from the file, checked against its bound and the bytes left.
bool ReadCount(BinaryFile& file, std::int32_t& count, std::int32_t bound, long long bytesPerItem) {
  count = file.ReadInt32();
  // The product is taken in 64 bits, so a large count cannot overflow and slip past the check.
  return file.error == kMsgOk && count >= 0 && count <= bound &&
         static_cast<long long>(count) * bytesPerItem <= file.BytesLeft();
}

MessageId ReadCurves(const std::string& path, int kind, std::vector<SavedCurve>& curves) {
  BinaryFile file;
  if (MessageId r = file.OpenRead(path)) {
    file.Close();
    return r;
  }
  std::int32_t version = 0;
  file.ReadHeader(Signature(kind), &version);
  std::int32_t count = 0;
  bool good = file.error == kMsgOk && version == kSavedCurvesVersion && ReadCount(file, count, kMaxCurves, 6);
  for (std::int32_t c = 0; good && c < count; ++c) {
    SavedCurve& curve = curves.emplace_back();
    char name[1000];
    std::int32_t branches = 0;
    // Each branch takes at least the 4 bytes of its own value count, even when it is empty.
    good = file.ReadShortString(name, sizeof name) == 1 && ReadCount(file, branches, kMaxBranches, 4);
    curve.name = name;
    for (std::int32_t b = 0; good && b < branches; ++b) {
      std::int32_t values = 0;
      // The bytes left are the real limit here: with 100 left, a count above 12 is refused.
      good = ReadCount(file, values, 0x7FFFFFFF, 8);
      // A refused count becomes size zero, so nothing is allocated or read on its word.
      std::vector<double>& branch = curve.branches.emplace_back(static_cast<std::size_t>(good ? values : 0));
      for (double& v : branch) v = ReadDouble(file);
      good = good && file.error == kMsgOk;
    }
  }
  file.Close();
  return good ? kMsgOk : kMsgBadFileFormat;
}

// The first difference of two curves, in words; empty when they agree.
std::string CurveDifference(const SavedCurve& saved, const SavedCurve& now) {
  if (saved.branches.size() != now.branches.size())
    return now.name + ": " + std::to_string(now.branches.size()) + " runs, saved " +
           std::to_string(saved.branches.size());
  for (std::size_t b = 0; b < now.branches.size(); ++b) {
    const std::vector<double>& s = saved.branches[b];
    const std::vector<double>& n = now.branches[b];
    if (s.size() != n.size())
      return now.name + ": " + std::to_string(n.size() / 2) + " points, saved " + std::to_string(s.size() / 2);
    // Each value is compared with its own size; values near zero with the median size of
    // the saved run (not its largest value, where one huge point, a 1/0, hid every change).
    std::vector<double> sizes;
    sizes.reserve(s.size());
    // Infinities and NaNs stay out: a NaN has no place in the ordering nth_element relies on.
    for (double v : s)
      if (std::isfinite(v)) sizes.push_back(std::fabs(v));
    double typical = 0;
    if (!sizes.empty()) {
      // Puts just the middle element in its sorted place; of an even number it is the upper
      // middle, so 1, 2, 3, 4 give 3.
      std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
      typical = sizes[sizes.size() / 2];
    }
    for (std::size_t i = 0; i < n.size(); ++i) {
      // With values near 2 and a median of 3 the tolerance is about 5e-9. Taking the smaller size
      // keeps one huge value from widening its own tolerance.
      const double tolerance = kRelativeTolerance * (std::min(std::fabs(n[i]), std::fabs(s[i])) + typical);
      // The equality test lets equal infinities agree, as their difference is NaN; a NaN on either
      // side counts as a difference.
      const bool same = n[i] == s[i] || std::fabs(n[i] - s[i]) <= tolerance;
      if (same) continue;
      char text[300];
      // Index 5 is odd, so it reads as Y of point 3, with its X taken from index 4.
      std::snprintf(text, sizeof text, "%s: %s %g, saved %g (point %zu, X %g)", now.name.c_str(),
                    i % 2 ? "Y" : "X", n[i], s[i], i / 2 + 1, n[i - i % 2]);
      return text;
    }
  }
  return {};
}

}  // namespace

std::string SavedRunDataPath(const std::string& circuitPath, int kind) {
  // Circuits of one name in different folders keep their results apart.
  return KeyedDataPath(circuitPath, Signature(kind));
}

std::string SharedSavedRunDataPath(const std::string& circuitPath, int kind) {
  // The folder is dropped: "amp.cir" with kind 0 gives "amp.TSA" wherever the circuit lies.
  std::string name = std::filesystem::path(circuitPath).stem().string() + "." + Signature(kind);
  InitDefaultPaths(false);
  ApplyDefaultPath(name, kPathData);
  return name;
}

std::string SavedRunDataPathToRead(const std::string& circuitPath, int kind) {
  const std::string own = SavedRunDataPath(circuitPath, kind);
  if (FileExists(own) == kMsgOk) return own;
  const std::string shared = SharedSavedRunDataPath(circuitPath, kind);
  // When neither file exists the circuit's own path is returned, so a message names the place a
  // save would use.
  return FileExists(shared) == kMsgOk ? shared : own;
}

MessageId SaveRunResults(const CG2DDoc& analysis, int kind, const std::string& circuitPath) {
  const std::string path = SavedRunDataPath(circuitPath, kind);
  std::error_code ec;
  // The error code is not tested here, since opening a file in a missing folder fails just below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Written beside the kept file and renamed over it only when whole: a full disk leaves
  // the previous results as they were, never cut.
  // The temporary name is the process's own: two programs saving at once never share it.
  const std::string temporary = path + ".new-" + std::to_string(static_cast<long>(getpid()));
  BinaryFile file;
  if (MessageId r = file.OpenWrite(temporary)) {
    file.Close();
    std::filesystem::remove(temporary, ec);
    return r;
  }
  const std::vector<SavedCurve> curves = CurvesOf(analysis);
  // ReadCurves expects this same order: header, curve count, then per curve its name and branch
  // count, and per branch its value count and values.
  file.WriteHeader(Signature(kind), kSavedCurvesVersion);
  file.WriteInt32(static_cast<std::int32_t>(curves.size()));
  for (const SavedCurve& curve : curves) {
    file.WriteShortString(curve.name);
    file.WriteInt32(static_cast<std::int32_t>(curve.branches.size()));
    for (const std::vector<double>& branch : curve.branches) {
      file.WriteInt32(static_cast<std::int32_t>(branch.size()));
      for (double v : branch) WriteDouble(file, v);
    }
  }
  // The writes above are not checked singly; the result of Close decides whether the kept file is
  // replaced.
  MessageId r = file.Close();
  if (r == kMsgOk) {
    std::filesystem::rename(temporary, path, ec);
    if (ec) r = kMsgWriteFailed;
  }
  if (r != kMsgOk) std::filesystem::remove(temporary, ec);
  return r;
}

// Returns kMsgOk for runs that differ too, so the caller must look at the comparison; another
// result means nothing was compared.
MessageId CompareRunResults(const CG2DDoc& analysis, int kind, const std::string& circuitPath,
                            RunComparison& comparison) {
  comparison = RunComparison{};
  const std::string path = SavedRunDataPathToRead(circuitPath, kind);
  if (FileExists(path) != kMsgOk) return kMsgNoSavedData;
  std::vector<SavedCurve> saved;
  if (MessageId r = ReadCurves(path, kind, saved)) return r;
  const std::vector<SavedCurve> now = CurvesOf(analysis);
  // Curves are paired by position, so with unequal counts no pairing is tried.
  if (saved.size() != now.size()) {
    comparison.differs = true;
    comparison.details = std::to_string(now.size()) + " curves, saved " + std::to_string(saved.size());
    return kMsgOk;
  }
  for (std::size_t c = 0; c < now.size(); ++c) {
    const std::string difference = CurveDifference(saved[c], now[c]);
    if (difference.empty()) continue;
    comparison.differs = true;
    // Each differing curve adds one line with its first difference, and the line break goes
    // between lines, not after the last.
    if (!comparison.details.empty()) comparison.details += "\n";
    comparison.details += difference;
  }
  return kMsgOk;
}

}  // namespace qv
