#pragma once
// Combinational paths of the digital netlist: from every stimulus and every flip-flop or
// latch through the gates its outputs feed, each path a row of primitive numbers (the start
// first), with the path's delay for its output rising and falling.
#include <cstdint>
#include <vector>

namespace qv {

using PathTable = std::vector<std::vector<int>>;

// Every path from every stimulus generator and every flip-flop or latch.
PathTable EnumerateAllPaths();
// The paths starting at primitive p (appended to the table).
void EnumeratePathsFrom(int p, PathTable& table);
// The paths from `start` that reach `end`, cut at it; repeats dropped.
PathTable PathsBetween(int start, int end);

// The delay in seconds of a path whose first primitive's output goes to `startLevel`;
// `finalLevel` gets the level at the path's end.
double PathDelay(const std::vector<int>& row, int startLevel, int& finalLevel);
// The delays of a path for its output rising (lowHigh) and falling (highLow).
void PathDelays(const std::vector<int>& row, double& lowHigh, double& highLow);

}  // namespace qv
