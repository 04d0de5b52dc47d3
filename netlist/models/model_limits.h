#pragma once
// Model parameter limits: a lower and an upper sanity limit per numeric parameter of each
// analog model type, from the keyed text files "default.san" (program folder) and
// "user.san" (user folder). A .MODEL whose given values lie outside them adds warnings
// that the numeric output prints; the library check reports every library model outside
// them.
//
// Limits file: "[Main]" with FileType=SAN, Version=2.00, Program and Purpose; then one
// section per type ("[DIODE]", "[NMOS LEVEL 14 (BSIM 4)]" ...) with NAME=MIN,MAX lines,
// each bound a number (SPICE suffixes and expressions read) or "None"; a parameter with
// neither bound is written commented out (";IS=None,None").
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct ModelDocument;
struct ModelInstance;

inline constexpr MessageId kMsgLimitLinesNotRead = 10990;  // "%WLines of the model limits file %s ..."

struct ParameterLimit {
  bool minNone = true;
  bool maxNone = true;
  double min = 0.0;
  double max = 0.0;
};

// The limits of every analog type row 0 to 43 (one per named parameter); digital rows are
// empty. The files are read on first use: "default.san", then "user.san".
std::vector<std::vector<ParameterLimit>>& ModelLimitsTable();

// The section name of a type row ("" for a row without limits).
std::string ModelLimitsSectionName(int type);

// Reads default.san (0, program folder) or user.san (1, user folder). A file that opens
// replaces every limit (an absent one leaves them). Lines whose bounds cannot be read (no
// comma, not a number) are reported once per file (10990) and leave their limits unset;
// unknown sections and parameters are passed over. 0, or the open failure (not reported).
MessageId ReadLimitsFile(int which);

// Writes the whole table to user.san; 0 or the file error (not reported).
MessageId WriteUserLimitsFile();

// The limits table's text in the file's layout (CR LF lines).
std::string LimitsFileText();

struct LimitViolation {
  int parameter = 0;
  double value = 0.0;
  bool tooBig = false;
};
// The given numeric values of a type's value array that lie outside its limits.
std::vector<LimitViolation> FindLimitViolations(int type, const std::vector<double>& values,
                                                const std::vector<std::uint8_t>* given);

// Adds a warning (kind 5 too small, 6 too large) for each given numeric value of the
// instance outside its type's limits.
void CheckModelLimits(ModelDocument& document, ModelInstance& instance);

// The text of a stored limit at 15 significant digits ("None" when there is none).
std::string FormatLimitValue(int type, int parameter, bool upper);

// The line of a violation: "Parameter IS=1 is too big(max=1e-10) in model D1." with
// "Warning parameter" leading it in the numeric output.
std::string LimitViolationText(int type, int parameter, double value, bool tooBig, const std::string& modelName);

}  // namespace qv
