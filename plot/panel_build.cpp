// Building the plot panels of a run from the limits rows: one panel per plotted row (and
// per row that only feeds the numeric output), its X and Y expressions compiled for the
// analysis kind and its axis ranges parsed.
#include <cmath>
#include <new>

#include "analysis/limits_parse.h"
#include "circuit/cct_doc.h"
#include "core/analysis_errors.h"
#include "core/digital_text.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "core/value_list.h"
#include "expr/compiler.h"
#include "expr/device_read_flags.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "netlist/builders/device_expressions.h"
#include "plot/digital_imports.h"
#include "plot/g2d_doc.h"
#include "plot/plot_compile_context.h"
#include "plot/run_random_values.h"
#include "plot/run_state.h"

namespace qv {
namespace {

// Turns the limits rows of the current analysis kind into plot panels. BuildPlotPanels discards
// the old panels, lets AddPlotPanel expand and compile each row's X and then its Y expression, and
// afterwards sets scales, ranges and group numbers from the same row. RecompilePanelExpressions
// repeats just the compile half on panels that already exist. Setup errors are reported against a
// cell of the limits table, and BuildPlotPanels, which returns nothing, passes failure on through
// the run's abort flag. The run data has to be bound before compiling, because plain F and T are
// recognised by the address of the run variable.
constexpr MessageId kMsgNothingToPlot = 13801;
constexpr MessageId kMsgIllegalRange = 13803;
constexpr MessageId kMsgFftForX = 13810;
constexpr MessageId kMsgFftNeedsFOrT = 13811;
constexpr MessageId kMsgSeriesNeedsT = 13812;
constexpr MessageId kMsgDigitalX = 13813;
constexpr MessageId kMsgDigitalInAc = 13815;
constexpr std::uint32_t kPlotReadFlag = 0x1;  // devices read by the plot expressions
// The complement of kPlotReadFlag within the low byte (0xFF - 0x1 = 0xFE), so the two constants
// have to change together.
constexpr std::uint32_t kKeepOtherReadFlags = 0xFE;
// Stands in for a lower limit of 0 on a logarithmic axis, where zero has no position.
constexpr double kLogAxisLowest = 1e-9;

// The row's expression text through the circuit's definitions; false after a reported
// expansion error.
bool ExpandRowText(const std::string& text, std::string& out, int row, int column) {
  // The unexpanded text stays the result when ExpandCircuitText returns false; error is looked at
  // only after it returns true.
  out = text;
  MessageId error = kMsgOk;
  std::string expanded;
  if (!ExpandCircuitText(text.c_str(), &expanded, &error)) return true;
  if (error) {
    ReportSetupError(kSetupFieldCell, row, column, text.c_str(), error);
    return false;
  }
  out = expanded;
  return true;
}

// Matches the bare variable alone: the expression must be one token pointing at this very address,
// so T qualifies while an expression with further tokens does not.
bool IsSingleVariable(const CompiledExpression& e, const double* variable) {
  return e.tokens.size() == 1 && e.tokens[0].opcode == kOpDoublePtr && e.tokens[0].pointer == variable;
}

// One matching token anywhere is enough. CompileAxisExpression accepts an FFT family expression of
// this form only when X is plain T.
bool IsSeriesForm(const CompiledExpression& e) {
  for (const ExpressionToken& t : e.tokens)
    if (t.opcode == 54 || (t.opcode >= 74 && t.opcode <= 76)) return true;
  return false;
}

}  // namespace

// With startStore the runs are begun and the FFT settings are checked. With keepRanges the range
// cells are not parsed, so the rows' range texts stay unread and the FFT parameters are not
// evaluated again.
void CG2DDoc::BuildPlotPanels(bool startStore, bool keepRanges) {
  PlotRunState& run = PlotRun();
  const int kind = analysisKind;
  // The kind indexes several per-kind arrays below, so a value outside them ends the run before
  // the first access.
  if (kind < 0 || kind >= kLimitsKindCount) {
    SetRunAborted(true);
    return;
  }
  KindPlotSettings& settings = kindSettings[static_cast<std::size_t>(kind)];
  panelsChanged = 0;
  // Drops the plot-read mark from the devices before compiling, which sets it again through
  // deviceFlagMask; done later, it would wipe the new marks.
  MaskDeviceFlags(kKeepOtherReadFlags);
  displayEvery[static_cast<std::size_t>(kind)] = std::max(displayEvery[static_cast<std::size_t>(kind)], 1);
  saveEvery[static_cast<std::size_t>(kind)] = std::max(saveEvery[static_cast<std::size_t>(kind)], 1);

  FreePlotPanels();
  // Must precede AddPlotPanel, since the compiled tokens are compared with addresses inside
  // RunData().
  BindRunData();
  run.g_numericOutputRowsPresent = 0;
  std::vector<LimitsRow>& rows = limits.kinds[static_cast<std::size_t>(kind)].rows;
  bool anyPlotted = false;
  for (LimitsRow& row : rows) {
    // Group '0' is written back to the row as a blank before IsPlotted is asked, which leaves the
    // digits 1 to 9 for the numbering loop further down.
    if (row.plotGroup == '0') row.plotGroup = ' ';
    anyPlotted |= row.IsPlotted();
    if (row.options & kRowNumericOutput) run.g_numericOutputRowsPresent = 1;
  }
  // Rows that only feed the numeric output are not enough: without a plotted row this is an error.
  if (rows.empty() || !anyPlotted) ReportSetupError(kSetupFieldCell, 0, 1, nullptr, kMsgNothingToPlot);
  if (RunAborted()) return;

  // Index of the newest panel; AddPlotPanel raises it on creation and lowers it again when it has
  // to drop the panel.
  int index = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const LimitsRow& row = rows[static_cast<std::size_t>(i)];
    if (!row.IsPlotted()) continue;
    bool created = false;
    MessageId r = AddPlotPanel(i, kPanelPlotted, created, index);
    // created is now true, so this call only adds the second flag: a row both plotted and listed
    // numerically gets one panel, not two.
    if (!r && (row.options & kRowNumericOutput)) r = AddPlotPanel(i, kPanelNumericOutput, created, index);
    if (r) {
      SetRunAborted(true);
      return;
    }
  }
  // Numeric-only rows follow all plotted ones. With rows A plotted, B numeric only and C plotted,
  // the panels are A, C, B, so a panel finds its row through limitsRow and not through its own
  // position.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const LimitsRow& row = rows[static_cast<std::size_t>(i)];
    if (row.IsPlotted() || !(row.options & kRowNumericOutput)) continue;
    bool created = false;
    if (AddPlotPanel(i, kPanelNumericOutput, created, index)) {
      SetRunAborted(true);
      return;
    }
  }

  // Finish each panel from its row.
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    LimitsRow& row = rows[static_cast<std::size_t>(panel.limitsRow)];
    panel.linear[kAxisX] = (row.options & kRowLinearX) ? 1 : 0;
    panel.linear[kAxisY] = (row.options & kRowLinearY) ? 1 : 0;
    panel.impedanceText = row.smithScaleFactor;
    panel.UpdateImpedance();
    // Overrides the row's own axis options, and has to happen before the ranges are parsed,
    // because ParseAxisRange refuses values of zero or below on a logarithmic axis.
    if (panel.plotType == kPlotPolar || panel.plotType == kPlotSmith) panel.linear[kAxisX] = panel.linear[kAxisY] = 1;
    panel.style = row.style;
    if (panel.style.curveStyle == -1) panel.ResolveCurveKind();
    if (!keepRanges) ParsePanelRanges(panel, row);
    if (RunAborted()) return;
  }

  // Plot groups are numbered 1..n in the order of their digits.
  plotGroupCount = 0;
  // Gaps between digits are closed: panels with digits 2, 5 and 5 get plotGroup 1, 2 and 2, and
  // plotGroupCount ends at 2. plotGroupNumber keeps the digit itself.
  for (int digit = 1; digit <= 9; ++digit) {
    bool used = false;
    for (auto& p : panels)
      if (p->plotGroupNumber == digit) {
        p->plotGroup = plotGroupCount + 1;
        used = true;
      }
    if (used) ++plotGroupCount;
  }
  // The FFT settings matter only to curves of the FFT family; a run without them does not
  // depend on them.
  const bool transformed = AnyTransformedPanel();
  if (startStore && kind != kLimitsDc && !keepRanges && transformed &&
      EvaluateFftParameters(settings.fft, kind, true)) {
    SetRunAborted(true);
    return;
  }
  MarkUniqueColumns();
  NumericOutput().g_numericOutputValuesPending = run.g_numericOutputRowsPresent != 0;

  if (startStore) {
    if (BeginRuns(kind)) {
      SetRunAborted(true);
      return;
    }
    // Unlike the evaluation of the FFT parameters above, this check also runs when keepRanges is
    // set.
    if (kind != kLimitsDc && transformed && CheckFftPointCount(settings.fft)) {
      SetRunAborted(true);
      return;
    }
  }
  // Replaces whatever counts were entered for this kind, for example 10 and 5, with 1; the new
  // values stay in the document after the return.
  if (transformed) displayEvery[static_cast<std::size_t>(kind)] = saveEvery[static_cast<std::size_t>(kind)] = 1;
}

// created is both input and output. While false, a panel is built and it becomes true; once true,
// the call merely adds flagBits to the panel at index. A failure removes the unfinished panel and
// returns kMsgAlreadyReported.
MessageId CG2DDoc::AddPlotPanel(int rowIndex, std::uint32_t flagBits, bool& created, int& index) {
  if (created) {
    Panel(index).flags |= flagBits;
    return kMsgOk;
  }
  LimitsRow& row = limits.kinds[static_cast<std::size_t>(analysisKind)].rows[static_cast<std::size_t>(rowIndex)];
  try {
    panels.push_back(std::make_unique<PlotPanel>());
  } catch (const std::bad_alloc&) {
    ReportMessage("dE", nullptr, kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  ++index;
  PlotPanel& panel = *panels.back();
  panel.scaleMode[kAxisX] = panel.scaleMode[kAxisY] = kScaleFixed;
  panel.ResetDataExtent();
  panel.plotType = row.chartType;
  // No point yet; RangeFromLimits relies on this to tell a polar or Smith panel without data from
  // one that has some.
  panel.lastPoint = -1;
  panel.limitsRow = rowIndex;
  panel.flags |= flagBits;
  panel.branchChoice = row.selection;
  // Puts panels, index and panelsInUse back in step. It destroys the object that panel refers to,
  // so the caller must return at once.
  auto destroy = [&]() {
    panels.pop_back();
    --index;
    panelsInUse = PanelCount();
    return kMsgAlreadyReported;
  };
  // X has to come first: compiling Y reads panel.xLetter for the import and FFT checks.
  for (int axis = kAxisX; axis <= kAxisY; ++axis) {
    if (RunAborted()) return destroy();
    const std::string& raw = axis == kAxisX ? row.xExpression : row.yExpression;
    std::string text;
    // The panel count is held at 0 while the text is expanded.
    panelsInUse = 0;
    const bool expanded = ExpandRowText(raw, text, rowIndex, axis + 1);
    // Leaves out the panel still under construction: while the third one is compiled, the count is
    // 2.
    panelsInUse = PanelCount() - 1;
    if (!expanded) return destroy();
    UpperCaseWithoutBlanks(text);
    std::string rawText = raw;
    UpperCaseWithoutBlanks(rawText);
    if (CompileAxisExpression(text, rawText, panel, axis, 0)) return destroy();
  }
  if (row.IsPlotted() || (row.options & kRowNumericOutput)) {
    panel.alias = row.aliasId;
    // Turns the digit character into its number, '3' into 3. plotGroup is provisional here, as
    // BuildPlotPanels renumbers it once all panels exist.
    if (row.IsPlotted()) panel.plotGroup = panel.plotGroupNumber = row.plotGroup - '0';
    row.FillMissingFormats();  // defaults, derived alike each time: no change of the circuit's
    panel.formats = row.formats;
    for (NumberFormat* f : {&panel.formats.scaleX, &panel.formats.scaleY, &panel.formats.valueX, &panel.formats.valueY})
      f->SetSpec(f->specifier);
    panel.slopeUnit = row.slopeCalculation;
  }
  created = true;
  panelsInUse = PanelCount();
  panel.firstPlottedPoint = 0;
  return kMsgOk;
}

// Keeps the panels with their ranges and flags and replaces only what compiling yields. It stops
// at the first failure, so earlier panels then hold new expressions and later ones still the old.
MessageId CG2DDoc::RecompilePanelExpressions() {
  BindRunData();
  const std::vector<LimitsRow>& rows = limits.kinds[static_cast<std::size_t>(analysisKind)].rows;
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    // limitsRow is an index, so one that no longer falls inside the rows is skipped instead of
    // being read.
    if (panel.limitsRow < 0 || panel.limitsRow >= static_cast<int>(rows.size())) continue;
    const LimitsRow& row = rows[static_cast<std::size_t>(panel.limitsRow)];
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      const std::string& raw = axis == kAxisX ? row.xExpression : row.yExpression;
      std::string text;
      if (!ExpandRowText(raw, text, panel.limitsRow, axis + 1)) return kMsgAlreadyReported;
      UpperCaseWithoutBlanks(text);
      std::string rawText = raw;
      UpperCaseWithoutBlanks(rawText);
      // Freed only after the expansion succeeded, so a failed expansion leaves the old expression
      // in place.
      FreeExpression(axis == kAxisX ? panel.xExpression : panel.yExpression);
      if (MessageId r = CompileAxisExpression(text, rawText, panel, axis, 0)) return r;
    }
  }
  // Reached only when every panel compiled; after a failure runningExpressions stays as it was.
  runningExpressions.circuitExpressions = CompiledDeviceExpressions();
  RebindRunRandomValues(runningExpressions, analysisKind);
  return kMsgOk;
}

// text is the expanded expression to compile, rawText the one shown in messages and headings. With
// mode 0 a compile error is reported at its limits cell; any other mode hands the code back
// unreported. Import errors are reported in either case.
MessageId CG2DDoc::CompileAxisExpression(const std::string& text, const std::string& rawText, PlotPanel& panel,
                                         int axis, int mode) {
  const int kind = analysisKind;
  const int rowIndex = panel.limitsRow;
  std::string normalized = text;
  // Imported curves: the calls' arguments are cut out, their tokens read the records.
  MessageId importError = kMsgOk;
  const bool imports = ExtractImportCalls(normalized, panel.importCurves[axis], importError);
  // Records left from an earlier compile are dropped. With imports on Y, outside DC, X must be the
  // plain variable, F in AC and T otherwise; any other X expression has the letter 0 and is
  // refused.
  if (!imports) panel.importRecords[axis].clear();
  else if (!importError && axis == kAxisY && kind != kLimitsDc && panel.xLetter != (kind == kLimitsAc ? 'F' : 'T'))
    importError = kMsgImportNeedsVariable;
  if (importError) {
    ReportSetupError(kSetupFieldCell, rowIndex, axis + 1, rawText.c_str(), importError);
    return kMsgAlreadyReported;
  }
  // One record per imported curve, sized before compiling because context.imports points at this
  // vector.
  if (imports) panel.importRecords[axis].assign(panel.importCurves[axis].size(), ImportRecord{});
  const bool digitalImport = imports && axis == kAxisY && MarkDigitalImports(panel.importCurves[axis], kind);
  NormalizeExpressionText(normalized);
  std::string& axisText = axis == kAxisX ? panel.xText : panel.yText;
  axisText = rawText;
  if (axis == kAxisX && kind == kLimitsDc && EqualNoCase(normalized, "DCINPUT1")) {
    // The column heading names the swept source itself.
    const std::string& name = dcSweep.variables[0].name;
    // A source VIN gives the heading V(VIN), and I1 gives I(I1). Without the hook, or when the
    // source is not found, the heading stays as typed.
    if (!name.empty() && DcSweepHookTable().findSource && DcSweepHookTable().findSource(name))
      axisText = std::string(UpperChar(name[0]) == 'I' ? "I(" : "V(") + name + ")";
  }
  CompiledExpression& expression = axis == kAxisX ? panel.xExpression : panel.yExpression;
  CompileContext context;
  InitPlotCompileContext(context, normalized, &expression, kind);
  context.owner = this;
  context.silent = 1;  // reported below with the limits cell
  context.acMode = kind == kLimitsAc ? 1 : 0;
  context.deviceFlagMask = kPlotReadFlag;
  if (axis == kAxisY) context.waveform = &panel.waveform;
  if (imports) context.imports = &panel.importRecords[axis];
  MessageId r = CompileExpression(context);
  if (r) {
    if (mode == 0) {
      // The compiler was run silently, so its "already reported" code is exchanged for
      // kMsgLastError to give the cell a message.
      ReportSetupError(kSetupFieldCell, rowIndex, axis + 1, rawText.c_str(), r == kMsgAlreadyReported ? kMsgLastError : r);
      return kMsgAlreadyReported;
    }
    return r;
  }
  const ExprRunVariables& vars = RunData().vars;
  int& letter = axis == kAxisX ? panel.xLetter : panel.yLetter;
  // Recomputed on each compile; 0 stands for anything other than plain F or T.
  letter = IsSingleVariable(expression, &vars.frequency) ? 'F' : IsSingleVariable(expression, &vars.time) ? 'T' : 0;
  const bool digital = (expression.usage & kUsageDigital) != 0 || digitalImport;
  if (axis == kAxisY && digital) {
    panel.digital = 1;
    panel.busWidth = MaxOperandBeforeOpcode(expression.tokens);
  }
  // This check and those below report their error but do not change the return value, which is
  // still kMsgOk.
  if (axis == kAxisX && digital) ReportSetupError(kSetupFieldCell, rowIndex, 1, rawText.c_str(), kMsgDigitalX);
  if (digital && kind == kLimitsAc) ReportSetupError(kSetupFieldCell, rowIndex, 1, rawText.c_str(), kMsgDigitalInAc);
  // On Y, a plain T as X suits every form, and a plain F suits all but the series form. With
  // another X, the series form gets kMsgSeriesNeedsT and the rest kMsgFftNeedsFOrT.
  if (expression.usage & kUsageFftFamily) {
    if (axis == kAxisX) {
      ReportSetupError(kSetupFieldCell, rowIndex, 1, rawText.c_str(), kMsgFftForX);
    } else if (panel.xLetter == 'T' || !IsSeriesForm(expression)) {
      if (panel.xLetter != 'F' && panel.xLetter != 'T')
        ReportSetupError(kSetupFieldCell, rowIndex, 1, rawText.c_str(), kMsgFftNeedsFOrT);
    } else {
      ReportSetupError(kSetupFieldCell, rowIndex, 1, rawText.c_str(), kMsgSeriesNeedsT);
    }
  }
  return kMsgOk;
}

// Both axes are parsed before either is copied, so an error leaves limitScales untouched. Each
// axis owns four entries from axis * 4 on: low, high, grid step and bold grid step.
MessageId CG2DDoc::ParsePanelRanges(PlotPanel& panel, LimitsRow& row) {
  for (int axis = kAxisX; axis <= kAxisY; ++axis)
    if (MessageId r = ParseAxisRange(panel, row, axis)) return r;
  for (int axis = kAxisX; axis <= kAxisY; ++axis) {
    panel.UpdateAxisFormats(axis);
    double* limit = &panel.limitScales[axis * 4];
    limit[0] = panel.low[axis];
    limit[1] = panel.high[axis];
    limit[2] = panel.gridStep[axis];
    limit[3] = panel.boldGridStep[axis];
  }
  return kMsgOk;
}

MessageId CG2DDoc::ParseAxisRange(PlotPanel& panel, LimitsRow& row, int axis) {
  std::string& rangeText = axis == kAxisX ? row.xRange : row.yRange;
  if (axis == kAxisY && panel.digital) {
    // The circuit is marked as changed only if the cell held something else, so repeated runs do
    // not dirty it again.
    if (rangeText != "N/A" && circuit) circuit->SetDirty(1);
    rangeText = "N/A";
    return kMsgOk;
  }
  const int divisions = axis == kAxisX ? plotFlags.xDivisions : plotFlags.yDivisions;
  // An empty or unreadable step counts as 0 and the sign is dropped: "-5" gives 5.
  auto stepOf = [](const std::string& text) {
    if (text.empty()) return 0.0;
    MessageId error = kMsgOk;
    const double value = EvaluateNumberText(text.c_str(), &error);
    return error ? 0.0 : std::fabs(value);
  };
  panel.gridStep[axis] = stepOf(axis == kAxisX ? row.xGrid : row.yGrid);
  panel.boldGridStep[axis] = stepOf(axis == kAxisX ? row.xBoldGrid : row.yBoldGrid);
  if (EqualNoCase(rangeText, "Auto") || EqualNoCase(rangeText, "AutoAlways")) {
    SetDefaultScale(panel, axis, divisions);
    return kMsgOk;
  }
  const bool autoRanges = (limits.kinds[static_cast<std::size_t>(analysisKind)].optionFlags & kOptionAutoScaleRanges) != 0;
  // Set even if the typed range turns out valid; that range is then still stored below.
  if (autoRanges) panel.scaleMode[axis] = kScaleAuto;
  double high = 0.0, low = 0.0;
  const MessageId parsed = EvaluateValuePair(rangeText.c_str(), high, low);
  // A logarithmic axis needs both ends above zero: 10 and 0 are fine on a linear axis but rejected
  // here.
  const bool logBad = !panel.linear[axis] && (high <= 0.0 || low <= 0.0);
  // Equal ends would give a span of 0. With automatic ranges on, a bad range falls back to the
  // default scale instead of stopping with an error.
  if (parsed || logBad || high == low) {
    if (autoRanges) {
      SetDefaultScale(panel, axis, divisions);
      return kMsgOk;
    }
    ReportSetupError(kSetupFieldCell, panel.limitsRow, axis + 3, rangeText.c_str(), parsed ? parsed : kMsgIllegalRange);
    return kMsgAlreadyReported;
  }
  panel.high[axis] = high;
  panel.low[axis] = low;
  panel.span[axis] = high - low;
  // A step under 1% of the span would draw over a hundred grid lines. For a span of 100, a step of
  // 0.5 and 5 divisions it becomes 20. A step of 0 is left alone, and the absolute values allow
  // for low above high.
  if (panel.gridStep[axis] != 0.0 && panel.gridStep[axis] < 0.01 * std::fabs(panel.span[axis]) && divisions != 0)
    panel.gridStep[axis] = std::fabs(panel.span[axis]) / divisions;
  return kMsgOk;
}

// Prefers the analysis limits and otherwise uses -10 to 10 on a linear axis, where 10 divisions
// give a grid step of 2, or 1 to 10 without a grid step on a logarithmic one.
void CG2DDoc::SetDefaultScale(PlotPanel& panel, int axis, int divisions) {
  panel.high[axis] = 10.0;
  panel.scaleMode[axis] = kScaleAuto;
  // The high of 10 has to be set before this call, which overwrites it when it takes a range from
  // the analysis.
  if (RangeFromLimits(panel, axis)) return;
  if (panel.linear[axis]) {
    panel.low[axis] = -10.0;
    panel.span[axis] = 20.0;
    if (divisions != 0) panel.gridStep[axis] = 20.0 / divisions;
  } else {
    panel.low[axis] = 1.0;
    panel.span[axis] = 9.0;
    panel.gridStep[axis] = 0.0;
  }
}

// Returns true when the caller should not apply the fixed defaults. Polar and Smith panels depend
// only on whether they have points; their ranges are not touched here.
bool CG2DDoc::RangeFromLimits(PlotPanel& panel, int axis) {
  if (panel.plotType == kPlotPolar || panel.plotType == kPlotSmith) return panel.lastPoint >= 0;
  const ExprRunVariables& v = RunData().vars;
  const int letter = axis == kAxisX ? panel.xLetter : panel.yLetter;
  const int kind = analysisKind;
  bool taken = false;
  if (letter == 'F' && kind == kLimitsAc) {
    panel.low[axis] = v.fmin;
    panel.high[axis] = v.fmax;
    taken = true;
  } else if (letter == 'T' && (kind == kLimitsTransient || kind == kLimitsDistortion)) {
    panel.low[axis] = v.tmin;
    panel.high[axis] = v.tmax;
    taken = true;
  } else if (axis == kAxisX && kind == kLimitsDc) {
    const LimitsRow& row = limits.kinds[kLimitsDc].rows[static_cast<std::size_t>(panel.limitsRow)];
    std::string x = row.xExpression;
    UpperCaseWithoutBlanks(x);
    // The heading in xText may have been replaced by V(name) or I(name), so the row's own text is
    // also compared with DCINPUT1.
    if (EqualNoCase(x, "DCINPUT1") || EqualNoCase(x, panel.xText)) {
      panel.low[axis] = v.dcmin;
      panel.high[axis] = v.dcmax;
      taken = true;
    }
  }
  if (!taken) return false;
  // Must come before the span is computed. Only an exact zero is replaced, so a range of 0 to 1
  // starts at 1e-9.
  if (!panel.linear[axis] && panel.low[axis] == 0.0) panel.low[axis] = kLogAxisLowest;
  panel.span[axis] = panel.high[axis] - panel.low[axis];
  const int divisions = axis == kAxisX ? plotFlags.xDivisions : plotFlags.yDivisions;
  // Replaces a grid step typed in the row as well; that step survives only when the division count
  // is 0.
  if (divisions != 0) panel.gridStep[axis] = std::fabs(panel.span[axis] / divisions);
  return true;
}

}  // namespace qv
