#pragma once
// Module state of the attribute expander: the circuit being compiled, the preferences it
// reads, the hooks through which stepping, Monte Carlo and the model libraries take part,
// and the token scanner with its remembered position.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

// Message ids of the expander.
inline constexpr MessageId kMsgDefineNeedsParen = 10880;     // "%EExpecting '(' to follow '%s'."
inline constexpr MessageId kMsgDefineTooComplex = 10881;     // "%E'.Define' too complex."
inline constexpr MessageId kMsgMissingIdentifier = 10882;    // "%EMissing identifier in define."
inline constexpr MessageId kMsgDefineRecursive = 10883;      // "%E'.Define' is recursive."
inline constexpr MessageId kMsgParameterCount = 10884;       // "%EParameter count mismatch."
inline constexpr MessageId kMsgDuplicateDefine = 10885;      // "%EDuplicate .define '%s'."
inline constexpr MessageId kMsgIllegalDefineChar = 10886;    // "%EIllegal character '%s' in .define."
inline constexpr MessageId kMsgReservedSymbol = 10889;
inline constexpr MessageId kMsgMissingBraceInDefine = 10890; // "%EMissing '}' in define."
inline constexpr MessageId kMsgArrayNoValues = 10934;
inline constexpr MessageId kMsgArrayNoName = 10935;
inline constexpr MessageId kMsgArrayNameUsed = 10936;
inline constexpr MessageId kMsgMissingLot = 19891;
inline constexpr MessageId kMsgLotNeedsStatic = 19892;
inline constexpr MessageId kMsgIllegalIdentifier = 19893;

inline constexpr int kMaxSubstitutions = 10000;
// A text that grows past this length is as much too complex as one that needs more
// substitutions: it guards against definitions whose values repeat their own names.
inline constexpr std::size_t kMaxExpandedLength = 1u << 20;

// Marker characters around substituted values (mode 0 keeps them).
inline constexpr char kMarkerOpen = '\x02';
inline constexpr char kMarkerClose = '\x01';

// What ExpandAttribute makes of the markers.
inline constexpr int kExpandKeepMarkers = 0;
inline constexpr int kExpandParentheses = 1;
inline constexpr int kExpandDropMarkers = 2;

// Hooks of the subsystems that change values while a run is in progress, and of the
// model libraries. Unset hooks: no run in progress, no library definitions.
struct ExpansionHooks {
  // During a run: the current value of an enabled stepping entry of the analysis kind that
  // steps a symbolic parameter of this name.
  std::optional<double> (*steppedParameterValue)(std::string_view name) = nullptr;
  // During a run: the value text that replaces a definition's own value (sensitivity,
  // stepping, drawn Monte Carlo values, DC sweep variables), or none.
  std::optional<std::string> (*runDefinitionValue)(std::string_view name, int scope) = nullptr;
  // Fetches definitions of a scope from the libraries (kind 8 global, 12 a macro file).
  MessageId (*loadLibraryDefinitions)(ExpansionCircuit& circuit, int scope, int kind) = nullptr;
  // Whether a run is in progress (the analysis document then keeps its own values).
  bool (*runInProgress)() = nullptr;
};

struct ExpansionState {
  ExpansionCircuit* g_currentCircuitDoc = nullptr;  // the circuit being compiled
  bool partDialogOpen = false;         // the part attribute dialog is open
  bool slashDelimiter = true;
  ExpansionHooks hooks;
};

ExpansionState& Expansion();

// Blank, the delimiter text " ,=()[]<>^~*/+-='!|&" (without "/" when the slash mode is off)
// and the two marker characters; "{" and "}" are not delimiters.
bool IsExpansionDelimiter(char c);


// The expander's position-keeping scan over a text that it edits in place.
struct ExpansionTokenScan {
  std::size_t start = 0;
  std::size_t length = 0;
  // Finds the next token at or after position; false at the end.
  bool Next(const std::string& text, std::size_t position);
};

}  // namespace qv
