#include "netlist/expr_device_values.h"

#include <cstddef>

#include "devices/device_list.h"
#include "devices/igbt_records.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

constexpr int kIgbtStates = 6;

// The row among names, or -1.
template <std::size_t N>
int RowOf(std::string_view function, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (function == names[i]) return static_cast<int>(i);
  return -1;
}

// The present slot of an IGBT's charge state (0 to 5) in a history vector, or null.
double* IgbtStateSlot(std::vector<double>& history, const Igbt* device, int state) {
  int ordinal = 0;
  for (const Igbt* d : Devices<Igbt>(DeviceKind::Igbt)) {
    if (d == device) break;
    ++ordinal;
  }
  const std::size_t index = static_cast<std::size_t>(ComputeStateLayout().igbtBase) +
                            static_cast<std::size_t>((ordinal * kIgbtStates + state) * kHistorySlots);
  return index < history.size() ? &history[index] : nullptr;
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

}  // namespace

double* DeviceValueOfPart(ExprPart& part, std::string_view function, int opcode, int position) {
  if (part.deviceKind != static_cast<int>(DeviceKind::Igbt) || !part.device) return nullptr;
  return IgbtRowValue(*reinterpret_cast<Igbt*>(part.device), function, opcode, position);
}

}  // namespace qv
