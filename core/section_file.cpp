/*
 * Reads a keyed file line by line and notices where sections begin. Each read refreshes both the
 * current line and sectionLine, so a loop that stops at a header leaves that header pending for
 * whoever dispatches the next section. A read returning 0 may mean a header, the end or a failure;
 * sectionLine and error tell these apart.
 */
#include "core/section_file.h"

#include "core/key_writers.h"
#include "core/settings_table.h"

namespace qv {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void SectionFile::SetSectionLine(const std::string& text) {
  if (!text.empty() && text[0] == '[') sectionLine = text.substr(0, 99);
  else sectionLine.clear();
}

MessageId SectionFile::ReadNextLine() {
  hasCurrentLine = true;
  while (true) {
    MessageId result = ReadLongLine(currentLine);
    // The end of input is passed on as success with an empty line; blank lines are skipped below,
    // so an empty line can only mean the end.
    if (result == kMsgErrorLoadingFile) {
      currentLine.clear();
      return kMsgOk;
    }
    if (result) {
      currentLine.clear();
      return result;
    }
    if (!currentLine.empty()) return kMsgOk;
  }
}

void SectionFile::SplitLine(std::string& key, std::string& value) const {
  key.clear();
  value.clear();
  if (!hasCurrentLine) return;
  std::size_t begin = 0;
  while (begin < currentLine.size() && IsBlank(currentLine[begin])) ++begin;
  // The first "=" splits the line: "  Step = a=b " gives the key "STEP" and the value "a=b".
  std::size_t equals = currentLine.find('=', begin);
  std::size_t keyEnd = equals == std::string::npos ? currentLine.size() : equals;
  for (std::size_t i = begin; i < keyEnd; ++i) key += UpperAscii(currentLine[i]);
  while (!key.empty() && IsBlank(key.back())) key.pop_back();
  if (equals == std::string::npos) return;
  std::size_t valueBegin = equals + 1;
  while (valueBegin < currentLine.size() && IsBlank(currentLine[valueBegin])) ++valueBegin;
  value = currentLine.substr(valueBegin);
  while (!value.empty() && IsBlank(value.back())) value.pop_back();
}

int SectionFile::ReadSectionLongLine() {
  // Once an error is kept nothing more is read and 0 is returned, which ends the callers' loops.
  if (!error) error = ReadNextLine();
  if (error) currentLine.clear();
  SetSectionLine(currentLine);
  return !error && !currentLine.empty() && currentLine[0] != '[' ? 1 : 0;
}

MessageId SectionFile::SkipToNextSection() {
  if (mode == kFileWriting) return kMsgOk;
  while (ReadSectionLongLine() == 1) {
  }
  return error;
}

// When reading, sectionName is ignored: the header must already have been consumed, and the first
// line read is the one after it.
MessageId SectionFile::SerializeSettingsSection(const char* sectionName, SettingsItem* table, int count) {
  if (mode == kFileWriting) {
    if (sectionName) WriteSectionHeader(*this, sectionName);
    WriteSettingsItems(*this, table, count);
    return kMsgOk;
  }
  std::string key, value;
  while (ReadSectionLongLine() == 1) {
    SplitLine(key, value);
    ReadSettingsItem(table, count, key, value);
  }
  return error;
}

int ReadSectionLine(SectionFile& file, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  if (!file.error) file.error = file.ReadDataLine(buffer, size);
  // A failed read leaves no partial text that could pass for a key line or a header.
  if (file.error) buffer[0] = '\0';
  std::string text(buffer);
  if (!text.empty() && text[0] == '[') file.sectionLine = text.substr(0, 99);
  else file.sectionLine.clear();
  return !file.error && !text.empty() && text[0] != '[' ? 1 : 0;
}

}  // namespace qv
