/*
 * Refuses a compile in which digital level nodes sit on analog pins, or in which a part's pin
 * differs in kind from its node. The level-node check runs first, so its message wins when both
 * apply.
 */
#include "netlist/statements/digital_node_kinds.h"

#include "circuit/circuit_model.h"
#include "core/report_message.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/reader/compile_document.h"

namespace qv {
namespace {

constexpr MessageId kMsgLevelNodeOnAnalog = 10912;  // "%E%s can't be connected to an analog device."
constexpr MessageId kMsgPartNotSimulated = 10997;   // "%EParts of type '%s' can not be simulated yet."

bool IsLevelNode(const std::string& name) {
  return name == "$D_HI" || name == "$D_LO" || name == "$D_X" || name == "$D_NC";
}

}  // namespace

MessageId RefuseMixedNodes(CompileDocument& document, const std::vector<NodeNameEntry>& table,
                           const std::vector<int>& kinds, const MixedPin& mixed) {
  // Only non-local names of kind 0 count: "$D_HI" is refused as analog but passes with kind 1 or
  // -1. The first match ends the check.
  for (std::size_t e = 0; e < table.size() && e < kinds.size(); ++e)
    if (kinds[e] == 0 && !table[e].local && IsLevelNode(table[e].text)) {
      ReportMessage("E", kMsgLevelNodeOnAnalog, table[e].text.c_str());
      return kMsgAlreadyReported;
    }
  if (!mixed.part) return kMsgOk;
  ReportMessage("NE", mixed.part, kMsgPartNotSimulated, "analog/digital interface");
  SetErrorSourcePart(document, mixed.part);
  return kMsgAlreadyReported;
}

}  // namespace qv
