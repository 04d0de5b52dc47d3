#pragma once
// The parameter text of a .MODEL statement: reading it into an instance's values, given
// flags and tolerances, and writing a value array back out as .MODEL text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "netlist/models/model_document.h"

namespace qv {

// Fills the instance's working values (text mode: its parameter texts), given flags and
// tolerances from the parameter text of its model-table row. 0, or 15055 after reporting.
MessageId ParseModelParameters(ModelDocument& doc, ModelInstance& instance);

// WriteModelStatement options.
inline constexpr int kWriteContinuationLines = 2;  // break lines with "\r\n+ "
inline constexpr int kWriteGivenOnly = 4;          // only parameters marked given

// A .MODEL statement for a value array: the named parameters that are always written, differ
// from their defaults or carry a parameter text, broken before the WIDTH option's column.
// given and parameterTexts may be null.
std::string WriteModelStatement(int type, int options, const ModelValues& values, int count,
                                std::string_view modelName, const std::vector<std::uint8_t>* given,
                                const std::vector<std::string>* parameterTexts);

// The text of one value: a real "undefined" or the number at precision 6 with a scale
// suffix; a state character in double quotes; a text cut to 32 characters in double quotes.
std::string FormatModelValue(const ModelValues& values, int index, int type);

}  // namespace qv
