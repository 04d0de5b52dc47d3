#include "app/profile_file.h"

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

void ReadProfileNames() {
  TitleMacros().userName = ReadProfileString("Quasivolt", "UserName");
  TitleMacros().companyName = ReadProfileString("Quasivolt", "CompanyName");
}

}  // namespace qv
