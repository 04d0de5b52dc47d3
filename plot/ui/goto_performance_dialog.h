#pragma once
// "Go To Performance": a performance function of the selected curve with its parameters;
// Left and Right put a cursor on the point the function finds (a function that finds two
// points, such as a rise time, puts both cursors with "Go To").
namespace qv {

class CG2DView;

inline constexpr int kControlPerformanceFunction = 20544;
inline constexpr int kControlPerformanceCurve = 20545;
inline constexpr int kControlPerformanceFirstValue = 20547;  // 20547 .. 20549
inline constexpr int kControlPerformanceResult = 20554;
inline constexpr int kButtonPerformanceDefaults = 1270;

void RunGoToPerformanceDialog(CG2DView& view);

}  // namespace qv
