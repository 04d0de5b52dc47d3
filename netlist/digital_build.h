#pragma once
// The digital pass of a compile: every digital part of the compiled circuit described to
// the digital simulator (its electrical type, component counts, pins, resolved timing and
// I/O models, delay selection and statement texts), and the digital nodes published to
// expressions for D(node).
#include "core/message_id.h"

namespace qv {

struct CompileDocument;
struct ExprCircuit;

MessageId BuildDigitalPrimitives(CompileDocument& document);
// The digital node names and states of the last build, for D(node).
void PublishDigitalNodes(ExprCircuit& circuit);
// Installs the pass as the pipeline's digital step.
void InstallDigitalBuild();

}  // namespace qv
