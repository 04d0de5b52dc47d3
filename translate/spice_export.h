#pragma once
// The Schematic to SPICE Text export: compiles the schematic for translation, builds its
// SPICE text in the dialect of SpiceExport() (title, definitions, elements, models,
// subcircuit bodies, control statements, ".END"), sorts the element lines of each scope
// in natural order, folds long lines and writes the file, which ends in ";$SpiceType=".
#include <cstdio>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

class CCTDoc;

inline constexpr MessageId kMsgExportPathInUse = 13510;  // "%EThat file name is already in use.\n%s."

// The export command's work after the dialog: checks the path, compiles, writes, frees
// the compile. 0, or the failure (already reported).
MessageId RunSpiceExport(CCTDoc& document, const std::string& outputPath);

// The first line's analysis title of the analysis bits.
const char* ExportAnalysisTitle(int analyses, bool subcircuit);

// Writes one line folded at the width: pieces end at the last blank or operator before
// the width and continue on "+ " lines ("* " for a comment); a ";" ends folding.
void WriteFoldedLine(std::string& out, std::string_view line, int width, bool spice2g);

// Sorts the active lines that start with a letter within each scope in natural order; the
// first line and all other lines keep their places.
void SortOutputLines();

}  // namespace qv
