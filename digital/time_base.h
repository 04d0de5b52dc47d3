#pragma once
// Digital time in whole ticks: one tick is TMAX x 1e-9 seconds. The timing-model
// parameters of every primitive become delays and limits in ticks once per run.
#include <cstdint>

#include "expr/logic_items.h"

namespace qv {

struct ModelInstance;

inline constexpr std::int32_t kRunEndTick = 1000000000;
inline constexpr std::int32_t kEventLimitTick = 2000000000;

// Seconds per tick of the run being prepared (TMAX x 1e-9).
double DigitalTick();
// Sets the tick from the run's stop time.
void SetDigitalTimeScale(double stopTime);

// Minimum, typical and maximum times in seconds (negative: not given) to ticks.
TickTriple ResolveDelayTriplet(double min, double typ, double max);  // propagation rule
TickTriple ResolveLimitTriplet(double min, double typ, double max);  // limit rule
// A time in seconds to ticks, truncated (negative gives 0, at most kLongestTicks).
std::int32_t SecondsToTicks(double seconds);

// Fills the delays of every primitive, converts the times of the PINDLY and CONSTRAINT
// records and computes the load delays of every output.
void ResolveDigitalDelays();
// The first delay or time limit a timing model gives as a negative time other than -1
// (the mark of a value not given), which would run as 0; or -1 when there is none.
int NegativeTimingParameter(const ModelInstance* model, int modelType);
// The load delays of every output from the I/O models.
void ComputeLoadDelays();

}  // namespace qv
