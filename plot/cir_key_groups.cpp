#include "plot/cir_key_groups.h"

#include "circuit/cir_doc.h"

namespace qv {
namespace {
constexpr std::int32_t kV6 = 0x60000, kV7 = 0x70000, kV8 = 0x80000;
}  // namespace

// The window key group of the 2D analysis document (`old`: the names of files before 8.00).
void AddWindowKeys(CircuitKeyTable& t, KindPlotSettings& k, bool old) {
  t.Add("Window Placement", &k.placement, kSetPlacement);
  t.Add(old ? "Analysis Text" : "Font", &k.textFont, kSetFont);
  if (t.Version() < kV8) {
    // Files before 8.00 keep the font of new plot objects here: written from the
    // circuit's default object font, read into the window's.
    FontSpec* font = &k.objectFont;
    CircuitFile& file = t.File();
    if (t.Writing() && file.document) {
      file.scratchFont = file.document->styles.defaultObjectFont;
      font = &file.scratchFont;
    }
    t.Add(old ? "Object Default" : "Object Default Font", font, kSetFont);
  }
  t.Add(old ? "Analysis Window Background" : "WinBackGround Color", &k.windowBackground, kSetColorInt);
  t.Add("Select Color", &k.selectColor, kSetColorInt, t.Version() >= kV6);
  t.Add("Select Box Color", &k.selectBoxColor, kSetColorInt, t.Version() >= kV6);
}

void AddTitleKeys(CircuitKeyTable& t, KindPlotSettings& k, KeyScratch& s, int* showWindow) {
  t.Add("Title", &k.titleTemplate, kSetText);
  t.Add("AutoTitle", &k.autoTitle, kSetYesNo);
  if (showWindow) t.Add("ShowWin", showWindow, kSetTrueFalse, t.Version() >= 0x80000);
  t.Add("PrintPreview", &s.preview, kSetRange);
}

void AddGridKeys(CircuitKeyTable& t, KindPlotSettings& k, KeyScratch& s, bool old, bool branchInfo) {
  const std::int32_t v = t.Version();
  t.Add(old ? "Analysis Grid Color" : "Grid Color", &k.plotColors.gridColor, kSetColorInt);
  const bool v7 = v >= kV7;
  t.Add("Grid Weight", &s.gridWeight, kSetCount, v7);
  t.Add("Grid Pattern", &s.gridPattern, kSetLinePattern, v7);
  t.Add("Tracker Foreground", &k.trackerFont, kSetFont, v7);
  t.Add("Tracker Background", &k.trackerBackground, kSetColorInt, v7);
  t.Add("Baseline color", &k.plotColors.baselineColor, kSetColorInt, v7);
  t.Add("Static Grids", &k.plotFlags.staticGrids, kSetTrueFalse, v7);
  t.Add("PlusMark", &k.plusMark, kSetTrueFalse, v7 && k.plusMark);
  t.Add("MinorLog25", &k.minorLog25, kSetOnOff, v >= kV8);
  t.Add("LabelMinor", &k.labelMinor, kSetOnOff, v >= kV8);
  t.Add(old ? "Analysis Graph Background" : "Graph Background", &k.plotColors.backgroundColor, kSetColorInt);
  const bool v6 = v >= kV6;
  t.Add("Tracker Intercept", &k.trackerIntercept, kSetTrueFalse, v6);
  t.Add("Tracker Mouse", &k.trackerMouse, kSetTrueFalse, v6);
  t.Add("Tracker Cursor", &k.trackerCursor, kSetTrueFalse, v6);
  if (branchInfo) t.Add("Tracker Cursor BranchInfo", &k.trackerBranchInfo, kSetTrueFalse, v6);
  t.Add("Horizontal Cursor", &k.horizontalCursor, kSetTrueFalse, v6);
  if (t.Writing() && v < kV8) t.Add("ScaleColor", &s.on, kSetText);
  t.Add("Same Y Scales", &k.plotFlags.sameYScales, kSetYesNo);
  const bool v8 = v >= kV8;
  t.Add("Enable X Scaling", &k.plotFlags.enableXScaling, kSetTrueFalse, v8);
  t.Add("Enable Y Scaling", &k.plotFlags.enableYScaling, kSetTrueFalse, v8);
  t.Add("Keep X Scales The Same", &k.plotFlags.keepXScalesSame, kSetTrueFalse, v8);
  t.Add("Number of Grids X", &k.plotFlags.xDivisions, kSetInt, v8);
  t.Add("Number of Grids Y", &k.plotFlags.yDivisions, kSetInt, v8);
}

void AddCursorColorKeys(CircuitKeyTable& t, KindPlotSettings& k) {
  t.Add("Cursor Select Color Primary", &k.cursorColorPrimary, kSetColorInt);
  t.Add("Cursor Select Color Secondary", &k.cursorColorSecondary, kSetColorInt);
  t.Add("Data Point Labels Color Fore", &k.dataPointFont, kSetFont, t.Version() >= kV7);
  t.Add("Data Point Labels Color Back", &k.dataPointBackground, kSetColorInt, t.Version() >= kV7);
}

void AddFftKeys(CircuitKeyTable& t, FftParameters& f, int kind) {
  const bool ac = kind == kLimitsAc;
  t.Add("FFT_Max", &f.rangeEnd, kSetQuotedText, !f.rangeEnd.empty() && f.rangeEnd != (ac ? "FMAX" : "TMAX"));
  t.Add("FFT_Min", &f.rangeStart, kSetQuotedText, !ac && !f.rangeStart.empty() && f.rangeStart != "TMIN");
  t.Add("FFT_NPts", &f.pointsText, kSetQuotedText, !f.pointsText.empty());
  t.Add("FFT_IncludeDCHarmonic", &f.includeDcHarmonic, kSetTrueFalse);
  t.Add("FFT_AutoScale_Harmonics", &f.harmonicsText, kSetQuotedText);
}


}  // namespace qv
