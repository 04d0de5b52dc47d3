/*
 * Decides whether an AC run must compute noise and, if so, collects its input source and output
 * nodes. PrepareNoiseRequest first sorts the plotted expressions of the panels into noise,
 * companion and other, and stops early on a mix or when no noise is plotted. Only then are the two
 * limits fields read, input before output, so a bad field can't fail a run without noise. Errors
 * are reported here, and the caller gets kMsgAlreadyReported.
 */
#include "plot/noise_request.h"

#include "analysis/limits_fields.h"
#include "analysis/limits_parse.h"
#include "circuit/node_names.h"
#include "core/analysis_errors.h"
#include "core/text_utils.h"
#include "netlist/source_lookup.h"
#include "plot/g2d_doc.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

constexpr std::uint32_t kNoiseUsage = 0x8000;

enum class ExpressionRole { Noise, Companion, Other };

// A noise function, a companion that may stand beside one (time, frequency and the like
// alone), or anything else.
ExpressionRole RoleOf(const CompiledExpression& e) {
  // The masked-out bits don't affect the role. A companion must then equal one listed bit exactly,
  // so 0x800 qualifies but 0x1800 is Other.
  std::uint32_t first = e.usage & 0xdfdfffffu & ~0x8000000u;
  const std::uint32_t second = e.usage2 & ~0x2u;
  if (first & kNoiseUsage) return ExpressionRole::Noise;
  const bool companion = first == 0x800 || first == 0x1000 || first == 0x2000 || first == 0x4000000;
  return companion && second == 0 ? ExpressionRole::Companion : ExpressionRole::Other;
}

// Whether the plotted expressions ask for noise; 13575 (reported) when noise and other
// expressions are plotted together.
MessageId NoiseRequested(CG2DDoc& document, bool* requested) {
  // These flags span the panels, so noise in one panel conflicts with another kind of expression
  // in a later one.
  bool noise = false, other = false;
  *requested = false;
  for (int i = 0; i < document.PanelCount(); ++i) {
    const PlotPanel& panel = document.Panel(i);
    for (const CompiledExpression* e : {&panel.xExpression, &panel.yExpression}) {
      const ExpressionRole role = RoleOf(*e);
      noise = noise || role == ExpressionRole::Noise;
      other = other || role == ExpressionRole::Other;
      if (noise && other) {
        ReportSetupError(kSetupFieldCell, panel.limitsRow, 2, panel.yText.c_str(), kMsgNoiseWithOthers);
        return kMsgAlreadyReported;
      }
    }
  }
  *requested = noise;
  return kMsgOk;
}

int NodeOf(std::string name) {
  TrimSpace(name);
  const int node = name.empty() ? -1 : GetNodeNumber(name, 1, -1);
  // A number above the node count is turned into -1, the same failure value as an empty name.
  return node > Solver().g_nodeCount ? -1 : node;
}

}  // namespace

MessageId ParseNoiseOutputNodes(const std::string& text, int nodes[2]) {
  const std::size_t comma = text.find(',');
  nodes[0] = NodeOf(text.substr(0, comma));
  // Only the first comma splits the text, and "3," fails because its second name is empty.
  nodes[1] = comma == std::string::npos ? 0 : NodeOf(text.substr(comma + 1));
  if (nodes[0] < 0 || nodes[1] < 0) return kMsgIllegalNodeName;
  if (nodes[1] == nodes[0]) nodes[1] = 0;
  return kMsgOk;
}

MessageId PrepareNoiseRequest(CG2DDoc& document, NoiseRequest& request) {
  request = NoiseRequest{};
  // The fields stay unread when no noise is plotted.
  if (MessageId r = NoiseRequested(document, &request.requested); r || !request.requested) return r;
  MessageId error = kMsgOk;
  const std::string input = GetLimitsFieldText(kAcNoiseInput, &error);
  const IndependentSource source = FindIndependentSource(input);
  const int t = source.electricalType;
  if (error || !source.found || !(t == 11 || t == 13 || t == 16 || t == 17 || t == 30)) {
    ReportSetupErrorText(kSetupFieldUpper, kAcNoiseInput, -1, input.c_str(), kMsgSourceNotFoundForNoise, "", "");
    return kMsgAlreadyReported;
  }
  request.input = source.UnitExcitation();
  const std::string output = GetLimitsFieldText(kAcNoiseOutput, &error);
  if (error || (error = ParseNoiseOutputNodes(output, request.outputNodes))) {
    ReportSetupErrorText(kSetupFieldUpper, kAcNoiseOutput, -1, output.c_str(), kMsgIllegalNodeName, "", "");
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

MessageId G2DRunSink::PrepareNoise(NoiseRequest& request) { return PrepareNoiseRequest(doc_, request); }

}  // namespace qv
