/*
 * Picks one tip out of a binary tip file and keeps the show flag and tip index in the settings.
 * The file holds a count, then a pair of numbers per tip whose first is the text's offset, then
 * the texts, each behind its length; WriteTipFile and ReadTip must agree on this layout. Loading
 * uses the shared index but does not advance it, so moving to another tip means changing
 * Tips().index before the next load.
 */
#include "app/tip_file.h"

#include <cstdlib>

#include "app/settings_file.h"
#include "core/binary_file.h"
#include "core/key_writers.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"

namespace qv {
namespace {

TipState g_tips;
void ResetTips() { g_tips = TipState{}; }
const bool g_registered = RegisterStateReset(&ResetTips);

// Every count, offset and length is checked against the file before it is used.
bool ReadTip(BinaryFile& file, std::string& text) {
  // Taken before the first read, so it is the size of the whole file, which the offsets are
  // measured against.
  const long long size = file.BytesLeft();
  const std::int32_t count = file.ReadInt32();
  // The product is formed in 64 bits so a huge count cannot overflow it. Three tips need at least
  // 28 bytes.
  if (file.error || count <= 0 || static_cast<long long>(count) * 8 + 4 > size) return false;
  int& index = g_tips.index;
  // The index wraps both ways and the result is stored back in the shared state: with 10 tips, -1
  // becomes 9 and 10 becomes 0.
  if (index < 0) index = count - 1;
  index %= count;
  std::int32_t offset = 0;
  for (int i = 0; i <= index; ++i) {
    offset = file.ReadInt32();
    file.ReadInt32();  // a second value per tip, not used
  }
  // The offset must lie past the count and leave four bytes for the length that is read there.
  if (file.error || offset < 4 || offset > size - 4) return false;
  std::fseek(file.handle, offset, SEEK_SET);
  const std::int32_t length = file.ReadInt32();
  if (file.error || length < 0 || length > file.BytesLeft()) return false;
  text.assign(static_cast<std::size_t>(length), '\0');
  return file.Read(text.data(), text.size()) == kMsgOk;
}

}  // namespace

TipState& Tips() {
  (void)g_registered;
  return g_tips;
}

bool LoadTipFrom(const std::string& path, std::string& text) {
  text.clear();
  BinaryFile file;
  // A file that cannot be opened still returns true, with the error message as the tip text; false
  // is left for a file whose contents do not hold together.
  if (MessageId r = file.OpenRead(path)) {
    file.Close();
    char message[400];
    MessageId id = r;
    const char* kind = GetMessageText(message, sizeof message, id);
    text = std::string(kind ? kind : "Error") + "\n" + message;
    return true;
  }
  const bool read = ReadTip(file, text);
  file.Close();
  if (!read) text.clear();
  return read;
}

bool LoadTip(std::string& text) { return LoadTipFrom(ProgramFilePath(kTipFileName), text); }

MessageId WriteTipFile(const std::string& path, const std::vector<std::string>& tips) {
  BinaryFile file;
  if (MessageId r = file.OpenWrite(path)) {
    file.Close();
    return r;
  }
  const std::int32_t count = static_cast<std::int32_t>(tips.size());
  file.WriteInt32(count);
  // Texts start right after the table. For two tips of 5 and 3 bytes the offsets are 20 and 29,
  // each text taking its size plus four bytes for the length.
  std::int32_t offset = 4 + 8 * count;
  for (const std::string& tip : tips) {
    file.WriteInt32(offset);
    file.WriteInt32(0);
    offset += 4 + static_cast<std::int32_t>(tip.size());
  }
  for (const std::string& tip : tips) {
    file.WriteInt32(static_cast<std::int32_t>(tip.size()));
    file.Write(tip.data(), tip.size());
  }
  return file.Close();
}

MessageId TipSectionHandler(SettingsFile& file) {
  if (file.Writing()) {
    WriteKeyYesNo(file, "Show", g_tips.show != 0);
    WriteKeyInt(file, "Index", g_tips.index);
    return kMsgOk;
  }
  // A key absent from the section leaves its current value alone. The index is taken as written,
  // since ReadTip brings it into range once the count is known.
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "SHOW") g_tips.show = IsYesText(value) ? 1 : 0;
    else if (key == "INDEX") g_tips.index = std::atoi(value.c_str());
  }
  return kMsgOk;
}

}  // namespace qv
