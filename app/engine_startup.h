#pragma once
// Start-up of the simulation engine: every subsystem's services are connected to the
// others here, once, before anything is compiled or run. The program calls it at start;
// tests that run whole circuits call it in their fixtures (it may be called again).

namespace qv {

void InstallEngine();

}  // namespace qv
