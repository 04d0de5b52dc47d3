/*
 * Holds the lookups and shared state behind the optimizer's set-up: growing rows on demand,
 * translating type and method words both ways, and the one program-wide settings object. The
 * settings live as texts with cached numbers, so RecomputeOptimizerSettings has to follow a change
 * of the texts.
 */
#include "sweep/optimizer_block.h"

#include <algorithm>

#include "core/number_eval.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// Indexed by ThatType, so the order must match kThatMinimizes, kThatMaximizes and kThatEquates.
const char* const kThatNames[3] = {"Minimizes", "Maximizes", "Equates"};

// The index must not be negative. Growing may reallocate, so references from earlier calls can
// dangle.
template <typename Row>
Row& Grow(std::vector<Row>& rows, int index) {
  const std::size_t need = static_cast<std::size_t>(index) + 1;
  if (rows.size() < need) rows.resize(std::max<std::size_t>(need, kOptimizerMinRows));
  return rows[static_cast<std::size_t>(index)];
}

}  // namespace

bool FindRow::Takes() const {
  const std::size_t start = parameter.find_first_not_of(' ');
  // Leading spaces are ignored: "  *R1" is out, and so is a text of spaces alone.
  return start != std::string::npos && parameter[start] != '*';
}

FindRow& OptimizerBlock::GrowFind(int index) { return Grow(findRows, index); }
ThatRow& OptimizerBlock::GrowThat(int index) { return Grow(thatRows, index); }

const char* ThatTypeName(std::int32_t type) { return type >= 0 && type < 3 ? kThatNames[type] : nullptr; }

int ThatTypeFromName(std::string_view name) {
  for (int i = 0; i < 3; ++i)
    if (EqualNoCase(name, kThatNames[i])) return i;
  // None has no entry in the name table, so it is matched separately.
  return EqualNoCase(name, "None") ? kThatNone : -1;
}

const char* OptimizerMethodName(std::int32_t method) {
  if (method == kStandardPowell) return "Standard_Powell";
  if (method == kSteppingPowell) return "Stepping_Powell";
  return nullptr;
}

std::int32_t OptimizerMethodFromName(std::string_view name) {
  if (EqualNoCase(name, "Stepping_Powell")) return kSteppingPowell;
  if (EqualNoCase(name, "Standard_Powell")) return kStandardPowell;
  return 0;
}

OptimizerSettings& OptimizerSettingsState() {
  static OptimizerSettings settings;
  return settings;
}

void ResetOptimizerSettings() { OptimizerSettingsState() = OptimizerSettings(); }

namespace {
// Registers the reset during static initialisation, before main uses the settings.
const bool g_registered = RegisterStateReset(&ResetOptimizerSettings);
}

void RecomputeOptimizerSettings() {
  OptimizerSettings& s = OptimizerSettingsState();
  s.tolerance = EvaluateNumberTextOrZero(s.tolText.c_str());
  s.percentTolerance = EvaluateNumberTextOrZero(s.percentTolText.c_str());
  s.rangeFactor = EvaluateNumberTextOrZero(s.rangeFactorText.c_str());
}

}  // namespace qv
