#pragma once
// The tables node numbering leaves in a circuit document: where each node's label is
// drawn, and the junctions that get connection dots.
#include <cstdint>

namespace qv {

inline constexpr std::uint8_t kNodeLabelAnalog = 0;
inline constexpr std::uint8_t kNodeLabelDigital = 1;
inline constexpr std::uint8_t kNodeLabelUnused = 99;

inline constexpr std::uint8_t kInterfaceNone = 0;
inline constexpr std::uint8_t kInterfaceAtoD = 1;  // the digital side only reads the node
inline constexpr std::uint8_t kInterfaceDtoA = 2;  // some digital pin drives the node

struct NodeLabelEntry {
  int x = 0, y = 0;         // grid position: the first pin of the node found
  std::uint8_t kind = kNodeLabelUnused;
  std::uint8_t interface = kInterfaceNone;
  int sequence = 0;         // 1, 2, 3 ... in filling order; 0 unused
  int node = 0;             // interface entries: the analog node they belong to
  int page = 0;
  double value = 0;
  double secondValue = 0;
  int offsetX = 0, offsetY = 0;
  std::uint8_t selected = 0;
  std::int16_t named = 0;   // a node-name grid text lies on the node
};

// Junction marks.
inline constexpr std::int16_t kJunctionPlain = 0;
inline constexpr std::int16_t kJunctionDot = 1;      // more than two connections
inline constexpr std::int16_t kJunctionNodeName = 3;

struct NodeJunctionEntry {
  std::int16_t x = 0, y = 0;
  int node = 0;
  std::int16_t mark = kJunctionPlain;
  std::int16_t page = 0;
  int labelFlag = 0;        // 1 when the point is the label position of a node
};

}  // namespace qv
