/*
 * Loads the drawing templates of filter stages from a binary file and looks them up by name. The
 * file holds a header, two totals, fixed-size names, a record count and a first-record index for
 * each template, then one shared block of records. ReadStageLibrary checks the totals against the
 * bytes left before it allocates and returns its errors silently; LoadStageLibrary finds the file
 * and reports them.
 */
#include "filter/stage_library.h"

#include <cstring>

#include "core/binary_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "filter/filter_messages.h"

namespace qv {
namespace {

constexpr std::size_t kRecordSize = 40;
constexpr std::size_t kNameSize = 8;
constexpr MessageId kMsgBadFormat = 5355;  // "%EThis File is not a recognizable format."

StageRecord DecodeRecord(const unsigned char* in) {
  StageRecord r;
  r.kind = LoadInt16(in);
  // One byte more than the field, so a text that fills all six still ends in a zero.
  char text[7] = {};
  std::memcpy(text, in + 2, 6);
  r.text = text;
  r.x = LoadInt32(in + 8);
  r.y = LoadInt32(in + 12);
  // Bytes 32 onwards depend on the kind: a wire keeps its second end there, a part its
  // orientation. Grid text uses only the position.
  if (r.kind == kStageRecordKindWire) {
    r.x2 = LoadInt32(in + 32);
    r.y2 = LoadInt32(in + 36);
  } else if (r.kind != kStageRecordKindGridText) {
    r.partOffset[0] = LoadInt32(in + 16);
    r.partOffset[1] = LoadInt32(in + 20);
    r.valueOffset[0] = LoadInt32(in + 24);
    r.valueOffset[1] = LoadInt32(in + 28);
    // The mask keeps the orientation within 0..7.
    r.orientation = LoadInt16(in + 32) & 7;
  }
  return r;
}

}  // namespace

// Ignores case and returns the first match, or null. The pointer refers into the library, so it
// does not outlive a reload.
const std::vector<StageRecord>* StageLibrary::Find(const std::string& name) const {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (EqualNoCase(names[i], name)) return &templates[i];
  return nullptr;
}

MessageId ReadStageLibrary(const std::string& path, StageLibrary& library) {
  library = StageLibrary{};
  BinaryFile file;
  if (MessageId r = file.OpenRead(path)) return r;
  std::int32_t version = 0;
  if (file.ReadHeader("BIN", &version)) {
    file.Close();
    return kMsgBadFormat;
  }
  const std::int32_t count = file.ReadInt32();
  const std::int32_t recordCount = file.ReadInt32();
  // Each template takes 16 bytes, the name and two integers. Three templates with ten records need
  // 48 + 400 = 448 bytes; the 64-bit sum cannot overflow.
  const long long fixed = static_cast<long long>(count) * static_cast<long long>(kNameSize + 8);
  if (file.error || count < 0 || count > kMaxStageTemplates || recordCount < 0 ||
      fixed + static_cast<long long>(recordCount) * static_cast<long long>(kRecordSize) > file.BytesLeft()) {
    file.Close();
    return kMsgBadFormat;
  }
  std::vector<std::string> names(count);
  for (std::int32_t i = 0; i < count; ++i) {
    char name[kNameSize + 1] = {};
    file.Read(name, kNameSize);
    names[i] = name;
  }
  std::vector<std::int32_t> counts(count), firsts(count);
  for (auto& c : counts) c = file.ReadInt32();
  for (auto& f : firsts) f = file.ReadInt32();
  std::vector<unsigned char> bytes(static_cast<std::size_t>(recordCount) * kRecordSize);
  if (!bytes.empty()) file.Read(bytes.data(), bytes.size());
  const MessageId closed = file.Close();
  if (closed) return closed;
  for (std::int32_t i = 0; i < count; ++i) {
    // The addition is done in 64 bits, so a huge first index cannot wrap round and pass.
    if (counts[i] < 0 || firsts[i] < 0 || static_cast<long long>(firsts[i]) + counts[i] > recordCount)
      return kMsgBadFormat;
    std::vector<StageRecord> records;
    for (std::int32_t k = 0; k < counts[i]; ++k)
      records.push_back(DecodeRecord(bytes.data() + static_cast<std::size_t>(firsts[i] + k) * kRecordSize));
    library.names.push_back(names[i]);
    library.templates.push_back(std::move(records));
  }
  return kMsgOk;
}

MessageId LoadStageLibrary(StageLibrary& library) {
  const std::string path = ProgramFilePath("FILTER.BIN");
  if (FileExists(path) != kMsgOk) {
    ReportMessage("AE", kMsgStageLibraryMissing, path.c_str());
    return kMsgAlreadyReported;
  }
  if (MessageId r = ReadStageLibrary(path, library)) {
    ReportMessage("AE", r, path.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

}  // namespace qv
