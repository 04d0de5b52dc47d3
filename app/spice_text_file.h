#pragma once
// Loading a SPICE text file into a SPICE text document: the whole file becomes the text
// of the document's "Text" page; a ";$SpiceType=" line of the display-setting trailer at
// the file's end gives the document its SPICE dialect.
#include <string>

#include "core/message_id.h"

namespace qv {

class CTxtDoc;

// 0, or the file error (15950 + errno and the like; not reported here).
MessageId LoadSpiceTextFile(CTxtDoc& document, const std::string& path);

// Writes the document's text page to the path (CR LF line ends); the file is replaced
// only when the new text was written whole. 0 or the file error.
MessageId SaveSpiceTextFile(CTxtDoc& document, const std::string& path);

}  // namespace qv
