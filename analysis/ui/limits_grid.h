#pragma once
// The curve grid of the Analysis Limits window: a header ("P", "X Expression",
// "Y Expression", "X Range", "Y Range", ">"), up to 30 lines of five edit cells (ids
// 300 + 100 x line + column) over the limits rows of the current kind, the icon zones
// left of each line (X log, Y log, colour, numeric output, and in AC the chart type), and
// a scroll bar. Edits go into the rows at once (analysis/limits_rows_editing.h).
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/expression_menu.h"
#include "analysis/limits_data.h"

class QHeaderView;
class QLineEdit;
class QMenu;
class QScrollBar;
class QStandardItemModel;

namespace qv {

inline constexpr int kGridScrollBarId = 17111;
inline constexpr int kGridHeaderId = 16605;
inline constexpr int kMaxGridLines = 30;
inline constexpr int kFirstColorCommand = 19800;
inline constexpr int kFirstPopupCommand = 4000;
inline int GridCellId(int line, int column) { return 300 + 100 * line + column; }

class CLimitsGrid : public QWidget {
 public:
  CLimitsGrid(int kind, QWidget* parent);
  ~CLimitsGrid() override;

  // Makes the header, the cells of `capacity` lines and the scroll bar; the column widths
  // and the visible line count come from the kind (defaults when unusable).
  void Build(int capacity);
  // Reloads the visible lines from the rows (lines without a row are hidden unless
  // keepShown) and the scroll bar.
  void Reload(bool keepShown = false);
  // Repaints the icon zones of a row's line (when it is visible).
  void RedrawRow(int row);

  // Stores a cell's text into its row.
  void CommitCell(int line, int column);
  void CommitFocused();

  int Kind() const { return kind_; }
  int RowCount() const;
  int LineHeight() const { return lineHeight_; }
  int HeaderHeight() const;
  int ZonesWidth() const { return zoneWidth_ * zoneCount_ + 2; }
  int ZoneWidth() const { return zoneWidth_; }
  // Test seam.
  const std::array<int, 5>& ColumnWidths() const { return widths_; }
  // Lines shown: the visible lines, at most the rows (at least 1).
  int ShownLines() const;
  // The width and height the grid needs for its columns and shown lines.
  QSize NeededSize() const;
  int MinimumWidth() const;

  QLineEdit* Cell(int line, int column) const;
  QHeaderView* Header() const { return header_; }
  // The row of the last focused cell, or of the first visible line.
  int CurrentRow() const;

  // Scrolls so the row is visible and focuses its cell (column 1 when none is given), its
  // text selected unless no column was given.
  void FocusCell(int row, int column, bool select = true);
  void ScrollTo(int position);

  // The commands of the grid.
  void AddRow();
  void DeleteRow();
  // Expand: the focused cell's column (or the header column) in the Expand dialog.
  void ExpandCell();
  // A click in an icon zone of a line (zone 0 X log ... 4 chart type).
  void ClickZone(int line, int zone, const QPoint& globalPosition);
  // A command of the colour popup for the current colour row.
  void ChooseColor(int colorIndex);
  // A right click in a cell, or a click on a header item (header column mode).
  void ShowColumnPopup(int column, const QPoint& globalPosition, bool headerMode);
  void ShowExpressionMenu(const QPoint& globalPosition, bool headerMode);
  // Runs an expression menu command on the focused Y cell, or on the column.
  void RunExpressionCommand(int id);
  void ApplyPopupEntry(int column, const std::string& entry);
  // The header's ">" item: the four expression and range columns fit their texts.
  void FitColumnsToContents();
  const ExpressionMenu& Menu();

  // Told to the window.
  std::function<void()> changed;            // an edit reached the document
  std::function<void(int column)> focused;  // a cell got the focus
  std::function<void()> rowsChanged;        // rows added or removed: refit the height
  std::function<void()> numericChanged;     // a row's numeric-output bit changed

 QSize sizeHint() const override { return NeededSize(); }
  QSize minimumSizeHint() const override { return QSize(MinimumWidth(), HeaderHeight() + lineHeight_ + 4); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  AnalysisKindLimits* KindLimits() const;
  void LayOut();
  void ApplyWidths();
  void MoveFocus(int line, int column, int rows);
  void MarkChanged();
  int LineOfCell(const QWidget* cell, int* column) const;
  QRect ZoneRect(int line, int zone) const;
  QRect LineRect(int line) const;
  void StoreLayout();

  int kind_;
  int capacity_ = 0;
  int lineHeight_ = 20;
  int zoneWidth_ = 20;
  int zoneCount_ = 4;
  int scroll_ = 0;
  int visibleLines_ = 1;
  int lastLine_ = -1;
  int lastColumn_ = -1;
  int headerColumn_ = -1;
  int colorRow_ = -1;
  bool filling_ = false;
  bool ownResize_ = false;
  std::array<int, 5> widths_{};
  QHeaderView* header_ = nullptr;
  QStandardItemModel* headerModel_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  std::vector<std::array<QLineEdit*, 5>> cells_;
  std::unique_ptr<ExpressionMenu> menu_;
};

}  // namespace qv
