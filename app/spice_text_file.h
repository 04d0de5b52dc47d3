#pragma once
// Loading and saving a SPICE text document: the file's bytes become the text of the
// document's "Text" page as they are (lone CR or LF characters completed to CR LF), less
// the display-setting trailer at the end, which gives the document its colours, font and
// SPICE dialect (editor/spice_text_trailer.h). Saving writes the text unchanged and the
// trailer after it.
#include <string>

#include "core/message_id.h"

namespace qv {

class CTxtDoc;

// 0, or the file error (15950 + errno and the like; not reported here).
MessageId LoadSpiceTextFile(CTxtDoc& document, const std::string& path);

// Writes the document's text page and its trailer to the path; the file is replaced only
// when everything was written (a short write gives 15008, "Error in writing file").
MessageId SaveSpiceTextFile(CTxtDoc& document, const std::string& path);

}  // namespace qv
