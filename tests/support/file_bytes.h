#pragma once
// A file's bytes as a text, and a text written as a file's bytes (no line-end changes).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qv::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file's text with its carriage returns removed (lines end in LF).
inline std::string ReadWithoutCarriageReturns(const std::filesystem::path& path) {
  std::string text = ReadBytes(path);
  std::erase(text, '\r');
  return text;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A saved circuit file without the "Arial" face names the font table fills in where the
// file it was read from left a font's face empty (once the preferences are loaded).
inline std::string WithoutDefaultFaceNames(std::string text) {
  for (std::size_t at; (at = text.find("Name=Arial\r\n")) != std::string::npos;) text.erase(at + 5, 5);
  return text;
}

}  // namespace qv::test
