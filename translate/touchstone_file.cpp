/*
 * Reads Touchstone text into points of hertz and complex matrices, and formats such points back as
 * text. The reader strips each line of its comment, lets option lines set the unit, kind, format
 * and resistance in the shared data record, and then decodes the table with those settings, so
 * options count only before the first data line. The port count must be in the record beforehand,
 * because it decides how many numbers make a point. A leading [Version] line hands the stream to
 * the version 2 reader. The writer uses the same units and the same two-port element order as the
 * reader.
 */
#include "translate/touchstone_file.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/report_message.h"
#include "translate/touchstone_text.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// `name` is compared with upper-cased option text, `written` is the spelling put out, and `factor`
// turns a frequency in this unit into hertz.
struct Unit {
  const char* name;
  const char* written;
  double factor;
};
// Tried in this order, each as the start of the remaining option text.
constexpr Unit kUnits[] = {{"HZ", "Hz", 1}, {"KHZ", "KHz", 1e3}, {"MHZ", "MHz", 1e6},
                           {"GHZ", "GHz", 1e9}, {"THZ", "THz", 1e12}};

// The carriage return counts as blank, so lines ending in CR LF lose it in Significant().
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

namespace touchstone {

// The pointer belongs to data.path and lasts only as long as that string is unchanged.
const char* FileNameOf(const TouchstoneData& data) { return data.path.empty() ? "(text)" : data.path.c_str(); }

// The text goes through "%s", so a percent sign in a path or token is not taken as a format.
// Returning the code lets callers write `return Fail(...)`.
MessageId Fail(const TouchstoneData& data, const std::string& text) {
  ReportMessage("NsF", data.part, 'E', "%s", text.c_str());
  return kMsgAlreadyReported;
}

std::string AtLine(const TouchstoneData& data, int line) {
  return "\nFile " + std::string(FileNameOf(data)) + ", line " + std::to_string(line) + ".";
}

// The result is a view into the caller's line and must not outlive it. "1 2 ! note" gives "1 2",
// and a line that is all comment gives an empty view.
std::string_view Significant(std::string_view line) {
  const std::size_t bang = line.find('!');
  if (bang != std::string_view::npos) line = line.substr(0, bang);
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = line.size();
  while (end > start && IsBlank(line[end - 1])) --end;
  return line.substr(start, end - start);
}

// A sign does not start a point, as a frequency cannot be negative. Continuation lines are not
// tested here, so they may begin with a minus.
bool IsDataLine(std::string_view text) {
  if (text.empty()) return false;
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return digit(text[0]) || (text[0] == '.' && text.size() > 1 && digit(text[1]));
}

// The words are copies, so they stay valid when the reader loads the next line into the same
// buffer.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// The number must reach the end of the token: "1.5x" is refused, and so is "1e999", which
// overflows to infinity. `value` is overwritten even on failure.
bool ReadNumber(const std::string& token, double& value) {
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end != token.c_str() && *end == '\0' && std::isfinite(value);
}

// Angles are in degrees. In DB format the pair -20, 90 has magnitude 10^(-20/20) = 0.1 and becomes
// about 0 + 0.1i.
ComplexNumber Decode(double first, double second, int format) {
  if (format == kTouchstoneRi) return {first, second};
  const double magnitude = format == kTouchstoneDb ? std::pow(10.0, first / 20.0) : first;
  const double angle = second * kPi / 180.0;
  return {magnitude * std::cos(angle), magnitude * std::sin(angle)};
}

MessageId PointFrequency(const TouchstoneData& data, const std::string& token, int line, double& hertz) {
  double frequency = 0;
  if (!ReadNumber(token, frequency) || frequency < 0)
    return Fail(data, "'" + token + "' is not a frequency." + AtLine(data, line));
  hertz = frequency * data.unitFactor;
  // A finite token can still overflow once scaled: 1e300 in GHz would be 1e309 hertz.
  if (!std::isfinite(hertz))
    return Fail(data, "The frequency '" + token + "' is beyond the range of numbers in this unit." + AtLine(data, line));
  if (hertz == 0.0) hertz = 1e-9;
  return kMsgOk;
}

MessageId CheckKindForPorts(const TouchstoneData& data, int line) {
  if (data.portCount > 2 && std::string_view("AGHT").find(data.kind) != std::string_view::npos)
    return Fail(data, "Parameter type can't be A or G or H or T while number of ports is greater then 2." +
                          AtLine(data, line));
  return kMsgOk;
}

}  // namespace touchstone

using namespace touchstone;

namespace {

}  // namespace

// Skips the extension's first character and reads the digits after it, so "net.s12p" gives 12. A
// dot before the last slash belongs to a directory and gives 0.
int TouchstonePortCount(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return 0;
  std::string_view ext = path.substr(dot + 1);
  if (ext.size() < 2) return 0;
  int n = 0;
  std::size_t i = 1;
  for (; i < ext.size() && std::isdigit(static_cast<unsigned char>(ext[i])); ++i) {
    n = n * 10 + (ext[i] - '0');
    // Stopping here keeps the next multiplication by ten within an int.
    if (n > 100000) return 0;
  }
  return i > 1 ? n : 0;
}

// Items are stored as they are read: those left out keep the record's value, and those before an
// illegal item stay changed after a failure.
MessageId ParseTouchstoneOptions(std::string_view line, TouchstoneData& data, int lineNumber) {
  std::string text(line.substr(line.empty() || line[0] != '#' ? 0 : 1));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto illegal = [&] {
    return Fail(data, "Illegal Format " + std::string(line) +
                          "\nFormat: # [HX/KHZ/MHZ/GHZ/THZ] [S/Y/Z/G/H/A/T] [MA/DB/RI] [R n]." +
                          (lineNumber > 0 ? AtLine(data, lineNumber) : std::string()));
  };
  std::size_t i = 0;
  // An item must be followed by a blank or the end of the line, so "MHZX" is illegal and not MHZ
  // with a rest.
  const auto endsItem = [&](std::size_t at) { return at >= text.size() || IsBlank(text[at]); };
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) return kMsgOk;
    std::string_view rest(text.c_str() + i, text.size() - i);
    bool found = false;
    for (const Unit& u : kUnits) {
      const std::size_t n = std::char_traits<char>::length(u.name);
      if (rest.substr(0, n) == u.name) {
        if (!endsItem(i + n)) return illegal();
        data.unitFactor = u.factor;
        i += n;
        found = true;
        break;
      }
    }
    if (found) continue;
    // The units were tried first, and a kind must stand alone, so "HZ" is the unit and "H" the
    // kind.
    if (std::string_view("SYZHGAT").find(rest[0]) != std::string_view::npos && endsItem(i + 1)) {
      data.kind = rest[0];
      ++i;
      continue;
    }
    const std::string_view two = rest.substr(0, 2);
    if (two == "MA" || two == "RI" || two == "DB") {
      if (!endsItem(i + 2)) return illegal();
      data.format = two == "MA" ? kTouchstoneMa : two == "DB" ? kTouchstoneDb : kTouchstoneRi;
      i += 2;
      continue;
    }
    // RI was matched above, so an R here can only begin the resistance. The blanks are optional:
    // "R50" and "R 50" read alike.
    if (rest[0] == 'R') {
      std::size_t j = i + 1;
      while (j < text.size() && IsBlank(text[j])) ++j;
      const std::size_t start = j;
      while (j < text.size() && j - start < 99 && std::string_view("0123456789+-.EeDd").find(text[j]) != std::string_view::npos) ++j;
      double r = 0;
      if (j == start || !endsItem(j) || !ReadNumber(text.substr(start, j - start), r)) return illegal();
      // The conversions divide by it: zero, a negative or a vanishing resistance has no
      // meaning as a reference.
      if (!(r >= 1e-100))
        return Fail(data, "The reference resistance " + text.substr(start, j - start) + " in " + std::string(line) +
                              " must be greater than 0." + (lineNumber > 0 ? AtLine(data, lineNumber) : std::string()));
      data.referenceResistance = r;
      i = j;
      continue;
    }
    return illegal();
  }
}

namespace {

// Nine characters is the length of "[VERSION]", so "[Version] 2.0" matches whatever follows the
// bracket.
bool IsVersionKeyword(std::string_view text) {
  std::string word(text.substr(0, std::min<std::size_t>(text.size(), 9)));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "[VERSION]";
}

}  // namespace

// Needs data.portCount and, for messages, data.path set by the caller. After a failure `points`
// may hold the points read so far, while data.pointCount is still 0.
MessageId ReadTouchstoneText(std::istream& in, TouchstoneData& data, std::vector<TouchstonePoint>& points,
                             std::string* optionLine) {
  // These defaults hold for a file without an option line, and they clear what an earlier read
  // left in the record.
  data.unitFactor = 1e9;
  data.referenceResistance = 50;
  data.kind = 'S';
  data.format = kTouchstoneMa;
  data.pointCount = 0;
  points.clear();
  // A version 1 file takes its port count from its name; a version 2 file says it.
  const int n = data.portCount;
  const std::size_t pairs = n > 0 ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 0;
  // Bounds the memory of one point: 1000 ports give exactly 1000000 pairs and pass, 1001 do not.
  if (pairs > 1000000) return Fail(data, "Too many ports in " + std::string(FileNameOf(data)) + ".");
  // Each matrix element takes two numbers, so a 2-port needs 8 and a 3-port 18.
  const std::size_t needed = 2 * pairs;

  std::string raw;
  int lineNumber = 0;
  bool tableStarted = false, optionSeen = false;
  while (std::getline(in, raw)) {
    ++lineNumber;
    const std::string_view text = Significant(raw);
    if (text.empty()) continue;
    if (text[0] == '[') {
      // Keywords belong to version 2 files, which begin with [Version]: read by their
      // own grammar (the two-port order, the matrix format and the counts they give).
      if (!optionSeen && !tableStarted && IsVersionKeyword(text))
        return ReadVersion2Text(in, data, points, optionLine, text, lineNumber);
      return Fail(data, "The keyword " + std::string(text.substr(0, text.find(']') + 1)) +
                            " belongs to a version 2 file, which begins with [Version]." + AtLine(data, lineNumber));
    }
    // Once the table has started, a "#" line is no longer an option line; it falls through to the
    // test below and ends the table.
    if (!tableStarted && text[0] == '#') {
      // Only the first option line is handed back, though later ones before the table are still
      // applied.
      if (optionLine && !optionSeen) *optionLine = std::string(text);
      optionSeen = true;
      if (ParseTouchstoneOptions(text, data, lineNumber)) return kMsgAlreadyReported;
      if (CheckKindForPorts(data, lineNumber)) return kMsgAlreadyReported;
      continue;
    }
    if (!IsDataLine(text)) {
      // Other words are skipped ahead of the table but end it once it has begun.
      if (tableStarted) break;
      continue;
    }
    // Refused only here, because a version 2 file has left this loop by now and needs no count
    // from its name.
    if (n <= 0) return Fail(data, "The file name " + std::string(FileNameOf(data)) + " names no port count.");
    tableStarted = true;
    // Kept apart because reading continuation lines moves lineNumber on, and messages should name
    // the line where the point began.
    const int pointLine = lineNumber;
    std::vector<std::string> tokens = Tokens(text);
    double frequency = 0;
    if (PointFrequency(data, tokens[0], lineNumber, frequency)) return kMsgAlreadyReported;
    tokens.erase(tokens.begin());
    // An equal frequency counts as decreasing too, so the stored frequencies strictly increase.
    const bool decreasing = !points.empty() && frequency <= points.back().frequency;
    // A 2-port's noise parameters follow its network data, starting again at a lower
    // frequency with five numbers a line: they end the table without a word.
    if (decreasing && n == 2 && tokens.size() == 4) break;
    // A 2-port point must fit on one line; other port counts gather lines until the point is full.
    if (n != 2) {
      // The values of one frequency continue on the following lines.
      while (tokens.size() < needed && std::getline(in, raw)) {
        ++lineNumber;
        const std::string_view more = Significant(raw);
        if (more.empty()) continue;
        if (more[0] == '#')
          return Fail(data, "An option line stands inside the values of a frequency." + AtLine(data, lineNumber));
        for (std::string& t : Tokens(more)) tokens.push_back(std::move(t));
      }
    }
    // Too many numbers are refused as well: a 3-port whose lines add 6, 6 and 8 values has 20
    // where 18 are needed.
    if (tokens.size() != needed) {
      return Fail(data, "The values of the frequency on line " + std::to_string(pointLine) + " are " +
                            std::to_string(tokens.size()) + " numbers where a " + std::to_string(n) +
                            "-port needs " + std::to_string(needed) + "." + AtLine(data, lineNumber));
    }
    // Comes after the count check, so a broken point is an error while a complete one out of order
    // only ends the table with a warning. The earlier points are kept and the read succeeds.
    if (decreasing) {
      ReportMessage("NsF", data.part, 'W', "%s",
                    ("The frequency does not increase: the table ends before it." + AtLine(data, pointLine)).c_str());
      break;
    }
    TouchstonePoint point;
    point.frequency = frequency;
    point.matrix.resize(pairs);
    for (std::size_t k = 0; k < pairs; ++k) {
      double a = 0, b = 0;
      if (!ReadNumber(tokens[2 * k], a) || !ReadNumber(tokens[2 * k + 1], b)) {
        const std::string& bad = ReadNumber(tokens[2 * k], a) ? tokens[2 * k + 1] : tokens[2 * k];
        return Fail(data, "'" + bad + "' is not a number." + AtLine(data, lineNumber));
      }
      // A 2-port line holds 11, 21, 12, 22.
      std::size_t at = k;
      // The file runs down the columns and the matrix is stored by rows: k = 0, 1, 2, 3 goes to 0,
      // 2, 1, 3.
      if (n == 2) at = (k % 2) * 2 + k / 2;
      point.matrix[at] = Decode(a, b, data.format);
    }
    points.push_back(std::move(point));
  }
  if (points.empty()) return Fail(data, "Can't find the table in the file " + std::string(FileNameOf(data)) + ".");
  data.pointCount = static_cast<int>(points.size());
  return kMsgOk;
}

MessageId ReadTouchstoneFile(std::vector<TouchstonePoint>& points, TouchstoneData& data, std::string* optionLine) {
  std::ifstream in(data.path);
  if (!in) return Fail(data, "Can't open the file " + data.path + ".");
  return ReadTouchstoneText(in, data, points, optionLine);
}

// The unit is found by exact comparison, which works because the option parser takes its factors
// from the same table.
std::string TouchstoneOptionLine(const TouchstoneData& data, char kind, int format) {
  std::string line = "# ";
  for (const Unit& u : kUnits)
    if (u.factor == data.unitFactor) line += std::string(u.written) + " ";
  line += kind;
  line += format == kTouchstoneDb ? " DB " : format == kTouchstoneMa ? " MA " : " RI ";
  char r[64];
  std::snprintf(r, sizeof r, "R %g", data.referenceResistance);
  return line + r;
}

void EncodeTouchstoneValue(const ComplexNumber& value, int format, double& first, double& second) {
  if (format == kTouchstoneRi) {
    first = value.re;
    second = value.im;
    return;
  }
  // The floor keeps the logarithm finite for a zero value: 10 log10(1e-50) is -500 dB. The square
  // is used directly, so a magnitude of 0.1 gives 10 log10(0.01) = -20.
  const double squared = std::max(value.re * value.re + value.im * value.im, 1e-50);
  first = format == kTouchstoneDb ? 10.0 * std::log10(squared) : std::sqrt(value.re * value.re + value.im * value.im);
  // Zero is set apart because atan2 gives 180 degrees for a zero whose real part is -0.0.
  second = (value.re == 0.0 && value.im == 0.0) ? 0.0 : std::atan2(value.im, value.re) * 180.0 / kPi;
}

std::string FormatTouchstoneText(const TouchstoneData& data, char kind, int format,
                                 const std::vector<TouchstonePoint>& points) {
  std::string out = TouchstoneOptionLine(data, kind, format) + "\n";
  const int n = data.portCount;
  char buffer[128];
  const auto pair = [&](const ComplexNumber& v, const char* tail) {
    double a = 0, b = 0;
    EncodeTouchstoneValue(v, format, a, b);
    std::snprintf(buffer, sizeof buffer, "%.16g %.16g%s", a, b, tail);
    out += buffer;
  };
  for (const TouchstonePoint& p : points) {
    // Undoes the scaling of PointFrequency: 2.4e9 hertz is written as 2.4 when the unit is GHz.
    std::snprintf(buffer, sizeof buffer, "%.16g ", p.frequency / data.unitFactor);
    out += buffer;
    if (n == 2) {
      // The two middle elements change places, the same exchange the reader makes, so 21 is
      // written before 12.
      pair(p.matrix[0], "  ");
      pair(p.matrix[2], "  ");
      pair(p.matrix[1], "  ");
      pair(p.matrix[3], "\n");
      continue;
    }
    // The count of pairs on a line runs on across matrix rows. A 3-port gets one row per line, but
    // a 5-port's 25 pairs fill six lines of four and leave one pair on a seventh.
    const int perLine = std::min(n, 4);
    int onLine = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // Indents continuation lines only; the first pair follows the frequency on its line.
        if (onLine == 0 && (i > 0 || j > 0)) out += "   ";
        pair(p.matrix[static_cast<std::size_t>(i * n + j)], "  ");
        if (++onLine == perLine) {
          out += "\n";
          onLine = 0;
        }
      }
    }
    // Closes a last line that is only partly filled, so the next frequency starts on its own line.
    if (onLine != 0) out += "\n";
  }
  return out;
}

}  // namespace qv
