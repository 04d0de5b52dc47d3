#pragma once
// AC stamping: the complex matrix of the small-signal analysis at one frequency, filled
// through two primitive stamps that create the element handles on the AC set-up pass and
// replay them afterwards; the shared stamp patterns; the power routines that turn a
// solved AC point into device currents and powers; and the two passes over all kinds.
#include "core/message_id.h"
#include "devices/device_list.h"

namespace qv {

MessageId StampAcReal(double value, int row, int column);
MessageId StampAcImaginary(double value, int row, int column);

MessageId StampAcConductance(double g, int a, int b);
MessageId StampAcTransconductance(double g, int outPlus, int outMinus, int ctlPlus, int ctlMinus);
MessageId StampAcComplexTransconductance(double g, double b, int outPlus, int outMinus, int ctlPlus, int ctlMinus);
MessageId StampAcBranchIncidence(int k, int nPlus, int nMinus);
// One term of a controlled source with gain g + jb; type 0 IofV, 1 IofI, 2 VofV, 3 VofI.
MessageId StampAcControlledSource(int term, int branch1, int branch2, int ctlPlus, int outPlus, int outMinus,
                                  double g, double b, int type, int ownSense, int ctlMinus);

// Small-signal network of a three-terminal FET with series resistances.
struct FetAdmittances {
  double gG, gD, gS, gm, gds, ggs, ggd;
  double sgs, sgd, sds;  // omega * Cgs, omega * Cgd, omega * Cds
};
MessageId StampAcFetAdmittances(int gate, int gatePrime, int sourcePrime, int drainPrime, int source, int drain,
                                const FetAdmittances& y);

// Numerical AC derivative of a device expression with respect to unknown k; the
// derivative times the unknown is subtracted from the running constant term.
MessageId AcExpressionDerivative(double* derivativeReal, DeviceInstance* device, int k, double* derivativeImaginary,
                                 void* expression, double f0Real, double f0Imaginary, double* constantReal,
                                 double* constantImaginary);
// The expression engine's evaluation, installed by the application: value[0] real part,
// value[1] imaginary part.

// ---- Power routines (complex products, nothing conjugated) ----
void AcAdmittancePower(ComplexValue* current, ComplexValue* total, ComplexValue* power, int a, int b, double yReal,
                       double yImaginary);
void AcSourcePower(DeviceInstance* device, int k, int a, int b);
void AcTransferSourcePower(ComplexValue* current, ComplexValue gain, ComplexValue* power, int type, int controlBranch,
                           int outputBranch, int ctlPlus, int ctlMinus, int outPlus, int outMinus);
void AcConductancePower(ComplexValue* devicePower, int a, int b, ComplexValue* current, double g);
void AcSusceptancePower(ComplexValue* devicePower, int a, int b, ComplexValue* current, double s);
void AcTranssusceptancePower(ComplexValue* devicePower, double s, int a, ComplexValue* current, int ctlPlus,
                             int ctlMinus, int b);
void AcTwoPortPower(int a1, ComplexValue* devicePower, int b1, int k2, int k1, int a2, int b2);
void AcVccsPower(ComplexValue* current, ComplexValue gain, ComplexValue* devicePower, int ctlPlus, int ctlMinus,
                 int outPlus, int outMinus);
void AcCccsPower(ComplexValue* current, ComplexValue* devicePower, int outMinus, ComplexValue gain, int controlBranch,
                 int outPlus);
void AcVcvsPower(ComplexValue* current, ComplexValue* devicePower, int outMinus, int outputBranch, int outPlus);
void AcCcvsPower(ComplexValue* current, ComplexValue* devicePower, int outMinus, int outputBranch, int outPlus);
void AcControlledSourcePower(ComplexValue* current, ComplexValue gain, int outMinus, ComplexValue* devicePower,
                             int type, int controlBranch, int outputBranch, int ctlPlus, int ctlMinus, int outPlus);

// ---- Passes ----
MessageId StampAcDevices();
MessageId ComputeAcPowers();

enum class AcLoadStep : int {
  Capacitors, Inductors, Couplings, Resistors, Switches, Diodes, Bjts, Jfets, GaasFets, Mosfets,
  Bsim3, Bsim4, Ekv, Igbts, DependentSources, Sources, PolySources, Opamps, TransmissionLines,
  LossyLines, LaplaceSources, Table3Sources, FunctionSources, TableSources, Count
};
// A kind's AC load routine: powerPass 0 stamps, 1 computes currents and powers.
using AcLoadRoutine = MessageId (*)(int powerPass);
bool RegisterAcLoadRoutine(AcLoadStep step, AcLoadRoutine routine);

}  // namespace qv
