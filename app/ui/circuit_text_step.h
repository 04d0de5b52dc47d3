#pragma once
// A change of a circuit's statements (its text pages) that Undo takes back as one step:
// a schematic keeps a snapshot, a SPICE text window one edit of its editor.
#include <functional>

namespace qv {

class CCTDoc;

// Runs change (which edits the circuit's text pages or grid texts) as one undo step named
// stepName. A SPICE text without a window changes without a step.
void ChangeCircuitTextAsOneStep(CCTDoc& circuit, const char* stepName, const std::function<void()>& change);

}  // namespace qv
