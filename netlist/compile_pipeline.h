#pragma once
// The compile pipeline: turns a circuit document into the solver's data (device lists,
// vectors, state arrays) in one fixed step sequence. Steps owned by other parts of the
// compiler are reached through CompilePipelineHooks (netlist/reader/compile_document.h);
// an unset hook is a skipped step, so later work plugs in without touching the sequence.
#include "core/message_id.h"
#include "netlist/reader/compile_document.h"

namespace qv {

struct CircuitElement;

inline constexpr MessageId kMsgMissingGround = 10831;       // "%EThe circuit is missing a ground."
inline constexpr MessageId kMsgMissingSpiceGround = 10838;  // "%EThe SPICE circuit is missing a ground node."
inline constexpr MessageId kMsgHiddenNodeMissing = 10860;   // "%EHidden node %s is missing."
inline constexpr int kPromptProcessingMacros = 17902;
inline constexpr int kPromptDigitalComponents = 17905;
inline constexpr int kPromptVoltageLoops = 17906;
inline constexpr int kPromptDeviceExpressions = 17908;

// Bits of CompileForTranslation's flags (callers pass 0, 1, 4, 5 or 13).
inline constexpr int kTranslateResolveModels = 0x1;    // resolve the parts' models
inline constexpr int kTranslateExpandMacros = 0x4;     // the flattening expands instances
inline constexpr int kTranslateFinishFlattening = 0x8; // interface scan and node remapping

// The common first step: resets the reader, scopes, definitions and error source, reads
// text pages and the global include file, registers the circuit's own file as a library.
MessageId PrepareCircuit(CompileDocument& document, bool skipGlobalInclude, int mode);

// The full compile for a run.
MessageId CompileCircuit(CompileDocument& document, bool expandMacros);

// PrepareCircuit for look-ups (mode 0) and formula evaluation (mode 2, quiet unless report).
MessageId PrepareCircuitForLookup(CompileDocument& document);

// A compile for a translation, a report or a look-up, not a run: preparation, the SPICE
// text pass, the .OPTIONS passes and the flattening, then the per-type part counts of
// ElectricalTypeTable (parts of protected scopes left out) and, with
// kTranslateResolveModels, each part's models (only `part`'s when given). No devices are
// built. A failure releases what the compile made, as a failed CompileCircuit does.
MessageId CompileForTranslation(CompileDocument& document, CircuitElement* part, int flags);

}  // namespace qv
