#pragma once
// The drawing of the performance function sheet (plot/performance_diagram.h): the sample
// curve scaled into the control less one text line, inside an outline, each label marked
// at its point (a dimension line between two points), and the help line below the curve.
#include <QWidget>

#include "plot/performance_diagram.h"

namespace qv {

inline constexpr int kControlPerformanceDiagram = 16472;

class PerformanceDiagramView : public QWidget {
 public:
  explicit PerformanceDiagramView(QWidget* parent);
  void SetFunction(int function);
  // The device point of a sample point in the control's present size.
  QPoint PointOf(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect PlotArea() const;
  PerformanceDiagram diagram_;
  double low_[2] = {0, 0}, high_[2] = {1, 1};
};

}  // namespace qv
