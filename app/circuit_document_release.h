#pragma once
// What the program keeps per circuit document outside the document (compile data, the
// run's value labels and warnings, the dynamic modes' labels), dropped when the document
// is deleted. Installed as the circuit documents' release hook at start-up.
namespace qv {

class CCTDoc;

void ReleaseCircuitDocument(const CCTDoc& document);

}  // namespace qv
