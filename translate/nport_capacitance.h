#pragma once
// The capacitance an N-port's admittance shows at the top of its table: the part of
// Y = G + j w C that keeps growing with frequency, which a run's transient carries as a
// capacitance rather than as a table held flat beyond its last row.
#include <vector>

#include "translate/touchstone_file.h"

namespace qv {

// C = Im Y(f) / (2 pi f) at the point's frequency, made symmetric and positive
// semidefinite (the capacitance matrix of a passive network: negative eigenvalues, such
// as an inductor's -1 / (w^2 L), are dropped); row-major N x N. Zero for a point at or
// below 0 Hz.
std::vector<double> NetworkCapacitance(const TouchstonePoint& top, int n);

// The symmetric matrix `m` (row-major n x n) with its negative eigenvalues set to 0.
void KeepPositiveEigenvalues(std::vector<double>& m, int n);

}  // namespace qv
