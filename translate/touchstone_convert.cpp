/*
 * Converts the points of a parsed Touchstone table into another parameter kind and writes them as
 * a new file. One converter is chosen by the pair of kinds and applied to each point's matrix,
 * with the port count and reference resistance shared through one context. The file writer
 * converts first and opens the target only afterwards, so a singular matrix leaves an existing
 * target file untouched.
 */
#include "translate/touchstone_convert.h"

#include <cctype>
#include <fstream>
#include <new>

#include "core/network_params.h"
#include "core/report_message.h"

namespace qv {
namespace {

using Converter = MessageId (*)(const TouchstoneContext&, NetworkMatrix&, const NetworkMatrix&);

// The converter from kind `from` to kind `to`; null for a copy.
Converter ConverterOf(char from, char to) {
  // One row per source kind, one column per target. A and T have rows but no columns: they can be
  // converted from, not to.
  struct Row {
    char from;
    Converter y, s, z, g, h;
  };
  static const Row kRows[] = {
      {'S', ConvertSToY, nullptr, ConvertSToZ, ConvertSToG, ConvertSToH},
      {'Y', nullptr, ConvertYToS, ConvertYToZ, ConvertYToG, ConvertYToH},
      {'Z', ConvertZToY, ConvertZToS, nullptr, ConvertZToG, ConvertZToH},
      {'H', ConvertHToY, ConvertHToS, ConvertHToZ, ConvertHToG, nullptr},
      {'G', ConvertGToY, ConvertGToS, ConvertGToZ, nullptr, ConvertGToH},
      {'A', ConvertAToY, ConvertAToS, ConvertAToZ, ConvertAToG, ConvertAToH},
      {'T', ConvertTToY, ConvertTToS, ConvertTToZ, ConvertTToG, ConvertTToH},
  };
  for (const Row& r : kRows) {
    if (r.from != from) continue;
    switch (to) {
      case 'Y': return r.y;
      case 'S': return r.s;
      case 'Z': return r.z;
      case 'G': return r.g;
      case 'H': return r.h;
      default: return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

// `in` and `out` must be different vectors, since `out` is cleared before `in` is read. A failing
// point does not stop the loop; the first failure is what the caller gets.
MessageId ConvertTouchstonePoints(const TouchstoneData& data, char to, const std::vector<TouchstonePoint>& in,
                                  std::vector<TouchstonePoint>& out) {
  try {
    TouchstoneContext context;
    context.portCount = data.portCount;
    context.referenceImpedance = data.referenceResistance;
    context.pointCount = static_cast<int>(in.size());
    context.sourceKind = data.kind;
    const Converter convert = data.kind == to ? nullptr : ConverterOf(data.kind, to);
    out.assign(in.size(), {});
    MessageId result = kMsgOk;
    for (std::size_t p = 0; p < in.size(); ++p) {
      out[p].frequency = in[p].frequency;
      // The copy gives the target its N x N storage, and is already the result when the kinds are
      // equal.
      out[p].matrix = in[p].matrix;
      if (!convert) continue;
      NetworkMatrix source{in[p].frequency, const_cast<ComplexNumber*>(in[p].matrix.data())};
      NetworkMatrix target{0, out[p].matrix.data()};
      if (MessageId r = convert(context, target, source)) {
        if (result == kMsgOk) result = r;
      }
    }
    return result;
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
}

MessageId WriteConvertedTouchstone(const TouchstoneData& data, const std::vector<TouchstonePoint>& points, char kind,
                                   int format, const std::string& to) {
  const std::string& from = data.path;
  // Checked before converting, so the user reads about the ports and not about a singular matrix.
  if ((kind == 'H' || kind == 'G') && data.portCount > 2) {
    ReportMessage("sF", 'E', "H and G parameters need one or two ports; %s has %d.", from.c_str(), data.portCount);
    return kMsgAlreadyReported;
  }
  std::vector<TouchstonePoint> converted;
  if (MessageId r = ConvertTouchstonePoints(data, kind, points, converted)) {
    if (r == kMsgOutOfMemory) ReportMessage("E", kMsgOutOfMemory);
    else ReportMessage("sF", 'E', "The network of %s has no %c parameters (a singular matrix).", from.c_str(), kind);
    return kMsgAlreadyReported;
  }
  // Binary mode keeps each "\n" as written on Windows too.
  std::ofstream out(to, std::ios::binary);
  if (out) out << FormatTouchstoneText(data, kind, format, converted);
  // Tested after the insertion, so a failed open and a failed write end in the same branch.
  if (!out) {
    if (!CheckFileForWrite(nullptr, to.c_str())) ReportMessage("sF", 'E', "Can't write the file %s.", to.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

}  // namespace qv
