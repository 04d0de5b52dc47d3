#pragma once
// CG2DDoc: the one 2D analysis document of a circuit. Per analysis kind it keeps the
// analysis limits (fields and curve rows), stepping entries, Monte Carlo options, numeric
// output settings and plot settings; it runs an analysis (ExecuteRun turns the limits into
// the driver's records and calls the driver), receives the run through its RunSink,
// builds one plot panel per plotted or printed limits row, evaluates the panels'
// expressions at every accepted point, keeps the points in its run store and writes the
// numeric output file. Window work (drawing, cursors, focus) is not done here.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/limits_data.h"
#include "analysis/numeric_output.h"
#include "circuit/cir_doc.h"
#include "expr/running_expressions.h"
#include "expr/waveform_functions.h"
#include "plot/analysis_doc.h"
#include "plot/derived_windows.h"
#include "plot/kind_plot_settings.h"
#include "plot/plot_object.h"
#include "plot/plot_object_history.h"
#include "plot/run_cases.h"
#include "solver/ac_run.h"
#include "solver/dc_sweep.h"
#include "solver/run_sink.h"
#include "solver/transient_run.h"
#include "sweep/imported_curves.h"
#include "sweep/optimizer_block.h"
#include "sweep/stepping_entry.h"

namespace qv {

struct ModelDocument;
class CG2DDoc;
class CaseRecorder;


// The RunSink the drivers call: it turns the driver's calls into the document's run hooks
// in their order (BeginRun, BuildPlotPanels, ResetRunState, BeginRunBranch, the points,
// OnRunPoint at the end of each branch, EndRun).
class G2DRunSink final : public RunSink {
 public:
  explicit G2DRunSink(CG2DDoc& document) : doc_(document) {}
  MessageId BeginRun(RunKind kind) override;
  void BeginBranch(const RunPoint& first) override;
  MessageId AcceptPoint(const RunPoint& point) override;
  const std::vector<const void*>* OnlyDigitalStatesRead() const override;
  void EndRun(MessageId result) override;
  void SetUpBreakpoints() override;
  MessageId PrepareNoise(NoiseRequest& request) override;  // plot/noise_request.cpp

 private:
  CG2DDoc& doc_;
};

class CG2DDoc : public CAPDoc {
 public:
  CG2DDoc();
  ~CG2DDoc() override;
  CG2DDoc(const CG2DDoc&) = delete;
  CG2DDoc& operator=(const CG2DDoc&) = delete;

  // Clears g_currentAnalysisDoc when it is this document, then deletes the document.
  void OnCloseDocument();

  // ---- Running an analysis
  // The run dispatcher: fills missing limits, turns them into the driver's records and
  // runs the transient (once per retrace run), AC or DC sweep driver. Returns the run's
  // result (0, 15055 already reported, 15056 stopped by the user).
  MessageId ExecuteRun(int kind);
  RunSink& Sink() { return sink_; }

  // The run hooks, in the order a run calls them.
  MessageId BeginRun();
  void BuildPlotPanels(bool startStore, bool keepRanges);
  MessageId AddPlotPanel(int row, std::uint32_t flagBits, bool& created, int& index);
  MessageId CompileAxisExpression(const std::string& text, const std::string& rawText, PlotPanel& panel,
                                  int axis, int mode);
  MessageId ParsePanelRanges(PlotPanel& panel, LimitsRow& row);
  // Reads the imported curves of every panel for the branch (the table of its
  // temperature, stepped values and Monte Carlo case); errors are reported, 15055.
  MessageId LoadImportCurves(const BranchRecord& branch);
  ImportBranchKey ImportKey(const BranchRecord& branch) const;
  // Compiles every panel's X and Y expression again against a circuit compiled anew in
  // the middle of a run (the panels and their stored points stay).
  MessageId RecompilePanelExpressions();
  void ResetRunState();
  MessageId BeginRunBranch();
  // Evaluates every panel's expressions for the accepted point (values already bound).
  MessageId EvaluatePointValues();
  // Stores the evaluated values of every panel (held back points are stored when forced).
  void StorePoints(bool forced);
  // The data side of an accepted point: data extents.
  void AcceptPoint();
  // Closes a branch: held-back points, running expressions, the branch's value tables.
  void OnRunPoint(int& stop, MessageId& error, int outputPoint, int& derivedDone);
  MessageId EndRun(MessageId error);
  // Copies the nominal parameters of every model instance of the circuit into its working
  // values (models may be null: nothing to do).
  static void ApplyModelParameters(ModelDocument* models);

  // Points the expression engine's run data at the solver's solution vectors (sized now,
  // so they keep their place for the whole run); called before the panels are compiled.
  void BindRunData();
  // The run variables of an accepted point; 15055 when the solution is not the bound one.
  MessageId BindPoint(const RunPoint& point);

  // The kind's default curve rows (three, one for distortion) in place of its rows.
  void AddDefaultLimitsRows(int kind);

  // Keeps every n-th stored point of each analog curve (and every branch's first and last
  // point), in place; true when anything was reduced. n of 1 or less reduces nothing.
  bool ReduceDataPoints(int n);

  // ---- Settings of the analysis kinds
  // Moves the window settings of the kind out of (into) the per-kind record.
  void LoadKindSettings(int kind);
  void StoreKindSettings(int kind);

  // ---- Numeric output (of the current analysis kind, g_analysisKind when it is set)
  MessageId OpenNumericOutput();
  void WriteNumericOutput(int report, int force);
  void WriteBranchBanner(int force);
  void WriteValueTables(int pointCount);
  void WriteValueTable(bool fourier, int pointCount, bool measure);
  void WriteValueHeadings(bool fourier, bool measure);
  void GetValueTableRange(double& low, double& high) const;
  void CloseNumericOutput();
  // A message of the run into the numeric output (opened and headed when needed, whatever
  // its switches): "prefix text".
  void WriteRunMessage(const std::string& prefix, const std::string& text);
  void DeleteEmptyNumericOutput();
  // The circuit's model warnings as the numeric output writes them.
  std::vector<NumericOutputWarning> ModelWarningsForOutput() const;
  // The circuit's path (its file name when never saved; empty without a circuit).
  std::string CircuitPath() const;
  std::string CircuitFileName() const;

  // ---- Branch labels and run macros
  // The label of the current run branch (temperature, second DC source, case, stepping).
  std::string MakeBranchLabel(int rangeForm, int withTemperature, bool multiLine) const;
  std::string ExpandRunMacros(const std::string& text, int rangeForm, bool multiLine) const;

  // ---- What the plot window asks (plot/plot_scales.h)
  bool AxisRangeFromLimits(PlotPanel& panel, int axis) override { return RangeFromLimits(panel, axis); }
  void WriteRangeBack(const PlotPanel& panel, int axis) override {
    if (probeState == 0) StoreRangeInLimitsRow(panel, axis);
  }
  // Tells the plot window about the run (plot/plot_window_hooks.h); nothing in a quiet run.
  enum class WindowEvent { RunStarted, BranchStarted, PointAccepted, BranchEnded, RunEnded };
  int NotifyWindow(WindowEvent event, MessageId result = kMsgOk);
  // The plot title (the circuit's file name, a retrace run's number and the branch
  // label, or the user's title template expanded).
  std::string MakePlotTitle(int rangeForm) const;

  // ---- Stored points (tests, command-line output)
  // The number of points of the panel in a branch and the X or Y value of point i of it.
  int BranchPointCount(int panel, int branch) const;
  double BranchPointValue(int panel, int branch, int axis, int point) const;

  // ---- Per-kind data
  AnalysisLimitsData limits;
  SteppingTable stepping;
  std::array<NumericOutputSettings, kLimitsKindCount> numericOutput{};
  std::array<KindPlotSettings, kLimitsKindCount> kindSettings{};
  PlotObjectHistory objectHistory;  // undo and redo of object edits (plot/plot_object_edit.h)
  std::array<int, kLimitsKindCount> displayEvery{1, 1, 1, 1};
  std::array<int, kLimitsKindCount> saveEvery{1, 1, 1, 1};
  std::array<int, kLimitsKindCount> monteCarloOptions{1, 1, 1, 1};  // bits 0-1 distribution, 0x1000 on
  std::array<std::string, kLimitsKindCount> monteCarloRuns{"10", "10", "10", "10"};
  std::array<std::string, kLimitsKindCount> monteCarloSeed{"0", "0", "0", "0"};
  std::array<std::string, kLimitsKindCount> reportWhen{};
  std::array<int, kLimitsKindCount> monteCarloZeroTolerance{};
  NumberFormat valueFormat;
  OptimizerData optimizer;  // the optimizer set-up of every analysis kind
  ModelDocument* models = nullptr;  // the circuit's models (set by the run entry)
  // Set by a compile for a run when a model parameter or an analysis number (a source
  // parameter, a limit) reads a value that changes from run to run (TEMP): the circuit is
  // then compiled again before every branch, at that branch's temperature.
  bool modelValuesDependOnRun = false;
  bool analysisNumbersDependOnRun = false;

  // The analysis window's tool bar (the circuit file's [Tools] after its sections).
  ToolBarState toolBar;
  // The derived windows of the circuit's runs (their data; the windows are window code).
  DerivedWindows derived;

  // ---- Watch and breakpoints (of the current kind)
  std::vector<std::string> watchValues;  // the value texts at the end of the last run
  std::vector<std::unique_ptr<CompiledExpression>> compiledBreakpoints;  // enabled ones
  // Compiles the enabled breakpoints; one that does not compile is disabled and reported
  // (15055: the run does not start).
  MessageId CompileBreakpoints();
  void FreeBreakpoints();
  // 1 when an enabled breakpoint's value is not zero now.
  int TestBreakpoints();

  // ---- Run state
  int analysisKind = -1;     // kind of the current (or last) run
  int hiddenRun = 0;         // a run without any window update
  int printValues = 0;       // command 334: scales show the current values
  int runStoreOption = 0;    // 0 normal, 1 save, 2 retrieve
  int probeState = 0, probeMode = 0, probeSubMode = 0;
  int breakpointBranch = -1;
  int runFinished = 0;
  int runEnded = 0;
  int runStepped = 0;        // the last run stepped its entries (branch labels name them)
  int monteCarloSeedValue = 0;
  int runCount = 1, runIndex = 0, lastRun = 0;  // transient retrace runs
  int panelsChanged = 0;
  // Numeric output of the run.
  int headerWritten = 0;
  std::vector<int> bannerWritten;  // per branch
  // Driver records of the current run.
  TransientLimits transientLimits;
  AcLimits acLimits;
  AcSweepRecord acSweep;
  DcSweepRecord dcSweep;
  // The cases of the run (temperatures, stepping, Monte Carlo): the control of the run
  // in progress, and whether the driver's call continues an open run or ends it.
  RunCaseControl* caseControl = nullptr;
  // Set in a worker process that runs a block of the cases (plot/case_workers.h): what
  // the cases give the store, the value tables and the windows is recorded there for the
  // run's own process to replay in case order.
  CaseRecorder* caseRecorder = nullptr;
  bool continuingRun = false;
  bool moreCasesFollow = false;
  bool caseClosed = false;  // the driver ended the case and more cases follow
  // What the run hooks keep between the driver's calls.
  bool limitsFailed = false;  // parsing the limits reported an error before the run
  bool branchOpen = false;    // a branch was started and is not closed yet
  bool firstPointSeen = false;
  int valueTablePoints = 5;   // the kind's Number of Points
  // More rows a curve than this in the numeric output only when the user says so.
  static constexpr int kMaxUnaskedValueRows = 1000000;
  static constexpr MessageId kMsgManyValueRows = 13550;
  bool ConfirmValueTableRows(int kind) const;
  MessageId runResult = kMsgOk;
  double runStartClock = 0.0;
  RunningExpressionSet runningExpressions;
  // What the running expressions take at each accepted point (AcceptedPointWork), found at
  // the first point of every branch; every kind of work until then.
  int runningPointWork = kPointCommit | kPointDelayRecord | kPointExtremes;
  // Whether some panel's Y checks for difference errors, found with runningPointWork.
  bool differenceCurves = true;
  // The digital states that are all the branch's points read (plot/digital_states_read.h),
  // found with runningPointWork; the branch number they serve, -1: none.
  std::vector<const void*> digitalStatesRead;
  int digitalStatesBranch = -1;
  // The values of the current point.
  int pointKind = 0;         // RunKind of the point
  double analysisVariable = 0.0;

 private:
  // Runs the driver once per case of the installed case control.
  MessageId RunCases(int kind, MessageId (CG2DDoc::*once)());
  MessageId RunTransientOnce();
  MessageId RunAcOnce();
  MessageId RunDcOnce();
  MessageId RunDistortionOnce();
  // The cases after the first in worker processes when the run allows it (the first has
  // run here): this process replays what they recorded. Returns the case this process
  // goes on with: `cases` when the run ended (its result in `result`), 1 when no worker
  // ran, a later case when a recording could not be used from there on.
  int RunCasesInWorkers(int cases, MessageId (CG2DDoc::*once)(), MessageId& result);
  // Replays one case recorded by a worker (plot/case_workers.cpp: go on, the run ended,
  // or the case must run here).
  int ReplayCase(std::string_view recording, std::size_t& at, bool last, MessageId& result);
  // What a case's end does after its last branch closed: the next case, or the run's end.
  void FinishCase(MessageId result);
  double ParseRunTemperature(int field);
  bool Quiet() const;
  MessageId StorePanelPoint(PlotPanel& panel, bool forced);
  void GatherOperatingPoint(OperatingPointTables& tables) const;
  MessageId ParseAxisRange(PlotPanel& panel, LimitsRow& row, int axis);
  void SetDefaultScale(PlotPanel& panel, int axis, int divisions);
  bool RangeFromLimits(PlotPanel& panel, int axis);
  void AutoScaleFromData(bool writeBack);
  void StoreRangeInLimitsRow(const PlotPanel& panel, int axis);
  void StartCurveBranch(double dcSource2);
  void TakeCurrentAnalysisKind();
  void CloseBranch();

  G2DRunSink sink_{*this};
  friend class G2DRunSink;
  // A worker writes its cases' value tables from the same scales as the run (case_workers).
  friend class CaseRecorder;
};

// Connects the message reporter's numeric-output destination: while a run routes its
// messages there, they go to the current analysis document's numeric output.
void InstallRunMessageRouting();

// Creates a circuit's 2D analysis document (no window); the caller owns it.
CG2DDoc* CreateAnalysisDocument();

// A stepped or swept value as branch labels write it: two digits and a scale suffix.
std::string BranchValueText(double value);

// Upper-cases the text in place and removes every blank outside double quotes.
void UpperCaseWithoutBlanks(std::string& text);

}  // namespace qv
