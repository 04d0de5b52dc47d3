#pragma once
// The two-way serialize stream: formats that are plain sequences of values, separated by
// commas and line ends, are written and read by one sequence of KeyedFile::Serialize...
// calls (declared in keyed_file.h). Section markers are whole lines ":**** name ****"
// with the name in lower case.
#include "core/keyed_file.h"

namespace qv {

// Flag: the value is followed by a line end instead of a comma.
inline constexpr int kSerializeLineEnd = 0x80;

}  // namespace qv
