#pragma once
// Connects the compiler's settings to the program: the preferences the compile reads are
// bound to the preference values (app/preferences.h), the program's state to the
// application's run-wide facts. Part of the engine's start-up (InstallEngine).
namespace qv {

void InstallCompileSettings();

}  // namespace qv
