#pragma once
// Releasing what compiles derived from a circuit document, selectively by flag bits.
#include "core/message_id.h"

namespace qv {

struct CompileDocument;

// Reset flag bits of ResetDerivedData, applied in this order: 0x040, 0x002, 0x001,
// 0x010/0x008, 0x080, 0x100, 0x020, 0x004, 0x200, 0x008 (renumbering).
inline constexpr unsigned kResetReaderTables = 0x001;
inline constexpr unsigned kResetDefinitions = 0x002;
inline constexpr unsigned kResetScopesAndNodeNames = 0x004;
inline constexpr unsigned kResetGeneratedAndRenumber = 0x008;
inline constexpr unsigned kResetGenerated = 0x010;
inline constexpr unsigned kResetTemporaryDocuments = 0x020;
inline constexpr unsigned kResetModelTable = 0x040;
inline constexpr unsigned kResetTemporaryAttributes = 0x080;
inline constexpr unsigned kResetTemporaryComponents = 0x100;
inline constexpr unsigned kResetSearchPaths = 0x200;
inline constexpr unsigned kResetAll = 1023;
inline constexpr unsigned kResetOutOfMemory = 3;
inline constexpr unsigned kResetAfterSuccess = 0x21;
inline constexpr int kPromptResetting = 17909;

// Releases of tables that other parts of the compiler own; each registered function runs
// when its bit is in the flags (at the bit's place in the order).
using DerivedDataResetHook = void (*)(CompileDocument& document);
void AddDerivedDataResetHook(unsigned bit, DerivedDataResetHook hook);

// Never fails and reports nothing. The generated parts, statements and temporary
// attributes are released whether or not the document has a view.
void ResetDerivedData(CompileDocument& document, unsigned flags);

}  // namespace qv
