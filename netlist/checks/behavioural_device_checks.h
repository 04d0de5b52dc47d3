#pragma once
// What the post-build checks and links need of the behavioural sources and the lossy
// lines: whether a function source has an AC expression (the warning on a circuit without
// AC sources), and the per-model chains of lossy lines (the next line of the same model,
// where a model keeps its first line, and the TRN models that lossless lines use, which
// have no chain). Installed at start-up.
namespace qv {

void InstallBehaviouralDeviceChecks();

}  // namespace qv
