#pragma once
// SectionFile: a KeyedFile read section by section. It keeps the current line (any
// length), the version of the file read or written (major << 16 | minor, set by the
// owner; version-dependent value forms consult it) and the last section header line met.
#include <cstdint>
#include <string>

#include "core/keyed_file.h"

namespace qv {

struct SettingsItem;

class SectionFile : public KeyedFile {
 public:
  SectionFile() = default;
  ~SectionFile() override = default;

  // The next non-empty line into the current line; at the end of input an empty line
  // and 0; another failure is returned.
  MessageId ReadNextLine();
  // The current line split into an upper-case key and a value (blanks cut); a line
  // without "=" is all key. Without a current line both are empty.
  void SplitLine(std::string& key, std::string& value) const;
  // Reads the next line into the current line (keeping a failure as the error) and sets
  // the section line; 1 for a key line, 0 for a header line, the end or an error.
  int ReadSectionLongLine();
  // Skips to the next section header; returns the kept error. Does nothing when writing.
  MessageId SkipToNextSection();
  // Writes (a header when named, then the rows) or reads the key lines of the current
  // section into the table's variables, stopping at the next header.
  MessageId SerializeSettingsSection(const char* sectionName, SettingsItem* table, int count);

  bool hasCurrentLine = false;   // false before the first read
  std::string currentLine;
  std::int32_t fileVersion = 0;
  std::string sectionLine;       // the last line read when it began with "[", cut to 99

 private:
  void SetSectionLine(const std::string& text);
};

// As ReadSectionLongLine, reading a data line (comments skipped, blanks trimmed, at most
// size - 1 characters) into the caller's buffer.
int ReadSectionLine(SectionFile& file, char* buffer, std::size_t size);

}  // namespace qv
