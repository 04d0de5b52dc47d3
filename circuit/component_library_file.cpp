/*
 * Loads component libraries from disk, writes them back and keeps the loaded list in step with the
 * outcome. LoadComponentLibraryFile reads one entry through ReadComponentLibrary, converts an old
 * format by saving it under a new name, and removes the entry when either step fails.
 * WriteLibraryBody and LibraryReader must agree field by field, because nothing marks where a
 * record starts. SaveAllComponentLibraries first compares the bytes it would write with the file;
 * WriteComponentLibrary then checks access, field sizes and outside changes before opening it.
 * Read errors gather in the file's error field, which is tested at checkpoints.
 */
#include "circuit/component_library_file.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/circuit_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"
#include "core/binary_file.h"
#include "core/last_error.h"
#include "core/message_record.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kMaxCount = std::numeric_limits<std::int16_t>::max();
constexpr int kOkCancelWarning = 0x31;

ComponentLibraryHooks g_hooks;

bool OwnPins(int type) {
  // The range is tested before the table is indexed, because ReadDefinition asks this about a type
  // just read from a file, before its caller drops unknown types.
  return type >= 0 && type < kElectricalTypeCount && ElectricalTypeTable[type].pinNameBase == kPinNamesOwn;
}

bool IsAutoMacro(const ComponentDefinition& d) {
  // With no resolved shape the stored name decides. Reader and writer both rely on this answer to
  // know whether four rectangle values belong to the record, so the two must not use different
  // tests.
  return d.shape == &g_autoMacroShape || (!d.shape && d.shapeName == "AutoMacro");
}

std::string PinText(const ComponentPin& pin) {
  if (pin.kind == 0 && pin.name.empty()) return {};
  // One string carries the kind character, the name and, after a zero byte, the attached text:
  // kind a, name IN and attached text VCC become seven bytes. The zero byte is written even when
  // the attached text is empty, which keeps an empty text apart from none.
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
  // The search starts at 1 because a kind of 0 puts a zero byte in front, which is not the
  // separator. For aIN, zero, VCC it finds 3, so the name is the two characters before it.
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
    // Groups stay at their heap address when their owning pointers move, so this back pointer
    // survives growth of a children vector and the final move of the root into the library.
    child->parent = &group;
    ReadGroup(file, *child, depth + 1);
    group.children.push_back(std::move(child));
  }
}

void WriteGroup(BinaryFile& file, const ComponentGroup& group) {
  file.WriteShortString(group.name);
  file.WriteInt16(group.id);
  // The kind is not stored; ReadGroup sets it to 99. The count survives the cast because GroupFits
  // has passed before anything is written.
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
    // A value such as 40000 becomes 32767 and adds one to the count, which lets the loader tell
    // the user how many values were limited.
    if (clamped) ++*clamped;
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(), kMaxCount));
  }
  return static_cast<std::int16_t>(value);
}

// Reads the component records of one file: the shape is a name from version 15 on and a
// number into the companion shape library's index table before.
struct LibraryReader {
  BinaryFile& file;
  int* clamped = nullptr;
  std::int32_t version = 0;
  bool oldPinLayout = false;  // files of sub-version below 9 do not show pin names yet
  ShapeLibraryFile* shapes = nullptr;

  bool IsOldFormat() const { return version < 15; }
  bool ReadDefinition(ComponentDefinition& d);
  void ResolveShape(ComponentDefinition& d, int shapeIndex) const;
};

void LibraryReader::ResolveShape(ComponentDefinition& d, int shapeIndex) const {
  if (!IsOldFormat()) {
    // The stored name is kept even when no library has the shape, so that saving the
    // library again does not replace it by another shape's name.
    d.shape = FindShapeByName(d.shapeName);
    if (!d.shape && shapes) d.shape = FindShapeInLibrary(*shapes, d.shapeName);
    return;
  }
  // Index 0 is not looked up. A null table entry leaves d.shape null, so it falls through to the
  // first-shape rule below like an index out of range.
  if (shapes && shapeIndex > 0 && shapeIndex < static_cast<int>(shapes->indexTable.size()))
    SetComponentShape(d, shapes->indexTable[static_cast<std::size_t>(shapeIndex)]);
  // A numbered shape that does not exist leaves no name to keep: the component is drawn
  // with the first shape there is.
  const auto& libraries = ShapeLibraries().g_shapeLibraries;
  if (!d.shape && !libraries.empty() && !libraries.front().shapes.empty())
    SetComponentShape(d, &libraries.front().shapes.front());
}

// The fields must be read in exactly the order WriteLibraryBody writes them. Later reads depend on
// earlier ones: the type decides whether pin texts follow, the resolved shape whether a rectangle
// follows, and the version whether power and cost do. False means that the record is unusable and
// file.error is set.
bool LibraryReader::ReadDefinition(ComponentDefinition& d) {
  int shapeIndex = 0;
  if (IsOldFormat()) {
    shapeIndex = file.ReadInt16();
  } else {
    d.shapeName = ReadText(file);
    if (version == 0x80000) FixOldSwitchName(d.shapeName);
  }
  d.type = file.ReadInt16();
  d.mask = static_cast<std::uint16_t>(file.ReadInt16());
  d.groupId = file.ReadInt16();
  d.data1 = file.ReadInt16();
  // Zero ports would give an N-port no pins, as its pin count is twice data1; two ports give four.
  if (d.type == kTypeNPort && d.data1 == 0) d.data1 = 2;
  d.data2 = file.ReadInt16();
  d.memo = ReadText(file);
  for (std::int16_t& offset : d.labelOffset) offset = file.ReadInt16();
  const int pins = file.ReadInt16();
  // Each pin takes eight bytes for its two points, so with 80 bytes left a count above 10 is
  // damage and is refused before the vector is sized.
  if (pins < 0 || pins > file.BytesLeft() / 8) {
    if (!file.error) file.error = kMsgBadFileFormat;
    return false;
  }
  d.pins.resize(static_cast<std::size_t>(pins));
  d.name = ReadText(file);
  if (version == 0x80000) FixOldSwitchName(d.name);
  if (file.error) return false;
  ResolveShape(d, shapeIndex);
  for (ComponentPin& p : d.pins) {
    p.x = file.ReadInt16();
    p.y = file.ReadInt16();
  }
  // The second points follow as a block after the first points of the whole pin list, so the two
  // loops cannot be merged.
  for (ComponentPin& p : d.pins) {
    p.x2 = file.ReadInt16();
    p.y2 = file.ReadInt16();
  }
  if (oldPinLayout && OwnPins(d.type)) d.mask |= kMaskShowPinNames;
  if (OwnPins(d.type))
    for (ComponentPin& p : d.pins) SetPinText(p, ReadText(file));
  if (!IsOldFormat() && IsAutoMacro(d))
    for (std::int16_t& value : d.autoRect) value = ClampToInt16(file.ReadInt32(), clamped);
  if (version >= 0x70000) {
    unsigned char bytes[16];
    if (file.Read(bytes, sizeof bytes) == kMsgOk) {
      d.power = LoadDouble(bytes);
      d.cost = LoadDouble(bytes + 8);
    }
  }
  return !file.error;
}

// Entry 0 of an old file's palette names is not a user palette; a single digit is the
// palette's default name.
void TakePaletteNames(const std::vector<std::string>& names) {
  if (!g_hooks.setUserPaletteName) return;
  for (int i = 1; i <= 8 && i < static_cast<int>(names.size()); ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    if (name.empty() || (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))) continue;
    g_hooks.setUserPaletteName(i, name);
  }
}

// Saving and the comparison with the file on disk share this routine, so its output must depend on
// nothing but the library and the version. It returns no status: the caller checks the file's
// error or the result of Close. LibraryFits must have passed, because counts and types are cast to
// 16 bits.
void WriteLibraryBody(BinaryFile& file, const ComponentLibraryFile& library, std::int32_t version) {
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
}

bool LibraryFits(const ComponentLibraryFile& library) {
  // The reader takes the low 16 bits of the definition count as a signed number: 40000 would come
  // back as -25536 and no definition would load.
  return library.definitions.size() <= kMaxCount && (!library.groupRoot || GroupFits(*library.groupRoot)) &&
         std::all_of(library.definitions.begin(), library.definitions.end(), DefinitionFits);
}

std::string ReadAll(std::FILE* file) {
  std::string bytes;
  char buffer[8192];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  return bytes;
}

// Whether a name the user chose for a converted library is taken by a loaded library.
bool IsLibraryNameLoaded(const std::string& name) {
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    if (NamesEqualNoCase(library.stamp.path, name)) return true;
    if (library.groupRoot && NamesEqualNoCase(library.groupRoot->name, name)) return true;
  }
  return false;
}

// An old-format library is kept only once it is saved in the current format under a
// name of the user's choice; 15055 when the user declines.
MessageId SaveOldLibraryUnderNewName(ComponentLibraryFile& library) {
  if (ReportMessage("SE", kOkCancelWarning, kMsgOldLibraryLoaded, library.stamp.path.c_str()) != kButtonOk)
    return kMsgAlreadyReported;
  // The program folder holds read-only data; what the program writes goes to the user folder.
  const std::string proposed = UserFilePath(GetFileBaseName(library.stamp.path) + ".cmp");
  const char* title = nullptr;
  std::string chosen;
  for (;;) {
    chosen = g_hooks.promptSaveFileName ? g_hooks.promptSaveFileName(proposed, kComponentFileFilter, title)
                                        : std::string();
    if (chosen.empty()) return kMsgAlreadyReported;
    // The time belongs to the old file. At 0 it keeps WriteComponentLibrary from asking whether
    // the new file was changed on disk.
    library.stamp.modified = 0;
    if (!IsLibraryNameLoaded(chosen)) break;
    title = kNameAlreadyLoadedTitle;
  }
  if (!library.groupRoot) library.groupRoot = std::make_unique<ComponentGroup>();
  library.groupRoot->name = chosen;
  library.stamp.path = chosen;
  library.stamp.name = GetFileName(chosen);
  UpdateFileWritable(library.stamp);  // the old file's flag says nothing about the new one
  return WriteComponentLibrary(library, kComponentLibraryVersion);
}

MessageId Fail(MessageId id, const std::string& path, bool report) {
  // The path is left behind for a caller that builds its own message. With report set the message
  // is shown here and the returned id says so, which keeps it from being shown twice.
  SetLastErrorText(path);
  if (!report) return id;
  ReportMessage("E", id, path.c_str());
  return kMsgAlreadyReported;
}

}  // namespace

// 0 lets the caller overwrite the file, 1 means the user did not agree to it. An unknown time on
// either side counts as unchanged, so no question is asked without two times to compare.
int CheckFileChangedOnDisk(const FileStamp& stamp) {
  const auto now = static_cast<std::int32_t>(FileModificationTime(stamp.path));
  if (now == 0 || stamp.modified == 0 || now == stamp.modified) return 0;
  constexpr int kYesNoQuestion = 0x24;
  constexpr int kButtonYes = 6;
  return ReportMessage("SE", kYesNoQuestion, kMsgFileChangedOnDisk, stamp.path.c_str()) == kButtonYes ? 0 : 1;
}

MessageId ReadComponentLibrary(ComponentLibraryFile& library, const std::string& path, bool report,
                               int* clampedValues) {
  ComponentLibraryReadOptions options;
  options.report = report;
  options.clampedValues = clampedValues;
  return ReadComponentLibrary(library, path, options);
}

MessageId ReadComponentLibrary(ComponentLibraryFile& library, const std::string& path,
                               const ComponentLibraryReadOptions& options) {
  // The stamp is refreshed before the read and stays so even when the read fails, unlike the
  // definitions, group tree and version, which change only at the end.
  library.stamp.writable = CanWriteFile(path) ? 1 : 0;
  library.stamp.modified = static_cast<std::int32_t>(FileModificationTime(path));
  BinaryFile file;
  if (MessageId result = file.OpenRead(path)) return Fail(result, path, options.report);
  LibraryReader reader{file, options.clampedValues};
  // The extension decides the format: a .cmp file has a CMP header, while another file opens with
  // a 16-bit version, 13 or 14, and a 16-bit sub-version.
  if (!EqualNoCase(GetFileExtension(path), ".cmp")) {
    reader.version = file.ReadInt16();
    if (reader.version != 13 && reader.version != 14) {
      file.Close();
      return Fail(kMsgCantReadVersion, path, options.report);
    }
    reader.oldPinLayout = file.ReadInt16() < 9;
    reader.shapes = options.shapeLibrary;
    if (!reader.shapes) {
      const int index = OpenShapeLibraryForComponents(path);
      if (index < 0) {
        file.Close();
        return kMsgAlreadyReported;
      }
      reader.shapes = &ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(index)];
    }
  } else {
    if (file.ReadHeader("CMP", &reader.version) != kMsgOk) {
      file.Close();
      return Fail(kMsgNotRecognizedFormat, path, options.report);
    }
    if (reader.version != 15 && reader.version != 0x70000 && reader.version != 0x80000 &&
        reader.version != 0x80001) {
      file.Close();
      return Fail(kMsgCantReadVersion, path, options.report);
    }
  }
  MessageId result = kMsgOk;
  try {
    auto root = std::make_unique<ComponentGroup>();
    ReadGroup(file, *root, 0);
    std::vector<std::string> paletteNames;
    int count = 0;
    if (reader.IsOldFormat()) {
      const int names = file.ReadInt16();
      if (names < 0 || names > file.BytesLeft() / 2) {
        if (!file.error) file.error = kMsgBadFileFormat;
      } else {
        for (int i = 0; i < names && !file.error; ++i) paletteNames.push_back(ReadText(file));
      }
      count = file.ReadInt16();
    } else {
      count = static_cast<std::int16_t>(file.ReadInt32() & 0xFFFF);
    }
    std::list<ComponentDefinition> definitions;
    for (int n = 0; n < count && !file.error; ++n) {
      ComponentDefinition d;
      if (!reader.ReadDefinition(d)) break;
      // The record is read to its end before its type is judged, so after an unknown type the file
      // stands at the next record.
      if (d.type < 0 || d.type >= kElectricalTypeCount) continue;  // dropped; the rest loads
      definitions.push_back(std::move(d));
    }
    // A read that ran out of bytes is a truncated file, not a failed write.
    result = file.error == kMsgWriteFailed ? kMsgBadFileFormat : file.error;
    // Tree, definitions and version are taken over together and only after a full read, so a
    // failed reload leaves the library's earlier contents in place.
    if (result == kMsgOk) {
      library.groupRoot = std::move(root);
      library.definitions = std::move(definitions);
      library.version = reader.version;
      if (options.takePaletteNames) TakePaletteNames(paletteNames);
    }
  } catch (const std::bad_alloc&) {
    result = kMsgOutOfMemory;
  }
  file.Close();
  return result ? Fail(result, path, options.report) : kMsgOk;
}

MessageId WriteComponentLibrary(ComponentLibraryFile& library, std::int32_t version) {
  // A shipped library is never written: its first write makes the user's own copy.
  library.stamp.path = WritablePathOf(library.stamp.path);
  const std::string& path = library.stamp.path;
  // A library that cannot be written says so: a silent skip would lose the user's changes.
  if (!library.stamp.writable || !CanWriteFile(path)) {
    SetLastErrorText(path);
    return kMsgAccessDenied;
  }
  // The size check comes before OpenWrite, so a library that does not fit leaves the file on disk
  // as it was.
  if (!LibraryFits(library)) {
    SetLastErrorText(path);
    return kMsgBadFileFormat;
  }
  // Declining the overwrite writes nothing and still ends with kMsgOk; versions other than the
  // current one are written without the question.
  if (version == kComponentLibraryVersion && CheckFileChangedOnDisk(library.stamp)) return kMsgOk;
  BinaryFile file;
  if (MessageId result = file.OpenWrite(path)) return result;
  WriteLibraryBody(file, library, version);
  const MessageId result = file.Close();
  // The new time is recorded after Close; otherwise the next save would take this write for a
  // change made by another program.
  if (result == kMsgOk && version == kComponentLibraryVersion)
    library.stamp.modified = static_cast<std::int32_t>(FileModificationTime(path));
  return result;
}

// Writes the library to a temporary file and compares it byte by byte with the one on disk. A
// failure on the way, such as a file that does not open, gives false, which makes
// SaveAllComponentLibraries try a write.
bool ComponentLibraryMatchesFile(const ComponentLibraryFile& library, std::int32_t version) {
  if (!LibraryFits(library)) return false;
  std::FILE* disk = OpenFileIgnoringCase(library.stamp.path, "rb");
  if (!disk) return false;
  const std::string onDisk = ReadAll(disk);
  std::fclose(disk);
  BinaryFile memory;
  memory.handle = std::tmpfile();
  if (!memory.handle) return false;
  WriteLibraryBody(memory, library, version);
  std::rewind(memory.handle);
  const bool same = memory.error == kMsgOk && ReadAll(memory.handle) == onDisk;
  std::fclose(memory.handle);
  memory.handle = nullptr;
  return same;
}

MessageId TranslateComponentLibrary(ComponentLibraryFile& library, const std::string& path,
                                    std::int32_t version) {
  // The library keeps its identity: its own stamp comes back whether or not the write succeeds,
  // and the modification time of 0 in between avoids the question about outside changes.
  const FileStamp own = library.stamp;
  library.stamp.path = path;
  library.stamp.name = GetFileName(path);
  library.stamp.modified = 0;
  UpdateFileWritable(library.stamp);
  const MessageId result = WriteComponentLibrary(library, version);
  library.stamp = own;
  return result;
}

ComponentLibraryHooks& LibraryFileHooks() { return g_hooks; }

int UpdateFileWritable(FileStamp& stamp, std::string_view path) {
  stamp.writable = CanWriteFile(path.empty() ? std::string_view(stamp.path) : path) ? 1 : 0;
  return stamp.writable;
}


std::string GetDefaultComponentLibraryName() { return ProgramFileWithExtension("Demo", "cmp"); }

void RemoveComponentLibrary(int index) {
  auto& libraries = ComponentLibraries().g_componentLibraries;
  if (index < 0 || index >= static_cast<int>(libraries.size())) return;
  // Libraries after the removed one move down, so with three entries removing 1 makes the old
  // entry 2 the new 1. References into the vector from that point on no longer hold.
  libraries.erase(libraries.begin() + index);
}

MessageId LoadComponentLibraryFile(int index) {
  auto& libraries = ComponentLibraries().g_componentLibraries;
  if (index < 0 || index >= static_cast<int>(libraries.size())) return kMsgAlreadyReported;
  ComponentLibraryFile& library = libraries[static_cast<std::size_t>(index)];
  const std::string path = library.stamp.path;
  if (g_hooks.writeStartupLog) g_hooks.writeStartupLog("Load Component File " + path + ".");
  ComponentLibraryReadOptions options;
  options.report = true;
  options.takePaletteNames = true;
  int clamped = 0;
  options.clampedValues = &clamped;
  MessageId result = ReadComponentLibrary(library, path, options);
  if (result == kMsgOk && clamped > 0) ReportMessage("E", kMsgLibraryValuesLimited, path.c_str(), clamped);
  // An old library stays loaded only if its new copy was written; a cancelled prompt removes it
  // like a failed read.
  if (result == kMsgOk && (library.version == 13 || library.version == 14))
    result = SaveOldLibraryUnderNewName(library);
  if (result == kMsgOk) return kMsgOk;
  // The text is copied before anything else can replace it. Read failures were already shown, as
  // report is set, so the message below serves failures while saving the converted library.
  const std::string subject = LastError().g_lastErrorText;
  RemoveComponentLibrary(index);
  if (!IsSilentMessage(result)) ReportMessage("E", result, subject.c_str());
  return kMsgAlreadyReported;
}

MessageId LoadAllComponentLibraries() {
  auto& libraries = ComponentLibraries().g_componentLibraries;
  // A failed library is removed, so the next one takes its index.
  for (int i = 0; i < static_cast<int>(libraries.size());)
    if (LoadComponentLibraryFile(i) == kMsgOk) ++i;
  if (!libraries.empty()) return kMsgOk;
  const int index = AddComponentLibraryEntry(GetDefaultComponentLibraryName());
  if (index < 0) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgOk;
  }
  return LoadComponentLibraryFile(index) == kMsgOk ? kMsgOk : kMsgAlreadyReported;
}

MessageId SaveAllComponentLibraries() {
  MessageId outcome = kMsgOk;
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    if (library.stamp.path.empty()) continue;
    // A library whose file already holds it needs no write, and a read-only library
    // that nobody changed is no error.
    if (ComponentLibraryMatchesFile(library, kComponentLibraryVersion)) continue;
    // One failed library does not end the loop; the rest are still tried, and the outcome records
    // that something failed.
    const MessageId result = WriteComponentLibrary(library, kComponentLibraryVersion);
    if (result == kMsgOk) continue;
    if (!IsSilentMessage(result)) ReportMessage("E", result, library.stamp.path.c_str());
    outcome = kMsgAlreadyReported;
  }
  return outcome;
}

}  // namespace qv
