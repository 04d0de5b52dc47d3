#pragma once
// Application-wide operations over the open documents and the run-time pump that long
// operations (batch runs, searches) call between their steps. Without the window layer
// the pump finds no key.
namespace qv {

class CDoc;

inline constexpr int kEscapeKey = 27;

// The virtual-key code of the first key press waiting (not dispatched), else 0.
int PumpMessagesUntilKey();
// True when the document is one of g_documentList.
bool IsOpenDocument(const CDoc* document);

}  // namespace qv
