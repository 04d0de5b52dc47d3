#pragma once
// Assembles demo script byte code for tests: opcodes, little-endian words, NUL-terminated
// strings, and the entries that start a demo.
#include <cstdint>
#include <string>

#include "app/demo_script.h"

namespace qv::test {

struct DemoCode {
  DemoScriptFile file;
  DemoCode& B(int v) {
    file.code.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  DemoCode& W(int v) { return B(v & 0xff).B((v >> 8) & 0xff); }
  DemoCode& S(const std::string& s) {
    for (char c : s) B(static_cast<unsigned char>(c));
    return B(0);
  }
  DemoCode& Entry(int key) {
    file.keys.push_back(key);
    file.offsets.push_back(static_cast<int>(file.code.size()));
    return *this;
  }
};

}  // namespace qv::test
