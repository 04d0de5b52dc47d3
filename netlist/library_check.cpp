/*
 * Compares the models of library files with the parameter limits and collects the findings as
 * text. CheckModelLibraryParameters walks the searched libraries through their indexes and hands
 * each source file to CheckLibraryParameterLimits, which picks the binary or the text reader; both
 * end in AddViolations. While one file is checked, g_report points at the report string, so
 * messages raised by the parser land between the violation lines. The finished text goes to disk
 * in one step at the end.
 */
#include "netlist/library_check.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "core/last_error.h"
#include "core/message_hooks.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/compile_pipeline.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_library_doc.h"
#include "netlist/models/model_limits.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/statements/library_index.h"
#include "netlist/statements/library_lookup.h"

namespace qv {
namespace {

constexpr const char* kReportName = "Sanity.doc";

// The report of the check under way; messages raised meanwhile are written into it.
struct CheckReport {
  // Null means no check is under way; otherwise it points at a string owned by the caller of the
  // check.
  std::string* text = nullptr;
};
CheckReport g_report;

// Opens the report for the life of a scope. The earlier pointer is put back on exit, so early
// returns close the report too and a nested check gives the outer one its target back. The string
// must outlive this object.
class ReportOpen {
 public:
  explicit ReportOpen(std::string& text) : previous_(g_report.text) { g_report.text = &text; }
  ~ReportOpen() { g_report.text = previous_; }

 private:
  std::string* previous_;
};

// `given` marks which values the statement set; binary models have no such marks and pass null.
void AddViolations(std::string& report, int type, const std::vector<double>& values,
                   const std::vector<std::uint8_t>* given, const std::string& name) {
  for (const LimitViolation& v : FindLimitViolations(type, values, given))
    report += "\t" + LimitViolationText(type, v.parameter, v.value, v.tooBig, name) + "\n";
}

void CheckBinaryLibrary(const std::string& path, std::string& report) {
  CLBRDoc library;
  if (library.ReadLibraryFile(path, true) != kMsgOk) {
    report += "\tError opening file " + path + "\n";
    return;
  }
  for (const LibraryModel& model : library.models) {
    // A nameless model gets this one line and its values are not compared.
    if (model.name.empty()) {
      report += std::string("\tMissing model name for ") + GetModelTypeEntry(model.type)->keyword + "\n";
      continue;
    }
    AddViolations(report, model.type, model.values, nullptr, model.name);
  }
}

// Each .MODEL outside subcircuits, parsed alone into a document of its own.
void CheckTextLibrary(const std::string& path, std::string& report) {
  std::shared_ptr<const std::string> text = LibraryText(path);
  if (!text) {
    report += "\tError opening file " + path + "\n";
    return;
  }
  NetlistSource source;
  OpenMemorySource(source, *text);
  source.fileName = path;
  int depth = 0;
  while (HasMoreInput(source)) {
    StatementHandle statement;
    // Noted before the read, since reading a statement moves source.line on.
    const int line = source.line;
    if (ReadNextStatement(source, statement) != kMsgOk || !statement) continue;
    const char* body = statement->c_str();
    if (IsSubcktLine(body)) {
      ++depth;
    } else if (IsEndsLine(body)) {
      // A stray .ENDS leaves the depth at 0, so models after it are still checked.
      if (depth > 0) --depth;
    } else if (depth == 0 && statement->rfind(".MODEL", 0) == 0) {
      ModelDocument models;
      ModelSourceLocation location;
      location.kind = 2;
      location.scope = 1;
      location.position[0] = line;
      if (ParseModelStatement(models, *statement, location, 0, path) != kMsgOk || models.modelTable.empty()) continue;
      const ModelEntry& entry = models.modelTable.back();
      ModelInstance* instance = GetModelInstance(models, -1, static_cast<int>(models.modelTable.size()) - 1);
      if (instance) AddViolations(report, instance->type, instance->working.values, &instance->given, entry.name);
    }
  }
  CloseSource(source);
}

}  // namespace

void CheckLibraryParameterLimits(const std::string& path, std::string& report) {
  std::string resolved = path;
  // The path is looked up in the library folders only if it does not exist as given; the report
  // names the resolved one.
  if (FileExists(resolved) != kMsgOk) ResolveFilePath(resolved, kPathLibrary);
  report += "File:" + resolved + "\n";
  // Opened after the "File:" line, so messages from reading this file follow its heading.
  ReportOpen open(report);
  // Both tests must hold: a file named .lbr whose content is not a model library is read as text.
  if (EqualNoCase(GetFileExtension(resolved), ".lbr") && IsModelLibraryFile(resolved))
    CheckBinaryLibrary(resolved, report);
  else
    CheckTextLibrary(resolved, report);
}

MessageId CheckModelLibraryParameters(CompileDocument& document, std::string& reportPath) {
  reportPath = UserFilePath(kReportName);
  // A failure that was already reported is passed on as it is; others are reported here first, so
  // the caller need not report again.
  if (MessageId r = PrepareCircuitForLookup(document)) return r == kMsgAlreadyReported ? r : (ReportMessage("E", r), kMsgAlreadyReported);
  std::string report;
  for (const std::string& library : SearchedLibraryPaths(document)) {
    MessageId error = kMsgOk;
    const LibraryIndex* index = LoadLibraryIndex(library, error);
    if (!index) {
      report += "File:" + library + "\n\tError opening file " + library + "\n";
      continue;
    }
    for (const LibraryIndexFile& file : index->files) CheckLibraryParameterLimits(file.path, report);
  }
  // The report is written beside its final place and renamed over it, so a failed write leaves the
  // previous report untouched. The process id keeps two running programs from sharing one
  // temporary file.
  const std::string temporary = reportPath + ".tmp" + std::to_string(::getpid());
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (out) out.write(report.data(), static_cast<std::streamsize>(report.size()));
  if (out) out.flush();
  // The comma operator closes the stream before the rename, and this happens only if all writes
  // succeeded.
  if (!out || (out.close(), std::rename(temporary.c_str(), reportPath.c_str()) != 0)) {
    std::remove(temporary.c_str());
    SetLastErrorText(reportPath);
    ReportMessage("E", kMsgErrnoBase + EACCES);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

// Must have run before a check for messages to reach the report; the first function tells whether
// a report is open, the second appends a message as one line.
void InstallLibraryCheckReport() {
  MessageDestinationHooks().modelLimitsReport = {
      [] { return g_report.text != nullptr; },
      [](const MessageRecord& record) {
        if (g_report.text) *g_report.text += record.text + "\n";
      }};
}

}  // namespace qv
