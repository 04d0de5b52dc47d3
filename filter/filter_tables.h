#pragma once
// The filter designer's fixed vocabulary: filter types, responses, stage circuits and
// their names, and the template codes of each stage circuit. Settings files and the
// circuit builder store and look up these names, so their spelling and order are part of
// the file formats.
namespace qv {

enum FilterType : int { kFilterLowPass = 0, kFilterHighPass = 1, kFilterBandpass = 2, kFilterNotch = 3, kFilterDelay = 4 };
inline constexpr int kFilterTypeCount = 5;

// The response index of the design record (not the order of the response name table).
enum FilterResponse : int {
  kResponseButterworth = 0,
  kResponseChebyshev = 1,
  kResponseBessel = 2,
  kResponseElliptic = 3,
  kResponseInverseChebyshev = 4
};
inline constexpr int kFilterResponseCount = 5;

enum FilterCircuit : int {
  kCircuitSallenKey = 0,
  kCircuitMfb = 1,
  kCircuitTowThomas = 2,
  kCircuitFleischerTow = 3,
  kCircuitKhn = 4,
  kCircuitAckerMossberg = 5,
  kCircuitDabp = 6,
  kCircuitTowThomas2 = 7
};
inline constexpr int kFilterCircuitCount = 8;

extern const char* const FilterTypeNameTable[kFilterTypeCount];
// Indexed by the response index, but listing Elliptic before Bessel: index 2 (Bessel)
// reads "Elliptic" and index 3 (Elliptic) reads "Bessel". Settings files are written and
// read through this table, so stored files depend on the swap.
extern const char* const FilterResponseNameTable[kFilterResponseCount];
extern const char* const FilterCircuitNameTable[kFilterCircuitCount];
// "Mixed", "Standard", "Dual": a passive circuit n is entry n + 1.
extern const char* const PassiveCircuitNameTable[3];

// Whether the response has finite zeros (elliptic, inverse Chebyshev).
bool ResponseHasZeros(int response);

// The template code of a stage circuit ([withZeros][circuit 0..8][type]); a code
// beginning with "*" marks a combination that is not offered. Out-of-range arguments
// give "**".
const char* ActiveStageCircuitCode(int withZeros, int circuit, int type);
const char* PassiveStageCircuitCode(int withZeros, int circuit, int type);

// True when the code marks a combination that is offered.
bool IsOfferedCircuitCode(const char* code);

}  // namespace qv
