#pragma once
// What a run tells the plot window, and the defaults of new plot windows. The analysis
// document calls the window through these hooks at fixed points of a run (start, each
// branch, each accepted point, each branch's end, the end); the window code installs them.
// Quiet runs (dynamic mode, background and hidden runs) call none of them.
#include "analysis/numeric_output.h"
#include "core/message_id.h"
#include "expr/waveform_functions.h"
#include "plot/analysis_doc.h"

namespace qv {

class CG2DDoc;

struct PlotWindowHooks {
  // The analysis ended (the window closes; the document stays with its circuit).
  void (*analysisEnded)(CG2DDoc& document) = nullptr;
  // The panels are built: the window lays out and clears its plot. Non-zero stops the run
  // before its first branch.
  int (*runStarted)(CG2DDoc& document) = nullptr;
  // A run branch begins (its title line is drawn).
  void (*branchStarted)(CG2DDoc& document) = nullptr;
  // A point was accepted and stored: the new piece of every curve.
  void (*pointAccepted)(CG2DDoc& document) = nullptr;
  // A branch ended: the points held back are drawn.
  void (*branchEnded)(CG2DDoc& document) = nullptr;
  // The run ended with its result: the final redraw, the cursors.
  void (*runEnded)(CG2DDoc& document, MessageId result) = nullptr;
  // The analysis window of a kind opened: the derived windows kept with the circuit open
  // again.
  void (*analysisOpened)(CG2DDoc& document, int kind) = nullptr;
  // The circuit file is about to write the derived windows: the open ones put their
  // records into the document.
  void (*storeDerivedWindows)(CG2DDoc& document) = nullptr;
};
PlotWindowHooks& PlotWindowHookTable();

// The plot settings a new analysis kind starts with (the preferences publish them).
struct PlotWindowDefaults {
  PlotFlagSet flags{1, 1, 1, 0, 0, 5, 5};
  PlotColorSet colors{8, 15, 12, 1, 2};
  // What a new analysis document's numeric output includes (the seven flags only).
  NumericOutputSettings numericOutput;
  // The FFT parameters of new analysis documents and of new FFT windows; an empty range
  // text keeps the analysis kind's own range.
  FftParameters fft, fftWindow;
  bool published = false;  // set by the application's preferences
};
PlotWindowDefaults& PlotDefaults();

// "Set Default" on a plot page changed the numeric output or FFT defaults above: the
// application keeps them with its preferences, so that they outlast the session. Set at
// start-up; without it the change lasts for the session.
using PlotDefaultsKeeper = void (*)();
void SetPlotDefaultsKeeper(PlotDefaultsKeeper keeper);
PlotDefaultsKeeper GetPlotDefaultsKeeper();
void KeepPlotDefaults();

// A new document's numeric output flags and FFT parameters from the published defaults.
void TakeNumericOutputDefaults(NumericOutputSettings& settings);
void TakeFftDefaults(FftParameters& parameters, const FftParameters& defaults);

}  // namespace qv
