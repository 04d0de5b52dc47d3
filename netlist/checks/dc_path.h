#pragma once
// The DC path to ground check: a node that no DC-conducting element ties to ground makes
// the circuit matrix singular at DC. The check builds the graph of the nodes that built
// devices conduct between, and reports the nodes not connected to ground or ties each to
// ground with a resistor of 1 / GMIN.
#include <initializer_list>
#include <span>

#include "core/message_id.h"
#include "devices/device_list.h"

namespace qv {

struct CompileDocument;
struct NodeAdjacency;

inline constexpr MessageId kMsgNoDcPath = 10856;          // "%ENode %s has no DC path to ground."
inline constexpr MessageId kMsgDcPathResistor = 10861;    // "%WNode %s has no DC path ... Resistor added."
inline constexpr MessageId kMsgDcPathResistors = 10862;   // "%WNodes %s have no DC path ... Resistors added."
inline constexpr MessageId kMsgNoDcPaths = 10863;         // "%ENodes %s have no DC path to ground."

// Floating nodes named in one message; the others are counted but not listed.
inline constexpr int kDcPathListedNodes = 9;

// Where the edge collectors put their node pairs: in counting mode (0) every edge adds one
// to the count of both its nodes, in inserting mode (1) each node is written into the
// other's neighbour run. Pairs with a node outside 0 .. node count are left out.
class DcPathEdges {
 public:
  DcPathEdges(NodeAdjacency& graph, int mode, int nodeCount)
      : graph_(graph), mode_(mode), nodeCount_(nodeCount) {}
  void Edge(int a, int b);
  // Joins every node of the list (a chain of edges connects them as well as all pairs).
  void Group(std::initializer_list<int> nodes);

 private:
  NodeAdjacency& graph_;
  int mode_;
  int nodeCount_;
};

// The edges of every kind whose record the compiler builds are the check's own. Kinds whose
// records live elsewhere (the digital simulator's converters, N-ports) join through a
// collector their owner installs; a kind without one adds no edges.
using DcPathEdgeCollector = void (*)(DcPathEdges& edges);
void SetDcPathEdgeCollector(DeviceKind kind, DcPathEdgeCollector collector);

// Test seams: the kinds that add edges, in the check's order, and those that join no
// nodes themselves; together they name every device kind once (a test holds them to it).
std::span<const DeviceKind> DcPathEdgeKinds();
std::span<const DeviceKind> DcPathKindsWithoutEdges();

// Every edge of the built devices, kind by kind in the check's fixed order.
void AddDcPathEdges(DcPathEdges& edges);

// 0; 15055 after reporting floating nodes (10856 or 10863) or running out of memory; the
// result of a failed resistor allocation. nodeCount is the node count after the builders.
MessageId CheckDcPathToGround(CompileDocument& document, int nodeCount);

}  // namespace qv
