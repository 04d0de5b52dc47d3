/*
 * Keeps the Stepping dialog's rules apart from its windows. Flags are split into a method and a
 * type for display and rebuilt from them. Each method has its own remembered texts in the entry,
 * so switching methods can bring back what was typed there. Load copies a kind's user entries out
 * of the table, the helpers edit that copy, and Store writes it back; only texts and flags travel,
 * never the run fields.
 */
#include "sweep/stepping_dialog_pages.h"

#include <cstdio>

#include "core/number_eval.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// Six significant digits, so a default text can be rounder than its nominal value: 1234567 becomes
// "1.23457e+06".
std::string G(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// With several method bits set, Linear wins over Log; no method bit at all counts as List.
StepMethod MethodOfFlags(std::uint32_t flags) {
  if (flags & kStepLinear) return StepMethod::Linear;
  if (flags & kStepLog) return StepMethod::Log;
  return StepMethod::List;
}

StepType TypeOfFlags(std::uint32_t flags, bool hasDefines) {
  if (flags & kStepComponent) return StepType::Component;
  if (flags & kStepModel) return StepType::Model;
  if (flags & kStepVariable) return StepType::Temperature;
  return hasDefines ? StepType::Symbolic : StepType::Component;
}

// Builds the word from nothing, so bits of an earlier method or type can't linger beside the new
// ones.
std::uint32_t FlagsOf(StepMethod method, StepType type, bool stepIt) {
  std::uint32_t flags = method == StepMethod::Log ? kStepLog : method == StepMethod::Linear ? kStepLinear : kStepList;
  switch (type) {
    case StepType::Component: flags |= kStepComponent; break;
    case StepType::Model: flags |= kStepModel; break;
    case StepType::Temperature: flags |= kStepVariable; break;
    case StepType::Symbolic: flags |= kStepSymbolic; break;
  }
  return stepIt ? flags | kStepEnabled : flags;
}

std::array<std::string, kSteppingTextCount>& RememberedTexts(SteppingEntry& entry, StepMethod method) {
  switch (method) {
    case StepMethod::Log: return entry.logTexts;
    case StepMethod::Linear: return entry.linearTexts;
    case StepMethod::List: break;
  }
  return entry.listTexts;
}

void RememberMethodTexts(SteppingEntry& entry, StepMethod method) {
  auto& texts = RememberedTexts(entry, method);
  texts[0] = entry.name;
  texts[1] = entry.parameter;
  texts[2] = entry.fromText;
  texts[3] = entry.toText;
  texts[4] = entry.stepText;
}

// Name and parameter are remembered at 0 and 1 but not restored here: a change of method keeps the
// target now chosen.
void RestoreMethodTexts(SteppingEntry& entry, StepMethod method) {
  const auto& texts = RememberedTexts(entry, method);
  entry.fromText = texts[2];
  entry.toText = texts[3];
  entry.stepText = texts[4];
}

int IntegerParameterHigh(const std::string& keyword, const std::string& parameter) {
  const bool level = EqualNoCase(parameter, "LEVEL");
  if (EqualNoCase(keyword, "D")) return level ? 2 : 0;
  if (EqualNoCase(keyword, "OPA")) return level || EqualNoCase(parameter, "TYPE") ? 3 : 0;
  if (EqualNoCase(keyword, "NMOS") || EqualNoCase(keyword, "PMOS") || EqualNoCase(keyword, "GASFET"))
    return level ? 3 : 0;
  return 0;
}

// A nominal value of 10 gives Linear 5 to 20 by 3, Log 5 to 20 by 2, and the List "5,10,20".
// Integer parameters and parameters without a value replace all three texts, including any already
// typed; the other cases fill only the empty ones.
void FillDefaultTexts(SteppingEntry& e, StepMethod method, const SteppingNominal& nominal) {
  if (!e.fromText.empty() && !e.toText.empty() && !e.stepText.empty()) return;
  if (!nominal.bound) return;
  if (nominal.integerHigh > 0) {
    e.fromText = "1";
    e.toText = std::to_string(nominal.integerHigh);
    e.stepText = "1";
    return;
  }
  if (!nominal.given) {
    e.fromText.clear();
    e.toText.clear();
    e.stepText.clear();
    return;
  }
  const double v = nominal.value;
  if (method == StepMethod::List) {
    if (e.fromText.empty()) e.fromText = G(v * 0.5) + "," + G(v) + "," + G(v * 2);
    return;
  }
  if (e.fromText.empty()) e.fromText = G(v * 0.5);
  if (e.toText.empty()) e.toText = G(v * 2);
  if (e.stepText.empty()) {
    if (method == StepMethod::Log) {
      e.stepText = "2";
    } else {
      // The ends are read back from their texts because either may have been typed: with From "0"
      // and a default To of "20" the step becomes 4.
      const double from = EvaluateNumberTextOrZero(e.fromText.c_str());
      const double to = EvaluateNumberTextOrZero(e.toText.c_str());
      e.stepText = G((to - from) * 0.2);
    }
  }
}

std::string SteppingTabCaption(int index, const SteppingEntry& entry) {
  return std::to_string(index + 1) + ":" + SteppingEntryName(entry, true);
}

void SetAllStepIt(std::span<SteppingEntry> entries, bool on) {
  for (SteppingEntry& e : entries) {
    // Trimming works on a copy, so the entry's own name keeps its spaces; a name of spaces alone
    // counts as empty and is switched off.
    std::string name = e.name;
    if (on && !TrimSpace(name).empty()) e.flags |= kStepEnabled;
    else e.flags &= ~kStepEnabled;
  }
}

namespace {

void CopyTexts(const SteppingEntry& from, SteppingEntry& to) {
  to.name = from.name;
  to.parameter = from.parameter;
  to.fromText = from.fromText;
  to.toText = from.toText;
  to.stepText = from.stepText;
  to.logTexts = from.logTexts;
  to.linearTexts = from.linearTexts;
  to.listTexts = from.listTexts;
  to.flags = from.flags;
}

}  // namespace

SteppingDialogData LoadSteppingDialog(const SteppingTable& table, int kind) {
  SteppingDialogData data;
  if (kind < 0 || kind >= kSteppingKindCount) return data;
  const auto k = static_cast<std::size_t>(kind);
  // The bound is the dialog's array, one shorter than the table's, so the table's last entry is
  // neither read here nor overwritten by Store.
  for (std::size_t i = 0; i < data.entries.size(); ++i) CopyTexts(table.entries[k][i], data.entries[i]);
  data.simultaneous = table.simultaneous[k] != 0;
  return data;
}

bool StoreSteppingDialog(const SteppingDialogData& data, SteppingTable& table, int kind) {
  if (kind < 0 || kind >= kSteppingKindCount) return false;
  const auto k = static_cast<std::size_t>(kind);
  bool anyOn = false;
  for (std::size_t i = 0; i < data.entries.size(); ++i) {
    // Entries that are switched off are copied too, so their texts survive closing the dialog.
    CopyTexts(data.entries[i], table.entries[k][i]);
    anyOn = anyOn || data.entries[i].InUse();
  }
  table.simultaneous[k] = data.simultaneous ? 1 : 0;
  return anyOn;
}

}  // namespace qv
