#pragma once
// The test source of the transfer function's output impedance: for an output V(a) or
// V(a,b), a compile made on the calculation's request builds a voltage source "BATBAT"
// between the two nodes at the output's own value (so the operating point stays as it
// was); stepping that source's level and reading its current gives the impedance the
// output sees. The part exists only for the compile and the run that asked for it.
#include <string>

#include "core/message_id.h"

namespace qv {

class CCTDoc;
struct CircuitElement;
struct CompileDocument;

inline constexpr const char* kOutputTestPartName = "BATBAT";

// While it lives, compiles of the document insert the test source between the nodes
// (node b 0: ground) at the level.
class OutputTestSourceRequest {
 public:
  OutputTestSourceRequest(CCTDoc& document, int nodeA, int nodeB, double level);
  ~OutputTestSourceRequest();
  OutputTestSourceRequest(const OutputTestSourceRequest&) = delete;
  OutputTestSourceRequest& operator=(const OutputTestSourceRequest&) = delete;

 private:
  CCTDoc& document_;
};

// The compile step (installed as the pipeline's insertTransferFunctionSource): builds the
// requested source; nothing without a request.
MessageId InsertOutputTestSource(CompileDocument& document);
// The test part while a request stands (found by its name like a part of the circuit),
// else null.
CircuitElement* OutputTestPart();

// Installs both (program start).
void InstallOutputTestSource();

}  // namespace qv
