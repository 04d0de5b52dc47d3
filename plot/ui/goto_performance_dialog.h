#pragma once
// "Go To Performance": a performance function of the selected curve with its condition
// and parameters; Left and Right put a cursor on the point the function finds (a function
// that finds two points, such as a rise time, puts both cursors with "Go To"). The same
// page alone, titled "Get Performance Function", chooses a call for an expression edit.
#include <optional>
#include <string>

class QWidget;

namespace qv {

class CG2DDoc;
class CG2DView;

inline constexpr int kControlPerformanceFunction = 20544;
inline constexpr int kControlPerformanceCurve = 20545;
inline constexpr int kControlPerformanceCondition = 20546;
inline constexpr int kControlPerformanceFirstValue = 20547;  // 20547 .. 20549
inline constexpr int kControlPerformanceResult = 20554;
inline constexpr int kButtonPerformanceDefaults = 1270;

void RunGoToPerformanceDialog(CG2DView& view);
// The call chosen on the page over the document's curves, its parameters as typed
// ("Rise_Time(V(OUT),1,1,0.1,0.9)"); nothing when the sheet was cancelled.
std::optional<std::string> ChoosePerformanceFunction(CG2DDoc& document, QWidget* parent);

}  // namespace qv
