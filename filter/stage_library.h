#pragma once
// The stage template library "FILTER.BIN" of the program folder: named templates, each a
// run of element records (grid texts, wires, parts by electrical type).
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr int kMaxStageTemplates = 61;
inline constexpr int kStageRecordKindGridText = -2;
inline constexpr int kStageRecordKindWire = -1;

struct StageRecord {
  int kind = 0;          // -2 grid text, -1 wire, else the part's electrical type
  std::string text;      // label text or PART name
  int x = 0, y = 0;      // position, or a wire's first end
  int x2 = 0, y2 = 0;    // a wire's second end
  int partOffset[2] = {0, 0};
  int valueOffset[2] = {0, 0};
  int orientation = 0;
};

struct StageLibrary {
  std::vector<std::string> names;
  std::vector<std::vector<StageRecord>> templates;

  // The template of that name (case ignored), or null.
  const std::vector<StageRecord>* Find(const std::string& name) const;
};

// Reads FILTER.BIN of the program folder. A missing file is message 13651 with its path;
// a file that is not a template library (or declares more templates than the library
// holds, or records beyond its end) is reported as a bad format; both give 15055.
MessageId LoadStageLibrary(StageLibrary& library);
// The same from a path (the reading itself; nothing is reported).
MessageId ReadStageLibrary(const std::string& path, StageLibrary& library);

}  // namespace qv
