#pragma once
// Round scales: the range and grid step a plot axis shows for the values it must hold,
// chosen from a table of nice step mantissas. Shared by the 2D, 3D, performance and
// histogram windows.
namespace qv {

inline constexpr int kNiceStepCount = 15;
extern const int NiceStepTable[kNiceStepCount];

// Chooses a round range holding first..second (either order) in n divisions (at least 2)
// of a nice step: *firstOut and *secondOut get the range in the order of the inputs,
// *stepOut the step. 0 on success; -1 when no step fits after three tries (the range
// outputs are then not written, the step holds the last step tried).
int ChooseNiceScale(int n, double* firstOut, double first, double second, double* secondOut, double* stepOut);

}  // namespace qv
