/*
 * Answers look-ups in a circuit's libraries: a subcircuit, macro or model by name, a transistor
 * model by size, or the global parameter statements as a whole. Library names become full paths
 * kept in the document's memo, each path leads to its index, and an index record leads to one
 * statement of the library text or one model of a binary library. Models of both sorts end as
 * .MODEL text given to the same parser, so the caller gets a row of its model table. The order of
 * the document's library list decides which of several equal names wins. An index row can be older
 * than the text, so macro and model statements are checked against the record before use.
 */
#include "netlist/statements/library_lookup.h"

#include <bit>
#include <cstdio>
#include <list>
#include <memory>
#include <vector>

#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_library_doc.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/library_index.h"

namespace qv {
namespace {

constexpr const char* kDefaultLibrary = "NOM.LIB";
constexpr int kModelSourceBinaryLibrary = 3;
// The one kind for which LoadLibraryDefinitions does any work; others return at once.
constexpr int kLoadGlobalDefinitions = 8;

// The full path of a library name; empty when it cannot be found.
std::string ResolveLibrary(const CompileDocument& document, std::string name) {
  // Text between the first and last quote is the name, so "my parts.lib" keeps its inner space. A
  // single quote mark leaves the name as it stands, since q2 > q1 fails.
  const std::size_t q1 = name.find('"'), q2 = name.rfind('"');
  if (q1 != std::string::npos && q2 > q1) name = name.substr(q1 + 1, q2 - q1 - 1);
  TrimSpace(name);
  // Also reached for a pair of quotes with nothing between them.
  if (name.empty()) name = kDefaultLibrary;
  std::string path = name;
  if (ResolveFilePath(path, kPathLibrary) == kMsgOk) return path;
  const std::string native = NativePath(name);
  const std::string own = NativePath(document.filePath);
  // Second try, for relative names only: the folder of the circuit's own file. With the circuit at
  // /a/b/c.cir, d.lib is looked for as /a/b/d.lib. A circuit path without a slash gives no folder
  // to try.
  if (native.front() != '/' && own.rfind('/') != std::string::npos) {
    std::string beside = own.substr(0, own.rfind('/') + 1) + native;
    if (FileExists(beside) == kMsgOk) return FindPathIgnoringCase(beside);
  }
  return {};
}

// The libraries a look-up searches: the list in order, without the circuit's own file
// (its text was searched already) and without a default library that is not installed.
std::vector<std::string> ResolveSearchedLibraries(const CompileDocument& document) {
  std::vector<std::string> libraries;
  for (const std::string& name : document.libraryFiles) {
    // The test for an empty name matters when the circuit has no path: both would be equal, and
    // the entry that stands for the default library would be lost.
    if (!name.empty() && name == document.filePath) continue;
    std::string path = ResolveLibrary(document, name);
    // Compared again after resolving, because the list may spell the circuit's path differently.
    // Names that cannot be resolved are dropped without a message.
    if (path.empty() || path == document.filePath) continue;
    bool known = false;
    // A path listed twice keeps its first place, which is the one that counts in the search order.
    for (const std::string& l : libraries) known = known || l == path;
    if (!known) libraries.push_back(std::move(path));
  }
  return libraries;
}

// The searched libraries, resolved once per compile and library list (the memo): a large
// netlist looks up a model for every part.
const std::vector<std::string>& SearchedLibraries(CompileDocument& document) {
  LibraryLookupMemo& memo = document.libraryMemo;
  // The list and the circuit path are the memo's key, so a library added later makes the next
  // look-up resolve everything again. The resolved flag tells an empty result from one not yet
  // worked out.
  if (memo.resolved && memo.forList == document.libraryFiles && memo.forPath == document.filePath) return memo.paths;
  memo = LibraryLookupMemo();
  memo.paths = ResolveSearchedLibraries(document);
  // One flag per path, in the same order; zero makes SearchedIndex have the index checked against
  // the files at first use.
  memo.indexChecked.assign(memo.paths.size(), 0);
  memo.forList = document.libraryFiles;
  memo.forPath = document.filePath;
  memo.resolved = true;
  return memo.paths;
}

// The index of the memo's library number `n`; the file system is asked whether it is
// current once per compile.
const LibraryIndex* SearchedIndex(CompileDocument& document, std::size_t n, MessageId& error) {
  // Needs a memo already filled by SearchedLibraries and n below its path count; the loops below
  // call that function in their condition before coming here.
  LibraryLookupMemo& memo = document.libraryMemo;
  const LibraryIndex* index = LoadLibraryIndex(memo.paths[n], error, memo.indexChecked[n] != 0);
  // Set only after a successful load, so a library that failed is asked for in full the next time.
  if (index) memo.indexChecked[n] = 1;
  return index;
}

// Reads the statement an index record points at.
std::optional<std::string> StatementAt(const LibraryIndex& index, const LibraryIndexRecord& record) {
  const std::string& path = index.files[static_cast<std::size_t>(record.file)].path;
  std::shared_ptr<const std::string> text = LibraryText(path);
  // The text may be shorter now than when it was indexed. A negative offset turns into a huge
  // number in the cast and is refused here too.
  if (!text || static_cast<std::size_t>(record.offset) >= text->size()) return std::nullopt;
  NetlistSource source;
  OpenMemorySource(source, *text);
  source.fileName = path;
  // Reading starts at the record's offset, and the line number is set along with it because the
  // reader has not counted the lines before it.
  source.sourceOffset = static_cast<std::size_t>(record.offset);
  source.line = record.line;
  StatementHandle statement;
  const MessageId read = ReadNextStatement(source, statement);
  // Closed before the result is looked at, so a failed read closes the source as well.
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
  // The offset may now point into another statement, so both the keyword and the name must still
  // fit.
  if (statement->rfind(".MODEL", 0) != 0 || !EqualNoCase(head.name, record.name)) return -1;
  ModelSourceLocation location;
  location.kind = 2;
  location.scope = 1;
  location.position[0] = record.line;
  const std::string& path = index.files[static_cast<std::size_t>(record.file)].path;
  if (ParseModelStatement(models, *statement, location, 0, path) != kMsgOk) return -1;
  // The model just parsed is the last row of the table.
  return static_cast<int>(models.modelTable.size()) - 1;
}

// The .MODEL text of a binary library's model: every value that differs from its type's
// default, written at 15 significant digits so the library's doubles reach the model.
std::string BinaryModelStatement(const LibraryModel& model) {
  const ModelTypeEntry* entry = GetModelTypeEntry(model.type);
  std::string text = ".MODEL " + model.name + " " + entry->keyword + " (";
  // Bounded by both the type's table and the stored values, so a model with fewer values than the
  // table is read only as far as it goes.
  for (int i = 0; i < entry->namedCount && i < static_cast<int>(model.values.size()); ++i) {
    const ModelParameterEntry& parameter = entry->parameters[i];
    const double v = model.values[i];
    // Bits are compared instead of numbers: -0.0 differs from a default of 0.0 and is written,
    // while a NaN equal in bits to the default is left out, which == would not do.
    if (parameter.valueType == kModelValueText || std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(parameter.defaultValue))
      continue;
    char value[40];
    if (parameter.valueType == kModelValueState) {
      // A state is stored as a character code: 78 is written as "N" with its quotes. Zero,
      // negative values and those above 255 are left out.
      if (v <= 0 || v > 255) continue;
      std::snprintf(value, sizeof value, "\"%c\"", static_cast<char>(static_cast<int>(v)));
    } else {
      if (IsNotGiven(v)) continue;
      std::snprintf(value, sizeof value, "%.15g", v);
    }
    text += std::string(parameter.name) + "=" + value + " ";
  }
  // Drops the blank after the last parameter; a model with nothing to write ends in "()".
  if (text.back() == ' ') text.pop_back();
  return text + ")";
}

// Parses the binary library's model of the record into the table; its row or -1.
int ReadBinaryModel(ModelDocument& models, const LibraryIndex& index, const LibraryIndexRecord& record) {
  const std::string& path = index.files[static_cast<std::size_t>(record.file)].path;
  MessageId error = kMsgOk;
  // The shared pointer keeps the list alive while the loop holds references into it.
  std::shared_ptr<const std::list<LibraryModel>> library = BinaryLibraryModels(path, error);
  if (!library) return -1;
  for (const LibraryModel& model : *library) {
    // The exact type is compared, not the base type, as the record names one particular model of
    // this library. The first match in list order is taken.
    if (model.type != record.type || !EqualNoCase(model.name, record.name)) continue;
    ModelSourceLocation location;
    location.kind = kModelSourceBinaryLibrary;
    location.scope = 1;
    if (ParseModelStatement(models, BinaryModelStatement(model), location, 0, path) != kMsgOk) return -1;
    // The statement text does not carry the memo, so it is copied to the new row once parsing has
    // made it.
    models.modelTable.back().memo = model.memo;
    return static_cast<int>(models.modelTable.size()) - 1;
  }
  return -1;
}

// Returns the model's new table row or -1. The file's kind decides the way, since records of a
// binary library have no offset or line to read from.
int ReadLibraryModel(ModelDocument& models, const LibraryIndex& index, const LibraryIndexRecord& record) {
  if (index.files[static_cast<std::size_t>(record.file)].kind == kIndexBinaryLibrary)
    return ReadBinaryModel(models, index, record);
  return ReadIndexedModel(models, index, record);
}

// Index names are upper case and looked up by exact match, so wanted names must be brought to the
// same form first.
std::string Upper(std::string_view text) {
  std::string out(text);
  MakeUpper(out);
  return out;
}

}  // namespace

// Resolves anew on each call and leaves the memo alone, which lets it take a const document.
std::vector<std::string> SearchedLibraryPaths(const CompileDocument& document) { return ResolveSearchedLibraries(document); }

// The first answer `take` gives for an index record of the kind and name, in the order
// of the libraries; none when no library gives one.
template <class Result, class Take>
std::optional<Result> FirstNamedRecord(CompileDocument& document, const std::string& wanted, std::uint8_t kind,
                                       Take take) {
  for (std::size_t n = 0; n < SearchedLibraries(document).size(); ++n) {
    MessageId error = kMsgOk;
    const LibraryIndex* index = SearchedIndex(document, n, error);
    // A library whose index cannot be loaded is passed over here and the search goes on; the model
    // look-ups below stop instead.
    if (!index) continue;
    auto hit = index->byName.find(wanted);
    if (hit == index->byName.end()) continue;
    for (int row : hit->second) {
      const LibraryIndexRecord& record = index->records[static_cast<std::size_t>(row)];
      // Rows of one name can be of different kinds, such as a macro and a subcircuit.
      if (record.kind != kind) continue;
      // An empty answer, as from a record whose text has changed, does not end the search: the
      // next row or library is tried.
      if (std::optional<Result> result = take(*index, record)) return result;
    }
  }
  return std::nullopt;
}

std::optional<SubcktPlace> FindLibrarySubckt(CompileDocument& document, std::string_view name) {
  const std::string wanted = Upper(name);
  return FirstNamedRecord<SubcktPlace>(document, wanted, kIndexSubckt,
                                       [&](const LibraryIndex& index, const LibraryIndexRecord& record) {
                                         SubcktPlace place;
                                         place.name = wanted;
                                         place.file = index.files[static_cast<std::size_t>(record.file)].path;
                                         // The place shares ownership of the text, so its offset
                                         // stays usable after the look-up. Without a text the next
                                         // record is tried.
                                         place.text = LibraryText(place.file);
                                         place.offset = static_cast<std::size_t>(record.offset);
                                         place.line = record.line;
                                         return place.text ? std::optional<SubcktPlace>(place) : std::nullopt;
                                       });
}

std::optional<std::string> FindLibraryMacro(CompileDocument& document, std::string_view name) {
  const std::string wanted = Upper(name);
  return FirstNamedRecord<std::string>(
      document, wanted, kIndexMacro,
      [&](const LibraryIndex& index, const LibraryIndexRecord& record) -> std::optional<std::string> {
        std::optional<std::string> statement = StatementAt(index, record);
        if (!statement || statement->rfind(".MACRO", 0) != 0) return std::nullopt;
        // Skips the six characters of .MACRO and then the name: for ADD, ".MACRO ADD(A,B) A+B"
        // gives "(A,B) A+B".
        std::string rest = statement->substr(6);
        TrimSpace(rest);
        if (rest.rfind(wanted, 0) != 0) return std::nullopt;
        rest.erase(0, wanted.size());
        return TrimSpace(rest);
      });
}

int FindLibraryModel(CompileDocument& document, ModelDocument& models, int type, std::string_view name,
                     MessageId& error) {
  error = kMsgOk;
  const std::string wanted = Upper(name);
  for (std::size_t n = 0; n < SearchedLibraries(document).size(); ++n) {
    const LibraryIndex* index = SearchedIndex(document, n, error);
    // Ends the search with the load error in `error`; a plain miss also returns -1.
    if (!index) return -1;
    auto hit = index->byName.find(wanted);
    if (hit == index->byName.end()) continue;
    for (int row : hit->second) {
      const LibraryIndexRecord& record = index->records[static_cast<std::size_t>(row)];
      // Base types are compared, so a sub-type matches its family while an equal name of another
      // family is passed over. The first match decides: if it cannot be read the result is -1 and
      // no later library is tried.
      if (record.kind == kIndexModel && BaseModelType(record.type) == BaseModelType(type))
        return ReadLibraryModel(models, *index, record);
    }
  }
  return -1;
}

int FindBinnedLibraryModel(CompileDocument& document, ModelDocument& models, int type, std::string_view name,
                           double w, double l) {
  // The dot belongs to the prefix: NCH finds NCH.1 and NCH.2 but not NCH2.1.
  const std::string prefix = Upper(name) + ".";
  for (std::size_t n = 0; n < SearchedLibraries(document).size(); ++n) {
    MessageId error = kMsgOk;
    const LibraryIndex* index = SearchedIndex(document, n, error);
    if (!index) return -1;
    // Goes through all records because byName knows only full names, not prefixes.
    for (const LibraryIndexRecord& record : index->records) {
      // Size limits are present only in records whose bin is 1; in others they are zeros.
      if (record.kind != kIndexModel || record.bin != 1 || record.name.rfind(prefix, 0) != 0) continue;
      if (BaseModelType(record.type) != BaseModelType(type)) continue;
      // Both ends count as inside. With bins for L of 0.5 to 1 and 1 to 2, an l of 1 fits both,
      // and the earlier record wins.
      if (record.lmin <= l && l <= record.lmax && record.wmin <= w && w <= record.wmax)
        return ReadLibraryModel(models, *index, record);
    }
  }
  return -1;
}

MessageId LoadLibraryDefinitions(CompileDocument& document, ExpansionCircuit& circuit, int scope, int kind) {
  (void)scope;
  if (kind != kLoadGlobalDefinitions) return kMsgOk;
  // Counts the load in the expander for as long as this function runs; the destructor lowers the
  // count on every return, including those on errors.
  struct Loading {
    explicit Loading(AttributeExpander& e) : expander(e) { ++expander.loadingLibraries; }
    ~Loading() { --expander.loadingLibraries; }
    AttributeExpander& expander;
  } loading(circuit.expander);
  for (std::size_t n = 0; n < SearchedLibraries(document).size(); ++n) {
    MessageId error = kMsgOk;
    const LibraryIndex* index = SearchedIndex(document, n, error);
    if (!index) return error ? error : kMsgAlreadyReported;
    for (const LibraryIndexRecord& record : index->records) {
      if (record.kind != kIndexParameter) continue;
      std::optional<std::string> statement = StatementAt(*index, record);
      if (!statement) continue;
      auto added = std::make_unique<TextStatementRecord>();
      added->text = std::move(*statement);
      added->line = record.line;
      added->page = -1;
      added->scope = 1;
      added->sourceFile = index->files[static_cast<std::size_t>(record.file)].path;
      // The circuit takes ownership before parsing, and the parser is given the stored record. A
      // record that fails to parse stays in the list.
      circuit.statementRecords.push_back(std::move(added));
      if (MessageId r = ParseParamOrFuncRecord(circuit, *circuit.statementRecords.back()))
        return r == kMsgOutOfMemory ? (ReportMessage("E", r), kMsgAlreadyReported) : kMsgAlreadyReported;
    }
  }
  return kMsgOk;
}

MessageId AddLibraryFile(CompileDocument& document, const std::string& name) {
  const std::string path = ResolveLibrary(document, name);
  if (path.empty()) {
    SetLastErrorText(name.empty() ? kDefaultLibrary : name);  // the message names its file through it
    ReportMessage("E", kMsgFileNotFound);
    return kMsgAlreadyReported;
  }
  // The resolved path is compared without regard to case, so adding a library again succeeds and
  // keeps its earlier place in the search order.
  for (const std::string& known : document.libraryFiles)
    if (EqualNoCase(known, path)) return kMsgOk;
  document.libraryFiles.push_back(path);
  return kMsgOk;
}

}  // namespace qv
