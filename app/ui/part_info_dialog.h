#pragma once
// The part information dialog: what Info mode shows of a part that has no definition to
// open (no model statement was found for it, or its kind uses none).
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace qv {

struct PartInformation {
  std::string partName;     // the window's title
  std::string component;    // the component (definition) name
  std::string typeName;     // the electrical type
  // The part's MODEL and VALUE attributes it has: name and value.
  std::vector<std::pair<std::string, std::string>> attributes;
  // The missing model: the program's message for it and where it was looked for (the
  // circuit's own text, then each library in search order). Empty when the part's kind
  // names no model.
  std::string missingModel;
  std::vector<std::string> searched;
  // Each pin's name and the name of the node it is wired to.
  std::vector<std::pair<std::string, std::string>> pins;
};

// Shows the information modally; OK closes it.
void ShowPartInformationDialog(QWidget* parent, const PartInformation& information);

}  // namespace qv
