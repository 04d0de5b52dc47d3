/*
 * Packs lists of shape primitives into byte blocks, unpacks them with full checks, builds the
 * payloads of the single kinds and turns points and rectangles by one of eight orientations. A
 * block is a 16-bit count followed by items of code, flags, size and payload, with numbers stored
 * low byte first. PrimitivePayloadSize is the one rule for payload lengths, and both packing and
 * unpacking rely on it, so a new kind of primitive has to be entered there first. The payload
 * builders write through the same small integer functions that readers use to fetch single fields.
 */
#include "circuit/shape_primitives.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qv {

// Rows with code 0, "Root" among them, stand for no primitive, and PrimitiveDisplayName passes
// over them.
const ShapePrimitiveRow ShapePrimitiveTable[kShapePrimitiveRowCount] = {
    {17561, 0, ""},
    {17591, 0, ""},
    {17570, -2, "Rectangle"},
    {17571, -12, "Diamond"},
    {17569, -3, "Ellipse"},
    {17572, -4, "Arc"},
    {17592, -5, "Block"},
    {17568, -1, "Line"},
    {17588, -17, "POLY CLOSED"},
    {17589, -19, "POLY OPEN"},
    {17590, 0, "Root"},
    {17593, -13, "Text"},
    {17594, -22, "Seven Segment"},
    {17595, -23, "Led"},
    {17596, -24, "Switch"},
    {17597, -26, "Animated SPST Switch"},
    {17598, -27, "Animated SPDT Switch"},
    {17599, -28, "Animated DPST Switch"},
    {17600, -29, "Animated Traffic Light"},
    {17601, -30, "Animated Meter"},
    {17602, -31, "Animated Analog Bar"},
    {17603, -32, "Animated Relay"},
    {17604, -33, "Animated Analog Led"},
    {17605, -34, "Animated Motor"},
    {17606, -25, "Current"},
};

// Lives outside the library lists, so its address stays valid while libraries are loaded and
// removed.
ShapeRecord g_autoMacroShape{"AutoMacro", {}, {}, false, {}};

// These kinds store one rectangle of 16 bytes. The second part is a range over the negative
// display codes, from -22 (seven segment) down to -34 (motor) in the table, so a code within it
// counts as two-point without being named.
bool IsTwoPointPrimitive(int code) {
  return code == kPrimLine || code == kPrimRectangle || code == kPrimEllipse ||
         code == kPrimDiamond || (code <= kPrimSevenSegment && code >= kPrimMotor);
}

// The animated switches, the relay and the motor give false here, although they are two-point
// displays like the others.
bool IsAlwaysFilledPrimitive(int code) {
  switch (code) {
    case kPrimSevenSegment: case kPrimLed: case kPrimSwitch: case kPrimCurrent:
    case kPrimTrafficLight: case kPrimMeter: case kPrimAnalogBar: case kPrimAnalogLed:
      return true;
    default:
      return false;
  }
}

// Without a counter the result is the payload length alone; with one, the 8 header bytes are added
// and the counter goes up, so a rectangle gives 16 or 24. Variable-size kinds take the length of
// the payload passed in, 0 for null. An unknown code returns 0 and leaves the counter alone.
std::size_t PrimitivePayloadSize(int code, int* counter, const PrimitivePayload* payload) {
  std::size_t size = 0;
  if (IsTwoPointPrimitive(code) || code == kPrimUnused7 || code == kPrimUnused8) {
    size = 16;
  } else if (code == kPrimArc || code == kPrimUnused11) {
    size = 32;
  } else if (code == kPrimIncludedShape || code == kPrimPolyClosed || code == kPrimUnused18 ||
             code == kPrimPolyOpen || code == kPrimText || code == kPrimBlock) {
    size = payload ? payload->size() : 0;
  } else {
    return 0;
  }
  if (counter) {
    ++*counter;
    size += kPrimitiveHeaderSize;
  }
  return size;
}

namespace {

// Low byte first: 0x1234 in 2 bytes is appended as 0x34, 0x12.
void AppendLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does no range check of its own; callers make sure that offset + bytes lies within the data.
std::uint32_t ReadLe(std::span<const std::uint8_t> data, std::size_t offset, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(data[offset + i]) << (8 * i);
  return value;
}

}  // namespace

std::size_t AppendPackedPrimitive(std::vector<std::uint8_t>& out, const PrimitivePayload* payload,
                                  int code, std::uint16_t flags) {
  // Size 0 means an unknown code or an empty variable payload: nothing is appended, and the 0
  // returned tells PackPrimitives not to count the item.
  const std::size_t size = PrimitivePayloadSize(code, nullptr, payload);
  if (size == 0) return 0;
  AppendLe(out, static_cast<std::uint16_t>(code), 2);
  AppendLe(out, flags, 2);
  AppendLe(out, static_cast<std::uint32_t>(size), 4);
  const std::size_t available = payload ? payload->size() : 0;
  // Brings fixed-size kinds to their exact length: a line with 10 payload bytes gets 6 zeros, one
  // with 20 loses the last 4.
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < available ? (*payload)[i] : 0);
  return size + kPrimitiveHeaderSize;
}

std::string PrimitiveDisplayName(int code, std::string_view includedName) {
  if (code == kPrimIncludedShape)
    return includedName.empty() ? std::string("Shape not Found") : std::string(includedName);
  // The first row with the code wins, and its name is given in capitals, "RECTANGLE" for
  // "Rectangle". A code without a row gives an empty text.
  for (const ShapePrimitiveRow& row : ShapePrimitiveTable) {
    if (row.code == code && code != 0) {
      std::string name = row.name;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return name;
    }
  }
  return {};
}

std::vector<std::uint8_t> PackPrimitives(const std::vector<PackedPrimitive>& primitives) {
  std::vector<std::uint8_t> out;
  // Holds the place of the count, which is known only after the loop because skipped items do not
  // count.
  AppendLe(out, 0, 2);
  std::uint16_t count = 0;
  for (const PackedPrimitive& p : primitives) {
    if (AppendPackedPrimitive(out, &p.payload, p.code, p.flags) != 0) ++count;
  }
  out[0] = static_cast<std::uint8_t>(count);
  out[1] = static_cast<std::uint8_t>(count >> 8);
  return out;
}

std::optional<std::vector<PackedPrimitive>> UnpackPrimitives(std::span<const std::uint8_t> data) {
  if (data.size() < 2) return std::nullopt;
  const int count = static_cast<std::int16_t>(ReadLe(data, 0, 2));
  if (count < 0) return std::nullopt;
  std::vector<PackedPrimitive> result;
  std::size_t offset = 2;
  for (int i = 0; i < count; ++i) {
    // `offset` never exceeds data.size(), so the subtraction cannot wrap.
    if (data.size() - offset < kPrimitiveHeaderSize) return std::nullopt;
    PackedPrimitive p;
    p.code = static_cast<std::int16_t>(ReadLe(data, offset, 2));
    p.flags = static_cast<std::uint16_t>(ReadLe(data, offset + 2, 2));
    const std::uint32_t size = ReadLe(data, offset + 4, 4);
    offset += kPrimitiveHeaderSize;
    // The size is read as unsigned, so a negative one in the file becomes a huge value and is
    // refused here as well.
    if (size > data.size() - offset) return std::nullopt;
    p.payload.assign(data.begin() + offset, data.begin() + offset + size);
    // A fixed-size code must carry exactly its size; an unknown code is malformed.
    const std::size_t expected = PrimitivePayloadSize(p.code, nullptr, &p.payload);
    if (expected != size) return std::nullopt;
    offset += size;
    result.push_back(std::move(p));
  }
  return result;
}

// The low two bits are quarter turns and bit 4 flips y after the turn. (3, 1) becomes (-1, 3) for
// orientation 1 and (-1, -3) for 5; flipping before the turn would give (1, 3) instead.
GridPoint OrientPinOffset(int orientation, int dx, int dy) {
  GridPoint p;
  switch (orientation & 3) {
    case 0: p = {dx, dy}; break;
    case 1: p = {-dy, dx}; break;
    case 2: p = {-dx, -dy}; break;
    default: p = {dy, -dx}; break;
  }
  if (orientation & 4) p.y = -p.y;
  return p;
}

GridPoint OrientAndOffsetPoint(int orientation, int x, int y, int dx, int dy) {
  GridPoint p = OrientPinOffset(orientation, x, y);
  return {p.x + dx, p.y + dy};
}

// The corners are moved singly and not sorted again. {0, 0, 4, 2} with orientation 1 and no offset
// gives {0, 0, -2, 4}, whose left is greater than its right.
GridRect TransformRect(int orientation, int dx, int dy, GridRect rect) {
  const GridPoint a = OrientAndOffsetPoint(orientation, rect.left, rect.top, dx, dy);
  const GridPoint b = OrientAndOffsetPoint(orientation, rect.right, rect.bottom, dx, dy);
  return GridRect{a.x, a.y, b.x, b.y};
}

// Gives the single orientation equal to applying c first and then a; the order matters. For a = 1
// and c = 4 the entry is 7: (3, 1) goes to (3, -1) and then to (1, 3), just as 7 does directly.
// With the two exchanged the entry is 5.
int ComposeOrientation(int a, int c) {
  static constexpr int kTable[8][8] = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 0, 7, 4, 5, 6}, {2, 3, 0, 1, 6, 7, 4, 5},
      {3, 0, 1, 2, 5, 6, 7, 4}, {4, 5, 6, 7, 0, 1, 2, 3}, {5, 6, 7, 4, 3, 0, 1, 2},
      {6, 7, 4, 5, 2, 3, 0, 1}, {7, 4, 5, 6, 1, 2, 3, 0}};
  return kTable[a & 7][c & 7];
}

// A field that does not lie wholly inside the payload reads as 0, so short payloads need no check
// by the caller.
std::int32_t ReadInt32(const PrimitivePayload& p, std::size_t offset) {
  if (offset + 4 > p.size()) return 0;
  return static_cast<std::int32_t>(ReadLe(p, offset, 4));
}

std::int16_t ReadInt16(const PrimitivePayload& p, std::size_t offset) {
  if (offset + 2 > p.size()) return 0;
  return static_cast<std::int16_t>(ReadLe(p, offset, 2));
}

// Grows the payload with zeros when the field lies beyond its end. In a fixed-size kind that
// changes the length UnpackPrimitives expects, so offsets must stay within its size.
void WriteInt32(PrimitivePayload& p, std::size_t offset, std::int32_t value) {
  if (offset + 4 > p.size()) p.resize(offset + 4, 0);
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

void WriteInt16(PrimitivePayload& p, std::size_t offset, std::int16_t value) {
  if (offset + 2 > p.size()) p.resize(offset + 2, 0);
  for (int i = 0; i < 2; ++i) p[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> (8 * i));
}

GridRect ReadRect(const PrimitivePayload& p, std::size_t offset) {
  return GridRect{ReadInt32(p, offset), ReadInt32(p, offset + 4), ReadInt32(p, offset + 8),
                  ReadInt32(p, offset + 12)};
}

void WriteRect(PrimitivePayload& p, std::size_t offset, const GridRect& r) {
  WriteInt32(p, offset, r.left);
  WriteInt32(p, offset + 4, r.top);
  WriteInt32(p, offset + 8, r.right);
  WriteInt32(p, offset + 12, r.bottom);
}

PrimitivePayload MakeRectPayload(const GridRect& r) {
  PrimitivePayload p(16, 0);
  WriteRect(p, 0, r);
  return p;
}

// Layout: the number of points at 0, their bounding rectangle at 4, then x and y of each point
// behind the header. No points give a zero rectangle.
PrimitivePayload MakePolygonPayload(const std::vector<GridPoint>& points) {
  PrimitivePayload p(kPolygonHeaderSize + kPolygonPointSize * points.size(), 0);
  WriteInt16(p, 0, static_cast<std::int16_t>(points.size()));
  GridRect bounds{0, 0, 0, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const GridPoint& q = points[i];
    // The first point replaces the zero rectangle, so the origin does not enter the bounds: (5, 5)
    // and (9, 7) give {5, 5, 9, 7}.
    bounds = i == 0 ? GridRect{q.x, q.y, q.x, q.y} : UnionRect(bounds, GridRect{q.x, q.y, q.x, q.y});
    WriteInt32(p, kPolygonHeaderSize + kPolygonPointSize * i, q.x);
    WriteInt32(p, kPolygonHeaderSize + kPolygonPointSize * i + 4, q.y);
  }
  WriteRect(p, 4, bounds);
  return p;
}

// 16 bytes for the ellipse's rectangle and 8 for each end point make the 32 bytes fixed for this
// kind.
PrimitivePayload MakeArcPayload(const GridRect& ellipse, GridPoint start, GridPoint end) {
  PrimitivePayload p(32, 0);
  WriteRect(p, 0, ellipse);
  WriteInt32(p, 16, start.x);
  WriteInt32(p, 20, start.y);
  WriteInt32(p, 24, end.x);
  WriteInt32(p, 28, end.y);
  return p;
}

PrimitivePayload MakeBlockPayload(const GridRect& r, const std::vector<std::int16_t>& kinds,
                                  const std::vector<GridPoint>& marks) {
  // Kinds and marks belong together by index; surplus entries of the longer list are dropped.
  const std::size_t n = std::min(kinds.size(), marks.size());
  PrimitivePayload p(kBlockHeaderSize + kBlockMarkSize * n, 0);
  WriteInt16(p, 0, static_cast<std::int16_t>(n));
  WriteRect(p, 4, r);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = kBlockHeaderSize + kBlockMarkSize * i;
    // The kind takes 2 bytes and x starts at 4, so bytes 2 and 3 of a mark stay zero.
    WriteInt16(p, at, kinds[i]);
    WriteInt32(p, at + 4, marks[i].x);
    WriteInt32(p, at + 8, marks[i].y);
  }
  return p;
}

PrimitivePayload MakeIncludePayload(int x, int y, int orientation, std::string_view name) {
  PrimitivePayload p(kIncludeRecordSize, 0);
  WriteInt32(p, 0, x);
  WriteInt32(p, 4, y);
  WriteInt32(p, 8, orientation);
  // Bytes 12-15 are the reference slot of the resolved shape: zero in packed data, the
  // shape is found again by name.
  const std::size_t n = std::min(name.size(), kIncludeNameSize - 1);
  // At most kIncludeNameSize - 1 bytes are copied into the zeroed record, so a NUL always follows
  // the name.
  std::memcpy(p.data() + 16, name.data(), n);
  return p;
}

}  // namespace qv
