#pragma once
// The COLOR text of an analog LED part: a colour type's name, its forward voltage VOn and
// its on current IOn, joined by commas ("Red,1.7,0.015"). The compiler reads the two
// values, the LED colour types of the settings keep such texts.
#include <string>

namespace qv {

// Empty outputs without a comma; otherwise the name before the first comma and the next
// two value tokens after it (separators skipped, a braced expression one token).
void ParseLedType(const std::string& text, std::string& name, std::string& onVoltage, std::string& onCurrent);

}  // namespace qv
