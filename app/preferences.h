#pragma once
// The user's preferences (warnings, options, auto-save, number formats, the defaults of
// new plot windows, the colours and fonts of every drawn element, custom colours) and the
// settings file's "Preferences" section that keeps them: a table of typed key rows built
// afresh for every read or write, plus the legacy keys older files carry. The values
// other parts of the program read are handed to them after every change
// (PublishPreferences): the solver's convergence aids, the operating-point format of the
// numeric output, node renumbering, component import, the status bar at start-up.
#include <array>
#include <string>
#include <vector>

#include "analysis/limits_row.h"
#include "core/color_table.h"
#include "core/font_spec.h"
#include "core/key_writers.h"
#include "core/number_format.h"
#include "core/settings_table.h"

namespace qv {

class SettingsFile;

inline constexpr int kDisplayStyleCount = 55;
inline constexpr int kPlotWaveformCount = 10;

// The defaults of one kind of plot window (2D "G2D", performance "PFM", FFT "FTT").
struct PlotWindowPreferences {
  int sameYScales = 1, enableXScaling = 1, enableYScaling = 1, keepXScalesSame = 0, staticGrids = 0;
  int xGrids = 5, yGrids = 5;
  XYFormatPair formats;
  FontSpec windowBackground, select, text, selectBox;
  FontSpec grid, graphBackground, track;
  std::uint8_t trackBackground = 11, baseline = 12, gridWeight = 1, gridPattern = 7;
  std::array<CurveStyle, kPlotWaveformCount> waveforms{};
};

struct PlotFftPreferences {
  std::string maxText, minText, pointsText = "1024", harmonicsText = "10";
  int includeDcHarmonic = 0;
};

struct Plot3DFormats {
  std::array<NumberFormat, 3> scale, value;
  int slopeUnit = 0;
};

struct CursorColorSet {
  std::uint8_t primary = 7, secondary = 9;
  FontSpec labels;
  std::uint8_t labelBackground = 11;
};

struct DefaultGraphicObject {
  int applyBorderToText = 0, applyFillToText = 0;
  DrawStyle style;
  FontSpec font;
  bool operator==(const DefaultGraphicObject&) const = default;
};

struct PreferenceState {
  WindowPlacement mainWindowPlacement;
  // Warnings
  int quitWarning = 1, fileWarning = 1, revertWarning = 1, acSignalWarning = 1, opampPowerWarning = 1,
      dcPathWarning = 1, excessiveTimeRangeWarning = 1, excessiveSourcePointsWarning = 1,
      excessiveDataPointsWarning = 1, partNodeSameWarning = 1;
  // Options
  int showModelPage = 0, componentCursor = 1, componentMenuShapeDisplay = 1, addParenthesesToDefine = 1;
  int autoSave = 0, autoSaveEvery = 0, autoSaveMinutes = 10;
  double warningTime = 3.0;
  int useBitmapsInMenus = 0, addDcPathToGround = 0, checkDcPathToGround = 1, selectWaveformColor = 1;
  int gminStepping = 1, convergenceAssist = 1, showSlider = 0, blockSelectFlag = 1, selectMode = 0;
  int floatingNodesCheck = 0, inertialCancellation = 1, sound = 1, printBackground = 0, timeStamp = 0,
      dateStamp = 0;
  int rubberBanding = 0, textIncrement = 1, nodeSnap = 1, nodeHighlight = 1, componentImport = 1;
  int addOpampPowerSupplies = 1, analysisProgressBar = 0, analysisOnTop = 1;
  // Animated DC motors turn by the wall clock instead of the simulation time (no page of
  // the preferences shows it; off unless a caller sets it).
  int motorRealTime = 0;
  int statusBar = 1, statusBarShowTime = 0, statusBarTrack = 1, attributeStatusBar = 1;
  DefaultGraphicObject defaultObject;
  int spiceType = 19605;  // "AMBIGUOUS"
  NumberFormat tagFormat, nodeVoltageFormat, operatingPointFormat, optimizeFormat, watchFormat;
  NumberFormat pathDelayFormat, formulaFormat;  // the calculator's format: Calculator().format
  int userGrid = 10;
  RectValue fileDialogPlacement;
  int slopeUnit2D = 0;
  // Numeric output of new analysis windows
  int numOutWrite = 1, numOutModels = 1, numOutZeroModels = 1, numOutUndefinedModels = 1, numOutLimits = 1,
      numOutValues = 1, numOutOperatingPoint = 1;
  int nodeRecalc = 1000000, alignZ = 1, alignCursors = 0;
  int recentFileCount = 10;
  // Plot windows
  PlotWindowPreferences plot2D, performance, fftWindow;
  PlotFftPreferences fft2D, fftOfFftWindow;
  Plot3DFormats plot3D;
  CursorColorSet cursors;
  int patchColoring = 1;  // index into PatchColoringNames
  // Colours and fonts of the drawn elements
  std::array<FontSpec, kDisplayStyleCount> displayStyles{};
  std::array<std::string, kDisplayStyleCount> displayNames{};
  std::array<ColorRef, 16> customColors{};
};
PreferenceState& Preferences();

extern const char* const PatchColoringNames[6];

// Every area back to its defaults, then published.
void RestorePreferenceDefaults();
// The areas the preference pages restore one by one.
void RestoreOptionsDefaults();
void RestorePlotWindowDefaults(PlotWindowPreferences& window);
void RestorePlotWindowColors(PlotWindowPreferences& window);
void Restore2DPlotDefaults();
void Restore3DFormats();
void RestoreDisplayStyleColors(int first, int last);
// What RestoreDisplayStyleColors gives the entry.
FontSpec DefaultDisplayStyle(int index);
// What the preferences' "Default Object" keys hold until the user changes them.
DefaultGraphicObject DefaultObjectPreference();

// The bit word of older settings files (sound, warnings, snap ...), overriding the keys.
void ApplyOperationalOptionsWord(int word);
int OperationalOptionsWord();

// Hands the values other parts read to them.
void PublishPreferences();
// The reverse for the plot windows' numeric output and FFT defaults, after a window's
// "Set Default" changed the published ones: the preferences (and so the settings file)
// take them.
void KeepPublishedPlotDefaults();

// The key rows of the section: 255 when writing, 264 when reading (with the legacy keys).
// The names of generated keys live in `names`, which must outlive the rows.
std::vector<SettingsItem> BuildPreferenceKeyTable(bool reading, std::vector<std::string>& names, int* legacyWord);

MessageId PreferencesSectionHandler(SettingsFile& file);

}  // namespace qv
