#pragma once
// The circuit file's [Optimize] sections: the optimizer's number format, then one section
// per analysis kind with its Find rows, constraints, That rows, method and Update Plot.
#include "core/message_id.h"

namespace qv {

class CircuitFile;
class SectionFile;
struct OptimizerData;

MessageId SerializeOptimizeSection(CircuitFile& file);
// Reads the key lines of one [Optimize] section (the header already read) into the data,
// up to the next section header.
MessageId ReadOptimizeKeys(SectionFile& file, OptimizerData& data);

// Registers the handler with the circuit file's section table.
void InstallOptimizeSection();

}  // namespace qv
