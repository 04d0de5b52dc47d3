#pragma once
// Current-sense sources: an expression of a function source that reads the current of a
// diode, a capacitor or a switch, or a pin current of a bipolar transistor, a JFET, a
// GaAsFET, a MOSFET of any level or an IGBT (IB(Q1)), reads the branch current of a 0 V source put
// in series with that pin, an unknown of the circuit like any node voltage, so the source's
// Newton companion carries the derivative by it (the part's current slot would be one
// pass behind and without a derivative). The sources are put in while the function
// sources' expressions are checked, before the equations are numbered; the compile after
// the numbering finds them again.
namespace qv {

struct ExprPart;

// While the function sources' expressions compile: `insert` lets the first read of a
// part's current put its source in (the check before the numbering); without it a read
// finds the source put in before, or reads the current slot.
void OpenCurrentSense(bool insert);
void CloseCurrentSense();
// The sources of the present compile are forgotten (a new compile starts, or the last
// step that reads them has run).
void ForgetCurrentSenses();

// The published circuit's hook (ExprCircuit::senseCurrent): the branch equation of the
// sense source of the part's pin, 0 when it was put in and the equations are not numbered
// yet, -1 when the part's current slot is to be read (no function source compiling, a
// kind without sense sources, or no memory for the source). A display part's pin that
// was built with a sense source answers with that source's branch at any time.
int SenseCurrentOfPart(ExprPart& part, int pin);

}  // namespace qv
