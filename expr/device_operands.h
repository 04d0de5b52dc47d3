#pragma once
// Device and node operands: V, I, Q, C, X, L, R and the pin-pair forms name nodes or
// parts of the circuit; the call is replaced by items that point straight at the value
// (a solution entry, a device field) or by a small expression of such items.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "expr/compiler.h"
#include "expr/run_data.h"
#include "expr/symbol_table.h"

namespace qv {

// Replaces a device-function call (row, its argument names) by operand items appended
// to `items`. `callText` is the call as written, for messages.
MessageId ResolveDeviceFunction(CompileContext& context, std::vector<InfixItem>& items,
                                const SymbolEntry& row, const std::vector<std::string>& args,
                                const std::string& callText);

// The node number of a name in the current circuit, or -1.
int FindNodeNumber(const std::string& name);

// The part of that name whose device kinds share a bit with `kinds` (all ones: any); null
// when none. With `report`, failures give 10412 (no such part) or 10416 (wrong kind).
ExprPart* FindFunctionPart(CompileContext& context, const std::string& name,
                           std::uint32_t kinds, const std::string& function, bool report,
                           MessageId* error);

// Gives the name the first free slot of the context's local values and makes `item` a
// pointer-to-double operand on it; false when there is no room or no table.
bool DeclareLocalVariable(CompileContext& context, const std::string& name, InfixItem& item);

}  // namespace qv
