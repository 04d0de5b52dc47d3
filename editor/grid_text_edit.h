#pragma once
// Grid texts (the free texts and flags of a schematic page) made and changed by the Grid
// Text sheet: the values it edits, writing them into a text (one undo step for all the
// sheet's Apply presses), and placing new texts, possibly stepped into an array whose
// texts count up (N1, N2, N3; OUT, OUT1, OUT2).
#include <string>

#include "circuit/cir_doc.h"
#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgBadTextInstances = 15140;
// "%EInstances must be >0 and their product can not exceed 1024."
inline constexpr int kMaxTextInstances = 1024;

struct GridTextValues {
  FontSpec font;            // the orientation is in its style bits 0x10, 0x20, 0x40
  int weight = 1;           // border weight 1..10
  int borderColour = 74;    // 74: none
  int fillColour = 74;
  std::string text;
};

struct GridTextStepping {
  int countX = 1, pitchX = 5, countY = 1, pitchY = 2;  // pitches signed, grid units
};

// A new text's values: the document's grid-text font, weight 1, no border or fill.
GridTextValues NewGridTextValues(const CCirDoc& document);
GridTextValues ValuesOfGridText(const GridTextRecord& text);

// Counts above 0 whose product is at most 1024.
bool SteppingIsValid(const GridTextStepping& stepping);

// The next text of a stepped array: its trailing number plus one, or "1" appended.
std::string NextSteppedText(const std::string& text);

// Writes the values into the text; the first write of a sheet (recordUndo) is the undo
// step "change text". The document is marked edited; the formulas are evaluated again,
// the node-name flag follows the text (a change asks for rewiring) and a text change is a
// document change. True when the text itself changed.
bool ApplyToGridText(CCirDoc& document, GridTextRecord& text, const GridTextValues& values, bool recordUndo);

// Places new texts at a point of a page as one undo step ("Add Text"): countY rows of
// countX texts, each stepped by the pitches (positions below 1 become 1), the text counting
// up from one to the next; flags in flag mode, other texts snapped to a part or wire point
// within one grid unit when snap is asked. The new texts are the selection. Returns the
// count made: 0 for an empty text; creation stops at a failed allocation (15002 reported)
// and keeps what it made.
int AddGridTexts(CCirDoc& document, GridTextValues values, int page, GridPoint at, const GridTextStepping& stepping,
                 bool flag, bool snap);

}  // namespace qv
