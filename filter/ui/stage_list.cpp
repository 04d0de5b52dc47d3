// The stage lists of the designer: numeric cells edited in place write the stage arrays;
// the gains of an active design always multiply to the passband gain; the right button
// swaps the poles or zeros of two stages.
#include <QHeaderView>
#include <vector>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/number_eval.h"
#include "filter/band_transforms.h"
#include "filter/stage_writers.h"
#include "filter/ui/filter_sheet.h"

namespace qv {
namespace {

std::string Number(double x) { return FormatToString("%.16g", x); }

}  // namespace

// A column number below 0 means that this list has no such column; the checks for >= 0 throughout
// rely on it. Column 0 is always the stage number.
FilterStageList::FilterStageList(CFilterSheet& sheet, int circuit, int gain, int f0, int q0, int fn,
                                 const QStringList& headers)
    : circuitColumn(circuit), gainColumn(gain), f0Column(f0), q0Column(q0), fnColumn(fn), sheet_(sheet) {
  setColumnCount(static_cast<int>(headers.size()));
  setHorizontalHeaderLabels(headers);
  verticalHeader()->hide();
  // Cells keep one line; the columns are sized to show their numbers whole (SizeColumns).
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Room for a number of 16 digits in every numeric column (the stage values are written
  // in full), so a usual design reads whole without scrolling sideways.
  const QFontMetrics metrics(font());
  // The margins here (12 per column, 28 or 16 for the rest) match those in SizeColumns; changing
  // one without the other makes the minimum width wrong for the columns.
  int numeric = columnCount() - 1, wanted = metrics.horizontalAdvance("Stage") + 12 + 2 * frameWidth();
  if (circuitColumn >= 0) {
    wanted += metrics.horizontalAdvance("Acker-Mossberg") + 12;
    --numeric;
  }
  wanted += numeric * (metrics.horizontalAdvance("-1.234567890123456") + 12) + (circuitColumn >= 0 ? 28 : 16);
  setMinimumWidth(wanted);
  setSelectionMode(QAbstractItemView::NoSelection);
  // Editing starts only from mousePressEvent, which first asks IsCellEditable.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // itemChanged fires for the program's own writes as well as the user's. The filling_ flag tells
  // them apart; without it, filling the list would commit every cell and recalculate.
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_) return;
    CommitCell(item->column(), item->row(), item->text().toStdString());
  });
}

void FilterStageList::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  SizeColumns();
}

// "Stage" (and "Circuit") as wide as their longest text plus a margin; each numeric column
// as wide as its widest number (shared equally, a Q0 of 16 digits was cut to "1.306562..."
// while "." had as much room), and what is left of the client width, less a margin for
// the scroll bar, shared equally among them; the list scrolls sideways when they do not fit.
void FilterStageList::SizeColumns() {
  const QFontMetrics metrics(font());
  int fixed = metrics.horizontalAdvance("Stage") + 12;
  setColumnWidth(0, fixed);
  int numeric = columnCount() - 1;
  if (circuitColumn >= 0) {
    const int circuit = metrics.horizontalAdvance("Acker-Mossberg") + 12;
    setColumnWidth(circuitColumn, circuit);
    fixed += circuit;
    --numeric;
  }
  if (numeric <= 0) return;
  const int margin = circuitColumn >= 0 ? 28 : 16;
  std::vector<int> needed(static_cast<std::size_t>(columnCount()), 0);
  int allNeeded = 0;
  for (int c = 1; c < columnCount(); ++c) {
    if (c == circuitColumn) continue;
    int widest = horizontalHeader()->sectionSizeHint(c);
    for (int row = 0; row < rowCount(); ++row)
      if (const QTableWidgetItem* cell = item(row, c)) widest = std::max(widest, metrics.horizontalAdvance(cell->text()) + 12);
    needed[static_cast<std::size_t>(c)] = widest;
    allNeeded += widest;
  }
  // With a client width of 400, 50 fixed, a margin of 16 and 240 needed by three numeric columns,
  // 94 pixels are left and each column gets 31 more. When the numbers do not fit, the spare is 0
  // and the columns keep their needed width.
  const int spare = std::max(0, viewport()->width() - fixed - margin - allNeeded) / numeric;
  for (int c = 1; c < columnCount(); ++c)
    if (c != circuitColumn) setColumnWidth(c, needed[static_cast<std::size_t>(c)] + spare);
}

void FilterStageList::SetCell(int column, int row, const std::string& text) {
  // The old state is restored at the end rather than set to false, so a call from within Fill does
  // not end the fill early.
  const bool was = filling_;
  filling_ = true;
  QTableWidgetItem* item = this->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    setItem(row, column, item);
  }
  item->setText(QString::fromStdString(text));
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  // Circuit cells are never edited as text; their value is chosen from a menu.
  if (IsCellEditable(column, row) && column != circuitColumn) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  filling_ = was;
  if (!was) SizeColumns();  // one cell changed alone; a fill sizes the columns at its end
}

void FilterStageList::Fill() {
  CFilterDesigner& d = sheet_.Designer();
  // The first visible row is noted before the row count changes, and scrolled back to the top at
  // the end if it still exists.
  const int top = rowAt(0);
  filling_ = true;
  const int n = GetStageCount(d);
  // Must come before the cells are written: SetCell asks IsCellEditable, which goes by rowCount()
  // for the gains.
  setRowCount(std::max(0, n));
  for (int i = 0; i < n; ++i) {
    SetCell(0, i, std::to_string(i + 1));
    if (circuitColumn >= 0) {
      const int c = d.spec.stageCircuit[d.spec.filterType][d.spec.response][i];
      SetCell(circuitColumn, i, c >= 0 && c < kFilterCircuitCount ? FilterCircuitNameTable[c] : "");
    }
    // Gains are stored as factors and shown in dB, so a factor of 10 reads 20. stageGain counts
    // stages from 1, whereas stageF0, stageQ0 and stageFN count from 0.
    if (gainColumn >= 0) SetCell(gainColumn, i, Number(20 * std::log10(d.stageGain[static_cast<std::size_t>(i) + 1])));
    FillStageRow(i);
  }
  filling_ = false;
  SizeColumns();
  if (top > 0 && top < rowCount()) scrollToItem(item(top, 0), QAbstractItemView::PositionAtTop);
}

// A dot stands for a value the stage does not have: Q0 in the last stage of an odd low-pass or
// high-pass design, FN in the last stage of any odd design or where it is 0. IsCellEditable
// refuses the same cells, so the two must change together.
void FilterStageList::FillStageRow(int i) {
  CFilterDesigner& d = sheet_.Designer();
  bool odd = false, lowHigh = false;
  const int n = GetStageCount(d, &odd, &lowHigh);
  const bool last = i == n - 1;
  const auto k = static_cast<std::size_t>(i);
  if (f0Column >= 0) SetCell(f0Column, i, Number(d.stageF0[k]));
  if (q0Column >= 0) SetCell(q0Column, i, last && odd && lowHigh ? "." : Number(d.stageQ0[k]));
  if (fnColumn >= 0) SetCell(fnColumn, i, (last && odd) || d.stageFN[k] == 0 ? "." : Number(d.stageFN[k]));
}

bool FilterStageList::IsCellEditable(int column, int row) const {
  CFilterDesigner& d = sheet_.Designer();
  if (column == 0) return false;
  bool odd = false, lowHigh = false;
  const int n = GetStageCount(d, &odd, &lowHigh);
  const FilterRequirements& s = d.spec;
  // Whether a gain is free depends on the circuits of all the stages, not just this row's, so
  // choosing a circuit in one stage can lock the whole column.
  if (column == gainColumn) {
    bool sallenFleischer2 = false, dabp = false, sallen = false;
    for (int k = 0; k < rowCount(); ++k) {
      const int c = s.stageCircuit[s.filterType][s.response][k];
      sallenFleischer2 = sallenFleischer2 || c == kCircuitSallenKey || c == kCircuitFleischerTow || c == kCircuitTowThomas2;
      dabp = dabp || c == kCircuitDabp;
      sallen = sallen || c == kCircuitSallenKey;
    }
    const bool zeros = s.response == kResponseElliptic || s.response == kResponseInverseChebyshev;
    const bool x = zeros && sallenFleischer2;
    // An odd order with zeros brings the bandpass and notch rules into play for other filter types
    // too: a fifth-order elliptic low-pass with one kCircuitDabp stage has its gains locked.
    const bool o = zeros && d.designOrder % 2 == 1;
    const bool lh = s.filterType == kFilterLowPass || s.filterType == kFilterHighPass;
    if (lh && x) return false;
    if ((s.filterType == kFilterBandpass || o) && (x || dabp)) return false;
    if ((s.filterType == kFilterNotch || o) && (x || sallen)) return false;
    // With an odd number of rows in a low-pass or high-pass list the last gain is fixed: of three
    // stages, only the first two can be edited.
    if (lh && rowCount() % 2 == 1 && row == rowCount() - 1) return false;
    return true;
  }
  if (column == q0Column) return !(row == n - 1 && odd && lowHigh);
  if (column == fnColumn) return !(row == n - 1 && odd) && d.stageFN[static_cast<std::size_t>(row)] != 0;
  return true;
}

// Writes the value back in its full form, stores it, and recalculates the sheet. A column other
// than the four numeric ones changes no design data and returns before that.
void FilterStageList::CommitCell(int column, int row, const std::string& text) {
  CFilterDesigner& d = sheet_.Designer();
  double g = EvaluateNumberTextOrZero(text.c_str());
  // A single stage has to carry the whole passband gain, so the typed value is replaced by it.
  if (column == gainColumn && rowCount() == 1) g = 20 * std::log10(d.spec.gainFactor);
  SetCell(column, row, Number(g));
  const auto k = static_cast<std::size_t>(row);
  if (column == f0Column) d.stageF0[k] = g;
  else if (column == q0Column) d.stageQ0[k] = g;
  else if (column == fnColumn) d.stageFN[k] = g;
  else if (column == gainColumn) {
    d.stageGain[k + 1] = std::pow(10, g / 20);
    if (rowCount() >= 2) {
      // One other stage takes up the change: the last one with an editable gain, or the first when
      // that last one is itself being edited. For a passband gain of 10 over two stages, typing 6
      // dB in the first stores 1.995; the second becomes 10 / 1.995 = 5.01, shown as 14 dB.
      int last = rowCount() - 1;
      if (!IsCellEditable(gainColumn, last)) --last;
      const int compensating = row == last ? 0 : last;
      double product = 1;
      for (int r = 0; r <= last; ++r) {
        if (r == compensating) continue;
        const double gain = d.stageGain[static_cast<std::size_t>(r) + 1];
        // A zero gain is passed over, as it would make the product zero and the division below
        // infinite.
        if (gain != 0) product *= gain;
      }
      const double a = d.spec.gainFactor / product;
      d.stageGain[static_cast<std::size_t>(compensating) + 1] = a;
      SetCell(gainColumn, compensating, Number(20 * std::log10(a)));
    }
  } else {
    return;
  }
  d.replotNeeded = 1;
  sheet_.Recalculate(true);
}

// Empty when the column holds no poles or zeros or the clicked cell is locked, and then no menu
// appears. Locked rows are not offered either, so a dot is never swapped into a stage that has a
// value.
std::vector<int> FilterStageList::SwapCandidates(int column, int row) const {
  std::vector<int> rows;
  if (column != f0Column && column != q0Column && column != fnColumn) return rows;
  if (!IsCellEditable(column, row)) return rows;
  for (int i = 0; i < rowCount(); ++i)
    if (i != row && IsCellEditable(column, i)) rows.push_back(i);
  return rows;
}

void FilterStageList::Swap(int column, int row, int other) {
  CFilterDesigner& d = sheet_.Designer();
  const auto a = static_cast<std::size_t>(row), b = static_cast<std::size_t>(other);
  if (column == f0Column || column == q0Column) {
    // Both columns move whichever was clicked, because F0 and Q0 describe one pole pair together.
    std::swap(d.stageF0[a], d.stageF0[b]);  // a pole pair moves as a whole
    std::swap(d.stageQ0[a], d.stageQ0[b]);
  } else if (column == fnColumn) {
    std::swap(d.stageFN[a], d.stageFN[b]);
  } else {
    return;
  }
  FillStageRow(row);
  FillStageRow(other);
}

void FilterStageList::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  const int column = index.column(), row = index.row();
  if (event->button() == Qt::RightButton) {
    const std::vector<int> rows = SwapCandidates(column, row);
    if (rows.empty()) return;
    QMenu menu(this);
    for (int i : rows) {
      QAction* action = menu.addAction(QString("Swap with Stage %1").arg(i + 1));
      // The row and column are captured by value; exec() returns only after the choice, so the
      // menu may live on the stack.
      connect(action, &QAction::triggered, this, [this, column, row, i] { Swap(column, row, i); });
    }
    menu.exec(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || column == 0) return;
  // The page can be null, and then a click on a circuit cell opens no menu.
  if (column == circuitColumn && sheet_.activePage) {
    QMenu menu(this);
    for (int c = 0; c < kFilterCircuitCount; ++c) {
      if (!sheet_.activePage->CircuitAvailable(c)) continue;
      QAction* action = menu.addAction(FilterCircuitNameTable[c]);
      connect(action, &QAction::triggered, this, [this, row, c] { sheet_.activePage->ChooseCircuit(row, c); });
    }
    menu.exec(event->globalPosition().toPoint());
    return;
  }
  if (IsCellEditable(column, row)) {
    setCurrentCell(row, column);
    editItem(item(row, column));
  }
}

}  // namespace qv
