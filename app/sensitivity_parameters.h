#pragma once
// The parameters of a sensitivity calculation, each a stepping entry: a part's value
// (component), a parameter of a model (the item is the model's type keyword and name,
// "NPN QN"), or a symbolic parameter. Binding finds the value and keeps its nominal; a
// new value is written with whatever depends on it brought up to date.
#include <vector>

#include "core/message_id.h"
#include "sweep/stepping_entry.h"

namespace qv {

struct ModelDocument;

// Stepping flags of a selected parameter: its type and 0x11 (log stepping, enabled).
inline constexpr std::uint32_t kSensitivityFlags = kStepLog | kStepEnabled;

// A selection entry for the item and parameter of the type (kStepComponent, kStepModel or
// kStepSymbolic).
SteppingEntry SensitivityEntry(const std::string& item, const std::string& parameter, std::uint32_t type);

// Binds the entry to its value in the compiled circuit and keeps the nominal value in
// savedValue. A part's value is bound when the part is a resistor, capacitor, inductor or
// a DC source and no expression drives it; a model parameter when a model of that type
// and name is in use and the parameter is a real number. Symbolic parameters need the
// circuit regenerated for every value, which the calculation does not do: they are not
// bound. 0 when bound, 13583 otherwise (nothing is reported).
MessageId BindSensitivityEntry(SteppingEntry& entry, ModelDocument& models);

// Writes the value into the bound parameter (kept in currentValue) and brings what
// depends on it up to date: the sources' values, or the model and device temperatures at
// the run temperature. A value the model refuses is reported (15055).
MessageId SetSensitivityValue(SteppingEntry& entry, ModelDocument& models, double value);

// The parameters a calculation takes when none are chosen: the value of every resistor,
// capacitor, inductor and DC source, and every real-valued parameter the circuit's
// .MODEL statements give, in circuit order.
std::vector<SteppingEntry> DefaultSensitivitySelection(ModelDocument& models);

}  // namespace qv
