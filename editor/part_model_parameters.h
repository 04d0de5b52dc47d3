#pragma once
// The parameters of the model a part names, as the attribute dialog's parameter grid shows
// and edits them: read from the circuit's own .MODEL statement, else from the library that
// defines the model, else the model type's defaults; one text per parameter; and written
// back into the circuit as a .MODEL statement (a library model is first copied onto the
// circuit's "Models" page, so the library itself never changes).
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "devices/model_records.h"

namespace qv {

class CCirDoc;

// Asked before a typed LEVEL replaces a MOSFET's parameter set by another one.
inline constexpr MessageId kMsgLevelChangeLosesModel = 14064;

struct PartModelParameters {
  int type = -1;            // the type the values belong to (MOSFET: the row of its LEVEL)
  std::string name;         // as the part's model-name attribute gives it
  std::string sourceFile;   // the library file the model comes from; empty: the circuit
  std::string memo;         // the library model's memo, copied with it
  std::string akoBase;      // the circuit's own statement is "AKO:" this model; its values
                            // are the statement's own, the rest comes from the base in a run
  bool defined = false;     // a statement (or library model) defines the name
  ModelValues values;       // one value (text parameters: one text) per named parameter
  int lineForm = 0;         // see LineFormOf
  bool lineFormChanged = false;
};

// Transmission lines and switches are given in one of two forms, each with parameters of
// its own: 1 the ideal line (ZO TD F NL) or the smooth switch (its ON and OFF levels),
// 2 the lossy line (R L G C LEN) or the switch with hysteresis (threshold and
// hysteresis); 0 for other types. The form a model is in follows from the parameters it
// gives.
bool HasLineForms(int type);
int LineFormOf(const PartModelParameters& model);
// Whether a parameter is one the form uses (the on and off resistances of a switch are
// in both).
bool ParameterInLineForm(int type, int index, int form);
// A form chosen by the user: written on save, the other form's parameters left out.
void ChooseLineForm(PartModelParameters& model, int form);

// The model of the type and name as it stands now. Without a definition the values are
// the type's defaults. A type below 0 or above the .MODEL types, or a statement of the
// circuit's whose values are braced expressions, gives type -1 (no parameters).
PartModelParameters LoadPartModelParameters(CCirDoc& document, int modelType, const std::string& name);

// The bin of a binned MOSFET family (BSIM3 or BSIM4 models NAME.1, NAME.2 ... each giving
// LMIN, LMAX, WMIN and WMAX) whose size range holds the L and W the part's VALUE text
// gives, ends included; empty when the text lacks L or W or no bin holds them.
std::string BinnedModelName(CCirDoc& document, int modelType, const std::string& name, const std::string& valueText);

int ParameterCount(const PartModelParameters& model);
std::string ParameterName(const PartModelParameters& model, int index);
// The default of a parameter as a cell shows it ("undefined" when it has none).
std::string ParameterDefaultText(const PartModelParameters& model, int index);
// A value cell's text: a number with its scale suffix, "undefined" when not given, a
// state character, or a text parameter's text.
std::string ParameterCellText(const PartModelParameters& model, int index);

enum class CellStore {
  kUnchanged,    // the text gives the value already held
  kStored,
  kRefused,      // not a number, out of the parameter's range, or "undefined" with a default
  kLevelChange,  // a MOSFET LEVEL of another parameter set: ChangeModelLevel asks for it
};
// Stores an edited cell. A LEVEL that belongs to another MOSFET parameter set is not
// stored; the level it asks for goes to *level.
CellStore StoreParameterCellText(PartModelParameters& model, int index, std::string_view text, int* level = nullptr);
// The MOSFET parameter set of the level: every value its default, LEVEL the given one.
// False (nothing changed) when no set has that level.
bool ChangeModelLevel(PartModelParameters& model, int level);

// The .MODEL statement of the values: the parameters that differ from their defaults (and
// those always written), continuation lines beginning with "+ "; a model given as AKO of
// another keeps "AKO:base".
std::string PartModelStatement(const PartModelParameters& model);

// Writes the statement into the circuit: over the circuit's own statement of the model
// where it stands, else (a library model, under "*** From file" and memo comment lines, or
// a new model) at the end of the "Models" page (the "Text" page, the first text page).
// Afterwards the model counts as the circuit's own. False when the circuit has no text page
// or the model has no name or type.
bool SavePartModelToCircuit(CCirDoc& document, PartModelParameters& model);

}  // namespace qv
