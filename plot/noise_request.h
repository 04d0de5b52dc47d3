#pragma once
// What an AC run of the document needs for noise: whether its plotted expressions use
// ONOISE or INOISE (alone: noise cannot be plotted with other expressions), the Noise
// Output node pair and the Noise Input source, from the AC limits fields.
#include <string>

#include "core/message_id.h"
#include "solver/run_sink.h"

namespace qv {

class CG2DDoc;

inline constexpr MessageId kMsgSourceNotFoundForNoise = 13530;  // "%ESource not found."
inline constexpr MessageId kMsgIllegalNodeName = 13561;         // "%EIllegal node name."
inline constexpr MessageId kMsgNoiseWithOthers = 13575;         // "%ECan't plot noise with other expressions."

// Fills the request from the document's panels and fields. A set-up error is reported
// against its field or row and 15055 returned.
MessageId PrepareNoiseRequest(CG2DDoc& document, NoiseRequest& request);

// The Noise Output text: one node name, or two separated by a comma, of any length. The
// second node is 0 when none is given or it equals the first; 13561 (not reported) for a
// name that is not a node of the circuit.
MessageId ParseNoiseOutputNodes(const std::string& text, int nodes[2]);

}  // namespace qv
