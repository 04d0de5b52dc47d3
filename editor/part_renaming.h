#pragma once
// Renaming in a schematic: Rename Components gives every simulated part a fresh name in
// reading order and rewrites every text that names the old ones (values, statements of
// grid texts and text pages, limits rows, stepping entries); Rename Defines gives .DEFINE
// symbols that clash with node names an underscore; pasted node names count up; and the
// default places of a part's attribute texts.
#include <map>
#include <string>
#include <string_view>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"

namespace qv {

inline constexpr int kAttrTempPart = 41;  // " TEMPPART": the old name during a rename

// A part whose electrical type has a simulator class, other than Blank (47).
bool IsRenamablePart(const CircuitElement& part);

// Replaces whole words (ignoring case) in a text: the pair given, or else every
// renamable part's old name (its " TEMPPART") by its new one; a replaced range is never
// renamed again by a later pair. True when the text changed.
bool RenameInText(const CCirDoc& document, std::string& text, std::string_view oldName = {},
                  std::string_view newName = {});

// Rename Components after its dialog: in reading order left to right (rows first) or top
// to bottom (columns first), one undo step.
void RenameComponents(CCirDoc& document, bool topToBottom);
// Rename Defines: .DEFINE symbols that equal a node name get an underscore in front
// (more until free), in every part attribute but PART, grid text and text page. The
// number of symbols renamed.
int RenameDefines(CCirDoc& document);
// Removes every attribute marked for removal from every part.
void RemoveTemporaryAttributes(CircuitModel& circuit);

// The texts of grid texts pasted in one operation: a node name counts up to a free
// number (IN3 to IN4), the same text to the same new one.
class PasteRenameMap {
 public:
  std::string UniqueText(const CCirDoc& document, const GridTextRecord& text, bool textIncrement);

 private:
  std::map<std::string, std::string> map_;  // upper-case old text to the new one
};

// The default places of a part's attribute texts for its orientation and their fonts.
void LayoutAttributeTexts(CircuitElement& part, const TextMeasure& measure);

}  // namespace qv
