#pragma once
// What the two Touchstone grammars (version 1 and version 2 files) share: messages that
// name the file and line, the significant part of a line, its words, numbers and the
// decoding of a value pair.
#include <string>
#include <string_view>
#include <vector>

#include "core/complex_math.h"
#include "core/message_id.h"
#include "translate/touchstone_file.h"

namespace qv::touchstone {

// Reports an error against the data's part; returns 15055.
MessageId Fail(const TouchstoneData& data, const std::string& text);
// "\nFile <path>, line <n>."
std::string AtLine(const TouchstoneData& data, int line);
const char* FileNameOf(const TouchstoneData& data);

// The line without its comment ("!" to the end) and without blanks at either end.
std::string_view Significant(std::string_view line);
// A line that starts a point: a digit, or a point followed by a digit.
bool IsDataLine(std::string_view text);
std::vector<std::string> Tokens(std::string_view text);
// A whole token as a finite number.
bool ReadNumber(const std::string& token, double& value);
// A value pair in the number format as a complex value.
ComplexNumber Decode(double first, double second, int format);

// The frequency of a point's first word in hertz: 0 as 1e-9 Hz, a word that is no
// number or a frequency beyond the range of numbers refused (naming the line).
MessageId PointFrequency(const TouchstoneData& data, const std::string& token, int line, double& hertz);

// A kind the port count cannot have (A, G, H or T beyond two ports): 15055 after the
// message, else 0.
MessageId CheckKindForPorts(const TouchstoneData& data, int line);

// Reads a version 2 file from its [Version] line (already read, `versionLine` its text,
// `lineNumber` its number). 0, or 15055 after reporting.
MessageId ReadVersion2Text(std::istream& in, TouchstoneData& data, std::vector<TouchstonePoint>& points,
                           std::string* optionLine, std::string_view versionLine, int lineNumber);

}  // namespace qv::touchstone
