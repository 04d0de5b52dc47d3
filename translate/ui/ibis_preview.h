#pragma once
// The preview pane of the IBIS to SPICE dialog: the I-V tables or the waveforms of one
// model for the chosen corners, on a tenths grid with the ranges' ends and middles as
// labels.
#include <QWidget>

#include "translate/ibis/ibis_records.h"

namespace qv {

class IbisPreview : public QWidget {
 public:
  explicit IbisPreview(QWidget* parent = nullptr);
  // The tables to draw (null entries are skipped) with their colour index (0..3), and the
  // corner set (1 typ, 2 min, 4 max).
  struct Curve {
    const ibis::RNGP* first = nullptr;
    int colour = 0;
  };
  void SetCurves(std::vector<Curve> curves, int corners, bool waveforms);
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Measure();
  std::vector<Curve> curves_;
  int corners_ = 7;
  bool waveforms_ = false;
};

// The colour of a curve index (0..3).
QColor IbisCurveColour(int index);

}  // namespace qv
