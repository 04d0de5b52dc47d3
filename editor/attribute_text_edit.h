#pragma once
// Editing an attribute text where it stands on the schematic: which shown attribute text
// lies under a point, and the write-back of the edited text (one undo step "Text change"
// when the text changed; model names cut to their length, a gate reduced to its letter).
#include <string>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"

namespace qv {

inline constexpr std::size_t kMaxModelNameLength = 49;

struct AttributeTextHit {
  CircuitElement* part = nullptr;
  AttributeRecord* attribute = nullptr;
};

// The shown attribute text of a part on the page under the fine point (the topmost).
AttributeTextHit AttributeTextAt(CCirDoc& document, int page, GridPoint fine, const TextMeasure& measure);

// The text as the attribute stores it: model names (MODEL, TIMING_MODEL, IO_MODEL) cut to
// 49 characters, a GATE one upper-case letter (A for anything else).
std::string SanitizedAttributeText(int keyId, std::string text);

// Writes the edited text back; false (and nothing recorded) when it equals the value.
bool CommitAttributeText(CCirDoc& document, CircuitElement& part, AttributeRecord& attribute, const std::string& text);

// Types whose attribute texts are edited on several lines (SPICE voltage and current
// sources).
bool EditsAttributeOnLines(int electricalType);

}  // namespace qv
