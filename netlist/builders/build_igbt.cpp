// The builder of IGBT parts: the NIGBT model, the instance values of the VALUE text and
// the two internal nodes (the MOS drain, which is the PNP base, and the anode).
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "devices/igbt_records.h"
#include "netlist/builders/build_igbt.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/value_template.h"
#include "netlist/reader/compile_state.h"

namespace qv {
namespace {

constexpr int kIgbtType = 147;
constexpr double kDrainLeakResistance = 1e15;

IgbtValue Given(const GivenValue& v) { return {v.value, v.given}; }

MessageId BuildIgbt(CircuitElement& part, int, const std::string&) {
  MessageId error = kMsgOk;
  const std::string value = ExpandedAttributeText(part, kAttrValue, error);
  if (error != kMsgOk) return error;
  return BuildModelDevice<Igbt>(part, DeviceKind::Igbt, kIgbtType, [&](Igbt& d, ModelInstance* model) {
    d.header.model = model;
    GivenValue area, wb, agd, kp, tau, ic[4];
    std::int32_t off = 0;
    if (MessageId r = ScanValueTemplate(&part, kIgbtTemplate, value.c_str(), &area, &wb, &agd, &kp, &tau, &off, &ic[0],
                                        &ic[1], &ic[2], &ic[3]))
      return r;
    d.area = Given(area);
    d.wb = Given(wb);
    d.agd = Given(agd);
    d.kp = Given(kp);
    d.tau = Given(tau);
    d.off = off;
    for (int k = 0; k < 4; ++k) d.ic[k] = Given(ic[k]);
    const int* pins = Compile().g_pinNodes;
    d.collector = pins[0];
    d.gate = pins[1];
    d.emitter = pins[2];
    d.base = NewNamedInternalNode(1, pins[2], "_B", part);
    d.anode = NewNamedInternalNode(1, pins[0], "_A", part);
    if (d.base < 0 || d.anode < 0) return kMsgAlreadyReported;
    // A leak across the blocking drain junction: with the channel shut, the MOS drain is
    // otherwise held only by the generation current, which is 0 at and below 0 V.
    MessageId error = kMsgOk;
    NewResistor(d.base, d.emitter, kDrainLeakResistance, 0, error);
    return error;
  });
}

}  // namespace

void InstallIgbtBuilder() { SetComponentBuilder(kIgbtType, BuildIgbt, false); }

}  // namespace qv
