#pragma once
// Runs the IBIS reader or checker on a file or on a text (written to a file of the given
// name in a fresh folder) and gives back the whole check log.
#include <filesystem>
#include <string>

namespace qv::test {

// The check log of a file, with warnings shown or not.
std::string IbisCheckLog(const std::filesystem::path& file, bool showWarnings = true);

// The log of a package (2) or board description (3) file read by the reader alone,
// headed like a check log.
std::string IbisParseLog(const std::filesystem::path& file, int fileType, bool showWarnings = true);

// A folder of its own for one test's IBIS files, removed afterwards.
class IbisFolder {
 public:
  IbisFolder();
  ~IbisFolder();
  IbisFolder(const IbisFolder&) = delete;
  IbisFolder& operator=(const IbisFolder&) = delete;
  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The check log of a text written as the named file.
std::string IbisCheckLogOfText(const std::string& text, const std::string& name = "part.ibs",
                               bool showWarnings = true);

// A log entry as the check log lays it out: kind 'E', 'W' or 'B', line 0 for none.
std::string LogEntry(char kind, int line, const std::string& text);

// A 3.2 (or 2.1) component file: three header lines, the body (from line 4), [End].
std::string Ibs(const std::string& body);
std::string Ibs2(const std::string& body);

// How often a line occurs in a log.
int CountLines(const std::string& log, const std::string& line);

}  // namespace qv::test
