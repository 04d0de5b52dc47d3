#pragma once
// The small steps that turn a SPICE text's analysis statements and options into the
// analysis document's limits: default curve rows, merged duplicate print and plot rows,
// the temperature taken from TEMP or TNOM, and the number format taken from NUMDGT. Each
// acts on the current analysis kind and does nothing while the circuit is regenerated
// for a stepped run.
namespace qv {

struct AnalysisStatementTarget;
struct CompileDocument;

// Unless the kind already has rows: three rows of plot group "1" with flag bit 0x80 (and
// 0x40 for transient and DC) and default curve styles 0, 1, 2.
void SetDefaultSpiceLimitsRows(AnalysisStatementTarget& target);

// Rows with equal X and Y expressions and no conflicting ranges become one row (the
// union of flags, the texts either gives); then the provisional groups of the print and
// plot statements become "1", "2", ... in row order (only rows whose group a .PLOT gave
// keep one when there are any); every row ends with bit 0x40 cleared and 0x80 set.
void MergeDuplicateLimitsRows(AnalysisStatementTarget& target);

// The current kind's temperature: TEMP of the .OPTIONS in a SPICE3 or HSPICE text,
// otherwise, when still empty, TNOM.
void SetAnalysisTemperatureText(AnalysisStatementTarget& target, int dialect);

// NUMDGT above 0: the value formats of every row of the current kind become "<n>e".
void ApplyNumdgtToLimits(CompileDocument& document);

}  // namespace qv
