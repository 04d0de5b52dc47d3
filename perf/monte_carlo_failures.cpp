/*
 * Turns the failure reports in a numeric output file into circuit files that each hold one failing
 * case. WriteFailureCasesOf checks that there are reports, finds the circuit and passes both paths
 * on; WriteFailureCaseCircuits parses the reports again, picks a free file name per case and
 * writes the edited text. The editing works on a vector of lines: original statements become
 * comments through a leading "*", which also stops IsModelLineOf from matching them, while the new
 * models are gathered apart and inserted last. Part and model names are compared in upper case.
 */
#include "perf/monte_carlo_failures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/io_doc.h"
#include "core/document_list.h"
#include "core/history_list.h"
#include "core/paths.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The CR of a CR LF pair is dropped here because ApplyFailureCase ends each line with its own CR
// LF; a CR left in place would be doubled. A last line without a line end is still returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Parentheses, equals signs and commas separate words just as white space does, and runs of them
// give no empty words: ".MODEL QN NPN(BF=120)" gives .MODEL, QN, NPN, BF and 120. A colon stays
// inside its word.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '=' || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool IsModelLineOf(const std::string& line, const std::string& upperName) {
  const std::vector<std::string> w = Words(line);
  return w.size() >= 2 && Upper(w[0]) == ".MODEL" && Upper(w[1]) == upperName;
}

// The text with the token equal to `from` (case ignored) in the part's line renamed.
void RenameModelOfPart(std::vector<std::string>& lines, const std::string& part, const std::string& from,
                       const std::string& to) {
  // Tokens end at blanks and must match whole, so renaming QN to QN_1 turns "Q1 5 2 0 QN" into "Q1
  // 5 2 0 QN_1" but leaves a token QN2 alone. One replacement ends the work; a line of the part
  // without the token is passed over and the search goes on to later lines.
  const std::string upperPart = Upper(part), upperFrom = Upper(from);
  for (std::string& line : lines) {
    const std::vector<std::string> w = Words(line);
    if (w.empty() || Upper(w[0]) != upperPart) continue;
    // Replace the whole-word occurrence after the part's name.
    std::size_t at = line.find_first_of(" \t");
    while (at != std::string::npos && at < line.size()) {
      const std::size_t start = line.find_first_not_of(" \t", at);
      if (start == std::string::npos) break;
      std::size_t end = line.find_first_of(" \t", start);
      if (end == std::string::npos) end = line.size();
      if (Upper(line.substr(start, end - start)) == upperFrom) {
        line.replace(start, end - start, to);
        return;
      }
      at = end;
    }
  }
}

// A SPICE text circuit file: not a schematic's keyed file, which begins with "[Main]".
bool IsSpiceTextCircuit(const fs::path& path) {
  // The error code form of is_regular_file reports a bad path as false instead of throwing, which
  // matters because the candidates are not checked beforehand.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    // The first line that is not blank decides. A file of blank lines only falls through to true.
    if (!line.empty()) return Upper(line) != "[MAIN]";
  }
  return true;
}

bool IsCircuitExtension(const fs::path& path) {
  const std::string extension = Upper(path.extension().string());
  return extension == ".CKT" || extension == ".CIR";
}

bool SameStem(const fs::path& a, const fs::path& b) { return Upper(a.stem().string()) == Upper(b.stem().string()); }

}  // namespace

std::string FindFailureCircuit(const std::string& numericOutputPath) {
  const fs::path output(numericOutputPath);
  // The order in which candidates are added is their priority, since the loop at the end returns
  // the first that passes. Entries may name files that do not exist or circuits of another name;
  // extension, stem and content are tested there, the file being opened only once its name fits.
  std::vector<std::string> candidates;
  for (const char* extension : {"ckt", "cir"}) {
    std::string beside = numericOutputPath;
    ForceExtension(beside, extension);
    candidates.push_back(FindPathIgnoringCase(beside));
  }
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (const auto* io = dynamic_cast<const CIODoc*>(d); io && !io->PathName().empty())
      candidates.push_back(io->PathName());
  for (const char* extension : {"ckt", "cir"}) {
    std::string name = output.stem().string() + "." + extension;
    if (ResolveFilePath(name, kPathData) == kMsgOk) candidates.push_back(name);
  }
  const HistoryList& recent = RecentFileList();
  // The index is bounded by the slot limit as well as by count, so the texts are not read past
  // that limit.
  for (int i = 0; i < recent.count && i < kHistoryMaxSlots; ++i) candidates.push_back(recent.texts[static_cast<std::size_t>(i)]);
  for (const std::string& candidate : candidates) {
    const fs::path path(candidate);
    if (IsCircuitExtension(path) && SameStem(path, output) && IsSpiceTextCircuit(path)) return candidate;
  }
  return {};
}

std::vector<FailureCase> ReadMonteCarloFailures(const std::string& text) {
  std::vector<FailureCase> cases;
  // Both texts carry over from line to line: a case takes the latest temperature line, and a
  // .MODEL statement takes the parts of the latest "model for:" line, so several statements after
  // one such line share its parts.
  std::string temperature, parts;
  for (const std::string& line : Lines(text)) {
    const std::string upper = Upper(line);
    if (upper.find("TEMPERATURE") != std::string::npos) temperature = line;
    if (line.find("occurred for the following parameters") != std::string::npos) {
      cases.push_back({temperature, Trim(line), {}});
      continue;
    }
    if (line.rfind("model for:", 0) == 0) {
      // 10 is the length of "model for:", so the rest of the line is the part list.
      parts = line.substr(10);
      continue;
    }
    // Model statements ahead of the first heading belong to no case and are skipped.
    if (cases.empty()) continue;
    const std::string trimmed = Trim(line);
    if (Upper(trimmed).rfind(".MODEL", 0) == 0) cases.back().models.push_back({parts, trimmed});
  }
  return cases;
}

std::string FailureCaseFileName(const std::string& circuitPath, int n) {
  const fs::path path(circuitPath);
  const std::string number = std::to_string(n);
  std::string stem = path.stem().string();
  // The number is kept whole and the stem gives way: AMPLIFIER.CKT with 12 keeps 6 letters and
  // becomes AMPLIF12.CKT, while AMP.CKT becomes AMP12.CKT. The test for 8 digits keeps the
  // unsigned subtraction from wrapping round.
  const std::size_t keep = number.size() >= 8 ? 0 : 8 - number.size();
  if (stem.size() > keep) stem.resize(keep);
  return (path.parent_path() / (stem + number + path.extension().string())).string();
}

std::string ApplyFailureCase(const std::string& circuitText, const FailureCase& failure) {
  std::vector<std::string> lines = Lines(circuitText);
  // The case is run alone: its Monte Carlo statement is switched off.
  for (std::string& line : lines)
    if (Upper(Trim(line)).rfind(".MC", 0) == 0 && (Trim(line).size() == 3 || std::isspace(static_cast<unsigned char>(Trim(line)[3]))))
      line = "*" + line;
  // The new statements wait here until the circuit's own lines are finished, so neither the
  // commenting out nor the renaming of parts can touch them. The report's temperature and heading
  // go in as comment lines.
  std::vector<std::string> added;
  added.push_back("*****");
  if (!failure.temperatureLine.empty()) added.push_back("* " + Trim(failure.temperatureLine));
  added.push_back("* " + failure.heading);
  for (const FailureModel& model : failure.models) {
    const std::vector<std::string> w = Words(model.statement);
    if (w.size() < 3) continue;  // not a model statement
    const std::string name = w[1], upperName = Upper(name);
    bool defined = false;
    // The loop does not stop at the first match, so each definition of the model in the text is
    // commented out.
    for (std::string& line : lines)
      if (IsModelLineOf(line, upperName)) {
        line = "*" + line;
        defined = true;
      }
    if (!defined) continue;  // a model the circuit text does not define is left alone
    std::string newName;
    // Tries _1, _2 and so on until the name is free in the circuit and among the models already
    // added for this case: with QN_1 defined, QN becomes QN_2.
    for (int n = 1;; ++n) {
      newName = name + "_" + std::to_string(n);
      const std::string upperNew = Upper(newName);
      bool taken = false;
      for (const std::string& line : lines) taken = taken || IsModelLineOf(line, upperNew);
      for (const std::string& line : added) taken = taken || IsModelLineOf(line, upperNew);
      if (!taken) break;
    }
    // Plus signs are deleted so that one standing between blanks is not read as a part name.
    std::string partList = model.parts;
    partList.erase(std::remove_if(partList.begin(), partList.end(), [](char c) { return c == '+' || c == '\r' || c == '\n'; }),
                   partList.end());
    for (const std::string& part : Words(partList)) RenameModelOfPart(lines, part, name, newName);
    // The drawn statement under the new name.
    const std::size_t nameAt = model.statement.find(name);
    added.push_back(".MODEL " + newName + model.statement.substr(nameAt + name.size()));
  }
  // The new models go before .END.
  auto end = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return Upper(Trim(l)) == ".END"; });
  lines.insert(end, added.begin(), added.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::vector<std::string> WriteFailureCaseCircuits(const std::string& numericOutputPath, const std::string& circuitPath) {
  std::vector<std::string> written;
  // Binary mode on reading and writing keeps the CR LF line ends exactly as ApplyFailureCase
  // builds them.
  std::ifstream output(numericOutputPath, std::ios::binary);
  std::ifstream circuit(circuitPath, std::ios::binary);
  if (!output || !circuit) return written;
  std::stringstream outputText, circuitText;
  outputText << output.rdbuf();
  circuitText << circuit.rdbuf();
  int n = 1;
  for (const FailureCase& failure : ReadMonteCarloFailures(outputText.str())) {
    std::string name;
    std::error_code ec;
    while (fs::exists(name = FailureCaseFileName(circuitPath, n), ec)) ++n;
    std::ofstream out(name, std::ios::binary);
    out << ApplyFailureCase(circuitText.str(), failure);
    // A failed write ends the work, and the paths already written are still returned.
    if (!out) break;
    written.push_back(name);
    ++n;
  }
  return written;
}

int WriteFailureCasesOf(const std::string& numericOutputPath, std::vector<std::string>& written) {
  written.clear();
  std::ifstream output(numericOutputPath, std::ios::binary);
  std::stringstream outputText;
  outputText << output.rdbuf();
  // Reports are looked for before the circuit, so a missing circuit is reported only when there is
  // a case to write. An unreadable output file gives the same number as one without failures.
  if (!output || ReadMonteCarloFailures(outputText.str()).empty()) return kMsgNoMonteCarloFailures;
  const std::string circuit = FindFailureCircuit(numericOutputPath);
  if (circuit.empty()) return kMsgFailureCircuitNotFound;
  written = WriteFailureCaseCircuits(numericOutputPath, circuit);
  return written.empty() ? kMsgNoMonteCarloFailures : 0;
}

}  // namespace qv
