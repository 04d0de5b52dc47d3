#include "netlist/expr_device_values.h"

#include <cstddef>

#include "devices/bsim4_records.h"
#include "devices/device_list.h"
#include "devices/ekv_records.h"
#include "devices/igbt_records.h"
#include "devices/semiconductor_records.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

constexpr int kIgbtStates = 6;  // the charges whose conductances follow the 14

// The row among names, or -1.
template <std::size_t N>
int RowOf(std::string_view function, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (function == names[i]) return static_cast<int>(i);
  return -1;
}

// The present slot of a device's charge state in a history vector, or null: the kind's
// block starts at base, each instance of the list holds the states its kind claimed.
template <class Record>
double* StateSlotOf(std::vector<double>& history, DeviceKind kind, const Record* device, int base, int state) {
  const int perInstance = DeviceListOf(kind).statesPerInstance;
  int ordinal = 0;
  for (const Record* d : Devices<Record>(kind)) {
    if (d == device) break;
    ++ordinal;
  }
  const std::size_t index =
      static_cast<std::size_t>(base) + static_cast<std::size_t>((ordinal * perInstance + state) * kHistorySlots);
  return index < history.size() ? &history[index] : nullptr;
}

double* IgbtStateSlot(std::vector<double>& history, const Igbt* device, int state) {
  return StateSlotOf(history, DeviceKind::Igbt, device, ComputeStateLayout().igbtBase, state);
}

double* IgbtRowValue(Igbt& d, std::string_view function, int opcode, int position) {
  // The charges and capacitances by name: gate-source, gate-drain, base (e b), then the
  // IGBT's own rows of states 1, 4 and 5.
  static const char* const kCapacitances[] = {"CGS", "CDG", "CEB", "CDS", "CCER", "CMULT"};
  static const char* const kCharges[] = {"QGS", "QDG", "QEB", "QDS", "QCER", "QMULT"};
  static const char* const kCurrents[] = {"IGS", "IQDS", "IQDG", "IQEB", "IQCER", "IQMULT"};
  static const char* const kVoltages[] = {"VAE", "VBC", "VDS", "VDG", "VEB", "VES", "VGS"};
  constexpr int kStateOfRow[] = {0, 2, 3, 1, 4, 5};
  SolverState& s = Solver();
  switch (opcode) {
    case 30:
      if (position >= 0 && position < kIgbtConductances) return &d.g[position];
      if (position >= kIgbtConductances && position < kIgbtConductances + kIgbtStates)
        return &d.chargeConductance[position - kIgbtConductances];
      return nullptr;
    case 20:
      if (const int r = RowOf(function, kCapacitances); r >= 0) return &d.capacitance[kStateOfRow[r]];
      return nullptr;
    case 19:
      if (const int r = RowOf(function, kCharges); r >= 0) return IgbtStateSlot(s.g_chargeHistory, &d, kStateOfRow[r]);
      return nullptr;
    case 16:
      if (const int r = RowOf(function, kCurrents); r >= 0) return IgbtStateSlot(s.g_currentHistory, &d, r);
      return nullptr;
    case 15: {
      // The model's own voltages by the letters of its inner transistors: a the anode (the
      // collector pin), e the PNP's emitter (the inner anode), b its base and d the MOS
      // drain (both the inner base), c the PNP's collector and s the MOS source (both the
      // emitter pin), g the gate.
      double* const kept[] = {&d.vae, &d.vds, &d.vds, &d.vBaseGate, &d.veb, &d.vAnodeEmitter, &d.vgs};
      if (const int r = RowOf(function, kVoltages); r >= 0) return kept[r];
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// A junction charge or capacitance by the pin pair of a Q or C row (the pair unordered:
// QBE and QEB, CGS and CSG name the same value): the state and the capacitance field of
// the pair, -1 for a pair the kind does not have.
struct PairValue {
  char first, second;
  int state;
};
// The MOSFETs' pairs, in the order of the level 1-3 charge states (and of the BSIM
// levels' kept pair charges).
constexpr PairValue kMosfetPairs[] = {{'g', 's', 0}, {'g', 'd', 1}, {'g', 'b', 2}, {'b', 'd', 3}, {'b', 's', 4}};

int PairIndex(const PairValue* pairs, int count, char a, char b) {
  for (int i = 0; i < count; ++i)
    if ((pairs[i].first == a && pairs[i].second == b) || (pairs[i].first == b && pairs[i].second == a)) return i;
  return -1;
}

// Q and C of the diode (the part alone) and of the transistors by pin pair: a pointer to
// the present charge in the state vector or to the capacitance the last load kept.
double* JunctionValue(ExprPart& part, int opcode, char a, char b) {
  SolverState& s = Solver();
  std::vector<double>& charges = s.g_chargeHistory;
  const StateLayout layout = ComputeStateLayout();
  const bool charge = opcode == 19;
  switch (static_cast<DeviceKind>(part.deviceKind)) {
    case DeviceKind::Diode: {
      if (a != ' ') return nullptr;
      auto* d = reinterpret_cast<Diode*>(part.device);
      return charge ? StateSlotOf(charges, DeviceKind::Diode, d, layout.diodeBase, 0) : &d->capacitance;
    }
    case DeviceKind::Bjt: {
      static constexpr PairValue kPairs[] = {{'b', 'e', 0}, {'b', 'c', 1}, {'c', 's', 2}};
      const int i = PairIndex(kPairs, 3, a, b);
      if (i < 0) return nullptr;
      auto* d = reinterpret_cast<Bjt*>(part.device);
      double* const caps[] = {&d->capbe, &d->capbc, &d->capcs};
      return charge ? StateSlotOf(charges, DeviceKind::Bjt, d, layout.bjtBase, kPairs[i].state) : caps[i];
    }
    case DeviceKind::Jfet:
    case DeviceKind::GaasFet: {
      static constexpr PairValue kPairs[] = {{'g', 's', 0}, {'g', 'd', 1}};
      const int i = PairIndex(kPairs, 2, a, b);
      if (i < 0) return nullptr;
      auto* d = reinterpret_cast<JunctionFet*>(part.device);
      const DeviceKind kind = static_cast<DeviceKind>(part.deviceKind);
      const bool gaas = kind == DeviceKind::GaasFet;
      double* const caps[] = {&d->capgs, &d->capgd};
      return charge ? StateSlotOf(charges, kind, d, gaas ? layout.gaasFetBase : layout.jfetBase, kPairs[i].state)
                    : caps[i];
    }
    case DeviceKind::Mosfet: {
      // Levels 1 to 3: the Meyer gate charges and the bulk junctions in their states; the
      // BSIM levels keep terminal charges, and their loads keep the charges between two
      // pins beside them (the capacitances in the same fields).
      auto* d = reinterpret_cast<Mosfet*>(part.device);
      const int i = PairIndex(kMosfetPairs, 5, a, b);
      if (i < 0) return nullptr;
      double* const caps[] = {&d->capgs, &d->capgd, &d->capgb, &d->capbd, &d->capbs};
      if (!charge) return caps[i];
      if (d->level >= 1 && d->level <= 3)
        return StateSlotOf(charges, DeviceKind::Mosfet, d, layout.mosfetBase, kMosfetPairs[i].state);
      double* pairs = d->bsim3 ? d->bsim3->pairCharge : d->bsim12 ? d->bsim12->pairCharge : nullptr;
      return pairs ? &pairs[kMosfetPairs[i].state] : nullptr;
    }
    case DeviceKind::EkvMosfet: {
      // As levels 1 to 3: gate charges and junctions in the same five states.
      auto* d = reinterpret_cast<EkvMosfet*>(part.device);
      const int i = PairIndex(kMosfetPairs, 5, a, b);
      if (i < 0) return nullptr;
      double* const caps[] = {&d->capgs, &d->capgd, &d->capgb, &d->capbd, &d->capbs};
      return charge ? StateSlotOf(charges, DeviceKind::EkvMosfet, d, layout.ekvBase, kMosfetPairs[i].state) : caps[i];
    }
    case DeviceKind::Bsim4Mosfet: {
      // The charges only (the expression compiler refuses C of a BSIM4 part).
      auto* d = reinterpret_cast<Bsim4Mosfet*>(part.device);
      const int i = PairIndex(kMosfetPairs, 5, a, b);
      if (i < 0 || !charge) return nullptr;
      return &d->pairCharge[kMosfetPairs[i].state];
    }
    default:
      return nullptr;
  }
}

}  // namespace

double* DeviceValueOfPart(ExprPart& part, std::string_view function, int opcode, int position) {
  if (!part.device) return nullptr;
  if (part.deviceKind == static_cast<int>(DeviceKind::Igbt))
    return IgbtRowValue(*reinterpret_cast<Igbt*>(part.device), function, opcode, position);
  if (opcode != 19 && opcode != 20) return nullptr;
  // The pin letters of the row's name (CSCX: s and c).
  const char a = function.size() > 1 ? static_cast<char>(function[1] - 'A' + 'a') : ' ';
  const char b = function.size() > 2 ? static_cast<char>(function[2] - 'A' + 'a') : ' ';
  return JunctionValue(part, opcode, a, b);
}

}  // namespace qv
