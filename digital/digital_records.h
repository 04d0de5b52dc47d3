#pragma once
// The kind records of the digital primitives that keep more than the flat arrays: the
// flip-flop record, the variable tables and timing checks of LOGICEXP, PINDLY and
// CONSTRAINT primitives, and their per-input change history.
#include <cstdint>
#include <string>
#include <vector>

#include "expr/logic_items.h"

namespace qv {

// A flip-flop or latch: the ticks of the last falling and rising change of its preset,
// clear, clock (or gate) and data inputs, read by its timing checks.
struct FlipFlopRecord {
  int primitive = 0;
  std::int32_t presetFall = 0, presetRise = 0;
  std::int32_t clearFall = 0, clearRise = 0;
  std::int32_t clockFall = 0, clockRise = 0;
  std::int32_t dataChange[2] = {0, 0};  // J/K, D, S/R: the last change of each data input
  std::int32_t gateOpen = 0;            // gated kinds: the tick the gate last opened
  bool dataChangedOutput = false;       // gated kinds: the last data change through the
                                        // open gate changed the output
  bool checks = false;                  // its timing model sets a width, setup or hold limit
};

// Variable kinds of a name table.
enum NameKind : int { kNameInput = 1, kNameOutput = 2, kNameTemporary = 8 };

// The variables of a LOGICEXP, PINDLY or CONSTRAINT primitive: its pins in pin order, then
// the temporaries its statement assigns. Values are node states (a level with full
// strength while the statement computes).
struct NameTable {
  std::vector<std::string> names;   // upper case
  std::vector<int> kinds;
  std::vector<std::int16_t> values;
  int Count() const { return static_cast<int>(names.size()); }
};

// The change history of one input of a CONSTRAINT or PINDLY primitive.
struct PinHistory {
  std::int32_t committedTick = 0;
  std::int16_t committedState = 0;
  std::int16_t committedClass = 4;
  std::int32_t currentTick = 0;
  std::int16_t currentState = 0;
  std::int16_t currentClass = 4;
};

// Section codes of the timing-check statements.
enum CheckKind : int {
  kCheckBoolean = 1, kCheckSetupHold = 2, kCheckWidth = 3, kCheckFrequency = 4,
  kCheckGeneral = 5, kCheckPinDelay = 6, kCheckTristate = 7,
};

// The nine SETUP_HOLD times, in this order.
enum SetupHoldTime : int {
  kSetupTime = 0, kSetupTimeHi, kSetupTimeLo, kHoldTime, kHoldTimeHi, kHoldTimeLo,
  kReleaseTime, kReleaseTimeLh, kReleaseTimeHl, kSetupHoldTimeCount,
};

struct TimedValue {
  double seconds = 0;
  std::int32_t ticks = 0;
};

// One section of a CONSTRAINT, or one item of a PINDLY.
struct TimingCheck {
  int kind = 0;
  std::vector<LogicItem> program;  // BOOLEAN and pin-delay expression, or the WHEN condition
  int node = -1;   // BOOLEAN: the assigned variable; WIDTH, FREQ: the watched input;
                   // SETUP_HOLD: 1 rising clock, 0 falling
  int clock = -1;  // SETUP_HOLD: the clock input
  // SETUP_HOLD
  struct Data {
    int variable = -1;
    int lastLevel = -1;
    std::int32_t lastChange = 0, changeBefore = 0;
  };
  std::vector<Data> data;
  TimedValue times[kSetupHoldTimeCount];
  int clockLastLevel = -1;
  std::int32_t clockLastChange = 0;
  // WIDTH
  TimedValue minHigh, minLow;
  // FREQ
  double minFreq = 0, maxFreq = 0;
  TimedValue shortestPeriod, longestPeriod;
  bool reportShort = true, reportLong = true;
  // WIDTH and FREQ
  std::int32_t lastRise = 0, lastFall = 0;
  // PINDLY and TRISTATE
  int enablePolarity = 0;  // 1 HI, 2 LO
  int enable = -1;
  std::vector<int> outputs;
  // Warnings
  std::string message;
  int errorLimit = 0;
  int errorCount = 0;
};

struct LogicAssignment {
  std::vector<LogicItem> program;
  int variable = -1;
};

struct LogicExpressionRecord {
  int inputCount = 0;
  int primitive = 0;
  NameTable names;
  std::vector<LogicAssignment> assignments;
};

struct PinDelayRecord {
  int pathCount = 0;
  int inputCount = 0;  // paths + enables + references
  int primitive = 0;
  NameTable names;
  // Per path (output), filled at run time.
  std::vector<TickTriple> delays;
  std::vector<std::int32_t> values;
  std::vector<std::int32_t> lowStrengths, highStrengths;
  std::vector<PinHistory> history;  // one per input variable
  std::vector<TimingCheck> checks;
};

struct ConstraintRecord {
  int inputCount = 0;
  int primitive = 0;
  NameTable names;
  std::vector<PinHistory> history;
  std::vector<TimingCheck> checks;
};

}  // namespace qv
