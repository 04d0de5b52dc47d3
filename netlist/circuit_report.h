#pragma once
// The circuit report that every compile for a run writes into the circuit's Info page:
// where the circuit and each macro or subcircuit instance was found, the definitions and
// model statements of each scope with whether they were used, the number of parts of each
// electrical type and the files used. The run's own lines follow it (infoReportLength).
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct CompileDocument;

// A list of texts, each kept once (compared without case).
class UniqueTextList {
 public:
  // 0 for an empty text or one already in the list; otherwise appends it and gives 1.
  int Add(std::string_view text);
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  std::string last_;
};

// The report's text (lines end in CR LF).
std::string BuildCircuitReport(const CompileDocument& document);

// Puts the report into the document's Info page and records its length; without an Info
// page the report is dropped and the length is 0. Always 0 (the report never fails a
// compile).
MessageId WriteCircuitReport(CompileDocument& document);

}  // namespace qv
