#pragma once
// One optimization of a circuit's stored optimizer set-up (the analysis document's block of
// the analysis kind): the Find rows' bounds are checked and each row's target found in the
// compiled circuit, every trial point goes into the circuit through the stepping entries
// of the kind (borrowed for the optimization, the user's own set-up given back after) and
// the analysis is run in full, the That rows and constraints are evaluated on the finished
// run, and Powell's method (once, or from every point of the Stepping Powell grid)
// searches. The circuit itself is never edited; the rows keep the best values found, which
// Apply then writes.
#include <cstdint>
#include <string>

#include "core/message_id.h"
#include "sweep/optimizer_search.h"

namespace qv {

class CCTDoc;
struct OptimizerData;

inline constexpr MessageId kMsgOptimizerNoTrialInRange = 13291;
inline constexpr MessageId kMsgOptimizerGridTooLarge = 13292;
inline constexpr MessageId kMsgOptimizerTargetNotFound = 13293;
inline constexpr MessageId kMsgOptimizerIllegalNumber = 13294;
inline constexpr MessageId kMsgOptimizerPassLimit = 13295;
inline constexpr MessageId kMsgOptimizerRunFailed = 13296;
inline constexpr MessageId kMsgOptimizerNothingToDo = 13297;
inline constexpr MessageId kMsgOptimizerSetupUnreadable = 13298;
inline constexpr MessageId kMsgOptimizerTooManyRows = 13299;

struct OptimizationSummary {
  MessageId result = kMsgOk;  // 0; 15055 reported; 15056 stopped by the user
  int searches = 0;           // Powell searches run (grid points of Stepping Powell)
  int runs = 0;               // analyses run
  bool passLimitReached = false;
};

// Optimizes with the set-up of the analysis kind (0 transient, 1 AC, 2 DC). Messages are
// reported inside.
OptimizationSummary RunOptimization(CCTDoc& document, int kind);

// The run-time keyboard poll's question whether an optimization is running.
void InstallOptimizerHooks();

// Reads the [Optimize] sections of a keyed file (the circuit file's form) into the data.
MessageId LoadOptimizerSetup(const std::string& path, OptimizerData& data);

}  // namespace qv
