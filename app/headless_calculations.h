#pragma once
// The dialog calculations of the program without windows: /TF computes the transfer
// function of the text's .TF statement and /SENS the sensitivity of its .SENS outputs;
// each result goes into the transient kind's numeric output, which is then printed.
#include <string>

namespace qv {

class CCTDoc;

// Copies a text file to standard output (CR LF or LF line ends); false when it cannot be
// read.
bool PrintTextFile(const std::string& path);

// Runs the calculation (kStartupTransferFunction or kStartupSensitivity) on the document
// and prints its numeric output; 0 on success, 1 otherwise.
int RunCalculationAndPrint(CCTDoc& document, int calculation);

}  // namespace qv
