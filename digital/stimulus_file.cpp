// File stimuli: the signal names of the header become the entry's format (one digit per
// name or group), every data line one item of an absolute or relative time.
#include <algorithm>
#include <cctype>

#include "core/keyed_file.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "digital/stimulus.h"

namespace qv {
namespace {

// Turns a stimulus file into a new entry of the shared stimulus table. ReadStimulusFile appends
// the entry, then feeds prepared lines to a Reader: those before the first empty line go to
// HeaderLine, which collects names and format digits, and those after it go to DataLine, which
// appends items. EndHeader runs between the two phases, because mapping pins to columns needs the
// full list of names. Errors are reported where they are found, and kMsgAlreadyReported is passed
// up so that the loop stops without a second message.
constexpr MessageId kMsgExpectingAfter = 11901;     // "%EExpecting '%s' to follow '%s'."
constexpr MessageId kMsgMissingName = 13252;        // "%EMissing %s signal name."
constexpr MessageId kMsgTimescaleAlone = 13253;     // "%ETIMESCALE must appear on separate line."
constexpr MessageId kMsgValueCount = 13254;         // "%ENumber of signal names not equal to ..."
constexpr MessageId kMsgNodeNotInFile = 13255;      // "%ENode %s not found in STIM file %s."
constexpr MessageId kMsgTooManySignals = 13256;     // "%EToo many signals in header, exceeded %d max."
constexpr MessageId kMsgTimescaleEquals = 13257;    // "%EExpecting '=' to follow 'TIMESCALE'."
constexpr MessageId kMsgNoData = 13258;             // "Either the required blank line ..."
constexpr int kMaxSignals = 256;
constexpr std::size_t kMaxLine = 500;

bool Separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// A line as the reader sees it: upper case, cut at the first ';' or '*', trimmed.
std::string PrepareLine(std::string line) {
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // With neither mark present both finds give npos, so min and substr keep the whole line. A line
  // holding only a comment comes back empty and counts as a blank one.
  line = line.substr(0, std::min(line.find(';'), line.find('*')));
  const std::size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

// The next header token: "(", ")" or "=" alone, or a run up to a separator or one of them.
bool NextToken(const std::string& line, std::size_t& at, std::string& token) {
  while (at < line.size() && Separator(line[at])) ++at;
  if (at >= line.size()) return false;
  const char c = line[at];
  if (c == '(' || c == ')' || c == '=') {
    token.assign(1, c);
    ++at;
    return true;
  }
  const std::size_t start = at;
  while (at < line.size() && !Separator(line[at]) && line[at] != '(' && line[at] != ')' && line[at] != '=') ++at;
  token = line.substr(start, at - start);
  return true;
}

struct Reader {
  const void* part;
  StimulusEntry& entry;
  // The index of a name is its column in the expanded value text, so order and duplicates are
  // kept.
  std::vector<std::string> names;
  double timeScale = 1;

  MessageId Fail(MessageId id) {
    ReportMessage("NE", part, id);
    return kMsgAlreadyReported;
  }
  MessageId Fail(MessageId id, const char* a, const char* b = nullptr) {
    if (b) ReportMessage("NE", part, id, a, b);
    else ReportMessage("NE", part, id, a);
    return kMsgAlreadyReported;
  }

  // The limit is checked before adding, so 256 names fit and the 257th is refused.
  MessageId AddName(const std::string& name) {
    if (static_cast<int>(names.size()) >= kMaxSignals) {
      ReportMessage("NE", part, kMsgTooManySignals, kMaxSignals);
      return kMsgAlreadyReported;
    }
    names.push_back(name);
    return 0;
  }

  MessageId HeaderLine(const std::string& line) {
    std::size_t at = 0;
    std::string token;
    if (!NextToken(line, at, token)) return 0;
    if (token == "TIMESCALE") {
      while (at < line.size() && Separator(line[at])) ++at;
      if (at >= line.size() || line[at] != '=') return Fail(kMsgTimescaleEquals);
      ++at;
      std::string number;
      if (!NextToken(line, at, number)) number.clear();
      MessageId error = 0;
      const double value = EvaluateNumberText(number.c_str(), &error);
      if (error) return Fail(error, number.c_str());
      timeScale = value;
      if (NextToken(line, at, token)) return Fail(kMsgTimescaleAlone);
      return 0;
    }
    // The first token was read above, so the loop body runs before the next read. The line "CLK
    // HEX(A B C D)" gives the names CLK, A, B, C, D and the format "14": five columns written with
    // two digits.
    do {
      if (token == "HEX" || token == "OCT") {
        const int count = token == "HEX" ? 4 : 3;
        const std::string group = token;
        if (!NextToken(line, at, token) || token != "(") return Fail(kMsgExpectingAfter, "(", group.c_str());
        for (int i = 0; i < count; ++i) {
          if (!NextToken(line, at, token) || token == ")" || token == "(" || token == "=")
            return Fail(kMsgMissingName, group.c_str());
          if (MessageId r = AddName(token)) return r;
        }
        const std::string last = token;
        if (!NextToken(line, at, token) || token != ")") return Fail(kMsgExpectingAfter, ")", last.c_str());
        // One digit covers the whole group. It is the number of names in the group, which keeps
        // the sum of the digits equal to names.size().
        entry.formatText += count == 4 ? '4' : '3';
      } else {
        if (MessageId r = AddName(token)) return r;
        entry.formatText += '1';
      }
    } while (NextToken(line, at, token));
    return 0;
  }

  // Pins are matched by exact text and header names are upper case, so pinSignals must be upper
  // case too. The first of two equal names wins, and header names that no pin uses are allowed.
  MessageId EndHeader(const std::vector<std::string>& pinSignals) {
    entry.width = static_cast<int>(names.size());
    for (const std::string& signal : pinSignals) {
      const auto found = std::find(names.begin(), names.end(), signal);
      if (found == names.end()) return Fail(kMsgNodeNotInFile, signal.c_str(), entry.fileName.c_str());
      entry.pinColumn.push_back(static_cast<int>(found - names.begin()));
    }
    return 0;
  }

  // Splits at the first separator into time and value, then joins the pieces of the value, so "1
  // F" and "1F" are the same. With a timeScale of 1e-8 a time of 5 becomes 5e-8 seconds.
  MessageId DataLine(const std::string& line) {
    std::size_t at = 0;
    while (at < line.size() && !Separator(line[at])) ++at;
    const std::string time = line.substr(0, at);
    std::string value;
    for (; at < line.size(); ++at)
      if (!Separator(line[at])) value += line[at];
    StimulusItem item;
    const bool relative = time[0] == '+';
    item.flags = relative ? kStimRelative : kStimAbsolute;
    MessageId error = 0;
    const std::string number = relative ? time.substr(1) : time;
    const double seconds = EvaluateNumberText(number.c_str(), &error);
    if (error) return Fail(error, number.c_str());
    item.time = seconds * timeScale;
    // The length is compared in digits, not in bits, and before StoreStimValue, so a wrong count
    // gets its own message instead of the one for an invalid value.
    if (value.size() != entry.formatText.size()) return Fail(kMsgValueCount, value.c_str());
    if (MessageId r = StoreStimValue(part, entry, item, value)) return r;
    entry.items.push_back(std::move(item));
    return 0;
  }
};

}  // namespace

MessageId ReadStimulusFile(const void* part, int primitive, const std::string& path,
                           const std::vector<std::string>& pinSignals) {
  StimulusTable& table = Stimuli();
  // The entry is in the table before the file is opened and stays there after a failure.
  table.entries.emplace_back();
  StimulusEntry& entry = table.entries.back();
  entry.primitive = primitive;
  entry.part = part;
  entry.fileName = path;
  KeyedFile file;
  if (MessageId r = file.OpenReadPreferDocument(path, 0, 0, -999, -1)) {
    ReportMessage("NE", part, r, path.c_str());
    return kMsgAlreadyReported;
  }
  Reader reader{part, entry, {}, 1};
  bool header = true;
  MessageId result = 0;
  std::string raw;
  while (!result && file.ReadLongLine(raw) == 0) {
    const std::string line = PrepareLine(raw);
    if (header) {
      if (line.empty()) {
        header = false;
        result = reader.EndHeader(pinSignals);
      } else {
        result = reader.HeaderLine(line);
      }
    } else if (!line.empty()) {
      result = reader.DataLine(line);
    }
  }
  const MessageId closed = file.Close();
  // A file that ends before a blank line closes the header never reaches DataLine, so it ends up
  // here too.
  if (!result && entry.items.empty()) {
    ReportMessage("NE", part, kMsgNoData);
    result = kMsgAlreadyReported;
  }
  // A close error is reported only if nothing failed earlier, so a read gives one message at most.
  if (!result && closed) {
    ReportMessage("NE", part, closed, path.c_str());
    result = kMsgAlreadyReported;
  }
  return result;
}

}  // namespace qv
