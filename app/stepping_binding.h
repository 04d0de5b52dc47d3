#pragma once
// Stepping entries bound to a compiled circuit: a part's value (or a source's form
// parameter), a parameter of one part's model, a parameter of a named model (with the
// models that name it as their AKO base and do not give the parameter themselves), a
// symbolic define, or the temperature. The targets read and write those values for the
// stepping cases (sweep/stepping_cases.h); a define is applied by compiling the circuit
// again. The optimizer and the sensitivity analysis bind entries of their own the same way.
#include <string>

#include "core/message_id.h"
#include "sweep/stepping_cases.h"

namespace qv {

struct ModelDocument;
struct CircuitElement;
struct ExpansionCircuit;

inline constexpr MessageId kMsgNoSteppedModel = 24408;       // "Can't find a model named '%s'."
inline constexpr MessageId kMsgNoSteppedComponent = 24409;   // "Can't find a component named '%s'."
inline constexpr MessageId kMsgNoSteppedDefine = 24410;      // "Can't find a define named '%s'."
inline constexpr MessageId kMsgNoSteppedParameter = 24411;   // "Can't find a model parameter named '%s'."
inline constexpr MessageId kMsgCannotStepParameter = 24412;  // "Can't step parameter."
inline constexpr MessageId kMsgSpiceStepping = 24413;        // "Error in SPICE stepping."

// The double a part's value lives in: a passive value or a SPICE source's DC level; null
// when an expression drives the value or the part has none.
double* PartMainValue(const CircuitElement* part);

// "TYPE NAME" of a Model entry split at its first blank (the name trimmed); false when
// there is no name.
bool SplitModelName(const std::string& text, std::string& keyword, std::string& name);

// What binding needs of the circuit.
struct SteppingCircuit {
  ModelDocument* models = nullptr;
  ExpansionCircuit* expansion = nullptr;
  double* temperature = nullptr;  // the stepped temperature of a Temperature entry
  bool acAnalysis = false;        // the AC rows of a source are offered
};

// Finds the entry's target in the circuit, leaving its case state alone (after a new
// compile the entry goes on where it was). 0, or the message (with `text` its argument).
MessageId ResolveSteppingTarget(SteppingEntry& entry, const SteppingCircuit& circuit, std::string& text);

// Binds the entry: run fields reset, target resolved, values and case count evaluated.
// A disabled entry stays unbound and binds without error. Failures are reported with the
// entry's name when `report` is set.
MessageId BindSteppingEntry(SteppingEntry& entry, const SteppingCircuit& circuit, bool report);

// Whether changing a model parameter from one value to the other takes a new compile:
// parameters that are no plain numbers always; LEVEL and the switched series resistances
// (exactly one of the two values zero) by model type. Monte Carlo asks with strict set.
bool ParameterChangeNeedsRegeneration(int modelType, int parameterIndex, bool strict, double from, double to);

// The targets of bound entries in the compiled circuit.
class CircuitSteppingTargets final : public SteppingTargets {
 public:
  explicit CircuitSteppingTargets(const SteppingCircuit& circuit) : circuit_(circuit) {}
  void Rebind(const SteppingCircuit& circuit) { circuit_ = circuit; }
  MessageId Read(SteppingEntry& entry, double& value) override;
  MessageId Write(SteppingEntry& entry, double value, bool check) override;
  void RestoreRecords(SteppingEntry& entry) override;
  bool NeedsRegeneration(SteppingEntry& entry, double from, double to) override;

 private:
  SteppingCircuit circuit_;
};

}  // namespace qv
