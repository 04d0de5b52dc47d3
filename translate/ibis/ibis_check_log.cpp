#include "translate/ibis/ibis_check_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/paths.h"
#include "core/report_message.h"
#include "core/temporary_file.h"
#include "translate/ibis/ibis11_checker.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

namespace qv::ibis {
namespace {

constexpr MessageId kMsgCannotAccess = 15023;  // "%ECannot access '%s'."

}  // namespace

MessageId OpenIbisCheckLog(const std::string& ibisPath, const std::string& logPath) {
  std::FILE* log = std::fopen(NativePath(logPath).c_str(), "w");
  if (!log) {
    ReportMessage("E", kMsgCannotAccess, logPath.c_str());
    return kMsgAlreadyReported;
  }
  IBIS_SetLogFile(log);
  std::fprintf(log, "%s %s\n", "QVIBIS", "V1.0");
  IBIS_ResetCounters();
  unsigned long lines = 0;
  const int version = CMN_GetIbisVersion(ibisPath, lines, kIbisFileIbs);
  MessageId result = kMsgOk;
  if (version == 1) {
    CHK11_CheckFile(ibisPath);
  } else if (version == 2 || version == 3) {
    PARSE_ParseFile(ibisPath, kIbisFileIbs);
  } else {
    if (lines) std::fprintf(log, "ERROR (line %*lu) - IBIS Version Cannot Be Determined.  Exiting.\n", 4, lines);
    else ReportMessage("F", "unable to open file %s.", ibisPath.c_str());
    result = kMsgAlreadyReported;
  }
  IBIS_SetLogFile(nullptr);
  std::fclose(log);
  return result;
}

MessageId LoadIbisCheckLog(const std::string& ibisPath, std::string& logPath, std::string* logText) {
  IBIS_FreeCurrent();
  IBIS_SuppressWarnings(!IBIS_ShowWarnings());
  logPath = kIbisCheckLogName;
  CompleteFilePath(logPath, kPathData);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(NativePath(logPath)).parent_path(), error);
  if (ibisPath.empty()) return kMsgAlreadyReported;
  // Written under a name of this process's and renamed over the log when whole: two
  // programs checking files at once each keep their own log instead of one mixed file.
  TemporaryFile scratch = TemporaryFile::Scratch(NativePath(logPath.substr(0, logPath.size() - 4)), "TMP");
  scratch.Claim();
  const MessageId result = OpenIbisCheckLog(ibisPath, scratch.Path());
  if (logText) {
    std::ifstream in(scratch.Path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    *logText = text.str();
  }
  if (const int failure = scratch.Commit(NativePath(logPath))) {
    // The log was written (or reported) under its scratch name; only its place failed.
    if (result == kMsgOk) ReportMessage("E", kMsgCannotAccess, logPath.c_str());
    (void)failure;
  }
  return result;
}

}  // namespace qv::ibis
