#pragma once
// The program's command line: file names to open and switches. Tokens are taken out of
// the (upper-cased) command-line text one by one, so what is left at the end is what
// nobody understood.
#include <cstddef>
#include <string>
#include <vector>

namespace qv {

// Removes the first file-name token and returns it (empty when none): a double-quoted
// name may hold blanks (an unclosed quote takes the rest of the line); a switch ("/" and
// letters, a token of its own) is skipped; any other token, paths with "/" included,
// runs to the next blank.
std::string TakeNextFileName(std::string& commandLine);

// The end of the switch token at position i ("/" and letters, a token of its own), or 0
// when no switch starts there.
std::size_t SwitchTokenEnd(const std::string& line, std::size_t i);

// The blank-separated tokens of a line; a token that begins with a double quote runs to
// the next one (quotes removed, an unclosed quote takes the rest). `quoted` says which
// tokens were quoted (a quoted token is never a switch).
struct CommandToken {
  std::string text;
  bool quoted = false;
};
std::vector<CommandToken> SplitCommandTokens(const std::string& line);
// A switch token: "/", a letter, then letters and digits ("/SPICE3").
bool IsSwitchToken(const CommandToken& token);

// Finds the switch as a token of its own, removes it and returns its position, else -1
// (a longer token such as "/PROBES" does not count as "/PROBE").
int TakeSwitch(std::string& commandLine, const std::string& switchText);
int TakeLetterSwitch(std::string& commandLine, char letter);

// Start-up calculations beyond the analysis kinds: /TF the transfer function, /SENS the
// sensitivity of the text's .TF and .SENS statements.
inline constexpr int kStartupTransferFunction = 10;
inline constexpr int kStartupSensitivity = 11;

// What start-up reads from the command line.
struct StartupCommandLine {
  std::string fileName;       // the first file named
  std::string batchListPath;  // the file after a leading "@", without it
  int startupAnalysis = -1;   // /T 0, /A 1, /D 2, /TF 10, /SENS 11; the last one given wins
  bool probe = false, save = false, printCircuit = false, printAnalysis = false;
  int batchMode = 0;          // with a batch list: 2 "/S", 1 "/R", else 8
  bool verboseLog = false;    // /DEBUG
  std::string rest;           // further file names and anything not understood
};

// Parses a command line (given in any case): the first file name, then for a batch list
// its switches, else the analysis switches; /DEBUG. Further file names stay in `rest`.
StartupCommandLine ParseStartupCommandLine(const std::string& commandLine);

// True when the rest still holds a switch nobody took: the command line is invalid.
bool HasUnknownSwitch(const std::string& rest);

}  // namespace qv
