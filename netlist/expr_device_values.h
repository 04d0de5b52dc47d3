#pragma once
// Values that devices keep for function rows of their own, for the expression compiler.
#include <string_view>

#include "expr/run_data.h"

namespace qv {

// The IGBT's values that its rows name: the 14 branch-current conductances and the six
// charges' equivalent conductances (GIMGS to GCIBC, by position), the capacitances CGS,
// CDG, CEB, CDS, CCER and CMULT, the charges QGS, QDG, QEB, QDS, QCER and QMULT (its six
// states in the order 0, 2, 3, 1, 4, 5), the charge currents IGS to IQMULT
// and the branch voltages it keeps (VAE, VBC, VDS, VDG, VEB, VES, VGS). Q and C by pin
// pair of diodes, BJTs, JFETs, GaAsFETs and MOSFETs of every family (BSIM4: Q only). Null
// for any other part or row, and for a state the solver vectors do not hold yet.
double* DeviceValueOfPart(ExprPart& part, std::string_view function, int opcode, int position);

}  // namespace qv
