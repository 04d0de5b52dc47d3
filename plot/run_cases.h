#pragma once
// The cases of a run: a run of the analysis document repeats its branches for every
// temperature of the temperature list and, within each, for every stepping case or Monte
// Carlo run. Each case is one call of the analysis driver; the document keeps the cases
// in one run (one store, one numeric output with a banner per branch). What the cases are
// and how their values reach the circuit is the control's business: the run entry
// installs it at start-up (it binds stepping entries and draws tolerances, which needs
// the compiler), and the document calls it at fixed points.
#include "core/message_id.h"

namespace qv {

class CG2DDoc;
struct BranchRecord;

class RunCaseControl {
 public:
  virtual ~RunCaseControl() = default;
  // Before the first case: the number of cases of the run (at least 1), or an error that
  // was reported already.
  virtual MessageId BeginCases(CG2DDoc& doc, int kind, int& cases) = 0;
  // Before the driver runs case `index` (0 first): values that take a new compile are set
  // here, between the driver calls.
  virtual MessageId PrepareCase(CG2DDoc& doc, int index) = 0;
  // In the branch start, after the nominal model values were copied: the case's values
  // and its temperature (PlotRun().g_runTemperature).
  virtual MessageId ApplyCaseValues(CG2DDoc& doc) = 0;
  // The branch record of the case (temperature, stepped values, Monte Carlo case).
  virtual void DescribeBranch(CG2DDoc& doc, BranchRecord& record) = 0;
  // A case ended with `result`: true when the run goes on (or, after the last case, ends
  // as a success): a Monte Carlo case that failed is left out. A control that ends the run
  // for a failure of its own (a condition that does not compile) sets `result` to it.
  virtual bool ContinueAfter(CG2DDoc& doc, MessageId& result) = 0;
  // After the last case (or the first failure): the values from before the run go back.
  // Returns the run's result: `result`, or a failure when every case was left out.
  virtual MessageId EndCases(CG2DDoc& doc, MessageId result) = 0;
};

// The control every run uses; null runs each analysis once. Returns the previous one.
RunCaseControl* SetRunCaseControl(RunCaseControl* control);
RunCaseControl* GetRunCaseControl();

}  // namespace qv
