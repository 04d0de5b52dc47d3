/*
 * Formats numbers and printf-style text for the filter designer, picks the circuit of a stage and
 * evaluates stage magnitudes at one frequency. Both number formatters go through one helper and
 * differ only in the designer format they pass. The magnitude functions put s = j·2πf into a
 * transfer function; the gain-adjusted one reads column k of the element table and may also write
 * to it.
 */
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/number_text.h"
#include "filter/filter_designer.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

std::string FormatWith(const NumberFormat& format, double x) {
  char buffer[200];
  FormatNumber(buffer, sizeof buffer, x, format.digits, format.kind, 2);
  std::string text(buffer);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string FormatToString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass consumes its argument list, so it gets a copy and the original stays unread
  // for the writing pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra byte is the string's own terminator, which vsnprintf overwrites with another zero.
  // An encoding error gives a negative length and so an empty string.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

std::string FormatPolyNumber(const CFilterDesigner& designer, double x) {
  return FormatWith(designer.polynomialFormat, x);
}

std::string FormatCompNumber(const CFilterDesigner& designer, double x) {
  return FormatWith(designer.componentFormat, x);
}

// Stages count from 1. An active design falls back to Sallen-Key when the stage, type or response
// is out of range; a passive one uses one circuit for every stage.
int GetStageCircuit(const CFilterDesigner& designer, int k) {
  if (!designer.isActive) return designer.spec.passiveCircuit;
  const int index = k - 1;
  if (index < 0 || index >= kStageSlots) return kCircuitSallenKey;
  const int type = designer.spec.filterType, response = designer.spec.response;
  if (type < 0 || type >= kFilterTypeCount || response < 0 || response >= kFilterResponseCount)
    return kCircuitSallenKey;
  return designer.spec.stageCircuit[type][response][index];
}

// At f = 0 this is |zs / c|: zs = 4 and c = 2 give 2.
double StageMagnitudeAt(double f, double zs, double b, double c) {
  const std::complex<double> u(0, 2 * std::numbers::pi * f);
  return std::abs((u * u + zs) / (u * u + b * u + c));
}

double GainAdjustedStageMagnitude(CFilterDesigner& d, double f, int k) {
  // Keeps the division for gg finite; the 1 stays in the designer's table after the call.
  if (d.stageElements[5][k] == 0) d.stageElements[5][k] = 1;
  const double r1 = d.stageElements[0][k], r3 = d.stageElements[2][k], r4 = d.stageElements[3][k];
  const double c1 = d.stageElements[12][k], c3 = d.stageElements[14][k];
  const double gg = 1 + d.stageElements[6][k] / d.stageElements[5][k];
  using C = std::complex<double>;
  const C u(0, 2 * std::numbers::pi * f);
  const C u2 = u * u, u3 = u2 * u;
  const C numerator = 9.0 * gg * r4 * (2.0 + 3.0 * u2 * c3 * c3 * r1 * r3 + 2.0 * u3 * c3 * c3 * r1 * r1 * r3 * c1 +
                                       3.0 * u * c3 * r3);
  // At f = 0 only 18·r4 + 54·r1 remains, so the result is gg·r4 / (r4 + 3·r1) for positive values.
  const C denominator =
      81.0 * r1 * u * c3 * r3 + 27.0 * u * c3 * r1 * r4 + 18.0 * u2 * c1 * r1 * r1 * c3 * r4 -
      18.0 * u * c1 * r1 * gg * r4 + 8.0 * u2 * c1 * c1 * r1 * r1 * r4 + 12.0 * u3 * c1 * c1 * r1 * r1 * r4 * c3 * r3 +
      54.0 * u2 * c1 * r1 * r1 * c3 * r3 - 27.0 * u2 * c1 * r1 * gg * r4 * c3 * r3 + 27.0 * r4 * u * c3 * r3 +
      30.0 * u * c1 * r1 * r4 + 36.0 * u * c1 * r1 * r1 + 27.0 * u2 * c3 * c3 * r1 * r4 * r3 +
      18.0 * u3 * c1 * r1 * r1 * c3 * c3 * r4 * r3 + 18.0 * r4 + 45.0 * u2 * c1 * r1 * r4 * c3 * r3 + 54.0 * r1;
  return std::abs(numerator / denominator);
}

}  // namespace qv
