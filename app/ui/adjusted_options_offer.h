#pragma once
// After a transient run that converged only with the options the program changed on its
// own (ITL1, ITL4, PIVREL, GMIN): the user is asked whether the circuit keeps them; Yes
// writes them as a .OPTIONS statement of the circuit (one undo step). The changes hold
// for that run only otherwise.
namespace qv {

class CCTDoc;

void OfferAdjustedOptions(CCTDoc& circuit, int analysisKind);

}  // namespace qv
