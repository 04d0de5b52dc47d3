#pragma once
// Load MC File: the Monte Carlo failure reports of a numeric output file ("... occurred for
// the following parameters:", then per drawn model "model for: <parts>" and its .MODEL
// statement with the drawn values) turned into circuits of their own. Each failing case
// becomes a copy of the circuit whose drawn models are new models (the name with "_n")
// used by the parts the report lists, the original statements commented out and the
// Monte Carlo statement switched off, so that the case can be rerun alone.
#include <string>
#include <vector>

namespace qv {

struct FailureModel {
  std::string parts;      // the part names of the "model for:" line
  std::string statement;  // ".MODEL name [AKO:base] type (parameters)"
};

struct FailureCase {
  std::string temperatureLine;  // the last line naming the temperature before the case
  std::string heading;          // "<condition> occurred for the following parameters:"
  std::vector<FailureModel> models;
};

// The failing cases of a numeric output file's text, in file order.
std::vector<FailureCase> ReadMonteCarloFailures(const std::string& text);

// The name of case n's circuit: the circuit's file name cut so that it and n fit in 8
// characters, then n, in the circuit's folder with its extension.
std::string FailureCaseFileName(const std::string& circuitPath, int n);

// A SPICE text with the case applied (lines end in CR LF).
std::string ApplyFailureCase(const std::string& circuitText, const FailureCase& failure);

// The SPICE text circuit a numeric output file was written for: numeric output goes to the
// data folder, wherever the circuit lives. Tried in order: the same name beside the file,
// a circuit of that name open in the program, one found along the data path, and the last
// one of that name the program opened (its recently used files). A candidate counts when it
// is a SPICE text (with the extension .ckt or .cir); empty when none is.
std::string FindFailureCircuit(const std::string& numericOutputPath);

// Reads the numeric output file and writes one circuit per failing case beside the
// circuit (numbers counting from 1, skipping names already taken). The paths written;
// none when the file holds no failure report or cannot be read.
std::vector<std::string> WriteFailureCaseCircuits(const std::string& numericOutputPath, const std::string& circuitPath);

inline constexpr int kMsgNoMonteCarloFailures = 13952;
inline constexpr int kMsgFailureCircuitNotFound = 13953;

// Load MC File's work: the circuit of the numeric output file found and a circuit written
// per failing case (their paths in `written`). 0; 13952 when the file reports no failure;
// 13953 (its text names the numeric output file) when it does but its circuit is nowhere
// to be found.
int WriteFailureCasesOf(const std::string& numericOutputPath, std::vector<std::string>& written);

}  // namespace qv
