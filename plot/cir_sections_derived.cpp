/*
 * Writes and reads the sections of the windows derived from an analysis: 3D, performance, Monte
 * Carlo and FFT, with the curves of the performance and FFT ones. One build function per window
 * type fills a key table that serves both directions. On reading, a window is created at its
 * "Analysis" line and recorded in the file object, where the object and curve sections that follow
 * find it; a window section must therefore come before its dependents, the order WriteWindow
 * produces. Versions before 7.00 store the performance expression as separate call parts, split on
 * writing and joined again on reading.
 */
#include "plot/cir_sections_derived.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "circuit/cir_key_table.h"
#include "circuit/cir_value_names.h"
#include "core/key_writers.h"
#include "core/text_utils.h"
#include "plot/cir_key_groups.h"
#include "plot/cir_sections_aobject.h"
#include "plot/cir_sections_common.h"
#include "plot/cir_sections_limits.h"
#include "plot/g2d_doc.h"
#include "plot/performance_functions.h"
#include "plot/plot_window_hooks.h"

namespace qv {
namespace {

// The major version sits above the lower 16 bits, so 0x70000 is 7.00 and comparisons order
// versions correctly.
constexpr std::int32_t kV6 = 0x60000, kV7 = 0x70000, kV8 = 0x80000;
// Use numbers handed to AddCaseKeys and the expression writer. They also decide in WriteWindow
// whether objects carry curve indices.
constexpr int kUse3D = 7, kUseMonteCarlo = 6, kUseCurve = 12;
// Indexed by the stored value minus kWhatBase: 1658 - 1656 = 2 is "Phase". The order must follow
// the numbers, as writing and reading both rely on it.
const char* const kWhatNames[5] = {"Mag", "dB", "Phase", "Real", "IMag"};  // 1656..1660
constexpr int kWhatBase = 1656;

// The performance function call of older files, split into its keys.
struct CallParts {
  // -1 means no known function; FormatPerformanceCall then returns the bare expression.
  int function = -1;
  std::string expression, condition;
  double args[3] = {0, 0, 0};
  // Set when a function, expression or condition line was read. "Arg" lines alone do not set it,
  // so they never build a call by themselves.
  bool given = false;
};

// "Name(expression,condition,arg,...)" of the call parts.
std::string FormatPerformanceCall(const CallParts& c) {
  if (c.function < 0 || c.function >= kPerformanceFunctionCount) return c.expression;
  const PerformanceFunctionEntry& f = PerformanceFunctionTable[c.function];
  std::string text = std::string(f.name) + "(" + c.expression;
  // The argument count includes the expression and the condition, so number i is written while i +
  // 2 is below it. With a count of 3, expression V(1), no condition and a first number of 2, the
  // result is "Name(V(1),1,2)"; the condition's place is filled with 1 to keep the later arguments
  // in position.
  if (f.arguments >= 2) text += "," + (c.condition.empty() ? std::string("1") : c.condition);
  for (int i = 0; i < 3 && i + 2 < f.arguments; ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", c.args[i]);
    text += std::string(",") + number;
  }
  return text + ")";
}

// The performance expression keys of a spec (use 6: no data selectors).
void WritePerformanceExpressionKeys(CircuitFile& file, const DerivedPlotSpec& spec, int use) {
  if (file.fileVersion >= kV7) {
    WriteKeyValue(file, "PMExpression", spec.expression);
  } else {
    // Older files keep the call split into its parts.
    const std::string& text = spec.expression;
    const std::size_t open = text.find('(');
    // Without a parenthesis, find returns npos and substr yields the whole text, so a bare
    // function name is recognised too. A name not in the table writes none of the call keys.
    std::string name = text.substr(0, open);
    int function = FindPerformanceFunction(name);
    if (function == kPhaseMargin) function = kHighX;  // older files know it as High_X
    if (function >= 0) {
      WriteKeyValue(file, "Function", PerformanceFunctionTable[function].name);
      std::string_view cursor;
      std::string inner = open == std::string::npos ? std::string() : text.substr(open + 1);
      // Only the call's own closing parenthesis goes: "Name(V(1),1,2)" leaves "V(1),1,2", which
      // gives Expression V(1), Boolean 1 and Arg 0 the value 2.
      if (!inner.empty() && inner.back() == ')') inner.pop_back();
      cursor = inner;
      // The shared cursor moves on with each field, so these must be taken in this order, the
      // expression first, and before the numbers below.
      const std::string expression(NextCommaField(cursor)), condition(NextCommaField(cursor));
      if (!expression.empty()) WriteKeyValue(file, "Expression", expression);
      if (!condition.empty()) WriteKeyValue(file, "Boolean", condition);
      // Only arguments labelled in the function's table entry are written; one without a label
      // takes no field from the cursor.
      for (int i = 0; i < 3; ++i)
        if (PerformanceFunctionTable[function].labels[i])
          WriteKeyValue(file, "Arg " + std::to_string(i), std::string(NextCommaField(cursor)));
    }
  }
  if (use != kUseMonteCarlo) {
    WriteKeyInt(file, "XData", spec.xData);
    WriteKeyInt(file, "ZData", spec.zData);
  }
}

// "Arg 0" to "Arg 2" of an older file's performance call; false for another key.
bool ParseArgKey(const std::string& key, const std::string& value, CallParts& call) {
  if (key != "ARG 0" && key != "ARG 1" && key != "ARG 2") return false;
  // Character 4 is the digit after "ARG ", so "ARG 2" fills args[2]. The test above limits the
  // index to 0..2.
  call.args[key[4] - '0'] = std::atof(value.c_str());
  return true;
}

// The performance expression keys when reading; false for another key.
bool ParsePerformanceKey(const std::string& value, const std::string& key, DerivedPlotSpec& spec, CallParts& call) {
  // The value comes before the key in this parameter list, the reverse of ParseArgKey and the
  // table's Read. Both are strings, so the compiler does not notice swapped arguments.
  if (key == "PMEXPRESSION") spec.expression = value;
  else if (key == "FUNCTION") call.function = FindPerformanceFunction(value), call.given = true;
  else if (key == "EXPRESSION") call.expression = value, call.given = true;
  else if (key == "BOOLEAN") call.condition = value, call.given = true;
  else if (ParseArgKey(key, value, call)) return true;
  else if (key == "XDATA") spec.xData = std::atoi(value.c_str());
  else if (key == "ZDATA") spec.zData = std::atoi(value.c_str());
  else return false;
  return true;
}

// Run after the last key, when all parts are known. From 7.00 on a "PMExpression" that was read
// wins, and the parts serve only if it is empty; before 7.00 the parts replace it.
void CompleteExpression(CircuitFile& file, DerivedPlotSpec& spec, const CallParts& call) {
  if (call.given && (file.fileVersion < kV7 || spec.expression.empty())) spec.expression = FormatPerformanceCall(call);
}

// The pattern belongs to the caller and is passed by reference: ReadCurve seeds it and copies it
// back after reading. The conditions given to Add are worked out here, not when the table writes,
// so a curve must have its final values before this is called for writing.
void AddCurveRangeKeys(CircuitKeyTable& t, DerivedCurve& c, std::uint8_t& pattern) {
  const std::int32_t v = t.Version();
  AddFormatKeys(t, c.formats);
  AddCurveStyleKeys(t, c.style, pattern);
  t.Add("PlotNum", &c.plotNumber, kSetInt, c.plotNumber != 0);
  t.Add("AliasID", &c.aliasId, kSetInt, v >= kV7);
  t.Add("Enable", &c.enable, kSetInt);
  t.Add("Auto Scale X", &c.autoScale[0], kSetYesNo);
  t.Add("Auto Scale Y", &c.autoScale[1], kSetYesNo);
  t.Add("Range Min X", &c.rangeMin[0], kSetDouble);
  t.Add("Range Min Y", &c.rangeMin[1], kSetDouble);
  t.Add("Range Max X", &c.rangeMax[0], kSetDouble);
  t.Add("Range Max Y", &c.rangeMax[1], kSetDouble);
  t.Add("Range Grid X", &c.grid[0], kSetDouble, v >= kV7);
  t.Add("Range Grid Y", &c.grid[1], kSetDouble, v >= kV7);
  t.Add("Range Bold X", &c.bold[0], kSetDouble, v >= kV7);
  t.Add("Range Bold Y", &c.bold[1], kSetDouble, v >= kV7);
  // -1 marks a scale without a linear or logarithmic setting of its own, and no key is written for
  // it.
  t.Add("LinearX", &c.linear[0], kSetTrueFalse, v >= kV7 && c.linear[0] != -1);
  t.Add("LinearY", &c.linear[1], kSetTrueFalse, v >= kV7 && c.linear[1] != -1);
}

void AddWindowTitleKeys(CircuitKeyTable& t, DerivedWindow& w, KeyScratch& s) {
  // Loads the scratch values from the settings before keys refer to them. A reader has to call Out
  // on the same scratch afterwards, as ReadWindow does, or what was read stays in the scratch.
  s.In(w.settings);
  AddWindowKeys(t, w.settings, false);
  AddTitleKeys(t, w.settings, s, &w.showWindow);
}

void AddGraph3DKeys(CircuitKeyTable& t, Graph3DWindow& g, KeyScratch& s) {
  const std::int32_t v = t.Version();
  AddWindowTitleKeys(t, g, s);
  t.Add("WireGrid Color", &g.wireGridColor, kSetColorInt);
  t.Add("Grid Color", &g.gridColor, kSetColorInt);
  t.Add("BackGroundX", &g.backgroundX, kSetColorInt);
  t.Add("BackGroundY", &g.backgroundY, kSetColorInt);
  t.Add("BackGroundZ", &g.backgroundZ, kSetColorInt);
  t.Add("Color", &g.colorScheme, kSetInt);
  t.Add("Isolines", &g.isolines, kSetOnOff);
  t.Add("Axis Background", &g.axisBackground, kSetOnOff);
  t.Add("Grid", &g.grid, kSetOnOff);
  t.Add("Axes", &g.axes, kSetOnOff);
  t.Add("Scales", &g.scales, kSetOnOff);
  t.Add("Contour", &g.contour, kSetOnOff);
  t.Add("Flash Cursor", &g.flashCursor, kSetOnOff);
  t.Add("Patches X", &g.patchesX, kSetInt);
  t.Add("Patches Z", &g.patchesZ, kSetInt);
  t.Add("XRot", &g.xRot, kSetDouble);
  t.Add("YRot", &g.yRot, kSetDouble);
  t.Add("ZRot", &g.zRot, kSetDouble);
  t.Add("Performance", &g.performance, kSetYesNo);
  static const char* const kFormatKeys[3][2] = {{"VFmtX", "SFmtX"}, {"VFmtY", "SFmtY"}, {"VFmtZ", "SFmtZ"}};
  for (int i = 0; i < 3; ++i) {
    t.Add(kFormatKeys[i][0], &g.valueFormats[i], kSetNumberFormat);
    t.Add(kFormatKeys[i][1], &g.scaleFormats[i], kSetNumberFormat);
  }
  t.Add("Slope Calculation", &g.slopeCalculation, kSetSlopeUnit, v >= kV6 && g.slopeCalculation);
  // This key holds the 3D window's own text, but in older files the same name carries the
  // performance call's expression; ReadWindow passes it on.
  t.Add("Expression", &g.expressionText, kSetText, v >= kV7 && !g.expressionText.empty());
  t.Add("ExpressionX", &g.expressionX, kSetText, v >= kV8 && !g.expressionX.empty());
  t.Add("MinorLog25", &g.minorLog25, kSetOnOff, v >= kV8);
  AddCaseKeys(t, g.spec.cases, kUse3D);
}

// The two integers come by reference because the table takes their addresses and uses them later
// in Write; they must live until then, which the build object held by WriteWindow ensures.
void AddMonteCarloKeys(CircuitKeyTable& t, MonteCarloWindow& m, KeyScratch& s, int& intervals, int& autoTrue) {
  const std::int32_t v = t.Version();
  AddWindowTitleKeys(t, m, s);
  t.Add("BackGroundColor", &m.backgroundColor, kSetColorInt);
  t.Add("Grid Color", &m.gridColor, kSetColorInt);
  t.Add("Fore Color", &m.foreColor, kSetColorInt);
  t.Add("Shadow Color", &m.shadowColor, kSetColorInt);
  // Three cases: versions before 8.00 are given "Intervals" only, an automatic range writes just
  // "Auto", and a manual range writes all four keys. Reading always takes the last branch, so it
  // accepts the range keys and "Auto" whatever the window holds at that moment.
  if (t.Writing() && v < kV8) {
    t.Add("Intervals", &intervals, kSetInt);
  } else if (t.Writing() && m.autoRange) {
    t.Add("Auto", &autoTrue, kSetTrueFalse);
  } else {
    t.Add("GridSpacing", &m.gridSpacing, kSetQuotedText);
    t.Add("RangeLow", &m.rangeLow, kSetQuotedText);
    t.Add("RangeHigh", &m.rangeHigh, kSetQuotedText);
    t.Add("Auto", &m.autoRange, kSetTrueFalse);
  }
  t.Add("Format", &m.format, kSetNumberFormat);
  AddCaseKeys(t, m.spec.cases, kUseMonteCarlo);
}

// The window, title and grid groups and "Options" of a performance or FFT window.
void AddCurveWindowKeys(CircuitKeyTable& t, CurveWindow& w, KeyScratch& s, bool fft) {
  AddWindowTitleKeys(t, w, s);
  AddGridKeys(t, w.settings, s, false, fft);
  t.Add("Options", &w.options, kSetInt);
}

void AddPerformanceKeys(CircuitKeyTable& t, CurveWindow& w, KeyScratch& s) { AddCurveWindowKeys(t, w, s, false); }

// The same groups, then the FFT group with the transient defaults.
void AddFftWindowKeys(CircuitKeyTable& t, CurveWindow& w, KeyScratch& s) {
  AddCurveWindowKeys(t, w, s, true);
  AddFftKeys(t, w.settings.fft, kLimitsTransient);
}

// What the curve sections after a derived window read into (CircuitFile::currentDerivedCurves).
constexpr int kNoCurves = 0, kPerformanceCurves = 1, kFftCurves = 2;

void WriteCurves(CircuitFile& file, CurveWindow& w, bool fft) {
  for (DerivedCurve& c : w.curves) {
    WriteSectionHeader(file, fft ? "FFT WaveForm" : "Performance WaveForm");
    CircuitKeyTable t(file);
    std::uint8_t pattern = 0;
    if (fft) {
      WriteKeyValue(file, "Expression", c.spec.expression);
      // A value outside 1656..1660 writes an empty "What", which ReadCurve turns into dB.
      const int what = c.spec.what - kWhatBase;
      WriteKeyValue(file, "What", what >= 0 && what < 5 ? kWhatNames[what] : "");
    } else {
      WritePerformanceExpressionKeys(file, c.spec, kUseCurve);
      AddCaseKeys(t, c.spec.cases, kUseCurve);
    }
    AddCurveRangeKeys(t, c, pattern);
    t.Write();
  }
}

// One window: its section, key table, expression keys, [Tools], objects and curves.
template <class Window, class Build>
void WriteWindow(CircuitFile& file, const char* section, Window& w, int kind, Build build, int use, bool fft) {
  // The order matters to the reader: the window comes first, then its toolbar, objects and curves,
  // which are attached to the window last read.
  WriteSectionHeader(file, section);
  WriteKeyAnalysisName(file, kind);
  CircuitKeyTable t(file);
  KeyScratch s;
  build(t, w, s);
  t.Write();
  // A CurveWindow has no expression of its own; each of its curves carries one, written in
  // WriteCurves.
  if constexpr (!std::is_same_v<Window, CurveWindow>) WritePerformanceExpressionKeys(file, w.spec, use);
  // The [Tools] writer is given no window, so the owner has to be set just before the call.
  file.currentToolOwner = &w.toolBar;
  SerializeToolsSection(file);
  // No "Analysis" key is needed, since these objects belong to the window they follow. Curve
  // indices are left out for 3D and Monte Carlo windows.
  WritePlotObjects(file, w.objects, kind, false, use != kUse3D && use != kUseMonteCarlo);
  if constexpr (std::is_same_v<Window, CurveWindow>) WriteCurves(file, w, fft);
}

// The open derived windows' records go into the document before any of them is written.
void StoreOpenWindows(CG2DDoc& document) {
  // The hook may be unset; then the document's records are written as they stand.
  if (PlotWindowHookTable().storeDerivedWindows) PlotWindowHookTable().storeDerivedWindows(document);
}

template <class Window, class Build>
MessageId WriteWindows(CircuitFile& file, const char* section, std::array<std::vector<Window>, kLimitsKindCount>& lists,
                       Build build, int use) {
  // Versions before 8.00 get kinds 0 to 2 only, so windows of kind 3 are left out there.
  const int kinds = file.fileVersion < kV8 ? 3 : 4;
  for (int kind = 0; kind < kinds; ++kind)
    for (Window& w : lists[static_cast<std::size_t>(kind)]) WriteWindow(file, section, w, kind, build, use, false);
  return file.error;
}

// Reads a window section: the first accepted "Analysis" line makes the window.
template <class Window, class List, class Build>
MessageId ReadWindow(CircuitFile& file, List list, Build build, int lastKind, bool fft) {
  // Stays null until an accepted "Analysis" line, and keys before that are ignored. The pointer
  // refers to an element of the document's vector, so nothing may be added to that list while it
  // is in use.
  Window* window = nullptr;
  CircuitKeyTable t(file);
  KeyScratch s;
  CallParts call;
  MessageId result = ForEachKeyLine(file, [&](const std::string& key, const std::string& value) {
    if (key == "ANALYSIS") {
      const int kind = FindAnalysisKind(value);
      // A section makes at most one window: a second "Analysis" line is ignored, as is an unknown
      // kind or one above lastKind.
      if (window || kind < 0 || kind > lastKind) return;
      window = &list(kind).emplace_back();
      // Defaults have to be in place before build, which copies settings into the scratch; keys
      // missing from the section then keep them.
      if (fft) SetDefaultFftRange(window->settings.fft, kLimitsTransient);
      file.currentAnalysisKind = kind;
      build(t, *window, s);
      return;
    }
    // The key table is tried first, and only a key it does not take is tested as part of the
    // performance expression.
    if (!window || t.Read(key, value)) return;
    if constexpr (!std::is_same_v<Window, CurveWindow>) ParsePerformanceKey(value, key, window->spec, call);
  });
  file.currentPlotDocument = nullptr;  // the 2D window's objects are not these
  file.currentToolOwner = window ? &window->toolBar : nullptr;
  if (!window) return result;
  // Brings the scratch values back into the window before the settings are used below.
  s.Out(window->settings);
  // The 3D table has its own "Expression" key and sees the line before ParsePerformanceKey does,
  // so the call's expression has to be fetched from there. CompleteExpression then decides whether
  // the call is used.
  if constexpr (std::is_same_v<Window, Graph3DWindow>)
    if (!window->expressionText.empty()) call.expression = window->expressionText, call.given = true;
  if constexpr (!std::is_same_v<Window, CurveWindow>) CompleteExpression(file, window->spec, call);
  bool curves = false;
  if constexpr (std::is_same_v<Window, CurveWindow>) {
    curves = true;
    if (!fft && file.fileVersion < kV8 && window->settings.plotColors.gridWidth == 1)
      window->settings.plotColors.gridPenStyle = OldGridPatternRemap(1, window->settings.plotColors.gridPenStyle);
  }
  // From here on DerivedObjectTarget and ReadCurve direct the following sections to this window.
  file.currentDerivedWindow = window;
  file.currentDerivedCurves = curves ? (fft ? kFftCurves : kPerformanceCurves) : kNoCurves;
  return result;
}

MessageId ReadCurve(CircuitFile& file, bool fft) {
  // A curve section that does not match the kind of the current window is kept as read instead of
  // being attached to the wrong one.
  if (!file.currentDerivedWindow || file.currentDerivedCurves != (fft ? kFftCurves : kPerformanceCurves))
    return KeepCurrentSection(file);
  // Only a CurveWindow is recorded with curves.
  auto& curves = static_cast<CurveWindow*>(file.currentDerivedWindow)->curves;
  DerivedCurve& c = curves.emplace_back();
  // Keys the section leaves out keep the window kind's default style of the curve.
  const int index = static_cast<int>(curves.size()) - 1;
  // The style depends on the curve's position: the third curve added has index 2. It must be set
  // before the keys are read, or it would overwrite them.
  if (fft) SetDefaultFftStyle(c.style, index);
  else SetDefaultPerformanceStyle(c.style, index);
  CircuitKeyTable t(file);
  // Seeded from the default style just set, so a section without a pattern key gets the default
  // back when the value is stored after the loop.
  std::uint8_t pattern = static_cast<std::uint8_t>(c.style.linePattern);
  if (!fft) AddCaseKeys(t, c.spec.cases, kUseCurve);
  AddCurveRangeKeys(t, c, pattern);
  CallParts call;
  ForEachKeyLine(file, [&](const std::string& key, const std::string& value) {
    if (fft) {
      if (t.Read(key, value)) return;
      if (key == "EXPRESSION") {
        c.spec.expression = value;
      } else if (key == "WHAT") {
        // dB is set first and the loop skips its index 1, so "dB" itself and any unknown name both
        // end as 1657, while "Real" gives 1656 + 3 = 1659.
        c.spec.what = kWhatBase + 1;  // anything else: dB
        for (int i : {0, 2, 3, 4})
          if (EqualNoCase(value, kWhatNames[i])) c.spec.what = kWhatBase + i;
      }
      return;
    }
    // Unlike for FFT curves, the expression keys are tried before the table here.
    if (ParsePerformanceKey(value, key, c.spec, call)) return;
    // One "Color" line sets both line and text colour, so it is taken before the table can see it.
    if (key == "COLOR") c.style.lineColor = c.style.textColor = ParseColorText(value);
    else t.Read(key, value);
  });
  c.style.linePattern = pattern;
  if (!fft) CompleteExpression(file, c.spec, call);
  return file.error;
}

const auto kBuild3D = [](CircuitKeyTable& t, Graph3DWindow& w, KeyScratch& s) { AddGraph3DKeys(t, w, s); };
const auto kBuildPerformance = [](CircuitKeyTable& t, CurveWindow& w, KeyScratch& s) { AddPerformanceKeys(t, w, s); };
const auto kBuildFft = [](CircuitKeyTable& t, CurveWindow& w, KeyScratch& s) { AddFftWindowKeys(t, w, s); };

// The Monte Carlo keys need two constants of the writer ("Intervals" 11, "Auto" True).
struct MonteCarloBuild {
  // Members rather than locals of the call operator, because the table still refers to them after
  // that operator has returned.
  int intervals = 11, autoTrue = 1;
  void operator()(CircuitKeyTable& t, MonteCarloWindow& w, KeyScratch& s) {
    AddMonteCarloKeys(t, w, s, intervals, autoTrue);
  }
};

}  // namespace

std::vector<PlotObject>* DerivedObjectTarget(CircuitFile& file, int* windowBackground) {
  DerivedWindow* window = file.currentDerivedWindow;
  // Null tells the caller that no derived window is current, and the background is then left as
  // the caller set it.
  if (!window) return nullptr;
  if (windowBackground) *windowBackground = window->settings.windowBackground;
  return &window->objects;
}

MessageId SerializeGraph3DSection(CircuitFile& file) {
  return SerializeAnalysisSide(
      file, [](CircuitFile& f, CG2DDoc& d) { return WriteWindows(f, "Graph 3D", d.derived.graphs3d, kBuild3D, kUse3D); },
      [](CircuitFile& f, CG2DDoc& d) {
        return ReadWindow<Graph3DWindow>(f, [&d](int k) -> auto& { return d.derived.graphs3d[static_cast<std::size_t>(k)]; },
                                         kBuild3D, 3, false);
      });
}

MessageId SerializeMonteCarloSection(CircuitFile& file) {
  return SerializeAnalysisSide(
      file,
      [](CircuitFile& f, CG2DDoc& d) {
        MonteCarloBuild build;
        // Has to come before the lists are walked, so that the records of open windows are the
        // ones written.
        StoreOpenWindows(d);
        return WriteWindows(f, "Monte Carlo", d.derived.monteCarlo, build, kUseMonteCarlo);
      },
      [](CircuitFile& f, CG2DDoc& d) {
        MonteCarloBuild build;
        return ReadWindow<MonteCarloWindow>(
            f, [&d](int k) -> auto& { return d.derived.monteCarlo[static_cast<std::size_t>(k)]; }, build, 3, false);
      });
}

MessageId SerializePerformanceSection(CircuitFile& file) {
  return SerializeAnalysisSide(
      file,
      [](CircuitFile& f, CG2DDoc& d) {
        StoreOpenWindows(d);
        return WriteWindows(f, "Performance", d.derived.performance, kBuildPerformance, kUseCurve);
      },
      [](CircuitFile& f, CG2DDoc& d) {
        return ReadWindow<CurveWindow>(
            f, [&d](int k) -> auto& { return d.derived.performance[static_cast<std::size_t>(k)]; }, kBuildPerformance, 3,
            false);
      });
}

MessageId SerializeFftSection(CircuitFile& file) {
  return SerializeAnalysisSide(
      file,
      [](CircuitFile& f, CG2DDoc& d) {
        if (f.fileVersion < kV8) return f.error;  // older files have no FFT windows
        StoreOpenWindows(d);
        // FFT windows are in one list rather than one per kind, and all are written under the
        // transient kind.
        for (CurveWindow& w : d.derived.fft) WriteWindow(f, "FFT", w, kLimitsTransient, kBuildFft, kUseCurve, true);
        return f.error;
      },
      [](CircuitFile& f, CG2DDoc& d) {
        // The list function ignores the kind for the same reason, and the transient limit refuses
        // an "Analysis" line naming a later kind.
        return ReadWindow<CurveWindow>(f, [&d](int) -> auto& { return d.derived.fft; }, kBuildFft, kLimitsTransient,
                                       true);
      });
}

MessageId SerializePerformanceWaveFormSection(CircuitFile& file) {
  if (file.Writing()) return file.error;  // written with their window
  return ReadCurve(file, false);
}

MessageId SerializeFftWaveFormSection(CircuitFile& file) {
  if (file.Writing()) return file.error;
  return ReadCurve(file, true);
}

// The names must equal the section headers written above, or a saved section would not find its
// reader. The two curve names are separate entries because the curves are sections of their own.
void InstallDerivedWindowSections() {
  SetCircuitSectionHandler("Graph 3D", SerializeGraph3DSection);
  SetCircuitSectionHandler("Performance", SerializePerformanceSection);
  SetCircuitSectionHandler("Monte Carlo", SerializeMonteCarloSection);
  SetCircuitSectionHandler("FFT", SerializeFftSection);
  SetCircuitSectionHandler("Performance WaveForm", SerializePerformanceWaveFormSection);
  SetCircuitSectionHandler("FFT WaveForm", SerializeFftWaveFormSection);
}

}  // namespace qv
