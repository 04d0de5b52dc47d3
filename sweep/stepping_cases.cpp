/*
 * Turns stepping entries from text into value sequences and drives them through their cases.
 * EvaluateSteppingValues fills From, To, step and count, and ValidateSteppingCounts checks the
 * entries together. InitStepping then saves the target values and writes the first ones,
 * AdvanceStepping is called before each case including the first, and RestoreStepping puts the
 * saved values back. Symbolic entries go through the same counting but never write to a target;
 * they keep a current value and list index instead.
 */
#include "sweep/stepping_cases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/number_eval.h"
#include "core/text_utils.h"
#include "sweep/stepping_range.h"

namespace qv {
namespace {

// Counting stops one above the limit, which is enough for ValidateSteppingCounts to see that it
// was exceeded.
constexpr int kCountCap = kMaxSteppingCases + 1;
constexpr double kEndTolerance = 1e-6;
// Keeps the relative comparison from dividing by zero when both values are 0.
constexpr double kSmallestMagnitude = 1e-50;

bool IsLog(const SteppingEntry& e) { return (e.method & kStepLog) != 0; }
bool IsList(const SteppingEntry& e) { return (e.method & kStepList) != 0; }
bool IsSymbolic(const SteppingEntry& e) { return (e.flags & kStepSymbolic) != 0; }

// The step passed To, or came within the relative end tolerance of it.
bool AtOrPastEnd(double a, double to, bool passed) {
  if (passed) return true;
  const double d = std::max({std::fabs(a), std::fabs(to), kSmallestMagnitude});
  return std::fabs(a - to) / d < kEndTolerance;
}

double TextValue(const std::string& text) { return EvaluateNumberTextOrZero(text.c_str()); }

// The next value of an entry (step flag set) clamped at To, or its present one.
void ComputeNext(SteppingEntry& e) {
  if (IsList(e)) {
    // caseIndex is raised after the advance, so at this point it is already the zero-based index
    // of the next item.
    const int index = std::clamp(e.caseIndex, 0, std::max(e.listCount - 1, 0));
    e.nextListIndex = index;
    e.nextValue = IsSymbolic(e) ? TextValue(e.listItemTexts[static_cast<std::size_t>(index)])
                                : e.listValues[static_cast<std::size_t>(index)];
  } else if (IsLog(e)) {
    e.nextValue *= e.step;
    if (e.step > 1.0 ? std::fabs(e.nextValue) > std::fabs(e.to) : std::fabs(e.nextValue) < std::fabs(e.to))
      e.nextValue = e.to;
  } else {
    e.nextValue += e.step;
    // The last step is shortened to end on To: 0 to 10 by 3 gives 0, 3, 6, 9, 10, the five cases
    // that CountLinearSteps counts.
    if (e.step > 0.0 ? e.nextValue > e.to : e.nextValue < e.to) e.nextValue = e.to;
  }
}

// Puts an entry on its first value. The target is read before it is written, because savedValue is
// what Restore later puts back.
MessageId Start(SteppingEntry& e, SteppingTargets& targets) {
  if (IsSymbolic(e)) {
    e.currentListIndex = e.nextListIndex = 0;
    // EvaluateSteppingValues leaves From at 0 for a symbolic list, so the first item is evaluated
    // here.
    if (IsList(e) && !e.listItemTexts.empty()) e.from = TextValue(e.listItemTexts.front());
  } else if (MessageId r = targets.Read(e, e.savedValue)) {
    return r;
  }
  e.currentValue = e.nextValue = e.from;
  if (!IsSymbolic(e)) {
    if (MessageId r = targets.Write(e, e.from, true)) return r;
    if (targets.NeedsRegeneration(e, e.savedValue, e.from)) e.regenerateOnce = 1;
  }
  return kMsgOk;
}

MessageId Advance(SteppingEntry& e, bool step, SteppingTargets& targets) {
  // InitStepping has already set the first value; the flag makes the first advance keep it instead
  // of moving to the second.
  if (e.skipNextAdvance) e.skipNextAdvance = 0;
  else if (step) ComputeNext(e);
  if (!IsSymbolic(e)) {
    if (MessageId r = targets.Write(e, e.nextValue, true)) return r;
    // Compared before currentValue is overwritten, since the check needs both the old and the new
    // value.
    if (targets.NeedsRegeneration(e, e.currentValue, e.nextValue)) e.regenerateOnce = 1;
  }
  e.currentValue = e.nextValue;
  e.currentListIndex = e.nextListIndex;
  return kMsgOk;
}

// Needs an earlier Start to have filled savedValue. The result of the write is not looked at, so
// the records are restored as well in any case.
void Restore(SteppingEntry& e, SteppingTargets& targets) {
  if (IsSymbolic(e)) return;
  targets.Write(e, e.savedValue, false);
  targets.RestoreRecords(e);
}

// Splits a list text at commas outside parentheses; items trimmed, empty ones dropped.
std::vector<std::string> ListItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  int depth = 0;
  auto flush = [&]() {
    TrimSpace(item);
    if (!item.empty()) items.push_back(item);
    item.clear();
  };
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    // Commas inside parentheses belong to the item: "1,max(2,3),4" gives three items.
    if (c == ',' && depth == 0) flush();
    else item += c;
  }
  flush();
  return items;
}

}  // namespace

// Turns the step towards To and limits it to the whole span. Linear 10 to 0 by 3 gives -3, and 0
// to 5 by 20 gives 5. Logarithmic 100 to 1 by 10 gives 0.1, and 1 to 5 by 10 gives 5.
double NormalizeStep(bool log, double from, double to, double step) {
  if (!log) {
    const double size = std::min(std::fabs(step), std::fabs(to - from));
    return to - from > 0.0 ? size : -size;
  }
  // A log step that is zero or negative is passed back unchanged for CheckLogStep to judge.
  if (step <= 0.0) return step;
  const double a = std::fabs(step);
  if (std::fabs(from) > std::fabs(to)) {
    double factor = a <= 1.0 ? a : 1.0 / a;
    // A From of 0 has no ratio to To, so the limit is left out.
    if (from != 0.0 && factor < to / from) factor = to / from;
    return factor;
  }
  if (std::fabs(from) < std::fabs(to)) {
    double factor = a >= 1.0 ? a : 1.0 / a;
    if (from != 0.0 && factor > to / from) factor = to / from;
    return factor;
  }
  return a;
}

namespace {

// Cases from From until a value passes To or comes within the end tolerance of it.
template <typename Passed, typename Next>
int CountCases(double from, double to, Passed passed, Next next) {
  double a = from;
  int n = 0;
  while (n < kCountCap) {
    ++n;
    // The value that reaches or passes To is counted too, as ComputeNext clamps it to To. The
    // tolerance matters for sums such as 0 to 1 by 0.1, where ten additions fall just short of 1:
    // the count is 11, not 12.
    if (AtOrPastEnd(a, to, passed(a))) break;
    a = next(a);
  }
  return n;
}

}  // namespace

int CountLinearSteps(double from, double to, double step) {
  return CountCases(
      from, to, [&](double a) { return step > 0.0 ? a > to : a < to; }, [&](double a) { return a + step; });
}

int CountLogSteps(double from, double to, double factor) {
  return CountCases(
      from, to, [&](double a) { return factor > 1.0 ? std::fabs(a) > std::fabs(to) : std::fabs(a) < std::fabs(to); },
      [&](double a) { return a * factor; });
}

MessageId CheckLogStep(double from, double to, double step) { return CheckLogStepping(from, to, step); }

MessageId ParseSteppingList(SteppingEntry& entry) {
  // The loop below appends and counts up, so it relies on this call to empty the list. The items
  // come from the From text.
  FreeSteppingList(entry);
  for (const std::string& item : ListItems(entry.fromText)) {
    if (IsSymbolic(entry)) {
      // Symbolic items stay as texts and are evaluated when their case comes up, so a bad one is
      // not reported here.
      entry.listItemTexts.push_back(item);
    } else {
      MessageId error = kMsgOk;
      const double value = EvaluateNumberText(item.c_str(), &error);
      if (error) return error;
      entry.listValues.push_back(value);
    }
    ++entry.listCount;
  }
  return entry.listCount == 0 ? kMsgMissingListValues : kMsgOk;
}

MessageId EvaluateSteppingValues(SteppingEntry& entry) {
  // Has to come first: IsList and IsLog read method, not flags.
  entry.method = entry.flags & kStepMethodBits;
  if (IsList(entry)) {
    if (MessageId r = ParseSteppingList(entry)) return r;
    // front and back are valid here because an empty list has already returned an error.
    entry.from = IsSymbolic(entry) ? 0.0 : entry.listValues.front();
    entry.to = IsSymbolic(entry) ? 0.0 : entry.listValues.back();
    entry.caseCount = entry.listCount;
    return kMsgOk;
  }
  MessageId error = kMsgOk;
  entry.from = EvaluateNumberText(entry.fromText.c_str(), &error);
  if (error || entry.fromText.empty()) return kMsgIllegalFromValue;
  entry.to = EvaluateNumberText(entry.toText.c_str(), &error);
  if (error || entry.toText.empty()) return kMsgIllegalToValue;
  const double step = EvaluateNumberText(entry.stepText.c_str(), &error);
  if (error || entry.stepText.empty()) return kMsgIllegalStepValue;
  const bool log = IsLog(entry);
  // The ends are judged before the step is turned towards To (the turn would hide them).
  if (log)
    if (MessageId r = CheckLogStep(entry.from, entry.to, step)) return r;
  entry.step = NormalizeStep(log, entry.from, entry.to, step);
  if (log) {
    // Checked again because normalising may have inverted or limited the factor.
    if (MessageId r = CheckLogStep(entry.from, entry.to, entry.step)) return r;
    entry.caseCount = CountLogSteps(entry.from, entry.to, entry.step);
  } else {
    // A zero step is accepted when From equals To, which makes a single case.
    if (entry.step == 0.0 && entry.from != entry.to) return kMsgIllegalStepValue;
    entry.caseCount = entry.step == 0.0 ? 1 : CountLinearSteps(entry.from, entry.to, entry.step);
  }
  return kMsgOk;
}

// Reports the first problem found, in this order: too many cases in one entry, a target stepped
// twice, then unequal counts or too many branches. Unbound entries are ignored, and with none
// bound the case count is 1.
SteppingValidation ValidateSteppingCounts(std::span<SteppingEntry> entries, bool simultaneous) {
  SteppingValidation v;
  long long product = 1;
  int last = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SteppingEntry& e = entries[i];
    if (!e.bound) continue;
    v.active = true;
    if (e.caseCount > kMaxSteppingCases) {
      v.error = kMsgSteppingCaseLimit;
      v.failedEntry = static_cast<int>(i);
      v.text = SteppingEntryName(e, false);
      return v;
    }
    // Held at one above the limit after each factor, so the product cannot overflow however many
    // entries follow, and the later comparison still sees the excess.
    product = std::min<long long>(product * std::max(e.caseCount, 1), kMaxSteppingBranches + 1LL);
    last = e.caseCount;
  }
  // The same target stepped by two entries.
  constexpr std::uint32_t kTypeBits = kStepModel | kStepComponent | kStepSymbolic;
  // Pairs count as the same target when their type bits, model type and full name, ignoring case,
  // agree. The later entry is the one reported.
  for (std::size_t j = 0; j < entries.size(); ++j) {
    for (std::size_t k = j + 1; k < entries.size(); ++k) {
      const SteppingEntry &a = entries[j], &b = entries[k];
      if (!a.bound || !b.bound || (a.flags & kTypeBits) != (b.flags & kTypeBits) ||
          a.modelTypeFromName != b.modelTypeFromName)
        continue;
      if (EqualNoCase(SteppingEntryName(a, true), SteppingEntryName(b, true))) {
        v.error = kMsgSteppedTwice;
        v.failedEntry = static_cast<int>(k);
        v.text = SteppingEntryName(b, true);
        return v;
      }
    }
  }
  if (simultaneous) {
    int first = -1;
    std::string list;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const SteppingEntry& e = entries[i];
      if (!e.bound) continue;
      char line[64];
      std::snprintf(line, sizeof line, " steps=%d\n", e.caseCount);
      list += SteppingEntryName(e, false) + line;
      // Every count is compared with that of the last bound entry: counts 5, 4, 5 report the entry
      // at index 1. The text still lists all of them.
      if (e.caseCount != last && first < 0) first = static_cast<int>(i);
    }
    if (first >= 0) {
      v.error = kMsgSimultaneousCounts;
      v.failedEntry = first;
      v.text = list;
      return v;
    }
    v.caseCount = std::max(last, 1);
  } else {
    // Nested cases multiply: a product beyond the branch limit is refused, never wrapped.
    if (product > kMaxSteppingBranches) {
      v.error = kMsgSteppingBranchLimit;
      return v;
    }
    v.caseCount = static_cast<int>(std::max<long long>(product, 1));
  }
  return v;
}

// Leaves the entries just before the first case. In nested mode the last bound entry starts at
// index 0 and the others at 1, because the first AdvanceStepping moves the index of the last one
// alone.
MessageId InitStepping(std::span<SteppingEntry> entries, bool simultaneous, SteppingTargets& targets) {
  int highest = -1;
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
    SteppingEntry& e = entries[static_cast<std::size_t>(i)];
    e.caseIndex = 0;
    if (!e.bound) continue;
    if (MessageId r = Start(e, targets)) return r;
    e.skipNextAdvance = 1;
    if (highest < 0) highest = i;
    else if (!simultaneous) e.caseIndex = 1;
  }
  return kMsgOk;
}

// Works like an odometer with the last entry fastest: counts 2 and 3 give (1,1), (1,2), (1,3),
// (2,1), (2,2), (2,3). The end is not signalled, and a further call starts over, so the caller
// must count the cases. regenerate is set but never cleared here.
MessageId AdvanceStepping(std::span<SteppingEntry> entries, bool simultaneous, SteppingTargets& targets,
                          bool& regenerate) {
  bool done = false;
  MessageId r = kMsgOk;
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0 && !r; --i) {
    SteppingEntry& e = entries[static_cast<std::size_t>(i)];
    if (!e.bound) continue;
    if (e.caseIndex < e.caseCount && !done) {
      r = Advance(e, true, targets);
      ++e.caseIndex;
      // In nested mode one entry moves per call; the entries before it just write their present
      // value again.
      if (!simultaneous) done = true;
      if (e.regenerateEveryCase) regenerate = true;
    } else if (!simultaneous) {
      if (done) {
        r = Advance(e, false, targets);
      } else {
        // Restored before Start, which reads the target anew; otherwise the last stepped value
        // would be saved as the original. done stays false, so the carry goes on to the entry
        // before.
        Restore(e, targets);
        e.caseIndex = 1;
        r = Start(e, targets);
        if (e.regenerateEveryCase) regenerate = true;
      }
    }
    if (e.regenerateOnce) {
      // Cleared once passed on, so the request lasts for one case.
      e.regenerateOnce = 0;
      regenerate = true;
    }
  }
  return r;
}

void RestoreStepping(std::span<SteppingEntry> entries, SteppingTargets& targets) {
  for (SteppingEntry& e : entries)
    if (e.bound) Restore(e, targets);
}

// Writes the present case's values again without moving an index, so the sequence continues
// unchanged afterwards.
MessageId ReapplyStepping(std::span<SteppingEntry> entries, SteppingTargets& targets) {
  for (SteppingEntry& e : entries) {
    if (!e.bound) continue;
    if (IsSymbolic(e)) {
      e.currentListIndex = e.nextListIndex;
      continue;
    }
    if (MessageId r = targets.Write(e, e.nextValue, true)) return r;
  }
  return kMsgOk;
}

std::string SteppingValueText(const SteppingEntry& entry) {
  if (IsSymbolic(entry) && IsList(entry) && entry.currentListIndex >= 0 &&
      entry.currentListIndex < static_cast<int>(entry.listItemTexts.size()))
    return entry.listItemTexts[static_cast<std::size_t>(entry.currentListIndex)];
  char text[40];
  // %g keeps six significant digits: 1234567 reads 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", entry.currentValue);
  return text;
}

}  // namespace qv
