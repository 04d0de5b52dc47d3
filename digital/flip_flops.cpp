/*
 * Works out the new Q and QB of four storage primitives when one of their input nodes changes,
 * checks the pulse widths and the setup and hold times, and schedules the resulting output
 * changes. EvaluateFlipFlop compares the change with ticks kept from earlier changes, applies the
 * rule of the primitive's type, then records the present change. It returns a cause code with the
 * levels, and the scheduling functions later choose the delay from that code. Node states, delays
 * and records live in the shared digital store, the run flags in DigitalRun. InitFlipFlopStates
 * has to run first, since it clears the records and decides which of them take part in the checks.
 */
#include "digital/flip_flops.h"

#include <algorithm>

#include "digital/digital_records.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/digital_warnings.h"
#include "digital/evaluate_primitive.h"
#include "digital/time_base.h"

namespace qv {
namespace {

// UEFF positions.
constexpr int kTppcqlh = 0, kTppcqhl = 3, kTwpcl = 6, kTpclkqlh = 9, kTpclkqhl = 12, kTwclkl = 15, kTwclkh = 18,
              kTsudclk = 21, kTsupcclkh = 24, kThdclk = 27;
// UGFF positions.
constexpr int kTpgqlh = 9, kTpgqhl = 12, kTpdqlh = 15, kTpdqhl = 18, kTwgh = 21, kTsudg = 24, kTsupcgh = 27,
              kThdg = 30;

// The level a flip-flop input reads: 'X' without strength.
int Level(int state) { return HasStrength(state) ? LevelOf(state) : kLevelX; }
// Nodes are numbered from 1. A number outside 1 to nodeCount reads as 'X' instead of indexing the
// state array.
int NodeLevel(int n) {
  const DigitalStore& d = Digital();
  return n >= 1 && n <= d.nodeCount ? Level(d.states[n]) : kLevelX;
}
int PreviousLevel(int n) {
  const DigitalStore& d = Digital();
  return n >= 1 && n <= d.nodeCount ? Level(d.previousStates[n]) : kLevelX;
}
// The same through copies of the arrays' addresses: the next-state rules read them
// between writes through references the compiler must assume could reach the store.
struct Levels {
  // These are raw addresses, so a Levels object is good for one evaluation and must not outlive a
  // resize of the state arrays.
  const std::int16_t* now;
  const std::int16_t* before;
  unsigned count;
  Levels()
      : now(Digital().states.data()), before(Digital().previousStates.data()),
        count(static_cast<unsigned>(Digital().nodeCount)) {}
  // One unsigned comparison covers both ends of the range: n = 0 gives n - 1 = 4294967295, which
  // is not below count and so reads as 'X'.
  int Now(int n) const { return static_cast<unsigned>(n - 1) < count ? Level(now[n]) : kLevelX; }
  int Before(int n) const { return static_cast<unsigned>(n - 1) < count ? Level(before[n]) : kLevelX; }
};
// A falling input already counts as low and a rising one as high. 'X' and 'Z' are neither, so
// !Active(level) does not mean High(level).
bool Active(int level) { return level == kLevel0 || level == kLevelFall; }
bool High(int level) { return level == kLevel1 || level == kLevelRise; }

int Reduce(int level) { return level == kLevel0 ? 0 : level == kLevel1 ? 1 : 2; }
// A Q still in transition counts as the value it is leaving: 'R' is 0 and 'F' is 1. JkFlipFlop
// needs this because it evaluates a slow clock edge twice, and a toggling Q must not toggle again
// at the second evaluation.
int ReduceQ(int level) {
  return level == kLevel0 || level == kLevelRise ? 0 : level == kLevelFall || level == kLevel1 ? 1 : 2;
}
int LevelOfBit(int bit) { return bit == 0 ? kLevel0 : bit == 1 ? kLevel1 : kLevelX; }

// Gives null when the primitive's index lies outside the record list, so callers test the pointer
// before use.
FlipFlopRecord* RecordOf(int p) {
  DigitalStore& d = Digital();
  const int index = d.prim[p].privateIndex;
  return index >= 0 && index < static_cast<int>(d.flipFlops.size()) ? &d.flipFlops[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

// The delay at a position of the timing model, by the primitive's selection.
std::int32_t DelayAt(int p, int position, int selection) {
  const DigitalStore& d = Digital();
  // Each position is the first of three neighbouring values and selection (0 to 2) picks one:
  // position 21 with selection 2 reads offset 23 and needs a delayCount of at least 24. Past the
  // end the result is 0, which Check takes as no limit.
  if (position + selection >= d.prim[p].delayCount) return 0;
  return d.delays[static_cast<std::size_t>(d.prim[p].delayStart + position + selection)];
}
// The result is the 0-based offset DelayAt expects. ScheduleFlipFlop maps delaySelect separately
// and uses offset 1 for values outside 1 to 4, where this gives 0.
int CheckSelection(int p) {
  const int s = Digital().prim[p].delaySelect;
  return s == 2 ? 1 : s == 3 ? 2 : 0;  // MN for 1 and 4
}

// The checks stay off in the DC solution and until a first point has been accepted, so the
// settling of the initial state gives no timing warnings.
bool ChecksRun() {
  return DigitalRun().transitionLogging && !DigitalRun().dcSolution && DigitalRun().acceptedPoints > 0;
}

double Seconds(std::int32_t ticks) { return static_cast<double>(ticks) * DigitalTick(); }

// One timing check: fails when the time since `reference` is below the limit (0: none).
// The lines (made only for a failure) are written while warnings are allowed.
struct Lines {
  std::string first, rest;
};
// The text comes as a callable so that nothing is formatted for a check that passes. The result is
// true for a violation even when warnings are suppressed, because GatedFlipFlop chooses its cause
// from it.
template <typename Text>
bool Check(int p, int position, std::int32_t now, std::int32_t reference, Text text) {
  const std::int32_t limit = DelayAt(p, position, CheckSelection(p));
  // A time equal to the limit passes: with a limit of 50 and a reference of 1000, tick 1049 fails
  // and tick 1050 does not.
  if (limit <= 0 || now - reference >= limit) return false;
  if (DigitalWarningsAllowed()) {
    ++DigitalRun().warningCount;
    const Lines lines = text();
    WriteWarningHeader(lines.first, p);
    WriteDigitalText(lines.rest);
  }
  return true;
}

// The checks of the three-line form: violation, required, measured.
bool SimpleCheck(int p, int position, std::int32_t now, std::int32_t reference, const char* violation,
                 const char* required, const char* measured, const char* label) {
  const std::int32_t limit = DelayAt(p, position, CheckSelection(p));
  return Check(p, position, now, reference, [&] { return Lines{Formatted(violation, label, Seconds(now)),
               Formatted(required, label, Seconds(limit)) + Formatted(measured, label, Seconds(now - reference))}; });
}

// The same without a label: every line takes one time.
bool LineCheck(int p, int position, std::int32_t now, std::int32_t reference, const char* violation,
               const char* required, const char* measured) {
  const std::int32_t limit = DelayAt(p, position, CheckSelection(p));
  return Check(p, position, now, reference, [&] { return Lines{Formatted(violation, Seconds(now)),
               Formatted(required, Seconds(limit)) + Formatted(measured, Seconds(now - reference))}; });
}

// The checks of the edge-triggered kinds at the change of `changed`.
void EdgeChecks(int p, const int* pins, int dataCount, int changed, bool risingActive, std::int32_t now,
                FlipFlopRecord& r, const char* const* labels) {
  // The pin order is preset, clear, clock or gate, then the data inputs from index 3, and last QB
  // and Q.
  const int preb = pins[0], clrb = pins[1], clk = pins[2];
  // A pulse width is measured when the pulse ends. A slow release is checked once, at the step
  // from '0' to 'R'; at 'R' to '1' the previous level is no longer active.
  if (changed == preb && High(NodeLevel(preb)) && Active(PreviousLevel(preb)))
    SimpleCheck(p, kTwpcl, now, r.presetFall, "%s width violation at t=%g\n", "Required %s width is %g\n",
                "Measured %s width is %g\n", "Preb input");
  if (changed == clrb && High(NodeLevel(clrb)) && Active(PreviousLevel(clrb)))
    SimpleCheck(p, kTwpcl, now, r.clearFall, "%s width violation at t=%g\n", "Required %s width is %g\n",
                "Measured %s width is %g\n", "Clrb input");
  if (changed == clk) {
    const int level = NodeLevel(clk), before = PreviousLevel(clk);
    // Only the step into High counts, so '0' to 'R' is a rising edge and the following 'R' to '1'
    // is not. A step from 'X' to '1' does count.
    const bool rising = High(level) && !High(before);
    const bool falling = Active(level) && !Active(before);
    // A tick of 0 means that no falling edge has been recorded yet, so there is no low phase to
    // measure.
    if (rising && r.clockFall > 0)
      Check(p, kTwclkl, now, r.clockFall, [&] {
        return Lines{
            Formatted("Minimum clock width low violation at t=%g\n", Seconds(now)),
            Formatted("Required minimum clock low width is %g\n", Seconds(DelayAt(p, kTwclkl, CheckSelection(p)))) +
                Formatted("Measured minimum clock low width is %g\n", Seconds(now - r.clockFall))};
      });
    if (falling && r.clockRise > 0)
      Check(p, kTwclkh, now, r.clockRise, [&] {
        return Lines{
            Formatted("Minimum clock width high violation at t=%g\n", Seconds(now)),
            Formatted("Required minimum clock high width is %g\n", Seconds(DelayAt(p, kTwclkh, CheckSelection(p)))) +
                Formatted("Measured minimum clock high width is %g\n", Seconds(now - r.clockRise))};
      });
    // Setup times are judged at the edge that captures data: the rising one for a DFF, the falling
    // one for a JKFF.
    if (risingActive ? rising : falling) {
      const std::int32_t setup = DelayAt(p, kTsudclk, CheckSelection(p));
      for (int i = 0; i < dataCount; ++i) {
        const std::int32_t changedAt = r.dataChange[i];
        Check(p, kTsudclk, now, changedAt, [&] {
          return Lines{Formatted("%s setup time violation at t=%g\n", labels[i], Seconds(now)),
                       Formatted("%s changed at %g\n", labels[i], Seconds(changedAt)) +
                           Formatted("Required %s setup time is %g\n", labels[i], Seconds(setup)) +
                           Formatted("Measured %s setup time is %g\n", labels[i], Seconds(now - changedAt))};
        });
      }
      SimpleCheck(p, kTsupcclkh, now, r.presetRise, "%s setup violation at t=%g\n", "Required %s setup is %g\n",
                  "Measured %s setup is %g\n", "Preb input");
      SimpleCheck(p, kTsupcclkh, now, r.clearRise, "%s setup violation at t=%g\n", "Required %s setup is %g\n",
                  "Measured %s setup is %g\n", "Clrb input");
    }
  }
  // Hold is the mirror case: the data input changes now and the time runs from the last capturing
  // edge. Without a recorded edge (0) there is nothing to hold against.
  const std::int32_t activeEdge = risingActive ? r.clockRise : r.clockFall;
  for (int i = 0; i < dataCount; ++i) {
    if (changed != pins[3 + i] || activeEdge <= 0) continue;
    const std::int32_t hold = DelayAt(p, kThdclk, CheckSelection(p));
    Check(p, kThdclk, now, activeEdge, [&] {
      return Lines{Formatted("%s hold violation at t=%g\n", labels[i], Seconds(now)),
                   Formatted("Clock changed at %g\n", Seconds(activeEdge)) +
                       Formatted("%s changed at %g\n", labels[i], Seconds(now)) +
                       Formatted("Required %s hold time is %g\n", labels[i], Seconds(hold)) +
                       Formatted("Measured %s hold time is %g\n", labels[i], Seconds(now - activeEdge))};
    });
  }
}

// Records the change of `changed` in the flip-flop record.
void RecordChange(const int* pins, int dataCount, int changed, std::int32_t now, FlipFlopRecord& r) {
  const int level = NodeLevel(changed);
  // The tests are separate rather than an else chain, so a node wired to several pins updates the
  // tick of each of them. A level that is not active, 'X' included, goes to the rise tick.
  if (changed == pins[0]) (Active(level) ? r.presetFall : r.presetRise) = now;
  if (changed == pins[1]) (Active(level) ? r.clearFall : r.clearRise) = now;
  if (changed == pins[2]) {
    (Active(level) ? r.clockFall : r.clockRise) = now;
    // gateOpen keeps the start of the opening. If the gate goes to 'R' at tick 100 and from 'R' to
    // '1' at 104, clockRise ends at 104 but gateOpen stays 100.
    if (High(level) && !High(PreviousLevel(changed))) r.gateOpen = now;
  }
  for (int i = 0; i < dataCount; ++i)
    if (changed == pins[3 + i]) r.dataChange[i] = now;
}

// Preset and clear of the edge-triggered kinds; true when one of them decides.
bool PresetClear(int preb, int clrb, int& q, int& qb, int& cause) {
  // Preset is tested first, so with both active the cause is preset, and Q and QB are both '1'.
  // When neither is active the outputs are left untouched.
  if (Active(preb)) {
    q = kLevel1;
    qb = Active(clrb) ? kLevel1 : kLevel0;
    cause = kCausePreset;
    return true;
  }
  if (Active(clrb)) {
    q = kLevel0;
    qb = kLevel1;
    cause = kCauseClear;
    return true;
  }
  return false;
}

int Complement(int level) { return InvertedLevelTable[level & 7]; }

// An edge still in progress turns a change of Q into 'R' or 'F'.
int InProgress(int next, int previousQ) {
  // A Q that already has the new value keeps it, so an edge that changes nothing starts no
  // transition. An 'X' also passes through unchanged.
  if (next == previousQ) return next;
  return next == kLevel0 ? kLevelFall : next == kLevel1 ? kLevelRise : next;
}

// The next state is taken on a falling clock. A return with kCauseNone leaves q and qb as the
// caller set them, so they mean nothing then.
void JkFlipFlop(int changed, const int* pins, int& q, int& qb, int& cause, bool dc) {
  const Levels lv;
  const int preb = lv.Now(pins[0]), clrb = lv.Now(pins[1]), clk = lv.Now(pins[2]);
  const int qNode = pins[6], qbNode = pins[5];
  cause = kCauseNone;
  if (PresetClear(preb, clrb, q, qb, cause)) return;
  // There is no clock edge in the DC solution, so the flip-flop holds whatever its output nodes
  // show.
  if (dc) {
    q = lv.Now(qNode);
    qb = lv.Now(qbNode);
    cause = kCauseDc;
    return;
  }
  // Neither input is active here, since PresetClear has returned false. If both were '0' just
  // before, they were released together and the winner is unknown, so both outputs become 'X'.
  if (lv.Before(pins[0]) == kLevel0 && lv.Before(pins[1]) == kLevel0) {
    q = qb = kLevelX;
    cause = kCausePreset;
    return;
  }
  // Both halves of a slow edge pass this test: the step to 'F' and the later step from 'F' to '0'.
  // The first gives outputs in progress, the second the final levels.
  const bool falling = (clk == kLevel0 || clk == kLevelFall) && lv.Before(pins[2]) != kLevel0;
  // Clocking needs a full '1' on both inputs; a preset or clear at 'R' or 'X' blocks it.
  if (!falling || preb != kLevel1 || clrb != kLevel1) return;
  // At the clock's own change J and K are read as they were before it, so data changing together
  // with the edge is not captured. While the clock rests at 'F', a change on another pin is
  // evaluated with the present data.
  const bool present = clk == kLevelFall && changed != pins[2];
  const int j = present ? lv.Now(pins[3]) : lv.Before(pins[3]);
  const int k = present ? lv.Now(pins[4]) : lv.Before(pins[4]);
  const int previousQ = lv.Before(qNode);
  // With J = K = 1 and Q = '0', the step to 'F' gives next '1', which becomes 'R'. If Q reads 'R'
  // at the step to '0', ReduceQ makes it 0 again, so the result is '1' and not a second toggle.
  int next = LevelOfBit(JkNextState(Reduce(j), ReduceQ(previousQ), Reduce(k)));
  if (clk == kLevelFall) next = InProgress(next, previousQ);
  q = next;
  qb = Complement(next);
  cause = kCauseClock;
}

// The next state is taken on a rising clock; as in JkFlipFlop, q and qb count only when the cause
// is set.
void DFlipFlop(int changed, const int* pins, int& q, int& qb, int& cause, bool dc) {
  const Levels lv;
  const int preb = lv.Now(pins[0]), clrb = lv.Now(pins[1]), clk = lv.Now(pins[2]);
  const int qNode = pins[5], qbNode = pins[4];
  cause = kCauseNone;
  if (PresetClear(preb, clrb, q, qb, cause)) return;
  if (dc) {
    q = lv.Now(qNode);
    qb = lv.Now(qbNode);
    cause = kCauseDc;
    return;
  }
  const bool clockRisesNow = High(clk) && lv.Before(pins[2]) == kLevel0;
  // Releasing preset and clear together gives 'X' unless the clock leaves '0' in the same step;
  // then the clock rule below may still decide the outputs.
  if (lv.Before(pins[0]) == kLevel0 && lv.Before(pins[1]) == kLevel0 && !clockRisesNow) {
    q = qb = kLevelX;
    cause = kCausePreset;
    return;
  }
  if (preb != kLevel1 || clrb != kLevel1) return;
  const int presentQ = lv.Now(qNode);
  // This accepts '0' to 'R' and then 'R' to '1'. With D = '1' and Q = '0' the first step gives Q =
  // 'R' and the second gives '1'.
  if (changed == pins[2] && High(clk) && lv.Before(pins[2]) != kLevel1) {
    const int data = lv.Before(pins[3]);
    // Data that was itself moving just before the edge has no definite value to capture.
    int next = data == kLevelRise || data == kLevelFall ? kLevelX : data;
    if (clk == kLevelRise && next != presentQ) next = InProgress(next, presentQ);
    q = next;
    qb = Complement(next);
    cause = kCauseClock;
    return;
  }
  // While the clock is still rising, D reaching the opposite of a steady Q starts Q towards it.
  // Other combinations leave the cause at kCauseNone, so the outputs stay.
  if (changed == pins[3] && clk == kLevelRise) {
    const int data = lv.Now(pins[3]);
    if (data == kLevel1 && presentQ == kLevel0) q = kLevelRise;
    else if (data == kLevel0 && presentQ == kLevel1) q = kLevelFall;
    else return;
    qb = Complement(q);
    cause = kCauseClock;
  }
}

// NAND of three levels: '1' when one input is '0'; 'X' when one is 'X'; otherwise the
// complement of the smallest, an 'R' and an 'F' together giving 'X'; 'Z' and '?' count as
// '1'.
int Nand3(int a, int b, int c) {
  const int in[3] = {a, b, c};
  for (int v : in)
    if (v == kLevel0) return kLevel1;
  for (int v : in)
    if (v == kLevelX) return kLevelX;
  int smallest = kLevel1;
  bool rise = false, fall = false;
  for (int v : in) {
    // 'X' has already returned above; otherwise the test for codes beyond '1' would turn it into a
    // '1'.
    const int level = v == kLevelZ || v == kLevelQuery || v > kLevel1 ? kLevel1 : v;
    rise = rise || level == kLevelRise;
    fall = fall || level == kLevelFall;
    if (level < smallest) smallest = level;
  }
  if (rise && fall) return kLevelX;
  return Complement(smallest);
}

// Settles the output levels first, then picks the cause. The cause matters as much as the levels:
// it tells the caller whether the outputs change at all and selects the delay.
void GatedFlipFlop(int changed, int p, bool latch, const int* pins, int& q, int& qb, int& cause, bool dc,
                   std::int32_t now, FlipFlopRecord* r) {
  const int preb = NodeLevel(pins[0]), clrb = NodeLevel(pins[1]), g = NodeLevel(pins[2]);
  const int qNode = latch ? pins[5] : pins[6], qbNode = latch ? pins[4] : pins[5];
  const int s = NodeLevel(pins[3]);
  // A latch has no R pin; feeding the complement of D as R lets it share the SR model.
  const int rr = latch ? Complement(s) : NodeLevel(pins[4]);
  const int previousQ = PreviousLevel(qNode), previousQb = PreviousLevel(qbNode);
  cause = kCauseNone;
  // With S and R low and neither preset nor clear in play, an SRFF whose outputs differ just holds
  // its state, so the settling is skipped and the cause stays kCauseNone.
  if (!latch && !dc && preb == kLevel1 && clrb == kLevel1 && s == kLevel0 && rr == kLevel0 &&
      previousQ != previousQb)
    return;
  LatchSettle(s, g, preb, clrb, rr, previousQ, previousQb, q, qb);
  if (dc) {
    cause = kCauseDc;
    return;
  }
  const bool checks = r && r->checks && ChecksRun();
  if (changed == pins[0]) {
    cause = kCausePreset;
    // LineCheck stands before the output comparisons, so a too short pulse is reported even if the
    // outputs moved. The pulse cause is given only when they did not.
    if (checks && High(preb) && Active(PreviousLevel(pins[0])) &&
        LineCheck(p, kTwpcl, now, r->presetFall, "Preb width violation at t=%g\n", "Required preb width is %g\n",
                  "Measured preb width is %g\n") &&
        q == previousQ && qb == previousQb)
      cause = kCausePresetPulse;
  } else if (changed == pins[1]) {
    cause = kCauseClear;
    if (checks && High(clrb) && Active(PreviousLevel(pins[1])) &&
        LineCheck(p, kTwpcl, now, r->clearFall, "Clrb width violation at t=%g\n", "Required clrb width is %g\n",
                  "Measured clrb width is %g\n") &&
        q == previousQ && qb == previousQb)
      cause = kCauseClearPulse;
  } else if (High(g)) {
    cause = changed == pins[2] ? kCauseClock : changed == qNode ? kCauseOwnOutput : kCauseDataThroughGate;
    // Remembers whether the latest data change through the open gate moved Q. The setup check at
    // the closing of the gate reads it to decide if the violation affects a latch's output.
    if (r && cause == kCauseDataThroughGate) r->dataChangedOutput = q != previousQ;
  } else if (changed == pins[2] && Active(g)) {
    // For a latch the closing gate alone changes nothing: its cause stays kCauseNone unless one of
    // the checks below fails.
    if (!latch) cause = kCauseGateClosing;
    if (checks) {
      auto simple = [&](int position, std::int32_t reference, const char* v, const char* req, const char* m) {
        return LineCheck(p, position, now, reference, v, req, m);
      };
      bool failed = false;
      // The second check runs only if the first passes, so a preset violation hides a clear
      // violation at the same closing.
      if (simple(kTsupcgh, r->presetRise, "Preb setup violation at t=%g\n", "Required preb setup is %g\n",
                 "Measured preb setup is %g\n") ||
          simple(kTsupcgh, r->clearRise, "Clrb setup violation at t=%g\n", "Required clrb setup is %g\n",
                 "Measured clrb setup is %g\n")) {
        failed = true;
        if (latch) cause = kCausePresetClearSetup;
      }
      if (simple(kTwgh, r->gateOpen, "Gate width violation at t=%g\n", "Required gate width is %g\n",
                 "Measured gate width is %g\n")) {
        failed = true;
        // The first failure keeps the cause: preset or clear setup comes before gate width, and
        // gate width before data setup.
        if (latch && cause == kCauseNone) cause = kCauseGateWidth;
      }
      // The later of the two data changes counts. A latch records only the first of them.
      const std::int32_t dataAt = std::max(r->dataChange[0], r->dataChange[1]);
      simple(kTsupcgh, dataAt, "Clrb setup violation at t=%g\n", "Required clrb setup is %g\n",
             "Measured clrb setup is %g\n");
      if (simple(kTsudg, dataAt, "Data setup time violation at t=%g\n", "Required data setup time is %g\n",
                 "Measured data setup time is %g\n")) {
        failed = true;
        if (latch && cause == kCauseNone && r->dataChangedOutput) cause = kCauseDataSetup;
      }
      (void)failed;
    }
  }
  // This stands last because it overrides the cause chosen above. The delay then comes from
  // kTpdqlh or kTpdqhl instead of the gate or preset and clear positions.
  if ((changed == pins[2] && g == kLevelRise) || (g == kLevel1 && previousQ == kLevelRise))
    cause = kCauseDataThroughGate;
}

// Data hold of the gated kinds: a data change after the gate closed.
void GatedHoldCheck(int p, bool latch, const int* pins, int changed, std::int32_t now, const FlipFlopRecord& r) {
  const int dataCount = latch ? 1 : 2;
  static const char* const kSr[] = {"S input", "R input"};
  for (int i = 0; i < dataCount; ++i) {
    // Hold applies only after the gate has gone low at least once and while it is not high;
    // through an open gate data may change freely.
    if (changed != pins[3 + i] || r.clockFall <= 0 || High(NodeLevel(pins[2]))) continue;
    const char* label = latch ? "D input" : kSr[i];
    const std::int32_t hold = DelayAt(p, kThdg, CheckSelection(p));
    Check(p, kThdg, now, r.clockFall, [&] {
      return Lines{Formatted("Data hold violation at t=%g\n", Seconds(now)),
                   Formatted("Clock changed at %g\n", Seconds(r.clockFall)) +
                       Formatted("%s changed at %g\n", label, Seconds(now)) +
                       Formatted("Required data hold time is %g\n", Seconds(hold)) +
                       Formatted("Measured data hold time is %g\n", Seconds(now - r.clockFall))};
    });
  }
}

// Delay of a flip-flop transition by cause.
struct FlipFlopContext {
  // Passed as an untyped pointer to FlipFlopTransitionDelay. It is a local of ScheduleFlipFlop, so
  // the pointer is good only during that call.
  int p;
  int cause;
  bool gated;
};
std::int32_t FlipFlopTransitionDelay(const void* context, int fromState, int toLevel, int selection) {
  const auto* c = static_cast<const FlipFlopContext*>(context);
  int lh, hl;
  // Edge-triggered kinds have two pairs of delays: one for a clock cause, the other for all
  // remaining causes.
  if (!c->gated) {
    const bool clock = c->cause == kCauseClock;
    lh = clock ? kTpclkqlh : kTppcqlh;
    hl = clock ? kTpclkqhl : kTppcqhl;
  } else if (c->cause == kCausePreset || c->cause == kCauseClear) {
    lh = kTppcqlh;
    hl = kTppcqhl;
  } else if (c->cause == kCauseClock) {
    lh = kTpgqlh;
    hl = kTpgqhl;
  } else {
    lh = kTpdqlh;
    hl = kTpdqhl;
  }
  bool rising;
  // 'X' has no direction of its own, so the present level decides: '0' to 'X' takes the rising
  // delay and '1' to 'X' the falling one.
  if (toLevel == kLevelX) {
    const int present = LevelOf(fromState);
    rising = present == kLevel0 || present == kLevelRise || present == kLevelFall;
  } else {
    rising = toLevel == kLevelRise || toLevel == kLevel1;
  }
  return DelayAt(c->p, rising ? lh : hl, selection);
}

MessageId ScheduleFlipFlop(int p, int value, int n, int slot, int low, int high, std::int32_t tick, int cause,
                           bool differs, bool gated) {
  const FlipFlopContext context{p, cause, gated};
  const int selection = Digital().prim[p].delaySelect;
  if (selection == 4)
    return ScheduleWorstCase(p, n, value, low, high, tick, differs, FlipFlopTransitionDelay, &context, true, false);
  // Selections 1 to 3 become offsets 0 to 2, and any other value takes the middle one; 4 was
  // handled above by trying the worst case.
  const int index = selection >= 1 && selection <= 3 ? selection - 1 : 1;
  // n indexes the states directly here, so it must be an existing node.
  const std::int32_t delay = FlipFlopTransitionDelay(&context, Digital().states[n], LevelOf(value), index);
  return ScheduleOutputChange(tick + delay, low, high, n, p, value, differs, slot);
}

}  // namespace

int JkNextState(int j, int q, int k) {
  // Tries each combination of definite values that the arguments allow and keeps the result while
  // they agree. J = 1, K = 2, Q = 0 gives 1 for both values of K, so 1; J = 2, K = 0, Q = 0 gives
  // 0 and 1, so 2.
  int result = -1;
  for (int jj = 0; jj < 2; ++jj)
    for (int kk = 0; kk < 2; ++kk)
      for (int qq = 0; qq < 2; ++qq) {
        if ((j != 2 && jj != j) || (k != 2 && kk != k) || (q != 2 && qq != q)) continue;
        // The JK truth table: hold, then K alone clears, J alone sets, and both toggle.
        const int next = jj == 0 && kk == 0 ? qq : jj == 0 ? 0 : kk == 0 ? 1 : 1 - qq;
        if (result < 0) result = next;
        else if (result != next) return 2;
      }
  return result < 0 ? 2 : result;
}

void LatchSettle(int s, int g, int preset, int clear, int r, int previousQ, int previousQb, int& q, int& qb) {
  // The input gates are crossed: clear gates the S side and preset the R side, so an active clear
  // keeps S from setting the latch.
  const int sp = Nand3(clear, s, g);
  const int rp = Nand3(preset, r, g);
  q = previousQ;
  qb = previousQb;
  int q2 = q, qb2 = qb;
  // Each round computes Q first and QB from that new Q. S = G = 1, R = 0 with Q = '0' gives sp =
  // '0', so Q = '1' and QB = '0' in round 1, and later rounds repeat it. Round 3 first saves the
  // result of round 2; an output whose final level still differs has not settled and becomes 'X'.
  for (int round = 1; round <= 3; ++round) {
    if (round == 3) {
      q2 = q;
      qb2 = qb;
    }
    q = Nand3(preset, sp, qb);
    qb = Nand3(clear, rp, q);
  }
  if (FinalLevelOfState(q) != FinalLevelOfState(q2)) q = kLevelX;
  if (FinalLevelOfState(qb) != FinalLevelOfState(qb2)) qb = kLevelX;
}

FlipFlopOutputs EvaluateFlipFlop(int changedNode, int p, int type, std::int32_t tick) {
  DigitalStore& d = Digital();
  FlipFlopOutputs out;
  // The strengths are filled in before any return, so they are valid even when nothing changes.
  out.low = d.prim[p].low;
  out.high = d.prim[p].high;
  const int* pins = &d.pinList[static_cast<std::size_t>(d.prim[p].pinStart)];
  const bool dc = DigitalRun().dcSolution;
  // The record only matters to the timing checks (and a latch's own flag).
  FlipFlopRecord* record = DigitalRun().flipFlopChecks || type == kSrffType || type == kDlatchType ? RecordOf(p)
                                                                                                    : nullptr;
  const bool checks = record && record->checks && ChecksRun();
  int q = kLevelX, qb = kLevelX, cause = kCauseNone;
  switch (type) {
    case kJkffType: {
      static const char* const kLabels[] = {"J input", "K input"};
      if (checks) EdgeChecks(p, pins, 2, changedNode, false, tick, *record, kLabels);
      JkFlipFlop(changedNode, pins, q, qb, cause, dc);
      // Recorded after the checks, which measure from earlier changes. A node wired to both clock
      // and data would otherwise always show a setup time of 0.
      if (checks) RecordChange(pins, 2, changedNode, tick, *record);
      break;
    }
    case kDffType: {
      static const char* const kLabels[] = {"D input"};
      if (checks) EdgeChecks(p, pins, 1, changedNode, true, tick, *record, kLabels);
      DFlipFlop(changedNode, pins, q, qb, cause, dc);
      if (checks) RecordChange(pins, 1, changedNode, tick, *record);
      break;
    }
    case kSrffType:
    case kDlatchType: {
      const bool latch = type == kDlatchType;
      if (checks) GatedHoldCheck(p, latch, pins, changedNode, tick, *record);
      GatedFlipFlop(changedNode, p, latch, pins, q, qb, cause, dc, tick, record);
      if (checks) RecordChange(pins, latch ? 1 : 2, changedNode, tick, *record);
      break;
    }
    default:
      break;
  }
  out.cause = cause;
  // q and qb stay 0 here, which is not a result; the caller must look at the cause first.
  if (cause == kCauseNone && !dc) return out;
  // The level the output is heading for chooses the strength, so an output in transition already
  // drives with that of its final level.
  out.q = MakeState(q, FinalLevelOfState(q) == kLevel0 ? out.low : out.high);
  out.qb = MakeState(qb, FinalLevelOfState(qb) == kLevel0 ? out.low : out.high);
  return out;
}

// The two scheduling functions differ in the gated flag, which must fit the primitive's timing
// model because the positions overlap: 9 is kTpclkqlh in one and kTpgqlh in the other.
MessageId ScheduleEdgeFlipFlopOutput(int p, int value, int n, int slot, int low, int high, std::int32_t tick, int cause,
                                     bool differs) {
  return ScheduleFlipFlop(p, value, n, slot, low, high, tick, cause, differs, false);
}

MessageId ScheduleGatedFlipFlopOutput(int p, int value, int n, int slot, int low, int high, std::int32_t tick, int cause,
                                      bool differs) {
  return ScheduleFlipFlop(p, value, n, slot, low, high, tick, cause, differs, true);
}

void InitFlipFlopStates(bool withOutputs) {
  DigitalStore& d = Digital();
  DigitalRun().flipFlopChecks = false;
  for (FlipFlopRecord& record : d.flipFlops) {
    FlipFlopRecord* r = &record;
    // The primitive number ties the record to its flip-flop, so it is saved across the reset.
    const int p = r->primitive;
    *r = FlipFlopRecord{};
    r->primitive = p;
    // Width, setup and hold limits (a flip-flop without them records no change times).
    static constexpr int kEdgeLimits[] = {kTwpcl, kTwclkl, kTwclkh, kTsudclk, kTsupcclkh, kThdclk};
    static constexpr int kGatedLimits[] = {kTwpcl, kTwgh, kTsudg, kTsupcgh, kThdg, kThdg};
    const int* limits = d.prim[p].modelType == kUeffModel ? kEdgeLimits : kGatedLimits;
    // One positive limit in any of the three columns turns the checks on, whatever the primitive's
    // own selection is.
    for (int i = 0; i < 6; ++i)
      for (int k = 0; k < 3; ++k) r->checks = r->checks || DelayAt(p, limits[i], k) > 0;
    // The run-wide flag lets EvaluateFlipFlop skip the record lookup for JKFF and DFF when no
    // flip-flop has a limit.
    DigitalRun().flipFlopChecks = DigitalRun().flipFlopChecks || r->checks;
  }
  if (!withOutputs) return;
  const int init = DigitalRun().options.DIGINITSTATE;
  for (int p = 1; p <= d.primitiveCount; ++p) {
    const int type = d.prim[p].type;
    // The range test relies on the storage types having neighbouring codes from kJkffType to
    // kDlatchType.
    if (type < kJkffType || type > kDlatchType) continue;
    int q, qb;
    if (init == 0) {
      q = MakeState(kLevel0, d.prim[p].low);
      qb = MakeState(kLevel1, d.prim[p].high);
    } else if (init == 1) {
      q = MakeState(kLevel1, d.prim[p].high);
      qb = MakeState(kLevel0, d.prim[p].low);
    } else {
      q = MakeState(kLevelX, d.prim[p].high);
      qb = MakeState(kLevelX, d.prim[p].low);
    }
    const int trailer = TrailerIndex(d, p);
    // The outputs are the last two pins before the trailer: QB, then Q.
    const int qNode = d.pinList[trailer - 1], qbNode = d.pinList[trailer - 2];
    for (auto [n, v] : {std::pair{qNode, q}, std::pair{qbNode, qb}}) {
      if (n < 1 || n > d.nodeCount) continue;
      // Present, previous and projected states are set alike, so the initial value does not look
      // like an edge to the rules that compare them.
      d.states[n] = d.previousStates[n] = d.projectedStates[n] = static_cast<std::int16_t>(v);
      ForceOutputValues(p, n, v);
    }
  }
}

}  // namespace qv
