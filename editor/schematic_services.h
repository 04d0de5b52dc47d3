#pragma once
// Small services of a schematic the editor's windows and commands share: the flags to
// navigate to, the node a point or element lies on, the node highlight, node display
// names and part-name look-ups, and the Wire dialog's data.
#include <string>
#include <vector>

#include "circuit/cir_doc.h"

namespace qv {

// The grid texts marked as flags (with a text), in document order.
std::vector<GridTextRecord*> FlagTexts(CCirDoc& document);
// The flag drop-down menu: at most 500 entries (commands 22000 up), a new column at
// every twentieth; the entries of each column.
inline constexpr int kFlagMenuLimit = 500;
inline constexpr int kFlagMenuColumn = 20;
std::vector<std::vector<int>> FlagMenuColumns(int flags);

// During an analysis the compiled circuit's name of the node; otherwise the text of the
// first grid text naming it; otherwise its number.
std::string NodeDisplayName(const CCirDoc& document, int node);
// Selects every wire and node-name text of a node.
void SelectNodeElements(CCirDoc& document, int node);
// The results of the grid texts that are formulas ("=" and an expression), evaluated
// with the circuit's definitions when it is the current circuit, written in the
// "FormulaFormat" format; the results of other texts are dropped. True when a result
// changed.
bool EvaluateGridTextFormulas(CCirDoc& document);

// The node highlight: with an element, the nodes of the horizontal and vertical wires of
// its page its points touch (at most 128; none gives -1); without one the node given.
// Wires, node labels and node-name texts of those nodes are marked; true when a mark
// changed.
bool HighlightNode(CCirDoc& document, int node, const CircuitElement* element);

// The Wire dialog's data: the wire's width and colour, and the names on its node.
struct WireDialogItem {
  std::string text;
  GridTextRecord* gridText = nullptr;  // a name of the node
  int kind = 0;                        // 1 a name, 0 the node number, -1 " <add new>"
};
struct WireDialogModel {
  CircuitElement* wire = nullptr;
  GridPoint clicked;
  int weight = 1;
  int color = 74;
  bool changeEntireNode = true;
  bool widthChanged = false, colorChanged = false;
  std::vector<WireDialogItem> items;
};
WireDialogModel MakeWireDialogModel(CCirDoc& document, CircuitElement& wire, GridPoint clicked);
// OK: the undo step "Define Wire", the new width and colour on the wire or its node, new
// and renamed node names; false when nothing changed.
bool ApplyWireDialog(CCirDoc& document, const WireDialogModel& model);

}  // namespace qv
