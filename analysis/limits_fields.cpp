/*
 * Keeps, for each of the four analysis kinds, a constant table of field labels, circuit-file keys
 * and default texts, and answers lookups by kind and field index. A row's position in its table is
 * the field index, so rows must stay in the order of the kind's enum.
 */
#include "analysis/limits_fields.h"

namespace qv {
namespace {

constexpr LimitsFieldInfo kTransientFields[kTranFieldCount] = {
    {"Time Range", "TRange", "1u"},
    {"Maximum Time Step", "TStep", "0"},
    {"Number of Points", "NPts", "51"},
    {"Temperature", "Temp", "27"},
    {"Retrace Runs", "RetraceRuns", "1"},
};

constexpr LimitsFieldInfo kAcFields[kAcFieldCount] = {
    {"Frequency Range", "FRange", "1E8,1Meg"},
    {"Number of Points", "NPts", "51"},
    {"Temperature", "Temp", "27"},
    {"Maximum Change %", "MaxChng", "5"},
    {"Noise Input", "NInput", "NONE"},
    {"Noise Output", "NOutput", "2"},
};

constexpr LimitsFieldInfo kDcFields[kDcFieldCount] = {
    {"", "I2Range", ""},
    {"", "I2", ""},
    {"", "I1Range", "10,0,.5"},
    {"", "I1", ""},
    {"Number of Points", "NPts", "51"},
    {"", "Temp", "27"},
    {"Maximum Change %", "MaxChng", "5"},
};

// The output expression's default depends on the circuit's nodes (DefaultLimits).
constexpr LimitsFieldInfo kDistortionFields[kDistFieldCount] = {
    {"Fundamental Frequency", "F0", "10Khz"},
    {"Input Source Name", "ISource", ""},
    {"Input Source Amplitude", "ISourceAmp", "1mV"},
    {"Output Expression", "OutExpr", ""},
    {"Temperature", "Temp", "27"},
    {"Simulation Cycles", "Cycles", "5"},
    {"Maximum Time Step", "TStep", ".1u"},
};

// Indexed by kind, so the order must follow the kLimits constants: transient 0, AC 1, DC 2,
// distortion 3.
constexpr const LimitsFieldInfo* kFields[kLimitsKindCount] = {kTransientFields, kAcFields,
                                                              kDcFields, kDistortionFields};

}  // namespace

int LimitsFieldCount(int kind) {
  return kind >= 0 && kind < kLimitsKindCount ? kLimitsFieldCounts[kind] : 0;
}

const LimitsFieldInfo* FindLimitsField(int kind, int field) {
  // An unknown kind has a count of 0, so this one test rejects a bad kind as well as a bad field
  // before kFields is indexed.
  if (field < 0 || field >= LimitsFieldCount(kind)) return nullptr;
  return &kFields[kind][field];
}

}  // namespace qv
