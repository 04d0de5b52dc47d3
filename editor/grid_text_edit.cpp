/*
 * Moves values between the text sheet and the grid text records. ApplyToGridText changes one
 * existing text and AddGridTexts makes an array of new ones; both write style and font through
 * WriteValues, then set the text and only afterwards refresh the node-name flag, which follows
 * from it. A wire cleanup request is raised to at least 1, so a higher pending one stays.
 */
#include "editor/grid_text_edit.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "circuit/selection_ops.h"
#include "core/report_message.h"
#include "editor/schematic_services.h"
#include "editor/wire_index.h"

namespace qv {
namespace {

constexpr MessageId kMsgNoMemory = 15002;

// Leaves the text to the callers: one compares it with the old text first, the other guards the
// copy against failed allocation.
void WriteValues(GridTextRecord& t, const GridTextValues& v) {
  t.style.weight = static_cast<std::uint8_t>(std::clamp(v.weight, 1, 10));
  t.style.colour = static_cast<std::uint8_t>(v.borderColour);
  t.style.fillColour = static_cast<std::uint8_t>(v.fillColour);
  t.font = v.font;
}

}  // namespace

GridTextValues NewGridTextValues(const CCirDoc& d) {
  GridTextValues v;
  v.font = d.circuit.gridTextFont;
  return v;
}

GridTextValues ValuesOfGridText(const GridTextRecord& t) {
  GridTextValues v;
  v.font = t.font;
  v.weight = std::max<int>(t.style.weight, 1);
  v.borderColour = t.style.colour;
  v.fillColour = t.style.fillColour;
  v.text = t.text;
  return v;
}

bool SteppingIsValid(const GridTextStepping& s) {
  if (s.countX <= 0 || s.countY <= 0) return false;
  // The product is taken in 64 bits because two large counts, such as 65536 by 65536, overflow an
  // int.
  return static_cast<long long>(s.countX) * s.countY <= kMaxTextInstances;
}

// Counting on the characters keeps leading zeros and has no upper limit. A199 turns both nines to
// 0 and the 1 to 2, giving A200; an empty text gives "1".
std::string NextSteppedText(const std::string& text) {
  std::size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  if (digits == text.size()) return text + "1";
  // The trailing number plus one, as digits (so N9 steps to N10 and R099 to R100).
  std::string number = text.substr(digits);
  int i = static_cast<int>(number.size()) - 1;
  for (; i >= 0; --i) {
    if (number[static_cast<std::size_t>(i)] != '9') {
      ++number[static_cast<std::size_t>(i)];
      break;
    }
    number[static_cast<std::size_t>(i)] = '0';
  }
  if (i < 0) number.insert(number.begin(), '1');
  return text.substr(0, digits) + number;
}

bool ApplyToGridText(CCirDoc& d, GridTextRecord& t, const GridTextValues& v, bool recordUndo) {
  if (recordUndo) d.SaveUndo("change text");
  d.MarkEdited();
  WriteValues(t, v);
  const bool textChanged = t.text != v.text;
  t.text = v.text;
  EvaluateGridTextFormulas(d);
  const std::uint8_t nodeFlag = t.flags & kGridTextNodeName;
  UpdateGridTextNodeFlag(t);
  if ((t.flags & kGridTextNodeName) != nodeFlag) d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  if (textChanged) d.OnDocumentChanged();
  return textChanged;
}

int AddGridTexts(CCirDoc& d, GridTextValues v, int page, GridPoint at, const GridTextStepping& s, bool flag,
                 bool snap) {
  if (v.text.empty()) return 0;
  d.SaveUndo("Add Text");
  int made = 0;
  GridPoint point = at;
  for (int row = 0; row < s.countY; ++row) {
    point.x = at.x;
    for (int column = 0; column < s.countX; ++column) {
      GridTextRecord* t = d.circuit.NewGridText();
      if (!t) {
        ReportMessage("dE", d.mainView, kMsgNoMemory);
        // Ends the outer loop too, as break leaves only the columns.
        row = s.countY;
        break;
      }
      WriteValues(*t, v);
      try {
        t->text = v.text;
      } catch (const std::bad_alloc&) {
        // The record is already in the list, so it is taken off again rather than left without its
        // text.
        d.circuit.gridTexts.pop_back();
        ReportMessage("dE", d.mainView, kMsgNoMemory);
        row = s.countY;
        break;
      }
      t->page = page;
      if (flag) t->flags |= kGridTextFlag;
      // Only the stored position is snapped; the pitches go on from the unsnapped point, so
      // snapping does not add up along the array.
      const GridPoint placed = !flag && snap ? SnapToNearestGridPoint(d.circuit, page, point) : point;
      t->x = placed.x;
      t->y = placed.y;
      t->style.flags |= kStyleSelected;
      UpdateGridTextNodeFlag(*t);
      ++made;
      v.text = NextSteppedText(v.text);
      // The limited value is carried on: from x 5 with pitch -3 the columns stand at 5, 2, 1 and
      // 1.
      point.x = std::max(point.x + s.pitchX, 1);
    }
    point.y = std::max(point.y + s.pitchY, 1);
  }
  if (made > 0) {
    d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
    d.OnDocumentChanged();
  }
  return made;
}

}  // namespace qv
