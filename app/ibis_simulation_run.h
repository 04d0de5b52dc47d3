#pragma once
// The IBIS coefficient solver's transient run: a SPICE text file run by the program's own
// simulator in a hidden analysis, its plotted curves handed back.
namespace qv {

// Installs the run as the IBIS translation's simulation hook, and the handler of the
// settings file's "IBIS" section.
void InstallIbisSimulationRun();

}  // namespace qv
