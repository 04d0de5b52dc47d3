#pragma once
// The plot document a performance or FFT window draws: a 2D plot document without a
// circuit whose panels and run store are filled from the runs of the analysis document
// instead of by the simulator, so that the 2D window's scales, grids and curve drawing
// serve these windows unchanged. Helpers to make its panels and store its points.
#include <memory>
#include <string>

#include "plot/g2d_doc.h"

namespace qv {

struct DerivedCurve;
struct KindPlotSettings;

class DerivedPlotStore {
 public:
  DerivedPlotStore();
  CG2DDoc& Doc() { return *doc_; }
  const CG2DDoc& Doc() const { return *doc_; }

  // Drops the panels and points of the last computation.
  void Clear();
  // The window's colours and fonts (its Colors, Fonts, and Lines page) for the drawing.
  void TakeWindowLook(const KindPlotSettings& settings);
  // A plotted panel for a curve record: its style, group, axis texts and linear flags;
  // automatic ranges unless the record fixes them. Returns its index.
  int AddPanel(const DerivedCurve& curve, const std::string& xText, const std::string& yText, bool linearX,
               bool linearY);
  // Starts the run store (after every panel was added).
  MessageId Begin();
  void StartBranch(const BranchRecord& record) { doc_->StartBranch(record); }
  // Stores one point of a panel in the current branch.
  void AddPoint(int panel, double x, double y);
  // Points of a panel over every branch.
  int PointCount(int panel) const;
  // Chooses the automatic ranges from the stored data.
  void Scale();

 private:
  std::unique_ptr<CG2DDoc> doc_;
};

}  // namespace qv
