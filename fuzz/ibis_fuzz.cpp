// An IBIS file as the translation reads it: the bytes are checked as a component file
// (the version pre-scan sends them to the IBIS 1.1 checker or to the reader), then read as
// a package model file and as an electrical board description. Every input must end,
// with its check log, without a fault; the parsed files are released after each.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "translate/ibis/ibis_check_log.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::FreshEngine();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string ibs = qv::fuzz::WriteInputFile("input.ibs", bytes);
  const std::string pkg = qv::fuzz::WriteInputFile("input.pkg", bytes);
  const std::string ebd = qv::fuzz::WriteInputFile("input.ebd", bytes);
  const std::string log = qv::fuzz::WriteInputFile("check.log", "");
  qv::ibis::IBIS_SetShowWarnings(1);
  qv::ibis::OpenIbisCheckLog(ibs, log);
  if (std::FILE* stream = std::fopen(log.c_str(), "a")) {
    qv::ibis::IBIS_SetLogFile(stream);
    qv::ibis::PARSE_ParseFile(pkg, qv::ibis::kIbisFilePkg);
    qv::ibis::PARSE_ParseFile(ebd, qv::ibis::kIbisFileEbd);
    qv::ibis::IBIS_SetLogFile(nullptr);
    std::fclose(stream);
  }
  qv::ibis::IBIS_FreeAll();
  return 0;
}
