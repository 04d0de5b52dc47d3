/*
 * Turns source parts into device records whose nodes come from the pin nodes the compile state
 * holds for the part being built. Pulse and sine sources go through BuildModelDevice, which
 * resolves the MODEL, runs the lambda to set the nodes and then links the record. The other
 * builders allocate, fill and link for themselves. A result other than kMsgOk ends the build of
 * that part, and kMsgAlreadyReported tells the caller not to report again.
 */
#include "netlist/builders/build_sources.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/value_list.h"
#include "devices/controlled_source_records.h"
#include "devices/source_records.h"
#include "netlist/builders/build_support.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/builders/source_value.h"

namespace qv {
namespace {

constexpr int kAttrExpression = 28;
constexpr int kAttrRepeat = 88;
constexpr int kSinRs = 4;  // series resistance of the SIN model

// A heap copy of a text for a record field (15055 after the out-of-memory path).
MessageId CopyText(const std::string& text, char*& out) {
  // The extra byte holds the terminator, so an empty text still gets a one-byte block and the
  // field is not null after success.
  out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return kMsgOk;
}

}  // namespace

MessageId BuildSpiceSource(int positiveNode, int negativeNode, int typeCode, CircuitElement& part,
                           std::string_view valueText) {
  MessageId error = kMsgOk;
  // Voltage and current sources share this record; typeCode tells them apart. The value starts at
  // 0.0 and is filled in by ParseSourceValue, which runs only once the source is linked to its
  // part.
  SpiceSource* source = NewVoltageSource(positiveNode, negativeNode, typeCode, 0.0, error);
  if (!source) return error;
  if (MessageId r = LinkDeviceToPart(&source->header, typeCode, nullptr, source, part)) return r;
  return ParseSourceValue(source, true, nullptr, &part, valueText);
}

MessageId BuildPulseSource(CircuitElement& part) {
  return BuildModelDevice<PulseSource>(part, DeviceKind::PulseSource, kTypePulseSourcePart,
                                       [](PulseSource& source, ModelInstance*) {
                                         source.plus = Compile().g_pinNodes[0];
                                         source.minus = Compile().g_pinNodes[1];
                                         return kMsgOk;
                                       });
}

MessageId BuildSineSource(CircuitElement& part) {
  return BuildModelDevice<SineSource>(
      part, DeviceKind::SineSource, kTypeSineSourcePart, [&part](SineSource& source, ModelInstance* model) {
        const int* pins = Compile().g_pinNodes;
        source.minus = pins[1];
        const double rs = ModelParameter(model, kSinRs, 0.0);
        // The first argument is the count of internal nodes wanted: with RS 0 the source sits
        // directly on pin 0, with RS 50 it gets a node of its own. A negative node means failure.
        source.plus = NewNamedInternalNode(rs == 0.0 ? 0 : 1, pins[0], "_plus", part);
        if (source.plus < 0) return kMsgAlreadyReported;
        MessageId error = kMsgOk;
        // The resistor exists only when there is an internal node to join to pin 0; with RS 0 both
        // its ends would be the same node.
        if (rs != 0.0) NewResistor(pins[0], source.plus, rs, 0, error);
        return error;
      });
}

MessageId BuildUserSource(CircuitElement& part) {
  MessageId error = kMsgOk;
  // This record owns two heap texts, so it is allocated with a release function, where the pulse,
  // sine and dependent sources pass none.
  auto* source = AllocateRecord<UserSource>(DeviceKind::UserSource, kTagUserSource, ReleaseUserSource, error);
  if (!source) return error;
  source->plus = Compile().g_pinNodes[0];
  source->minus = Compile().g_pinNodes[1];
  // Both expansions run before the one test of error, which works because a successful expansion
  // leaves an earlier error in place.
  const std::string file = ExpandedAttributeText(part, kAttrFile, error);
  const std::string expression = ExpandedAttributeValue(part, kAttrExpression, error);
  if (error != kMsgOk) return ReportPartMessage(error != kMsgAlreadyReported, &part, error);
  if (MessageId r = CopyText(file, source->fileName)) return r;
  if (MessageId r = CopyText(expression, source->expression)) return r;
  // An empty REPEAT attribute leaves repeatCount as the allocation set it.
  if (!GetAttributeValue(&part, AttributeKeyRef(kAttrRepeat)).empty()) {
    // Halves go away from zero: 2.5 repeats 3 times.
    const double repeat = EvaluatePartAttribute(part, kAttrRepeat, error);
    if (error != kMsgOk) return error;
    source->repeatCount = ClampToInt(std::round(repeat));
  }
  return LinkDeviceToPart(&source->header, kTypeUserSourcePart, nullptr, nullptr, part);
}

MessageId BuildDependentSource(CircuitElement& part, int electricalType) {
  MessageId error = kMsgOk;
  auto* source = AllocateRecord<DependentSource>(DeviceKind::DependentSource, kTagOther, nullptr, error);
  if (!source) return error;
  const std::string text = ExpandedAttributeValue(part, kAttrValue, error);
  if (error != kMsgOk) return ReportPartMessage(error != kMsgAlreadyReported, &part, error);
  // The message is shown here with the offending text; ReportPartMessage(false) then only records
  // the part as the error source.
  if (MessageId r = ParseOptionalValues(text.c_str(), 3)) {
    ReportMessage("NEt", &part, r, text.c_str());
    return ReportPartMessage(false, &part, r);
  }
  // The parsed values lie in a list shared by all parses, so they are copied into the record
  // before anything else can parse. VALUE "2,5" gives gain 2 and secondValue 5.
  const double* values = ValueLists().g_parsedValues;
  source->electricalType = electricalType;
  source->gain = values[0];
  source->secondValue = values[1];
  source->thirdValue = ClampToInt(values[2]);
  if (MessageId r = LinkDeviceToPart(&source->header, electricalType, nullptr, &source->gain, part)) return r;
  const int* pins = Compile().g_pinNodes;
  source->controlPlus = pins[2];
  source->controlMinus = pins[3];
  source->outputPlus = pins[0];
  source->outputMinus = pins[1];
  return kMsgOk;
}

}  // namespace qv
