/*
 * Finds, totals and deletes generated files by type, a type being a row number in one table whose
 * first words serve as file extensions. CleanupFolders merges the path lists into one list of
 * folders, ScanCleanupFiles walks it for the types asked for, and PresentCleanupTypes repeats that
 * scan in probe mode for each type. Scan results go to CleanupSummary and DeleteWorkFiles as plain
 * records; nothing is cached here, so each scan looks at the folders again.
 */
#include "app/work_files.h"

#include <algorithm>
#include <filesystem>

#include "core/paths.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// Callers pass row numbers, so reordering rows changes what their types mean. The text before the
// first blank must be the bare extension, without a dot; it may hold wildcards, as the last row
// does.
constexpr std::array<const char*, kCleanupTypeCount> kTypes = {
    "TNO Transient numeric output",           "ANO AC numeric output",
    "DNO DC numeric output",                  "TMC Transient Monte Carlo statistics",
    "AMC AC Monte Carlo statistics",          "DMC DC Monte Carlo statistics",
    "TSA Transient save analysis simulation", "ASA AC save analysis simulation",
    "DSA DC save analysis simulation",        "INX index file",
    "BOM Bill of Materials",                  "SEN Sensitivity output file",
    "SVV State variables editor",             "WNO Distortion numeric output",
    "WSA Distortion save analysis simulation", "OPT model optimize",
    "???_BAK backup files"};

// Row 0 gives "TNO". The type is not checked here, so the caller must have done it.
std::string PatternOf(int type) {
  const std::string text = kTypes[static_cast<std::size_t>(type)];
  return text.substr(0, text.find(' '));
}

void AddFolders(std::vector<std::string>& folders, int kind) {
  // The loop's string_view points into this string, which therefore has to outlive it.
  const std::string list = GetPathList(kind);
  std::string_view rest(list);
  std::string entry;
  while (NextPathListEntry(rest, entry)) {
    const std::string folder = TrimPathBlanks(entry);
    if (folder.empty()) continue;
    bool seen = false;
    for (const std::string& f : folders) seen = seen || EqualNoCase(f, folder);
    if (!seen) folders.push_back(folder);
  }
}

}  // namespace

const std::array<const char*, kCleanupTypeCount>& CleanupFileTypes() { return kTypes; }

std::vector<std::string> CleanupFolders() {
  std::vector<std::string> folders;
  AddFolders(folders, kPathData);
  AddFolders(folders, kPathLibrary);
  std::string index;
  GetPathEntry(kPathLibraryIndex, index, 0);
  bool seen = false;
  for (const std::string& f : folders) seen = seen || EqualNoCase(f, index);
  if (!seen) folders.push_back(index);
  return folders;
}

int ScanCleanupFiles(const std::vector<int>& types, bool probe, std::vector<WorkFile>& files) {
  std::string index;
  GetPathEntry(kPathLibraryIndex, index, 0);
  for (const std::string& folder : CleanupFolders()) {
    // A data or library folder that is also the index folder counts as the index folder, so only
    // its INX files are found.
    const bool indexFolder = EqualNoCase(folder, index);
    for (int type : types) {
      if (type < 0 || type >= kCleanupTypeCount) continue;
      const std::string pattern = PatternOf(type);
      if (indexFolder && !EqualNoCase(pattern, "inx")) continue;
      // Any name with the pattern as its extension, in name order.
      const std::filesystem::path native(NativePath(folder));
      FileFinder finder;
      for (std::string name = finder.FindFirst((native / ("*." + pattern)).string()); !name.empty();
           finder.FindNext(name)) {
        const std::string path = (native / name).string();
        std::error_code ec;
        // Directories with a matching name are passed over. The error_code form keeps a file that
        // vanishes during the scan from throwing.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // A probe leaves the files vector untouched, which lets PresentCleanupTypes pass a dummy.
        if (probe) return 1;
        const auto size = std::filesystem::file_size(path, ec);
        files.push_back(WorkFile{path, ec ? -1 : static_cast<long long>(size)});
      }
    }
  }
  return 0;
}

std::vector<int> PresentCleanupTypes() {
  std::vector<int> present;
  std::vector<WorkFile> none;
  for (int type = 0; type < kCleanupTypeCount; ++type)
    if (ScanCleanupFiles({type}, true, none)) present.push_back(type);
  return present;
}

std::string CleanupSummary(const std::vector<WorkFile>& selected) {
  long long total = 0;
  // An unreadable size of -1 must not lower the total: sizes 100, -1 and 50 give "Files selected=3
  // Total size=150".
  for (const WorkFile& f : selected) total += f.size > 0 ? f.size : 0;
  return "Files selected=" + std::to_string(selected.size()) + " Total size=" + std::to_string(total);
}

void DeleteWorkFiles(const std::vector<WorkFile>& files) {
  for (const WorkFile& f : files) {
    std::error_code ec;
    // With the error_code form one failure does not throw, so the remaining files are still tried.
    std::filesystem::remove(f.path, ec);
  }
}

}  // namespace qv
