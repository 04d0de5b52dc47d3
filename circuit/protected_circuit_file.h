#pragma once
// Protected circuit files: a circuit file's text scrambled behind the common 24-byte
// binary header ("CRP") and a 256-byte key block holding the password, so that the
// circuit can be used (as a macro in another circuit) without being opened by someone
// who does not know the password. The program reads them; `ProtectCircuitText` makes
// them (for the tests and for whoever distributes such files) with the same scheme.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

class KeyedFile;

inline constexpr MessageId kMsgIncorrectPassword = 13509;  // "Incorrect password. Access denied."
inline constexpr std::size_t kProtectedKeyBlockSize = 256;
inline constexpr std::size_t kProtectedBodyOffset = 24 + kProtectedKeyBlockSize;
inline constexpr std::size_t kProtectedPasswordMax = 20;  // the password dialog's limit

// The file begins with "CRP" and a zero byte.
bool IsProtectedCircuitImage(const char* bytes, std::size_t length);

// Unscrambles the file's in-memory source (the whole file) and makes the circuit text
// its source. `password` null: none was given. A wrong or missing password does not stop
// the decoding; it sets the file's protected flag. 15009 for a file shorter than its
// header and key block or with a key block that holds no password; 5355 for another
// program's header (the caller then reads the file as an ordinary one).
MessageId ReadProtectedCircuitFile(KeyedFile& file, const char* password);

// Test seam: the protected image of a circuit file's text (password at most 20
// characters); the program only reads such files.
std::string ProtectCircuitText(std::string_view text, std::string_view password);

// The password prompt of an interactive load (the window layer's dialog 261): true with
// the text typed, false when cancelled. Without a prompt no password is given.
using CircuitPasswordPrompt = bool (*)(std::string& password);
void SetCircuitPasswordPrompt(CircuitPasswordPrompt prompt);
CircuitPasswordPrompt GetCircuitPasswordPrompt();

}  // namespace qv
