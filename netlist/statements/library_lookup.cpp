#include "netlist/statements/library_lookup.h"

#include <vector>

#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/statements/library_index.h"

namespace qv {
namespace {

constexpr const char* kDefaultLibrary = "NOM.LIB";

// The full path of a library name; empty when it cannot be found.
std::string ResolveLibrary(const CompileDocument& document, std::string name) {
  const std::size_t q1 = name.find('"'), q2 = name.rfind('"');
  if (q1 != std::string::npos && q2 > q1) name = name.substr(q1 + 1, q2 - q1 - 1);
  TrimSpace(name);
  if (name.empty()) name = kDefaultLibrary;
  std::string path = name;
  if (ResolveFilePath(path, kPathLibrary) == kMsgOk) return path;
  const std::string native = NativePath(name);
  const std::string own = NativePath(document.filePath);
  if (native.front() != '/' && own.rfind('/') != std::string::npos) {
    std::string beside = own.substr(0, own.rfind('/') + 1) + native;
    if (FileExists(beside) == kMsgOk) return FindPathIgnoringCase(beside);
  }
  return {};
}

// The libraries a look-up searches: the list in order, without the circuit's own file
// (its text was searched already) and without a default library that is not installed.
// Resolved once per compile and library list (the memo).
const LibraryLookupMemo& SearchedLibraries(CompileDocument& document) {
  LibraryLookupMemo& memo = document.libraryMemo;
  if (memo.resolved && memo.forList == document.libraryFiles && memo.forPath == document.filePath) return memo;
  memo = LibraryLookupMemo();
  for (const std::string& name : document.libraryFiles) {
    if (!name.empty() && name == document.filePath) continue;
    std::string path = ResolveLibrary(document, name);
    if (path.empty() || path == document.filePath) continue;
    bool known = false;
    for (const std::string& l : memo.paths) known = known || l == path;
    if (!known) memo.paths.push_back(std::move(path));
  }
  memo.indexChecked.assign(memo.paths.size(), 0);
  memo.forList = document.libraryFiles;
  memo.forPath = document.filePath;
  memo.resolved = true;
  return memo;
}

// The index of the memo's library number `n`; the file system is asked whether it is
// current once per compile.
const LibraryIndex* SearchedIndex(CompileDocument& document, std::size_t n, MessageId& error) {
  LibraryLookupMemo& memo = document.libraryMemo;
  const LibraryIndex* index = LoadLibraryIndex(memo.paths[n], error, memo.indexChecked[n] != 0);
  if (index) memo.indexChecked[n] = 1;
  return index;
}

// Reads the statement an index record points at.
std::optional<std::string> StatementAt(const LibraryIndex& index, const LibraryIndexRecord& record) {
  const std::string& path = index.files[static_cast<std::size_t>(record.file)].path;
  std::shared_ptr<const std::string> text = LibraryText(path);
  if (!text || static_cast<std::size_t>(record.offset) >= text->size()) return std::nullopt;
  NetlistSource source;
  OpenMemorySource(source, *text);
  source.fileName = path;
  source.sourceOffset = static_cast<std::size_t>(record.offset);
  source.line = record.line;
  StatementHandle statement;
  const MessageId read = ReadNextStatement(source, statement);
  CloseSource(source);
  if (read || !statement) return std::nullopt;
  return statement;
}

// Parses the indexed .MODEL into the table; its row or -1 when the text no longer holds
// that model (the library changed within the same second).
int ReadIndexedModel(ModelDocument& models, const LibraryIndex& index, const LibraryIndexRecord& record) {
  std::optional<std::string> statement = StatementAt(index, record);
  if (!statement) return -1;
  const ModelStatementHead head = SplitModelHead(*statement);
  if (statement->rfind(".MODEL", 0) != 0 || !EqualNoCase(head.name, record.name)) return -1;
  ModelSourceLocation location;
  location.kind = 2;
  location.scope = 1;
  location.position[0] = record.line;
  const std::string& path = index.files[static_cast<std::size_t>(record.file)].path;
  if (ParseModelStatement(models, *statement, location, 1, path) != kMsgOk) return -1;
  return static_cast<int>(models.modelTable.size()) - 1;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  MakeUpper(out);
  return out;
}

}  // namespace

std::optional<SubcktPlace> FindLibrarySubckt(CompileDocument& document, std::string_view name) {
  const std::string wanted = Upper(name);
  for (std::size_t n = 0; n < SearchedLibraries(document).paths.size(); ++n) {
    MessageId error = kMsgOk;
    const LibraryIndex* index = SearchedIndex(document, n, error);
    if (!index) continue;
    auto hit = index->byName.find(wanted);
    if (hit == index->byName.end()) continue;
    for (int row : hit->second) {
      const LibraryIndexRecord& record = index->records[static_cast<std::size_t>(row)];
      if (record.kind != kIndexSubckt) continue;
      SubcktPlace place;
      place.name = wanted;
      place.file = index->files[static_cast<std::size_t>(record.file)].path;
      place.text = LibraryText(place.file);
      if (!place.text) continue;
      place.offset = static_cast<std::size_t>(record.offset);
      place.line = record.line;
      return place;
    }
  }
  return std::nullopt;
}

int FindLibraryModel(CompileDocument& document, ModelDocument& models, int type, std::string_view name,
                     MessageId& error) {
  error = kMsgOk;
  const std::string wanted = Upper(name);
  for (std::size_t n = 0; n < SearchedLibraries(document).paths.size(); ++n) {
    const LibraryIndex* index = SearchedIndex(document, n, error);
    if (!index) return -1;
    auto hit = index->byName.find(wanted);
    if (hit == index->byName.end()) continue;
    for (int row : hit->second) {
      const LibraryIndexRecord& record = index->records[static_cast<std::size_t>(row)];
      if (record.kind == kIndexModel && BaseModelType(record.type) == BaseModelType(type))
        return ReadIndexedModel(models, *index, record);
    }
  }
  return -1;
}

int FindBinnedLibraryModel(CompileDocument& document, ModelDocument& models, int type, std::string_view name,
                           double w, double l) {
  const std::string prefix = Upper(name) + ".";
  for (std::size_t n = 0; n < SearchedLibraries(document).paths.size(); ++n) {
    MessageId error = kMsgOk;
    const LibraryIndex* index = SearchedIndex(document, n, error);
    if (!index) return -1;
    for (const LibraryIndexRecord& record : index->records) {
      if (record.kind != kIndexModel || record.bin != 1 || record.name.rfind(prefix, 0) != 0) continue;
      if (BaseModelType(record.type) != BaseModelType(type)) continue;
      if (record.lmin <= l && l <= record.lmax && record.wmin <= w && w <= record.wmax)
        return ReadIndexedModel(models, *index, record);
    }
  }
  return -1;
}

MessageId AddLibraryFile(CompileDocument& document, const std::string& name) {
  const std::string path = ResolveLibrary(document, name);
  if (path.empty()) {
    ReportMessage("E", kMsgFileNotFound, name.empty() ? kDefaultLibrary : name.c_str());
    return kMsgAlreadyReported;
  }
  for (const std::string& known : document.libraryFiles)
    if (EqualNoCase(known, path)) return kMsgOk;
  document.libraryFiles.push_back(path);
  return kMsgOk;
}

}  // namespace qv
