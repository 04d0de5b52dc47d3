#include "app/spice_text_file.h"

#include "circuit/cir_doc.h"
#include "core/key_writers.h"
#include "core/keyed_file.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

#include "core/message_id.h"

namespace qv {

namespace {

// The page text of a file's bytes: lines end at LF, CR LF or a CR alone and are joined
// by CR LF (a line end at the very end adds no empty line), the byte 0xFE inside a line
// becomes CR LF, and each line loses its trailing blanks. The last line that starts with
// ";$SpiceType=" names the dialect (-1 when none does). The text is written into out,
// which holds twice the bytes (no byte becomes more than two); returns its length.
std::size_t PageTextOfBytes(std::string_view bytes, char* out, int& dialect) {
  char* const first = out;
  constexpr std::string_view kDialectKey = ";$SpiceType=";
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    if (p != bytes.data()) *out++ = '\r', *out++ = '\n';
    char* const lineStart = out;
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lineEnd) lineEnd = end;
    while (true) {
      const char* run = p;
      while (p < lineEnd && *p != '\r' && *p != '\xFE') ++p;
      std::memcpy(out, run, static_cast<std::size_t>(p - run));
      out += p - run;
      if (p == lineEnd) {
        if (p < end) ++p;  // the LF
        break;
      }
      if (*p++ == '\xFE') {
        *out++ = '\r', *out++ = '\n';
        continue;
      }
      if (p < end && *p == '\n') ++p;  // CR LF; a CR alone ends the line too
      break;
    }
    while (out > lineStart && out[-1] == ' ') --out;
    const std::string_view line(lineStart, static_cast<std::size_t>(out - lineStart));
    if (line.substr(0, kDialectKey.size()) == kDialectKey) dialect = SpiceDialectFromName(line.substr(kDialectKey.size()));
  }
  return static_cast<std::size_t>(out - first);
}

}  // namespace

MessageId LoadSpiceTextFile(CTxtDoc& document, const std::string& path) {
  KeyedFile file;
  if (MessageId r = file.OpenRead(path)) return r;
  KeyedFile::Bytes bytes;
  const MessageId r = file.ReadRestOfFile(bytes);
  file.Close();
  if (r != kMsgOk) return r;
  int dialect = -1;
  std::unique_ptr<char[]> text;
  try {
    text = std::make_unique_for_overwrite<char[]>(2 * bytes.size + 1);  // pages touched as written
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  const std::size_t length = PageTextOfBytes(bytes.View(), text.get(), dialect);
  bytes = KeyedFile::Bytes();
  const int page = std::max(0, document.FindTextPage());
  document.PageText(page)->SetText(std::string_view(text.get(), length));
  document.SetPathName(path);
  if (dialect != -1) document.spiceDialect = dialect;
  return kMsgOk;
}

MessageId SaveSpiceTextFile(CTxtDoc& document, const std::string& path) {
  const TextBuffer* text = document.PageText(std::max(0, document.FindTextPage()));
  const std::string temporary = path + ".new";
  KeyedFile file;
  MessageId r = file.Create(temporary);
  if (r == kMsgOk && text && !text->Text().empty()) file.WriteRawText(text->Text() + "\n");
  r = file.Close();
  std::error_code ec;
  if (r == kMsgOk) {
    std::filesystem::rename(temporary, path, ec);
    if (ec) r = kMsgErrnoBase + ec.value();
  }
  if (r != kMsgOk) std::filesystem::remove(temporary, ec);
  return r;
}

}  // namespace qv
