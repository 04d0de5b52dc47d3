#pragma once
// Batch runs: a batch list names circuits line by line, each with the analyses to run on
// it ("/T", "/A", "/D"), in an order that LABEL and GOTO lines may change. Every circuit
// is opened, its analyses are run (saving their results with "/S" or comparing them with
// the saved ones with "/R"), and a report gets a statistics row per run, every message the
// program reports meanwhile, and the totals. Then the program ends.
//
// List lines: everything from ";" on is dropped, tabs are removed, the rest is trimmed;
// a line beginning with "*" or ":" is a comment. Keywords and switches compare without
// regard to case; file names keep their case (a relative name is looked for beside the
// list first). A GOTO that jumps back is followed at most kMaxBackwardJumps times, so an
// unattended batch never loops for ever.
#include <string>
#include <vector>

#include "app/batch_report.h"

namespace qv {

inline constexpr int kMaxBackwardJumps = 1000;

// What the command line says about the whole batch.
struct BatchSettings {
  std::string listPath;
  bool probe = false;          // "/PROBE"
  bool saveCircuits = false;   // "/SAVE": save every circuit after its runs
  bool printCircuit = false;   // "/PC" or "/P"
  bool printAnalysis = false;  // "/PA" or "/P"
};

// One list line, parsed.
struct BatchLine {
  bool runs[3] = {false, false, false};  // transient, AC, DC
  bool probe = false;
  bool printCircuit = false, printAnalysis = false;
  int runKind = 8;            // 2 "/S", 1 "/R", else 8
  bool optimize = false;      // "/OPT": optimize with the circuit's set-up before each run
  std::string fileName;
  std::string leftover;       // text nobody took: the line is in error
};

// The list line without its comment, tabs and outer blanks (case kept).
std::string CleanBatchLine(const std::string& raw);
bool IsBatchComment(const std::string& cleaned);

// Parses a cleaned line; the batch runner's own complaints go into the report. True when
// the line asks for something to be done.
bool ParseBatchLine(const std::string& line, const BatchSettings& settings, BatchLine& out);

// Runs the whole batch list: report, lines, totals. Returns the program's exit status:
// 0, or 1 when the report cannot be created (reported).
int RunBatch(const BatchSettings& settings);

}  // namespace qv
