/*
 * Edits a list of polygon points through a fixed set of kPolygonRows rows, each with buttons to
 * insert and remove and fields for X and Y. The widget works on its own list, and scroll_ is the
 * index of the point in the top row, so a row stands for point scroll_ + row. Insert, Remove and
 * Scrolled end in ShowRows, which refills the rows from the list, while EditLeft rewrites just its
 * own field. Changes to the points are announced through the changed callback.
 */
#include "plot/ui/polygon_point_rows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "plot/polygon_points.h"
#include "platform/control_ids.h"
#include "platform/dialog_controls.h"

namespace qv {

// The panel is kept as a pointer and used whenever coordinates are formatted, so it must outlive
// the widget.
PolygonPointRows::PolygonPointRows(std::vector<PlotObjectPoint> points, const PlotPanel* panel, QWidget* parent)
    : QWidget(parent), points_(std::move(points)), panel_(panel) {
  setObjectName("PolygonPoints");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  grid->addWidget(new QLabel("X", this), 0, 2, Qt::AlignHCenter);
  grid->addWidget(new QLabel("Y", this), 0, 3, Qt::AlignHCenter);
  for (int row = 0; row < kPolygonRows; ++row) {
    auto* plus = new QPushButton("+", this);
    auto* minus = new QPushButton("-", this);
    for (QPushButton* b : {plus, minus}) {
      // In a dialog, an auto-default button could be pressed by Enter typed in a coordinate field.
      b->setAutoDefault(false);
      b->setFixedWidth(26);
    }
    SetControlId(plus, kControlPolyInsert + row);
    SetControlId(minus, kControlPolyRemove + row);
    auto* x = new QLineEdit(this);
    auto* y = new QLineEdit(this);
    SetControlId(x, kControlPolyX + row);
    SetControlId(y, kControlPolyY + row);
    KeepRoomForNumber(x);
    KeepRoomForNumber(y);
    // The row number is fixed here, but the point is worked out from scroll_ at the click, so
    // scrolling needs no new connections.
    connect(plus, &QPushButton::clicked, this, [this, row] { Insert(row); });
    connect(minus, &QPushButton::clicked, this, [this, row] { Remove(row); });
    connect(x, &QLineEdit::editingFinished, this, [this, row] { EditLeft(row, 0); });
    connect(y, &QLineEdit::editingFinished, this, [this, row] { EditLeft(row, 1); });
    grid->addWidget(plus, row + 1, 0);
    grid->addWidget(minus, row + 1, 1);
    grid->addWidget(x, row + 1, 2);
    grid->addWidget(y, row + 1, 3);
    insert_.push_back(plus);
    remove_.push_back(minus);
    x_.push_back(x);
    y_.push_back(y);
  }
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(scrollBar_, kControlPolyScroll);
  scrollBar_->setSingleStep(1);
  scrollBar_->setPageStep(kPolygonRows);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int position) { Scrolled(position); });
  grid->addWidget(scrollBar_, 1, 4, kPolygonRows, 1);
  ShowRows();
}

void PolygonPointRows::ShowRows() {
  // Setting the scroll bar can emit valueChanged, and hiding a focused field can emit
  // editingFinished; the flag makes Scrolled and EditLeft ignore both during the refill.
  showing_ = true;
  const int count = static_cast<int>(points_.size());
  scroll_ = ClampPolygonScroll(scroll_, count);
  // With three points more than rows the range is 0 to 3, and position 3 puts the last point in
  // the last row.
  scrollBar_->setRange(0, std::max(0, count - kPolygonRows));
  scrollBar_->setValue(scroll_);
  scrollBar_->setVisible(count > kPolygonRows);
  for (int row = 0; row < kPolygonRows; ++row) {
    const int index = scroll_ + row;
    const bool shown = index < count;
    for (QWidget* w : {static_cast<QWidget*>(insert_[row]), static_cast<QWidget*>(remove_[row]),
                       static_cast<QWidget*>(x_[row]), static_cast<QWidget*>(y_[row])})
      w->setVisible(shown);
    if (!shown) continue;
    const PlotObjectPoint& p = points_[static_cast<std::size_t>(index)];
    x_[row]->setText(QString::fromStdString(FormatPolygonCoordinate(panel_, 0, p.xMode, p.x)));
    y_[row]->setText(QString::fromStdString(FormatPolygonCoordinate(panel_, 1, p.yMode, p.y)));
    x_[row]->setModified(false);
    y_[row]->setModified(false);
  }
  showing_ = false;
}

void PolygonPointRows::Insert(int row) {
  // The callback runs before the rows are refilled, and only if the list took the point.
  if (InsertPolygonPoint(points_, scroll_ + row)) Changed();
  ShowRows();
}

void PolygonPointRows::Remove(int row) {
  if (RemovePolygonPoint(points_, scroll_ + row)) Changed();
  ShowRows();
}

void PolygonPointRows::Scrolled(int position) {
  if (showing_ || position == scroll_) return;
  scroll_ = position;
  ShowRows();
}

void PolygonPointRows::EditLeft(int row, int axis) {
  const int index = scroll_ + row;
  QLineEdit* edit = axis == 0 ? x_[row] : y_[row];
  // Only what the user typed is read: a shown value re-read could lose digits.
  if (showing_ || index >= static_cast<int>(points_.size()) || !edit->isModified()) return;
  PlotObjectPoint& p = points_[static_cast<std::size_t>(index)];
  int mode = 0;
  double value = 0.0;
  // Text that does not parse leaves the point alone, and the stored value is put back below.
  if (ParsePolygonCoordinate(edit->text().toStdString(), mode, value)) {
    int& pointMode = axis == 0 ? p.xMode : p.yMode;
    double& pointValue = axis == 0 ? p.x : p.y;
    // Retyping the same mode and value announces no change.
    if (mode != pointMode || value != pointValue) {
      pointMode = mode;
      pointValue = value;
      Changed();
    }
  }
  edit->setText(QString::fromStdString(FormatPolygonCoordinate(panel_, axis, axis == 0 ? p.xMode : p.yMode,
                                                               axis == 0 ? p.x : p.y)));
  edit->setModified(false);
}

void PolygonPointRows::Changed() {
  if (changed) changed();
}

}  // namespace qv
