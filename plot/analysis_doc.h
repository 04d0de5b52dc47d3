#pragma once
// CANDoc, the base of every analysis document (2D, thumbnail, filter response, attribute
// plot, 3D, Monte Carlo, performance, FFT), and CAPDoc, the base of the documents whose
// curves live in a run store. CANDoc holds the plot panels and what every analysis window
// shares (title, owning circuit, cursor state); CAPDoc adds the plot flags and the run
// store with its per-panel point indices and branch ranges.
#include <memory>
#include <string>
#include <vector>

#include "analysis/numeric_output_curves.h"
#include "core/document_list.h"
#include "core/font_spec.h"
#include "plot/plot_panel.h"
#include "plot/run_store.h"

namespace qv {

class CCTDoc;

// Window kinds of the analysis documents.
inline constexpr int kWindowAnalysis2D = 5;
inline constexpr int kWindowFilterResponse = 9;
inline constexpr int kWindowAttributePlot = 10;

// Cursor defaults.
inline constexpr int kCursorFunctionDefault = 18670;
inline constexpr int kCursorStepDefault = 761;

class CANDoc : public CPlotListDoc, public PointValueSource {
 public:
  CANDoc();
  ~CANDoc() override;

  // The stored value of a data column at a point; a constant zero in this base.
  virtual const double* GetPointValue(int column, int pointIndex) const;
  virtual double* SetPointValue(int column, int pointIndex, const double* value);
  double PointValue(int column, int index) const override { return *GetPointValue(column, index); }
  virtual MessageId ComputePlotData() { return kMsgOk; }
  // Panels exist and the first one has a stored point.
  bool HasPlotData() const;

  PlotPanel& Panel(int i) { return *panels[static_cast<std::size_t>(i)]; }
  const PlotPanel& Panel(int i) const { return *panels[static_cast<std::size_t>(i)]; }
  int PanelCount() const { return static_cast<int>(panels.size()); }
  void FreePlotPanels();
  // Every panel's last point index becomes -1.
  void ResetLastPoints();
  // A panel's Y expression uses the FFT family or is shown transformed.
  bool AnyTransformedPanel() const;

  std::string titleTemplate;
  int autoTitle = 1;
  CCTDoc* circuit = nullptr;
  int cursorFunction = kCursorFunctionDefault;
  int cursorStepMode = kCursorStepDefault;
  int activeCursor = 0;
  FontSpec plotFont{-13, 0, 0, 0};
  int currentBranch = 0;
  int windowAnalysisKind = -1;
  std::vector<std::unique_ptr<PlotPanel>> panels;
  int panelsInUse = 0;
  int plotGroupCount = 0;
  int selectedPanel = 0;
  int saveRangeEdits[4] = {0, 0, 0, 0};
};

// The seven plot flags of a plot document.
struct PlotFlagSet {
  int sameYScales = 0;
  int enableXScaling = 0;
  int enableYScaling = 0;
  int keepXScalesSame = 0;
  int staticGrids = 0;
  int xDivisions = 0;
  int yDivisions = 0;
};

struct PlotColorSet {
  int gridColor = 0;
  int backgroundColor = 0;
  int baselineColor = 0;
  int gridWidth = 1;
  int gridPenStyle = 2;  // dotted
};

class CAPDoc : public CANDoc {
 public:
  CAPDoc();
  ~CAPDoc() override;

  const double* GetPointValue(int column, int pointIndex) const override;
  double* SetPointValue(int column, int pointIndex, const double* value) override;
  // Frees the run store and the panels.
  virtual void FreePlotData();

  // Run store operations. BeginRuns gives every panel its data columns (two, eight in
  // AC) and starts the store; 0 or 15002 (reported).
  MessageId BeginRuns(int analysisKind);
  // Clears the branch table and the panels' branch ranges and last points.
  void ResetRuns();
  // A new branch: every panel's range starts after the previous branch's end.
  void StartBranch(const BranchRecord& record);
  // Takes the panel's next point index in the current branch; 0 when the store refuses.
  int AdvanceBranchIndex(PlotPanel& panel);
  int BranchCount() const { return static_cast<int>(store.branches.size()); }
  // First and last index of the panel's branch (0-based); -1 when there is no such branch.
  int BranchStart(const PlotPanel& panel, int branch) const;
  int BranchEnd(const PlotPanel& panel, int branch) const;
  // The first branch whose range holds the point; -1 when none.
  int FindRunOfPoint(int pointIndex, int panelIndex) const;
  // Numeric-output uniqueness flags of every panel.
  void MarkUniqueColumns();

  // ---- What the plot window asks of the document's kind
  // The axis takes its range from the analysis variable (time, frequency, DC input);
  // false when it does not (the base has no analysis variable).
  virtual bool AxisRangeFromLimits(PlotPanel& panel, int axis) {
    (void)panel;
    (void)axis;
    return false;
  }
  // An automatic range found by scaling is written back to the curve's limits row.
  virtual void WriteRangeBack(const PlotPanel& panel, int axis) {
    (void)panel;
    (void)axis;
  }
  // The number of grid divisions of an axis: the decades of a log axis, the rows of one
  // line height that fit a linear Y (at most the Y division count), the X division count.
  int DivisionCount(const PlotPanel& panel, int axis) const;
  // The panels of a plot group (1..9), in panel order.
  std::vector<int> GroupPanels(int group) const;
  // The first panel (index in group 0) of the panel's group; the panel itself outside groups.
  int FirstOfGroup(int panelIndex) const;

  PlotFlagSet plotFlags;
  PlotColorSet plotColors;
  int cursorTracker = 1, interceptTracker = 0, branchInfo = 0, mouseTracker = 1, horizontalCursor = 0;
  int plusMark = 0, minorLogGrids25 = 0, labelAllMinorGrids = 0;
  int backgroundRun = 0;
  int expressionStop = 0;
  int titleLines = 1;
  int documentFlags = 0x400;  // Auto Scale allowed
  // The layout's words: the Y scale margin, the plot font's widest character and line
  // height (text height plus external leading).
  int scaleMargin = 0, maxCharWidth = 0, lineHeight = 0;
  // The outer circle value of polar charts is kept from the end of a run until the next
  // run builds its panels.
  int outerValueFrozen = 0;
  RunStore store;
};

}  // namespace qv
