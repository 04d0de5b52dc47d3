#pragma once
// The library check (Windows > Check Model Library Parameters without its report window):
// every model of every file of the circuit's libraries (binary libraries included) is
// compared with the model parameter limits, and the violations are written into the report
// "Sanity.doc" in the user folder. Messages raised while the check runs go into the report
// too (the modelLimitsReport message destination), indented.
#include <string>

#include "core/message_id.h"

namespace qv {

struct CompileDocument;

// Appends the check of one library file to the report: "File:<path>", then a line per
// violation ("\tParameter IS=1 is too big(max=1e-10) in model D1."), per binary model
// without a name, or "\tError opening file <path>" for a file that cannot be read. Only
// .MODEL statements outside .SUBCKT definitions are checked, each on its own.
void CheckLibraryParameterLimits(const std::string& path, std::string& report);

// Checks every source file of every library the document searches (after preparing it for
// look-ups) and writes the report; reportPath receives its path. 0, or the failure
// (reported, 15055).
MessageId CheckModelLibraryParameters(CompileDocument& document, std::string& reportPath);

// Connects the modelLimitsReport message destination (open while a check runs).
void InstallLibraryCheckReport();

}  // namespace qv
