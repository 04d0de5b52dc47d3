/*
 * Reads a section into memory line by line and writes it back in the same order, both returning
 * the file's own error state.
 */
#include "circuit/kept_sections.h"

#include "core/key_writers.h"
#include "core/section_file.h"
#include "core/text_utils.h"

namespace qv {

bool IsFollowerSection(std::string_view name) {
  static const char* const kFollowers[] = {"Tools", "AObject", "WaveForm", "Performance WaveForm",
                                           "FFT WaveForm"};
  for (const char* follower : kFollowers)
    if (EqualNoCase(name, follower)) return true;
  return false;
}

MessageId ReadKeptSection(SectionFile& file, KeptSection& kept) {
  const std::string& header = file.sectionLine;
  const std::size_t close = header.rfind(']');
  // The name runs to the last ']', so "[A]B]" gives "A]B"; without one, everything after the first
  // character is taken. The header line must not be empty.
  kept.name = header.substr(1, close == std::string::npos || close < 1 ? std::string::npos : close - 1);
  while (file.ReadSectionLongLine() == 1) kept.lines.push_back(file.currentLine);
  return file.error;
}

MessageId WriteKeptSection(SectionFile& file, const KeptSection& kept) {
  WriteSectionHeader(file, kept.name);
  for (const std::string& line : kept.lines) file.Printf("%s\n", EncodeKeyValueText(line).c_str());
  return file.error;
}

}  // namespace qv
