// The DC-conducting connections of the built devices: what the DC path check counts as
// an edge between two nodes. Capacitors, couplings, magnetic cores, opamp devices,
// bridges, digital primitives and display devices conduct nothing and add no edges.
#include "circuit/circuit_element.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "netlist/checks/dc_path.h"
#include "netlist/checks/netlist_node_graph.h"

namespace qv {
namespace {

DcPathEdgeCollector g_collectors[kDeviceKindCount] = {};

// The kinds in the order their edges are added.
constexpr DeviceKind kEdgeKinds[] = {
    DeviceKind::Inductor,       DeviceKind::Resistor,        DeviceKind::SampleAndHold,
    DeviceKind::Switch,         DeviceKind::VoltageSwitch,   DeviceKind::CurrentSwitch,
    DeviceKind::Diode,          DeviceKind::Bjt,             DeviceKind::Jfet,
    DeviceKind::GaasFet,        DeviceKind::Mosfet,          DeviceKind::Bsim4Mosfet,
    DeviceKind::EkvMosfet,      DeviceKind::Igbt,            DeviceKind::PolySource,
    DeviceKind::TransmissionLine, DeviceKind::LossyLine,     DeviceKind::SineSource,
    DeviceKind::PulseSource,    DeviceKind::UserSource,      DeviceKind::SpiceSource,
    DeviceKind::DependentSource, DeviceKind::LaplaceSource,  DeviceKind::TableSource,
    DeviceKind::Table3Source,   DeviceKind::FunctionSource,  DeviceKind::DacConverter,
    DeviceKind::NPort,
};

template <class Record>
void AddTwoNodeEdges(DeviceKind kind, DcPathEdges& edges) {
  for (const Record* d : Devices<Record>(kind)) edges.Edge(d->p, d->m);
}

template <class Record>
void AddSourceEdges(DeviceKind kind, DcPathEdges& edges) {
  for (const Record* d : Devices<Record>(kind)) edges.Edge(d->plus, d->minus);
}

void AddEdgesOfKind(DeviceKind kind, DcPathEdges& edges) {
  switch (kind) {
    case DeviceKind::Inductor:
      AddTwoNodeEdges<Inductor>(kind, edges);
      return;
    case DeviceKind::Resistor:
      AddTwoNodeEdges<Resistor>(kind, edges);
      return;
    case DeviceKind::SineSource:
      // Both pins and the source's own node are one group: pin 0 reaches the own node
      // through the series resistance (or is the own node).
      for (const SineSource* s : Devices<SineSource>(kind)) {
        edges.Edge(s->plus, s->minus);
        if (s->header.part && s->header.part->PinCount() > 0)
          edges.Edge(s->header.part->pinNodes[0], s->plus);
      }
      return;
    case DeviceKind::PulseSource:
      AddSourceEdges<PulseSource>(kind, edges);
      return;
    case DeviceKind::UserSource:
      AddSourceEdges<UserSource>(kind, edges);
      return;
    case DeviceKind::SpiceSource:
      // Voltage sources conduct; current sources add nothing.
      for (const SpiceSource* v : Devices<SpiceSource>(kind))
        if (v->typeCode == kSourceTypeVoltage) edges.Edge(v->plus, v->minus);
      return;
    default:
      if (DcPathEdgeCollector collect = g_collectors[static_cast<int>(kind)]) collect(edges);
      return;
  }
}

}  // namespace

void DcPathEdges::Edge(int a, int b) {
  if (a < 0 || b < 0 || a > nodeCount_ || b > nodeCount_) return;
  AddNodeAdjacency(graph_, mode_, a, b);
}

void DcPathEdges::Group(std::initializer_list<int> nodes) {
  int previous = -1;
  for (int node : nodes) {
    if (node < 0 || node > nodeCount_) continue;  // a node outside the circuit joins nothing
    if (previous >= 0) Edge(previous, node);
    previous = node;
  }
}

void SetDcPathEdgeCollector(DeviceKind kind, DcPathEdgeCollector collector) {
  g_collectors[static_cast<int>(kind)] = collector;
}

void AddDcPathEdges(DcPathEdges& edges) {
  for (DeviceKind kind : kEdgeKinds) AddEdgesOfKind(kind, edges);
}

}  // namespace qv
