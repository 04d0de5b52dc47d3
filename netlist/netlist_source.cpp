/*
 * Attaches a source to a memory text, a document page or a disk file, in each case by clearing it
 * and then holding its own copy of the text.
 */
#include "netlist/netlist_source.h"

#include <cerrno>
#include <cstdio>

#include "core/last_error.h"

namespace qv {

void InitSource(NetlistSource& source) { source = NetlistSource{}; }

// The text must not be a view into this source's own text, which is cleared before the copy is
// made.
void OpenMemorySource(NetlistSource& source, std::string_view text) {
  InitSource(source);
  source.kind = SourceKind::kMemory;
  source.text.assign(text);
}

void OpenTextPageSource(NetlistSource& source, std::string_view pageText, const void* document,
                        int windowKind, int pageIndex, int documentDialect, int lineLimit) {
  InitSource(source);
  source.kind = SourceKind::kTextPage;
  source.text.assign(pageText);
  source.document = document;
  source.windowKind = windowKind;
  source.pageIndex = pageIndex;
  source.documentDialect = documentDialect;
  source.pageLineLimit = lineLimit;
}

MessageId OpenFileSource(NetlistSource& source, const std::string& path) {
  InitSource(source);
  source.kind = SourceKind::kFile;
  source.fileName = path;
  SetLastErrorText(path);  // a later report of the error names the file
  // Cleared so that an older error is not taken for this one; a failed open that sets no errno
  // counts as ENOENT.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    source.error = errno > 0 ? kMsgErrnoBase + errno : kMsgErrnoBase + ENOENT;
    return source.error;
  }
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) source.text.append(block, got);
  // Text read before the failure is kept along with the error.
  if (std::ferror(file)) source.error = kMsgErrnoBase + (errno > 0 ? errno : EIO);
  std::fclose(file);
  return source.error;
}

MessageId CloseSource(NetlistSource& source) {
  // Saved first, because InitSource clears it.
  MessageId error = source.error;
  InitSource(source);
  return error;
}

int CountTextLines(std::string_view text) {
  int lines = 1;
  for (char c : text)
    if (c == '\n') ++lines;
  return lines;
}

}  // namespace qv
