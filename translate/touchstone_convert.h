#pragma once
// Converts the points of a Touchstone file from the file's parameter kind into Y, S, Z, G
// or H parameters (the matrix arithmetic is core's network matrices). One reference
// resistance serves every port.
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "core/paths.h"  // IsTouchstoneFileName
#include "translate/touchstone_file.h"

namespace qv {

// out gets one point per input point, with the input's frequency and the matrix of kind
// `to` ('Y', 'S', 'Z', 'G' or 'H'). 0; 15051 when a point's matrix has no such form
// (singular); 15002 when out of memory. H and G need one or two ports, A and T two.
MessageId ConvertTouchstonePoints(const TouchstoneData& data, char to, const std::vector<TouchstonePoint>& in,
                                  std::vector<TouchstonePoint>& out);

inline MessageId ConvertToY(const TouchstoneData& d, std::vector<TouchstonePoint>& out,
                            const std::vector<TouchstonePoint>& in) {
  return ConvertTouchstonePoints(d, 'Y', in, out);
}

}  // namespace qv

namespace qv {

// Converts the points read from data.path to `kind` and writes them to `to` in `format`
// with the data's unit and R. 0, or 15055 after reporting.
MessageId WriteConvertedTouchstone(const TouchstoneData& data, const std::vector<TouchstonePoint>& points, char kind,
                                   int format, const std::string& to);

}  // namespace qv
