#pragma once
// Imported data curves: IMPORT(file,curve) in a plot expression takes a column of a
// numeric output file (the text the program writes for an analysis, or one of the same
// layout); WAVEFORMX/CURVEX and WAVEFORMY/CURVEY ("file","label") take a column of a user
// waveform file. The calls are cut out of the expression (its tokens then read the
// records' values), the data are read at the start of every run branch, taking from a
// numeric output file the table of the branch's temperature, stepped values and Monte
// Carlo case, and each accepted point interpolates the curves at its X.
#include <string>
#include <utility>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgImportSyntax = 24416;         // "Illegal import expression."
inline constexpr MessageId kMsgImportNoTable = 24417;        // no table for the branch
inline constexpr MessageId kMsgImportNoColumn = 24418;       // curve vs X not found
inline constexpr MessageId kMsgImportOpen = 24419;           // "Can't open import input file '%s'."
inline constexpr MessageId kMsgImportBeingWritten = 24420;   // the run's own output file
inline constexpr MessageId kMsgImportMissingData = 24421;    // a row without the column
inline constexpr MessageId kMsgImportNeedsVariable = 24422;  // X must be T (F in AC)

inline constexpr int kImportNumericOutput = 42;   // IMPORT
inline constexpr int kImportWaveformX = 551;      // WAVEFORMX, CURVEX
inline constexpr int kImportWaveformY = 552;      // WAVEFORMY, CURVEY

struct ImportedCurve {
  int kind = kImportNumericOutput;
  std::string path;   // as written in the call (resolved when read)
  std::string curve;  // column or waveform label, trimmed
  std::vector<double> x, re, im;
  bool increasing = true;
  // A curve of a digital panel: its Y column holds state characters, read as the state
  // (the character's index in "0RF1XZ?" at full strength), and it drives this node.
  bool digital = false;
  int digitalNode = 0;
  int segment = 0;
  double lastX = 0.0;
};

// Finds the calls in the text, in text order, and cuts their arguments out so that each
// function name stays alone (a name preceded by a letter, digit or "_" is no call).
// False when the text holds none; `error` is 0 or the message of a broken call.
bool ExtractImportCalls(std::string& text, std::vector<ImportedCurve>& curves, MessageId& error);

// What a branch's table header must say: its temperature, the stepped entries (each with
// the names it may be written with and the texts its value may be written as) and, from
// the second case on, the Monte Carlo case.
struct ImportBranchKey {
  double temperature = 27.0;
  struct Stepped {
    std::vector<std::string> names;   // upper case
    std::vector<std::string> values;  // upper case
  };
  std::vector<Stepped> stepped;
  // A DC sweep's second variable: its name and its value as the branch labels write it.
  std::string secondName;                // upper case; empty without a second variable
  std::vector<std::string> secondValues;
  int monteCarloCase = 0;
  std::string label;  // the branch label, for messages
};

// The column of the curve against the X column (xNames, longest first) of the branch's
// table. `extra` receives what a matching header had beyond the key (the run lacks those
// values). 0, or the message (reported by the caller with the texts of `detail`).
MessageId ScanImportFile(const std::string& path, ImportedCurve& curve, const std::vector<std::string>& xNames,
                         const ImportBranchKey& key, std::string& detail);

// The curve's value at x: linear between its points, its first or last value outside them;
// a digital curve steps (each point's state holds until the next point).
void InterpolateImportedCurve(ImportedCurve& curve, double x, double value[2]);

}  // namespace qv
