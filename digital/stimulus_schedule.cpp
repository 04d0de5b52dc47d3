// The stimulus table walked like a small interpreter before a transient run: every change
// of a stimulus output becomes a node-change event at its tick.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/event_queue.h"
#include "digital/stimulus.h"
#include "digital/time_base.h"
#include "solver/event_list.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

// Queues the events of digital stimuli, pullups and pulldowns for a transient run.
// ScheduleDigitalStimuli clears pending changes and makes up to two passes: a counting one that
// queues nothing and may ask the user about a very long stimulus, then the scheduling one. RunPass
// pairs the stimulus primitives in order with the entries of g_stimuli, and Interpret walks an
// entry's items, keeping loop counters and times in the items themselves. Schedule hands a change
// to the event queue. ScheduleSwitchChange works apart from the passes and queues a change just
// after the present solver time.
StimulusTable g_stimuli;
const bool g_registered = RegisterStateReset([] { g_stimuli = StimulusTable{}; });

constexpr MessageId kMsgTimeOrder = 13194;
constexpr MessageId kMsgEndlessLoop = 13262;
constexpr MessageId kMsgLongStimulus = 13552;
constexpr long long kStepQuestion = 1000000;

struct Pass {
  // While set, no event is queued, no random number is drawn and no projected state is written, so
  // the scheduling pass still gets the random sequence from its start.
  bool counting = false;
  bool asked = false;
};

// The value of a text of state characters as binary, the first the most significant;
// '1' (and, while scheduling, a random '?') is a one bit.
std::uint32_t BitsToInt(const std::string& text, bool counting) {
  std::uint32_t random = counting ? 0x10001u : static_cast<std::uint32_t>(NextRandomInt()) |
                                                   (static_cast<std::uint32_t>(NextRandomInt()) << 16);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool bit = text[i] == '1';
    if (text[i] == '?') bit = !((random >> (i & 31)) & 1);
    value = (value << 1) | (bit ? 1u : 0u);
  }
  return value;
}

std::string ResolveRandomBits(const std::string& text, bool counting) {
  std::uint32_t random = counting ? 0x10001u : static_cast<std::uint32_t>(NextRandomInt()) |
                                                   (static_cast<std::uint32_t>(NextRandomInt()) << 16);
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '?') out[i] = ((random >> (i & 31)) & 1) ? '0' : '1';
  return out;
}

bool OnlyBits(const std::string& text) {
  for (char c : text)
    if (c != '0' && c != '1' && c != '?') return false;
  return !text.empty();
}

std::string IntToBits(std::uint64_t value, int width) {
  std::string out(static_cast<std::size_t>(width), '0');
  for (int i = 0; i < width; ++i) out[static_cast<std::size_t>(width - 1 - i)] = ((value >> i) & 1) ? '1' : '0';
  return out;
}

// Ticks of a time, held within +-1e18 (far beyond any tick an event may take; undefined
// gives -1, which nothing schedules).
std::int64_t TickOfTime(double time) {
  const double quotient = time / DigitalTick();
  const double ticks = quotient > 0.0 ? WholeTicks(quotient) : std::trunc(quotient);
  if (ticks != ticks) return -1;
  return static_cast<std::int64_t>(std::clamp(ticks, -1e18, 1e18));
}

MessageId ReportEndlessLoop(const StimulusEntry& entry) {
  ReportMessage("NE", entry.part, kMsgEndlessLoop);
  return kMsgAlreadyReported;
}

MessageId Schedule(std::int64_t tick, int low, int high, int node, int p, int state, bool mayReplace) {
  // Ticks out of range are dropped without an error, and the test must come before the narrowing
  // to 32 bits.
  if (tick < 0 || tick > kEventLimitTick) return 0;
  QueuedChange change;
  change.node = node;
  change.primitive = p;
  change.value = static_cast<std::int16_t>(state);
  change.low = static_cast<std::uint8_t>(low);
  change.high = static_cast<std::uint8_t>(high);
  return QueueChange(static_cast<std::int32_t>(tick), change, mayReplace);
}

// One entry's walk. steps counts the changes of this primitive.
MessageId Interpret(StimulusEntry& entry, const Pass& pass, long long& steps) {
  DigitalStore& d = Digital();
  const int p = entry.primitive;
  const double tmax = Solver().g_stopTime;
  const std::int64_t tminTick = RunStartTick();
  const std::int64_t firstTick = StimulusStartTick();
  // A walk may stop in the middle of a loop, so each pass refills the counters.
  for (StimulusItem& item : entry.items) item.remaining = item.repeatCount;
  std::uint32_t savedSeed = 0;
  const bool seeded = entry.seed > 0;
  // The old seed is put back after the loop, so leave the loop with break; a return would keep
  // this entry's seed in force.
  if (seeded && !pass.counting) savedSeed = SeedRandom(static_cast<std::int64_t>(entry.seed));
  double present = 0, base = 0;
  std::string value;
  std::vector<char> previous(static_cast<std::size_t>(entry.width), '#');
  std::vector<std::int64_t> pinTick(static_cast<std::size_t>(entry.width), -1);  // of each pin's last change
  std::int64_t lastTick = -1;
  // base is added to absolute times. restartBase sets it to 0, rebaseNext sets it to the present
  // time for the second and later rounds of a counted REPEAT, and jumped makes the target of a
  // GOTO happen at the present time.
  bool restartBase = true, rebaseNext = false, jumped = false;
  const int pinStart = d.prim[p].pinStart;
  const int outputs = OutputCount(d, p);
  MessageId result = 0;
  const int count = static_cast<int>(entry.items.size());
  // Items visited since the present time last moved on by a tick: a loop that never
  // moves it (a repeat of +0NS items, or of steps below the tick) would never end.
  long long stalled = 0;
  std::int64_t stalledTick = -1;
  for (int index = 0; index < count && !result;) {
    if (RunStopRequested()) break;
    StimulusItem& item = entry.items[static_cast<std::size_t>(index)];
    int next = index + 1;
    if (entry.switchPosition && item.hasValue) item.value.assign(1, entry.switchPosition() == 1 ? '1' : '0');
    // Time.
    const bool structural = (item.flags & (kStimRepeat | kStimEndRepeat)) != 0;
    if (!structural) {
      if (rebaseNext) {
        rebaseNext = false;
        // A leading REPEAT 3 TIMES with absolute items at 5 and 10 gives 5 and 10, then 15 and 20
        // with base 10, then 25 and 30 with base 20.
        base = present;
      }
      if (jumped) {
        // The present time stays and later absolute times shift with it. A label's item at 10,
        // reached again from a GOTO at 30, sets base to 20, so the next item, written as 20,
        // happens at 40.
        base = present - item.scheduledTime;
      } else {
        if (restartBase) base = 0;
        if (item.flags & kStimRelative) present += item.time;
        else present = base + item.time;
        // The tolerance, a millionth of the time, keeps an item that rounding puts just past the
        // stop time.
        if (present - tmax > 1e-6 * std::fabs(present)) break;
        item.scheduledTime = present;
      }
      jumped = false;
      restartBase = false;
    }
    // Value.
    if (item.flags & (kStimIncr | kStimDecr)) {
      if (OnlyBits(value) && OnlyBits(item.value)) {
        const std::uint64_t a = BitsToInt(value, pass.counting), b = BitsToInt(item.value, pass.counting);
        // Shifting by 64 or more is undefined, hence the separate case. The mask wraps the count:
        // in four bits 15 + 1 gives 0 and 0 - 1 gives 15.
        const std::uint64_t mask = entry.width >= 64 ? ~0ull : ((1ull << entry.width) - 1);
        value = IntToBits(((item.flags & kStimIncr) ? a + b : a - b) & mask, entry.width);
      }
    } else if (!(item.flags & (kStimGoto | kStimRepeat | kStimEndRepeat)) && item.hasValue) {
      value = ResolveRandomBits(item.value, pass.counting);
    }
    bool output = true;
    if (item.flags & kStimRepeat) {
      output = false;
      if (item.remaining == 0) {
        next = item.target + 1;
        // Refilled so that an enclosing loop runs the block in full again. A count of 0 skips the
        // block at once.
        item.remaining = item.repeatCount;
        restartBase = true;
      } else {
        if (item.remaining != item.repeatCount) rebaseNext = true;
        if (item.remaining != -1) --item.remaining;
      }
    } else if (item.flags & kStimEndRepeat) {
      output = false;
      next = item.target;
      if (present == 0) {
        // A REPEAT FOREVER still at time 0 takes no time: it held its last value without a
        // word. A counted repeat ends the walk here as before.
        if (item.target >= 0 && item.target < count && entry.items[static_cast<std::size_t>(item.target)].repeatCount == -1)
          result = ReportEndlessLoop(entry);
        break;
      }
    } else if ((item.flags & kStimGoto) && (item.flags & kStimUntil)) {
      const std::uint32_t a = BitsToInt(value, pass.counting), b = BitsToInt(item.value, pass.counting);
      const bool go = (item.flags & kStimUntilGt) ? a > b : (item.flags & kStimUntilGe) ? a >= b
                      : (item.flags & kStimUntilLt) ? a < b : a <= b;
      // The loop goes on while the comparison fails: UNTIL GE 8 jumps back at 7 and moves on at 8.
      // X and Z bits count as 0 here.
      if (!go) {
        next = item.target;
        jumped = true;
      }
    } else if (item.flags & kStimGoto) {
      output = false;
      if (item.remaining == 0) {
        item.remaining = item.repeatCount;
        restartBase = true;
      } else {
        // The count is of jumps, so 3 TIMES runs the body four times, while REPEAT 3 TIMES runs it
        // three times.
        if (item.remaining != -1) --item.remaining;
        next = item.target;
        jumped = true;
      }
      if (present == 0) {
        if (item.repeatCount == -1) result = ReportEndlessLoop(entry);
        break;
      }
    }
    if (output) {
      const std::int64_t tick = TickOfTime(present);
      for (int i = 0; i < outputs && i < static_cast<int>(entry.pinColumn.size()); ++i) {
        const std::size_t column = static_cast<std::size_t>(entry.pinColumn[static_cast<std::size_t>(i)]);
        const char c = column < value.size() ? value[column] : 'X';
        if (c == previous[static_cast<std::size_t>(i)]) continue;
        if (tick > kRunEndTick) break;
        const int mapped = StateLevelTable[static_cast<unsigned char>(c)];
        const int level = c == 'Z' ? static_cast<int>(kLevelZ) : mapped == 0xFF ? static_cast<int>(kLevelX) : mapped;
        const int node = d.pinList[pinStart + i];
        int low = d.prim[p].nominalLow, high = d.prim[p].nominalHigh;
        if (level == kLevelZ) low = high = 0;
        const int state = MakeState(level, FinalLevelOfState(level) == kLevel0 ? low : high);
        std::int64_t at;
        // The first change of a pin, and those at tick 0 or the start tick, take no load delay and
        // are moved to the start of the run.
        if (tick == 0 || tick == tminTick || previous[static_cast<std::size_t>(i)] == '#') {
          at = tick == tminTick ? firstTick : tminTick;
          if (node >= 1 && node <= d.nodeCount && !pass.counting)
            d.projectedStates[node] = static_cast<std::int16_t>(state);
        } else {
          const int slot = d.prim[p].outputEnd - 1 - i;
          at = tick + (IsLowLevel(level) ? d.outputs[slot].fallLoad : d.outputs[slot].riseLoad);
          // A change before the start of the run is not queued, but projectedStates and previous
          // still record it.
          if (at < tminTick) at = -1;
          if (node >= 1 && node <= d.nodeCount && !pass.counting)
            d.projectedStates[node] = static_cast<std::int16_t>(state);
        }
        ++steps;
        if (!pass.counting && at >= 0) {
          // When one pin changes twice at the same tick, the later change may replace the earlier
          // one.
          const bool again = pinTick[static_cast<std::size_t>(i)] == at;
          pinTick[static_cast<std::size_t>(i)] = at;
          if ((result = Schedule(at, low, high, node, p, state, again))) break;
        }
        previous[static_cast<std::size_t>(i)] = c;
      }
      if (result) break;
      // A relative item may share the tick of the one before it; an absolute one may not.
      if (lastTick >= 0 && (tick < lastTick || (tick == lastTick && (item.flags & kStimAbsolute)))) {
        ReportMessage("NE", entry.part, kMsgTimeOrder);
        result = kMsgAlreadyReported;
        break;
      }
      // After a jump the target happens at this same tick, so an absolute one would fail the test
      // above if lastTick moved on here.
      if (!jumped) lastTick = tick;
    }
    if (present - tmax > 1e-6 * std::fabs(present)) break;
    if (pass.counting && steps > kStepQuestion) break;
    const std::int64_t presentTick = TickOfTime(present);
    stalled = presentTick == stalledTick ? stalled + 1 : 0;
    stalledTick = presentTick;
    // Also ends loops of GOTO UNTIL at time 0, which the checks above let through.
    if (stalled > kStepQuestion) {
      ReportMessage("NE", entry.part, kMsgTimeOrder);
      result = kMsgAlreadyReported;
      break;
    }
    index = next;
  }
  if (seeded && !pass.counting) SetRandomSeed(savedSeed);
  return result;
}

MessageId RunPass(const Pass& pass, bool& declined) {
  DigitalStore& d = Digital();
  const double tmin = Transient().g_startTime, tmax = Solver().g_stopTime;
  if (!pass.counting && d.primitiveCount > 0) {
    const double delay = std::max(tmax * 1e-7, 1e-12);
    const std::int64_t wake = TickOfTime(tmin + delay);
    if (wake >= 0 && wake <= kEventLimitTick)
      if (MessageId r = MarkDigitalTick(static_cast<std::int32_t>(wake))) return r;
  }
  std::size_t next = 0;
  for (int p = 1; p <= d.primitiveCount; ++p) {
    if (RunStopRequested()) break;
    const int type = d.prim[p].type;
    if ((type == kPullupType || type == kPulldownType) && !pass.counting) {
      const bool up = type == kPullupType;
      const int state = up ? MakeState(kLevel1, d.prim[p].nominalHigh) : MakeState(kLevel0, d.prim[p].nominalLow);
      // The trailer slot holds the number of pins, and the pins stand right before it.
      const int trailer = TrailerIndex(d, p);
      for (int i = 1; i <= d.pinList[trailer]; ++i)
        if (MessageId r = Schedule(TickOfTime(tmin + tmax * 1e-7), d.prim[p].nominalLow, d.prim[p].nominalHigh,
                                   d.pinList[trailer - i], p, state, false))
          return r;
    }
    if (!IsStimulusType(type)) continue;
    if (next >= g_stimuli.entries.size()) break;
    // Pairing is by order alone, so entries must have been added in the order of their primitives;
    // entry.primitive is not compared here.
    StimulusEntry& entry = g_stimuli.entries[next++];
    long long steps = 0;
    if (MessageId r = Interpret(entry, pass, steps)) return r;
    if (pass.counting && steps > kStepQuestion) {
      if (ReportMessage("NES", entry.part, kMsgLongStimulus, kStyleYesNoDefaultNo) != kButtonYes) {
        declined = true;
        return kMsgStoppedByUser;
      }
      return 0;  // the user accepts: no more counting
    }
  }
  return 0;
}

}  // namespace

StimulusTable& Stimuli() { return g_stimuli; }

std::int64_t StimulusStartTick() { return TickOfTime(Transient().g_startTime + Solver().g_stopTime * 1e-7); }
std::int64_t RunStartTick() { return TickOfTime(Transient().g_startTime); }
void FreeStimulusTable() { g_stimuli = StimulusTable{}; }

MessageId ScheduleDigitalStimuli() {
  ClearPendingChanges();  // the time loop's list was emptied for this run too
  if (Digital().primitiveCount == 0) return 0;
  bool declined = false;
  if (!g_stimuli.entries.empty()) {
    // Errors found by a walk already end the counting pass, so they are reported once and before
    // any stimulus event is queued.
    Pass counting;
    counting.counting = true;
    if (MessageId r = RunPass(counting, declined)) return r;
  }
  Pass scheduling;
  return RunPass(scheduling, declined);
}

bool ScheduleSwitchChange(const void* part, bool on) {
  if (!part) return false;
  DigitalStore& d = Digital();
  for (const StimulusEntry& entry : Stimuli().entries) {
    if (entry.part != part || !entry.switchPosition) continue;
    const int p = entry.primitive;
    if (p < 1 || static_cast<std::size_t>(p) >= d.prim.size()) return false;
    const int node = d.pinList[static_cast<std::size_t>(d.prim[p].pinStart)];
    if (node < 1 || node > d.nodeCount) return false;
    // Strong 1 or 0 at the first tick after the present time.
    constexpr int kStrongOne = 0x1FB, kStrongZero = 0x1F8;
    const int state = on ? kStrongOne : kStrongZero;
    // The maximum keeps the tick at 1 or more, also when the time is undefined and TickOfTime
    // gives -1.
    const std::int64_t tick = std::max<std::int64_t>(TickOfTime(Solver().g_time) + 1, 1);
    d.projectedStates[static_cast<std::size_t>(node)] = static_cast<std::int16_t>(state);
    return Schedule(tick, d.prim[p].nominalLow, d.prim[p].nominalHigh, node, p, state, true) == kMsgOk;
  }
  return false;
}

}  // namespace qv
