/*
 * Reads and changes single keys of a sectioned text file in the user folder. Reading goes line by
 * line and stops at the first match, while writing takes all lines into memory, changes one and
 * swaps in a new file. Nothing is kept between calls, so each one goes to the disk again.
 */
#include "app/profile_file.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <vector>

#include "analysis/numeric_output_banner.h"
#include "core/paths.h"
#include "core/section_file.h"
#include "core/text_utils.h"

namespace qv {

std::string ReadProfileString(const std::string& section, const std::string& key) {
  SectionFile file;
  if (file.OpenRead(UserFilePath(kProfileFileName)) != kMsgOk) {
    file.Close();
    return {};
  }
  const std::string header = "[" + section + "]";
  bool inSection = false;
  std::string name, value, found;
  while (file.ReadNextLine() == kMsgOk && !file.currentLine.empty()) {
    // Each header decides anew, so a section that appears twice is searched in both places until
    // the key is found.
    if (file.currentLine[0] == '[') {
      inSection = EqualNoCase(file.currentLine, header);
      continue;
    }
    if (!inSection) continue;
    file.SplitLine(name, value);
    if (EqualNoCase(name, key)) {
      found = value;
      break;
    }
  }
  file.Close();
  return found;
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
  if (EnsureUserDirectory() != kMsgOk) return false;
  const std::string path = UserFilePath(kProfileFileName);
  std::vector<std::string> lines;
  {
    // A file that cannot be opened simply gives no lines, and the section is then made from
    // nothing.
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // With blank lines left out, the scan for the next header can look at the first character of
      // each line.
      if (!line.empty()) lines.push_back(line);
    }
  }
  const std::string header = "[" + section + "]";
  auto it = lines.begin();
  while (it != lines.end() && !EqualNoCase(*it, header)) ++it;
  if (it == lines.end()) {
    lines.push_back(header);
    lines.push_back(key + "=" + value);
  } else {
    // The section ends at the next header or the end of the file, and a new key goes in there:
    // adding y=2 to [A] in "[A], x=1, [B]" gives "[A], x=1, y=2, [B]".
    auto end = std::next(it);
    while (end != lines.end() && (*end)[0] != '[') ++end;
    auto found = std::find_if(std::next(it), end, [&](const std::string& line) {
      const auto equals = line.find('=');
      return equals != std::string::npos && EqualNoCase(line.substr(0, equals), key);
    });
    if (found != end) *found = key + "=" + value;
    else lines.insert(end, key + "=" + value);
  }
  // The inner block closes the stream before the rename, which on Windows can fail while the file
  // is still open.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

void ReadProfileNames() {
  TitleMacros().userName = ReadProfileString("Quasivolt", "UserName");
  TitleMacros().companyName = ReadProfileString("Quasivolt", "CompanyName");
}

}  // namespace qv
