/*
 * Turns circuit text into a protected image and back. Both directions share one byte permutation
 * and the position corrections: writing adds the correction and then maps through forward, reading
 * maps through inverse and then subtracts, all modulo 256. The image is a 24-byte header, a
 * 256-byte key block, then the text scrambled from its last byte to its first. The password prompt
 * kept here is only stored and handed out.
 */
#include "circuit/protected_circuit_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/file_base.h"
#include "core/keyed_file.h"
#include "core/text_utils.h"

namespace qv {
namespace {

using Table = std::array<std::uint8_t, 256>;

CircuitPasswordPrompt g_prompt = nullptr;

// The fixed byte permutation: a Fisher-Yates shuffle driven by a fixed linear
// congruential sequence, and its inverse. Built once, on first use.
struct Permutation {
  Table forward{}, inverse{};
  Permutation() {
    for (int i = 0; i < 256; ++i) forward[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // This seed and the multiplier and increment below fix the table; changing one of them would
    // make existing files decode to garbage.
    std::uint32_t state = 0x51A7C0DEu;
    for (int i = 255; i > 0; --i) {
      state = state * 1664525u + 1013904223u;
      const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
      std::swap(forward[static_cast<std::size_t>(i)], forward[static_cast<std::size_t>(j)]);
    }
    for (int i = 0; i < 256; ++i) inverse[forward[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
  }
};

const Permutation& BuildCircuitPermutation() {
  static const Permutation table;
  return table;
}

// The position-dependent corrections of key-block and body bytes.
std::uint8_t KeyCorrection(std::size_t i) { return static_cast<std::uint8_t>(7 * i + 13); }
// Adding i >> 8 shifts the sequence in each 256-byte stretch: position 0 gets 3, and position 256
// gets 4 instead of 3 again.
std::uint8_t BodyCorrection(std::size_t i) { return static_cast<std::uint8_t>(11 * i + 3 + (i >> 8)); }
constexpr std::uint8_t kLengthMask = 0x5A;

void WriteHeader(std::string& out) {
  char header[24] = {'C', 'R', 'P', 0, 0, 0, 8, 0};  // version 8.00, little-endian
  std::memcpy(header + 8, g_productName, sizeof g_productName);
  out.append(header, sizeof header);
}

}  // namespace

bool IsProtectedCircuitImage(const char* bytes, std::size_t length) {
  return bytes && length >= 4 && std::memcmp(bytes, "CRP", 4) == 0;
}

MessageId ReadProtectedCircuitFile(KeyedFile& file, const char* password) {
  const Permutation& p = BuildCircuitPermutation();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.sourceText);
  const std::size_t length = file.sourceLength;
  if (!IsProtectedCircuitImage(file.sourceText, length)) return kMsgNotRecognizedFormat;
  if (std::memcmp(bytes + 8, g_productName, sizeof g_productName) != 0) return kMsgNotRecognizedFormat;
  if (length < kProtectedBodyOffset) return kMsgBadFileFormat;
  // The stored password.
  const std::uint8_t* key = bytes + 24;
  const std::size_t stored = static_cast<std::uint8_t>(p.inverse[key[0]] ^ kLengthMask);
  if (stored == 0 || stored > kProtectedPasswordMax) return kMsgBadFileFormat;
  std::string storedPassword(stored, '\0');
  for (std::size_t i = 0; i < stored; ++i)
    storedPassword[i] = static_cast<char>(static_cast<std::uint8_t>(p.inverse[key[1 + i]] - KeyCorrection(i)));
  file.protectedFlag = !password || !EqualNoCase(password, storedPassword);
  // The body: each byte through the inverse permutation less its correction, then the
  // byte order reversed end to end.
  std::string body;
  try {
    body.resize(length - kProtectedBodyOffset);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  const std::uint8_t* scrambled = bytes + kProtectedBodyOffset;
  // The correction goes by the position i in the scrambled bytes, not in the text. With a 3-byte
  // body, scrambled byte 0 is corrected by 3 and becomes text byte 2.
  for (std::size_t i = 0; i < body.size(); ++i)
    body[body.size() - 1 - i] = static_cast<char>(static_cast<std::uint8_t>(p.inverse[scrambled[i]] - BodyCorrection(i)));
  // The scrambled bytes are read from the file's present source, so the new text is handed over
  // only once decoding is done.
  file.TakeText(std::move(body));
  return kMsgOk;
}

std::string ProtectCircuitText(std::string_view text, std::string_view password) {
  const Permutation& p = BuildCircuitPermutation();
  // Longer passwords are cut to 20 characters. An empty one makes a key block that the reader
  // turns down, since it needs a stored length from 1 to 20.
  password = password.substr(0, kProtectedPasswordMax);
  std::string out;
  WriteHeader(out);
  std::string key(kProtectedKeyBlockSize, '\0');
  key[0] = static_cast<char>(p.forward[static_cast<std::uint8_t>(password.size()) ^ kLengthMask]);
  // This fills all slots after the length, including those the password takes, so the password
  // loop must run after it.
  for (std::size_t i = 1; i < key.size(); ++i)
    key[i] = static_cast<char>(p.forward[static_cast<std::uint8_t>(i * 31 + 5)]);  // filler
  for (std::size_t i = 0; i < password.size(); ++i)
    key[1 + i] = static_cast<char>(p.forward[static_cast<std::uint8_t>(static_cast<std::uint8_t>(password[i]) + KeyCorrection(i))]);
  out += key;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i)
    out += static_cast<char>(p.forward[static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[n - 1 - i]) + BodyCorrection(i))]);
  return out;
}

void SetCircuitPasswordPrompt(CircuitPasswordPrompt prompt) { g_prompt = prompt; }
CircuitPasswordPrompt GetCircuitPasswordPrompt() { return g_prompt; }

}  // namespace qv
