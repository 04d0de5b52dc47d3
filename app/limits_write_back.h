#pragma once
// When an analysis of a SPICE text circuit ends, the analysis statements of its text give
// way to statements that describe the limits the user left (netlist/statements/
// statement_analysis_write.h), in the circuit's dialect, as one undoable edit named
// "Analysis limits change". A circuit shown in a window takes the edit through its editor
// (so the editor's Undo restores the old text in one step); one without a window records
// the old text as an undo step of the document.
#include <string>

#include "core/message_id.h"

namespace qv {

class CCTDoc;

struct LimitsWriteBackHooks {
  // Puts the new text into the window that shows the circuit as one undoable edit;
  // false when the circuit has no such window.
  bool (*replaceText)(CCTDoc& document, const std::string& text, const char* undoLabel) = nullptr;
};
LimitsWriteBackHooks& LimitsWriteBackHookTable();

struct LimitsWriteBackState {
  bool g_rewriteSuppressed = false;  // set: the write-back does nothing
};
LimitsWriteBackState& LimitsWriteBack();

inline constexpr const char* kLimitsChangeLabel = "Analysis limits change";

// Keeps the limits of the kind as the analysis of the circuit begins: at its end, limits
// the user did not change are not written back (the circuit stays unmodified).
void RememberAnalysisLimits(CCTDoc& document, int kind);

// Writes the limits of the kind back into the circuit's text; 0 also when there is
// nothing to do (not a SPICE text, suppressed, the text already says it), 15002 when the
// text cannot be read.
MessageId WriteBackAnalysisLimitsOf(CCTDoc& document, int kind);

}  // namespace qv
