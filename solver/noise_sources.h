#pragma once
// The noise sources of a noise run. At every frequency of an AC run in noise mode each
// device kind lists its noise sources: RMS current densities (A/sqrt(Hz), the root of the
// power density) between two nodes. The list is RunData().noise.sources, where ONOISE
// sums them through the adjoint solution (the transfer from every node to the output)
// and INOISE divides that by the gain from the named input source.
#include "core/message_id.h"

namespace qv {

// From k = 1.3806226e-23 J/K and q = 1.6021918e-19 C.
inline constexpr double kFourBoltzmann = 5.5224904e-23;
inline constexpr double kTwoCharge = 3.2043836e-19;
inline constexpr double kEightThirdsBoltzmann = 3.6816602666666666e-23;  // 4k (2/3)
inline constexpr double kOxidePermittivity = 3.453133e-11;               // F/m
inline constexpr double kKelvinOffset = 273.15;

// The kinds' noise routines, in the order their sources are listed.
enum class NoiseStep : int {
  Resistors, Switches, Diodes, Bjts, Mosfets, Bsim4, Ekv, Jfets, GaasFets, FunctionSources, Count
};
// A kind's routine: lists its instances' sources at the frequency (flicker noise reads it;
// it is 1e-6 at or below 0).
using NoiseRoutine = MessageId (*)(double frequency);
bool RegisterNoiseRoutine(NoiseStep step, NoiseRoutine routine);

// Appends a source of density `value` between nodes a and b (a node at or below 0 is
// ground); nothing when the two nodes are the same.
void AddNoiseSource(double value, int a, int b);
// The thermal noise of a conductance at a temperature in kelvin: sqrt(4 k T g).
double ThermalNoise(double conductance, double kelvin);

// Reserves the list for the circuit's devices, so that building it at every frequency
// allocates nothing; 15002 when memory runs out.
MessageId AllocateNoiseSources();
// Lists every source at the frequency (F, 1e-6 at or below 0); an error of a kind's
// routine ends the list with it.
MessageId BuildNoiseSources(double frequency);
// Empties the list and gives its memory back.
void FreeNoiseSources();

}  // namespace qv
