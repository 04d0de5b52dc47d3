#pragma once
// Arithmetic over parsed IBIS values and point tables: corner names and values, a model's
// supply voltages for a corner, walking and interpolating point tables, shifting and
// mirroring their voltage axis, and adding two I-V tables into a new one.
#include <memory>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

const char* IbisCornerName(int corner);
int GetRangeCornerValue(const RNG* range, int corner, double& out);
void GetCornerSupplyVoltages(const MDL& model, int corner, double& pcc, double& vcc, double& gcc, double& vee);

RNGP* FirstGivenPoint(RNGP* point, double& x);
RNGP* FirstCornerPoint(RNGP* point, int corner, double& x, double& y);
RNGP* NextCornerPoint(RNGP* point, int corner, double& x, double& y);
RNGP* LastCornerPoint(RNGP* point, int corner, double& x, double& y);
int HasFewerThanTwoPoints(RNGP* first, int corner);
int IbisTableDirection(RNGP* first);
// Reverses the rows in place; returns the new first row (a table holder keeps its last).
RNGP* ReverseIbisPoints(RNGP* first);
void ReverseIbisTable(IbisTable& table);
void OffsetIbisTable(RNGP* first, double dx);
void NegateIbisTable(RNGP* first);
int InterpolateIbisPoints(RNGP*& cursor, int direction, double x, int corner, double& y);
int InterpolateIbisTable(IbisTable* table, int corner, double x, double& y);
void AddInterpolatedPoint(RNGP*& cursorA, RNGP*& cursorB, int direction, double x, int corner, RNGP& point);
// The sum of two tables (either may be none) at the union of their voltages, for the
// corners of the set; none when memory runs out.
std::unique_ptr<IbisTable> AddIbisTables(IbisTable* a, IbisTable* b, int corners);
IbisTable* ZeroIbisTable();
std::unique_ptr<IbisTable> CopyIbisTable(const IbisTable* table);

// The y value of a row for a corner and its state.
double CornerY(const RNGP& p, int corner);
int CornerState(const RNGP& p, int corner);

}  // namespace qv::ibis
