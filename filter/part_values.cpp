/*
 * Turns a part value file into a table of values and rounds numbers to the nearest of them.
 * LoadValues sorts the lines into sections, multiplies digits by multipliers, drops the removed
 * products and appends the added values. RoundToPartValue searches that table and returns its
 * argument unchanged until a load has filled it.
 */
#include "filter/part_values.h"

#include <cmath>

#include "core/keyed_file.h"
#include "core/number_eval.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr std::size_t kMaxLineLength = 200;

enum class Section { kNone, kTolerance, kDigits, kMultipliers, kAdd, kRemove };

// The section a line starts, when the whole line (case ignored) names one.
Section SectionOfLine(const std::string& line) {
  if (EqualNoCase(line, "Tolerance")) return Section::kTolerance;
  if (EqualNoCase(line, "Digits")) return Section::kDigits;
  if (EqualNoCase(line, "Multipliers")) return Section::kMultipliers;
  if (EqualNoCase(line, "Add")) return Section::kAdd;
  if (EqualNoCase(line, "Remove")) return Section::kRemove;
  return Section::kNone;
}

// The line without its comment and its blanks at both ends.
std::string CleanLine(std::string line) {
  if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
  if (const std::size_t semicolon = line.find(';'); semicolon != std::string::npos) line.resize(semicolon);
  const std::size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

}  // namespace

void PartValueSelector::LoadValues() {
  if (exact) return;
  if (filePath.empty()) {
    exact = 1;
    return;
  }
  KeyedFile file;
  if (file.OpenReadPreferDocument(filePath, 0, 0, -999, 0) != 0) return;
  values.clear();
  tolerance = "1%";
  std::vector<double> digits, multipliers, adds, removes;
  Section section = Section::kNone;
  std::string line;
  while (file.ReadLongLine(line) == 0) {
    const std::string text = CleanLine(line);
    if (text.empty()) continue;
    if (const Section named = SectionOfLine(text); named != Section::kNone) {
      section = named;
      continue;
    }
    switch (section) {
      case Section::kNone: break;
      case Section::kTolerance: tolerance = text; break;
      case Section::kDigits: digits.push_back(EvaluateNumberTextOrZero(text.c_str())); break;
      case Section::kMultipliers: multipliers.push_back(EvaluateNumberTextOrZero(text.c_str())); break;
      case Section::kAdd: adds.push_back(EvaluateNumberTextOrZero(text.c_str())); break;
      case Section::kRemove: removes.push_back(EvaluateNumberTextOrZero(text.c_str())); break;
    }
  }
  file.Close();
  // Without multipliers the digits stand as they are; an empty list would yield no products at
  // all.
  if (multipliers.empty()) multipliers.push_back(1.0);
  // Counted before removal: if every product is removed and nothing is added, exact stays 0 and
  // the table is empty, which RoundToPartValue handles by returning its argument.
  if (digits.size() * multipliers.size() + adds.size() == 0) {
    exact = 1;
    return;
  }
  for (double digit : digits) {
    for (double multiplier : multipliers) {
      // Digits 1 and 1.5 with multipliers 10 and 100 give 10, 100, 15, 150, in that order.
      const double product = digit * multiplier;
      bool removed = false;
      for (double r : removes) removed = removed || product == r;
      if (!removed) values.push_back(product);
    }
  }
  // Added values go in after the removal step, so one that equals a removed value stays.
  values.insert(values.end(), adds.begin(), adds.end());
}

double PartValueSelector::RoundToPartValue(double x) const {
  // The range is a negated test so that NaN, which fails both comparisons, is returned as it came,
  // along with zero and negative numbers.
  if (exact || values.empty() || !(x > 1e-50 && x < 1e50)) return x;
  double best = values.front();
  double bestDistance = std::fabs(best - x);
  for (double v : values) {
    const double distance = std::fabs(v - x);
    if (distance < bestDistance) {
      best = v;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace qv
