/*
 * Reads shape libraries of versions 7 to 13, brings their primitive blocks to one current form,
 * writes them in versions 10 to 13, and loads the registered libraries at start-up. Reading takes
 * two passes: the records first fill the shape list and, for headerless files, a table from shape
 * number to shape; then each block is split into raw items, repaired and joined again. Loading
 * goes from the start-up loop through the read of one library to its upgrade, which may remove the
 * entry from the shared list in ShapeLibraries(). An index or reference into that list may
 * therefore be stale after a load.
 */
#include "circuit/shape_library_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_primitives.h"
#include "core/binary_file.h"
#include "core/file_base.h"
#include "core/key_writers.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kOkCancelWarning = 0x31;
constexpr std::size_t kOldNameSize = 16;          // the name field of versions 7 to 10
constexpr std::size_t kOldReferenceSize = 32;     // a reference of versions 9 and 10
// The number is not among these bytes: it is the code of the item itself.
constexpr std::size_t kOldIndexReferenceSize = 12;  // a reference by number, versions 7 and 8
constexpr std::size_t kOldReferenceNameAt = 10;
// The 4-byte mark fills bytes 28 to 31 and so ends the 32-byte reference; bytes 10 to 27 before it
// are read as the name.
constexpr std::size_t kOldReferenceMarkAt = 28;
constexpr std::uint32_t kOldReferenceMark = 0xBBBBBBBB;
constexpr std::size_t kFaceNameAt = 22;
constexpr std::size_t kFaceNameSize = 32;
constexpr std::size_t kFaceIndexAt = 18;
constexpr std::size_t kIncludeShapeSlot = 12;
constexpr std::size_t kIncludeNameAt = 16;
constexpr int kMaxInt16 = std::numeric_limits<std::int16_t>::max();

// One item of a block as stored, before its code is known to be a current one.
struct RawItem {
  // Signed: FixUpItems takes a code of 0 or more as a reference, and in versions 7 and 8 as the
  // number of a shape.
  int code = 0;
  std::uint16_t flags = 0;
  PrimitivePayload payload;
};

std::optional<std::vector<RawItem>> SplitBlock(const std::vector<std::uint8_t>& block) {
  std::vector<RawItem> items;
  // No bytes at all count as an empty list, while a single byte cannot hold the 16-bit count and
  // is malformed.
  if (block.empty()) return items;
  if (block.size() < 2) return std::nullopt;
  const int count = LoadInt16(block.data());
  std::size_t at = 2;
  for (int i = 0; i < count; ++i) {
    // The bytes left are compared rather than a sum: `at` never passes the end of the block, so
    // the unsigned subtraction cannot wrap. A 2-byte block with count 1 leaves 0 bytes and fails
    // here.
    if (block.size() - at < kPrimitiveHeaderSize) return std::nullopt;
    RawItem item;
    item.code = LoadInt16(block.data() + at);
    item.flags = static_cast<std::uint16_t>(LoadInt16(block.data() + at + 2));
    const std::int32_t size = LoadInt32(block.data() + at + 4);
    at += kPrimitiveHeaderSize;
    // With 20 bytes left a size of 20 passes and 21 fails. An item of size 0 is accepted here and
    // left for FixUpItems to drop.
    if (size < 0 || static_cast<std::size_t>(size) > block.size() - at) return std::nullopt;
    item.payload.assign(block.begin() + static_cast<std::ptrdiff_t>(at),
                        block.begin() + static_cast<std::ptrdiff_t>(at) + size);
    at += static_cast<std::size_t>(size);
    items.push_back(std::move(item));
  }
  // Bytes behind the last counted item are ignored, so they are gone once JoinBlock has written
  // the list again.
  return items;
}

// Writes the items as they are (codes unknown to PackPrimitives included).
std::vector<std::uint8_t> JoinBlock(const std::vector<RawItem>& items) {
  // The first two bytes hold the count; each item follows as an 8-byte header (code, flags, size)
  // and its payload. One item with 16 payload bytes gives 2 + 8 + 16 = 26 bytes, which SplitBlock
  // takes apart again.
  std::vector<std::uint8_t> block(2, 0);
  StoreInt16(block.data(), static_cast<std::int16_t>(items.size()));
  for (const RawItem& item : items) {
    unsigned char header[kPrimitiveHeaderSize];
    StoreInt16(header, static_cast<std::int16_t>(item.code));
    StoreInt16(header + 2, static_cast<std::int16_t>(item.flags));
    StoreInt32(header + 4, static_cast<std::int32_t>(item.payload.size()));
    block.insert(block.end(), header, header + kPrimitiveHeaderSize);
    block.insert(block.end(), item.payload.begin(), item.payload.end());
  }
  return block;
}

// A NUL-terminated text inside a payload, at most `size` bytes.
std::string PayloadText(const PrimitivePayload& payload, std::size_t at, std::size_t size) {
  // A start at or behind the end gives an empty text. Without a NUL the text stops at the end of
  // the field or of the payload, whichever comes first.
  if (at >= payload.size()) return {};
  const std::size_t end = std::min(payload.size(), at + size);
  const auto first = payload.begin() + static_cast<std::ptrdiff_t>(at);
  const auto last = std::find(first, payload.begin() + static_cast<std::ptrdiff_t>(end), 0);
  return std::string(first, last);
}

// The payload must already hold at + size bytes, and size must be at least 1. The whole field is
// cleared first, so nothing of a longer earlier text remains, and the text is cut to size - 1
// bytes to keep a closing NUL.
void PutPayloadText(PrimitivePayload& payload, std::size_t at, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::fill(payload.begin() + static_cast<std::ptrdiff_t>(at), payload.begin() + static_cast<std::ptrdiff_t>(at + size), 0);
  std::memcpy(payload.data() + at, text.data(), n);
}

// Gives the face for texts stored without one. Arial stands in while the font table is empty,
// where front() would be undefined.
std::string FirstFaceName() {
  const std::vector<std::string>& faces = FontFaceTable();
  return faces.empty() ? std::string("Arial") : faces.front();
}

// A reference to another shape in the old forms becomes the include record of today.
PrimitivePayload IncludeRecordFromOld(const PrimitivePayload& old, const std::string& name) {
  // Serves the 12-byte and the 32-byte form, which agree in their first 10 bytes; the caller has
  // checked the exact size. Only the low half of the orientation (bytes 8 and 9) is copied, and
  // the zeroed record supplies the high half.
  PrimitivePayload record(kIncludeRecordSize, 0);
  std::copy(old.begin(), old.begin() + 10, record.begin());  // x, y, orientation
  PutPayloadText(record, kIncludeNameAt, kIncludeNameSize, name);
  return record;
}

// Brings the items of one shape to the current form (see ReadShapeLibraryFile); false
// when an item cannot be one of a shape.
bool FixUpItems(std::vector<RawItem>& items, const ShapeLibraryFile& library, bool oldFormat) {
  // Items are moved into a new list as they pass. After a false return `items` is partly moved out
  // and must be dropped, as ReadShapeLibraryFile does by leaving the shape's block unchanged.
  std::vector<RawItem> fixed;
  for (RawItem& item : items) {
    if (item.code == kPrimText) {
      // The 22 bytes in front of the face name field plus at least one byte behind them.
      if (item.payload.size() < kFaceNameAt + 1) return false;
      if (library.version >= 10 && !oldFormat) {
        if (item.payload.size() < kTextHeaderSize + 1) return false;
        // A stored face index counts in the font table of the program that wrote the file, so the
        // face is looked up by name, added if absent, and the index replaced by the one valid
        // here.
        const int face = FindOrAddFontFace(PayloadText(item.payload, kFaceNameAt, kFaceNameSize));
        WriteInt16(item.payload, kFaceIndexAt, static_cast<std::int16_t>(face));
      } else {
        // Older texts follow the font at once: the face name field is made room for.
        item.payload.insert(item.payload.begin() + kFaceNameAt, kFaceNameSize, 0);
        // The insertion moves the text from byte 22 to byte 54: a payload of 30 bytes is now 62
        // bytes long, with the name in bytes 22 to 53.
        PutPayloadText(item.payload, kFaceNameAt, kFaceNameSize, FirstFaceName());
      }
    } else if (item.code >= 0) {
      // Needs the complete index table. With a table of 4 entries, code 2 takes the name of entry
      // 2; code 5 lies outside, so the record gets an empty name instead of failing the file.
      if (oldFormat && item.payload.size() == kOldIndexReferenceSize) {
        const std::size_t number = static_cast<std::size_t>(item.code);
        const ShapeRecord* target = number < library.indexTable.size() ? library.indexTable[number] : nullptr;
        item.payload = IncludeRecordFromOld(item.payload, target ? target->name : std::string());
        item.code = kPrimIncludedShape;
      } else if (item.payload.size() == kOldReferenceSize) {
        item.payload = IncludeRecordFromOld(item.payload, PayloadText(item.payload, kOldReferenceNameAt,
                                                                      kOldReferenceMarkAt - kOldReferenceNameAt));
        item.code = kPrimIncludedShape;
      }
      // Whichever form came in, a code of 0 or more must by now be a full-size include record;
      // otherwise the shape, and with it the file, is refused.
      if (item.code != kPrimIncludedShape || item.payload.size() != kIncludeRecordSize) return false;
      // The slot of the resolved shape means nothing outside the program that wrote it.
      WriteInt32(item.payload, kIncludeShapeSlot, 0);
    }
    // Variable-size codes give back the payload's own length, so the comparison below can fail
    // only for fixed-size ones. Unknown codes give 0 and are dropped, because one left in with a
    // payload would make UnpackPrimitives refuse the whole shape.
    const std::size_t expected = PrimitivePayloadSize(item.code, nullptr, &item.payload);
    if (expected == 0) continue;  // a code without payload is never kept
    if (expected != item.payload.size()) return false;
    fixed.push_back(std::move(item));
  }
  items = std::move(fixed);
  return true;
}

// The path is recorded as last error text in both cases. Once the message has been shown, the
// returned id changes to kMsgAlreadyReported, so callers that test IsSilentMessage do not show it
// twice.
MessageId Fail(MessageId id, const std::string& path, bool report) {
  SetLastErrorText(path);
  if (!report) return id;
  ReportMessage("E", id, path.c_str());
  return kMsgAlreadyReported;
}

// A name that fills all 16 bytes has no NUL in the file, hence the bounded length search.
std::string ReadFixedName(BinaryFile& file) {
  char name[kOldNameSize + 1] = {};
  file.Read(name, kOldNameSize);
  return std::string(name, ::strnlen(name, kOldNameSize));
}

// One shape record; false at the first read error.
bool ReadShapeRecord(BinaryFile& file, ShapeRecord& shape, int version) {
  // Up to version 10 the name is a fixed 16-byte field; from version 11 on it has its own length.
  if (version < 11) {
    shape.name = ReadFixedName(file);
  } else if (file.ReadStringHandle(shape.name) != kMsgOk) {
    return false;
  }
  if (version == 12) FixOldSwitchName(shape.name);
  shape.bounds.left = file.ReadInt32();
  shape.bounds.top = file.ReadInt32();
  shape.bounds.right = file.ReadInt32();
  shape.bounds.bottom = file.ReadInt32();
  const std::int32_t length = file.ReadInt32();
  // The five numbers are read without single checks; the error state is tested once here, before a
  // value is used.
  if (file.error) return false;
  // Bounds far outside any drawing are a damaged record (their sums would leave the
  // int range where the shape is placed).
  constexpr std::int32_t kMaxBound = 32000;
  for (const std::int32_t b : {shape.bounds.left, shape.bounds.top, shape.bounds.right, shape.bounds.bottom})
    if (b < -kMaxBound || b > kMaxBound) {
      file.error = kMsgBadFileFormat;
      return false;
    }
  if (length > 0) {
    // Tested before the resize, so a damaged length cannot request more memory than the file has
    // bytes left.
    if (length > file.BytesLeft()) {
      file.error = kMsgBadFileFormat;
      return false;
    }
    shape.primitives.resize(static_cast<std::size_t>(length));
    file.Read(shape.primitives.data(), shape.primitives.size());
  }
  return !file.error;
}

// ---- Writing -------------------------------------------------------------------------

// The block of a shape as an older version stores it: the animated displays, unknown to
// those versions, become rectangles; version 10 keeps references in its 32-byte form.
std::vector<std::uint8_t> OldBlock(const ShapeRecord& shape, int version) {
  // Works on a split copy, so the shape in memory keeps its displays and full names. A block that
  // cannot be split is written unchanged.
  auto items = SplitBlock(shape.primitives);
  if (!items) return shape.primitives;
  for (RawItem& item : *items) {
    // The codes are negative and run downwards, so kPrimSpstSwitch is the upper end of the range.
    // Displays and rectangles both have 16-byte payloads, so changing the code is enough.
    if (item.code <= kPrimSpstSwitch && item.code >= kPrimMotor) item.code = kPrimRectangle;
    if (version == 10 && item.code >= 0) {
      PrimitivePayload old(kOldReferenceSize, 0);
      std::copy(item.payload.begin(), item.payload.begin() + std::min<std::size_t>(10, item.payload.size()), old.begin());
      const std::string name = PayloadText(item.payload, kIncludeNameAt, kIncludeNameSize);
      // A field of 17 bytes keeps 16 characters and a NUL, in bytes 10 to 26, clear of the mark at
      // 28. A name of 20 characters is cut to its first 16.
      PutPayloadText(old, kOldReferenceNameAt, 17, name.substr(0, kOldNameSize));
      WriteInt32(old, kOldReferenceMarkAt, static_cast<std::int32_t>(kOldReferenceMark));
      item.code = kPrimIncludedShape;
      item.payload = std::move(old);
    }
  }
  return JoinBlock(*items);
}

// Names may have up to 32767 bytes; block sizes and the number of shapes must fit the signed
// 32-bit fields they are written to. The writer asks before it opens the file, so a refused
// library leaves the old file as it was.
bool LibraryFits(const ShapeLibraryFile& library) {
  for (const ShapeRecord& shape : library.shapes)
    if (shape.name.size() > static_cast<std::size_t>(kMaxInt16) ||
        shape.primitives.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      return false;
  return library.shapes.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

// Shorter names are padded with NULs. One of 16 bytes or more fills the field without a NUL, which
// ReadFixedName allows for.
void WriteFixedName(BinaryFile& file, const std::string& name) {
  char field[kOldNameSize] = {};
  std::memcpy(field, name.data(), std::min(name.size(), kOldNameSize));
  file.Write(field, kOldNameSize);
}

// Whether a name the user chose for an upgraded library is taken by another library.
bool IsNameOfAnotherLibrary(const std::string& name, int self) {
  // Library `self` is left out, so an upgraded library may be saved under its own present path.
  const auto& libraries = ShapeLibraries().g_shapeLibraries;
  for (int i = 0; i < static_cast<int>(libraries.size()); ++i)
    if (i != self && NamesEqualNoCase(libraries[static_cast<std::size_t>(i)].stamp.path, name)) return true;
  return false;
}

}  // namespace

std::string GetDefaultShapeLibraryName() { return ProgramFilePath(kDefaultShapeLibraryName); }

MessageId ReadShapeLibraryFile(ShapeLibraryFile& library, const std::string& path, bool report) {
  // The table points into the shape list, so the two are cleared together. Both this and the stamp
  // update come before the open: a file that cannot be opened leaves the library without shapes.
  library.indexTable.clear();
  library.shapes.clear();
  library.stamp.writable = CanWriteFile(path) ? 1 : 0;
  library.stamp.modified = static_cast<std::int32_t>(FileModificationTime(path));
  BinaryFile file;
  if (MessageId result = file.OpenRead(path)) return result;
  // The extension alone decides between the two layouts; the content is not probed.
  const bool oldFormat = !EqualNoCase(GetFileExtension(path), ".shp");
  int count = 0;
  if (!oldFormat) {
    std::int32_t version = 0;
    if (file.ReadHeader("SHP", &version) != kMsgOk) {
      file.Close();
      return Fail(kMsgNotRecognizedFormat, path, report);
    }
    library.version = version;
    if (version < 9 || version > 13) {
      file.Close();
      return Fail(kMsgCantReadVersion, path, report);
    }
    count = file.ReadInt32();
  } else {
    library.version = file.ReadInt16();
    if (library.version != 7 && library.version != 8) {
      file.Close();
      return Fail(kMsgCantReadVersion, path, report);
    }
    count = file.ReadInt16();
    const int tableSize = file.ReadInt16();
    if (tableSize < 0 && !file.error) file.error = kMsgBadFileFormat;
    // Version 7 gets one entry more than the stored size. A stored 10 gives entries 0 to 10 in
    // version 7 and 0 to 9 in version 8; entry 0 stays null because shape numbers start at 1.
    if (!file.error) library.indexTable.assign(static_cast<std::size_t>(tableSize + (library.version == 7 ? 1 : 0)), nullptr);
  }
  // Every record takes at least 22 bytes: a count beyond that is a damaged file.
  if (!file.error && (count < 0 || count > file.BytesLeft() / 22)) file.error = kMsgBadFileFormat;
  MessageId result = kMsgOk;
  try {
    for (int n = 0; n < count && !file.error; ++n) {
      int number = 0;
      if (oldFormat) number = file.ReadInt16();
      ShapeRecord& shape = library.shapes.emplace_back();
      if (!ReadShapeRecord(file, shape, library.version)) {
        // The half-read record is taken out again; the shapes before it stay in the list.
        library.shapes.pop_back();
        break;
      }
      if (!oldFormat) continue;
      // Shapes are known by their number there; one outside the table is dropped.
      if (number >= 1 && number < static_cast<int>(library.indexTable.size()))
        library.indexTable[static_cast<std::size_t>(number)] = &shape;
      else
        library.shapes.pop_back();
    }
    // A read that ran out of bytes is a damaged file, not a failed write.
    result = file.error == kMsgWriteFailed ? kMsgBadFileFormat : file.error;
    // The repair waits until all records are read, because a reference by number may point to a
    // shape that comes later in the file.
    if (result == kMsgOk) {
      for (ShapeRecord& shape : library.shapes) {
        auto items = SplitBlock(shape.primitives);
        if (!items || !FixUpItems(*items, library, oldFormat)) {
          result = kMsgBadFileFormat;
          break;
        }
        // A zero-length block stays zero-length; JoinBlock would turn it into two count bytes.
        shape.primitives = items->empty() && shape.primitives.empty() ? std::vector<std::uint8_t>() : JoinBlock(*items);
      }
    }
  } catch (const std::bad_alloc&) {
    result = kMsgOutOfMemory;
  }
  file.Close();
  if (result != kMsgOk) SetLastErrorText(path);
  return result;
}

MessageId WriteShapeLibraryFile(ShapeLibraryFile& library, int version) {
  // A shipped library is never written: its first write makes the user's own copy.
  library.stamp.path = WritablePathOf(library.stamp.path);
  if (!library.stamp.writable) return kMsgOk;
  const std::string& path = library.stamp.path;
  // Version 9 can be read but not written.
  if (version < 10 || version > 13 || !LibraryFits(library)) {
    SetLastErrorText(path);
    return kMsgBadFileFormat;
  }
  if (version == kShapeLibraryVersion && CheckFileChangedOnDisk(library.stamp)) return kMsgOk;
  BinaryFile file;
  if (MessageId opened = file.OpenWrite(path)) {
    ReportMessage("E", opened, path.c_str());
    return kMsgAlreadyReported;
  }
  file.WriteHeader("SHP", version);
  file.WriteInt32(static_cast<std::int32_t>(library.shapes.size()));
  for (const ShapeRecord& shape : library.shapes) {
    if (file.error) break;
    if (version <= 10) WriteFixedName(file, shape.name);
    else file.WriteShortString(shape.name);
    file.WriteInt32(shape.bounds.left);
    file.WriteInt32(shape.bounds.top);
    file.WriteInt32(shape.bounds.right);
    file.WriteInt32(shape.bounds.bottom);
    // Versions 12 and 13 take the block as it is held in memory; 10 and 11 get a converted copy.
    const std::vector<std::uint8_t> block = version < 12 ? OldBlock(shape, version) : shape.primitives;
    file.WriteInt32(static_cast<std::int32_t>(block.size()));
    if (!block.empty()) file.Write(block.data(), block.size());
  }
  const MessageId result = file.Close();
  // Without the new time, the program's own write would pass for a change made on disk the next
  // time the library is saved.
  if (result == kMsgOk && version == kShapeLibraryVersion)
    library.stamp.modified = static_cast<std::int32_t>(FileModificationTime(path));
  return result;
}

MessageId UpgradeShapeLibrary(int n) {
  auto& libraries = ShapeLibraries().g_shapeLibraries;
  if (n < 0 || n >= static_cast<int>(libraries.size())) return kMsgAlreadyReported;
  ShapeLibraryFile& library = libraries[static_cast<std::size_t>(n)];
  if (library.version == 12 || library.version == 13) return kMsgOk;
  std::string chosen;
  if (ReportMessage("SE", kOkCancelWarning, kMsgOldLibraryLoaded, library.stamp.path.c_str()) == kButtonOk) {
    // The program folder holds read-only data; what the program writes goes to the user folder.
    const std::string proposed = UserFilePath(GetFileBaseName(library.stamp.path) + ".shp");
    const auto prompt = LibraryFileHooks().promptSaveFileName;
    const char* title = nullptr;
    for (;;) {
      // Without a prompt hook the name stays empty, which ends the loop and counts as declining. A
      // name held by another loaded library brings the prompt up again under a different title.
      chosen = prompt ? prompt(proposed, kShapeFileFilter, title) : std::string();
      if (chosen.empty() || !IsNameOfAnotherLibrary(chosen, n)) break;
      title = kNameAlreadyLoadedTitle;
    }
  }
  if (chosen.empty()) {
    // `library` must not be used after this call, since its entry is gone and later ones have
    // moved down.
    RemoveShapeLibrary(n);
    return kMsgAlreadyReported;
  }
  library.stamp.modified = 0;
  library.stamp.path = chosen;
  library.stamp.name = GetFileName(chosen);
  library.stamp.writable = CanWriteFile(chosen) ? 1 : 0;
  // A failed write is reported but does not fail the upgrade: the library stays loaded under its
  // new path.
  const MessageId written = WriteShapeLibrary(library, kShapeLibraryVersion);
  if (written != kMsgOk && !IsSilentMessage(written)) ReportMessage("E", written, chosen.c_str());
  return kMsgOk;
}

MessageId LoadShapeLibrary(int n) {
  auto& libraries = ShapeLibraries().g_shapeLibraries;
  if (n < 0 || n >= static_cast<int>(libraries.size())) return kMsgAlreadyReported;
  // A copy, because the read receives the library and the path side by side, and the upgrade may
  // change the path or remove the entry.
  const std::string path = libraries[static_cast<std::size_t>(n)].stamp.path;
  if (const auto log = LibraryFileHooks().writeStartupLog) log("Load Shape File " + path + ".");
  const MessageId result = ReadShapeLibrary(libraries[static_cast<std::size_t>(n)], path, true);
  if (result != kMsgOk) return result;
  return UpgradeShapeLibrary(n);
}

MessageId LoadShapeLibraries() {
  auto& libraries = ShapeLibraries().g_shapeLibraries;
  // The index advances only after a success. If the second of three libraries fails, it is
  // removed, the third moves to index 1 and is loaded in the next round.
  for (int i = 0; i < static_cast<int>(libraries.size());) {
    const std::size_t before = libraries.size();
    const std::string path = libraries[static_cast<std::size_t>(i)].stamp.path;
    const MessageId result = LoadShapeLibrary(i);
    if (result == kMsgOk) {
      ++i;
      continue;
    }
    // A refused upgrade already removed the entry.
    if (libraries.size() == before) RemoveShapeLibrary(i);
    if (!IsSilentMessage(result)) ReportMessage("E", result, path.c_str());
  }
  if (!libraries.empty()) return kMsgOk;
  const int index = AddShapeLibrary(GetDefaultShapeLibraryName());
  if (index < 0) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgOk;
  }
  const MessageId result = LoadShapeLibrary(index);
  if (result == kMsgOk) return kMsgOk;
  // The list was empty before the default was added, so a size of 1 means the entry is still
  // there; a declined upgrade has already removed it.
  if (libraries.size() == 1) RemoveShapeLibrary(index);
  if (!IsSilentMessage(result)) ReportMessage("E", result, GetDefaultShapeLibraryName().c_str());
  return kMsgAlreadyReported;
}

}  // namespace qv
