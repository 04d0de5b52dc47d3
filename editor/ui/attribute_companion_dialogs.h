#pragma once
// The two companions of the part attribute dialog: a larger editor for a long attribute
// value, and the list of parts that "Change" is about to give the shown value.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The expanded editor: the edited text after OK, none after Cancel.
std::optional<std::string> RunExpandAttributeDialog(QWidget* parent, const std::string& title, const std::string& text);

// A list whose entries all start selected; the indices left selected after OK (none
// after Cancel).
std::vector<int> RunSelectListDialog(QWidget* parent, const std::string& title, const std::vector<std::string>& texts);

}  // namespace qv
