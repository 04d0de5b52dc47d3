/*
 * Reads file dialog filter texts of the form "description|patterns|description|patterns||", with
 * patterns split by semicolons. PairsOf does the parsing; from its pairs come the name filters for
 * Qt, the lists of allowed extensions and the pair that fits a file name. Pair order is kept
 * throughout, so an index means the same pair in each of these functions. The remaining functions
 * check a name against such a list, word the error message and swap a name's extension.
 */
#include "platform/file_filters.h"

#include <cctype>

#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kMsgListedExtensions = 10180;  // "File name must have an %s extension."
// The cap applies to the whole output list, which FilterExtensions fills across all pairs;
// extensions beyond it are dropped silently.
constexpr std::size_t kMaxExtensions = 20;

struct FilterPair {
  std::string description;
  std::vector<std::string> patterns;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty parts are kept, since PairsOf relies on position: "a||b" gives "a", "" and "b".
  while (start <= text.size()) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::vector<FilterPair> PairsOf(const std::string& filterText) {
  const std::vector<std::string> parts = Split(filterText, '|');
  std::vector<FilterPair> pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    // The closing double bar leaves two empty parts, which end the list. "Text|*.txt|All|*.*||"
    // splits into six parts and gives two pairs; an unpaired last part is ignored.
    if (parts[i].empty() && parts[i + 1].empty()) break;
    FilterPair pair{parts[i], {}};
    for (const std::string& p : Split(parts[i + 1], ';'))
      if (!p.empty()) pair.patterns.push_back(p);
    pairs.push_back(pair);
  }
  return pairs;
}

// The extension a "*." pattern stands for: three characters, a fourth when it is a
// letter or digit; "*" for a wildcard; empty for a pattern that names no extension.
std::string PatternExtension(const std::string& pattern) {
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
  const std::string rest = pattern.substr(2);
  if (rest.empty() || rest[0] == '*') return "*";
  // "*.html" gives "html" and "*.c" gives "c"; anything past the fourth character is cut.
  std::string extension = rest.substr(0, 3);
  if (rest.size() > 3 && std::isalnum(static_cast<unsigned char>(rest[3]))) extension += rest[3];
  return extension;
}

void AddExtensions(const FilterPair& pair, std::vector<std::string>& out) {
  for (const std::string& pattern : pair.patterns) {
    const std::string extension = PatternExtension(pattern);
    if (extension.empty() || out.size() >= kMaxExtensions) continue;
    bool seen = false;
    // Duplicates are compared without case, and the first spelling stays.
    for (const std::string& e : out) seen = seen || EqualNoCase(e, extension);
    if (!seen) out.push_back(extension);
  }
}

std::string ExtensionOfName(const std::string& name) {
  const std::string dotted = GetFileExtension(name);
  return dotted.empty() ? std::string() : dotted.substr(1);
}

}  // namespace

std::string FilterTextOf(int filterId) {
  char text[600];
  LoadStringRaw(text, filterId, sizeof text);
  return text;
}

QStringList QtNameFilters(const std::string& filterText) {
  QStringList filters;
  for (const FilterPair& pair : PairsOf(filterText)) {
    QString description = QString::fromStdString(pair.description).trimmed();
    // Qt reads the patterns from the description's last parentheses: ours replace them.
    if (description.endsWith(')')) {
      // "Circuits (*.cir)" becomes "Circuits" before the new list is added. A description that
      // starts with its only parenthesis is kept, as cutting there would leave it empty.
      const int open = description.lastIndexOf('(');
      if (open > 0) description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const std::string& p : pair.patterns) {
      const QString pattern = QString::fromStdString(p);
      if (pattern == "*.*" || pattern == "*") {
        patterns << "*";
        continue;
      }
      // Adding both cases lets a case-sensitive match find either: "*.cir" yields "*.cir *.CIR".
      for (const QString& variant : {pattern, pattern.toUpper(), pattern.toLower()})
        if (!patterns.contains(variant)) patterns << variant;
    }
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

std::vector<std::string> FilterExtensions(const std::string& filterText) {
  std::vector<std::string> out;
  for (const FilterPair& pair : PairsOf(filterText)) AddExtensions(pair, out);
  return out;
}

std::vector<std::string> FilterExtensionsOfPair(const std::string& filterText, int index) {
  const std::vector<FilterPair> pairs = PairsOf(filterText);
  std::vector<std::string> out;
  // An index out of range gives an empty list, which HasListedExtension answers with false for
  // every name.
  if (index >= 0 && index < static_cast<int>(pairs.size())) AddExtensions(pairs[static_cast<std::size_t>(index)], out);
  return out;
}

bool HasListedExtension(const std::string& name, const std::vector<std::string>& extensions) {
  const std::string extension = ExtensionOfName(name);
  for (const std::string& e : extensions)
    if (e == "*" || EqualNoCase(e, extension)) return true;
  return false;
}

std::string ExtensionListMessage(const std::vector<std::string>& extensions) {
  std::string list;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    // Three entries read "'cir', 'ckt' or 'txt'".
    if (i > 0) list += i + 1 == extensions.size() ? " or " : ", ";
    list += "'" + extensions[i] + "'";
  }
  char format[200];
  LoadStringRaw(format, kMsgListedExtensions, sizeof format);
  char text[600];
  // The loaded string serves as the format, so it may hold no conversion besides the one %s. A
  // long list is cut to fit the buffer.
  std::snprintf(text, sizeof text, format, list.c_str());
  return text;
}

int FilterIndexOfName(const std::string& filterText, const std::string& name) {
  const std::string extension = ExtensionOfName(name);
  if (extension.empty()) return -1;
  const std::vector<FilterPair> pairs = PairsOf(filterText);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::vector<std::string> extensions;
    AddExtensions(pairs[i], extensions);
    // The first matching pair wins. Here "*" is compared literally and not as a wildcard, so an
    // all-files pair does not claim a name and the result stays -1.
    for (const std::string& e : extensions)
      if (EqualNoCase(e, extension)) return static_cast<int>(i);
  }
  return -1;
}

std::string ReplaceExtensionKeepingCase(const std::string& name, const std::string& extension) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder, so such a name has no extension to replace
  // and comes back unchanged.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || extension.empty() || extension == "*")
    return name;
  const std::string old = name.substr(dot + 1);
  std::string updated = extension;
  for (std::size_t i = 0; i < updated.size(); ++i) {
    const auto c = static_cast<unsigned char>(updated[i]);
    // Case is copied position by position, and positions past the old extension turn lower case:
    // "Plot.Cir" with "txt" gives "Plot.Txt", and "Plot.CIR" with "html" gives "Plot.HTMl".
    const bool upper = i < old.size() && std::isupper(static_cast<unsigned char>(old[i]));
    updated[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
  }
  return name.substr(0, dot + 1) + updated;
}

}  // namespace qv
