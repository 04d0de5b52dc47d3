#pragma once
// Shape primitives in their packed form: a primitive count, then records of code, flags,
// payload size and payload, little-endian and without padding, as shape libraries store
// them. Also the orientation codes 0..7 (bits 0-1 quarter turns, bit 2 mirror) and their
// composition.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/grid_rect.h"

namespace qv {

// Primitive codes.
enum ShapePrimitiveCode : int {
  kPrimIncludedShape = 1,
  kPrimLine = -1,
  kPrimRectangle = -2,
  kPrimEllipse = -3,
  kPrimArc = -4,
  kPrimBlock = -5,
  kPrimUnused7 = -7,
  kPrimUnused8 = -8,
  kPrimUnused11 = -11,
  kPrimDiamond = -12,
  kPrimText = -13,
  kPrimPolyClosed = -17,
  kPrimUnused18 = -18,
  kPrimPolyOpen = -19,
  kPrimSevenSegment = -22,
  kPrimLed = -23,
  kPrimSwitch = -24,
  kPrimCurrent = -25,
  kPrimSpstSwitch = -26,
  kPrimSpdtSwitch = -27,
  kPrimDpstSwitch = -28,
  kPrimTrafficLight = -29,
  kPrimMeter = -30,
  kPrimAnalogBar = -31,
  kPrimRelay = -32,
  kPrimAnalogLed = -33,
  kPrimMotor = -34,
};

// Primitive flags.
inline constexpr std::uint16_t kPrimSelected = 0x1;
inline constexpr std::uint16_t kPrimNewlyAdded = 0x2;
inline constexpr std::uint16_t kPrimFilled = 0x8;

struct ShapePrimitiveRow {
  int toolCommand;
  int code;
  const char* name;
};
inline constexpr int kShapePrimitiveRowCount = 25;
extern const ShapePrimitiveRow ShapePrimitiveTable[kShapePrimitiveRowCount];

// Payload layouts (byte offsets).
inline constexpr std::size_t kPolygonHeaderSize = 20;  // int16 count (padded), rectangle
inline constexpr std::size_t kPolygonPointSize = 8;
inline constexpr std::size_t kBlockHeaderSize = 20;    // int16 count, int16 spare, rectangle
inline constexpr std::size_t kBlockMarkSize = 12;      // int16 kind, 2 spare, x, y
inline constexpr std::size_t kTextHeaderSize = 54;     // rectangle, font, 32-byte face name
inline constexpr std::size_t kIncludeRecordSize = 68;  // x, y, orientation, reference, name
inline constexpr std::size_t kIncludeNameSize = 52;
inline constexpr std::size_t kPrimitiveHeaderSize = 8;

// Block pin-mark kinds.
enum BlockMarkKind : std::int16_t { kMarkNone = 0, kMarkClock = 1, kMarkInv = 2, kMarkInvClock = 3, kMarkLine = 4 };

using PrimitivePayload = std::vector<std::uint8_t>;

// A shape of a shape library: name, packed primitives and bounding rectangle.
struct ShapeRecord {
  std::string name;
  std::vector<std::uint8_t> primitives;  // packed form
  GridRect bounds;
  bool used = false;
  std::string sourceName;
};

// The one shape that stands for generated "AutoMacro" symbols.
extern ShapeRecord g_autoMacroShape;

bool IsTwoPointPrimitive(int code);
bool IsAlwaysFilledPrimitive(int code);

// The payload size of a code (the payload's own size for variable ones, 0 when it is
// null); 0 for codes without payload. A counter, when given, counts the record and the
// 8 header bytes are added.
std::size_t PrimitivePayloadSize(int code, int* counter, const PrimitivePayload* payload);
// Appends header and payload; 0 and nothing written for a code without payload size.
std::size_t AppendPackedPrimitive(std::vector<std::uint8_t>& out, const PrimitivePayload* payload,
                                  int code, std::uint16_t flags);
// The table name in upper case; an included shape's own name, or "Shape not Found".
std::string PrimitiveDisplayName(int code, std::string_view includedName);

// One record of a packed list.
struct PackedPrimitive {
  int code = 0;
  std::uint16_t flags = 0;
  PrimitivePayload payload;
};
// Starts a packed list with its count (patched by AppendPackedPrimitive callers).
std::vector<std::uint8_t> PackPrimitives(const std::vector<PackedPrimitive>& primitives);
// Reads a packed list; nullopt when the data are truncated or sizes disagree with codes.
std::optional<std::vector<PackedPrimitive>> UnpackPrimitives(std::span<const std::uint8_t> data);

// Orientation.
GridPoint OrientPinOffset(int orientation, int dx, int dy);
GridPoint OrientAndOffsetPoint(int orientation, int x, int y, int dx, int dy);
GridRect TransformRect(int orientation, int dx, int dy, GridRect rect);
// Applying transform a to something already at orientation c.
int ComposeOrientation(int a, int c);

// Little-endian field access inside payload blocks.
std::int32_t ReadInt32(const PrimitivePayload& p, std::size_t offset);
std::int16_t ReadInt16(const PrimitivePayload& p, std::size_t offset);
void WriteInt32(PrimitivePayload& p, std::size_t offset, std::int32_t value);
void WriteInt16(PrimitivePayload& p, std::size_t offset, std::int16_t value);
GridRect ReadRect(const PrimitivePayload& p, std::size_t offset);
void WriteRect(PrimitivePayload& p, std::size_t offset, const GridRect& r);

// Payload builders.
PrimitivePayload MakeRectPayload(const GridRect& r);  // two corners or end points
PrimitivePayload MakePolygonPayload(const std::vector<GridPoint>& points);
PrimitivePayload MakeArcPayload(const GridRect& ellipse, GridPoint start, GridPoint end);
PrimitivePayload MakeBlockPayload(const GridRect& r, const std::vector<std::int16_t>& kinds,
                                  const std::vector<GridPoint>& marks);
PrimitivePayload MakeIncludePayload(int x, int y, int orientation, std::string_view name);

}  // namespace qv
