#pragma once
// File > Translate > Bill of Materials (dialog 276 "Bill Of Materials"): the report file,
// the shown columns and their order, the user attribute columns, the sort column and the
// column formats (dialog 291 "Format"); OK writes the report and keeps the settings in the
// circuit.
#include <string>

class QWidget;

namespace qv {

class CCirDoc;

inline constexpr int kBillOfMaterialsCommand = 18506;

struct BomCommandResult {
  std::string reportPath;  // the written report, empty when none was written
  bool viewReport = false; // the report is to be shown in a text window
};

BomCommandResult RunBillOfMaterialsCommand(CCirDoc& circuit, QWidget* parent);

}  // namespace qv
