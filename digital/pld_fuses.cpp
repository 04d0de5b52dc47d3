/*
 * Turns the fuse data of a programmable array into one fuse map and then into pin rows.
 * ReadPldData and ReadJedecText both store 1 for an intact fuse, though their sources use opposite
 * digits: '1' is intact in the DATA attribute, '0' in a JEDEC text. BuildPldRows takes the filled
 * map and picks the inputs of each output by fuse position. Failures are reported where they are
 * found, and the already-reported code is returned.
 */
#include "digital/pld_fuses.h"

#include <cctype>
#include <cstdlib>
#include <new>

#include "core/keyed_file.h"
#include "core/report_message.h"
#include "digital/digital_store.h"

namespace qv {
namespace {

constexpr MessageId kMsgRadixFlag = 13234;       // "%ERadix flag must be 'B','O', or 'X'."
constexpr MessageId kMsgIllegalFuse = 13235;     // "%EIllegal value '%c' in program data."
constexpr MessageId kMsgNoFuseCount = 13236;     // "%EHave not defined number of fuses."
constexpr MessageId kMsgDefaultState = 13237;    // "%EIllegal default fuse state field."
constexpr MessageId kMsgMissingAddress = 13238;  // "%EMissing fuse address."
constexpr MessageId kMsgSecondQf = 13239;        // "%EOnly one QF allowed."
constexpr MessageId kMsgTooManyFuses = 13240;    // "%EToo many fuses."
constexpr MessageId kMsgUndefined = 13241;       // "%EAddress %d has not been defined...."
constexpr MessageId kMsgNoData = 13242;          // "%ENo data."
constexpr MessageId kMsgIllegalAddress = 13249;  // "%EIllegal address %d."
constexpr MessageId kMsgTooMuchData = 13250;     // "%EPLA file has too much data."

// A fuse count beyond any real device; a larger QF is refused rather than allocated.
constexpr long long kLargestFuseCount = 100000000;

constexpr std::uint8_t kUndefined = 2;  // a fuse no field has set (JEDEC reading only)

// Rests on the complemented kinds being numbered without a gap from kPlandcType to kPlnxorcType.
bool Complemented(int type) { return type >= kPlandcType && type <= kPlnxorcType; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

MessageId Fail(const void* part, MessageId id) {
  ReportMessage("NE", part, id);
  return kMsgAlreadyReported;
}

// One digit of a radix expanded to its bits, most significant first; the character
// itself when it is no digit of the radix (the caller refuses it).
void ExpandDigit(char flag, char c, std::string& out) {
  const int bits = flag == 'B' ? 1 : flag == 'O' ? 3 : 4;
  int digit = -1;
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= '0' && u <= '9') digit = u - '0';
  else if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
  // A digit must fit the radix: '9' is refused for 'O' because it is not below 8, while 'A' for
  // 'X' gives 1010. A refused character is never '0' or '1', so the check for those two in the
  // readers finds it.
  if (digit >= (1 << bits)) digit = -1;
  for (int b = bits - 1; b >= 0; --b) out += digit < 0 ? c : ((digit >> b) & 1 ? '1' : '0');
}

// Writes fuse characters from an address on: '0' intact, '1' blown, blanks skipped.
MessageId SetFuses(const void* part, PldFuseMap& map, long long address, const std::string& chars) {
  const long long count = static_cast<long long>(map.fuses.size());
  for (char c : chars) {
    if (Blank(c)) continue;
    if (c != '0' && c != '1') {
      ReportMessage("NE", part, kMsgIllegalFuse, c);
      return kMsgAlreadyReported;
    }
    // Only the upper bound is tested here; ReadJedecText has refused negative addresses before the
    // call. Fuses written before a failure stay written.
    if (address >= count) return Fail(part, kMsgTooManyFuses);
    map.fuses[static_cast<std::size_t>(address++)] = c == '0' ? 1 : 0;
  }
  return 0;
}

// A decimal number at the position (sign allowed); false when there are no digits.
bool ReadDecimal(const std::string& field, std::size_t& at, long long& value) {
  while (at < field.size() && Blank(field[at])) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '-' || field[at] == '+')) negative = field[at++] == '-';
  const std::size_t start = at;
  value = 0;
  while (at < field.size() && std::isdigit(static_cast<unsigned char>(field[at]))) {
    // Further digits are read but dropped once the value reaches 1000000000. That prevents
    // overflow and still leaves a number above the largest fuse count, so an overlong count or
    // address is refused later.
    if (value < kLargestFuseCount * 10) value = value * 10 + (field[at] - '0');
    ++at;
  }
  if (negative) value = -value;
  return at > start;
}

}  // namespace

int PldFuseCount(int type, int inputs, int outputs) {
  // The product is formed in 64 bits before the range test. With 8 inputs and 4 outputs a
  // complemented kind has 64 fuses, a plain one 32.
  const long long n = static_cast<long long>(inputs) * outputs * (Complemented(type) ? 2 : 1);
  return n < 0 || n > kLargestFuseCount ? 0 : static_cast<int>(n);
}

MessageId ReadPldData(const void* part, const std::string& text, int fuseCount, PldFuseMap& map) {
  map = PldFuseMap{};
  // Fuses start as blown, so those the data does not reach stay unconnected.
  map.fuses.assign(static_cast<std::size_t>(fuseCount > 0 ? fuseCount : 0), 0);
  std::size_t at = 0;
  while (at < text.size() && (Blank(text[at]) || text[at] == '(' || text[at] == '{')) ++at;
  if (at >= text.size()) return 0;
  const char flag = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
  if (flag != 'B' && flag != 'O' && flag != 'X') return Fail(part, kMsgRadixFlag);
  const std::size_t open = text.find('$', at + 1);
  if (open == std::string::npos) return 0;
  std::size_t close = text.find('$', open + 1);
  if (close == std::string::npos) close = text.size();
  std::string bits;
  for (std::size_t i = open + 1; i < close; ++i)
    if (!Blank(text[i])) ExpandDigit(flag, text[i], bits);
  // All characters are checked before the first fuse is set, so bad data leaves the map blown
  // throughout.
  for (char c : bits)
    if (c != '0' && c != '1') {
      ReportMessage("NE", part, kMsgIllegalFuse, c);
      return kMsgAlreadyReported;
    }
  // Surplus bits are ignored. For example X$A$ expands to 1010, which makes fuses 0 and 2 intact.
  for (std::size_t i = 0; i < bits.size() && i < map.fuses.size(); ++i) map.fuses[i] = bits[i] == '1' ? 1 : 0;
  return 0;
}

MessageId ReadJedecText(const void* part, const std::string& text, PldFuseMap& map, int& errorLine) {
  map = PldFuseMap{};
  errorLine = 0;
  long long fuseCount = -1;
  int defaultState = kUndefined;
  bool anyData = false;
  int line = 1;
  // The text ends at the end-of-transmission mark (the checksum after it is not read).
  const std::size_t end = std::min(text.find('\x03'), text.size());
  std::size_t at = text.find('*');  // the design specification before the first '*' is skipped
  if (at == std::string::npos || at >= end) return Fail(part, kMsgNoData);
  for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
  ++at;
  try {
    while (at < end) {
      std::size_t stop = text.find('*', at);
      if (stop == std::string::npos || stop > end) stop = end;
      std::size_t begin = at;
      while (begin < stop && Blank(text[begin])) line += text[begin++] == '\n';
      const std::string field = text.substr(begin, stop - begin);
      // The line on which the field starts, after its leading blanks. The newlines inside the
      // field are counted next, for the fields that follow.
      errorLine = line;
      for (char c : field) line += c == '\n';
      at = stop + 1;
      if (field.empty()) continue;
      const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
      if (kind == 'Q' && field.size() > 1 && std::toupper(static_cast<unsigned char>(field[1])) == 'F') {
        if (fuseCount >= 0) return Fail(part, kMsgSecondQf);
        std::size_t p = 2;
        long long n = 0;
        // An unreadable or negative count becomes 0, so the first fuse written later is refused as
        // one too many.
        if (!ReadDecimal(field, p, n) || n < 0) n = 0;
        if (n > kLargestFuseCount) return Fail(part, kMsgTooManyFuses);
        fuseCount = n;
      } else if (kind == 'F') {
        std::size_t p = 1;
        while (p < field.size() && Blank(field[p])) ++p;
        if (p >= field.size() || (field[p] != '0' && field[p] != '1')) return Fail(part, kMsgDefaultState);
        defaultState = field[p] == '0' ? 1 : 0;
      } else if (kind == 'L' || kind == 'K') {
        if (fuseCount < 0) return Fail(part, kMsgNoFuseCount);
        // The map is allocated and filled with the default once, at the first L or K field. The
        // count and the default state must therefore have been read by then.
        if (!anyData) map.fuses.assign(static_cast<std::size_t>(fuseCount), static_cast<std::uint8_t>(defaultState));
        anyData = true;
        std::size_t p = 1;
        long long address = 0;
        const bool digits = ReadDecimal(field, p, address);
        if (digits && address < 0) {
          // ReadDecimal can return values of about ten digits, so the address is clamped to what
          // an int holds before it is printed.
          ReportMessage("NE", part, kMsgIllegalAddress, static_cast<int>(address < -2147483647 ? -2147483647 : address));
          return kMsgAlreadyReported;
        }
        std::string chars = field.substr(p);
        bool any = false;
        for (char c : chars) any = any || !Blank(c);
        if (!digits || !any) return Fail(part, kMsgMissingAddress);
        // A K field holds hexadecimal digits of four fuses each. In K0 A5 the digits expand to
        // 10100101 and then go through SetFuses like the characters of an L field, so its zeros
        // become intact fuses.
        if (kind == 'K') {
          std::string expanded;
          for (char c : chars)
            if (!Blank(c)) ExpandDigit('X', c, expanded);
          chars = expanded;
        }
        if (MessageId r = SetFuses(part, map, address, chars)) return r;
      }
    }
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  // The checks from here on concern the text as a whole, so they are reported with its last line.
  errorLine = line;
  if (!anyData) return Fail(part, kMsgNoData);
  // A fuse can still be undefined only when no default was set before the map was filled.
  for (std::size_t i = 0; i < map.fuses.size(); ++i)
    if (map.fuses[i] == kUndefined) {
      ReportMessage("NE", part, kMsgUndefined, static_cast<int>(i));
      return kMsgAlreadyReported;
    }
  errorLine = 0;
  map.fromFile = true;
  return 0;
}

MessageId ReadJedecFile(const void* part, const std::string& fileName, PldFuseMap& map) {
  KeyedFile file;
  if (MessageId r = file.OpenReadPreferDocument(fileName, 0, 0, -999, -1)) {
    ReportMessage("NE", part, r, fileName.c_str());
    return kMsgAlreadyReported;
  }
  std::string text, line;
  while (file.ReadLongLine(line) == 0) {
    // The newline is put back because ReadJedecText counts newlines to find its error line.
    text += line;
    text += '\n';
  }
  file.Close();
  int errorLine = 0;
  const MessageId r = ReadJedecText(part, text, map, errorLine);
  // Set after the call, since ReadJedecText begins by resetting the map and would clear the name.
  map.fileName = fileName;
  return r;
}

MessageId BuildPldRows(const void* part, int type, const PldFuseMap& map, const PldLayout& layout,
                       const std::vector<int>& inputNodes, const std::vector<int>& outputNodes,
                       std::vector<std::vector<int>>& rows) {
  const long long inputs = static_cast<long long>(inputNodes.size());
  const bool complemented = Complemented(type);
  // By default a complemented kind stores the two fuses of an input side by side. With 3 inputs,
  // row 0 uses fuses 0 to 5, true ones even and complements odd, and row 1 starts at fuse 6.
  long long step = complemented ? 2 : 1;
  long long trueStart = 0, compStart = 1;
  long long rowLength = step * inputs;
  if (map.fromFile) {
    if (layout.offset >= 0) trueStart = static_cast<long long>(layout.offset);
    if (layout.compOffset >= 0) compStart = static_cast<long long>(layout.compOffset);
    if (layout.inScale > 0) {
      step = static_cast<long long>(layout.inScale);
      rowLength = step * inputs;
    }
    // Set after the input scale, so that an explicit OUTSCALE wins over the row length derived
    // from INSCALE.
    if (layout.outScale > 0) rowLength = static_cast<long long>(layout.outScale);
  }
  const long long count = static_cast<long long>(map.fuses.size());
  rows.clear();
  for (int output : outputNodes) {
    std::vector<int> row;
    long long t = trueStart;
    for (long long i = 0; i < inputs; ++i, t += step) {
      // The complement fuse keeps a fixed distance from the true one. Both starts move by the same
      // row length, so the distance holds in later rows too.
      const long long c = t + (compStart - trueStart);
      if (t < 0 || t >= count || (complemented && (c < 0 || c >= count))) return Fail(part, kMsgTooMuchData);
      const int node = inputNodes[static_cast<std::size_t>(i)];
      const bool intact = map.fuses[static_cast<std::size_t>(t)] != 0;
      if (intact) row.push_back(node);
      else if (complemented && map.fuses[static_cast<std::size_t>(c)] != 0) row.push_back(-node);
    }
    // The output comes last in a row; with no intact fuse the row holds the output alone.
    row.push_back(output);
    rows.push_back(std::move(row));
    trueStart += rowLength;
    compStart += rowLength;
  }
  return 0;
}

}  // namespace qv
