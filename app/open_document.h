#pragma once
// Opening a file by its document type (core/document_types.h), as File > Open, the
// command line and batch runs do. Without the window layer a schematic or SPICE text
// circuit is opened as a document without a window; a model library needs its window
// and is refused with a message.
#include <string>

namespace qv {

class CCTDoc;

// The opened circuit document (in g_documentList; the caller closes it with
// CloseCircuitDocument), or null after the failure was reported: 15022 for an unknown or
// missing file (type -1), the file error of a circuit that cannot be read.
CCTDoc* OpenDocumentByType(const std::string& path, int type);

// Closes the document and its analysis document.
void CloseCircuitDocument(CCTDoc* document);

// A name given by the user (command line, batch list): relative to the base folder when
// it exists there, else as the path search of its type finds it.
std::string ResolveUserFileName(const std::string& name, const std::string& baseFolder, int& type);


}  // namespace qv
