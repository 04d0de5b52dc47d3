#pragma once
// The shared section loop of keyed files made of named sections (the settings file, the
// circuit file): a table of rows, each a section name and the one handler that writes the
// section or reads its key lines, by the file's mode. Rows are found by name without
// regard to case, whatever order the file holds them in; a section no row names is
// skipped line by line.
//
// A row type carries `name` (const char*), `handler` (a function taking the file, null
// for a row whose owner is not built) and `firstLetter` (char, filled here before reading).
#include <cstring>
#include <string>

#include "core/char_class.h"
#include "core/clock_text.h"
#include "core/key_writers.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "core/ui_services.h"

namespace qv {

// The progress text of a long read ("Loading File %s percent %d%% done."), shown at
// most every 2 seconds; lastShown starts below any clock value so the first text shows
// at once.
void ShowSectionLoadingProgress(SectionFile& file, double& lastShown);

// True when the header line "[name]" names the row (any case).
inline bool SectionHeaderNames(const std::string& header, const char* name) {
  const std::size_t n = std::strlen(name);
  return header.size() == n + 2 && header.front() == '[' && header.back() == ']' &&
         EqualNoCase(header.substr(1, n), name);
}

// Writing: every row in table order gets its header and its handler's lines; the first
// failure stops the loop and is returned. Reading: from the pending header line
// (file.sectionLine; the first line is read when none is pending) each section goes to
// its row's handler, which reads its key lines and leaves the next header pending. A
// handler's failure ends the read. `readOnlyRow` (may be null) is a row that is found but
// never read here (the circuit file's [Main], which its format detection reads).
// `unknownRow` (may be null) reads the sections that no row names instead of skipping them.
template <class File, class Row>
MessageId DispatchFileSections(File& file, Row* rows, int count, const Row* readOnlyRow = nullptr,
                               const Row* unknownRow = nullptr) {
  if (file.mode == kFileWriting) {
    for (int i = 0; i < count; ++i) {
      WriteSectionHeader(file, rows[i].name);
      file.sectionLine = std::string("[") + rows[i].name + "]";
      if (rows[i].handler)
        if (MessageId result = rows[i].handler(file)) return result;
      if (file.error) return file.error;
    }
    return kMsgOk;
  }
  for (int i = 0; i < count; ++i)
    rows[i].firstLetter = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(rows[i].name[0])]);
  if (file.sectionLine.empty()) {
    // Lines before the first header belong to no section.
    while (file.ReadSectionLongLine() == 1) {
    }
    if (file.error) return file.error;
  }
  double lastShown = -1e300;
  while (!file.sectionLine.empty()) {
    ShowSectionLoadingProgress(file, lastShown);
    const std::string header = file.sectionLine;
    const char first = header.size() > 1 ? static_cast<char>(UpperCaseTable[static_cast<unsigned char>(header[1])]) : 0;
    Row* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
      if (rows[i].firstLetter == first && SectionHeaderNames(header, rows[i].name)) found = &rows[i];
    if (!found && unknownRow) found = const_cast<Row*>(unknownRow);
    if (found && found->handler && found != readOnlyRow) {
      const long long before = file.Tell();
      if (MessageId result = found->handler(file)) return result;
      if (file.error) return file.error;
      // A handler that read nothing leaves its own header pending: skip its lines.
      if (file.Tell() == before)
        if (MessageId result = file.SkipToNextSection()) return result;
    } else if (MessageId result = file.SkipToNextSection()) {
      return result;
    }
  }
  return file.error;
}

}  // namespace qv
