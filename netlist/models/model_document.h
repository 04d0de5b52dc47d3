#pragma once
// The model side of a circuit document: its model table (one entry per .MODEL statement),
// the per-type lists of resolved model instances, the circuit's definitions and scopes it
// expands values in, and the hooks through which the model code reaches services that are
// not built yet (subcircuit scopes, model libraries, stepping and Monte Carlo, the limits
// check). A hook left empty takes the plain default noted beside it.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"

namespace qv {

struct ExpansionCircuit;
struct ModelDocument;

struct ModelHooks {
  // Parent of a macro or subcircuit scope (2 and up). Default: 1, the circuit.
  std::function<int(int scope)> parentScope;
  // Loads a library model of the type and name into the table; returns its row or -1 and
  // sets the out flag when the library search itself failed. Default: -1.
  std::function<int(ModelDocument& doc, int type, std::string_view name, int* outFlag)>
      findLibraryDefinition;
  // The binned form: a library entry NAME.n whose bin limits hold W and L. Default: -1.
  std::function<int(ModelDocument& doc, int type, std::string_view name, double w, double l)>
      findBinnedLibraryDefinition;
  // Marks the current analysis document as depending on run-time values.
  std::function<void(ModelDocument& doc)> markRunTimeDependent;
  // Stepping row, Monte Carlo values and analysis sweep applied to a returned instance.
  std::function<void(ModelDocument& doc, ModelInstance& instance, int steppingRow)> applyStepping;
  std::function<void(ModelDocument& doc, ModelInstance& instance)> applyMonteCarlo;
  std::function<void(ModelDocument& doc, ModelInstance& instance)> applySweep;
  // The model parameter limits check (adds warnings for values outside the limits files).
  std::function<void(ModelDocument& doc, ModelInstance& instance)> checkModelLimits;
};

struct ModelDocument {
  std::vector<ModelEntry> modelTable;
  // One list per model type 0 to 43; instances keep their addresses for the whole compile.
  std::array<std::vector<std::unique_ptr<ModelInstance>>, kModelStatementTypes> instanceLists;
  int privateModels = 0;         // the circuit's private-model flag
  bool keepResistances = false;  // resistances stay resistances during a model update
  // The circuit's definitions and scopes: .PARAM and .DEFINE values in braces expand in
  // parameter values and model names, model names are made unique per scope. Null: none.
  ExpansionCircuit* expansion = nullptr;
  ModelHooks hooks;

  // Empties the model table and every instance list (the compiled data is rebuilt).
  void ClearModels();
};

// Compile-wide state of the model code: the options are the .OPTIONS values the model code
// reads. The compiler's flags it also reads live with their owners: g_keepStatementCase and
// g_translationMode in the compile state (Compile()), g_analysisKind in CurrentAnalysis().
struct ModelState {
  bool analysisSetup = false;        // an analysis is being set up (instances get stepping)
  bool sensitivityDialogOpen = false;
  int sensitivitySteppingRow = 0;
  int steppingRowCount = 20;
  int optionPrivateAnalog = 1;       // PRIVATEANALOG
  int optionPrivateDigital = 0;      // PRIVATEDIGITAL
  int optionWidth = 80;              // WIDTH
  double optionRmin = 1e-6;          // RMIN
  double optionTnom = 27.0;          // TNOM, degrees Celsius
  bool runErrorFlag = false;         // a model preparation reported a fault for this run
  std::vector<ModelWarning> g_modelWarnings;  // ModelWarningList
};

ModelState& Models();
void ResetModelState();

// A value text (or model name) with the circuit's definitions expanded in the scope, braced
// expressions in parentheses; the text itself when the document has no definitions.
MessageId ExpandModelText(const ModelDocument& doc, std::string_view text, int scope, std::string* out);

// The model name made unique by its scope ("X1.RM" inside subcircuit X1).
std::string ScopedModelName(const ModelDocument& doc, const ModelEntry& entry);

// Appends a warning to the compile's model warning list; 15055 when memory runs out.
MessageId AddModelWarning(int kind, std::string_view text, int row, int parameterIndex = -1,
                          double value = 0.0);

}  // namespace qv
