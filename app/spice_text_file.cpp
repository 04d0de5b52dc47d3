#include "app/spice_text_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string_view>

#include "circuit/cir_doc.h"
#include "core/keyed_file.h"
#include "core/last_error.h"
#include "editor/spice_text_trailer.h"
#include "editor/text_editor.h"

namespace qv {

namespace {

constexpr MessageId kMsgWriteError = 15008;

}  // namespace

MessageId LoadSpiceTextFile(CTxtDoc& document, const std::string& path) {
  KeyedFile file;
  if (MessageId r = file.OpenRead(path)) return r;
  KeyedFile::Bytes bytes;
  const MessageId r = file.ReadRestOfFile(bytes);
  file.Close();
  if (r != kMsgOk) return r;
  try {
    // Line ends first: a file written with LF ends carries its trailer after LFs. The text
    // is made once from the bytes read and moved into the page: a 200 000-line netlist's
    // copies were a few percent of its whole run.
    std::string text = HasLoneLineEnds(bytes.View()) ? CompleteLoneLineEnds(bytes.View()) : std::string(bytes.View());
    bytes = KeyedFile::Bytes();
    ReadSpiceTextTrailer(text, document);
    const int page = std::max(0, document.FindTextPage());
    document.PageText(page)->TakeText(std::move(text));
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  document.SetPathName(path);
  return kMsgOk;
}

MessageId SaveSpiceTextFile(CTxtDoc& document, const std::string& path) {
  const TextBuffer* page = document.PageText(std::max(0, document.FindTextPage()));
  const std::string& text = page ? page->Text() : std::string();
  const std::string trailer = SpiceTextTrailer(text, document);
  const std::string temporary = path + ".new";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    SetLastErrorText(path.c_str());
    return kMsgErrnoBase + errno;
  }
  const bool whole = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                     std::fwrite(trailer.data(), 1, trailer.size(), out) == trailer.size();
  const bool closed = std::fclose(out) == 0;
  std::error_code ec;
  if (!whole || !closed) {
    std::filesystem::remove(temporary, ec);
    SetLastErrorText(path.c_str());
    return kMsgWriteError;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return kMsgErrnoBase + ec.value();
  }
  return kMsgOk;
}

}  // namespace qv
