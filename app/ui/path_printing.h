#pragma once
// The path list on paper: every page headed "Page n  <circuit title>" and the column
// titles, each path's number and delays on one line and its parts in the path column,
// wrapped at blanks over further lines when they do not fit.
#include <string>
#include <vector>

#include "app/digital_path_listing.h"

class QFont;
class QWidget;

namespace qv {

// The print dialog, then the job; false when nothing was printed (no rows, the dialog
// cancelled, the job refused or cancelled).
bool PrintPathList(QWidget* parent, const std::string& documentPath, const std::string& title,
                   const std::vector<DigitalPathRow>& rows, const QFont& font);

}  // namespace qv
