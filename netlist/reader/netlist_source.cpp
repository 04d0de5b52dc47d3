#include "netlist/reader/netlist_source.h"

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
  int lines = 1;
  for (char c : text)
    if (c == '\n') ++lines;
  return lines;
}

}  // namespace qv
