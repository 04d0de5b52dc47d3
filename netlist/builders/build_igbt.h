#pragma once
// The IGBT part's builder (electrical type 147).

namespace qv {

void InstallIgbtBuilder();

}  // namespace qv
