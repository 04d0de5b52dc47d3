#include "app/headless_calculations.h"

#include <fstream>
#include <iostream>
#include <string>

#include "analysis/limits_fields.h"
#include "analysis/numeric_output.h"
#include "app/command_line.h"
#include "app/transfer_function.h"
#include "circuit/cct_doc.h"
#include "core/report_message.h"

namespace qv {

namespace {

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
  CloseNumericOutputFile();
  return true;
}

bool PrintNumericOutput(const CCTDoc& document) {
  std::ifstream in(NumericOutputFileName(document.PathName(), kLimitsTransient), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::cout << line << '\n';
  }
  std::cout.flush();
  return true;
}

int TransferFunctionRun(CCTDoc& document) {
  TransferFunctionResults results;
  const MessageId r = CalculateTransferFunction(document, "", "", results);
  if (results.transferText.empty()) return 1;  // nothing to show: the failure was reported
  if (!WriteCalculationOutput(document, "Transfer Function", results.ResultText())) return 1;
  return PrintNumericOutput(document) && r == kMsgOk && results.sourceFound ? 0 : 1;
}

}  // namespace

int RunCalculationAndPrint(CCTDoc& document, int calculation) {
  switch (calculation) {
    case kStartupTransferFunction: return TransferFunctionRun(document);
    default: return 1;
  }
}

}  // namespace qv
