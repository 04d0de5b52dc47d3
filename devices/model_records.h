#pragma once
// The records of model statements and resolved models: ModelEntry (one .MODEL statement
// of a circuit, text only), ModelInstance (the parsed values devices read) and the LOT/DEV
// tolerances of a parameter.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct ModelInstance;

// Where a statement came from: kind 1 (a part or text page of the circuit), 2 (a text file),
// 3 (a binary model library) or 4 (like 1); the scope it belongs to; two position words
// (page or line) for the error display.
struct ModelSourceLocation {
  int kind = 1;
  int scope = 1;
  int position[2] = {0, 0};
};

struct ModelEntry {
  std::string name;            // upper case
  int type = -1;               // base type from the keyword (NMOS/PMOS stay 3 and 16)
  int subType = -1;            // for 3 and 16: the row chosen by LEVEL
  std::string parameterText;   // everything after the keyword, list brackets and commas blanked
  std::string exportText;      // filled by the SPICE text export for its own use
  std::string sourceFile;      // empty for the circuit's own pages
  ModelSourceLocation source;
  std::string akoName;         // empty when none
  std::int16_t visiting = 0;   // set while the entry is being resolved
  std::int16_t akoRow = -1;
  ModelInstance* akoInstance = nullptr;
  std::int16_t exportMark = 0;
  std::string memo;            // memo of a binary library model
  int swSpelling = 0;          // keyword written "SW"
  int fromIncludeFile = 0;
  int used = 0;                // an instance has been parsed from the entry
  // Binning data of BSIM3 and BSIM4 entries, filled on first need by ReadBinLimits.
  int binLimitsRead = 0;
  int binLimitsPresent = 0;
  int level = 0;
  double lmin = 0, lmax = 0, wmin = 0, wmax = 0;
};

// Distribution codes of a tolerance.
enum ToleranceDistribution : std::uint8_t {
  kDistributionGlobal = 0,
  kDistributionGauss = 1,
  kDistributionUniform = 2,
  kDistributionWorstCase = 3,
};

struct ToleranceSpec {
  double lot = 0.0;           // 0 when none
  double dev = -1.0;          // -1 when none
  std::uint8_t lotGroup = 255;
  std::uint8_t devGroup = 255;
  std::uint8_t lotDistribution = 0;
  std::uint8_t devDistribution = 0;
};

// A value array of a model type. Real parameters are doubles; a state-character parameter
// holds its character code (0 for the empty character); a text parameter keeps its text in
// `texts` at the same index (sized only for types that have text parameters), its double
// slot staying 0.
struct ModelValues {
  std::vector<double> values;
  std::vector<std::string> texts;
};

struct ModelInstance {
  int tag = 0;                               // the model type plus 100
  std::optional<std::string> scopedName;     // none for a default instance
  int row = -1;                              // model-table row, -1 for a default instance
  ModelInstance* sourceInstance = nullptr;   // for a private copy, the shared instance
  std::shared_ptr<ModelValues> nominal;      // named count; shared with private copies
  ModelValues run;                           // named count, taken before each run
  ModelValues working;                       // slot count, read by devices
  int hasTolerances = 0;
  std::shared_ptr<std::vector<ToleranceSpec>> tolerances;  // analog types; shared with copies
  bool textMode = false;                     // parameter texts wanted
  std::vector<std::string> parameterTexts;   // text mode: raw value text of each parameter
  int type = -1;                             // resolved type (MOSFET: the sub-type row)
  std::vector<std::uint8_t> given;           // slot count, 1 for each given parameter

  // Unit conversions of a model update happen once: the first update keeps the values in
  // user units here and every later update starts again from them (see model_update.h).
  // Private copies whose user-unit values are the same share one block (a large circuit
  // has thousands of copies of a few models); a change to one copy's value gives it a
  // block of its own first (SetModelWorkingValue).
  bool prepared = false;
  std::shared_ptr<std::vector<double>> userValues;
};

// Changes a working value, also in the kept user-unit values of a prepared instance, so
// that the change survives the restore at the start of the next model update (stepping,
// the DC sweep of a model parameter, the opamp set-up writing its macro model's models).
inline void SetModelWorkingValue(ModelInstance& instance, int index, double value) {
  if (index < 0 || static_cast<std::size_t>(index) >= instance.working.values.size()) return;
  instance.working.values[static_cast<std::size_t>(index)] = value;
  std::shared_ptr<std::vector<double>>& kept = instance.userValues;
  if (!instance.prepared || !kept || static_cast<std::size_t>(index) >= kept->size()) return;
  if ((*kept)[static_cast<std::size_t>(index)] == value) return;
  if (kept.use_count() > 1) kept = std::make_shared<std::vector<double>>(*kept);
  (*kept)[static_cast<std::size_t>(index)] = value;
}

// One entry of the compile's model warning list, printed with the numeric output.
enum ModelWarningKind : int {
  kWarningUnknownParameter = 1,     // "Warning unknown parameter %s in model %s."
  kWarningDuplicatedParameter = 2,  // "Warning duplicated parameter %s in model %s."
  kWarningUnknownOption = 4,
  kWarningLimitLow = 5,
  kWarningLimitHigh = 6,
};

struct ModelWarning {
  std::string text;     // here the parameter name
  int row = -1;         // model-table row
  int kind = 0;
  int parameterIndex = -1;
  double value = 0.0;
};

}  // namespace qv
