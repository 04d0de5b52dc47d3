/*
 * Takes the file argument out of a statement and passes it on: an include statement is parsed here
 * and its path pushed on the include stack, while a path statement is handed over whole, unparsed.
 */
#include "netlist/reader/statement_include.h"

#include <cstring>

#include "core/char_class.h"
#include "core/last_error.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }

int PathKindFromWord(const char* word) {
  if (std::strcmp(word, "DATA") == 0) return 0;
  if (std::strcmp(word, "LIB") == 0 || std::strcmp(word, "LIBRARY") == 0) return 1;
  if (std::strcmp(word, "PIC") == 0 || std::strcmp(word, "PICTURE") == 0) return 2;
  return -1;
}

}  // namespace

MessageId ParsePathStatement(std::string& path, int* kind, const char* statement) {
  char word[kWordBufferSize];
  const char* p = statement ? statement : "";
  NextWord(word, p, false);
  // Compared before the second call, which overwrites word; for other statements kind stays as the
  // caller set it.
  if (std::strcmp(word, ".PATH") == 0) {
    NextWord(word, p, false);
    if (kind) *kind = PathKindFromWord(word);
  }
  SkipBlanks(p, true);
  std::size_t length = std::strlen(p);
  while (length > 0 && IsWhite(p[length - 1])) --length;
  path.assign(p, length);
  bool opens = !path.empty() && path.front() == '"';
  // A lone quote has size 1, so it opens but does not close and fails the check below; "" passes
  // and gives an empty path.
  bool closes = path.size() > 1 && path.back() == '"';
  if (path == "\"") closes = false;
  if (opens != closes) {
    SetLastErrorText(statement ? statement : "");
    return kMsgMissingQuotes;
  }
  if (opens) path = path.substr(1, path.size() - 2);
  return kMsgOk;
}

MessageId HandlePathStatement(const char* statement) {
  return AddDotPathLine(statement ? statement : "");
}

MessageId HandleIncludeStatement(const char* statement) {
  std::string path;
  MessageId result = ParsePathStatement(path, nullptr, statement);
  if (result) return result;
  return PushIncludeFile(path);
}

}  // namespace qv
