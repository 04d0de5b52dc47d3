#pragma once
// Fuse maps of the programmable logic arrays: read from the part's DATA attribute or from
// a JEDEC fuse file, and turned into the pin lists of the array's output rows.
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct PldFuseMap {
  std::vector<std::uint8_t> fuses;  // one per fuse: 1 intact (input connected), 0 blown
  bool fromFile = false;            // a JEDEC file gave it (the model's layout applies)
  std::string fileName;
};

// Fuses of an array of `inputs` x `outputs`; twice that for the complemented-array kinds.
int PldFuseCount(int type, int inputs, int outputs);

// The DATA attribute: a radix flag (B, O or X) and digits between two '$'; bit i is fuse i,
// a '1' marking an intact fuse. 0, or 15055 after the error was reported for the part.
MessageId ReadPldData(const void* part, const std::string& text, int fuseCount, PldFuseMap& map);

// A JEDEC fuse file's text. `errorLine` gets the line (from 1) of a failing field.
MessageId ReadJedecText(const void* part, const std::string& text, PldFuseMap& map, int& errorLine);

// Resolves the name along the data path, reads the file (an open document of that name in
// preference to the disk) and its fuses.
MessageId ReadJedecFile(const void* part, const std::string& fileName, PldFuseMap& map);

// How the rows of a file's map are laid out (the timing model's OFFSET, COMPOFFSET,
// INSCALE and OUTSCALE; not given: -1).
struct PldLayout {
  double offset = -1, compOffset = -1, inScale = -1, outScale = -1;
};

// The pin entries of every output row: the inputs whose fuse is intact (a complemented
// input as its negated node), then the output node. 0, or 15055 after 13250.
MessageId BuildPldRows(const void* part, int type, const PldFuseMap& map, const PldLayout& layout,
                       const std::vector<int>& inputNodes, const std::vector<int>& outputNodes,
                       std::vector<std::vector<int>>& rows);

}  // namespace qv
