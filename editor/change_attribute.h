#pragma once
// Changing attributes on many parts at once: the actions of the Change Attribute dialog
// (add, delete or change an attribute, show or hide attribute names, values and display
// items) on the parts chosen by electrical type and name, as one undo step.
#include <string>
#include <vector>

#include "circuit/cir_doc.h"

namespace qv {

enum ChangeAttributeActionCode : int {
  kChangeAdd = 0, kChangeDelete = 1, kChangeValue = 2, kChangeShowName = 3, kChangeHideName = 4,
  kChangeShowValue = 5, kChangeHideValue = 6, kChangeShowItem = 7, kChangeHideItem = 8
};

struct ChangeAttributeAction {
  const char* name;
  int code;
};
// The actions in the order the dialog lists them.
const std::vector<ChangeAttributeAction>& ChangeAttributeActions();
// The display items of "Show Item" and "Hide Item".
const std::vector<std::string>& ChangeAttributeDisplayItems();

// The electrical types of the circuit's parts the dialog offers (not Blank, not the
// unsimulated types, not gate-array rows, only named types), ascending.
std::vector<int> ChangeAttributeTypes(const CCirDoc& document);
// The parts of the types, in element order.
std::vector<CircuitElement*> PartsOfTypes(CCirDoc& document, const std::vector<int>& types);
// The names the Name list offers for the action: the display items for Show/Hide Item
// (when a part is chosen), nothing for Add, else the attribute names of the parts (PART
// left out for Change, PART and each type's default attributes for Delete), each once.
std::vector<std::string> ChangeAttributeNames(const std::vector<CircuitElement*>& parts, int action);

// Applies the action to the parts (one undo step "Change Attribute"). `names` are the
// chosen names (the display items for Show/Hide Item); Add uses `addName`.
void ApplyChangeAttribute(CCirDoc& document, const std::vector<CircuitElement*>& parts, int action,
                          const std::vector<std::string>& names, const std::string& addName, const std::string& value);

}  // namespace qv
