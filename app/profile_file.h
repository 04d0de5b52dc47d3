#pragma once
// The profile file "QV8DEMO.INI" in the user folder: the user's name and company (set
// outside the program; it never writes them), which the "$user" and "$company" text
// macros print, and the dock layout of the tool bars (the window layer's).
#include <string>

namespace qv {

inline constexpr const char* kProfileFileName = "QV8DEMO.INI";

// The value of a key in a section of the profile (both compared without regard to case);
// empty when the file, the section or the key is missing.
std::string ReadProfileString(const std::string& section, const std::string& key);

// Sets a key of a section (both made when missing); the file is replaced only when the
// new one was written whole. False when it could not be written.
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);

// Reads "UserName" and "CompanyName" of the section "Quasivolt" into the text macros.
void ReadProfileNames();

}  // namespace qv
