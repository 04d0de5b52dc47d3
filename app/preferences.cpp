/*
 * Owns the program's one PreferenceState, fills it with defaults, reads and writes it through a
 * table of settings keys, and copies it to the modules that work from their own settings.
 * Preferences() loads the defaults on first use; the section handler then lays the file's values
 * over them and calls PublishPreferences. A change to the state reaches most of those modules only
 * at the next publish. KeepPublishedPlotDefaults goes the other way for the few values that are
 * changed in the published copy.
 */
#include "app/preferences.h"

#include <algorithm>
#include <cstdlib>

#include "expr/calculator.h"
#include "analysis/numeric_output.h"
#include "app/analysis_preference_colours.h"
#include "app/app_state.h"
#include "app/derived_color_styles.h"
#include "core/font_records.h"
#include "app/schematic_style_preferences.h"
#include "app/settings_file.h"
#include "circuit/circuit_settings.h"
#include "editor/editor_settings.h"
#include "editor/motor_rotation.h"
#include "plot/plot_window_hooks.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

PreferenceState g_preferences;
// False means the state holds only its initial values, and the next Preferences() call must load
// the defaults.
bool g_preferencesReady = false;
void ResetPreferences() {
  g_preferences = PreferenceState{};
  g_preferencesReady = false;
}
const bool g_registered = RegisterStateReset(&ResetPreferences);

// The position is the style's index, shared with kDisplayStyleColors and the numbers tested in
// DefaultDisplayStyle. The texts also become keys of the settings file, so a reworded name no
// longer matches the value saved under the old one.
constexpr const char* kDisplayStyleNames[kDisplayStyleCount] = {
    "Status Bar Text", "Circuit Background", "Select", "Block Select", "Select Box", "CIR Node Highlight",
    "Component", "Wire", "Node Number", "Pin", "Node Voltage", "Dynamic AC Voltage", "Grid Text",
    "Circuit Text Area", "Digital Path", "Attribute Text", "Circuit Text Area Comment",
    "Circuit Text Area Background", "Title Block", "Text Banner Text", "Text Banner Background", "CIR Current",
    "CIR Power", "Digital 0", "Digital R", "Digital F", "Digital 1", "Digital X", "Digital Z",
    "MC Window Background", "MC Font", "MCL Select", "MCL Select Box", "MC Grid", "MC Graph Background",
    "MC Bar Front", "MC Bar Top/Side", "3D Window Background", "3D Font", "G3D Select", "G3D Select Box",
    "3D Grid", "3D X Axis Plain Color", "3D Y Axis Plain Color", "3D Z Axis Plain Color", "3D Wire Grid Color",
    "Text Background", "Text Text", "Text Comment", "MDL Window Background", "MDL Curve", "MDL Data Points",
    "MDL Grid", "MDL Graph Background", "MDL Scale"};

// The colour of each display style (entry 0 keeps the default font's).
constexpr int kDisplayStyleColors[kDisplayStyleCount] = {
    -1, 15, 9, 41, 4, 14, 12, 2, 13, 9, 0, 56, 1, 4, 9, 2, 8, 15, 0, 1, 7, 12, 9, 0, 11, 11, 9, 7,
    8,  7,  12, 9, 4, 8,  15, 15, 7, 15, 12, 9, 4, 8, 15, 15, 15, 0, 15, 4, 8, 15, 4, 9, 15, 7, 4};

// Five colours used twice, so waveform 6 looks like waveform 1.
constexpr int kWaveformColors[kPlotWaveformCount] = {12, 9, 2, 13, 0, 12, 9, 2, 13, 0};

// The operational options word of older files: bit number and the option it sets.
struct OptionBit {
  int bit;
  int PreferenceState::*field;
};
// Bits 3, 5 and 9 have no option here: they are ignored when a word is applied and stay 0 when one
// is built.
const OptionBit kOptionBits[] = {
    {0, &PreferenceState::sound},          {1, &PreferenceState::fileWarning},
    {2, &PreferenceState::quitWarning},    {4, &PreferenceState::floatingNodesCheck},
    {6, &PreferenceState::nodeSnap},       {7, &PreferenceState::selectMode},
    {8, &PreferenceState::showModelPage},  {10, &PreferenceState::printBackground},
    {11, &PreferenceState::timeStamp},     {12, &PreferenceState::dateStamp},
    {13, &PreferenceState::rubberBanding}, {14, &PreferenceState::inertialCancellation},
    {15, &PreferenceState::textIncrement},
};

void SetFormat(NumberFormat& format, const char* specifier) { format.SetSpec(specifier); }

// The table builder: rows point at the variables; generated key names are kept in a
// list reserved up front so their texts never move.
class KeyTable {
 public:
  // The list must start empty and outlive the rows. With ten waveforms, three plot windows use 36
  // names each, two FFT groups 5 each and the display styles 55, which makes 173 of the 200. Going
  // past the reserve would move the strings and leave earlier rows with dangling keys.
  KeyTable(std::vector<std::string>& names) : names_(names) { names_.reserve(200); }
  // The variable is passed as void*, so the compiler cannot check it: the type code must fit what
  // the pointer really points at.
  void Add(const char* key, void* value, int type) { rows.push_back(SettingsItem{key, 0, value, type}); }
  void AddNamed(std::string key, void* value, int type) {
    names_.push_back(std::move(key));
    // The pointer is taken from the stored string, not from the argument, which is gone after the
    // call.
    Add(names_.back().c_str(), value, type);
  }
  std::vector<SettingsItem> rows;

 private:
  std::vector<std::string>& names_;
};

void AddPlotWindowKeys(KeyTable& table, const char* prefix, PlotWindowPreferences& w) {
  // Joins prefix and suffix with one blank, so "G2D" and "Text" give "G2D Text". The same rows
  // thus serve three windows without their keys clashing.
  auto key = [&](const char* suffix) { return std::string(prefix) + " " + suffix; };
  table.AddNamed(key("ScaleFormatX"), &w.formats.scaleX, kSetNumberFormat);
  table.AddNamed(key("ScaleFormatY"), &w.formats.scaleY, kSetNumberFormat);
  table.AddNamed(key("ValueFormatX"), &w.formats.valueX, kSetNumberFormat);
  table.AddNamed(key("ValueFormatY"), &w.formats.valueY, kSetNumberFormat);
  table.AddNamed(key("ScaleFactorX"), &w.formats.scaleFactorX, kSetQuotedHandle);
  table.AddNamed(key("ScaleFactorY"), &w.formats.scaleFactorY, kSetQuotedHandle);
  table.AddNamed(key("ScaleUnitX"), &w.formats.scaleUnitsX, kSetQuotedHandle);
  table.AddNamed(key("ScaleUnitY"), &w.formats.scaleUnitsY, kSetQuotedHandle);
  table.AddNamed(key("Grid Weight"), &w.gridWeight, kSetCount);
  table.AddNamed(key("Grid Pattern"), &w.gridPattern, kSetLinePattern);
  table.AddNamed(key("Enable X Scaling"), &w.enableXScaling, kSetTrueFalse);
  table.AddNamed(key("Enable Y Scaling"), &w.enableYScaling, kSetTrueFalse);
  table.AddNamed(key("Keep X Scales The Same"), &w.keepXScalesSame, kSetTrueFalse);
  table.AddNamed(key("Static Grids"), &w.staticGrids, kSetTrueFalse);
  table.AddNamed(key("Same Y Scales"), &w.sameYScales, kSetTrueFalse);
  table.AddNamed(key("Number of Grids X"), &w.xGrids, kSetInt);
  table.AddNamed(key("Number of Grids Y"), &w.yGrids, kSetInt);
  table.AddNamed(key("Window Background"), &w.windowBackground, kSetFont);
  table.AddNamed(key("Text"), &w.text, kSetFont);
  table.AddNamed(key("Select"), &w.select, kSetFont);
  table.AddNamed(key("Select Box"), &w.selectBox, kSetFont);
  table.AddNamed(key("Grid"), &w.grid, kSetFont);
  table.AddNamed(key("Graph Background"), &w.graphBackground, kSetFont);
  table.AddNamed(key("Baseline Color"), &w.baseline, kSetColorByte);
  table.AddNamed(key("Track Color Fore"), &w.track, kSetFont);
  table.AddNamed(key("Track Color Back"), &w.trackBackground, kSetColorByte);
  // Keys count from 1 and the array from 0: "G2D Waveform 1" is waveforms[0].
  for (int i = 0; i < kPlotWaveformCount; ++i)
    table.AddNamed(std::string(prefix) + " Waveform " + std::to_string(i + 1), &w.waveforms[static_cast<std::size_t>(i)],
                   kSetCurveStyle);
}

void AddFftKeys(KeyTable& table, const char* prefix, PlotFftPreferences& f) {
  // The first three keys have no blank after the prefix ("G2DFFT_Max") and the last two have one.
  // These are the texts in settings files, so the difference must stay.
  table.AddNamed(std::string(prefix) + "FFT_Max", &f.maxText, kSetText);
  table.AddNamed(std::string(prefix) + "FFT_Min", &f.minText, kSetText);
  table.AddNamed(std::string(prefix) + "FFT_NPts", &f.pointsText, kSetText);
  table.AddNamed(std::string(prefix) + " IncludeDCHarmonic", &f.includeDcHarmonic, kSetYesNo);
  table.AddNamed(std::string(prefix) + " AutoScale Harmonics", &f.harmonicsText, kSetText);
}

void ResetFft(PlotFftPreferences& f) { f = PlotFftPreferences{}; }

// The keys no row matches: custom colours, the patch colouring and older general keys.
void ReadUnmatchedKey(PreferenceState& p, const std::string& key, const std::string& value) {
  if (StartsWithNoCase(key, "CUSTOM_COLOR_")) {
    char* end = nullptr;
    // 13 is the length of "CUSTOM_COLOR_". At least one digit, nothing after the number and a
    // value of 0 to 15 are required, so "CUSTOM_COLOR_16" is ignored and cannot write past the
    // array.
    const long n = std::strtol(key.c_str() + 13, &end, 10);
    if (end != key.c_str() + 13 && *end == '\0' && n >= 0 && n <= 15)
      p.customColors[static_cast<std::size_t>(n)] = static_cast<ColorRef>(std::strtoul(value.c_str(), nullptr, 10));
  } else if (EqualNoCase(key, "G3D PatchColor")) {
    // A name that is not in the list leaves the current colouring as it is.
    for (int i = 0; i < 6; ++i)
      if (EqualNoCase(value, PatchColoringNames[i])) p.patchColoring = i;
  } else if (EqualNoCase(key, "Same Y Scales")) {
    // Keys without a window prefix stand for several windows at once; this one sets the 2D and
    // performance windows but not the FFT window.
    p.plot2D.sameYScales = p.performance.sameYScales = IsYesText(value);
  } else if (EqualNoCase(key, "ScaleFormat")) {
    // The scale format goes to three windows and the 3D axes, whereas the value format below
    // leaves the FFT window out.
    for (PlotWindowPreferences* w : {&p.plot2D, &p.performance, &p.fftWindow}) {
      w->formats.scaleX.SetSpec(value);
      w->formats.scaleY.SetSpec(value);
    }
    for (NumberFormat& f : p.plot3D.scale) f.SetSpec(value);
  } else if (EqualNoCase(key, "ValueFormat")) {
    for (PlotWindowPreferences* w : {&p.plot2D, &p.performance}) {
      w->formats.valueX.SetSpec(value);
      w->formats.valueY.SetSpec(value);
    }
    for (NumberFormat& f : p.plot3D.value) f.SetSpec(value);
  }
}

}  // namespace

// patchColoring is an index into this list, while the file holds the text. New names can go only
// at the end if the stored indexes are to keep their meaning, and the size 6 is repeated where the
// list is searched and written.
const char* const PatchColoringNames[6] = {"Clear", "Spectrum", "Gray", "Blue", "Red", "Green"};

PreferenceState& Preferences() {
  (void)g_registered;
  // Loading on first use, not at program start, means the defaults can draw on fonts and
  // application state that are set up by then.
  if (!g_preferencesReady) RestorePreferenceDefaults();
  return g_preferences;
}

// Covers the Options and auto-save values and some status bar flags, but not the warnings or the
// status bar itself. It does not publish, so a caller other than RestorePreferenceDefaults must do
// that for the editor and solver to see the change.
void RestoreOptionsDefaults() {
  PreferenceState& p = g_preferences;
  p.nodeRecalc = 1000000;
  p.recentFileCount = 10;
  p.warningTime = 3.0;
  p.showModelPage = 0;
  p.componentCursor = p.componentMenuShapeDisplay = p.addParenthesesToDefine = 1;
  p.autoSave = p.autoSaveEvery = 0;
  p.autoSaveMinutes = 10;
  p.useBitmapsInMenus = p.addDcPathToGround = 0;
  p.checkDcPathToGround = p.selectWaveformColor = p.gminStepping = p.convergenceAssist = 1;
  p.showSlider = 0;
  p.blockSelectFlag = 1;
  p.selectMode = p.floatingNodesCheck = 0;
  p.inertialCancellation = p.sound = 1;
  p.printBackground = p.timeStamp = p.dateStamp = p.rubberBanding = 0;
  p.textIncrement = p.nodeSnap = p.nodeHighlight = p.componentImport = p.addOpampPowerSupplies = 1;
  p.analysisProgressBar = 0;
  p.analysisOnTop = 1;
  p.statusBarShowTime = 0;
  p.statusBarTrack = p.attributeStatusBar = 1;
}

// Resets formats, scaling and grid counts only. Colours, line styles and waveforms belong to
// RestorePlotWindowColors, so either half can be restored without losing the other.
void RestorePlotWindowDefaults(PlotWindowPreferences& w) {
  w.sameYScales = 1;
  w.keepXScalesSame = 0;
  w.staticGrids = 0;
  w.enableXScaling = w.enableYScaling = 1;
  w.xGrids = w.yGrids = 5;
  for (NumberFormat* f : {&w.formats.scaleX, &w.formats.scaleY, &w.formats.valueX, &w.formats.valueY}) SetFormat(*f, "3");
  w.formats.scaleFactorX = w.formats.scaleFactorY = "None";
  w.formats.scaleUnitsX = w.formats.scaleUnitsY = "Auto";
}

void RestorePlotWindowColors(PlotWindowPreferences& w) {
  // The default font goes in first because it fills the whole record; the colours set below would
  // otherwise be overwritten.
  for (FontSpec* f : {&w.windowBackground, &w.text, &w.select, &w.selectBox, &w.grid, &w.graphBackground, &w.track})
    SetDefaultFont(*f);
  w.windowBackground.colour = 15;
  w.text.colour = 12;
  w.select.colour = 9;
  w.selectBox.colour = 4;
  w.grid.colour = 8;
  w.graphBackground.colour = 15;
  w.track.colour = 0;
  w.trackBackground = 11;
  w.baseline = 12;
  w.gridWeight = 1;
  w.gridPattern = 7;
  for (int i = 0; i < kPlotWaveformCount; ++i) {
    CurveStyle style;
    style.lineColor = style.textColor = kWaveformColors[i];
    style.lineWidth = 1;
    style.pointStyle = 3;
    style.curveStyle = 0;
    // The runs of a stepped, temperature or Monte Carlo analysis each get a colour of their
    // own (performance and FFT curves take their styles without the flag).
    style.rainbow = 1;
    w.waveforms[static_cast<std::size_t>(i)] = style;
  }
}

// Also resets the optimizer and watch formats, which go with the 2D plots here, but leaves the
// window's colours alone.
void Restore2DPlotDefaults() {
  g_preferences.slopeUnit2D = 0;
  SetFormat(g_preferences.optimizeFormat, "3");
  SetFormat(g_preferences.watchFormat, "3");
  RestorePlotWindowDefaults(g_preferences.plot2D);
}

void Restore3DFormats() {
  for (NumberFormat& f : g_preferences.plot3D.scale) SetFormat(f, "3");
  for (NumberFormat& f : g_preferences.plot3D.value) SetFormat(f, "3");
  g_preferences.plot3D.slopeUnit = 0;
}

FontSpec DefaultDisplayStyle(int index) {
  const FontDefaults& fonts = Fonts();
  FontSpec f;
  SetDefaultFont(f);
  // An index outside the table gives the plain default font instead of reading past the colours.
  if (index < 0 || index >= kDisplayStyleCount) return f;
  // A colour of -1, used by entry 0, is skipped here so that it never reaches the unsigned byte.
  if (kDisplayStyleColors[index] >= 0) f.colour = static_cast<std::uint8_t>(kDisplayStyleColors[index]);
  // Entries 13 and 47 are "Circuit Text Area" and "Text Text", the two text styles set in a
  // fixed-width face.
  if (index == 13 || index == 47) f.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace("Courier New"));
  // Entries 8, 21 and 22 are the node numbers, currents and powers drawn on the schematic. With a
  // default of 8 points they get 6.
  if (index == 8 || index == 21 || index == 22)
    f.height = static_cast<std::int16_t>(PointSizeToFontHeight(fonts.defaultPoints * 3 / 4));
  // Entries 12 and 15 are grid and attribute text: a default of 8 points gives them 7.
  if (index == 12 || index == 15)
    f.height = static_cast<std::int16_t>(PointSizeToFontHeight(fonts.defaultPoints * 7 / 8));
  // Pin text is scaled from the font height directly, without going through points.
  if (index == 9) f.height = static_cast<std::int16_t>(fonts.defaultHeight * 2 / 3);
  return f;
}

DefaultGraphicObject DefaultObjectPreference() {
  DefaultGraphicObject object;
  object.style.color = 4;
  SetDefaultFont(object.font);
  object.font.colour = 4;
  return object;
}

void RestoreDisplayStyleColors(int first, int last) {
  // Both ends are included. The upper end is cut to the table, but first is used as an index
  // unchecked and must not be negative.
  for (int i = first; i <= last && i < kDisplayStyleCount; ++i)
    g_preferences.displayStyles[static_cast<std::size_t>(i)] = DefaultDisplayStyle(i);
}

void RestorePreferenceDefaults() {
  // Set before anything else, so a call to Preferences() made while the defaults are loaded or
  // published returns the state instead of starting the load again.
  g_preferencesReady = true;
  PreferenceState& p = g_preferences;
  SetFormat(p.tagFormat, "3");
  SetFormat(p.nodeVoltageFormat, "3");
  // Each window needs two calls, one here for formats and grids and one further down for colours.
  Restore2DPlotDefaults();
  RestorePlotWindowDefaults(p.performance);
  Restore3DFormats();
  RestorePlotWindowDefaults(p.fftWindow);
  p.numOutWrite = p.numOutModels = p.numOutZeroModels = p.numOutUndefinedModels = p.numOutLimits = p.numOutValues =
      p.numOutOperatingPoint = 1;
  ResetFft(p.fft2D);
  ResetFft(p.fftOfFftWindow);
  SetFormat(p.operatingPointFormat, "3");
  SetFormat(p.pathDelayFormat, "3");
  SetFormat(p.formulaFormat, "3");
  // This format lives in the calculator's own state, so resetting the preferences changes
  // something outside g_preferences too.
  SetFormat(Calculator().format, "16e");  // the calculator keeps its own
  RestoreDisplayStyleColors(0, kDisplayStyleCount - 1);
  p.userGrid = 10;
  p.defaultObject = DefaultObjectPreference();
  // The set is replaced as a whole first; doing it after the next line would wipe the label font
  // again.
  p.cursors = CursorColorSet{};
  SetDefaultFont(p.cursors.labels);
  RestorePlotWindowColors(p.plot2D);
  p.patchColoring = 1;
  RestorePlotWindowColors(p.performance);
  RestorePlotWindowColors(p.fftWindow);
  RestoreOptionsDefaults();
  p.quitWarning = p.fileWarning = p.revertWarning = p.acSignalWarning = p.opampPowerWarning = p.dcPathWarning =
      p.excessiveTimeRangeWarning = p.excessiveSourcePointsWarning = p.excessiveDataPointsWarning =
          p.partNodeSameWarning = 1;
  // The names are copied into the state because BuildPreferenceKeyTable takes its style keys from
  // there.
  for (int i = 0; i < kDisplayStyleCount; ++i) p.displayNames[static_cast<std::size_t>(i)] = kDisplayStyleNames[i];
  // Not a fixed default: the value comes from the application state, which
  // PreferencesSectionHandler updates from the file.
  p.statusBar = App().g_statusBarAtStartup;
  // Comes last, so the other modules receive the complete set. Window placements, custom colours,
  // spiceType and the align flags are not set above and keep what they had.
  PublishPreferences();
}

void ApplyOperationalOptionsWord(int word) {
  // Each listed option is set to 1 or 0, so a word replaces all thirteen. A word of 19 (1 + 2 +
  // 16) turns on sound, fileWarning and floatingNodesCheck and turns the other ten off.
  for (const OptionBit& b : kOptionBits) g_preferences.*b.field = (word >> b.bit) & 1;
}

int OperationalOptionsWord() {
  int word = 0;
  for (const OptionBit& b : kOptionBits)
    if (g_preferences.*b.field) word |= 1 << b.bit;
  return word;
}

// Copies the state outward and can be repeated at any time; each call overwrites what the targets
// held. Call it after changing g_preferences directly, or the solver, editor and new plots go on
// with the old values.
void PublishPreferences() {
  const PreferenceState& p = g_preferences;
  Transient().g_gminStepping = p.gminStepping;
  Transient().g_autoAdjustOptions = p.convergenceAssist;
  NumericOutput().operatingPointFormat = p.operatingPointFormat;
  CircuitGlobals().nodeRecalc = p.nodeRecalc;
  CircuitGlobals().cirComponentImport = p.componentImport != 0;
  EditorPreferences& editor = EditorPrefs();
  editor.blockSelect = p.blockSelectFlag != 0;
  editor.printBackground = p.printBackground != 0;
  editor.nodeHighlight = p.nodeHighlight != 0;
  editor.componentCursor = p.componentCursor != 0;
  editor.textIncrement = p.textIncrement != 0;
  editor.nodeSnap = p.nodeSnap != 0;
  editor.rubberBanding = p.rubberBanding != 0;
  // Unlike the plain copies around it, this is a pointer into g_preferences, so the editor can
  // reach the stored preference itself. It stays valid because the state is static and is reset by
  // assignment, never reallocated.
  editor.rubberBandingSetting = &g_preferences.rubberBanding;
  editor.selectModeAfterAction = p.selectMode != 0;
  editor.showSlider = p.showSlider != 0;
  editor.addOpampPowerSupplies = p.addOpampPowerSupplies != 0;
  // Also a pointer to the stored value, so a warning switched off through it is already in the
  // state that gets saved.
  editor.opampPowerWarning = &g_preferences.opampPowerWarning;
  editor.formulaFormat = p.formulaFormat;
  SetMotorRealTime(p.motorRealTime != 0);
  PublishDefaultCurveStyles();
  TakeSchematicDefaultsFromPreferences();
  // New analysis kinds of the 2D windows start from the plot preferences.
  const PlotWindowPreferences& w = p.plot2D;
  PlotWindowDefaults& d = PlotDefaults();
  // The initialiser is positional, so its order must follow the members of PlotFlagSet. Grid
  // counts are held to 2 to 100 only in the published copy: a stored 1 is published as 2 and
  // remains 1 in the preferences.
  d.flags = PlotFlagSet{w.sameYScales, w.enableXScaling, w.enableYScaling, w.keepXScalesSame, w.staticGrids,
                        std::clamp(w.xGrids, 2, 100), std::clamp(w.yGrids, 2, 100)};
  // A grid weight of 0 or less is published as 1.
  d.colors = PlotColorSet{w.grid.colour, w.graphBackground.colour, w.baseline, std::max<int>(w.gridWeight, 1), w.gridPattern};
  NumericOutputSettings& n = d.numericOutput;
  n.write = p.numOutWrite, n.writeModels = p.numOutModels, n.writeZeroModels = p.numOutZeroModels;
  n.writeUndefinedModels = p.numOutUndefinedModels, n.writeLimits = p.numOutLimits, n.writeValues = p.numOutValues;
  n.writeOperatingPoint = p.numOutOperatingPoint;
  // Max and min become the end and the start of the range; KeepPublishedPlotDefaults has to mirror
  // this pairing.
  auto fft = [](const PlotFftPreferences& f) {
    FftParameters out;
    out.rangeEnd = f.maxText, out.rangeStart = f.minText, out.pointsText = f.pointsText;
    out.harmonicsText = f.harmonicsText, out.includeDcHarmonic = f.includeDcHarmonic;
    return out;
  };
  d.fft = fft(p.fft2D);
  d.fftWindow = fft(p.fftOfFftWindow);
  PublishDerivedColorDefaults();
  // Set only after every part above is filled in, so the flag never announces half-filled
  // defaults.
  d.published = true;
}

// Brings the numeric output and FFT choices back from the published defaults. It has to run before
// the preferences are saved or published again, since PublishPreferences would overwrite those
// choices with the older stored ones. Flags and colours are not taken back, so the limits applied
// to grid counts and weight do not leak into the stored values.
void KeepPublishedPlotDefaults() {
  PreferenceState& p = g_preferences;
  const PlotWindowDefaults& d = PlotDefaults();
  const NumericOutputSettings& n = d.numericOutput;
  p.numOutWrite = n.write, p.numOutModels = n.writeModels, p.numOutZeroModels = n.writeZeroModels;
  p.numOutUndefinedModels = n.writeUndefinedModels, p.numOutLimits = n.writeLimits, p.numOutValues = n.writeValues;
  p.numOutOperatingPoint = n.writeOperatingPoint;
  // The reverse of the fft step in PublishPreferences, field for field.
  auto keep = [](const FftParameters& f, PlotFftPreferences& out) {
    out.maxText = f.rangeEnd, out.minText = f.rangeStart, out.pointsText = f.pointsText;
    out.harmonicsText = f.harmonicsText, out.includeDcHarmonic = f.includeDcHarmonic;
  };
  keep(d.fft, p.fft2D);
  keep(d.fftWindow, p.fftOfFftWindow);
}

// One table serves both directions, so a key added here is read and written alike. Rows that are
// only for reading older files depend on the reading flag. The rows hold addresses of the live
// state, of legacyWord and of texts in names, so names and legacyWord must outlive them.
std::vector<SettingsItem> BuildPreferenceKeyTable(bool reading, std::vector<std::string>& names, int* legacyWord) {
  // Goes through Preferences(), so the defaults are loaded before any row points at the state, and
  // keys absent from the file keep them.
  PreferenceState& p = Preferences();
  KeyTable t(names);
  t.Add("Main Window Placement", &p.mainWindowPlacement, kSetPlacement);
  // The old combined word is read into a separate number and judged only after the whole section
  // is read; it is never written.
  if (reading) t.Add("Operational Options", legacyWord, kSetInt);
  t.Add("Quit Warning", &p.quitWarning, kSetYesNo);
  t.Add("File Warning", &p.fileWarning, kSetYesNo);
  t.Add("Revert Warning", &p.revertWarning, kSetYesNo);
  t.Add("AC Signal Warning", &p.acSignalWarning, kSetYesNo);
  t.Add("Show Model Page", &p.showModelPage, kSetYesNo);
  t.Add("Component Cursor", &p.componentCursor, kSetYesNo);
  t.Add("Component Menu Shape Display", &p.componentMenuShapeDisplay, kSetYesNo);
  t.Add("Add Parentheses To Define", &p.addParenthesesToDefine, kSetYesNo);
  t.Add("AutoSave", &p.autoSave, kSetYesNo);
  t.Add("AutoSaveEvery", &p.autoSaveEvery, kSetYesNo);
  t.Add("AutoSaveMin", &p.autoSaveMinutes, kSetInt);
  t.Add("Warning Time", &p.warningTime, kSetDouble);
  t.Add("Use Bitmaps In Menus", &p.useBitmapsInMenus, kSetYesNo);
  t.Add("Add DC Path To Ground", &p.addDcPathToGround, kSetYesNo);
  t.Add("Check DC Path To Ground", &p.checkDcPathToGround, kSetYesNo);
  // The key is spelled as settings files hold it; changing the text would lose the value saved
  // under it.
  t.Add("Select Wavefrom Color", &p.selectWaveformColor, kSetYesNo);
  t.Add("Gmin Stepping", &p.gminStepping, kSetYesNo);
  t.Add("Convergence Assist", &p.convergenceAssist, kSetYesNo);
  t.Add("Show Slider", &p.showSlider, kSetYesNo);
  t.Add("Block Select Flag", &p.blockSelectFlag, kSetYesNo);
  t.Add("Select Mode", &p.selectMode, kSetYesNo);
  t.Add("Floating Nodes Check", &p.floatingNodesCheck, kSetYesNo);
  t.Add("Inertial Cancellation", &p.inertialCancellation, kSetYesNo);
  t.Add("Sound", &p.sound, kSetYesNo);
  t.Add("Print Background", &p.printBackground, kSetYesNo);
  t.Add("Time Stamp", &p.timeStamp, kSetYesNo);
  t.Add("Date Stamp", &p.dateStamp, kSetYesNo);
  t.Add("CIR RubberBanding", &p.rubberBanding, kSetYesNo);
  t.Add("CIR Text Increment", &p.textIncrement, kSetYesNo);
  t.Add("CIR Node Snap", &p.nodeSnap, kSetYesNo);
  t.Add("CIR Node Highlight Flag", &p.nodeHighlight, kSetYesNo);
  t.Add("CIR ComponentImport", &p.componentImport, kSetYesNo);
  t.Add("Automatically Add Opamp Power Supplies", &p.addOpampPowerSupplies, kSetYesNo);
  t.Add("Analysis Progress Bar", &p.analysisProgressBar, kSetYesNo);
  t.Add("Analysis On Top", &p.analysisOnTop, kSetYesNo);
  t.Add("Status Bar", &p.statusBar, kSetYesNo);
  t.Add("Status Bar Show Time", &p.statusBarShowTime, kSetYesNo);
  t.Add("Status Bar Track", &p.statusBarTrack, kSetYesNo);
  t.Add("ATT Status Bar", &p.attributeStatusBar, kSetYesNo);
  t.Add("Default Object", &p.defaultObject.style, kSetDrawStyle);
  t.Add("Default Object Font", &p.defaultObject.font, kSetFont);
  t.Add("Default Object Apply Border To Text", &p.defaultObject.applyBorderToText, kSetYesNo);
  t.Add("Default Object Apply Fill To Text", &p.defaultObject.applyFillToText, kSetYesNo);
  t.Add("SpiceType", &p.spiceType, kSetDialect);
  t.Add("TagFormat", &p.tagFormat, kSetNumberFormat);
  t.Add("NodeVoltageFormat", &p.nodeVoltageFormat, kSetNumberFormat);
  t.Add("OperatingPointFormat", &p.operatingPointFormat, kSetNumberFormat);
  t.Add("OptimizeFormat", &p.optimizeFormat, kSetNumberFormat);
  t.Add("WatchFormat", &p.watchFormat, kSetNumberFormat);
  t.Add("Opamp Power Warning", &p.opampPowerWarning, kSetYesNo);
  t.Add("Add DC Path To Ground Warning", &p.dcPathWarning, kSetYesNo);
  t.Add("Excessive Time Range Warning", &p.excessiveTimeRangeWarning, kSetYesNo);
  t.Add("Excessive Source Points Warning", &p.excessiveSourcePointsWarning, kSetYesNo);
  t.Add("Excessive Data Points Warning", &p.excessiveDataPointsWarning, kSetYesNo);
  t.Add("Part Node The Same Warning", &p.partNodeSameWarning, kSetYesNo);
  t.Add("CIR GridUser", &p.userGrid, kSetInt);
  t.Add("FileDialog Placement", &p.fileDialogPlacement, kSetRect);
  t.Add("G2D Slope Calculation", &p.slopeUnit2D, kSetSlopeUnit);
  // The window's own keys get the "G2D" prefix; the numeric output keys that follow are single
  // rows because only the 2D window has them.
  AddPlotWindowKeys(t, "G2D", p.plot2D);
  t.Add("G2D Num Out Write", &p.numOutWrite, kSetTrueFalse);
  t.Add("G2D Num Out Write Models", &p.numOutModels, kSetTrueFalse);
  t.Add("G2D Num Out Write Zero Models", &p.numOutZeroModels, kSetTrueFalse);
  t.Add("G2D Num Out Write Undefined Models", &p.numOutUndefinedModels, kSetTrueFalse);
  t.Add("G2D Num Out Write Limits", &p.numOutLimits, kSetTrueFalse);
  t.Add("G2D Num Out Write Values", &p.numOutValues, kSetTrueFalse);
  t.Add("G2D Num Out Write Operating", &p.numOutOperatingPoint, kSetTrueFalse);
  // Keys of older files, pointed at variables of today's state. Where such a key and its current
  // form both occur in a file, the later line decides, as each line is stored when it is read.
  if (reading) {
    t.Add("Convergance Asset", &p.convergenceAssist, kSetYesNo);
    t.Add("Analysis Window Background", &p.plot2D.windowBackground, kSetFont);
    t.Add("Analysis Text", &p.plot2D.text, kSetFont);
    t.Add("Analysis Grid", &p.plot2D.grid, kSetFont);
    t.Add("Analysis Graph Background", &p.plot2D.graphBackground, kSetFont);
    t.Add("Analysis Baseline Color", &p.plot2D.baseline, kSetColorByte);
    t.Add("Cursor Select Color Primary", &p.cursors.primary, kSetColorByte);
    t.Add("Cursor Select Color Secondary", &p.cursors.secondary, kSetColorByte);
  }
  t.Add("G2D Data Point Labels Color Fore", &p.cursors.labels, kSetFont);
  t.Add("G2D Data Point Labels Color Back", &p.cursors.labelBackground, kSetColorByte);
  AddFftKeys(t, "G2D", p.fft2D);
  AddPlotWindowKeys(t, "PFM", p.performance);
  t.Add("G3D ScaleFormatX", &p.plot3D.scale[0], kSetNumberFormat);
  t.Add("G3D ScaleFormatY", &p.plot3D.scale[1], kSetNumberFormat);
  t.Add("G3D ScaleFormatZ", &p.plot3D.scale[2], kSetNumberFormat);
  t.Add("G3D ValueFormatX", &p.plot3D.value[0], kSetNumberFormat);
  t.Add("G3D ValueFormatY", &p.plot3D.value[1], kSetNumberFormat);
  t.Add("G3D ValueFormatZ", &p.plot3D.value[2], kSetNumberFormat);
  t.Add("G3D Slope Calculation", &p.plot3D.slopeUnit, kSetSlopeUnit);
  // The prefix is "FTT" in the files, for the FFT window's own settings and for the FFT keys on
  // the next line.
  AddPlotWindowKeys(t, "FTT", p.fftWindow);
  AddFftKeys(t, "FTT", p.fftOfFftWindow);
  t.Add("PathDelayFormat", &p.pathDelayFormat, kSetNumberFormat);
  // Points into the calculator's state, so reading the section sets its format at once, without a
  // publish.
  t.Add("CalculatorFormat", &Calculator().format, kSetNumberFormat);
  t.Add("FormulaFormat", &p.formulaFormat, kSetNumberFormat);
  t.Add("NodeRecalc", &p.nodeRecalc, kSetInt);
  t.Add("AlignZ", &p.alignZ, kSetYesNo);
  t.Add("Align Cursors", &p.alignCursors, kSetYesNo);
  // A comment row has no variable behind it, hence the null pointer.
  t.Add("Default Attributes", nullptr, kSetComment);
  for (int i = 0; i < kDisplayStyleCount; ++i) {
    const std::string& name = p.displayNames[static_cast<std::size_t>(i)];
    // A style with an empty name has no key, so it is neither written nor read and keeps its
    // default.
    if (!name.empty()) t.AddNamed(name, &p.displayStyles[static_cast<std::size_t>(i)], kSetFont);
  }
  // The rows can leave the builder because their generated key texts sit in the caller's names,
  // not in the builder.
  return t.rows;
}

// Serves both directions, as the file's mode decides. Writing puts out the table and then the
// values that have no row; reading tries the table first and passes whatever it does not know to
// ReadUnmatchedKey.
MessageId PreferencesSectionHandler(SettingsFile& file) {
  PreferenceState& p = Preferences();
  std::vector<std::string> names;
  int legacyWord = 0;
  std::vector<SettingsItem> rows = BuildPreferenceKeyTable(!file.Writing(), names, &legacyWord);
  const int count = static_cast<int>(rows.size());
  if (file.Writing()) {
    WriteSettingsItems(file, rows.data(), count);
    // An index outside 0 to 5 is written as entry 1, "Spectrum", so the list is never read out of
    // bounds.
    WriteKeyValue(file, "G3D PatchColor", PatchColoringNames[p.patchColoring >= 0 && p.patchColoring < 6 ? p.patchColoring : 1]);
    MessageId result = kMsgOk;
    for (int i = 0; i < 16; ++i)
      result = file.Printf("CUSTOM_COLOR_%d=%u\n", i, static_cast<unsigned>(p.customColors[static_cast<std::size_t>(i)]));
    return result;
  }
  // Room for 200 characters and the terminator.
  char line[201];
  std::string key, value;
  while (ReadSectionLine(file, line, sizeof line) == 1) {
    SplitKeyValue(line, key, value);
    // Keys with a window prefix, such as "G2D Same Y Scales", have a row; the bare "Same Y Scales"
    // has none and goes to the fallback.
    if (!ReadSettingsItem(rows.data(), count, key, value)) ReadUnmatchedKey(p, key, value);
  }
  // Kept in the application state as well, so a later return to the defaults does not undo the
  // file's choice.
  App().g_statusBarAtStartup = p.statusBar;
  // For files below this version the combined word has the last word over the single keys it
  // covers, so it is applied after the loop. legacyWord starts at 0, so without that key all
  // thirteen options end up off.
  if (file.fileVersion < 0x80000) ApplyOperationalOptionsWord(legacyWord);
  // Must follow the combined word, or the modules would get the options as they were before it.
  PublishPreferences();
  return file.error;
}

}  // namespace qv
