#pragma once
// Laplace sources (DeviceKind 15): the controlling input filtered by a transfer function
// H(S); frequency-table sources (18): the same with H given by a table of frequency,
// magnitude and phase (linear in log frequency between rows). In DC solutions the source is the gain H at (nearly) zero frequency, in AC the
// complex gain H(j 2 pi F). In a transient run the output is the convolution of the input
// history with the impulse response, computed once per run by an inverse FFT of H sampled
// on a damped line S = sigma + j 2 pi F (sigma = 6.5 / stop time, undone by e^(sigma t)).
// The responses and input histories live for one run: they are made on its first
// transient load pass and freed when the next operating point starts or the devices go.
#include <cstdint>

#include "core/message_id.h"
#include "devices/behavioural_source_records.h"

namespace qv {

inline constexpr MessageId kMsgNoImpulseResponse = 14186;
// "%EThe transfer function has no causal, finite impulse response over the run."

MessageId SetUpLaplaceSources();
MessageId LoadLaplaceSources();
MessageId LoadAcLaplaceSources(int powerPass);
void DestroyLaplaceSource(DeviceInstance* d);

MessageId SetUpTable3Sources();
MessageId LoadTable3Sources();
MessageId LoadAcTable3Sources(int powerPass);
void DestroyTable3Source(DeviceInstance* d);
// H of a frequency table at f (Hz): real and imaginary part.
void Table3Value(const Table3Source& source, double f, double h[2]);

// Points N of every impulse response for a relative tolerance: 2^(log10(1/RELTOL) + 6),
// rounded up to a power of two, at least 4096 and at most 2^20.
std::int32_t ConvolutionPoints(double reltol);
// The step of the responses and histories, 2 stop / N; the transient step never exceeds
// it while Laplace or frequency-table sources exist (0 when there are none).
double ConvolutionMaxStep();
// Test seam: the impulse response of one Laplace source (tests): N + 2 samples at j * step, or null.
const double* LaplaceImpulseResponse(int row);

}  // namespace qv
