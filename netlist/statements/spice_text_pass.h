#pragma once
// The text pass of a SPICE text circuit: reads the text statement by statement, follows
// .INCLUDE files, skips subcircuit definitions (read later, per call) and hands every
// other statement to the dispatcher. The first line of the text is its title and is
// never executed.
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "netlist/reader/netlist_source.h"

namespace qv {

inline constexpr MessageId kMsgEndsOutsideSubckt = 10931;  // "%E.Ends statement Found outside of a .Subckt."

// What the pass needs of the SPICE text document.
struct SpiceTextInput {
  std::string_view text;             // the text page
  void* document = nullptr;          // the circuit document (opaque to the reader)
  std::string filePath;              // the document's file path, for error locations
  int dialect = kDialectUndetermined;  // the document's dialect
};

// Runs the pass. 0, the first non-zero result of a statement handler (15055 when it was
// reported), or a source's read error (reported by the caller). At the end the reader is
// idle again.
MessageId ReadSpiceText(const SpiceTextInput& input);

// Records the source's document, window kind (2 for a file), statement start line, page
// and file name as the compile's error source (kind 3). Nothing for a null source.
void SetErrorSourceFromInput(const NetlistSource* source);

// Reports 10931 with the rows "File:", "Text:" (the statement up to its first line feed)
// and "Line:" (the statement's line, from 1), then records the error source. Returns 15055.
MessageId ReportEndsOutsideSubckt(const NetlistSource& source, const char* statement);

}  // namespace qv
