/*
 * Shows a window onto the rows of one analysis kind: painted zones at the left, then five line
 * edits per line under a header, with a scroll bar. The rows live in the linked limits data;
 * Reload copies them into the cells and CommitCell brings edited text back, with row = scroll_ +
 * line throughout. lastLine_ and lastColumn_ remember the cell last entered, and headerColumn_
 * makes a popup act on a whole column. Build must run before the cells, header and scroll bar
 * exist. Edits are refused during a run and otherwise end in MarkChanged.
 */
#include "analysis/ui/limits_grid.h"
#include "analysis/ui/main_window_keys.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <numeric>

#include "analysis/limits_rows_editing.h"
#include "analysis/limits_window_rules.h"
#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/quiet_children.h"
#include "analysis/ui/expand_dialog.h"
#include "analysis/ui/expression_edit.h"
#include "analysis/ui/expression_menu_ui.h"
#include "analysis/ui/limits_icons.h"
#include "platform/dialog_controls.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kColorCount = 64;
constexpr int kColorsPerColumn = 8;
// Indexed by column number. The texts also serve as titles of the Expand dialog and as least
// widths when columns are fitted; the last one is the fit button, not a column.
const char* const kHeaderTexts[6] = {"P", "X Expression", "Y Expression", "X Range", "Y Range", ">"};

AnalysisLimitsData* LinkedLimits() {
  AnalysisWindowLinks* links = AnalysisLinks();
  return links ? links->Limits() : nullptr;
}

void NotifyCircuitChanged() {
  if (AnalysisWindowLinks* links = AnalysisLinks()) links->MarkCircuitChanged();
}

}  // namespace

CLimitsGrid::CLimitsGrid(int kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  // The fifth zone is the chart type, which only the AC kind has.
  zoneCount_ = kind == kLimitsAc ? 5 : 4;
}

CLimitsGrid::~CLimitsGrid() { QuietenChildren(this); }

// Fetched anew by each method, since the analysis and its data can go while the grid still exists;
// null then, and RowCount gives 0.
AnalysisKindLimits* CLimitsGrid::KindLimits() const {
  AnalysisLimitsData* limits = LinkedLimits();
  return limits ? limits->Kind(kind_) : nullptr;
}

int CLimitsGrid::RowCount() const {
  const AnalysisKindLimits* k = KindLimits();
  return k ? static_cast<int>(k->rows.size()) : 0;
}

int CLimitsGrid::HeaderHeight() const { return header_ ? header_->sizeHint().height() : lineHeight_; }

// At least 1, even without rows, so the grid keeps the height of one line. With 6 visible lines
// and 3 rows it gives 3; with 10 rows it gives 6.
int CLimitsGrid::ShownLines() const { return std::max(1, std::min(visibleLines_, std::max(RowCount(), 1))); }

int CLimitsGrid::MinimumWidth() const {
  const GridColumnUnits units{fontMetrics().averageCharWidth()};
  const int scroll = scrollBar_ ? scrollBar_->sizeHint().width() : 16;
  return ZonesWidth() + units.dluX(245) + 4 * scroll / 4 + 9;
}

// Each line takes its height plus 2 pixels. With a line height of 20 and 3 shown lines that is 66,
// plus the header and 2 more.
QSize CLimitsGrid::NeededSize() const {
  const int scroll = scrollBar_ ? scrollBar_->sizeHint().width() : 16;
  const int width = ZonesWidth() + std::accumulate(widths_.begin(), widths_.end(), 0) + scroll + 2;
  return QSize(width, HeaderHeight() + ShownLines() * (lineHeight_ + 2) + 2);
}

// Covers all built lines, including hidden ones; any other position gives null, which callers use
// as their range test.
QLineEdit* CLimitsGrid::Cell(int line, int column) const {
  if (line < 0 || line >= static_cast<int>(cells_.size()) || column < 0 || column > 4) return nullptr;
  return cells_[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)];
}

// Falls back to the top shown row when no cell has been entered yet. Scrolled by 4 with the third
// line entered, it is row 6.
int CLimitsGrid::CurrentRow() const { return scroll_ + std::max(lastLine_, 0); }

// Creates the child widgets for the full capacity at once; later changes of the row count only
// show or hide them. The font measures come first, because widths and geometry are computed from
// them.
void CLimitsGrid::Build(int capacity) {
  capacity_ = std::clamp(capacity, 2, kMaxGridLines);
  const QFontMetrics metrics = fontMetrics();
  // One and a half times the font's line: 16 pixels without leading give 24, and the zones become
  // 26 wide.
  lineHeight_ = (metrics.height() + metrics.leading()) * 3 / 2;
  zoneWidth_ = lineHeight_ + 2;
  AnalysisKindLimits* k = KindLimits();
  const GridColumnUnits units{metrics.averageCharWidth()};

  headerModel_ = new QStandardItemModel(0, 6, this);
  for (int c = 0; c < 6; ++c) headerModel_->setHorizontalHeaderItem(c, new QStandardItem(kHeaderTexts[c]));
  header_ = new QHeaderView(Qt::Horizontal, this);
  header_->setModel(headerModel_);
  header_->setSectionsClickable(true);
  header_->setDefaultAlignment(Qt::AlignCenter);
  header_->setMinimumSectionSize(12);
  header_->setStretchLastSection(false);
  SetControlId(header_, kGridHeaderId);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(scrollBar_, kGridScrollBarId);

  const int scrollWidth = scrollBar_->sizeHint().width();
  if (k) widths_ = {k->columnWidths[0], k->columnWidths[1], k->columnWidths[2], k->columnWidths[3], k->columnWidths[4]};
  const bool reset = !k || ColumnWidthsNeedDefaults(widths_, k->visibleRows, units, scrollWidth);
  if (reset) {
    widths_ = DefaultColumnWidths(units, 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int needed = ZonesWidth() + std::accumulate(widths_.begin(), widths_.end(), 0) + scrollWidth + 40;
    // Half of the spare screen width, at most 200 pixels, goes into wider defaults. With 1900
    // available and 1700 needed it is 100; with 900 needed, 500 is cut to 200.
    if (screen && screen->availableGeometry().width() > needed)
      widths_ = DefaultColumnWidths(units, std::min((screen->availableGeometry().width() - needed) / 2, 200));
  }
  // Replaced widths also discard the stored line count, and the grid then starts at full capacity.
  visibleLines_ = reset || !k ? capacity_ : std::clamp(k->visibleRows, 1, capacity_);

  cells_.resize(static_cast<std::size_t>(capacity_));
  for (int line = 0; line < capacity_; ++line) {
    for (int column = 0; column < 5; ++column) {
      auto* cell = new QLineEdit(this);
      SetControlId(cell, GridCellId(line, column));
      if (column == 0) cell->setMaxLength(1);
      else cell->setMaxLength(static_cast<int>(kMaxCellChars));
      cell->setFrame(false);
      // The right button is handled in eventFilter, so Qt's own edit menu must not appear as well.
      cell->setContextMenuPolicy(Qt::NoContextMenu);
      cell->installEventFilter(this);
      if (column > 0) ColorParenthesesOf(cell);
      // Only the line is bound here; the row is worked out from scroll_ when the signal arrives.
      // Typed text therefore has to be committed before scroll_ changes.
      connect(cell, &QLineEdit::editingFinished, this, [this, line, column] { CommitCell(line, column); });
      cells_[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)] = cell;
    }
  }
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (filling_ || value == scroll_) return;
    CommitFocused();
    scroll_ = value;
    Reload();
  });
  // ownResize_ drops the signals raised by ApplyWidths, which would otherwise be taken for a
  // user's drag. Only the dividers after columns 0 to 3 can be dragged.
  connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (ownResize_ || section < 0 || section > 3) return;
    DragColumnDivider(widths_, section, size);
    ApplyWidths();
    StoreLayout();
  });
  // The popup opens at the lower left corner of the clicked header section, and its choice goes to
  // every row of that column.
  connect(header_, &QHeaderView::sectionClicked, this, [this](int section) {
    const QPoint at = header_->mapToGlobal(QPoint(header_->sectionViewportPosition(section), header_->height()));
    if (section == 5) FitColumnsToContents();
    else if (section == kColumnYExpression) ShowExpressionMenu(at, true);
    else if (section != kColumnYExpression) ShowColumnPopup(section, at, true);
  });
  ApplyWidths();
  StoreLayout();
  Reload();
}

// Kept with the kind and not in the widget, so the next grid built for this kind starts with the
// same widths and line count.
void CLimitsGrid::StoreLayout() {
  AnalysisKindLimits* k = KindLimits();
  if (!k) return;
  for (int c = 0; c < 5; ++c) k->columnWidths[static_cast<std::size_t>(c)] = widths_[static_cast<std::size_t>(c)];
  k->visibleRows = visibleLines_;
}

void CLimitsGrid::ApplyWidths() {
  if (!header_) return;
  ownResize_ = true;
  for (int c = 0; c < 5; ++c) header_->resizeSection(c, widths_[static_cast<std::size_t>(c)]);
  // The last section lies above the scroll bar and follows its width, not the stored widths.
  header_->resizeSection(5, scrollBar_->sizeHint().width() + 2);
  ownResize_ = false;
  LayOut();
}

void CLimitsGrid::LayOut() {
  if (!header_) return;
  const int left = ZonesWidth();
  const int headerHeight = HeaderHeight();
  const int columnsWidth = std::accumulate(widths_.begin(), widths_.end(), 0);
  const int scrollWidth = scrollBar_->sizeHint().width();
  header_->setGeometry(left, 0, columnsWidth + scrollWidth + 2, headerHeight);
  for (int line = 0; line < capacity_; ++line) {
    int x = left;
    for (int column = 0; column < 5; ++column) {
      QLineEdit* cell = Cell(line, column);
      cell->setGeometry(x, headerHeight + (lineHeight_ + 2) * line + 1, widths_[static_cast<std::size_t>(column)] - 1,
                        lineHeight_);
      x += widths_[static_cast<std::size_t>(column)];
    }
  }
  scrollBar_->setGeometry(left + columnsWidth, headerHeight, scrollWidth, ShownLines() * (lineHeight_ + 2));
  update();
}

// Copies the visible rows into the cells. filling_ silences the scroll bar and also CommitCell,
// since hiding the focused cell ends its editing and would otherwise write to a row in the middle
// of the refill. Text not yet committed is overwritten, so callers commit first where it matters.
void CLimitsGrid::Reload(bool keepShown) {
  filling_ = true;
  const AnalysisKindLimits* k = KindLimits();
  const int count = RowCount();
  const int shown = ShownLines();
  // Keeps the last line filled: with 10 rows and 6 shown lines the highest position is 4, and
  // after deletions an older position is pulled back.
  scroll_ = std::clamp(scroll_, 0, std::max(0, count - shown));
  scrollBar_->setRange(0, std::max(0, count - shown));
  scrollBar_->setPageStep(shown);
  scrollBar_->setValue(scroll_);
  scrollBar_->setVisible(count > shown);
  const bool running = AnalysisLinks() && AnalysisLinks()->RunInProgress();
  for (int line = 0; line < capacity_; ++line) {
    const int row = scroll_ + line;
    const bool hasRow = k && row < count && line < shown;
    for (int column = 0; column < 5; ++column) {
      QLineEdit* cell = Cell(line, column);
      if (!hasRow) {
        // With keepShown, lines that have no row stay visible but are emptied.
        cell->setVisible(keepShown && line < shown);
        if (keepShown) cell->clear();
        continue;
      }
      const LimitsRow& r = k->rows[static_cast<std::size_t>(row)];
      const QString text = Utf8(GetRowFieldText(r, column));
      // Unchanged text is left alone, because setText would drop the selection and move the caret.
      // For the focused cell both are put back after a real change.
      if (cell->text() != text) {
        const int start = cell->selectionStart();
        const int length = cell->selectedText().size();
        const int caret = cell->cursorPosition();
        cell->setText(text);
        if (cell->hasFocus()) {
          if (start >= 0) cell->setSelection(start, length);
          else cell->setCursorPosition(caret);
        }
      }
      cell->setEnabled(CellEnabled(r, kind_, column));
      // Read-only during a run, so the text can still be selected and copied.
      cell->setReadOnly(running);
      cell->setVisible(true);
    }
  }
  filling_ = false;
  LayOut();
}

void CLimitsGrid::RedrawRow(int row) {
  const int line = row - scroll_;
  if (line >= 0 && line < ShownLines()) update(LineRect(line));
}

void CLimitsGrid::MarkChanged() {
  NotifyCircuitChanged();
  if (changed) changed();
}

// Writes one cell into its row. Hidden cells are skipped because they may still hold the text of a
// row that is no longer there.
void CLimitsGrid::CommitCell(int line, int column) {
  if (filling_) return;
  AnalysisKindLimits* k = KindLimits();
  QLineEdit* cell = Cell(line, column);
  const int row = scroll_ + line;
  if (!k || !cell || row >= static_cast<int>(k->rows.size()) || !cell->isVisible()) return;
  if (AnalysisLinks() && AnalysisLinks()->RunInProgress()) return;
  LimitsRow& r = k->rows[static_cast<std::size_t>(row)];
  const std::string typed = cell->text().toStdString();
  if (SetRowField(r, column, typed)) MarkChanged();
  // Shows what the row really holds after SetRowField, which may differ from what was typed.
  const QString stored = Utf8(GetRowFieldText(r, column));
  if (cell->text() != stored) cell->setText(stored);
}

// For actions that do not take the focus from the cell, so that editingFinished has not yet been
// raised for the typed text.
void CLimitsGrid::CommitFocused() {
  if (lastLine_ >= 0 && lastColumn_ >= 0) CommitCell(lastLine_, lastColumn_);
}

int CLimitsGrid::LineOfCell(const QWidget* cell, int* column) const {
  for (int line = 0; line < capacity_; ++line)
    for (int c = 0; c < 5; ++c)
      if (Cell(line, c) == cell) {
        if (column) *column = c;
        return line;
      }
  return -1;
}

// Does not commit typed text itself. The scroll bar follows inside Reload, where its signal is
// ignored.
void CLimitsGrid::ScrollTo(int position) {
  const int top = std::clamp(position, 0, std::max(0, RowCount() - ShownLines()));
  if (top == scroll_) return;
  scroll_ = top;
  Reload();
}

void CLimitsGrid::FocusCell(int row, int column, bool select) {
  const int count = RowCount();
  if (row < 0 || row >= count) return;
  // Scrolls just far enough: with 6 shown lines, row 9 moves the top to 4 and lands on the last
  // line. A negative column stands for the X expression.
  if (row < scroll_) ScrollTo(row);
  else if (row >= scroll_ + ShownLines()) ScrollTo(row - ShownLines() + 1);
  const int line = row - scroll_;
  QLineEdit* cell = Cell(line, column < 0 ? kColumnXExpression : column);
  if (!cell) return;
  cell->setFocus(Qt::OtherFocusReason);
  if (select && column >= 0) cell->selectAll();
  // Set directly as well, because no FocusIn comes when the cell already has the focus or the
  // window is not active.
  lastLine_ = line;
  lastColumn_ = column < 0 ? kColumnXExpression : column;
}

void CLimitsGrid::MoveFocus(int line, int column, int rows) {
  CommitCell(line, column);
  const int count = RowCount();
  if (count == 0) return;
  const int row = scroll_ + line;
  int target = row + rows;
  // Adding count keeps the remainder from going negative: among 5 rows, one up from row 0 is (-1 +
  // 5) % 5 = 4. Larger steps stop at the first or last row instead.
  if (rows == 1 || rows == -1) target = (target + count) % count;  // Up and Down wrap round
  target = std::clamp(target, 0, count - 1);
  FocusCell(target, column, true);
}

// Watches the cells for focus, row keys and the right button. Returning true keeps the event from
// the line edit.
bool CLimitsGrid::eventFilter(QObject* watched, QEvent* event) {
  auto* cell = dynamic_cast<QLineEdit*>(watched);
  int column = -1;
  const int line = cell ? LineOfCell(cell, &column) : -1;
  if (line < 0) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
      lastLine_ = line;
      lastColumn_ = column;
      headerColumn_ = -1;
      if (focused) focused(column);
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (ForwardAltKeyOfField(key)) return true;
      if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) break;
      const int page = ShownLines();
      switch (key->key()) {
        case Qt::Key_Up: MoveFocus(line, column, -1); return true;
        case Qt::Key_Down:
        case Qt::Key_Return:
        // The line edit never sees these keys, so it raises no editingFinished for them; MoveFocus
        // commits the cell itself.
        case Qt::Key_Enter: MoveFocus(line, column, 1); return true;
        case Qt::Key_PageUp: MoveFocus(line, column, -page); return true;
        case Qt::Key_PageDown: MoveFocus(line, column, page); return true;
        default: break;
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::RightButton) break;
      cell->setFocus(Qt::MouseFocusReason);
      // Repeated from the FocusIn case, which does not run when the clicked cell already had the
      // focus; the popups rely on these values.
      lastLine_ = line;
      lastColumn_ = column;
      headerColumn_ = -1;
      if (column == kColumnYExpression) ShowExpressionMenu(mouse->globalPosition().toPoint(), false);
      else ShowColumnPopup(column, mouse->globalPosition().toPoint(), false);
      return true;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

QRect CLimitsGrid::LineRect(int line) const {
  return QRect(0, HeaderHeight() + (lineHeight_ + 2) * line, width(), lineHeight_ + 2);
}

QRect CLimitsGrid::ZoneRect(int line, int zone) const {
  return QRect(2 + zone * zoneWidth_, HeaderHeight() + (lineHeight_ + 2) * line, zoneWidth_, lineHeight_ + 2);
}

// Draws the zones straight from the row data, so changing a row needs only a repaint of its line,
// as RedrawRow asks for.
void CLimitsGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const AnalysisKindLimits* k = KindLimits();
  const int count = RowCount();
  for (int line = 0; line < ShownLines(); ++line) {
    const int row = scroll_ + line;
    if (!k || row >= count) break;
    const LimitsRow& r = k->rows[static_cast<std::size_t>(row)];
    DrawLimitsIcon(painter, ZoneRect(line, 0), LimitsIcon::kXScale, RowAxisLogarithmic(r, 0));
    DrawLimitsIcon(painter, ZoneRect(line, 1), LimitsIcon::kYScale, RowAxisLogarithmic(r, 1));
    DrawColorSwatch(painter, ZoneRect(line, 2), ColorTable::Get().Color(r.style.lineColor));
    DrawLimitsIcon(painter, ZoneRect(line, 3), LimitsIcon::kNumericOutput, (r.options & kRowNumericOutput) != 0);
    if (zoneCount_ == 5) DrawChartTypeIcon(painter, ZoneRect(line, 4), r.chartType);
  }
}

void CLimitsGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() != Qt::LeftButton || p.x() < 2 || p.x() >= ZonesWidth()) return QWidget::mousePressEvent(event);
  const int line = (p.y() - HeaderHeight()) / (lineHeight_ + 2);
  if (p.y() < HeaderHeight() || line >= ShownLines() || scroll_ + line >= RowCount()) return;
  // The reverse of ZoneRect: with zones 22 wide, x = 70 gives (70 - 2) / 22 = 3, the numeric
  // output zone.
  ClickZone(line, (p.x() - 2) / zoneWidth_, event->globalPosition().toPoint());
}

void CLimitsGrid::ClickZone(int line, int zone, const QPoint& globalPosition) {
  AnalysisLimitsData* limits = LinkedLimits();
  const int row = scroll_ + line;
  if (!limits || row >= RowCount() || (AnalysisLinks() && AnalysisLinks()->RunInProgress())) return;
  // Remembered for ChooseColor, which is called from the popup and knows only the colour.
  colorRow_ = row;
  std::vector<int> rows;
  switch (zone) {
    case 0: rows = ToggleAxisLog(*limits, kind_, row, 0); break;
    case 1: rows = ToggleAxisLog(*limits, kind_, row, 1); break;
    case 2: {
      // The colour popup: 64 swatches, eight to a column.
      QMenu popup(this);
      auto* action = new QWidgetAction(&popup);
      auto* panel = new QWidget(&popup);
      auto* grid = new QGridLayout(panel);
      grid->setSpacing(1);
      grid->setContentsMargins(2, 2, 2, 2);
      for (int i = 0; i < kColorCount; ++i) {
        auto* swatch = new QToolButton(panel);
        SetControlId(swatch, kFirstColorCommand + i);
        swatch->setFixedSize(18, 18);
        QPixmap picture(14, 14);
        picture.fill(ColorTable::Get().Color(i));
        swatch->setIcon(QIcon(picture));
        swatch->setAutoRaise(true);
        connect(swatch, &QToolButton::clicked, &popup, [this, i, &popup] {
          popup.close();
          ChooseColor(i);
        });
        // Fills downwards first: colour 10 goes to row 2 of column 1.
        grid->addWidget(swatch, i % kColorsPerColumn, i / kColorsPerColumn);
      }
      action->setDefaultWidget(panel);
      popup.addAction(action);
      popup.exec(globalPosition - QPoint(popup.sizeHint().width() / 2, popup.sizeHint().height() / 2));
      // ChooseColor has already redrawn the row and marked the change by now, if a colour was
      // picked.
      return;
    }
    case 3:
      rows = ToggleNumericOutput(*limits, kind_, row);
      if (numericChanged) numericChanged();
      break;
    case 4:
      if (kind_ == kLimitsAc) rows = CycleChartType(*limits, kind_, row);
      // Besides the icon, this works out again which cells of the row are enabled.
      Reload();
      break;
    default: return;
  }
  // The rules return the rows they changed; none means there is nothing to redraw or to mark.
  if (rows.empty()) return;
  for (int r : rows) RedrawRow(r);
  MarkChanged();
}

void CLimitsGrid::ChooseColor(int colorIndex) {
  AnalysisLimitsData* limits = LinkedLimits();
  if (!limits || colorRow_ < 0) return;
  if (!SetRowColor(*limits, kind_, colorRow_, colorIndex).empty()) {
    RedrawRow(colorRow_);
    MarkChanged();
  }
}

// In header mode the text goes to the whole column and the mode ends; otherwise it takes the usual
// way through the cell last entered and CommitCell.
void CLimitsGrid::ApplyPopupEntry(int column, const std::string& entry) {
  AnalysisLimitsData* limits = LinkedLimits();
  if (!limits) return;
  const std::string text = PopupEntryCellText(column, entry);
  if (headerColumn_ == column) {
    if (SetColumnText(*limits, kind_, column, text)) MarkChanged();
    headerColumn_ = -1;
    Reload();
    return;
  }
  if (QLineEdit* cell = Cell(lastLine_, column)) {
    cell->setText(Utf8(text));
    CommitCell(lastLine_, column);
    cell->setFocus();
  }
}

void CLimitsGrid::ShowColumnPopup(int column, const QPoint& globalPosition, bool headerMode) {
  AnalysisLimitsData* limits = LinkedLimits();
  if (!limits || (AnalysisLinks() && AnalysisLinks()->RunInProgress())) return;
  headerColumn_ = headerMode ? column : -1;
  if (!headerMode && lastLine_ < 0) return;
  QMenu popup(this);
  const std::vector<std::string> entries = ColumnPopupEntries(*limits, kind_, column);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    QAction* a = popup.addAction(Utf8(entries[i]));
    a->setData(kFirstPopupCommand + static_cast<int>(i));
  }
  if (column == kColumnXExpression) {
    // The links need no test here: without them limits would have been null above.
    const std::vector<ExpressionMenuItem> curves = UserCurveMenus(AnalysisLinks()->MenuCircuit().curveFiles);
    if (!curves.empty()) {
      QMenu* sub = popup.addMenu("Curve");
      for (const ExpressionMenuItem& function : curves) {
        QMenu* functionMenu = sub->addMenu(Utf8(function.text));
        for (const ExpressionMenuItem& file : function.children) {
          QMenu* fileMenu = functionMenu->addMenu(Utf8(file.text));
          for (const ExpressionMenuItem& item : file.children) fileMenu->addAction(Utf8(item.text))->setData(-1);
        }
      }
    }
  }
  QAction* chosen = popup.exec(globalPosition);
  if (!chosen) {
    headerColumn_ = -1;
    return;
  }
  // The entry is passed on by its text, not by its id; that is why the curve items can all carry
  // -1.
  ApplyPopupEntry(column, chosen->text().toStdString());
}

const ExpressionMenu& CLimitsGrid::Menu() {
  if (!menu_) menu_ = std::make_unique<ExpressionMenu>(CurrentExpressionMenu(true));
  return *menu_;
}

void CLimitsGrid::ShowExpressionMenu(const QPoint& globalPosition, bool headerMode) {
  if (AnalysisLinks() && AnalysisLinks()->RunInProgress()) return;
  headerColumn_ = headerMode ? kColumnYExpression : -1;
  std::unique_ptr<QMenu> menu(MakeExpressionMenu(Menu(), this));
  QAction* chosen = menu->exec(globalPosition);
  if (!chosen) {
    headerColumn_ = -1;
    return;
  }
  RunExpressionCommand(ExpressionMenuActionId(chosen));
}

void CLimitsGrid::RunExpressionCommand(int id) {
  AnalysisKindLimits* k = KindLimits();
  if (!k) return;
  // Comes before the header mode is cleared, as ExpandCell still has to read headerColumn_.
  if (id == kExpandCommand) {
    ExpandCell();
    return;
  }
  const ExpressionMenu& menu = Menu();
  if (headerColumn_ == kColumnYExpression) {
    headerColumn_ = -1;
    if (k->rows.empty()) return;
    const bool function = id >= kFirstFunctionCommand && id <= kLastFunctionCommand;
    std::string first;
    bool changedAny = false;
    // A function command is worked out per row, so "v(1)" and "v(2)" are each wrapped on their
    // own. For other commands row 0 is computed from an empty text and the result is copied to the
    // rest. Under a function, later rows without an X expression also get row 0's result.
    for (std::size_t i = 0; i < k->rows.size(); ++i) {
      LimitsRow& row = k->rows[i];
      std::string text;
      if (i == 0 || (function && !row.xExpression.empty())) {
        const std::string base = function || i > 0 ? row.yExpression : std::string();
        const ExpressionMenuAction action = ExpressionMenuCommand(menu, id, base, row.xExpression);
        if (action.kind == ExpressionMenuAction::kNone || action.kind == ExpressionMenuAction::kChooseFromList) {
          if (action.kind == ExpressionMenuAction::kChooseFromList) {
            const std::vector<std::string>* list = menu.ListOf(id);
            CExpressionListDlg dialog(ListDialogTitle(menu, id), list ? *list : std::vector<std::string>{}, this);
            if (RunCountedModal(dialog) != kIdOk || dialog.chosen.empty()) return;
            text = dialog.chosen;
          } else {
            return;
          }
        } else {
          text = action.text;
        }
        if (i == 0) first = text;
      } else {
        text = first;
      }
      // With |= the call is made for every row; a short-circuiting || would stop after the first
      // change.
      changedAny |= SetRowField(row, kColumnYExpression, text);
    }
    if (changedAny) MarkChanged();
    Reload();
    return;
  }
  QLineEdit* cell = Cell(lastLine_, kColumnYExpression);
  const int row = scroll_ + lastLine_;
  if (!cell || lastLine_ < 0 || row >= static_cast<int>(k->rows.size())) return;
  if (ExecuteExpressionMenuCommand(this, menu, id, TargetOf(cell), k->rows[static_cast<std::size_t>(row)].xExpression))
    CommitCell(lastLine_, kColumnYExpression);
}

// Works on the X and Y expressions and ranges, not on the plot group. A whole column starts from
// an empty text and a single cell from its committed content.
void CLimitsGrid::ExpandCell() {
  AnalysisLimitsData* limits = LinkedLimits();
  if (!limits || (AnalysisLinks() && AnalysisLinks()->RunInProgress())) return;
  const int column = headerColumn_ >= 0 ? headerColumn_ : lastColumn_;
  if (column < kColumnXExpression || column > kColumnYRange) return;
  const bool wholeColumn = headerColumn_ >= 0;
  if (!wholeColumn && lastLine_ < 0) return;
  CommitFocused();
  QLineEdit* cell = wholeColumn ? nullptr : Cell(lastLine_, column);
  const std::string initial = cell ? cell->text().toStdString() : std::string();
  CExpandFieldDlg dialog(kHeaderTexts[column], initial, this);
  if (dialog.DoModal() == kIdOk) {
    if (wholeColumn) {
      if (SetColumnText(*limits, kind_, column, dialog.text)) MarkChanged();
      Reload();
    } else if (cell) {
      cell->setText(Utf8(dialog.text));
      CommitCell(lastLine_, column);
      MarkChanged();
    }
  }
  // Cleared after OK and Cancel alike, so the next command does not hit the whole column.
  headerColumn_ = -1;
  if (cell) cell->setFocus();
}

void CLimitsGrid::AddRow() {
  AnalysisLimitsData* limits = LinkedLimits();
  if (!limits || (AnalysisLinks() && AnalysisLinks()->RunInProgress())) return;
  CommitFocused();
  const int count = RowCount();
  const int index = lastLine_ >= 0 ? std::min(scroll_ + lastLine_ + 1, count) : std::min(scroll_, count);
  const int focusColumn = lastColumn_;
  if (AddLimitsRow(*limits, kind_, index) < 0) return;
  // The grid grows by one line per added row until its capacity is reached; after that it scrolls.
  if (RowCount() > 1 && visibleLines_ < RowCount()) visibleLines_ = std::min(visibleLines_ + 1, capacity_);
  StoreLayout();
  // Called before Reload and the focus test: if the owner resizes the grid here, resizeEvent sets
  // the line count that both then use.
  if (rowsChanged) rowsChanged();
  Reload();
  if (index < scroll_ + ShownLines()) {
    FocusCell(index, kColumnPlotGroup, false);
  } else {
    ScrollTo(scroll_ + 1);
    FocusCell(index, focusColumn >= 0 ? focusColumn : kColumnPlotGroup, false);
  }
  MarkChanged();
}

void CLimitsGrid::DeleteRow() {
  AnalysisLimitsData* limits = LinkedLimits();
  if (!limits || kind_ == kLimitsDistortion || (AnalysisLinks() && AnalysisLinks()->RunInProgress())) return;
  const int row = CurrentRow();
  const int column = lastColumn_ >= 0 ? lastColumn_ : kColumnXExpression;
  if (!DeleteLimitsRow(*limits, kind_, row)) return;
  // Told the index the row had before it was removed.
  if (AnalysisLinks()) AnalysisLinks()->LimitsRowRemoved(row);
  if (rowsChanged) rowsChanged();
  Reload();
  // After deleting row 4 of 5 the focus goes to row 3. With no rows left the target is -1, which
  // FocusCell ignores.
  FocusCell(std::min(row, RowCount() - 1), column, false);
  MarkChanged();
}

// Sizes columns 1 to 4 to their widest text over all rows, scrolled out or not; the plot group
// keeps its width.
void CLimitsGrid::FitColumnsToContents() {
  const AnalysisKindLimits* k = KindLimits();
  if (!k) return;
  CommitFocused();
  const QFontMetrics header(header_->font());
  const QFontMetrics cells(font());
  for (int column = 1; column < 5; ++column) {
    int width = header.horizontalAdvance(kHeaderTexts[column]) + header.horizontalAdvance("X");
    for (const LimitsRow& row : k->rows)
      width = std::max(width, cells.horizontalAdvance(Utf8(GetRowFieldText(row, column))) + cells.horizontalAdvance("XXX"));
    widths_[static_cast<std::size_t>(column)] = width;
  }
  const int scroll = scrollBar_->sizeHint().width() + 2;
  auto total = [&] { return ZonesWidth() + std::accumulate(widths_.begin(), widths_.end(), 0) + scroll; };
  // A total that is too narrow is made up in the Y expression column alone.
  if (total() < MinimumWidth()) widths_[kColumnYExpression] += MinimumWidth() - total();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int workWidth = screen ? screen->availableGeometry().width() - 16 : 1024;
  // Too wide for the screen, columns give way in this order, none below its header text. With an
  // excess of 100, an X expression of 150 and header of 90 gives 60; the X range is asked for the
  // other 40.
  for (int column : {kColumnXExpression, kColumnXRange, kColumnYRange, kColumnYExpression}) {
    const int excess = total() - workWidth;
    if (excess <= 0) break;
    const int least = header.horizontalAdvance(kHeaderTexts[column]);
    widths_[static_cast<std::size_t>(column)] = std::max(least, widths_[static_cast<std::size_t>(column)] - excess);
  }
  ApplyWidths();
  StoreLayout();
  if (rowsChanged) rowsChanged();
}

void CLimitsGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!header_) return;
  const int scroll = scrollBar_->sizeHint().width() + 2;
  const int available = width() - ZonesWidth() - scroll;
  if (available > 0 && available != std::accumulate(widths_.begin(), widths_.end(), 0)) FitColumnsToWidth(widths_, available);
  // The line count follows the height: 150 pixels with a header of 24 and lines of 22 hold 5.
  // Without rows the earlier count is kept.
  const int lines = (height() - HeaderHeight()) / (lineHeight_ + 2);
  if (lines >= 1 && RowCount() > 0) visibleLines_ = std::clamp(lines, 1, capacity_);
  ApplyWidths();
  StoreLayout();
  Reload();
}

}  // namespace qv
