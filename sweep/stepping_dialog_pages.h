#pragma once
// The rules of the Stepping dialog's pages, without windows: how an entry's flags split
// into method, type and Step It and are put together again, the texts each method
// remembers, the default From, To and Step texts for a nominal value, the tab captions,
// and the exchange of the 20 entries with the analysis document. What the circuit offers
// (the Step What items, their parameters, a nominal value) comes through SteppingChoices,
// which the caller fills from the compiled circuit.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sweep/stepping_entry.h"

namespace qv {

enum class StepMethod { Linear, Log, List };
enum class StepType { Component, Model, Symbolic, Temperature };

// Linear when 0x02 is set, Log when 0x01, else List.
StepMethod MethodOfFlags(std::uint32_t flags);
// Component 0x08, Model 0x04, Temperature 0x80, else Symbolic; a Symbolic entry of a
// circuit without defines shows as Component.
StepType TypeOfFlags(std::uint32_t flags, bool hasDefines);
// Method (Log 1, Linear 2, List 0x40) plus type (Component 8, Model 4, Temperature 0x80,
// Symbolic 0x20) plus 0x10 for Step It.
std::uint32_t FlagsOf(StepMethod method, StepType type, bool stepIt);

// The texts the method remembers for the entry (From, To and Step at 2, 3 and 4).
std::array<std::string, kSteppingTextCount>& RememberedTexts(SteppingEntry& entry, StepMethod method);
// The entry's current From, To and Step kept as the method's remembered texts, and
// restored from them.
void RememberMethodTexts(SteppingEntry& entry, StepMethod method);
void RestoreMethodTexts(SteppingEntry& entry, StepMethod method);

// What the dialog knows of the nominal value of the entry's target.
struct SteppingNominal {
  bool bound = false;       // the target was found (otherwise the texts stay as they are)
  bool given = true;        // false: the parameter has no value (three empty texts)
  double value = 0.0;
  int integerHigh = 0;      // an integer parameter stepped 1 to this by 1 (LEVEL, TYPE)
};

// Fills whichever of From, To and Step are empty from the nominal value: Linear and Log
// v/2 to 2v with a step of a fifth of the range (Log: 2); List "v/2,v,2v".
void FillDefaultTexts(SteppingEntry& entry, StepMethod method, const SteppingNominal& nominal);

// The tab caption "%d:%s" of the entry with index `index` (from 0): its display name,
// "Value" kept; the number alone for an empty entry.
std::string SteppingTabCaption(int index, const SteppingEntry& entry);

// All On: Step It for every entry that names something; All Off: for none.
void SetAllStepIt(std::span<SteppingEntry> entries, bool on);

// The integer parameters the defaults step 1 to 2 or 1 to 3: the model keyword (as in
// "NMOS M1") and the parameter name; 0 for any other.
int IntegerParameterHigh(const std::string& modelKeyword, const std::string& parameter);

// What the compiled circuit offers the dialog.
struct SteppingChoices {
  // The Step What items of a type: part names, "TYPE NAME" of models, define names.
  std::function<std::vector<std::string>(StepType)> stepWhatItems;
  // The parameters of an item ("Value" first where the part has one).
  std::function<std::vector<std::string>(StepType, const std::string&)> parameterItems;
  // The nominal value of the entry's target (type, name and parameter filled in).
  std::function<SteppingNominal(const SteppingEntry&)> nominalOf;
  bool hasDefines = false;
};

// The dialog's copy of one analysis kind's 20 entries and its nested/simultaneous choice.
struct SteppingDialogData {
  std::array<SteppingEntry, kSteppingUserEntries> entries;
  bool simultaneous = false;
};

SteppingDialogData LoadSteppingDialog(const SteppingTable& table, int kind);
// Writes the texts and flags of the 20 entries and the simultaneous flag into the table;
// true when any entry has Step It on (Monte Carlo of the kind then goes off).
bool StoreSteppingDialog(const SteppingDialogData& data, SteppingTable& table, int kind);

}  // namespace qv
