/*
 * Reads .MODEL statements into rows of the document's model table and finds those rows again.
 * Parsing works on a copy of the statement: the head is split off, name and type are checked, the
 * parameter list is cleaned, and only a complete entry is appended. Look-ups compare type, scope
 * and name without case and give a row index or -1. Resolving a part's model expands its attribute
 * text, tries the table and then the library hook, and reports a missing model unless the library
 * search has flagged a failure.
 */
#include "netlist/models/model_statement.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "circuit/circuit_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/models/model_report.h"
#include "expr/symbol_table.h"
#include "netlist/reader/value_tolerance.h"

namespace qv {

namespace {


bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsIdentifierChar(char c) {
  // strchr also matches the terminating null of its list, so a null character has to be ruled out
  // first.
  return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("$%*+-/_", c) != nullptr);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Gives text.size() when only blanks are left, so callers compare the result with the size before
// indexing.
std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// A run of identifier characters; a point is allowed after the first character.
std::size_t ScanIdentifier(std::string_view text, std::size_t pos) {
  std::size_t start = pos;
  while (pos < text.size() && (IsIdentifierChar(text[pos]) || (text[pos] == '.' && pos > start)))
    ++pos;
  return pos;
}


void UpperInPlace(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Steps one scope outwards; the walk ends with -1 after scope 0. Without a hook, scopes above 1
// hang directly under scope 1. If the hook gives 2 for scope 4 and 1 for scope 2, the walk from 4
// visits 4, 2, 1 and 0.
int ParentScope(const ModelDocument& doc, int scope) {
  if (scope <= 0) return -1;
  if (scope == 1) return 0;
  int parent = doc.hooks.parentScope ? doc.hooks.parentScope(scope) : 1;
  // A parent must lie closer to the root, so a faulty scope table cannot loop.
  return parent >= 0 && parent < scope ? parent : 1;
}

}  // namespace

// From ".MODEL Q2 AKO: Q1 NPN(BF=50)" this takes the name Q2, the base Q1 and the keyword NPN, and
// rest points at the parenthesis. Parts that are absent stay empty; the caller decides whether
// that is an error.
ModelStatementHead SplitModelHead(std::string_view statement) {
  ModelStatementHead head;
  std::size_t pos = SkipBlanks(statement, 0);
  while (pos < statement.size() && !IsBlank(statement[pos])) ++pos;  // the word .MODEL
  pos = SkipBlanks(statement, pos);
  std::size_t end = ScanIdentifier(statement, pos);
  head.name = std::string(statement.substr(pos, end - pos));
  pos = SkipBlanks(statement, end);
  // AKO counts only when a colon follows, with or without blanks between; otherwise pos has not
  // moved and the word is read as the type keyword. The size test cannot wrap, because pos never
  // exceeds the size.
  if (statement.size() - pos >= 3 && EqualNoCase(statement.substr(pos, 3), "AKO")) {
    std::size_t colon = SkipBlanks(statement, pos + 3);
    if (colon < statement.size() && statement[colon] == ':') {
      std::size_t start = SkipBlanks(statement, colon + 1);
      end = ScanIdentifier(statement, start);
      head.akoName = std::string(statement.substr(start, end - start));
      pos = SkipBlanks(statement, end);
    }
  }
  end = pos;
  while (end < statement.size() && !IsBlank(statement[end]) && statement[end] != '(') ++end;
  head.keyword = std::string(statement.substr(pos, end - pos));
  head.rest = end;
  return head;
}

int GetLevelSubType(int type, std::string_view text) {
  if (type != kModelNmos && type != kModelPmos) return type;
  // LEVEL as a word of its own, so that names ending in LEVEL (the EKV NLEVEL) do not count.
  for (std::size_t pos = 0; pos + 5 <= text.size(); ++pos) {
    if (!EqualNoCase(text.substr(pos, 5), "LEVEL")) continue;
    if (pos > 0 && !IsBlank(text[pos - 1])) continue;
    std::size_t p = SkipBlanks(text, pos + 5);
    if (p >= text.size() || text[p] != '=') continue;
    p = SkipBlanks(text, p + 1);
    // Digits are no longer added once the value reaches 100000, so a long number cannot overflow:
    // 1234567 stops at 123456. Reading ends at the first character that is not a digit, so 2.5
    // counts as 2.
    int level = 0;
    bool negative = p < text.size() && text[p] == '-';
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
    for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p)
      level = level < 100000 ? level * 10 + (text[p] - '0') : level;
    int subType = ModelTypeForLevel(type, negative ? -level : level);
    return subType < 0 ? type : subType;
  }
  return type;
}

// The type is compared as given, without reduction to its base type, so the caller has to pass a
// base type.
int FindModelInScope(const ModelDocument& doc, int type, int scope, std::string_view name) {
  for (std::size_t row = 0; row < doc.modelTable.size(); ++row) {
    const ModelEntry& entry = doc.modelTable[row];
    if (entry.type == type && entry.source.scope == scope && EqualNoCase(entry.name, name))
      return static_cast<int>(row);
  }
  return -1;
}

// The rows of the name are gathered in one pass over the table first: most look-ups find
// none or one, and the walk up the callers then compares scope numbers only (a deep call
// would otherwise scan the whole table once per level).
int FindModelEntry(const ModelDocument& doc, int type, int scope, std::string_view name) {
  type = BaseModelType(type);
  std::vector<int> rows;
  for (std::size_t row = 0; row < doc.modelTable.size(); ++row) {
    const ModelEntry& entry = doc.modelTable[row];
    if (entry.type == type && EqualNoCase(entry.name, name)) rows.push_back(static_cast<int>(row));
  }
  if (rows.empty()) return -1;
  // The nearest scope wins over the earlier row: with the name in row 3 at scope 0 and row 8 at
  // scope 1, a search from scope 1 gives 8. Within one scope the lowest row wins, since the rows
  // were gathered in ascending order.
  for (int s = scope; s >= 0; s = ParentScope(doc, s))
    for (int row : rows)
      if (doc.modelTable[static_cast<std::size_t>(row)].source.scope == s) return row;
  return -1;
}

MessageId ParseModelStatement(ModelDocument& doc, std::string_view statement,
                              const ModelSourceLocation& source, int fromIncludeFile,
                              std::string_view sourceFile) {
  try {
    // Taken before the case change, so messages show the statement as it was written.
    const std::string quote(statement);
    std::string text(statement);
    if (!Compile().g_keepStatementCase) UpperInPlace(text);
    // Only line breaks are affected, one blank for each character, so the length stays the same.
    // The head splits alike either way, since IsBlank accepts line breaks too; the difference
    // shows in the stored parameter text.
    bool flatten = (Compile().g_keepStatementCase && !Compile().g_translationMode) ||
                   (Compile().g_translationMode && source.kind == 1);
    if (flatten)
      for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';

    // Errors before the entry exists are reported against a provisional entry, so the
    // error display still finds the statement.
    ModelEntry entry;
    entry.source = source;
    entry.sourceFile = std::string(sourceFile);
    ModelStatementHead head = SplitModelHead(text);
    entry.name = head.name;
    if (head.name.empty() || head.keyword.empty()) return ReportModelError(doc, &entry, quote.c_str(), 11859);
    if (IsReservedSymbol(head.name.c_str(), false))
      return ReportModelError(doc, &entry, quote.c_str(), 10889, head.name.c_str());
    int type = FindModelType(head.keyword);
    if (type < 0) return ReportModelError(doc, &entry, quote.c_str(), 11855, head.keyword.c_str());
    // Only the same type and scope clash; the name may be used again in another scope or for
    // another type.
    if (FindModelInScope(doc, type, source.scope, head.name) >= 0)
      return ReportModelError(doc, &entry, quote.c_str(), 10896);

    // The parameter list: an opening parenthesis, commas outside inner parentheses and the
    // closing parenthesis become blanks (PWL keeps its commas).
    std::size_t pos = SkipBlanks(text, head.rest);
    bool opened = pos < text.size() && text[pos] == '(';
    if (opened) ++pos;
    std::string parameters = text.substr(pos);
    int depth = 0;
    bool closed = false;
    // For "(A=1,B(2,3))" the first comma becomes a blank, the inner one is kept at depth 1, and
    // the last parenthesis, met at depth 0, becomes a blank and ends the loop, leaving "A=1 B(2,3)
    // ". Text after that parenthesis stays unchanged.
    for (char& c : parameters) {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) {
          c = ' ';
          closed = true;
          break;
        }
        --depth;
      } else if (c == ',' && depth == 0 && type != kModelPwl) {
        c = ' ';
      }
    }
    if (opened && !closed) return ReportModelError(doc, &entry, quote.c_str(), 11900, ")");

    entry.type = type;
    // Needs the cleaned list: LEVEL is recognised only at the start or after a blank, so in
    // "VTO=1,LEVEL=3" it is found because the comma has already been replaced.
    entry.subType = GetLevelSubType(type, parameters);
    entry.parameterText = std::move(parameters);
    entry.akoName = head.akoName;
    entry.fromIncludeFile = fromIncludeFile;
    entry.swSpelling = EqualNoCase(head.keyword, "SW") ? 1 : 0;
    // Appended last, after every check, so the early returns above leave the table untouched.
    doc.modelTable.push_back(std::move(entry));
    return kMsgOk;
  } catch (const std::bad_alloc&) {
    return AbortModelOutOfMemory();
  }
}

int ResolveModelName(ModelDocument& doc, int type, int scope, std::string_view name, int* outFlag) {
  int row = FindModelEntry(doc, type, scope, name);
  if (row >= 0) return row;
  // Searches the libraries through the hook. A raised flag overrides any row the hook returned and
  // is passed on to the caller; without a hook the result is simply -1.
  auto library = [&](int libraryType) {
    if (!doc.hooks.findLibraryDefinition) return -1;
    int flag = 0;
    int found = doc.hooks.findLibraryDefinition(doc, libraryType, name, &flag);
    if (flag) {
      if (outFlag) *outFlag = flag;
      return -1;
    }
    return found;
  };
  row = library(type);
  if (row >= 0) return row;
  if (!name.empty() && (type == kModelLpnp || type == kModelPnp)) {
    row = FindModelEntry(doc, type == kModelLpnp ? kModelPnp : kModelLpnp, scope, name);
    if (row >= 0) return row;
    row = library(kModelPnp);
    if (row >= 0) return row;
  }
  return -1;
}

int ResolveModelOrReport(ModelDocument& doc, const ModelPartRef& part, int type, int scope,
                         std::string_view name) {
  (void)part;  // the part becomes the message's source once reports carry one
  // Must start at 0, because ResolveModelName writes it only when the library search raises its
  // flag.
  int outFlag = 0;
  int row = ResolveModelName(doc, type, scope, name, &outFlag);
  if (row < 0 && !outFlag) {
    std::string text(name);
    ReportMessage("E", type == kModelUio ? 10852 : 10834, text.c_str());
  }
  return row;
}

int ResolvePartModel(ModelDocument& doc, const ModelPartRef& part, int attributeKind) {
  try {
    const std::string& attribute = attributeKind == 7 ? part.ioModelAttribute : part.modelAttribute;
    std::string name;
    // A nonzero id means that the expansion failed; it is reported here, and no look-up is made
    // with the incomplete name.
    if (MessageId id = ExpandModelText(doc, attribute, part.scope, &name)) {
      ReportMessage("E", id);
      return -1;
    }
    int type = attributeKind == 7 ? kModelUio : part.modelType;
    return ResolveModelOrReport(doc, part, type, part.scope, name);
  } catch (const std::bad_alloc&) {
    AbortModelOutOfMemory();
    return -1;
  }
}

}  // namespace qv
