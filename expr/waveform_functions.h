#pragma once
// Whole-waveform functions (FFT, HARM, THD, CC ...) applied to whole columns of N
// complex values sampled on an even grid, the radix-2 transform beneath them, and the
// FFT window parameters of a plot.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct FftParameters {
  std::string rangeEnd, rangeStart, pointsText = "1024", harmonicsText = "10";
  int harmonics = 10;
  int includeDcHarmonic = 0;
  double start = 0, end = 0, span = 0;
  int points = 1024;
};

// Range "TMAX".."TMIN" in transient and distortion runs (and for the FFT window),
// "FMAX".."0" in other kinds; nothing for DC.
void SetDefaultFftRange(FftParameters& p, int analysisKind);
void CopyFftParameters(FftParameters& to, const FftParameters& from);

// Evaluates the texts (through the circuit's number evaluation); 10156 for a zero span.
// With `report` a failure is shown with the "FFT Parameter" caption and 15055 returned.
MessageId EvaluateFftParameters(FftParameters& p, int analysisKind, bool report);
// The point count must be a power of two from 8 to 1048576 (10155, reported).
MessageId CheckFftPointCount(const FftParameters& p);
void ClampFftPointCount(FftParameters& p);
// The two grid steps: transient (and the FFT window) s1 = span/N, s2 = 1/span; AC
// s1 = 1/span, s2 = span/N; distortion s1 = span/N, s2 = the driver's frequency step
// (1/span, the fundamental of its one-cycle window, when none is given).
void FftStepSizes(const FftParameters& p, int analysisKind, double* s1, double* s2,
                  double distortionStep = 0);

// In-place radix-2 transform of n points (a power of two); opcode 51 or 52 inverse
// (scaled by 1/n). Returns 0 or 15002.
MessageId ComputeFft(int n, double* re, double* im, int opcode);

// The columns one whole-waveform function works on. Column 1 is changed in place into
// the result; h1 and h2 are the optional numeric arguments (their first entries are
// used), column 2 the second waveform of CMUL, CS, CC and COH.
struct WaveformColumnSet {
  int n = 0;
  double* re = nullptr;
  double* im = nullptr;
  const double* arg1 = nullptr;  // h1, n1 or F (real parts)
  const double* arg2 = nullptr;  // h2 or n2
  double* re2 = nullptr;
  double* im2 = nullptr;
  double dt = 0;  // first-axis step
  double df = 0;  // second-axis step
};

MessageId EvaluateWaveformFunction(int opcode, WaveformColumnSet& columns);

}  // namespace qv
