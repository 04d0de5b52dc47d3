// The grammar of version 2 Touchstone files: keywords in brackets between [Version] and
// [End], the port and frequency counts they give, the two-port data order, a full, lower
// or upper matrix, values that run over lines as they please, and sections this program
// skips ([Begin Information] ... [End Information], [Noise Data]). What it cannot read as
// meant (mixed-mode data, ports of different reference resistances) is refused by name.
#include <cctype>
#include <cmath>
#include <istream>
#include <string>
#include <vector>

#include "translate/touchstone_text.h"

namespace qv::touchstone {
namespace {

// Walks the file line by line and fills the caller's data and points. Read sends a line in
// brackets to Keyword, one that opens with '#' to Option and the rest to Values, while phase_
// tells what may stand where. The header keywords must come first, because StartNetwork works out
// the size of a point from them. Values then gathers words in pending_ until a point is whole,
// Point decodes it into points_, and EndNetwork and Finish check the totals. A result other than
// kMsgOk stops the reading at once.
constexpr long kMostFrequencies = 100000000;

enum class Layout { Full, Lower, Upper };
enum class Order { Unset, TwelveFirst, TwentyOneFirst };  // 12_21, 21_12
enum class Phase { Header, Information, Network, Noise };

// Brings a keyword to one spelling: outer blanks go, a run of spaces or tabs becomes one space,
// letters become capitals. So " Number  of ports " compares as NUMBER OF PORTS.
std::string UpperWords(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The floor test refuses 2.5, and NaN as well. The upper bound keeps the value inside a long
// before the cast. On failure count keeps its old value.
bool ReadCount(const std::string& text, long& count) {
  double value = 0;
  if (!ReadNumber(text, value) || value != std::floor(value) || value < 0 || value > kMostFrequencies) return false;
  count = static_cast<long>(value);
  return true;
}

// Serves a single file: flags and phase are not reset, so a second file needs a new object. The
// stream, data and points belong to the caller and must outlive the reader.
class Version2Reader {
 public:
  Version2Reader(std::istream& in, TouchstoneData& data, std::vector<TouchstonePoint>& points, std::string* optionLine)
      : in_(in), data_(data), points_(points), optionLine_(optionLine) {}

  // The [Version] line has already been taken off the stream, so it comes in as text with its
  // number and goes through Keyword first.
  MessageId Read(std::string_view versionLine, int lineNumber) {
    line_ = lineNumber;
    if (MessageId r = Keyword(versionLine)) return r;
    std::string raw;
    while (std::getline(in_, raw)) {
      ++line_;
      const std::string_view text = Significant(raw);
      if (text.empty()) continue;
      // Tested before the phase, because the keyword that closes a skipped section has to be seen
      // from inside it.
      if (text[0] == '[') {
        if (MessageId r = Keyword(text)) return r;
        if (ended_) return Finish();
        continue;
      }
      // Must precede the tests below, or a line of noise data would be reported as values outside
      // [Network Data].
      if (phase_ == Phase::Information || phase_ == Phase::Noise) continue;
      if (text[0] == '#') {
        if (MessageId r = Option(text)) return r;
        continue;
      }
      if (phase_ != Phase::Network)
        return Error("Values stand before [Network Data].");
      if (MessageId r = Values(text)) return r;
    }
    return Error("The file ends without [End]: it is cut short.");
  }

 private:
  // Names the line in line_, so code that takes a line off in_ must also advance line_, as Read
  // and Reference do.
  MessageId Error(const std::string& text) { return Fail(data_, text + AtLine(data_, line_)); }

  // The order of the tests matters. Inside an information section nothing but its end counts, not
  // even [End]; the network data can be followed by two keywords; and before [Version] no other
  // keyword is accepted.
  MessageId Keyword(std::string_view text) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return Error("The keyword " + std::string(text) + " has no closing ']'.");
    // For "[Number of Ports] 4" the bracket closes at index 16, so the name is the 15 characters
    // from index 1, and args holds "4".
    const std::string name = UpperWords(text.substr(1, close - 1));
    const std::string written(text.substr(0, close + 1));
    const std::vector<std::string> args = Tokens(text.substr(close + 1));
    if (phase_ == Phase::Information) {
      if (name == "END INFORMATION") phase_ = Phase::Header;
      return kMsgOk;
    }
    if (phase_ == Phase::Network && name != "NOISE DATA" && name != "END")
      return Error("The keyword " + written + " stands inside the network data.");
    if (name == "VERSION") return Version(args, written);
    if (!versionSeen_) return Error("A version 2 file begins with [Version].");
    if (name == "NUMBER OF PORTS") return Ports(args, written);
    if (name == "TWO-PORT DATA ORDER") return TwoPortOrder(args, written);
    if (name == "NUMBER OF FREQUENCIES") return Count(args, written, frequencies_);
    if (name == "NUMBER OF NOISE FREQUENCIES") return Count(args, written, noiseFrequencies_);
    if (name == "REFERENCE") return Reference(args);
    if (name == "MATRIX FORMAT") return MatrixFormat(args, written);
    if (name == "MIXED-MODE ORDER")
      return Error("[Mixed-Mode Order]: mixed-mode (differential and common mode) data is not read by this program.");
    if (name == "BEGIN INFORMATION") {
      phase_ = Phase::Information;
      return kMsgOk;
    }
    if (name == "NETWORK DATA") return StartNetwork();
    if (name == "NOISE DATA") {
      if (phase_ == Phase::Network) {
        if (MessageId r = EndNetwork()) return r;
      } else if (!networkRead_) {
        return Error("[Noise Data] comes before [Network Data].");
      }
      phase_ = Phase::Noise;
      return kMsgOk;
    }
    if (name == "END") {
      if (phase_ == Phase::Network)
        if (MessageId r = EndNetwork()) return r;
      ended_ = true;
      return kMsgOk;
    }
    return Error("Unknown keyword " + written + ".");
  }

  MessageId Version(const std::vector<std::string>& args, const std::string& written) {
    if (versionSeen_) return Error("A second " + written + ".");
    if (args.size() != 1 || (args[0] != "2.0" && args[0] != "2.1"))
      return Error(written + " " + (args.empty() ? std::string("(none)") : args[0]) +
                   ": this program reads Touchstone files of versions 1.0, 2.0 and 2.1.");
    versionSeen_ = true;
    return kMsgOk;
  }

  MessageId Option(std::string_view text) {
    if (optionSeen_) return Error("A second option line.");
    if (phase_ != Phase::Header) return Error("The option line stands after [Network Data].");
    optionSeen_ = true;
    if (optionLine_) *optionLine_ = std::string(text);
    // Kept because the parse can overwrite it. A [Reference] that comes later sets the value
    // itself, so it wins in either order.
    const double r = data_.referenceResistance;
    if (ParseTouchstoneOptions(text, data_, line_)) return kMsgAlreadyReported;
    // [Reference] gives the resistance when it came first.
    if (referenceGiven_) data_.referenceResistance = r;
    return kMsgOk;
  }

  // A count already known, also from an earlier [Number of Ports], must agree with the new one.
  // The limit of 1000 keeps the index i * n + j below 1000000, well inside an int.
  MessageId Ports(const std::vector<std::string>& args, const std::string& written) {
    long count = 0;
    if (args.size() != 1 || !ReadCount(args[0], count) || count < 1 || count > 1000)
      return Error(written + " needs a port count from 1 to 1000.");
    if (data_.portCount > 0 && data_.portCount != count)
      return Error(written + " " + args[0] + " differs from the " + std::to_string(data_.portCount) +
                   " ports that the file's name gives.");
    data_.portCount = static_cast<int>(count);
    portsGiven_ = true;
    return kMsgOk;
  }

  MessageId TwoPortOrder(const std::vector<std::string>& args, const std::string& written) {
    if (args.size() == 1 && args[0] == "12_21") order_ = Order::TwelveFirst;
    else if (args.size() == 1 && args[0] == "21_12") order_ = Order::TwentyOneFirst;
    else return Error(written + " is 12_21 or 21_12.");
    return kMsgOk;
  }

  MessageId Count(const std::vector<std::string>& args, const std::string& written, long& count) {
    if (args.size() != 1 || !ReadCount(args[0], count))
      return Error(written + " needs a whole count up to " + std::to_string(kMostFrequencies) + ".");
    return kMsgOk;
  }

  // The ports' reference resistances, on this line and the next ones as needed. One value
  // serves every port; ports of different references would need conversions of their own.
  MessageId Reference(std::vector<std::string> args) {
    if (!portsGiven_) return Error("[Reference] comes before [Number of Ports].");
    std::string raw;
    // The size is tested first, so that no line is taken once there are enough words. With 4
    // ports, "[Reference] 50 50" takes the next line too; if that holds three words, the total of
    // 5 is refused below.
    while (static_cast<int>(args.size()) < data_.portCount && std::getline(in_, raw)) {
      ++line_;
      for (std::string& t : Tokens(Significant(raw))) args.push_back(std::move(t));
    }
    if (static_cast<int>(args.size()) != data_.portCount)
      return Error("[Reference] gives " + std::to_string(args.size()) + " resistances for " +
                   std::to_string(data_.portCount) + " ports.");
    double first = 0;
    for (const std::string& a : args) {
      double r = 0;
      // Written as !(r >= 1e-100) so that NaN, for which the comparison is false, is refused along
      // with 0 and negative values.
      if (!ReadNumber(a, r) || !(r >= 1e-100)) return Error("[Reference]: '" + a + "' is no resistance greater than 0.");
      if (&a == &args.front()) first = r;
      else if (r != first)
        return Error("[Reference] gives the ports different reference resistances (" + args.front() + " and " + a +
                     "), which this program does not convert.");
    }
    data_.referenceResistance = first;
    referenceGiven_ = true;
    return kMsgOk;
  }

  MessageId MatrixFormat(const std::vector<std::string>& args, const std::string& written) {
    const std::string word = args.size() == 1 ? UpperWords(args[0]) : std::string();
    if (word == "FULL") layout_ = Layout::Full;
    else if (word == "LOWER") layout_ = Layout::Lower;
    else if (word == "UPPER") layout_ = Layout::Upper;
    else return Error(written + " is Full, Lower or Upper.");
    return kMsgOk;
  }

  // What sizes a point has to be known here, since Keyword refuses header keywords once the phase
  // is Network. A triangle needs no two-port order, as it holds just one of the two off-diagonal
  // values.
  MessageId StartNetwork() {
    if (networkRead_) return Error("A second [Network Data].");
    if (!portsGiven_) return Error("[Number of Ports] is missing before [Network Data].");
    if (frequencies_ < 0) return Error("[Number of Frequencies] is missing before [Network Data].");
    if (data_.portCount == 2 && layout_ == Layout::Full && order_ == Order::Unset)
      return Error("[Two-Port Data Order] (12_21 or 21_12) is missing: a two-port's values cannot be placed.");
    if (CheckKindForPorts(data_, line_)) return kMsgAlreadyReported;
    const auto n = static_cast<std::size_t>(data_.portCount);
    // Counts pairs of numbers: 3 ports give 9 for a full matrix and 3 * 4 / 2 = 6 for a triangle,
    // so a point takes 19 or 13 words with its frequency.
    pairs_ = layout_ == Layout::Full ? n * n : n * (n + 1) / 2;
    phase_ = Phase::Network;
    return kMsgOk;
  }

  // The words of a line of values: a line that begins while the last point is whole
  // starts the next point with its frequency.
  MessageId Values(std::string_view text) {
    for (std::string& t : Tokens(text)) {
      // An empty pending_ in mid-line means that a point has just been completed there. With one
      // port three words make a point, so "1 0.5 0 2" fails at the 2.
      if (pending_.empty() && !points_.empty() && !startOfLine_) return Error("More numbers than a point holds.");
      pending_.push_back(std::move(t));
      startOfLine_ = false;
      if (pending_.size() == 1 + 2 * pairs_)
        if (MessageId r = Point()) return r;
    }
    startOfLine_ = true;
    return kMsgOk;
  }

  // Expects exactly 1 + 2 * pairs_ words in pending_, the frequency first. The point joins points_
  // after its last number has been read, so a bad number leaves no half-filled point there.
  MessageId Point() {
    double frequency = 0;
    if (PointFrequency(data_, pending_[0], line_, frequency)) return kMsgAlreadyReported;
    if (!points_.empty() && frequency <= points_.back().frequency)
      return Error("The frequency " + pending_[0] + " does not increase.");
    if (static_cast<long>(points_.size()) >= frequencies_)
      return Error("More points than [Number of Frequencies] " + std::to_string(frequencies_) + ".");
    const int n = data_.portCount;
    TouchstonePoint point;
    point.frequency = frequency;
    point.matrix.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    std::size_t k = 0;
    // Takes the next pair in file order, whichever cell it is asked to fill: pair k is words 1 +
    // 2k and 2 + 2k, so pair 3 is words 7 and 8. A triangle's value also goes to the mirrored
    // cell, which makes the stored matrix full.
    const auto place = [&](int i, int j) -> MessageId {
      double a = 0, b = 0;
      const std::string& first = pending_[1 + 2 * k];
      const std::string& second = pending_[2 + 2 * k];
      ++k;
      if (!ReadNumber(first, a)) return Error("'" + first + "' is not a number.");
      if (!ReadNumber(second, b)) return Error("'" + second + "' is not a number.");
      const ComplexNumber v = Decode(a, b, data_.format);
      point.matrix[static_cast<std::size_t>(i * n + j)] = v;
      if (layout_ != Layout::Full) point.matrix[static_cast<std::size_t>(j * n + i)] = v;
      return kMsgOk;
    };
    // A lower triangle of 3 ports fills 11, 21, 22, 31, 32, 33; an upper one 11, 12, 13, 22, 23,
    // 33.
    for (int i = 0; i < n; ++i) {
      const int from = layout_ == Layout::Upper ? i : 0;
      const int to = layout_ == Layout::Lower ? i : n - 1;
      for (int j = from; j <= to; ++j) {
        // A full two-port in the order 12_21 lists its values by column: 11, 21, 12, 22.
        const bool byColumn = n == 2 && layout_ == Layout::Full && order_ == Order::TwelveFirst;
        if (MessageId r = byColumn ? place(j, i) : place(i, j)) return r;
      }
    }
    points_.push_back(std::move(point));
    pending_.clear();
    return kMsgOk;
  }

  // Looks first for a point cut short. Its frequency is not counted: for a full two-port, a
  // frequency and 5 numbers are reported as 5 where 8 are needed.
  MessageId EndNetwork() {
    if (!pending_.empty())
      return Error("The last point holds " + std::to_string(pending_.size() - 1) + " numbers where it needs " +
                   std::to_string(2 * pairs_) + ".");
    if (static_cast<long>(points_.size()) != frequencies_)
      return Error("[Number of Frequencies] is " + std::to_string(frequencies_) + " but the network data hold " +
                   std::to_string(points_.size()) + " points.");
    networkRead_ = true;
    phase_ = Phase::Header;
    return kMsgOk;
  }

  MessageId Finish() {
    if (!networkRead_) return Fail(data_, "Can't find the table in the file " + std::string(FileNameOf(data_)) + ".");
    // A stated count of 0 frequencies passes EndNetwork and is refused here. The cast below fits
    // an int, as Point admits no more than kMostFrequencies points.
    if (points_.empty()) return Error("[Network Data] holds no points.");
    data_.pointCount = static_cast<int>(points_.size());
    return kMsgOk;
  }

  std::istream& in_;
  TouchstoneData& data_;
  std::vector<TouchstonePoint>& points_;
  std::string* optionLine_;
  int line_ = 0;
  Phase phase_ = Phase::Header;
  Layout layout_ = Layout::Full;
  Order order_ = Order::Unset;
  // -1 marks a count not yet given, as 0 is a value that a file can state.
  long frequencies_ = -1, noiseFrequencies_ = -1;
  std::size_t pairs_ = 0;
  std::vector<std::string> pending_;
  bool versionSeen_ = false, optionSeen_ = false, portsGiven_ = false, referenceGiven_ = false;
  bool networkRead_ = false, ended_ = false, startOfLine_ = true;
};

}  // namespace

// Clears points first, because Point compares a new frequency with the last entry and counts the
// entries. After an error points holds what was read up to then. optionLine may be null.
MessageId ReadVersion2Text(std::istream& in, TouchstoneData& data, std::vector<TouchstonePoint>& points,
                           std::string* optionLine, std::string_view versionLine, int lineNumber) {
  points.clear();
  return Version2Reader(in, data, points, optionLine).Read(versionLine, lineNumber);
}

}  // namespace qv::touchstone
