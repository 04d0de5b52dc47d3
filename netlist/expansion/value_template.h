#pragma once
// Value templates: the instance values of a device written after its model name in the
// part's VALUE text ("2 OFF IC=0.6", "L=1u W=10u") are read against a short pattern such
// as "<[%g][OFF%d][IC=%g]>". Keywords and separators are matched without case, every
// number is expanded and evaluated, and fields the text does not give keep the values
// the caller preset. Inside the angle group the optional groups may come in any order.
#include <cstdint>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;

// A value with a mark telling whether the text gave it (1) or the default stands (0).
struct GivenValue {
  double value = 0.0;
  std::int32_t given = 0;
};

inline constexpr MessageId kMsgExpectingButFound = 11902;  // "%EExpecting '%s' but found '%s'."
inline constexpr MessageId kMsgExtraTextWarning = 11904;   // "%WExtra text '%s' found."

// The program's templates.
inline constexpr const char* kDiodeTemplate = "<[%g][OFF%d][IC=%g]>";
inline constexpr const char* kBipolarTemplate = "<[%g][OFF%d][IC=%g[,%g]]>";
inline constexpr const char* kMosfetTemplate =
    "<[M=%g][L=%t][W=%t][AD=%g][AS=%g][PD=%g][PS=%g][NRD=%g][NRS=%g][NRB=%g][NRG=%g][OFF%d]"
    "[IC=%g[,%g[,%g]]]>";
inline constexpr const char* kBsim4Template =
    "<[L=%t][W=%t][NF=%t][MIN=%t][AD=%t][AS=%t][PD=%t][PS=%t][NRD=%t][NRS=%t][OFF%d][RBDB=%t]"
    "[RBSB=%t][RBPB=%t][RBPS=%t][RBPD=%t][TRNQSMOD=%t][ACNQSMOD=%t][RBODYMOD=%t][RGATEMOD=%t]"
    "[GEOMOD=%t][RGEOMOD=%t][IC=%t[,%t[,%t]]]>";
inline constexpr const char* kEkvTemplate =
    "<[L=%t][W=%t][AD=%t][AS=%t][PD=%t][PS=%t][NRD=%t][NRS=%t][NRB=%t][NRG=%t][NP=%t][M=%t]"
    "[NS=%t][N=%t][SCALE=%t][GEO=%t][TEMP=%t][IC=%t[,%t[,%t]]][OFF%d]>";
inline constexpr const char* kIgbtTemplate =
    "<[AREA=%t][WB=%t][AGD=%t][KP=%t][TAU=%t][OFF%d][IC=%t[,%t[,%t[,%t]]]]>";
inline constexpr const char* kLossyLineTemplate = "<[LEN=%t][R=%t][L=%t][G=%t][C=%t]>";
inline constexpr const char* kLosslessDelayTemplate = "<[Z0=%t][TD=%t]>";
inline constexpr const char* kLosslessFrequencyTemplate = "<[Z0=%t][F=%t][NL=%t]>";

// Reads valueText against the template: one output pointer per field ("%d" int32*, "%g"
// and "%f" double*, "%t" GivenValue*; "%*" takes none), in template order. Names in the
// text are expanded in the part's scope of the current circuit. 0 when the text fits
// (left-over text only warns 11904); 15055 after a reported error.
MessageId ScanValueTemplate(const CircuitElement* part, const char* templateText,
                            const char* valueText, ...);

}  // namespace qv
