#pragma once
// The DC sweep: DC transfer curves over one or two sweep variables (a source value, the
// run temperature, a symbolic parameter or a model parameter). Variable 1 is the inner
// sweep and the X axis, variable 2 gives one curve per value. Every point is an
// operating point solved from the previous one.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "solver/run_sink.h"
#include "sweep/stepping_range.h"

namespace qv {

inline constexpr MessageId kMsgSweepSourceNotFound = 13530;
inline constexpr MessageId kMsgMissingParenthesis = 13582;
inline constexpr MessageId kMsgFormatError = 13583;
inline constexpr MessageId kMsgUnknownModelParameter = 13584;
inline constexpr MessageId kMsgSkippedSweepPoints = 14193;
inline constexpr MessageId kMsgParameterSweepNotBuilt = 14196;

// Variable 1: Auto, Linear, Log, List; variable 2: None, Linear, Log, List.
enum DcSweepMethod : int { kDcAuto = 0, kDcNone = 0, kDcLinear = 1, kDcLog = 2, kDcList = 3 };
enum DcSweepKind : int { kDcKindNone = 0, kDcKindParam = 1, kDcKindTemp = 2, kDcKindModelParameter = 3, kDcKindSource = 4 };

struct DcSweepVariable {
  int method = kDcLinear;
  int kind = kDcKindNone;
  std::string name;   // the Name field
  std::string range;  // "high,low,step" (Auto, Linear, Log) or the list
  double high = 0.0, low = 0.0, value = 0.0;
  double enteredStep = 0.0, step = 0.0;
  std::vector<double> list;
  int listCount = 0, listIndex = 0;
  double* target = nullptr;
  std::string modelName, parameterName, modelType;
};

struct DcSweepRecord {
  DcSweepVariable variables[2];
  double maxChangePercent = 5.0;
  bool temperatureSwept = false;
  bool reapplyModels = false;
  bool setUpFailed = false;
  // Set by ApplyDcSweepValues when the point compiled the circuit anew (a PARAM variable,
  // or TEMP swept while compiled values depend on it: valuesDependOnRun).
  bool regenerated = false;
  bool valuesDependOnRun = false;
  int skippedPoints = 0;
  double firstSkippedValue = 0.0;
};

// Look-ups in the circuit and the model side; each returns the driven double or null.
struct DcSweepHooks {
  double* (*findSource)(const std::string& partName) = nullptr;
  // The run value of a define (.PARAM, .DEFINE) of the circuit, which a compile then reads
  // in its place; null when the circuit has none of that name. Unset: a PARAM variable is
  // refused with 14196.
  double* (*findParameter)(const std::string& name) = nullptr;
  // Compiles the circuit again for the present point (the swept define's value reaches
  // every value computed from it); the devices and models are new records afterwards.
  MessageId (*regenerateCircuit)() = nullptr;
  double* (*runTemperature)() = nullptr;
  // *known: the model type and model exist (else 13583); null with known set: 13584.
  double* (*findModelParameter)(const std::string& type, const std::string& model, const std::string& parameter,
                                bool* known) = nullptr;
  // Before every point of a sweep of TEMP or a model parameter: the models to their
  // nominal values, the record's model parameters written again into every model they
  // name, the model and device temperatures updated at the run temperature.
  MessageId (*applyModels)(const DcSweepRecord& record) = nullptr;
};
DcSweepHooks& DcSweepHookTable();

double* ResolveDcSweepVariable(DcSweepVariable& variable, int which, bool report, MessageId* error);
MessageId ParseDcSweepRange(DcSweepVariable& v);
MessageId SetUpDcSweepStep(DcSweepVariable& v, int which);
MessageId CheckDcLogStepping(const DcSweepVariable& v);
// The points of one variable's sweep (in a double: the count may not fit an int); the
// variable's listCount gets it, at most kMaxDcSweepPoints.
double CountDcSweepPoints(DcSweepVariable& v);
// The most points a DC sweep (both variables together) may take.
inline constexpr int kMaxDcSweepPoints = 10000000;
inline constexpr MessageId kMsgTooManySweepPoints = 14197;
int ResetDcSweepStep(DcSweepVariable& v);
void StartDcSweepValue(DcSweepVariable& v);
void NextDcSweepValue(DcSweepVariable& v);
void ClampDcSweepValue(DcSweepVariable& v);
bool MoreDcSweepValues(const DcSweepVariable& v);
MessageId ApplyDcSweepValues(DcSweepRecord& record);
// The record of the DC sweep being run, null outside one (a model built by a compile in
// the middle of the sweep takes its swept model parameters from it).
const DcSweepRecord* ActiveDcSweep();

MessageId RunDcSweep(DcSweepRecord& record, RunSink& sink);

}  // namespace qv
