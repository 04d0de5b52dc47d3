#pragma once
// The preferences' colours of a 2D analysis window: what a circuit file written by a newer
// program gets in place of its own (their colour numbers may mean other colours here).

namespace qv {

struct KindPlotSettings;

// Cursor colours, plot colours and the window's colours and text font of the 2D plot
// preferences.
void ApplyPreferenceColours(KindPlotSettings& settings);
// The ten default curve styles of 2D, performance and FFT windows become the plot
// preferences' waveform styles (new limits rows and derived curves take them).
void PublishDefaultCurveStyles();
// Installs ApplyPreferenceColours as the circuit reader's colour refresh.
void InstallAnalysisPreferenceColours();

}  // namespace qv
