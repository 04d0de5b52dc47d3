#pragma once
// The charges and capacitances between two pins of a charge-based MOSFET (BSIM1 to BSIM4),
// read like those of the level 1-3 MOSFETs, whose gate charge is split into capacitors
// from the gate to the source, drain and bulk. A charge-based model has a charge on each
// terminal instead; the charge between the gate and one of the other pins is the charge
// that pin holds against the gate (its intrinsic and overlap parts, its junction left out)
// with the sign turned, so the three gate pairs add up to the gate's charge and the four
// terminals' charges add up to zero. Each gate pair's capacitance is the slope of its
// charge by the gate voltage (the other pins held); the bulk-drain and bulk-source pairs
// are the junctions' charges and capacitances. All in n-channel sense, as the states.
namespace qv {

// Positions of the pairs, in the order of the level 1-3 MOSFET's charge states.
enum MosfetPair { kPairGs, kPairGd, kPairGb, kPairBd, kPairBs, kMosfetPairs };

// The non-junction charges of drain, source and bulk and their slopes by the gate voltage.
struct MosfetTerminalCharges {
  double drain, source, bulk;
  double drainByGate, sourceByGate, bulkByGate;
};

inline void MosfetPairCharges(const MosfetTerminalCharges& q, double qbd, double qbs, double (&charge)[kMosfetPairs]) {
  charge[kPairGs] = -q.source;
  charge[kPairGd] = -q.drain;
  charge[kPairGb] = -q.bulk;
  charge[kPairBd] = qbd;
  charge[kPairBs] = qbs;
}

// The gate pairs' capacitances (gs, gd, gb).
inline void MosfetGatePairCapacitances(const MosfetTerminalCharges& q, double* capgs, double* capgd, double* capgb) {
  *capgs = -q.sourceByGate;
  *capgd = -q.drainByGate;
  *capgb = -q.bulkByGate;
}

}  // namespace qv
