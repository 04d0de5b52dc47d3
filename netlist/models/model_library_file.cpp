// Reading and writing binary model library files (model_library_doc.h): every version's
// layout, the parameter maps of the older layouts, and the conversion of an older file.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "core/binary_file.h"
#include "core/file_base.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "core/ui_services.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_library_doc.h"

namespace qv {
namespace {

constexpr std::size_t kReservedBytes = 256;
constexpr std::size_t kNameField = 24;
constexpr std::size_t kMemoField = 42;
constexpr std::size_t kOldNameField = 10;
constexpr std::size_t kRecordBytes = 2 + kNameField + 2 + kMemoField;        // 70
constexpr std::size_t kOldRecordBytes = 2 + kOldNameField + 2 + kMemoField;  // 56
constexpr std::uint32_t kSingleNotGivenBits = 0x5D88D14B;
constexpr int kDropped = -1;

int DefaultRename(const char* from, const char* to) { return std::rename(from, to); }
int DefaultRemove(const char* path) { return std::remove(path); }

// ---- Bytes ------------------------------------------------------------------------------

void PutInt16(std::string& out, std::int16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutInt32(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}
void PutField(std::string& out, std::string_view text, std::size_t size) {
  const std::size_t n = std::min(text.size(), size - 1);
  out.append(text.data(), n);
  out.append(size - n, '\0');
}

// Reads fields from the bytes; every length is checked against what is left.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Left() const { return bytes_.size() - position_; }
  bool Take(std::size_t n, std::string_view& out) {
    if (n > Left()) return false;
    out = bytes_.substr(position_, n);
    position_ += n;
    return true;
  }
  bool Int16(std::int16_t& v) {
    std::string_view b;
    if (!Take(2, b)) return false;
    v = static_cast<std::int16_t>(static_cast<std::uint8_t>(b[0]) | static_cast<std::uint8_t>(b[1]) << 8);
    return true;
  }
  bool Int32(std::int32_t& v) {
    std::string_view b;
    if (!Take(4, b)) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[i])) << (8 * i);
    v = static_cast<std::int32_t>(u);
    return true;
  }
  // A NUL-terminated field of a fixed size; the text ends at the NUL or before the last byte.
  bool Field(std::size_t size, std::string& text) {
    std::string_view b;
    if (!Take(size, b)) return false;
    const std::size_t end = std::min(b.find('\0'), size - 1);
    text.assign(b.data(), end);
    return true;
  }
  bool Name(std::string& text) {
    std::int16_t length = 0;
    std::string_view b;
    if (!Int16(length) || length < 0 || !Take(static_cast<std::size_t>(length), b)) return false;
    text.assign(b);
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

std::uint64_t Bits64(std::string_view slot) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(slot[i])) << (8 * i);
  return u;
}
std::uint32_t Bits32(std::string_view slot) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(slot[i])) << (8 * i);
  return u;
}

// A single-precision value is read through its text, so 1e-14 comes back as 1e-14 and not
// as the nearest single-precision number.
double SingleValue(std::string_view slot) {
  const std::uint32_t bits = Bits32(slot);
  if (bits == kSingleNotGivenBits) return NotGivenValue;
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  if (!std::isfinite(f)) return 0.0;  // an unreadable number reads as 0
  // Six significant digits give back every decimal of up to six digits that was stored;
  // read as a decimal exponent the value is the double nearest to it (a scale suffix
  // multiplied in would miss it by a rounding: 10f is not 1e-14).
  char text[64];
  std::snprintf(text, sizeof text, "%.6e", static_cast<double>(f));
  return std::strtod(text, nullptr);
}

// ---- Parameters and the maps of the older layouts ------------------------------------

const ModelTypeEntry& Type(int type) { return *GetModelTypeEntry(type); }

std::vector<double> Defaults(int type) {
  const ModelTypeEntry& entry = Type(type);
  std::vector<double> values(static_cast<std::size_t>(entry.namedCount));
  for (int i = 0; i < entry.namedCount; ++i)
    values[i] = entry.parameters[i].valueType == kModelValueText ? 0.0 : entry.parameters[i].defaultValue;
  return values;
}

// A slot of the current layout into a value: a double, a state character's code; a text
// parameter keeps its default (the slot holds no text).
void TakeSlot(std::vector<double>& values, int type, int parameter, std::string_view slot) {
  const std::uint8_t kind = Type(type).parameters[parameter].valueType;
  if (kind == kModelValueText) return;
  if (kind == kModelValueState) {
    values[parameter] = static_cast<double>(static_cast<std::uint8_t>(slot[0]));
    return;
  }
  const std::uint64_t bits = Bits64(slot);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  values[parameter] = v;
}

std::vector<int> Named(int type, std::initializer_list<const char*> names) {
  std::vector<int> map;
  for (const char* name : names) map.push_back(name ? FindModelParameter(type, name) : kDropped);
  return map;
}

std::vector<int> FirstN(int count) {
  std::vector<int> map(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) map[i] = i;
  return map;
}

// The parameters from the first to `last` (inclusive), without the excluded names; a
// name ending in '*' stands for it and its L-, W- and P-prefixed forms.
std::vector<int> ListWithout(int type, const char* last, std::initializer_list<const char*> excluded) {
  std::vector<std::string> names;
  for (const char* name : excluded) {
    std::string n(name);
    if (n.back() == '*') {
      n.pop_back();
      for (const char* prefix : {"", "L", "W", "P"}) names.push_back(prefix + n);
    } else {
      names.push_back(n);
    }
  }
  const ModelTypeEntry& entry = Type(type);
  const int end = last ? FindModelParameter(type, last) : entry.namedCount - 1;
  std::vector<int> map;
  for (int i = 0; i <= end; ++i)
    if (std::find(names.begin(), names.end(), entry.parameters[i].name) == names.end()) map.push_back(i);
  return map;
}

bool IsType(int type, std::initializer_list<int> types) { return std::find(types.begin(), types.end(), type) != types.end(); }

// Stored position -> parameter of an older layout; empty when the version has no map for
// the type (its values are then taken position by position when the lengths agree).
std::vector<int> OldLayoutMap(std::int32_t version, int type) {
  if (version == kLibraryVersion4) {
    switch (type) {
      case kModelOpamp: return FirstN(20);
      case kModelDiode: return Named(type, {"IS", "RS", "N", "TT", "CJO", "VJ", "M", "EG", "XTI", "KF", "AF", "FC", "BV", "IBV", "RL"});
      case kModelNpn: case kModelPnp:
        return Named(type, {"BF", "BR", "XTB", "IS", "EG", "CJC", "CJE", "RB", "RC", "VAF", "TF", "TR", "MJC", "VJC",
                            "MJE", "VJE", "CJS", "VAR", "NF", "NR", "ISE", "ISC", "IKF", "IKR", "NE", "NC", "RE", "IRB",
                            "RBM", "VTF", "ITF", "XTF", "PTF", "XCJC", "VJS", "MJS", "XTI", "KF", "AF", "FC"});
      case kModelNmos: case kModelPmos: return FirstN(52);
      case kModelNjf: case kModelPjf:
        return Named(type, {"VTO", "BETA", "LAMBDA", "RD", "RS", "CGS", "CGD", "PB", "IS", "KF", "AF", "FC"});
      case kModelPulse: return FirstN(7);
      case kModelSine: return Named(type, {"F", "A", "DC", "PH", "RS", "RP", "TAU", nullptr});
      case kModelCore: return Named(type, {"AREA", "PATH", "GAP", nullptr, "MS", nullptr, "A", "C", "K"});
      case kModelGasfet:
        return Named(type, {"LEVEL", "VTO", "BETA", "LAMBDA", "RD", "RS", "CGS", "CGD", "VBI", "IS", "KF", "AF", "FC",
                            "RG", "B", "ALPHA", "M", "CDS", "VTOTC", "BETATCE"});
      default: return {};
    }
  }
  const bool v5 = version == kLibraryVersion5;
  if (v5 && IsType(type, {kModelNpn, kModelPnp, kModelLpnp})) return ListWithout(type, nullptr, {"NK", "ISS", "NS"});
  if (IsType(type, {kModelNmos, kModelPmos, kModelBsim1N, kModelBsim1P, kModelBsim2N, kModelBsim2P}))
    return ListWithout(type, nullptr, {"NLEV", "GDSNOI"});
  if (type == kModelCore)
    return v5 ? Named(type, {nullptr, "AREA", "PATH", "GAP", nullptr, "MS", "A", "C", "K", nullptr, nullptr, nullptr, nullptr})
              : Named(type, {"AREA", "PATH", "GAP", "MS", "A", "C", "K", nullptr});
  if (v5 && type == kModelRes) return ListWithout(type, nullptr, {"NM"});
  if (IsType(type, {kModelBsim3N, kModelBsim3P})) {
    if (!v5) {
      std::vector<int> map = ListWithout(type, "PXT", {});
      map.insert(map.end(), 6, kDropped);
      return map;
    }
    return ListWithout(type, "PXT", {"NJ", "XTI", "TPB", "TPBSW", "PBSWG", "TPBSWG", "TCJ", "TCJSW", "CJSWG",
                                     "TCJSWG", "MJSWG", "PARAMCHK", "VERSION", "ALPHA1*", "IJTH", "WLC", "WWC", "WWLC",
                                     "LLC", "LWC", "LWLC", "VFBCV*", "NOFF*", "MOIN*", "VOFFCV*", "ACDE*", "TOXM"});
  }
  return {};
}

// The values of a model of an older layout: the type's defaults, then the stored values
// through the version's map; without a map position by position when the block holds
// exactly the named count, otherwise every value 0.
std::vector<double> OldLayoutValues(std::int32_t version, int type, std::string_view block, std::size_t slotBytes) {
  const std::size_t stored = block.size() / slotBytes;
  auto value = [&](std::size_t k) {
    const std::string_view slot = block.substr(k * slotBytes, slotBytes);
    if (slotBytes == 4) return SingleValue(slot);
    const std::uint64_t bits = Bits64(slot);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  };
  const int named = Type(type).namedCount;
  std::vector<int> map = OldLayoutMap(version, type);
  if (map.empty()) {
    if (block.size() != static_cast<std::size_t>(named) * slotBytes) return std::vector<double>(named, 0.0);
    map = FirstN(named);
  }
  std::vector<double> values = Defaults(type);
  for (std::size_t k = 0; k < stored && k < map.size(); ++k)
    if (map[k] >= 0 && Type(type).parameters[map[k]].valueType != kModelValueText) values[map[k]] = value(k);
  return values;
}

// ---- Parsing ----------------------------------------------------------------------------

// One model record: the value length, the name, the type and the memo, then the value
// block (only ever within the stored length). False for a record that does not fit.
bool ReadModelRecord(ByteReader& in, std::size_t nameField, LibraryModel& model, std::int16_t& type,
                     std::string_view& block) {
  std::int16_t length = 0;
  return in.Int16(length) && length >= 0 && in.Field(nameField, model.name) && in.Int16(type) &&
         in.Field(kMemoField, model.memo) && in.Take(static_cast<std::size_t>(length), block);
}

// The int32 model count and the models of the headed layouts; each model's values from
// its type and value block. A model of a type this program does not know is passed over.
template <class Values>
MessageId ReadModels(ByteReader& in, std::list<LibraryModel>& models, Values values) {
  std::int32_t modelCount = 0;
  if (!in.Int32(modelCount) || modelCount < 0 || static_cast<std::size_t>(modelCount) > in.Left() / kRecordBytes)
    return kMsgBadFileFormat;
  for (std::int32_t m = 0; m < modelCount; ++m) {
    std::int16_t type = 0;
    LibraryModel model;
    std::string_view block;
    if (!ReadModelRecord(in, kNameField, model, type, block)) return kMsgBadFileFormat;
    if (type < 0 || type >= kModelStatementTypes) continue;
    model.type = type;
    model.values = values(type, block);
    models.push_back(std::move(model));
  }
  return kMsgOk;
}

MessageId ParseCurrent(ByteReader& in, std::list<LibraryModel>& models) {
  std::string_view skipped;
  std::int32_t typeCount = 0;
  if (!in.Take(kReservedBytes, skipped) || !in.Int32(typeCount) || typeCount < 0 ||
      static_cast<std::size_t>(typeCount) > in.Left() / 8)
    return kMsgBadFileFormat;
  std::map<int, std::vector<int>> blocks;  // type -> stored slot -> parameter
  for (std::int32_t t = 0; t < typeCount; ++t) {
    std::int32_t code = 0, count = 0;
    if (!in.Int32(code) || !in.Int32(count) || count < 0 || static_cast<std::size_t>(count) > in.Left() / 2)
      return kMsgBadFileFormat;
    std::vector<int> map;
    for (std::int32_t k = 0; k < count; ++k) {
      std::string name;
      if (!in.Name(name)) return kMsgBadFileFormat;
      map.push_back(code >= 0 && code < kModelStatementTypes ? FindModelParameter(code, name) : kDropped);
    }
    if (code >= 0 && code < kModelStatementTypes) blocks[code] = std::move(map);
  }
  return ReadModels(in, models, [&](int type, std::string_view block) {
    std::vector<double> values = Defaults(type);
    auto names = blocks.find(type);
    if (names != blocks.end())
      for (std::size_t k = 0; k < names->second.size() && (k + 1) * 8 <= block.size(); ++k)
        if (names->second[k] >= 0) TakeSlot(values, type, names->second[k], block.substr(k * 8, 8));
    return values;
  });
}

MessageId ParseVersion6_1(ByteReader& in, std::list<LibraryModel>& models) {
  std::string_view skipped;
  if (!in.Take(kReservedBytes, skipped)) return kMsgBadFileFormat;
  return ReadModels(in, models, [](int type, std::string_view block) {
    return OldLayoutValues(kLibraryVersion6_1, type, block, 8);
  });
}

// Versions 4 and 5: no header, single-precision values; version 4 with its own record and
// type numbering (a memo beginning with P makes NPN, NMOS and NJF models PNP, PMOS, PJF).
MessageId ParseHeaderless(ByteReader& in, std::int32_t version, std::list<LibraryModel>& models) {
  std::int16_t count = 0, unused = 0;
  const std::size_t record = version == kLibraryVersion4 ? kOldRecordBytes : kRecordBytes;
  if (!in.Int16(count) || !in.Int16(unused) || count < 0 || static_cast<std::size_t>(count) > in.Left() / record)
    return kMsgBadFileFormat;
  for (std::int16_t m = 0; m < count; ++m) {
    std::int16_t type = 0;
    LibraryModel model;
    std::string_view block;
    if (!ReadModelRecord(in, version == kLibraryVersion4 ? kOldNameField : kNameField, model, type, block))
      return kMsgBadFileFormat;
    if (version == kLibraryVersion4) {
      if (!IsType(type, {kModelOpamp, kModelDiode, kModelNpn, kModelNmos, kModelNjf, kModelPulse, kModelSine,
                         kModelCore, kModelGasfet}))
        continue;
      if (!model.memo.empty() && (model.memo[0] == 'P' || model.memo[0] == 'p')) {
        if (type == kModelNpn) type = kModelPnp;
        else if (type == kModelNmos) type = kModelPmos;
        else if (type == kModelNjf) type = kModelPjf;
      }
    } else if (type < 0 || type >= kModelStatementTypes) {
      continue;
    }
    model.type = type;
    model.name = SanitizeModelName(type, model.name, '_');
    model.values = OldLayoutValues(version, type, block, 4);
    models.push_back(std::move(model));
  }
  return kMsgOk;
}

bool HasCurrentHeader(std::string_view bytes, std::int32_t& version) {
  if (bytes.size() < kBinaryHeaderSize || std::memcmp(bytes.data(), "LBR\0", 4) != 0) return false;
  ByteReader in(bytes.substr(4, 4));
  in.Int32(version);
  return version == kLibraryVersionCurrent || version == kLibraryVersion6_1;
}

std::optional<std::string> ReadWholeFile(const std::string& path, MessageId& error) {
  SetLastErrorText(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = FileExists(path) == kMsgOk ? kMsgErrnoBase + EACCES : kMsgFileNotFound;
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    error = kMsgBadFileFormat;
    return std::nullopt;
  }
  error = kMsgOk;
  return bytes.str();
}

// Writes beside the final name and renames, so a failure never leaves half a file under
// the name. 0 or a file error (the path is the last-error text).
MessageId WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  SetLastErrorText(path);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return kMsgErrnoBase + EACCES;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      LibraryFileOperations().removeFile(temporary.c_str());
      return kMsgErrnoBase + ENOSPC;
    }
  }
  if (LibraryFileOperations().renameFile(temporary.c_str(), path.c_str()) != 0) {
    LibraryFileOperations().removeFile(temporary.c_str());
    return kMsgErrnoBase + EACCES;
  }
  return kMsgOk;
}

// An older library becomes a file of the current layout under its own name; the original
// is kept as NAME.A (NAME.B ... NAME.Z when taken). The new file is complete before the
// original is moved, and a failure on the way leaves the original where it was.
MessageId ConvertOldLibrary(const std::string& path, const std::list<LibraryModel>& models) {
  const std::string temporary = path + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string bytes = SerializeModelLibrary(models);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.flush();
    if (!out) {
      LibraryFileOperations().removeFile(temporary.c_str());
      SetLastErrorText(path);
      return kMsgErrnoBase + ENOSPC;
    }
  }
  std::string backup;
  for (char letter = 'A'; letter <= 'Z' && backup.empty(); ++letter) {
    std::string candidate = path;
    ForceExtension(candidate, std::string(1, letter));
    if (FileExists(candidate) != kMsgOk) backup = candidate;
  }
  SetLastErrorText(path);
  if (backup.empty() || LibraryFileOperations().renameFile(path.c_str(), backup.c_str()) != 0) {
    LibraryFileOperations().removeFile(temporary.c_str());
    return kMsgErrnoBase + EACCES;
  }
  if (LibraryFileOperations().renameFile(temporary.c_str(), path.c_str()) != 0) {
    LibraryFileOperations().renameFile(backup.c_str(), path.c_str());
    LibraryFileOperations().removeFile(temporary.c_str());
    return kMsgErrnoBase + EACCES;
  }
  return kMsgOk;
}

}  // namespace

ModelLibraryFileOperations& LibraryFileOperations() {
  static ModelLibraryFileOperations operations{DefaultRename, DefaultRemove};
  return operations;
}

std::string SerializeModelLibrary(const std::list<LibraryModel>& models) {
  std::string out;
  out.append("LBR", 3);
  out += '\0';
  PutInt32(out, kLibraryVersionCurrent);
  out.append(g_productName, sizeof g_productName);
  out.append(4, '\0');
  out.append(kReservedBytes, '\0');
  bool present[kModelStatementTypes] = {};
  for (const LibraryModel& model : models)
    if (model.type >= 0 && model.type < kModelStatementTypes) present[model.type] = true;
  std::int32_t typeCount = 0;
  for (bool p : present) typeCount += p ? 1 : 0;
  PutInt32(out, typeCount);
  for (int type = 0; type < kModelStatementTypes; ++type) {
    if (!present[type]) continue;
    const ModelTypeEntry& entry = Type(type);
    PutInt32(out, type);
    PutInt32(out, entry.namedCount);
    for (int i = 0; i < entry.namedCount; ++i) {
      PutInt16(out, static_cast<std::int16_t>(std::strlen(entry.parameters[i].name)));
      out += entry.parameters[i].name;
    }
  }
  std::int32_t modelCount = 0;
  for (const LibraryModel& model : models) modelCount += model.type >= 0 && model.type < kModelStatementTypes;
  PutInt32(out, modelCount);
  for (const LibraryModel& model : models) {
    if (model.type < 0 || model.type >= kModelStatementTypes) continue;
    const ModelTypeEntry& entry = Type(model.type);
    PutInt16(out, static_cast<std::int16_t>(entry.namedCount * 8));
    PutField(out, model.name, kNameField);
    PutInt16(out, static_cast<std::int16_t>(model.type));
    PutField(out, model.memo, kMemoField);
    for (int i = 0; i < entry.namedCount; ++i) {
      const double v = i < static_cast<int>(model.values.size()) ? model.values[i] : 0.0;
      std::uint64_t bits = 0;
      if (entry.parameters[i].valueType == kModelValueState)
        bits = static_cast<std::uint8_t>(static_cast<int>(v));
      else if (entry.parameters[i].valueType == kModelValueReal)
        std::memcpy(&bits, &v, sizeof bits);
      for (int b = 0; b < 8; ++b) out += static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
  }
  return out;
}

MessageId ParseModelLibrary(std::string_view bytes, std::list<LibraryModel>& models, std::int32_t& version) {
  models.clear();
  if (HasCurrentHeader(bytes, version)) {
    ByteReader in(bytes.substr(kBinaryHeaderSize));
    return version == kLibraryVersionCurrent ? ParseCurrent(in, models) : ParseVersion6_1(in, models);
  }
  // Not the header of either version: the older files begin with their int16 version.
  ByteReader in(bytes);
  std::int16_t first = 0;
  if (!in.Int16(first) || (first != kLibraryVersion4 && first != kLibraryVersion5)) return kMsgNotRecognizedFormat;
  version = first;
  return ParseHeaderless(in, version, models);
}

bool IsModelLibraryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char bytes[kBinaryHeaderSize] = {};
  in.read(bytes, sizeof bytes);
  const std::string_view read(bytes, static_cast<std::size_t>(in.gcount()));
  std::int32_t version = 0;
  if (HasCurrentHeader(read, version)) return true;
  if (read.size() < 2) return false;
  const int first = static_cast<std::uint8_t>(read[0]) | static_cast<std::uint8_t>(read[1]) << 8;
  return first == kLibraryVersion4 || first == kLibraryVersion5;
}

MessageId CLBRDoc::ReadLibraryFile(const std::string& path, bool report) {
  MessageId error = kMsgOk;
  std::list<LibraryModel> read;
  std::int32_t version = 0;
  std::optional<std::string> bytes = ReadWholeFile(path, error);
  if (bytes) error = ParseModelLibrary(*bytes, read, version);
  if (error == kMsgOk && version != kLibraryVersionCurrent) {
    if (version == kLibraryVersion4 || version == kLibraryVersion5)
      Ui().ShowStatusText("Converting library " + path);
    error = ConvertOldLibrary(path, read);
    Ui().ShowStatusText("");
  }
  if (error != kMsgOk) {
    // The models the document already had stay as they were.
    if (!report) return error;
    if (error == kMsgNotRecognizedFormat) {
      ReportMessage("EM", error, "File", path.c_str());
    } else {
      SetLastErrorText(path);
      ReportMessage("E", error, path.c_str());
    }
    return kMsgAlreadyReported;
  }
  models.splice(models.end(), read);
  return kMsgOk;
}

MessageId CLBRDoc::WriteLibraryFile(const std::string& path) {
  const MessageId result = WriteFileAtomically(path, SerializeModelLibrary(models));
  if (result != kMsgOk) {
    SetLastErrorText(path);
    ReportMessage("E", result, path.c_str());
    return kMsgAlreadyReported;
  }
  SetDirty(0);
  edited = false;
  return kMsgOk;
}

}  // namespace qv
