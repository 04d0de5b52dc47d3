#pragma once
// The size of one printed page of a schematic in fine units: the default printer's page
// (landscape, as printing starts) at the print scale, measured in screen units.
#include <QSize>

namespace qv {

// Without a printer the system's default paper stands in, so page borders and title
// blocks still show where pages would end.
QSize PrintedPageSizeFine(double printScale);

}  // namespace qv
