#include "translate/ibis/ibis_check_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/paths.h"
#include "core/report_message.h"
#include "core/temporary_file.h"
#include "core/text_utils.h"
#include "translate/ibis/ibis11_checker.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

namespace qv::ibis {
namespace {

constexpr MessageId kMsgCannotAccess = 15023;  // "%ECannot access '%s'."
constexpr MessageId kMsgNotAnIbisFile = 19633;

// The kind of IBIS file its extension names: a component file (.ibs, also a name without
// an extension, which the reader completes with it), a package file (.pkg) or an
// electrical board description (.ebd); 0 for any other name.
int IbisFileTypeOf(const std::string& path) {
  const std::string extension = GetFileExtension(path);
  if (extension.empty() || EqualNoCase(extension, ".ibs")) return kIbisFileIbs;
  if (EqualNoCase(extension, ".pkg")) return kIbisFilePkg;
  if (EqualNoCase(extension, ".ebd")) return kIbisFileEbd;
  return 0;
}

// A board file reads the files its boards refer to into roots of their own, which stand
// before its own in the list: they go, so that the board file's root is the current one.
void KeepOnlyTheFilesRoot(const IBIS* before) {
  IBIS* own = nullptr;
  for (IBIS* r = IBIS_GetCurrent(); r && r != before; r = r->next.get()) own = r;
  while (own && IBIS_GetCurrent() != own) IBIS_FreeCurrent();
}

}  // namespace

MessageId OpenIbisCheckLog(const std::string& ibisPath, const std::string& logPath) {
  const int fileType = IbisFileTypeOf(ibisPath);
  if (fileType == 0) {
    ReportMessage("E", kMsgNotAnIbisFile, ibisPath.c_str());
    return kMsgAlreadyReported;
  }
  std::FILE* log = std::fopen(NativePath(logPath).c_str(), "w");
  if (!log) {
    ReportMessage("E", kMsgCannotAccess, logPath.c_str());
    return kMsgAlreadyReported;
  }
  IBIS_SetLogFile(log);
  std::fprintf(log, "%s %s\n", "QVIBIS", "V1.0");
  IBIS_ResetCounters();
  unsigned long lines = 0;
  const int version = CMN_GetIbisVersion(ibisPath, lines, fileType);
  MessageId result = kMsgOk;
  if (version == 1 && fileType == kIbisFileIbs) {
    CHK11_CheckFile(ibisPath);
  } else if (version >= 1 && version <= 3) {
    const IBIS* before = IBIS_GetCurrent();
    PARSE_ParseFile(ibisPath, fileType);
    KeepOnlyTheFilesRoot(before);
  } else {
    if (lines) std::fprintf(log, "ERROR (line %*lu) - IBIS Version Cannot Be Determined.  Exiting.\n", 4, lines);
    else ReportMessage("Fs", "unable to open file %s.", 'E', ibisPath.c_str());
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
