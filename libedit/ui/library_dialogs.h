#pragma once
// The component editor's small dialogs over many components: Parts List (a delimited
// text of chosen columns, opened in a text window), Set Cost and Power (defaults for
// every component of one electrical type) and Sort (part and group names).
#include <functional>
#include <string>

class QWidget;

namespace qv {

struct ComponentGroup;
struct ComponentLibraryFile;

// Writes the list when the user chose OK and opens it with openText (when given); true then.
bool RunPartsListDialog(QWidget* parent, ComponentLibraryFile& library, ComponentGroup* group,
                        const std::function<void(const std::string&)>& openText);
// True when any component changed.
bool RunSetCostAndPowerDialog(QWidget* parent);
// True when the user sorted.
bool RunSortDialog(QWidget* parent, ComponentLibraryFile& library, ComponentGroup& group);

}  // namespace qv
