#pragma once
// The application's hooks that need windows (the start-up log viewer, the password prompt
// of protected circuit files), installed and removed with the window services.
namespace qv {

// Adds the application's installer to the window services (once).
void RegisterApplicationWindowHooks();

}  // namespace qv
