/*
 * Drives a SPICE text through the reader, one statement at a time, from whichever source is on top
 * of the include stack. The text itself is the outermost source; its title is read first, then a
 * loop tracks subcircuit nesting and sends statements outside definitions to DispatchStatement. A
 * non-zero result ends the loop, and the sources still open are closed on the way out. The error
 * helpers turn a source's position into the compile's error location.
 */
#include "netlist/statements/spice_text_pass.h"

#include <cstdio>
#include <string>

#include "core/ui_services.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/reader/part_name_index.h"
#include "netlist/statements/statement_dispatch.h"
#include "netlist/statements/text_node.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

constexpr int kProgressLineThreshold = 1000;  // longer texts show their progress

// "Processing SPICE Line %d of %d (%d%%)" on the status bar, for long texts only and
// only when the text changes.
class PassProgress {
 public:
  explicit PassProgress(int totalLines) : total_(totalLines) {}

  void Show(const NetlistSource& row0) {
    // Lines of an included file are not counted, because total_ covers the outer text alone.
    if (total_ <= kProgressLineThreshold || CurrentSource() != &row0) return;
    int step = total_ / 100;
    if (step <= 0 || row0.line % step != 0) return;
    char text[70];
    int percent = static_cast<int>(static_cast<double>(row0.line + 1) / total_ * 100.0);
    std::snprintf(text, sizeof text, "Processing SPICE Line %d of %d (%d%%)", row0.line,
                  total_, percent);
    if (last_ == text) return;
    last_ = text;
    Ui().ShowStatusText(last_);
  }

  ~PassProgress() {
    // Clears the status bar on whichever path leaves the pass, but only if this object wrote to
    // it.
    if (!last_.empty()) Ui().ShowStatusText("");
  }

 private:
  int total_;
  std::string last_;
};

void CloseAllRows() {
  CompileState& state = Compile();
  // The depth is the index of the top source, so -1 means that none is open.
  while (state.g_includeDepth >= 0) {
    CloseSource(state.g_includeStack[state.g_includeDepth]);
    --state.g_includeDepth;
  }
}

}  // namespace

void SetErrorSourceFromInput(const NetlistSource* source) {
  if (!source) return;
  ErrorSourceRecord& record = Compile().g_errorSource;
  record.kind = 3;
  record.document = source->sourceDocument;
  record.windowKind = IsFileSource(*source) ? 2 : DocumentWindowKind(source->sourceDocument);
  // Counted from zero; ReportEndsOutsideSubckt adds 1 for the line it shows.
  record.line = source->statementLine;
  record.page = source->page;
  record.fileName = source->fileName;
}

MessageId ReportEndsOutsideSubckt(const NetlistSource& source, const char* statement) {
  std::string text = statement ? statement : "";
  std::size_t lineFeed = text.find('\n');
  if (lineFeed != std::string::npos) text.resize(lineFeed);
  std::string line = std::to_string(source.statementLine + 1);
  ReportStatementRows(kMsgEndsOutsideSubckt, "File:", source.fileName.c_str(), "Text:",
                      text.c_str(), "Line:", line.c_str());
  SetErrorSourceFromInput(&source);
  return kMsgAlreadyReported;
}

MessageId ReadSpiceText(const SpiceTextInput& input) {
  CompileState& state = Compile();
  state.g_tranStatementSeen = false;
  state.g_operatingPointRequested = false;

  NetlistSource& row0 = OpenOuterSource();
  OpenTextPageSource(row0, input.text, input.document, 0);
  row0.fileName = input.filePath;

  StatementHandle statement;
  MessageId result = ReadNextStatement(row0, statement);  // the title
  // A text that ends before a title is read counts as an empty circuit, not as an error.
  if (result == kMsgEndOfInput) result = kMsgOk;
  // Set after the title has been read, so the document's dialect applies from the next statement
  // on.
  row0.dialect = input.dialect;

  // A statement names at most one part and brings few new nodes: the line count sizes
  // the name tables once for a large netlist.
  const int lines = row0.pageLineCount;  // the text's line count, counted when it opened
  ReserveTextNodeNames(static_cast<std::size_t>(lines));
  ReservePartNames(static_cast<std::size_t>(lines), input.text.size());
  PassProgress progress(lines);
  int definitionDepth = 0;
  while (result == kMsgOk && HasMoreInput(*CurrentSource())) {
    // Fetched anew in each round, because the top of the include stack can change between
    // statements.
    NetlistSource& source = *CurrentSource();
    progress.Show(row0);
    result = ReadNextStatement(source, statement);
    if (result == kMsgEndOfInput) {  // the rest of the source was blank
      result = kMsgOk;
      continue;
    }
    if (result || !statement) continue;
    const char* text = statement->c_str();
    bool definitionLine = false;
    if (IsSubcktLine(text)) {
      ++definitionDepth;
      definitionLine = true;
    } else if (IsEndsLine(text)) {
      // Nested definitions .SUBCKT, .SUBCKT, .ENDS, .ENDS take the depth through 1, 2, 1, 0. The
      // last .ENDS leaves it at 0, so definitionLine is what keeps that line from the dispatcher.
      if (--definitionDepth < 0) {
        result = ReportEndsOutsideSubckt(source, text);
        break;
      }
      definitionLine = true;
    }
    if (*statement == ".END") {
      // In the outer text .END finishes the pass; in an included file it closes just that file,
      // and reading resumes in the source below.
      if (state.g_includeDepth <= 0) break;
      CloseSource(state.g_includeStack[state.g_includeDepth]);
      --state.g_includeDepth;
    }
    if (definitionDepth == 0 && !definitionLine && !statement->empty())
      result = DispatchStatement(text);
  }
  CloseAllRows();
  return result;
}

}  // namespace qv
