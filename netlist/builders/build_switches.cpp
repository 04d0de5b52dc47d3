/*
 * Builds switch records in two ways. The voltage- and current-controlled switches take their
 * behaviour from a MODEL through BuildModelDevice and set only nodes here. BuildSwitch has no
 * model: it reads the control kind, thresholds and resistances from the part's VALUE text, checks
 * them, and only then allocates the record and ties it to the part.
 */
#include "netlist/builders/build_switches.h"

#include <cctype>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "core/value_list.h"
#include "devices/switch_records.h"
#include "netlist/builders/build_support.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"

namespace qv {
namespace {

constexpr double kNoUpperLimit = 1e30;
constexpr double kDefaultOnResistance = 0.001;
constexpr double kDefaultOffResistance = 1e9;

}  // namespace

MessageId BuildVoltageSwitch(CircuitElement& part) {
  return BuildModelDevice<VoltageSwitch>(part, DeviceKind::VoltageSwitch, kTypeSwitchS,
                                         [](VoltageSwitch& s, ModelInstance*) {
                                           const int* pins = Compile().g_pinNodes;
                                           s.p = pins[0];
                                           s.m = pins[1];
                                           s.controlPlus = pins[2];
                                           s.controlMinus = pins[3];
                                           return kMsgOk;
                                         });
}

// The controlling source is found after the component loop, from the REF attribute.
MessageId BuildCurrentSwitch(CircuitElement& part) {
  // Only the two switched nodes are known at this point, so the lambda sets no control.
  return BuildModelDevice<CurrentSwitch>(part, DeviceKind::CurrentSwitch, kTypeSwitchW,
                                         [](CurrentSwitch& s, ModelInstance*) {
                                           s.p = Compile().g_pinNodes[0];
                                           s.m = Compile().g_pinNodes[1];
                                           return kMsgOk;
                                         });
}

MessageId BuildSwitch(CircuitElement& part) {
  MessageId error = kMsgOk;
  const std::string text = ExpandedAttributeValue(part, kAttrValue, error);
  if (error != kMsgOk) return ReportPartMessage(error != kMsgAlreadyReported, &part, error);
  // The cast matters because toupper is undefined for negative char values. Only the first
  // character decides, in either case; an empty text gives no letter.
  const char letter = text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  const int control = letter == 'T'   ? kSwitchControlTime
                      : letter == 'V' ? kSwitchControlVoltage
                      : letter == 'I' ? kSwitchControlCurrent
                                      : 0;
  // 0 marks an unknown letter, so the control constants must not be 0. An empty VALUE also ends
  // here, which lets substr(1) below rely on at least one character.
  if (!control) return ReportPartMessage(true, &part, kMsgIllegalSwitchValue, text.c_str());
  // The item before the first comma (what follows the letter) is empty and ignored.
  std::string rest = text.substr(1);
  const std::size_t first = rest.find_first_not_of(" \t");
  rest = first == std::string::npos ? std::string() : rest.substr(first);
  // The five slots are the ignored one, the low and high thresholds, and the on and off
  // resistances. "T,1,2,5,1e6" gives 1, 2, 5 and 1e6 in slots 1 to 4.
  if (MessageId r = ParseOptionalValues(rest.c_str(), 5)) return ReportPartMessage(true, &part, r);
  const double* values = ValueLists().g_parsedValues;
  // The search starts at index 2 to pass the comma after the letter. "T,1" has no further comma,
  // so the upper limit becomes 1e30; "T,1,2" has one at index 3, so it is 2.
  const bool oneThreshold = text.size() < 3 || text.find(',', 2) == std::string::npos;
  const double low = values[1];
  const double high = oneThreshold ? kNoUpperLimit : values[2];
  // Equal thresholds would leave no interval between x1 and x2, so "V,3,3" is refused.
  if (low == high) return ReportPartMessage(true, &part, kMsgIllegalSwitchValue, text.c_str());
  // A resistance of 0 takes the default, which also keeps the divisions below from dividing by
  // zero: 0.001 ohm becomes a conductance of 1000, and 1e9 ohms becomes 1e-9.
  const double on = values[3] == 0.0 ? kDefaultOnResistance : values[3];
  const double off = values[4] == 0.0 ? kDefaultOffResistance : values[4];

  // Allocation waits until VALUE has passed its checks, so a rejected text creates no record.
  auto* s = AllocateRecord<Switch>(DeviceKind::Switch, kTagOther, nullptr, error);
  if (!s) return error;
  const int* pins = Compile().g_pinNodes;
  s->controlA = pins[3];
  s->controlB = pins[2];
  s->p = pins[0];
  s->m = pins[1];
  s->controlKind = control;
  s->x1 = low;
  s->x2 = high;
  s->onConductance = 1.0 / on;
  s->offConductance = 1.0 / off;
  // The two pointers are set by hand, in both directions, as there is no model to link.
  s->header.part = &part;
  part.device = &s->header;
  return kMsgOk;
}

}  // namespace qv
