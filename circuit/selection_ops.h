#pragma once
// Counting and selecting a schematic's elements and grid texts, and the grid-text
// look-ups of the edit commands.
#include <string_view>

#include "circuit/circuit_model.h"
#include "circuit/grid_rect.h"

namespace qv {

// Kinds mask bits.
inline constexpr unsigned kSelectElements = 1;
inline constexpr unsigned kSelectGridTexts = 2;
inline constexpr unsigned kSelectAttributeText = 8;

// The last selected item found, when asked for.
struct SelectedItem {
  CircuitElement* element = nullptr;
  GridTextRecord* gridText = nullptr;
  AttributeRecord* attribute = nullptr;
};

int CountSelected(CircuitModel& document, unsigned kindsMask, SelectedItem* last);
// kind 1 elements or 2 grid texts; other kinds count 0.
// Selecting touches the current schematic page only; deselecting every item and every
// node label. Returns whether any flag changed.
bool SetSelection(CircuitModel& document, unsigned kindsMask, bool select);
// (30000, 30000) when nothing on the current page is selected.
GridPoint GetSelectionTopLeft(const CircuitModel& document);

// The compiler's plain-node-name test (installed by the compiler; the default accepts
// texts without blanks, operators or separators that do not start with "=").
using NodeNameTest = bool (*)(std::string_view text);
void SetNodeNameTest(NodeNameTest test);
// The installed test; null while the plain default serves.
NodeNameTest GetNodeNameTest();
void UpdateGridTextNodeFlag(GridTextRecord& text);


}  // namespace qv
