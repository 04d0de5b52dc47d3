/*
 * Lets a calculation ask, through an object's lifetime, for one extra voltage source in the
 * compiles of a document. The constructor stores nodes and level in the single g_request, the
 * compile hook builds the part from it, and OutputTestPart hands that part out until the
 * destructor ends the request.
 */
#include "app/output_test_source.h"

#include <cstdio>
#include <memory>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_element.h"
#include "circuit/component_definition.h"
#include "core/state_registry.h"
#include "netlist/builders/build_sources.h"
#include "netlist/circuit_compile.h"
#include "netlist/reader/compile_document.h"
#include "netlist/expansion/part_name_check.h"

namespace qv {
namespace {

// There is one request for the whole program, so a second one made while the first lives would
// overwrite its nodes and level.
struct Request {
  bool active = false;
  int nodes[2] = {0, 0};
  double level = 0.0;
  int busy = 0;  // what the compile reads as "serves a dialog"
  ComponentDefinition definition;
  std::unique_ptr<CircuitElement> part;
};
Request g_request;

void ResetRequest() {
  g_request.active = false;
  g_request.busy = 0;
  g_request.part.reset();
}
const bool g_registered = RegisterStateReset(&ResetRequest);

}  // namespace

OutputTestSourceRequest::OutputTestSourceRequest(CCTDoc& document, int nodeA, int nodeB, double level)
    : document_(document) {
  (void)g_registered;
  g_request.active = true;
  g_request.nodes[0] = nodeA;
  g_request.nodes[1] = nodeB;
  g_request.level = level;
  g_request.busy = 1;
  // The compile gets the address of a static field, which stays valid until the destructor takes
  // it back.
  CompileDataOf(document).compile.analysisHelperBusy = &g_request.busy;
}

OutputTestSourceRequest::~OutputTestSourceRequest() {
  // The part itself is kept until the next build or reset, but OutputTestPart already returns null
  // because active is false.
  CompileDataOf(document_).compile.analysisHelperBusy = nullptr;
  g_request.active = false;
  g_request.busy = 0;
}

MessageId InsertOutputTestSource(CompileDocument& document) {
  if (!g_request.active || !document.circuit) return kMsgOk;
  // A fresh part each compile: the previous compile's device links went with its devices.
  g_request.definition.type = kTypeVSpice;
  g_request.definition.name = "VSpice";
  g_request.part = std::make_unique<CircuitElement>();
  CircuitElement& part = *g_request.part;
  // The definition lives in g_request beside the part, so this pointer holds as long as the part
  // does.
  part.definition = &g_request.definition;
  part.origin = 0;  // made by the compile, not the circuit's own
  part.pinNodes = {g_request.nodes[0], g_request.nodes[1]};
  if (!SetAttributeValue(*document.circuit, part, kAttrPart, std::string_view(kOutputTestPartName)))
    return kMsgOutOfMemory;
  char value[64];
  // Seventeen significant digits bring a double back exactly: 0.1 is written as "DC
  // 0.10000000000000001".
  std::snprintf(value, sizeof value, "DC %.17g", g_request.level);
  return BuildSpiceSource(g_request.nodes[0], g_request.nodes[1], kTypeVSpice, part, value);
}

CircuitElement* OutputTestPart() { return g_request.active ? g_request.part.get() : nullptr; }

void InstallOutputTestSource() {
  PipelineHooks().insertTransferFunctionSource = InsertOutputTestSource;
  SetTransferFunctionTestPart(OutputTestPart);
}

}  // namespace qv
