#include "app/command_line.h"

#include <cctype>

namespace qv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void EraseRange(std::string& text, std::size_t from, std::size_t to) {
  text.erase(from, to - from);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The original text of the tokens that are still in the upper-cased rest, in order.
std::string RestWithoutTakenSwitches(const std::string& original, const std::string& upperRest) {
  std::string out;
  std::size_t from = 0;
  std::string upper = Upper(original);
  std::size_t i = 0;
  while (i < upperRest.size()) {
    while (i < upperRest.size() && IsBlank(upperRest[i])) ++i;
    std::size_t j = i;
    while (j < upperRest.size() && !IsBlank(upperRest[j])) ++j;
    if (j > i) {
      std::size_t at = upper.find(upperRest.substr(i, j - i), from);
      if (!out.empty()) out += ' ';
      out += at == std::string::npos ? upperRest.substr(i, j - i) : original.substr(at, j - i);
      if (at != std::string::npos) from = at + (j - i);
    }
    i = j;
  }
  return out;
}

}  // namespace

// A switch is "/" and letters, standing as a token of its own. Paths here are written
// with "/", so any other token that begins with "/" is a file name.
std::size_t SwitchTokenEnd(const std::string& line, std::size_t i) {
  if (line[i] != '/' || (i > 0 && !IsBlank(line[i - 1]))) return 0;
  std::size_t j = i + 1;
  while (j < line.size() && std::isalpha(static_cast<unsigned char>(line[j]))) ++j;
  if (j == i + 1 || (j < line.size() && !IsBlank(line[j]))) return 0;
  return j;
}

std::string TakeNextFileName(std::string& line) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    if (std::size_t end = SwitchTokenEnd(line, i)) {
      i = end;
      continue;
    }
    std::string name;
    if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        name = line.substr(i + 1);
        line.erase(i);
      } else {
        name = line.substr(i + 1, close - i - 1);
        EraseRange(line, i, close + 1);
      }
      return name;
    }
    std::size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) ++j;
    name = line.substr(i, j - i);
    EraseRange(line, i, j);
    return name;
  }
  return {};
}

int TakeSwitch(std::string& line, const std::string& switchText) {
  for (std::size_t at = line.find(switchText); at != std::string::npos; at = line.find(switchText, at + 1)) {
    const std::size_t end = SwitchTokenEnd(line, at);
    if (end != 0 && end - at == switchText.size()) {
      EraseRange(line, at, end);
      return static_cast<int>(at);
    }
  }
  return -1;
}

int TakeLetterSwitch(std::string& line, char letter) { return TakeSwitch(line, std::string("/") + letter); }

StartupCommandLine ParseStartupCommandLine(const std::string& commandLine) {
  StartupCommandLine result;
  // Switches compare in upper case; the file name keeps its case (file systems here
  // have case), so it is taken from the original text at the same place.
  std::string original = commandLine;
  std::string name = TakeNextFileName(original);
  std::string line = Upper(original);
  if (!name.empty() && name[0] == '@') {
    result.probe = TakeSwitch(line, "/PROBE") >= 0;
    result.save = TakeSwitch(line, "/SAVE") >= 0;
    result.printCircuit = TakeSwitch(line, "/PC") >= 0;
    result.printAnalysis = TakeSwitch(line, "/PA") >= 0;
    if (TakeLetterSwitch(line, 'P') >= 0) result.printCircuit = result.printAnalysis = true;
    if (TakeLetterSwitch(line, 'S') >= 0)
      result.batchMode = 2;
    else if (TakeLetterSwitch(line, 'R') >= 0)
      result.batchMode = 1;
    else
      result.batchMode = 8;
    result.batchListPath = name.substr(1);
  } else {
    result.fileName = name;
    // Each switch found overrides the one before, in the order /T, /A, /D.
    if (TakeLetterSwitch(line, 'T') >= 0) result.startupAnalysis = 0;
    if (TakeLetterSwitch(line, 'A') >= 0) result.startupAnalysis = 1;
    if (TakeLetterSwitch(line, 'D') >= 0) result.startupAnalysis = 2;
    // The calculations of the dialogs that the program without windows runs from the
    // text's own statements (.TF, .SENS).
    if (TakeSwitch(line, "/TF") >= 0) result.startupAnalysis = kStartupTransferFunction;
    if (TakeSwitch(line, "/SENS") >= 0) result.startupAnalysis = kStartupSensitivity;
  }
  result.verboseLog = TakeSwitch(line, "/DEBUG") >= 0;
  // Further file names keep their case too: drop the switches' text from the original.
  std::string rest = commandLine;
  TakeNextFileName(rest);
  result.rest = RestWithoutTakenSwitches(rest, line);
  return result;
}

std::vector<CommandToken> SplitCommandTokens(const std::string& line) {
  std::vector<CommandToken> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    CommandToken token;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      token.quoted = true;
      token.text = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? line.size() : close + 1;
    } else {
      std::size_t j = i;
      while (j < line.size() && !IsBlank(line[j])) ++j;
      token.text = line.substr(i, j - i);
      i = j;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool IsSwitchToken(const CommandToken& token) {
  const std::string& t = token.text;
  if (token.quoted || t.size() < 2 || t[0] != '/' || !std::isalpha(static_cast<unsigned char>(t[1]))) return false;
  for (std::size_t i = 2; i < t.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

bool HasUnknownSwitch(const std::string& rest) {
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (SwitchTokenEnd(rest, i)) return true;
  return false;
}

}  // namespace qv
