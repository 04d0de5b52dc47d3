/*
 * Runs the IBIS checker or reader for a test and returns its log as one string. Each run resets
 * the global state, then sets the warning flags, sends the log to a scratch folder and reads it
 * back before that folder is deleted. Text input is first written to a folder of its own, which
 * lasts until the run is over. The remaining functions build component files and expected log
 * entries, and count lines in a log.
 */
#include "tests/translate/ibis_test_support.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/state_registry.h"
#include "translate/ibis/ibis_check_log.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"

namespace qv::test {
using namespace qv::ibis;
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

IbisFolder::IbisFolder() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("qv_ibis_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

IbisFolder::~IbisFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path IbisFolder::Write(const std::string& name, const std::string& text) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return file;
}

std::string IbisCheckLog(const std::filesystem::path& file, bool showWarnings) {
  ResetAllState();
  IBIS_SetShowWarnings(showWarnings ? 1 : 0);
  IBIS_SuppressWarnings(showWarnings ? 0 : 1);
  IbisFolder logFolder;
  const std::filesystem::path log = logFolder.path() / "check.log";
  OpenIbisCheckLog(file.string(), log.string());
  return ReadFile(log);
}

std::string IbisParseLog(const std::filesystem::path& file, int fileType, bool showWarnings) {
  ResetAllState();
  IBIS_SuppressWarnings(showWarnings ? 0 : 1);
  IbisFolder logFolder;
  const std::filesystem::path log = logFolder.path() / "check.log";
  std::FILE* stream = std::fopen(log.c_str(), "w");
  std::fputs("QVIBIS V1.0\n", stream);
  IBIS_SetLogFile(stream);
  PARSE_ParseFile(file.string(), fileType);
  // Detached first, so the logger does not keep a closed stream. The close then flushes the
  // buffer, without which the read below could miss the end.
  IBIS_SetLogFile(nullptr);
  std::fclose(stream);
  return ReadFile(log);
}

std::string IbisCheckLogOfText(const std::string& text, const std::string& name, bool showWarnings) {
  IbisFolder folder;
  return IbisCheckLog(folder.Write(name, text), showWarnings);
}

std::string LogEntry(char kind, int line, const std::string& text) {
  const int n = static_cast<int>(text.size());
  char head[64];
  if (kind == 'B') {
    if (line) std::snprintf(head, sizeof head, "PROGRAM BUG (line %4d) -", line);
    else std::snprintf(head, sizeof head, "PROGRAM BUG -");
    return std::string(head) + " " + text;
  }
  const char* word = kind == 'E' ? "ERROR" : "WARNING";
  // The smallest text length at which head, blank and text reach 80 columns: an error with a line
  // number has a head of 19, and 19 + 1 + 60 = 80. Such a text moves to its own line, indented by
  // 4, unless it is longer than 75 and would not fit there either.
  int low = 0;
  if (line) {
    std::snprintf(head, sizeof head, "%s (line %4d) -", word, line);
    low = kind == 'E' ? 60 : 58;
  } else {
    std::snprintf(head, sizeof head, "%s -", word);
    low = kind == 'E' ? 72 : 70;
  }
  if (n >= low && n <= 75) return std::string(head) + "\n    " + text;
  return std::string(head) + " " + text;
}

std::string Ibs(const std::string& body) {
  return "[IBIS Ver] 3.2\n[File Name] part.ibs\n[File Rev] 1\n" + body + "[End]\n";
}

std::string Ibs2(const std::string& body) {
  return "[IBIS Ver] 2.1\n[File Name] part.ibs\n[File Rev] 1\n" + body + "[End]\n";
}

int CountLines(const std::string& log, const std::string& line) {
  int count = 0;
  // A match counts only when it fills a whole line, bounded by newlines or the ends of the log.
  for (std::size_t at = 0; (at = log.find(line, at)) != std::string::npos; at += line.size())
    if ((at == 0 || log[at - 1] == '\n') && (at + line.size() == log.size() || log[at + line.size()] == '\n')) ++count;
  return count;
}

}  // namespace qv::test
