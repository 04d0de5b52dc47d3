#include "circuit/component_library_file.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

#include "circuit/circuit_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"
#include "core/binary_file.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"

namespace qv {
namespace {

constexpr int kMaxCount = std::numeric_limits<std::int16_t>::max();

bool OwnPins(int type) {
  return type >= 0 && type < kElectricalTypeCount && ElectricalTypeTable[type].pinNameBase == kPinNamesOwn;
}

bool IsAutoMacro(const ComponentDefinition& d) {
  return d.shape == &g_autoMacroShape || (!d.shape && d.shapeName == "AutoMacro");
}

std::string PinText(const ComponentPin& pin) {
  if (pin.kind == 0 && pin.name.empty()) return {};
  std::string text(1, pin.kind);
  text += pin.name;
  if (pin.hasAttachedText) {
    text += '\0';
    text += pin.attachedText;
  }
  return text;
}

void SetPinText(ComponentPin& pin, const std::string& text) {
  pin.kind = 0;
  pin.name.clear();
  pin.hasAttachedText = false;
  pin.attachedText.clear();
  if (text.empty()) return;
  pin.kind = text[0];
  const std::size_t end = text.find('\0', 1);
  pin.name = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  if (end != std::string::npos) {
    pin.hasAttachedText = true;
    pin.attachedText = text.substr(end + 1);
  }
}

// Doubles are stored as their IEEE bits in little-endian order, whatever the host.
void StoreDouble(unsigned char* out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double LoadDouble(const unsigned char* in) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

std::string ReadText(BinaryFile& file) {
  std::string text;
  file.ReadStringHandle(text);
  return text;
}

void ReadGroup(BinaryFile& file, ComponentGroup& group, int depth) {
  group.name = ReadText(file);
  group.id = file.ReadInt16();
  group.kind = 99;
  const int children = file.ReadInt16();
  // Each group takes at least four bytes, and trees nest only so deep.
  if (children < 0 || children > file.BytesLeft() / 4 || depth > 64) {
    if (!file.error) file.error = kMsgBadFileFormat;
    return;
  }
  for (int i = 0; i < children && !file.error; ++i) {
    auto child = std::make_unique<ComponentGroup>();
    child->parent = &group;
    ReadGroup(file, *child, depth + 1);
    group.children.push_back(std::move(child));
  }
}

void WriteGroup(BinaryFile& file, const ComponentGroup& group) {
  file.WriteShortString(group.name);
  file.WriteInt16(group.id);
  file.WriteInt16(static_cast<std::int16_t>(group.children.size()));
  for (const auto& child : group.children) WriteGroup(file, *child);
}

bool GroupFits(const ComponentGroup& group) {
  if (group.children.size() > kMaxCount || group.name.size() > kMaxCount) return false;
  return std::all_of(group.children.begin(), group.children.end(), [](const auto& c) { return GroupFits(*c); });
}

bool DefinitionFits(const ComponentDefinition& d) {
  if (d.pins.size() > kMaxCount || d.name.size() > kMaxCount || d.memo.size() > kMaxCount ||
      d.shapeName.size() > kMaxCount || d.type < 0 || d.type > std::numeric_limits<std::int16_t>::max())
    return false;
  for (const ComponentPin& p : d.pins)
    if (PinText(p).size() > kMaxCount) return false;
  return true;
}

std::int16_t ClampToInt16(std::int32_t value, int* clamped) {
  if (value > kMaxCount || value < std::numeric_limits<std::int16_t>::min()) {
    if (clamped) ++*clamped;
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(), kMaxCount));
  }
  return static_cast<std::int16_t>(value);
}

MessageId Fail(MessageId id, const std::string& path, bool report) {
  SetLastErrorText(path);
  if (!report) return id;
  ReportMessage("E", id, path.c_str());
  return kMsgAlreadyReported;
}

}  // namespace

int CheckFileChangedOnDisk(const FileStamp& stamp) {
  const auto now = static_cast<std::int32_t>(FileModificationTime(stamp.path));
  if (now == 0 || stamp.modified == 0 || now == stamp.modified) return 0;
  constexpr int kYesNoQuestion = 0x24;
  constexpr int kButtonYes = 6;
  return ReportMessage("SE", kYesNoQuestion, kMsgFileChangedOnDisk, stamp.path.c_str()) == kButtonYes ? 0 : 1;
}

MessageId ReadComponentLibrary(ComponentLibraryFile& library, const std::string& path, bool report,
                               int* clampedValues) {
  library.stamp.writable = CanWriteFile(path) ? 1 : 0;
  library.stamp.modified = static_cast<std::int32_t>(FileModificationTime(path));
  BinaryFile file;
  if (MessageId result = file.OpenRead(path)) return Fail(result, path, report);
  std::int32_t version = 0;
  if (file.ReadHeader("CMP", &version) != kMsgOk) {
    file.Close();
    return Fail(kMsgNotRecognizedFormat, path, report);
  }
  if (version != 15 && version != 0x70000 && version != 0x80000 && version != 0x80001) {
    file.Close();
    return Fail(kMsgCantReadVersion, path, report);
  }
  MessageId result = kMsgOk;
  try {
    auto root = std::make_unique<ComponentGroup>();
    ReadGroup(file, *root, 0);
    std::list<ComponentDefinition> definitions;
    const int count = static_cast<std::int16_t>(file.ReadInt32() & 0xFFFF);
    for (int n = 0; n < count && !file.error; ++n) {
      ComponentDefinition d;
      d.shapeName = ReadText(file);
      if (version == 0x80000) FixOldSwitchName(d.shapeName);
      if (d.shapeName == "AutoMacro") d.shape = &g_autoMacroShape;
      d.type = file.ReadInt16();
      d.mask = static_cast<std::uint16_t>(file.ReadInt16());
      d.groupId = file.ReadInt16();
      d.data1 = file.ReadInt16();
      if (d.type == kTypeNPort && d.data1 == 0) d.data1 = 2;
      d.data2 = file.ReadInt16();
      d.memo = ReadText(file);
      for (std::int16_t& offset : d.labelOffset) offset = file.ReadInt16();
      const int pins = file.ReadInt16();
      if (pins < 0 || pins > file.BytesLeft() / 8) {
        if (!file.error) file.error = kMsgBadFileFormat;
        break;
      }
      d.pins.resize(static_cast<std::size_t>(pins));
      d.name = ReadText(file);
      if (version == 0x80000) FixOldSwitchName(d.name);
      for (ComponentPin& p : d.pins) {
        p.x = file.ReadInt16();
        p.y = file.ReadInt16();
      }
      for (ComponentPin& p : d.pins) {
        p.x2 = file.ReadInt16();
        p.y2 = file.ReadInt16();
      }
      if (OwnPins(d.type))
        for (ComponentPin& p : d.pins) SetPinText(p, ReadText(file));
      if (IsAutoMacro(d))
        for (std::int16_t& value : d.autoRect) value = ClampToInt16(file.ReadInt32(), clampedValues);
      if (version >= 0x70000) {
        unsigned char bytes[16];
        if (file.Read(bytes, sizeof bytes) == kMsgOk) {
          d.power = LoadDouble(bytes);
          d.cost = LoadDouble(bytes + 8);
        }
      }
      if (file.error) break;
      if (d.type < 0 || d.type >= kElectricalTypeCount) continue;  // dropped; the rest loads
      definitions.push_back(std::move(d));
    }
    result = file.error;
    if (result == kMsgOk) {
      library.groupRoot = std::move(root);
      library.definitions = std::move(definitions);
      library.version = version;
    }
  } catch (const std::bad_alloc&) {
    result = kMsgOutOfMemory;
  }
  file.Close();
  return result ? Fail(result, path, report) : kMsgOk;
}

MessageId WriteComponentLibrary(ComponentLibraryFile& library, std::int32_t version) {
  const std::string& path = library.stamp.path;
  // A library that cannot be written says so: a silent skip would lose the user's changes.
  if (!library.stamp.writable || !CanWriteFile(path)) {
    SetLastErrorText(path);
    return kMsgAccessDenied;
  }
  if (library.definitions.size() > kMaxCount || (library.groupRoot && !GroupFits(*library.groupRoot)) ||
      !std::all_of(library.definitions.begin(), library.definitions.end(), DefinitionFits)) {
    SetLastErrorText(path);
    return kMsgBadFileFormat;
  }
  if (version == kComponentLibraryVersion && CheckFileChangedOnDisk(library.stamp)) return kMsgOk;
  BinaryFile file;
  if (MessageId result = file.OpenWrite(path)) return result;
  file.WriteHeader("CMP", version);
  if (library.groupRoot) {
    WriteGroup(file, *library.groupRoot);
  } else {
    WriteGroup(file, ComponentGroup{});
  }
  file.WriteInt32(static_cast<std::int32_t>(library.definitions.size()));
  for (const ComponentDefinition& d : library.definitions) {
    const bool autoMacro = IsAutoMacro(d);
    file.WriteShortString(autoMacro ? "AutoMacro" : d.shape ? d.shape->name : d.shapeName);
    const bool olderTypes = version == 15 || version == 0x70000;
    file.WriteInt16(static_cast<std::int16_t>(olderTypes && d.type >= kTypeNPort ? 0 : d.type));
    file.WriteInt16(static_cast<std::int16_t>(d.mask));
    file.WriteInt16(d.groupId);
    file.WriteInt16(d.data1);
    file.WriteInt16(d.data2);
    file.WriteShortString(d.memo);
    for (std::int16_t offset : d.labelOffset) file.WriteInt16(offset);
    file.WriteInt16(static_cast<std::int16_t>(d.pins.size()));
    file.WriteShortString(d.name);
    for (const ComponentPin& p : d.pins) {
      file.WriteInt16(p.x);
      file.WriteInt16(p.y);
    }
    for (const ComponentPin& p : d.pins) {
      file.WriteInt16(p.x2);
      file.WriteInt16(p.y2);
    }
    if (OwnPins(d.type))
      for (const ComponentPin& p : d.pins) file.WriteShortString(PinText(p));
    if (autoMacro)
      for (std::int16_t value : d.autoRect) file.WriteInt32(value);
    if (version >= 0x70000) {
      unsigned char bytes[16];
      StoreDouble(bytes, d.power);
      StoreDouble(bytes + 8, d.cost);
      file.Write(bytes, sizeof bytes);
    }
  }
  const MessageId result = file.Close();
  if (result == kMsgOk && version == kComponentLibraryVersion)
    library.stamp.modified = static_cast<std::int32_t>(FileModificationTime(path));
  return result;
}

}  // namespace qv
