#include "app/spice_text_file.h"

#include "circuit/cir_doc.h"
#include "core/key_writers.h"
#include "core/keyed_file.h"
#include <algorithm>
#include <filesystem>

#include "core/message_id.h"

namespace qv {

MessageId LoadSpiceTextFile(CTxtDoc& document, const std::string& path) {
  KeyedFile file;
  if (MessageId r = file.OpenRead(path)) return r;
  std::string text, line;
  int dialect = -1;
  MessageId r;
  bool first = true;
  while ((r = file.ReadLongLine(line)) == kMsgOk) {
    if (!first) text += "\r\n";
    first = false;
    text += line;
    constexpr std::string_view kDialectKey = ";$SpiceType=";
    if (line.compare(0, kDialectKey.size(), kDialectKey) == 0)
      dialect = SpiceDialectFromName(std::string_view(line).substr(kDialectKey.size()));
  }
  file.Close();
  if (r != kMsgErrorLoadingFile) return r;  // 15007: the end of the file
  const int page = std::max(0, document.FindTextPage());
  document.PageText(page)->SetText(text);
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
