/*
 * Tests a Monte Carlo condition at the end of each branch and, when it is nonzero, lists the
 * models whose values moved away from nominal in the numeric output. Begin supplies the text; the
 * first CheckBranch compiles it and later ones reuse the compiled expression, pointing it at the
 * newest branch. The report walks the model instances, rebuilds each varied one's statement from
 * its working values, and searches the device lists for the parts that use it.
 */
#include "app/monte_carlo_report_when.h"

#include <vector>

#include "analysis/numeric_output.h"
#include "core/report_message.h"
#include "devices/device_list.h"
#include "devices/passive_records.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_parameter_text.h"
#include "plot/g2d_doc.h"
#include "plot/plot_compile_context.h"

namespace qv {
namespace {

// The comparison is exact, so a draw that lands on the nominal value does not count as varied. The
// pointer tests also cover what the report dereferences later: nominal and scopedName.
bool Varied(const ModelInstance& m) {
  if (!m.hasTolerances || !m.tolerances || !m.nominal || !m.scopedName) return false;
  const std::size_t named = std::min(m.nominal->values.size(), m.working.values.size());
  for (std::size_t k = 0; k < named && k < m.tolerances->size(); ++k)
    if ((*m.tolerances)[k].lot != 0.0 || (*m.tolerances)[k].dev >= 0.0)
      if (m.working.values[k] != m.nominal->values[k]) return true;
  return false;
}

// The parts that use the model, and a value line for each resistor, capacitor and
// inductor among them.
void PartsOf(const ModelInstance& m, std::string& names, std::string& values) {
  const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  auto add = [&](const DeviceInstance& d, const char* quantity, double value) {
    // Matches by address: only devices bound to this very instance count, not those of another
    // instance with the same name.
    if (d.model != &m || !d.part) return;
    const std::string name = GetScopedPartName(circuit, d.part);
    names += " " + name;
    if (quantity) {
      char text[64];
      // %g keeps six significant digits, so 1234567 is written as 1.23457e+06.
      std::snprintf(text, sizeof text, "%g", value);
      values += name + " " + quantity + "=" + text + "\n";
    }
  };
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) add(r->header, "Resistance", r->v.workingValue);
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) add(c->header, "Capacitance", c->v.workingValue);
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) add(l->header, "Inductance", l->v.workingValue);
  for (int kind = 0; kind < kDeviceKindCount; ++kind) {
    const auto k = static_cast<DeviceKind>(kind);
    // These three were added above with their values; a second pass would list their names twice.
    if (k == DeviceKind::Resistor || k == DeviceKind::Capacitor || k == DeviceKind::Inductor) continue;
    for (DeviceInstance* d = DeviceListTable[kind]->head; d; d = d->next) add(*d, nullptr, 0.0);
  }
}

}  // namespace

void ReportWhenCondition::Begin(const std::string& text) {
  Clear();
  text_ = text;
}

void ReportWhenCondition::Clear() {
  if (compiled_) FreeExpression(expression_);
  compiled_ = false;
  text_.clear();
}

MessageId ReportWhenCondition::CheckBranch(CG2DDoc& doc) {
  if (text_.empty() || !doc.models) return kMsgOk;
  if (!compiled_) {
    // Normalizing works on a copy, so messages and the report show the condition as it was given.
    std::string normalized = text_;
    UpperCaseWithoutBlanks(normalized);
    NormalizeExpressionText(normalized);
    // A plot expression at the branch's last point, or a performance function measuring a
    // plotted curve over the whole branch, as the optimizer's functions do.
    CompileContext context;
    InitPlotCompileContext(context, normalized, &expression_, doc.analysisKind);
    context.contexts |= kPerformanceContext;
    context.owner = &doc;
    context.acMode = doc.analysisKind == kLimitsAc ? 1 : 0;
    if (MessageId r = CompileExpression(context)) {
      if (r != kMsgAlreadyReported) ReportMessage("BE", "Report When", r, text_.c_str());
      // Dropping the text makes later branches return at the first test, so a bad condition is
      // reported once and not at every branch end.
      text_.clear();
      return kMsgAlreadyReported;
    }
    compiled_ = true;
  }
  double value[2] = {0.0, 0.0};
  // Branches count from zero: after the fifth, runNumber is 4. It is set on every call because the
  // compiled expression is kept between branches.
  expression_.run.runNumber = doc.BranchCount() - 1;  // the branch just finished
  // A condition that cannot be evaluated counts as not met.
  if (EvaluateExpression(expression_, value, nullptr) || value[0] == 0.0) return kMsgOk;
  WriteMonteCarloFailureReport(text_, *doc.models);
  return kMsgOk;
}

void WriteMonteCarloFailureReport(const std::string& condition, const ModelDocument& models) {
  if (!NumericOutputOpen()) return;
  KeyedFile& file = NumericOutputFile();
  bool first = true;
  for (const auto& list : models.instanceLists) {
    for (const auto& instance : list) {
      if (!instance || !Varied(*instance)) continue;
      const int named = static_cast<int>(instance->nominal->values.size());
      std::string statement =
          WriteModelStatement(instance->type, 0, instance->working, named, *instance->scopedName, &instance->given, nullptr);
      // Without "=" the statement carries no parameter value to show; skipping it here also keeps
      // it from triggering the heading.
      if (statement.find('=') == std::string::npos) continue;
      for (std::size_t at; (at = statement.find('\r')) != std::string::npos;) statement.erase(at, 1);
      // The heading waits for the first model that is really listed, so nothing is written when
      // none qualifies.
      if (first) file.Printf("%s occurred for the following parameters:\n", condition.c_str());
      first = false;
      std::string names, values;
      PartsOf(*instance, names, values);
      file.Printf("model for:%s\n%s\n%s", names.c_str(), statement.c_str(), values.c_str());
    }
  }
}

}  // namespace qv
