/*
 * Gives names to the numbers by which the filter designer reports a refused design or macro. The
 * values have gaps, so an id cannot be derived from its neighbour.
 */
#pragma once
// The filter designer's message ids (filter/strings.inc).
#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgBandpassPbAboveSb = 13630;
inline constexpr MessageId kMsgFilterOrderRange = 13631;
inline constexpr MessageId kMsgBesselOrderLimit = 13632;
inline constexpr MessageId kMsgLowPassStopband = 13633;
inline constexpr MessageId kMsgHighPassStopband = 13634;
inline constexpr MessageId kMsgBandpassHalfPb = 13635;
inline constexpr MessageId kMsgKhnGain = 13636;
inline constexpr MessageId kMsgHighPassSallenKeyGain = 13637;
inline constexpr MessageId kMsgGainTooHigh = 13638;
inline constexpr MessageId kMsgNotchHalfPb = 13639;
inline constexpr MessageId kMsgNotchOrderLimit = 13640;
inline constexpr MessageId kMsgGainTooLow = 13641;
inline constexpr MessageId kMsgSallenKeyBandpassGain = 13642;
inline constexpr MessageId kMsgIllegalStageQ = 13643;
inline constexpr MessageId kMsgBandEdgesAboveCentre = 13644;
inline constexpr MessageId kMsgNotchPbBelowSb = 13645;
inline constexpr MessageId kMsgNegativeResistance = 13646;
inline constexpr MessageId kMsgCapacitanceTooLow = 13648;
inline constexpr MessageId kMsgPassiveChebyshevOdd = 13650;
inline constexpr MessageId kMsgStageLibraryMissing = 13651;
// PlaceMacroPart refuses with this when a component of the macro's name exists but its type is not
// the macro type.
inline constexpr MessageId kMsgMacroNameUsed = 13652;
inline constexpr MessageId kMsgMacroPinCount = 13653;
// Pin names are compared without case and in either order, so "out", "in" passes while "IN", "IN"
// is refused.
inline constexpr MessageId kMsgMacroPinLabels = 13654;
inline constexpr MessageId kMsgMacroIsMainCircuit = 13656;
// Raised when the macro path yields an empty base name, before any component definition is added.
inline constexpr MessageId kMsgMacroNameMissing = 13657;
inline constexpr MessageId kMsgBandpassHalfSb = 13688;
inline constexpr MessageId kMsgNotchHalfSb = 13689;

}  // namespace qv
