#pragma once
// The work files the program generates (numeric outputs, Monte Carlo statistics, kept
// run results, index files, backups ...): found by type in the data folders, the library
// folders and the index folder, listed with their sizes and deleted on request. This is
// the data half of File > Cleanup; its dialog belongs to the window layer.
#include <array>
#include <string>
#include <vector>

namespace qv {

inline constexpr int kCleanupTypeCount = 17;
// Each text's first word is the extension pattern, the rest describes it.
const std::array<const char*, kCleanupTypeCount>& CleanupFileTypes();

struct WorkFile {
  std::string path;
  long long size = -1;  // -1 when the file's status cannot be read
};

// The folders searched, in order: every folder of the DATA and the LIBRARY path lists,
// then the index folder; a folder named twice (any case) once.
std::vector<std::string> CleanupFolders();

// The files of the given types (rows of CleanupFileTypes) in every folder; in the index
// folder only index files. With probe, stops at the first file and returns 1; else 0.
int ScanCleanupFiles(const std::vector<int>& types, bool probe, std::vector<WorkFile>& files);
// The types of which at least one file exists.
std::vector<int> PresentCleanupTypes();

// "Files selected=%d Total size=%d" (files without a size count 0).
std::string CleanupSummary(const std::vector<WorkFile>& selected);
// Deletes the files; a file that cannot be deleted stays (and reappears in a rescan).
void DeleteWorkFiles(const std::vector<WorkFile>& files);

}  // namespace qv
