#pragma once
// Small pieces every semiconductor load shares: the clamped exponential, the passes in
// which junction charges are computed, and a list of AC stamps made in order.
#include <algorithm>
#include <cmath>

#include "core/message_id.h"
#include "solver/ac_stamping.h"
#include "solver/solver_state.h"

namespace qv {

// e^x with x clamped to -350..350.
inline double ClampedExp(double x) { return std::exp(std::clamp(x, -350.0, 350.0)); }

// When a load computes junction charges (chargeStep: the time loop, AC, the small-signal
// pass and the operating point of a UIC transient), and when it leaves them unintegrated
// (the operating point of a UIC transient).
struct ChargePasses {
  bool uicOperatingPoint;
  bool chargeStep;
};
inline ChargePasses CurrentChargePasses() {
  const SolverState& s = Solver();
  return {s.g_runPhase == 1 && s.g_solverAnalysis == 2 && s.g_useInitialConditions != 0,
          s.g_runPhase != 1 || (s.g_solverAnalysis == 2 && s.g_useInitialConditions) ||
              s.g_initMode == kInitSmallSignal};
}

// One AC stamp: the real or imaginary part added at (row, column).
struct AcStamp {
  bool imaginary;
  double value;
  int row, column;
};

// Makes the stamps in order; the first failure ends the list with its result.
template <std::size_t N>
MessageId StampAcList(const AcStamp (&stamps)[N]) {
  for (const AcStamp& st : stamps)
    if (MessageId r = st.imaginary ? StampAcImaginary(st.value, st.row, st.column)
                                   : StampAcReal(st.value, st.row, st.column))
      return r;
  return 0;
}

}  // namespace qv
