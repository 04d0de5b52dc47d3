#pragma once
// Reading and checking one IBIS file into its check log: the log is headed with the
// checker's name, the file's [IBIS Ver] is pre-scanned, and a version 1 component file
// goes to the IBIS 1.1 checker while every other file is read into a parsed root as the
// kind its extension names (.ibs components, .pkg packages, .ebd board descriptions, whose
// boards are checked with the files they refer to).
#include <string>

#include "core/message_id.h"

namespace qv::ibis {

inline constexpr const char* kIbisCheckLogName = "$IBIS$.TMP";

// 0 when the file was read or checked; 15055 (already reported) otherwise, also for a file
// whose extension is none of the three (refused by name, no log written).
MessageId OpenIbisCheckLog(const std::string& ibisPath, const std::string& logPath);

// The load step of the IBIS translation: frees the previously parsed file, suppresses
// warnings unless Show Warnings is on, and writes the check log "$IBIS$.TMP" in the
// user's data folder (its path in logPath; its text in logText when asked). The log is
// written under a name of the process's own and renamed into place when whole. 0 when
// the file was read.
MessageId LoadIbisCheckLog(const std::string& ibisPath, std::string& logPath, std::string* logText = nullptr);

}  // namespace qv::ibis
