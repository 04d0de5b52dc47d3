#pragma once
// What the analysis-side sections of the circuit file share: the circuit's 2D analysis
// document, the one way a section is handed to its writer or reader (kept as read when
// there is no analysis document to take it, or when the load takes the schematic only),
// and the walk over a section's key lines.
#include <string>

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/message_id.h"

namespace qv {

class CG2DDoc;

// The file's circuit's 2D analysis document, or null.
CG2DDoc* AnalysisDocumentOfFile(CircuitFile& file);

// Writes or reads the section with the document; without one (or skipping the analysis
// data) a read keeps the section as it is and a write writes nothing.
template <class Write, class Read>
MessageId SerializeAnalysisSide(CircuitFile& file, Write write, Read read) {
  CG2DDoc* doc = AnalysisDocumentOfFile(file);
  const bool skip = !file.Writing() && (file.loadFlags & kLoadSchematicOnly);
  if (!doc || skip) {
    file.currentPlotDocument = nullptr;
    file.currentToolOwner = nullptr;
    return file.Writing() ? file.error : KeepCurrentSection(file);
  }
  return file.Writing() ? write(file, *doc) : read(file, *doc);
}

// Calls f(key, value) for every key line of the current section (keys upper-cased).
template <class F>
MessageId ForEachKeyLine(CircuitFile& file, F f) {
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    f(key, value);
  }
  return file.error;
}

// The key lines of a section whose "Analysis" lines choose the kind the following keys
// belong to: f(kind, key, value) for each key after a known kind up to `lastKind`; keys
// before one, and after an unknown name, are ignored. `chosen(kind)` is told each kind.
template <class Chosen, class F>
MessageId ForEachKindKeyLine(CircuitFile& file, int lastKind, Chosen chosen, F f) {
  int kind = -1;
  return ForEachKeyLine(file, [&](const std::string& key, const std::string& value) {
    if (key == "ANALYSIS") {
      kind = FindAnalysisKind(value);
      if (kind > lastKind) kind = -1;
      if (kind >= 0) chosen(kind);
    } else if (kind >= 0) {
      f(kind, key, value);
    }
  });
}

}  // namespace qv
