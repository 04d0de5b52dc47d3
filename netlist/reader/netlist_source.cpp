#include "netlist/reader/netlist_source.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace qv {
namespace {

NetlistDocumentHooks g_documentHooks;

}  // namespace

void SetNetlistDocumentHooks(const NetlistDocumentHooks& hooks) { g_documentHooks = hooks; }
const NetlistDocumentHooks& GetNetlistDocumentHooks() { return g_documentHooks; }

int DocumentWindowKind(const void* document) {
  return g_documentHooks.windowKind ? g_documentHooks.windowKind(document) : 2;
}

int DocumentSpiceDialect(const void* document) {
  return g_documentHooks.spiceDialect ? g_documentHooks.spiceDialect(document)
                                      : kDialectUndetermined;
}

void SelectDocumentStatementLines(void* document, int page, int line) {
  if (g_documentHooks.selectStatementLines) g_documentHooks.selectStatementLines(document, page, line);
}

void OpenMemorySource(NetlistSource& source, std::string_view text) {
  CloseSource(source);
  source.AttachText(text.data(), text.size());
}

void OpenTextPageSource(NetlistSource& source, std::string_view pageText, void* document,
                        int pageIndex, int lineLimit) {
  OpenMemorySource(source, pageText);
  source.sourceDocument = document;
  source.page = pageIndex;
  source.pageLineCount = lineLimit > 0 ? lineLimit : CountTextLines(pageText);
}

MessageId OpenFileSource(NetlistSource& source, const std::string& path) {
  CloseSource(source);
  if (MessageId opened = source.OpenReadPreferDocument(path, 0, 0, -999, -1)) return opened;
  // A range of fewer than two bytes is not copied into memory; take such a file whole.
  if (!source.sourceText && !source.sourceDocument) {
    std::string name = source.fileName;
    if (MessageId loaded = source.LoadWholeFile(name)) return source.error = loaded;
  }
  return kMsgOk;
}

MessageId CloseSource(NetlistSource& source) {
  MessageId result = source.Close();
  source.Init();
  return result;
}

int CountTextLines(std::string_view text) {
  // Eight bytes at a time: a byte of x is zero where the text holds a line feed; adding
  // 0x7F to each low seven bits sets the high bit of every byte that is not zero.
  constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Aull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::size_t feeds = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t x = word ^ kLineFeeds;
    const std::uint64_t nonZero = ((x & kLow7) + kLow7) | x;
    feeds += static_cast<std::size_t>(std::popcount(~nonZero & ~kLow7));
  }
  for (; i < text.size(); ++i) feeds += text[i] == '\n';
  return static_cast<int>(feeds) + 1;
}

}  // namespace qv
