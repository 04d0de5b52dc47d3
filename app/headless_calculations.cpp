#include "app/headless_calculations.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "analysis/limits_fields.h"
#include "analysis/numeric_output.h"
#include "app/command_line.h"
#include "app/sensitivity.h"
#include "app/transfer_function.h"
#include "circuit/cct_doc.h"
#include "core/report_message.h"

namespace qv {

namespace {

constexpr MessageId kMsgTransferSourceNotFound = 10178;

// The text with its CR LF line ends as the file layer writes them (LF, made CR LF).
std::string WithLineFeeds(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// Writes a heading and the text as the numeric output of the transient kind.
bool WriteCalculationOutput(const CCTDoc& document, const std::string& heading, const std::string& text) {
  if (CreateNumericOutputFile(document.PathName(), kLimitsTransient) != kMsgOk) return false;
  KeyedFile& file = NumericOutputFile();
  WriteNumericOutputHeading(file, heading);
  file.WriteText(WithLineFeeds(text) + "\n");
  return CloseNumericOutputFile() == kMsgOk;
}

bool PrintNumericOutput(const CCTDoc& document) {
  return PrintTextFile(NumericOutputFileName(document.PathName(), kLimitsTransient));
}

int TransferFunctionRun(CCTDoc& document) {
  TransferFunctionResults results;
  const MessageId r = CalculateTransferFunction(document, "", "", results);
  if (results.transferText.empty()) return 1;  // nothing to show: the failure was reported
  if (!WriteCalculationOutput(document, "Transfer Function", results.ResultText())) return 1;
  const bool printed = PrintNumericOutput(document);
  // The table says "Bad source."; the failure itself is a message, on the error output.
  if (r == kMsgOk && !results.sourceFound) ReportMessage("E", kMsgTransferSourceNotFound, results.source.c_str());
  return printed && r == kMsgOk && results.sourceFound ? 0 : 1;
}

// The report as written, for the numeric output.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text;
}

int SensitivityRun(CCTDoc& document) {
  SensitivityResults results;
  // The outputs the circuit keeps (a schematic's [SENS]); none: the text's .SENS statement's.
  if (CalculateSensitivity(document, {}, document.sensitivity.outputs, results) != kMsgOk) return 1;
  const std::string text = "Report: " + results.reportPath + "\n\n" + FileText(results.reportPath);
  if (!WriteCalculationOutput(document, "Sensitivity", text)) return 1;
  bool failed = false;  // an output that could not be computed shows "error"
  for (const SensitivityRow& row : results.rows)
    for (const std::string& cell : row.absolute) failed = failed || cell == "error";
  return PrintNumericOutput(document) && !failed ? 0 : 1;
}

}  // namespace

bool PrintTextFile(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  // The file's lines with line feeds for ends (a carriage return before a line feed goes,
  // a last line without one gets it), copied a large piece at a time: a Monte Carlo run's
  // output runs to tens of megabytes. Each piece is closed up in place over the carriage
  // returns it drops. The piece is 64 kB, left uninitialised: a zeroed megabyte cost a tiny
  // circuit's run 256 page faults, a third of its start-up's, while the copy gains nothing
  // from pieces larger than the cache.
  std::cout.flush();
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[kPiece + 1]);
  std::size_t held = 0;  // a carriage return that ended the last piece, kept at the front
  char last = '\n';
  for (std::size_t got; (got = std::fread(buffer.get() + held, 1, kPiece, in)) > 0;) {
    char* const begin = buffer.get();
    const char* const end = begin + held + got;
    char* to = begin;
    for (const char* from = begin; from < end;) {
      const void* found = std::memchr(from, '\r', static_cast<std::size_t>(end - from));
      const char* cr = found ? static_cast<const char*>(found) : end;
      const std::size_t keep = static_cast<std::size_t>(cr - from);
      if (to != from) std::memmove(to, from, keep);
      to += keep;
      from = cr;
      if (from == end) break;
      // The carriage return: the last byte waits for the next piece.
      if (from + 1 == end) break;
      if (from[1] != '\n') *to++ = '\r';
      ++from;
    }
    held = (end > begin && end[-1] == '\r') ? 1 : 0;
    const std::size_t size = static_cast<std::size_t>(to - begin);
    if (size) last = begin[size - 1];
    std::fwrite(begin, 1, size, stdout);
    if (held) begin[0] = '\r';
  }
  std::fclose(in);
  // A carriage return at the file's end ends the last line.
  if (held || last != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
  return true;
}

int RunCalculationAndPrint(CCTDoc& document, int calculation) {
  switch (calculation) {
    case kStartupTransferFunction: return TransferFunctionRun(document);
    case kStartupSensitivity: return SensitivityRun(document);
    default: return 1;
  }
}

}  // namespace qv
