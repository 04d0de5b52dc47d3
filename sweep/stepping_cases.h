#pragma once
// Stepping cases: the step arithmetic of an entry (the step turned towards To and limited
// to the range, the number of cases, the advance clamped at To), the values of an entry
// read from its texts, the validation of a whole set of entries, and the walk through the
// cases of a run (nested like an odometer, or all entries together). The entries change
// their targets through SteppingTargets, which the caller supplies: the run entry binds
// entries to part values, model parameters and defines; the optimizer and tests bind them
// to targets of their own.
#include <span>
#include <string>

#include "core/message_id.h"
#include "sweep/stepping_entry.h"

namespace qv {

inline constexpr MessageId kMsgSteppingCaseLimit = 24400;   // "More than 1000 cases ..."
inline constexpr MessageId kMsgSteppedTwice = 24401;        // "Can't step '%s' more then once."
inline constexpr MessageId kMsgSimultaneousCounts = 24402;  // simultaneous entries differ
inline constexpr MessageId kMsgMissingListValues = 24403;
inline constexpr MessageId kMsgIllegalFromValue = 24404;
inline constexpr MessageId kMsgIllegalToValue = 24405;
inline constexpr MessageId kMsgSteppingBranchLimit = 24406;  // nested product too large

// The largest number of cases of one entry, and of a whole run.
inline constexpr int kMaxSteppingCases = 1000;
inline constexpr int kMaxSteppingBranches = 1000000;

// Linear: |step| limited to |to - from|, pointing from From towards To (negative zero
// when From equals To). Log: the factor turned towards To and limited to to/from.
double NormalizeStep(bool log, double from, double to, double step);
// The number of cases from From to To (the last one clamped to To), at most 1001, so that
// a count above kMaxSteppingCases can be told apart from a count at the limit.
int CountLinearSteps(double from, double to, double step);
int CountLogSteps(double from, double to, double factor);
// 0 or the log-stepping message (a step of 0, 1 or below 0; an end at 0; ends of
// different signs).
MessageId CheckLogStep(double from, double to, double step);

// The list of a List entry from its From text: items split at commas outside
// parentheses, empty items skipped; numbers (with scale suffixes) or expressions, or the
// item texts of a Symbolic entry. An empty list is kMsgMissingListValues.
MessageId ParseSteppingList(SteppingEntry& entry);
// The values of a bound entry from its texts: the list, or From, To and Step evaluated,
// the step normalised and checked; then its case count. Messages are returned, not shown.
MessageId EvaluateSteppingValues(SteppingEntry& entry);

// What an entry changes. Read gives the target's present value; Write sets it (check:
// test the value against the target's rules first); RestoreRecords puts back what binding
// changed besides the value (given flags, saved records).
class SteppingTargets {
 public:
  virtual ~SteppingTargets() = default;
  virtual MessageId Read(SteppingEntry& entry, double& value) = 0;
  virtual MessageId Write(SteppingEntry& entry, double value, bool check) = 0;
  virtual void RestoreRecords(SteppingEntry& /*entry*/) {}
  // True when changing the entry from `from` to `to` takes a new compile of the circuit.
  virtual bool NeedsRegeneration(SteppingEntry& /*entry*/, double /*from*/, double /*to*/) { return false; }
};

// The result of validating a set of bound entries.
struct SteppingValidation {
  MessageId error = kMsgOk;
  int failedEntry = -1;
  std::string text;      // the message argument (an entry name, or the count list)
  int caseCount = 1;     // branches per temperature: the product (nested) or the common count
  bool active = false;   // any entry bound
};

// Counts, duplicates and (simultaneous) equal counts of the bound entries; their
// caseCount fields are set. Entries must have been bound and evaluated.
SteppingValidation ValidateSteppingCounts(std::span<SteppingEntry> entries, bool simultaneous);

// The walk through the cases. Init starts every bound entry at From (the first branch of
// a temperature then uses From for all); Advance moves to the next branch and says when
// the circuit must be compiled again; Restore puts the values from before stepping back;
// Reapply writes the current values into fresh targets after a compile.
MessageId InitStepping(std::span<SteppingEntry> entries, bool simultaneous, SteppingTargets& targets);
MessageId AdvanceStepping(std::span<SteppingEntry> entries, bool simultaneous, SteppingTargets& targets,
                          bool& regenerate);
void RestoreStepping(std::span<SteppingEntry> entries, SteppingTargets& targets);
MessageId ReapplyStepping(std::span<SteppingEntry> entries, SteppingTargets& targets);

// The text of an entry's present value for branch labels: the list item text of a
// Symbolic List entry, else "%g".
std::string SteppingValueText(const SteppingEntry& entry);

}  // namespace qv
