/*
 * Compiles the expression texts that builders left in device holders, after the devices exist.
 * CompileDeviceExpressions clears the results of the last compile, then goes through the passives,
 * the magnetic cores, the PWL sources and the inductor couplings, and finally the steps that other
 * modules added, stopping at the first error. CompilePartExpression does the work for one holder,
 * and CompileValueHolder on top of it folds a constant into a plain number. Expressions that are
 * not constant are also listed in g_compiledExpressions, which borrows them from their holders, so
 * a pointer must leave that list before its expression is freed.
 */
#include "netlist/builders/device_expressions.h"

#include <algorithm>

#include <new>
#include <string>
#include <vector>

#include "circuit/circuit_settings.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "expr/compiler.h"
#include "expr/normalize_text.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_scopes.h"
#include "models/device_release.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

constexpr int kAnalysisAc = 1;
constexpr std::uint32_t kAnalogValueClass = 0x800;

DeviceExpressionState g_flags;
std::vector<CompiledExpression*> g_compiledExpressions;
void ResetFlags() {
  g_flags = DeviceExpressionState{};
  ForgetCompiledDeviceExpressions();
}
const bool g_registered = RegisterStateReset(&ResetFlags);

// Built on first use, so a module may add its step during static initialization. ResetFlags leaves
// the steps in place, so they last across state resets.
std::vector<DeviceExpressionStep>& ExtraSteps() {
  static std::vector<DeviceExpressionStep> steps;
  return steps;
}

// The flag covers the whole kind: one changing resistor marks all resistors.
void Mark(DeviceKind kind) { g_flags.changesDuringRun[static_cast<int>(kind)] = 1; }

// Compiles a holder whose constant goes to value (the holder is then emptied, so the
// loads use the value); a holder that changes during a run marks its kind.
MessageId CompileValueHolder(const CircuitElement* part, DeviceExpression& holder, double& value, DeviceKind kind) {
  CompiledHolder result;
  if (MessageId e = CompilePartExpression(part, holder, result)) return e;
  // Without a text, the number the builder stored stays in force.
  if (!result.compiled) return kMsgOk;
  if (result.constant) {
    value = result.value;
    // The number has already been copied out, and constants are not put in g_compiledExpressions,
    // so the holder can be freed without touching that list.
    FreeDeviceExpression(holder);
  } else {
    Mark(kind);
  }
  return kMsgOk;
}

MessageId CompilePassive(const CircuitElement* part, PassiveValue& v, DeviceKind kind, bool ac) {
  if (v.valueRecord)
    if (MessageId e = CompileValueHolder(part, *v.valueRecord, v.value, kind)) return e;
  // Copied after the compile above, so a folded constant reaches all three fields. If the
  // expression stays, they start from the number the builder stored.
  v.workingValue = v.nominalValue = v.value;
  if (!ac || !v.HasFreq()) return kMsgOk;
  // The AC value replaces the value only while an AC analysis evaluates it: a constant
  // stays a one-token expression.
  CompiledHolder result;
  // Unlike the value, the result is not folded, so even a constant FREQ marks the kind as
  // changing.
  if (MessageId e = CompilePartExpression(part, *v.freqRecord, result)) return e;
  if (result.compiled) Mark(kind);
  return kMsgOk;
}

MessageId CompilePassiveKinds(bool ac) {
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor))
    if (MessageId e = CompilePassive(r->header.part, r->v, DeviceKind::Resistor, ac)) return e;
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor))
    if (MessageId e = CompilePassive(c->header.part, c->v, DeviceKind::Capacitor, ac)) return e;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor))
    if (MessageId e = CompilePassive(l->header.part, l->v, DeviceKind::Inductor, ac)) return e;
  return kMsgOk;
}

// The coupling expression of a core and the trigger of a PWL source stay in their holders even
// when constant, and do not mark their kind. PWL token values and the coupling factor k go through
// CompileValueHolder and can become plain numbers.
MessageId CompileCouplingKinds() {
  for (MagneticCore* k : Devices<MagneticCore>(DeviceKind::MagneticCore)) {
    CompiledHolder result;
    if (MessageId e = CompilePartExpression(k->header.part, k->couplingExpression, result)) return e;
  }
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (s->form != kFormPwl) continue;
    CompiledHolder result;
    if (MessageId e = CompilePartExpression(s->header.part, s->trigger, result)) return e;
    for (int i = 0; i < s->tokenCount; ++i)
      if (MessageId e = CompileValueHolder(s->header.part, s->tokens[i].valueExpression, s->tokens[i].value,
                                           DeviceKind::SpiceSource))
        return e;
  }
  for (InductorCoupling* c : Devices<InductorCoupling>(DeviceKind::InductorCoupling)) {
    const CircuitElement* part = c->header.part;
    // A coupling without a part of its own borrows that of its first inductor, which supplies the
    // scope for names and the place for error messages.
    if (!part && c->first) part = c->first->header.part;
    if (MessageId e = CompileValueHolder(part, c->kExpression, c->k, DeviceKind::InductorCoupling)) return e;
  }
  return kMsgOk;
}

}  // namespace

DeviceExpressionState& DeviceExpressionFlags() {
  (void)g_registered;
  return g_flags;
}

const std::vector<CompiledExpression*>& CompiledDeviceExpressions() { return g_compiledExpressions; }

// Swapping with an empty vector also gives the memory back, which clear() would not do.
void ForgetCompiledDeviceExpressions() { std::vector<CompiledExpression*>().swap(g_compiledExpressions); }

// Null steps are ignored. The search keeps the order of first addition, which is the order in
// which the steps run.
void AddDeviceExpressionStep(DeviceExpressionStep step) {
  std::vector<DeviceExpressionStep>& steps = ExtraSteps();
  if (step && std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

// Any earlier expression is dropped first, and the new one is attached only once it has compiled.
// After a failure the holder therefore keeps its text but has no expression.
MessageId CompilePartExpression(const CircuitElement* part, DeviceExpression& holder, CompiledHolder& out) {
  out = CompiledHolder{};
  if (!holder.text) return kMsgOk;
  if (holder.expression) {
    // Must come before the delete, or the list would keep a dangling pointer.
    std::erase(g_compiledExpressions, holder.expression);
    FreeExpression(*holder.expression);
    delete holder.expression;
    holder.expression = nullptr;
    holder.tokenCount = 0;
  }
  try {
    // Works on a copy, since normalizing changes the string; the holder's text stays ready for
    // another compile.
    std::string text = holder.text;
    NormalizeExpressionText(text);
    auto expression = std::make_unique<CompiledExpression>();
    InitExpression(*expression);
    const int kind = CurrentAnalysis().g_analysisKind;
    CompileContext context;
    // The analysis kind becomes a bit mask: kind 1 gives 2, and a negative kind falls back to bit
    // 0, giving 1.
    InitCompileContext(context, text, expression.get(), 1u << (kind >= 0 ? kind : 0), kAnalogValueClass);
    // Scope 1 serves devices that have no part.
    context.scope = part ? PartScope(*part) : 1;
    context.part = part;
    if (part) context.partName = GetScopedPartName(BuildExpansion(), part);
    if (MessageId e = CompileExpression(context)) {
      FreeExpression(*expression);
      if (e == kMsgOutOfMemory) {
        AbortOutOfMemory();
      } else if (e != kMsgAlreadyReported) {
        ReportMessage("NE", part, e);
      }
      return ReportPartMessage(false, part, e);
    }
    out.compiled = true;
    const std::vector<ExpressionToken>& tokens = expression->tokens;
    // A single token is not enough: it must also be a number, so one token that reads something
    // else stays an expression.
    out.constant = tokens.size() == 1 && tokens[0].opcode == kOpNumber;
    if (out.constant) out.value = tokens[0].number();
    // A constant changes nothing during a run (its holder usually becomes a plain value).
    if (!out.constant) g_compiledExpressions.push_back(expression.get());
    holder.tokenCount = static_cast<std::int32_t>(tokens.size());
    // Ownership passes to the holder last. If adding to the list runs out of memory, the
    // unique_ptr still owns the expression and the holder has not been changed.
    holder.expression = expression.release();
    return kMsgOk;
  } catch (const std::bad_alloc&) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
}

MessageId CheckPartExpression(const CircuitElement* part, const DeviceExpression& holder) {
  if (!holder.text) return kMsgOk;
  DeviceExpression copy{nullptr, 0, nullptr};
  if (MessageId r = AppendExpressionText(holder.text, copy)) return r;
  CompiledHolder result;
  const MessageId r = CompilePartExpression(part, copy, result);
  // A non-constant copy was listed by the compile, so it has to be taken out before the copy is
  // freed.
  if (copy.expression) std::erase(g_compiledExpressions, copy.expression);
  FreeDeviceExpression(copy);
  return r;
}

MessageId CompileDeviceExpressions(CompileDocument& document) {
  // Cleared first, so an early return below leaves passiveValuesStored false.
  g_flags = DeviceExpressionState{};
  g_compiledExpressions.clear();
  const bool ac = CurrentAnalysis().g_analysisKind == kAnalysisAc;
  if (MessageId e = CompilePassiveKinds(ac)) return e;
  if (MessageId e = CompileCouplingKinds()) return e;
  for (DeviceExpressionStep step : ExtraSteps())
    if (MessageId e = step(document)) return e;
  g_flags.passiveValuesStored = true;  // by CompilePassive; the steps leave them alone
  return kMsgOk;
}

}  // namespace qv
