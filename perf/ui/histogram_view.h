#pragma once
// The Monte Carlo histogram window: the histogram drawn as blocks in a box with the
// percentage of the values per bin and the bin edges, the list of every value beside it,
// and under it the statistics (Low, Mean, High, Sigma), the percentage displayed and the
// range settings (Grid Spacing, Range Low, Range High, Auto).
#include <QWidget>

#include "perf/histogram.h"
#include "platform/doc_frames.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qv {

class HistogramDoc;

class HistogramView : public CMDIView {
 public:
  explicit HistogramView(HistogramDoc& document);
  HistogramDoc& Doc() const { return *doc_; }
  // Fills the value list, the statistics and the range edits from the document.
  void Refresh();
  // The bins of the last drawing.
  const HistogramShape& Bins() const { return bins_; }
  // The histogram as drawn (without the controls).
  QImage Picture();
  void ShowProperties() override;
  bool HandleCommand(int id) override;
  int CommandEnabled(int id) const override;

  QListWidget* valueList = nullptr;
  QLabel* statistics[4] = {};
  QLabel* percentLine = nullptr;
  QLineEdit* rangeEdits[3] = {};  // Grid Spacing, Range Low, Range High
  QCheckBox* autoBox = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class HistogramCanvas;
  void Draw(QPainter& painter, QRect rect);
  void LayOut();
  void OnRangeEdited(int which);
  HistogramDoc* doc_;
  QWidget* canvas_ = nullptr;
  QLabel* labels_[7] = {};
  HistogramShape bins_;
};

}  // namespace qv
