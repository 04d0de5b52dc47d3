#pragma once
// Instance records of the behavioural sources: function sources (DeviceKind 16, an output
// given by an expression of node voltages, branch currents and time), table sources (17,
// a piecewise-linear function of one input) and Laplace sources (15, the input filtered
// by a transfer function of S). A plain header: the compiler's builders fill these
// records, the device models load them.
#include <cstdint>

#include "devices/device_expression.h"
#include "devices/device_list.h"

namespace qv {

// Electrical types.
inline constexpr int kTypeLfIofV = 31, kTypeLfIofI = 32, kTypeLfVofV = 33, kTypeLfVofI = 34;
inline constexpr int kTypeNfi = 35, kTypeNfv = 37;
inline constexpr int kTypeNtIofV = 39, kTypeNtIofI = 40, kTypeNtVofV = 41, kTypeNtVofI = 42;

// One unknown a function source's expression reads, with the derivative by it.
struct FunctionDependency {
  std::int32_t variable;                  // equation number
  double derivative;                      // in use
  DeviceExpression derivativeExpression;  // algebraic mode: d expression / d variable (owned)
  double previous;                        // of the previous pass (convergence test)
  double derivativeImaginary;             // AC expression: the imaginary part at this frequency
};

struct FunctionSource {
  DeviceInstance header;
  std::int32_t plus, minus;
  std::int32_t electricalType;  // 35 current output, 37 voltage output
  std::int32_t branch;          // voltage output: its branch k
  DeviceExpression value;       // the output (owned)
  double lastValue;
  std::int32_t numericDerivative;
  std::int32_t dependencyCount;
  FunctionDependency* dependencies;  // owned (malloc)
  // AC analyses only: the small-signal output as an expression of S, F and the AC
  // unknowns (FREQ), with the unknowns it reads; and the RMS noise current density
  // between the output nodes (NOISE_EXPRESSION, A/sqrt(Hz)). Empty holders otherwise.
  DeviceExpression acValue;
  std::int32_t acDependencyCount;
  FunctionDependency* acDependencies;  // owned (malloc); derivatives found at each frequency
  DeviceExpression noise;
  ComplexValue acConstant;  // the AC expression's value less its gains' share (last stamp pass)
};

// The controlled-source pattern of a table or Laplace source: 0 voltage-controlled
// current, 1 current-controlled current, 2 voltage-controlled voltage, 3 current-
// controlled voltage.
struct ControlledPins {
  std::int32_t controlPlus, controlMinus;  // current control: the sense branch's nodes
  std::int32_t outputPlus, outputMinus;
  std::int32_t electricalType;
  std::int32_t pattern;
  std::int32_t branch;  // sense branch and/or output branch (k, k + 1)
};

struct TablePoint {
  double x, y;
};

struct TableSource {
  DeviceInstance header;
  ControlledPins pins;
  std::int32_t pointCount;
  TablePoint* points;  // owned (malloc), sorted by x, first and last rows doubled
  double input;
  std::int32_t segment;
  double slope;
  double lastValue;
};

// What a source filtered by a transfer function keeps between passes.
struct ConvolutionState {
  double lastOutput, lastInput;       // the convergence test's values
  double dcInputTimesStep, dcOutput;  // the history of the DC solution
  std::int32_t row;                   // its row of the run's impulse responses
};

struct LaplaceSource {
  DeviceInstance header;
  ControlledPins pins;
  DeviceExpression transfer;  // H(S) (owned)
  ConvolutionState state;
};

// Magnitude and phase formats of a frequency table.
inline constexpr int kTableMagnitude = 0, kTableDb = 1, kTableDegrees = 2, kTableRadians = 3,
                     kTableRealImaginary = 4;
inline constexpr int kTypeLtIofV = 43, kTypeLtVofI = 46;

// A frequency-table source (DeviceKind 18): H given by rows of frequency, magnitude (or
// real part) and phase (or imaginary part), linear in log frequency between rows.
struct FrequencyRow {
  double frequency, first, second;
};

struct Table3Source {
  DeviceInstance header;
  ControlledPins pins;
  std::int32_t magnitudeFormat;  // kTableMagnitude, kTableDb or kTableRealImaginary
  std::int32_t phaseFormat;      // kTableDegrees or kTableRadians
  std::int32_t rowCount;
  FrequencyRow* rows;            // owned (malloc), sorted, first and last rows doubled
  ConvolutionState state;
  // A pair of an N-port's admittance matrix: its transient response is that of a
  // network (causal, keeping the table's real part) and `capacitance` (farads) is the
  // share of j 2 pi f C in the table that the transient takes as a capacitance.
  std::int32_t network;
  double capacitance;
};

inline bool PatternHasVoltageOutput(int pattern) { return pattern >= 2; }
inline bool PatternIsCurrentControlled(int pattern) { return pattern == 1 || pattern == 3; }

}  // namespace qv
