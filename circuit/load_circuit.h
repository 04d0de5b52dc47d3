#pragma once
// Opening a circuit by path: finds a document already open on it, makes or reuses the
// document, reads the file into it and does what follows a load: the pages every
// schematic has, the messages about illegal coordinates and missing components, the
// recent-files list and node renumbering; a failed load closes its document.
#include <string>

#include "circuit/cir_doc.h"
#include "core/message_id.h"

namespace qv {

// Kind 1 loads a schematic; other kinds are not circuit files here (15022, 15055).
// Files before 7.00 keep one scale for the whole schematic: every page of a document with
// a window takes it in each of its four panes.
void ApplyOldPageScale(CCirDoc& document);

CCirDoc* LoadCircuitFile(const std::string& path, int kind, unsigned flags, MessageId& error);
CCirDoc* OpenCircuitFile(const std::string& path, unsigned flags, MessageId& error);
// Reads into an empty document; on failure the document is closed (deleted).
MessageId LoadCircuitIntoDocument(CCirDoc* document, const std::string& path, unsigned flags);
void FinishCircuitLoad(CCirDoc* document, bool opened, unsigned flags);
// A hidden document with its own copy of the open circuit (elements, grid texts, pages
// and page texts), so compiling or renumbering the copy never touches the open document.
CCirDoc* CopyOpenCircuitForHiddenLoad(CCirDoc& open, unsigned flags);

}  // namespace qv
