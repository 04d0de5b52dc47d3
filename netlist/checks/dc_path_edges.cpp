// The DC-conducting connections of the built devices: what the DC path check counts as
// an edge between two nodes. A device joins the nodes it ties together at DC, whatever
// its operating point (a diode joins its anode and cathode, a channel its drain and
// source); a gate, a control input, a capacitor or a current output joins nothing.
#include "circuit/circuit_element.h"
#include "devices/behavioural_source_records.h"
#include "devices/bsim4_records.h"
#include "devices/controlled_source_records.h"
#include "devices/ekv_records.h"
#include "devices/igbt_records.h"
#include "devices/line_records.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "devices/switch_records.h"
#include "devices/timed_part_records.h"
#include "netlist/checks/dc_path.h"
#include "netlist/checks/netlist_node_graph.h"

namespace qv {
namespace {

DcPathEdgeCollector g_collectors[kDeviceKindCount] = {};

// The BSIM3 level of the Mosfet list: its charge-deficit node hangs on the source side.
constexpr int kBsim3Level = 8;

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

// Kinds that join no nodes themselves: capacitors, couplings and cores conduct no DC;
// opamps, the display and animated parts and the timer build resistors, sources,
// inductors and switches beside their own record, and those carry their edges; the
// digital primitives and bridges stand outside the analog matrix, the analog-to-digital
// converter only reads its input.
constexpr DeviceKind kKindsWithoutEdges[] = {
    DeviceKind::Capacitor,     DeviceKind::InductorCoupling, DeviceKind::MagneticCore,
    DeviceKind::Opamp,         DeviceKind::AtodBridge,       DeviceKind::DtoaBridge,
    DeviceKind::LogicExpression, DeviceKind::PinDelay,       DeviceKind::DigitalPrimitiveRecord,
    DeviceKind::Constraint,    DeviceKind::SevenSegmentDisplay, DeviceKind::DigitalLed,
    DeviceKind::Pld,           DeviceKind::AdcConverter,     DeviceKind::TrafficLight,
    DeviceKind::AnimatedMeter, DeviceKind::AnalogBar,        DeviceKind::AnimatedRelay,
    DeviceKind::AnalogLed,     DeviceKind::DcMotor,          DeviceKind::SpstSwitch,
    DeviceKind::SpdtSwitch,    DeviceKind::DpstSwitch,       DeviceKind::Timer,
};

template <class Record>
void AddTwoNodeEdges(DeviceKind kind, DcPathEdges& edges) {
  for (const Record* d : Devices<Record>(kind)) edges.Edge(d->p, d->m);
}

template <class Record>
void AddSourceEdges(DeviceKind kind, DcPathEdges& edges) {
  for (const Record* d : Devices<Record>(kind)) edges.Edge(d->plus, d->minus);
}

// A controlled source's voltage output joins its output pins; a current control is a
// zero-volt branch between its control pins.
void AddControlledEdges(const ControlledPins& pins, DcPathEdges& edges) {
  if (PatternHasVoltageOutput(pins.pattern)) edges.Edge(pins.outputPlus, pins.outputMinus);
  if (PatternIsCurrentControlled(pins.pattern)) edges.Edge(pins.controlPlus, pins.controlMinus);
}

template <class Record>
void AddControlledSourceEdges(DeviceKind kind, DcPathEdges& edges) {
  for (const Record* s : Devices<Record>(kind)) AddControlledEdges(s->pins, edges);
}

void AddMosfetEdges(DcPathEdges& edges) {
  for (const Mosfet* m : Devices<Mosfet>(DeviceKind::Mosfet)) {
    edges.Edge(m->gatePrimeNode, m->gateNode);
    edges.Edge(m->drainPrimeNode, m->drainNode);
    edges.Edge(m->sourcePrimeNode, m->sourceNode);
    edges.Edge(m->sourcePrimeNode, m->drainPrimeNode);
    edges.Edge(m->bulkPrimeNode, m->drainPrimeNode);
    edges.Edge(m->bulkPrimeNode, m->sourcePrimeNode);
    edges.Edge(m->bulkPrimeNode, m->bulkNode);
    // 0 is no node here: a device without the non-quasi-static node has none to join.
    if (m->level == kBsim3Level && m->extraNode != 0) edges.Edge(m->extraNode, m->sourcePrimeNode);
  }
}

void AddBsim4Edges(DcPathEdges& edges) {
  for (const Bsim4Mosfet* m : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) {
    edges.Edge(m->gateNodePrime, m->gateNode);
    edges.Edge(m->gateNodeMid, m->gateNodePrime);
    edges.Edge(m->drainNodePrime, m->drainNode);
    edges.Edge(m->sourceNodePrime, m->sourceNode);
    edges.Edge(m->sourceNodePrime, m->drainNodePrime);
    edges.Edge(m->bulkNodePrime, m->drainNodePrime);
    edges.Edge(m->bulkNodePrime, m->sourceNodePrime);
    edges.Edge(m->bulkNodePrime, m->bulkNode);
    // Without the transient NQS model the charge node is 0, which is no node of its own.
    if (m->chargeNode != 0) edges.Edge(m->chargeNode, m->sourceNodePrime);
    edges.Edge(m->drainBulkNode, m->drainNodePrime);
    edges.Edge(m->sourceBulkNode, m->sourceNodePrime);
  }
}

void AddEkvEdges(DcPathEdges& edges) {
  // The bulk is not joined to the channel.
  for (const EkvMosfet* m : Devices<EkvMosfet>(DeviceKind::EkvMosfet)) {
    edges.Edge(m->gateNodePrime, m->gateNode);
    edges.Edge(m->bulkNodePrime, m->bulkNode);
    edges.Edge(m->drainNodePrime, m->drainNode);
    edges.Edge(m->sourceNodePrime, m->sourceNode);
    edges.Edge(m->sourceNodePrime, m->drainNodePrime);
  }
}

void AddEdgesOfKind(DeviceKind kind, DcPathEdges& edges) {
  switch (kind) {
    case DeviceKind::Inductor:
      AddTwoNodeEdges<Inductor>(kind, edges);
      return;
    case DeviceKind::Resistor:
      AddTwoNodeEdges<Resistor>(kind, edges);
      return;
    case DeviceKind::SampleAndHold:
      AddSourceEdges<SampleAndHold>(kind, edges);
      return;
    case DeviceKind::Switch:
      AddTwoNodeEdges<Switch>(kind, edges);
      return;
    case DeviceKind::VoltageSwitch:
      AddTwoNodeEdges<VoltageSwitch>(kind, edges);
      return;
    case DeviceKind::CurrentSwitch:
      AddTwoNodeEdges<CurrentSwitch>(kind, edges);
      return;
    case DeviceKind::Diode:
      // The anode reaches the junction through the series resistance.
      for (const Diode* d : Devices<Diode>(kind)) edges.Group({d->anode, d->internalAnode, d->cathode});
      return;
    case DeviceKind::Bjt:
      // The substrate is not joined.
      for (const Bjt* q : Devices<Bjt>(kind)) {
        edges.Edge(q->emitterInternal, q->emitter);
        edges.Edge(q->baseInternal, q->base);
        edges.Edge(q->collectorInternal, q->collector);
        edges.Group({q->emitterInternal, q->baseInternal, q->collectorInternal});
      }
      return;
    case DeviceKind::Jfet:
      for (const JunctionFet* f : Devices<JunctionFet>(kind)) {
        edges.Edge(f->drainInternal, f->drain);
        edges.Edge(f->sourceInternal, f->source);
        edges.Edge(f->drainInternal, f->sourceInternal);
        edges.Edge(f->gate, f->drainInternal);
        edges.Edge(f->gate, f->sourceInternal);
      }
      return;
    case DeviceKind::GaasFet:
      for (const JunctionFet* f : Devices<JunctionFet>(kind))
        edges.Group({f->gate, f->drain, f->source, f->gateInternal, f->drainInternal, f->sourceInternal});
      return;
    case DeviceKind::Mosfet:
      AddMosfetEdges(edges);
      return;
    case DeviceKind::Bsim4Mosfet:
      AddBsim4Edges(edges);
      return;
    case DeviceKind::EkvMosfet:
      AddEkvEdges(edges);
      return;
    case DeviceKind::Igbt:
      // Emitter, collector and the two inner nodes are one group; the gate is not joined.
      for (const Igbt* g : Devices<Igbt>(kind)) {
        edges.Edge(g->emitter, g->base);
        edges.Edge(g->emitter, g->anode);
        edges.Edge(g->collector, g->anode);
      }
      return;
    case DeviceKind::PolySource:
      // A polynomial source joins its output nodes whatever its type.
      AddTwoNodeEdges<PolySource>(kind, edges);
      return;
    case DeviceKind::TransmissionLine:
      // Each port joins its own two pins; the ports are not joined to each other.
      for (const TransmissionLine* t : Devices<TransmissionLine>(kind)) {
        edges.Group({t->plus1, t->internal1, t->minus1});
        edges.Group({t->plus2, t->internal2, t->minus2});
      }
      return;
    case DeviceKind::LossyLine:
      for (const LossyLine* t : Devices<LossyLine>(kind)) {
        edges.Edge(t->plus1, t->minus1);
        edges.Edge(t->plus2, t->minus2);
      }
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
    case DeviceKind::DependentSource:
      for (const DependentSource* s : Devices<DependentSource>(kind)) {
        if (DependentHasVoltageOutput(s->electricalType)) edges.Edge(s->outputPlus, s->outputMinus);
        if (DependentHasSenseBranch(s->electricalType)) edges.Edge(s->controlPlus, s->controlMinus);
      }
      return;
    case DeviceKind::LaplaceSource:
      AddControlledSourceEdges<LaplaceSource>(kind, edges);
      return;
    case DeviceKind::TableSource:
      AddControlledSourceEdges<TableSource>(kind, edges);
      return;
    case DeviceKind::Table3Source:
      AddControlledSourceEdges<Table3Source>(kind, edges);
      return;
    case DeviceKind::FunctionSource:
      // Function voltage sources (B with V=, E with VALUE) conduct; current outputs do not.
      for (const FunctionSource* f : Devices<FunctionSource>(kind))
        if (f->electricalType == kTypeNfv) edges.Edge(f->plus, f->minus);
      return;
    default:
      // Kinds whose records live with the digital simulator and the N-port reader.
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

std::span<const DeviceKind> DcPathEdgeKinds() { return kEdgeKinds; }
std::span<const DeviceKind> DcPathKindsWithoutEdges() { return kKindsWithoutEdges; }

}  // namespace qv
