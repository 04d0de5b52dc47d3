#pragma once
// "Translate Shape": the older shape file version and the file the shown shape library is
// written to, asked in the translate dialog the component libraries use.
#include <string>

class QWidget;

namespace qv {

inline constexpr int kTranslateQv6 = 1557, kTranslateQv7 = 1558, kTranslateFileEdit = 115, kTranslateBrowse = 1363;
inline constexpr int kTranslateVersionQv6 = 10, kTranslateVersionQv7 = 11;

// Asks with `path` shown; on OK `path` and `version` (10 or 11) hold the choice. False on
// Cancel or an empty name.
bool RunTranslateShapeDialog(QWidget* parent, std::string& path, int& version);

}  // namespace qv
