/*
 * Pulls calls that name a file and a curve out of an expression, loads their points and evaluates
 * them at a given X. ExtractImportCalls creates one ImportedCurve per call; ScanImportFile fills
 * its x, re and im, either through ReadUserWaveform or by walking a text file from run header to
 * column heading to data rows; InterpolateImportedCurve reads them. The record carries state
 * between calls: the scan resets segment, which the interpolation moves along with lastX to resume
 * its search. The digital flag must be set before the scan, since it decides how Y text is read.
 */
#include "sweep/imported_curves.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/digital_text.h"
#include "core/text_utils.h"
#include "sweep/user_waveform_file.h"

namespace qv {
namespace {

struct CallName {
  const char* name;
  int kind;
};
// Several spellings may share a kind. The order here does not matter, because ExtractImportCalls
// picks the call that stands earliest in the text.
constexpr CallName kCallNames[] = {{"IMPORT", kImportNumericOutput},
                                   {"WAVEFORMY", kImportWaveformY},
                                   {"WAVEFORMX", kImportWaveformX},
                                   {"CURVEX", kImportWaveformX},
                                   {"CURVEY", kImportWaveformY}};

// Bits 3 to 8. The low three bits stay free for the state's index, so the two can be joined with
// an OR.
constexpr int kImportedStrengthBits = 0x1F8;

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Changes byte for byte and keeps the length, so a position found in the upper-case copy also
// holds in the original text.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Each quote turns into a blank before the trim, so quotes around a name vanish with the blanks
// next to them; text of quotes and blanks alone should end up empty, which the caller rejects.
std::string Unquoted(std::string text) {
  for (char& c : text)
    if (c == '"') c = ' ';
  TrimSpace(text);
  return text;
}

// The blank-separated tokens of a line.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// Cuts "NAME = VALUE" out of the line when NAME stands as a token and VALUE is one of the
// values followed by a blank or the end.
bool CutAssignment(std::string& line, const std::string& name, const std::vector<std::string>& values) {
  for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
    // The name must start a token: looking for "R1" in "XR1=5 R1=10" skips the first hit and goes
    // on to the second.
    if (at > 0 && !std::isspace(static_cast<unsigned char>(line[at - 1]))) continue;
    std::size_t p = at + name.size();
    while (p < line.size() && line[p] == ' ') ++p;
    if (p >= line.size() || line[p] != '=') continue;
    ++p;
    while (p < line.size() && line[p] == ' ') ++p;
    for (const std::string& value : values) {
      if (line.compare(p, value.size(), value) != 0) continue;
      const std::size_t end = p + value.size();
      // Without this test the value "1" would match the start of "10K".
      if (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) continue;
      // Only the assignment goes; the blanks around it stay, so the neighbouring assignments
      // remain separate tokens for the next cut.
      line.erase(at, end - at);
      return true;
    }
  }
  return false;
}

// Whether a header line (its temperature cut out) belongs to the branch; what it says
// beyond the key goes to `extra`.
bool MatchRunHeader(std::string line, const ImportBranchKey& key, std::string& extra) {
  extra.clear();
  TrimSpace(line);
  // A line that starts with "*" once the temperature is gone is accepted without looking at the
  // key, and leaves nothing in extra.
  if (!line.empty() && line[0] == '*') return true;
  if (!key.secondName.empty() && !CutAssignment(line, key.secondName, key.secondValues)) return false;
  if (!key.stepped.empty()) {
    for (const ImportBranchKey::Stepped& entry : key.stepped) {
      bool cut = false;
      // Stops cutting at the first name that fits, so one stepped entry removes at most one
      // assignment.
      for (const std::string& name : entry.names) cut = cut || CutAssignment(line, name, entry.values);
      if (!cut) return false;
    }
  } else if (key.monteCarloCase >= 2) {
    if (!CutAssignment(line, "CASE", {std::to_string(key.monteCarloCase)})) return false;
  } else {
    // The result is ignored on purpose: "CASE=1" is optional here, and cutting it keeps it from
    // being left over as extra text.
    CutAssignment(line, "CASE", {"1"});
  }
  TrimSpace(line);
  extra = line;
  return true;
}

// The temperature of a header line, cut out of it; false when the line gives none.
bool CutTemperature(std::string& line, double& temperature) {
  // The longer word has to come first. "TEMP" also matches the start of "TEMPERATURE", and the
  // letters after it would then fail the test for "=".
  for (const char* word : {"TEMPERATURE", "TEMP"}) {
    const std::size_t at = line.find(word);
    if (at == std::string::npos) continue;
    std::size_t p = at + std::char_traits<char>::length(word);
    while (p < line.size() && line[p] == ' ') ++p;
    if (p >= line.size() || line[p] != '=') return false;
    ++p;
    std::size_t end = p;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    MessageId error = kMsgOk;
    temperature = EvaluateNumberText(line.substr(p, end - p).c_str(), &error);
    if (error) return false;
    line.erase(at, end - at);
    return true;
  }
  return false;
}

// The tolerance is 0.5% of b, but at least 0.005 degrees. For b = 27 it is 0.135, so 27.1 matches
// and 27.2 does not.
bool SameTemperature(double a, double b) { return std::fabs(a - b) <= 0.005 * std::max(1.0, std::fabs(b)); }

// The blank-separated tokens of a line with the column each ends at (one past).
std::vector<std::pair<std::string, std::size_t>> TokensWithEnds(const std::string& line) {
  std::vector<std::pair<std::string, std::size_t>> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) tokens.emplace_back(line.substr(start, i - start), i);
  }
  return tokens;
}

// The factor of a units text in parentheses, read as the program writes it: a scale
// letter with its case ("m" milli, "u" micro, "K", "MEG"); an "M" alone is mega, as files
// of other programs write it.
double UnitFactor(std::string text) {
  if (text == "M") return 1e6;
  double factor = 1.0;
  if (text.empty() || !ParseScaleSuffix(&factor, text.c_str())) return 1.0;
  return factor;
}

// A digital column's state: its first character's index among the state characters (0
// for any other character) with every strength bit.
double DigitalStateOfText(const std::string& token) {
  // A lookup result below zero is raised to 0. Index 3 gives 3 | 0x1F8 = 507.
  const int index = token.empty() ? 0 : std::max(0, DigitalStateIndex(token[0]));
  return static_cast<double>(index | kImportedStrengthBits);
}

// A sign alone is enough, so a ruler of dashes would pass too; the scan therefore tests for "--"
// before it calls this.
bool StartsNumber(const std::string& line) {
  return !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-' || line[0] == '+' ||
                           line[0] == '.');
}

}  // namespace

// On a broken call this returns true with error set and leaves text as it was, while curves may
// already hold the calls before it. Callers must check error before using either. For example,
// "2*IMPORT(A.OUT,V(1))+1" becomes "2*IMPORT+1" with the path "A.OUT" and the curve "V(1)".
bool ExtractImportCalls(std::string& text, std::vector<ImportedCurve>& curves, MessageId& error) {
  curves.clear();
  error = kMsgOk;
  const std::string upper = Upper(text);
  std::string out;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t best = std::string::npos;
    const CallName* call = nullptr;
    for (const CallName& c : kCallNames) {
      for (std::size_t at = upper.find(c.name, p); at != std::string::npos; at = upper.find(c.name, at + 1)) {
        const std::size_t after = at + std::char_traits<char>::length(c.name);
        if ((at > 0 && IsNameChar(upper[at - 1])) || (after < upper.size() && IsNameChar(upper[after]))) continue;
        // npos is the largest value, so the first hit of any name wins and later names replace it
        // only when they stand further left.
        if (at < best) best = at, call = &c;
        break;
      }
    }
    if (!call) break;
    const std::size_t nameEnd = best + std::char_traits<char>::length(call->name);
    std::size_t open = nameEnd;
    while (open < text.size() && text[open] == ' ') ++open;
    if (open >= text.size() || text[open] != '(') {
      error = kMsgImportSyntax;
      return true;
    }
    // Finds the parenthesis that closes the call. Depth counting lets the curve be "V(1)", and
    // parentheses inside quotes are not counted.
    int depth = 0;
    bool quoted = false;
    std::size_t close = std::string::npos;
    for (std::size_t i = open; i < text.size(); ++i) {
      if (text[i] == '"') quoted = !quoted;
      if (quoted) continue;
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    const std::string arguments = close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
    // Only the first comma separates the arguments, so a curve such as "V(1,2)" keeps its own
    // comma.
    const std::size_t comma = arguments.find(',');
    if (close == std::string::npos || comma == std::string::npos) {
      error = kMsgImportSyntax;
      return true;
    }
    ImportedCurve curve;
    curve.kind = call->kind;
    curve.path = Unquoted(arguments.substr(0, comma));
    // The curve is raised to upper case to compare with the raised heading tokens; the path keeps
    // its case.
    curve.curve = Upper(Unquoted(arguments.substr(comma + 1)));
    if (curve.path.empty() || curve.curve.empty()) {
      error = kMsgImportSyntax;
      return true;
    }
    curves.push_back(std::move(curve));
    // Copies everything up to the end of the name; moving p past the closing parenthesis is what
    // drops the arguments.
    out += text.substr(p, nameEnd - p);
    p = close + 1;
  }
  if (curves.empty()) return false;
  out += text.substr(std::min(p, text.size()));
  text = out;
  return true;
}

MessageId ScanImportFile(const std::string& rawPath, ImportedCurve& curve, const std::vector<std::string>& xNames,
                         const ImportBranchKey& key, std::string& detail) {
  curve.x.clear();
  curve.re.clear();
  curve.im.clear();
  curve.segment = 0;
  curve.increasing = true;
  if (curve.kind != kImportNumericOutput) {
    UserWaveform waveform;
    const UserWaveformColumn column = curve.kind == kImportWaveformX ? UserWaveformColumn::CurveX : UserWaveformColumn::CurveY;
    // The names come longest first, so the last one is the shortest; "T" stands in when there are
    // none.
    const MessageId r = ReadUserWaveform(rawPath, curve.curve, xNames.empty() ? "T" : xNames.back(), column, waveform);
    detail = UserWaveformPath(rawPath);
    curve.x = std::move(waveform.x);
    curve.re = std::move(waveform.re);
    curve.im = std::move(waveform.im);
    curve.increasing = waveform.ascending;
    return r;
  }
  const std::string path = ResolveCaseOfPath(rawPath);
  std::ifstream in(path, std::ios::binary);
  detail = path;
  if (!in) return kMsgImportOpen;
  // Two steps guard the data: a run header that fits the key sets headerMatched, and only then can
  // a column heading set inTable.
  bool headerMatched = false, inTable = false;
  int xColumn = -1, yColumn = -1;
  std::size_t xEnd = 0, yEnd = 0, xStart = 0, yStart = 0;  // the columns' spans in the heading
  double xScale = 1.0, yScale = 1.0;
  std::string extraSeen;
  for (std::string line; std::getline(in, line);) {
    // The untouched line is kept because unit letters depend on case and column positions must be
    // those of the file, before leading blanks are removed.
    const std::string original = line;
    line = Upper(line);
    const std::size_t first = line.find_first_not_of(" \t\r");
    line = first == std::string::npos ? std::string() : line.substr(first);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (inTable) {
      if (line.rfind("--", 0) == 0) continue;
      if (line[0] == '(' && curve.x.empty()) {
        // A units line: the parenthesised text under a column scales it.
        for (std::size_t open = original.find('('); open != std::string::npos; open = original.find('(', open + 1)) {
          const std::size_t close = original.find(')', open);
          if (close == std::string::npos) break;
          const double factor = UnitFactor(original.substr(open + 1, close - open - 1));
          // The closing parenthesis decides the column. With the heading "  T  V(1)" the spans are
          // 0 to 3 and 3 to 9, so in "(u)   (m)" the closings at 2 and 8 scale X and Y.
          if (close >= xStart && close < xEnd) xScale = factor;
          if (close >= yStart && close < yEnd) yScale = factor;
        }
        continue;
      }
      if (!StartsNumber(line)) {
        // Before the first row, other lines are skipped; after it, the first non-numeric line ends
        // the table, so later tables in the file are not read.
        if (!curve.x.empty()) break;
        continue;
      }
      const std::vector<std::string> tokens = Tokens(line);
      // Heading positions index the row's tokens, so a row with too few is an error. The points
      // read so far are dropped and detail names the column that is lacking.
      if (static_cast<int>(tokens.size()) <= std::max(xColumn, yColumn)) {
        curve.x.clear();
        detail = static_cast<int>(tokens.size()) <= xColumn ? xNames.front() : curve.curve;
        return kMsgImportMissingData;
      }
      const double x = xScale * EvaluateNumberTextOrZero(tokens[static_cast<std::size_t>(xColumn)].c_str());
      const std::string& yToken = tokens[static_cast<std::size_t>(yColumn)];
      const double y = curve.digital ? DigitalStateOfText(yToken)
                                     : yScale * EvaluateNumberTextOrZero(yToken.c_str());
      // Equal X values keep the flag, so a vertical jump still counts as increasing.
      if (!curve.x.empty() && x < curve.x.back()) curve.increasing = false;
      if (curve.digital && !curve.x.empty() && x == curve.x.back()) {
        curve.re.back() = y;  // a later state at the same time replaces the earlier
        continue;
      }
      curve.x.push_back(x);
      curve.re.push_back(y);
      // Keeps im as long as re, since the interpolation reads both at the same index.
      curve.im.push_back(0.0);
      continue;
    }
    std::string header = line;
    double temperature = 0.0;
    if (CutTemperature(header, temperature)) {
      if (!SameTemperature(temperature, key.temperature)) {
        // Another run starts here, so column headings are ignored until a header fits again.
        headerMatched = false;
        continue;
      }
      std::string extra;
      headerMatched = MatchRunHeader(header, key, extra);
      // The header fits the key but says more than it, so the scan stops with a message instead of
      // taking that table.
      if (headerMatched && !extra.empty()) {
        detail = key.label + "\n" + curve.curve + "\n" + path + "\n" + extra;
        return kMsgImportNoTable;
      }
      continue;
    }
    if (!headerMatched) continue;
    // The column header: the curve and an X name as tokens of their own. A column spans
    // from the end of the one before it to its own end (headings are right-aligned).
    const auto tokens = TokensWithEnds(original.substr(0, original.find_last_not_of(" \r") + 1));
    int xc = -1, yc = -1;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
      const std::string token = Upper(tokens[static_cast<std::size_t>(i)].first);
      // The curve is tested before the X names, so a token that is both counts as the curve. For X
      // the first matching token is kept, for the curve the last.
      if (token == curve.curve) yc = i;
      else if (xc < 0 && std::find(xNames.begin(), xNames.end(), token) != xNames.end()) xc = i;
    }
    if (xc >= 0 && yc >= 0) {
      auto span = [&](int i, std::size_t& start, std::size_t& end) {
        start = i == 0 ? 0 : tokens[static_cast<std::size_t>(i) - 1].second;
        end = tokens[static_cast<std::size_t>(i)].second;
      };
      span(xc, xStart, xEnd);
      span(yc, yStart, yEnd);
      xColumn = xc;
      yColumn = yc;
      xScale = yScale = 1.0;
      inTable = true;
    }
  }
  if (curve.x.empty()) {
    detail = (headerMatched || inTable ? curve.curve + "\n" + (xNames.empty() ? "" : xNames.front()) + "\n" + path
                                       : key.label + "\n" + curve.curve + "\n" + path);
    return inTable || headerMatched ? kMsgImportNoColumn : kMsgImportNoTable;
  }
  return kMsgOk;
}

void InterpolateImportedCurve(ImportedCurve& c, double x, double value[2]) {
  value[0] = value[1] = 0.0;
  const int n = static_cast<int>(c.x.size());
  if (n == 0) return;
  // X has turned back against the curve's direction, so the remembered segment may lie past it and
  // the search starts over.
  if (c.increasing ? x < c.lastX : x > c.lastX) c.segment = 0;
  c.lastX = x;
  auto take = [&](int i) {
    value[0] = c.re[static_cast<std::size_t>(i)];
    value[1] = c.im[static_cast<std::size_t>(i)];
  };
  // The end is tested first, so when several last points share one X, the final one gives the
  // value.
  if (c.increasing && x >= c.x.back()) return take(n - 1);
  if (c.increasing && x <= c.x.front()) return take(0);
  if (n == 1) return take(0);
  if (c.digital) {
    // A step curve: the state of the last point at or before x.
    int j = std::max(c.segment - 1, 0);
    while (j + 1 < n && c.x[static_cast<std::size_t>(j) + 1] <= x) ++j;
    // With points at 0, 10 and 20, x = 12 stops at index 1, whose state holds until 20.
    c.segment = j;
    return take(j);
  }
  // Starts one segment before the remembered one, so steady progress in X costs few comparisons
  // and a curve that doubles back is followed from where the last call left it.
  int j = std::max(c.segment - 1, 0);
  for (; j < n - 1; ++j) {
    const double a = c.x[static_cast<std::size_t>(j)], b = c.x[static_cast<std::size_t>(j) + 1];
    // Ordering the two ends first lets a segment with falling X match as well.
    if ((x >= std::min(a, b) && x <= std::max(a, b))) break;
  }
  if (j >= n - 1) return take(n - 1);
  c.segment = j;
  const double a = c.x[static_cast<std::size_t>(j)], b = c.x[static_cast<std::size_t>(j) + 1];
  // A vertical segment would divide by zero, so its first point is taken. Otherwise, from X 1 to 3
  // with values 10 to 20, x = 1.5 gives f = 0.25 and the value 12.5.
  const double f = b == a ? 0.0 : (x - a) / (b - a);
  value[0] = c.re[static_cast<std::size_t>(j)] + f * (c.re[static_cast<std::size_t>(j) + 1] - c.re[static_cast<std::size_t>(j)]);
  value[1] = c.im[static_cast<std::size_t>(j)] + f * (c.im[static_cast<std::size_t>(j) + 1] - c.im[static_cast<std::size_t>(j)]);
}

}  // namespace qv
