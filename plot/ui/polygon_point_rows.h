#pragma once
// The point rows of a polygon's dialog: nine rows, each with "+" (a new point (0, 0)
// before the row's point), "-" (the row's point removed; a polygon keeps three) and the
// point's X and Y, over the point list; a scroll bar moves the rows once there are more
// than nine points. A coordinate typed is read when the edit is left and shown again in
// its axis's format.
#include <QWidget>
#include <functional>
#include <vector>

#include "plot/plot_object.h"

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace qv {

struct PlotPanel;

// Control ids: row i (0..8) has "+" kControlPolyInsert + i, "-" kControlPolyRemove + i,
// X kControlPolyX + i and Y kControlPolyY + i.
inline constexpr int kControlPolyInsert = 17511;
inline constexpr int kControlPolyRemove = 17520;
inline constexpr int kControlPolyX = 17530;
inline constexpr int kControlPolyY = 17550;
inline constexpr int kControlPolyScroll = 17559;

class PolygonPointRows : public QWidget {
 public:
  // panel: the panel whose axes format the values, null for a window-anchored polygon.
  PolygonPointRows(std::vector<PlotObjectPoint> points, const PlotPanel* panel, QWidget* parent);
  const std::vector<PlotObjectPoint>& Points() const { return points_; }
  std::function<void()> changed;  // a point inserted, removed or given a new value

 private:
  void ShowRows();
  void Insert(int row);
  void Remove(int row);
  void Scrolled(int position);
  void EditLeft(int row, int axis);
  void Changed();

  std::vector<PlotObjectPoint> points_;
  const PlotPanel* panel_ = nullptr;
  int scroll_ = 0;
  bool showing_ = false;
  std::vector<QPushButton*> insert_, remove_;
  std::vector<QLineEdit*> x_, y_;
  QScrollBar* scrollBar_ = nullptr;
};

}  // namespace qv
