#pragma once
// The key groups that the analysis window sections of the circuit file share (the 2D
// analysis window per analysis kind, and the performance, FFT, 3D and Monte Carlo
// windows): window, title, grid, cursor colour and FFT keys over a window's settings.
#include <algorithm>
#include <cstdint>
#include <string>

#include "analysis/numeric_output.h"
#include "circuit/cir_key_table.h"
#include "plot/g2d_doc.h"

namespace qv {

// The fields whose record type differs from the key table's value form, copied in before
// writing and out after reading.
struct KeyScratch {
  std::uint8_t gridWeight = 1, gridPattern = 2, delimiter = ' ';
  RangeTarget preview{nullptr, nullptr};
  std::string on = "On";
  void In(KindPlotSettings& k) {
    gridWeight = static_cast<std::uint8_t>(std::clamp(k.plotColors.gridWidth, 1, 20));
    gridPattern = static_cast<std::uint8_t>(k.plotColors.gridPenStyle);
    preview = {&k.printPreview, k.printPreviewRect};
  }
  void In(KindPlotSettings& k, const NumericOutputSettings& n) {
    In(k);
    delimiter = static_cast<std::uint8_t>(n.delimiter);
  }
  void Out(KindPlotSettings& k) const {
    k.plotColors.gridWidth = gridWeight;
    k.plotColors.gridPenStyle = gridPattern;
  }
  void Out(KindPlotSettings& k, NumericOutputSettings& n) const {
    Out(k);
    n.delimiter = static_cast<char>(delimiter);
  }
};

// `old`: the 2D analysis window's key names of files before 8.00.
void AddWindowKeys(CircuitKeyTable& t, KindPlotSettings& k, bool old);
// `showWindow` (derived windows only): their "ShowWin" flag.
void AddTitleKeys(CircuitKeyTable& t, KindPlotSettings& k, KeyScratch& s, int* showWindow);
// `branchInfo`: the 2D analysis and FFT windows' "Tracker Cursor BranchInfo".
void AddGridKeys(CircuitKeyTable& t, KindPlotSettings& k, KeyScratch& s, bool old, bool branchInfo);
void AddCursorColorKeys(CircuitKeyTable& t, KindPlotSettings& k);
void AddFftKeys(CircuitKeyTable& t, FftParameters& f, int kind);

}  // namespace qv
