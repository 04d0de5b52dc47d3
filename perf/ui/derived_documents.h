#pragma once
// The documents of the derived windows of a circuit's analysis: performance plots,
// Monte Carlo histograms and FFT windows. Each holds its window record (what it plots)
// and the data computed from the current analysis document's last run; the windows are
// recomputed when they are added, when their properties change and after every run.
#include <string>
#include <vector>

#include "core/document_list.h"
#include "core/message_id.h"
#include "perf/fft_plot.h"
#include "perf/histogram.h"
#include "perf/performance_plot.h"
#include "perf/surface_cursor.h"
#include "perf/surface_grid.h"
#include "perf/ui/derived_window_commands.h"
#include "plot/derived_windows.h"

class QWidget;

namespace qv {

class CG2DDoc;

inline constexpr int kWindowHistogram = 6;
inline constexpr int kWindowGraph3D = 7;
inline constexpr int kWindowPerformance = 12;
inline constexpr int kWindowFft = 13;

class DerivedWindowDoc : public CDoc {
 public:
  // The analysis document the window reads (the current circuit's); null when none.
  static CG2DDoc* Source();
  // Recomputes the window's data from the source's last run and refreshes the window.
  virtual MessageId Compute() = 0;
  // The window title ("Performance: ...").
  virtual std::string Title() const = 0;
  void RefreshWindow();
  ~DerivedWindowDoc() override;
  int analysisKind = 0;
  // The analysis document that keeps this window's record with its circuit, and the
  // record's place in its list (derived_window_records.h); null while not kept.
  CG2DDoc* owner = nullptr;
  int slot = -1;
  // Set when the window closes with its analysis: the record stays with the circuit.
  bool keepRecord = false;
};

class PerformanceDoc : public DerivedWindowDoc {
 public:
  PerformanceDoc();
  MessageId Compute() override;
  // The title template when Auto is off and it is not empty, else the automatic title.
  std::string Title() const override;
  // "Performance: <expression> vs <X title>" of the window's first curve.
  static std::string AutomaticTitle(const CurveWindow& window, int analysisKind);
  CurveWindow record;
  PerformancePlot plot;
};

class FftDoc : public DerivedWindowDoc {
 public:
  FftDoc();
  MessageId Compute() override;
  // The title template when Auto is off and it is not empty, else the automatic title.
  std::string Title() const override;
  // "FFT: " and the first curve's title ("Blank" without one).
  static std::string AutomaticTitle(const DerivedCurve* first);
  CurveWindow record;
  FftPlot plot;
};

class HistogramDoc : public DerivedWindowDoc {
 public:
  // A new histogram takes the colours of new histograms.
  HistogramDoc();
  MessageId Compute() override;
  // The title template when Auto is off and it is not empty, else the automatic title.
  std::string Title() const override;
  // "Monte Carlo: <expression>".
  std::string AutomaticTitle() const;
  // The bins of the values as the window's range settings ask (the texts are rewritten
  // from the chosen range when Auto is on or a text is empty).
  HistogramShape Bins();
  MonteCarloWindow record;
  std::vector<double> values;
  MonteCarloSummary statistics;
};

class Surface3DDoc : public DerivedWindowDoc {
 public:
  Surface3DDoc();
  MessageId Compute() override;
  // The title template when Auto is off and it is not empty, else the automatic title.
  std::string Title() const override;
  // "Graph3D: <Y> vs <X> vs <Z>".
  std::string AutomaticTitle() const;
  Graph3DWindow record;
  SurfaceGrid grid;
  // Left and right, on grid points; the right one is placed when Cursor mode first starts.
  SurfaceCursor cursors[2] = {{0, 0}, {0, -1}};
  // The view option bits of the window (0x20: minor log grids at every step).
  int viewFlags = 0;
};

// The open derived windows of a kind (6, 7, 12 or 13), in document order.
std::vector<DerivedWindowDoc*> DerivedWindowsOfKind(int windowKind);
// Recomputes every open derived window (after a run).
void UpdateDerivedWindows();

}  // namespace qv
