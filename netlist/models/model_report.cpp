#include "netlist/models/model_report.h"

#include "netlist/expansion/expand_report.h"

namespace qv {

void RecordModelErrorSource(ModelDocument&, const ModelEntry& entry) {
  SourceRef source;
  source.kind = entry.source.kind;
  source.scope = entry.source.scope;
  source.line = entry.source.position[0];
  source.page = entry.source.position[1];
  // A statement of an included file is shown in that file, not in its scope's.
  if (!entry.sourceFile.empty()) source.file = entry.sourceFile.c_str();
  SetErrorSource(source);
}

std::string ModelStatementQuote(const ModelEntry& entry) {
  const ModelTypeEntry* row = GetModelTypeEntry(entry.type);
  return ".model " + entry.name + " " + (row ? row->keyword : "") + "(...)";
}

MessageId AbortModelOutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

}  // namespace qv
