#pragma once
// The [Resistance Matrix], [Inductance Matrix] and [Capacitance Matrix] of a package
// model: their layouts (banded, wrapping banded, sparse, full), [Bandwidth], [Row] and
// the row data, and the checks when a matrix ends.
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void MTX_BeginKeyword(PKGMDL& package, std::string_view text, int matrixKeyword);
void MTX_RouteBandwidth(int previous, std::string_view text, PKGMDL& package);
void MTX_RouteRow(int matrixKeyword, PKGMDL& package, std::string_view text);
void MTX_AddRowData(MTX& matrix, std::string_view line);
void MTX_End();
void MTX_CheckBandwidth(const char* name, const MTX* matrix);
// The package's matrix of a matrix keyword (its slot).
std::unique_ptr<MTX>* MTX_Slot(PKGMDL& package, int matrixKeyword);
void MTX_ClearCurrent();

}  // namespace qv::ibis
