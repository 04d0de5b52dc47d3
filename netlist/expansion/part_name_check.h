#pragma once
// Finding parts by their scoped names and checking the names of new parts: reserved
// symbols, illegal characters and duplicates are refused, with the offer to rename parts
// for an illegal label on a schematic page.
#include <string_view>

#include "netlist/expansion/expand_records.h"
#include "netlist/reader/scoped_name_table.h"

namespace qv {

// Flags of CheckPartName.
inline constexpr unsigned kCheckDuplicates = 0x02;
inline constexpr unsigned kCheckCharacters = 0x08;
inline constexpr unsigned kCheckReport = 0x20;
inline constexpr unsigned kCheckAllowDot = 0x40;
inline constexpr unsigned kCheckStrict = 0x80;       // the first character a letter or "_"
inline constexpr unsigned kCheckNoReserved = 0x100;
inline constexpr unsigned kCheckDevicePart = 0x1A2;  // what the compile passes for devices

inline constexpr MessageId kMsgIllegalLabelChar = 10897;
inline constexpr MessageId kMsgDuplicatePart = 10898;
inline constexpr MessageId kMsgRenameParts = 10899;
inline constexpr MessageId kMsgIllegalPartLabel = 10900;
inline constexpr MessageId kMsgDuplicateDefinition = 10896;

// The part of the current circuit with that name: scope -1 any scope (the scoped name),
// 1 the top level, another index that scope. Names compare in upper case. Null when none.
CircuitElement* FindPartByName(std::string_view name, int scope);

// The scopes of a circuit as the part-name index reads them: the prefix MakeScopedName
// writes before a name in each scope, and the scope that called it (the circuit may be
// null).
PartScopeSource PartScopesOf(const ExpansionCircuit* circuit);

// True when the name is refused; at most one message is reported (with kCheckReport).
bool CheckPartName(ExpansionCircuit* circuit, std::string_view name, int scope, unsigned flags,
                   CircuitElement* part);

// The transfer-function dialog's test part, found when no circuit part has the name.
// Installed by the analysis layer; unset: none.
void SetTransferFunctionTestPart(CircuitElement* (*provider)());
using TransferFunctionTestPartProvider = CircuitElement* (*)();
TransferFunctionTestPartProvider GetTransferFunctionTestPart();

}  // namespace qv
