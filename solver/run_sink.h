#pragma once
// The run protocol between the analysis drivers and the analysis documents: a driver
// begins a run, hands over every accepted point (time, frequency or sweep values and the
// solution vector), reports points it had to leave out, and ends the run with its
// result. The analysis documents implement it; tests record what arrives.
#include <vector>

#include "core/message_id.h"
#include "solver/excitation.h"
#include "solver/plot_geometry.h"

namespace qv {

enum class RunKind : int { Transient = 0, Ac = 1, DcSweep = 2 };

struct RunPoint {
  RunKind kind = RunKind::Transient;
  double time = 0.0;       // transient
  double frequency = 0.0;  // AC
  double sweep1 = 0.0;     // DC sweep: variable 1 (DCINPUT1) and variable 2
  double sweep2 = 0.0;
  // Real unknowns (index = equation number, [0] ground) or, in AC, complex pairs.
  const double* solution = nullptr;
  int unknowns = 0;        // number of unknowns (complex ones in AC)
  int pointKind = 0;       // transient point kind (0 analog, 1 digital, 4 secondary)
};

// What a noise run needs of the document: whether its plotted expressions ask for noise,
// the Noise Output node pair and the unit excitation of the Noise Input source.
struct NoiseRequest {
  bool requested = false;
  int outputNodes[2] = {0, 0};  // the second 0 (ground) when only one node is named
  std::vector<Excitation> input;
};

class RunSink {
 public:
  virtual ~RunSink() = default;
  virtual MessageId BeginRun(RunKind kind) = 0;
  // A new curve family branch: a DC sweep curve (variable 2 value) or a run case.
  virtual void BeginBranch(const RunPoint& /*first*/) {}
  // An accepted point; a non-zero result ends the run.
  virtual MessageId AcceptPoint(const RunPoint& point) = 0;
  // The digital node states (addresses) that are all the sink reads at a point, when its
  // points differ only where one of them or the time changes; nullptr: it reads more. A
  // transient run then hands over a digital change of another node only when it is the
  // first change of its instant. Asked before each group of digital changes.
  virtual const std::vector<const void*>* OnlyDigitalStatesRead() const { return nullptr; }
  // A point the driver could not solve and left out (a gap in the curve).
  virtual void SkippedPoint(const RunPoint& /*point*/, MessageId /*why*/) {}
  virtual void EndRun(MessageId result) = 0;
  // A transient run's breakpoints are set up (the sources' are in the event list): the
  // breakpoints that the plotted and circuit expressions need (DELAY) join them.
  virtual void SetUpBreakpoints() {}
  // The first plotted curve at the point being judged by an automatic step method:
  // screen x and y (AC) or the curve value in y (DC); false when nothing is plotted.
  virtual bool FirstCurvePoint(const RunPoint& /*point*/, double* /*x*/, double* /*y*/) { return false; }
  virtual PlotGeometry Geometry() const { return {}; }
  // After BeginRun of an AC run: the noise request of the plotted expressions. A set-up
  // error (noise plotted with other expressions, no such source or node) is reported and
  // returned.
  virtual MessageId PrepareNoise(NoiseRequest& /*request*/) { return kMsgOk; }
};

}  // namespace qv
