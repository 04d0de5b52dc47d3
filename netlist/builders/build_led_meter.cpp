// The analog LED and the meter: parts that the compiler expands into a diode or a
// resistor with a current-sense source in series.
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "circuit/animation_states.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "circuit/led_color_text.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/display_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "netlist/builders/build_display_parts.h"
#include "netlist/builders/build_semiconductors.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/device_instance.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/options_table.h"

namespace qv {
namespace {

// exp(V x this) is the diode law's factor at V for a thermal voltage of 0.025864 V.
constexpr double kLedInverseThermalVoltage = 38.66377977111042;
// LED turn-on threshold, held 0.1 % above the forward voltage: a COLOR of 1.7 V gives 1.7017 V.
constexpr double kLedTurnOnMargin = 1.001;
constexpr double kAmmeterResistance = 0.001;
constexpr int kAttrInputResistance = 89, kAttrScale = 74, kAttrAutoscale = 75, kAttrColor = 76;
constexpr int kAttrHigh = 64, kAttrLow = 65;

// Evaluates a number text; a failure is reported with the part and gives 15055.
MessageId EvaluateForPart(const CircuitElement& part, const std::string& text, double& value) {
  // The failure is reported here, so callers pass the result straight up without reporting again.
  MessageId error = kMsgOk;
  value = EvaluateNumberText(text.c_str(), &error);
  if (error == kMsgOk) return kMsgOk;
  ReportMessage("NE", &part, error);
  return kMsgAlreadyReported;
}

// A value of the diode model, nominal and working alike.
void SetDiodeModelValue(ModelInstance& model, int slot, double value) {
  // Both value sets get the same number. The nominal set is optional and may be shorter than the
  // slot, so it is tested before the write.
  SetModelWorkingValue(model, slot, value);
  if (model.nominal && static_cast<std::size_t>(slot) < model.nominal->values.size())
    model.nominal->values[static_cast<std::size_t>(slot)] = value;
}

}  // namespace

// The pins are joined as anode, zero-volt sense source, junction, diode, cathode, so the source
// carries exactly the diode's current. The two ground resistors sit outside that path and do not
// disturb the reading.
MessageId BuildAnalogLed(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* led = AllocateRecord<AnalogLed>(DeviceKind::AnalogLed, kTagOther, nullptr, error);
  if (!led) return error;
  const int* pins = Compile().g_pinNodes;
  led->anode = pins[0];
  led->cathode = pins[1];
  const int junction = NewInternalNode();
  const double toGround = OptionsGlobals().values.R_NODE_GND;
  led->groundResistors[0] = NewResistor(pins[0], 0, toGround, 0, error);
  led->groundResistors[1] = NewResistor(pins[1], 0, toGround, 0, error);
  if (error != kMsgOk) return error;

  std::string name, voltageText, currentText;
  ParseLedType(GetAttributeValue(&part, AttributeKeyRef(kAttrColor)), name, voltageText, currentText);
  double voltage = 0.0, current = 0.0;
  // Both numbers are needed to fit the diode below, so a text that does not compute ends the build
  // before the diode is made.
  if (MessageId r = EvaluateForPart(part, voltageText, voltage)) return r;
  if (MessageId r = EvaluateForPart(part, currentText, current)) return r;

  led->diode = BuildDiode(junction, pins[1], "", kModelDiode, nullptr, error);
  if (led->diode && led->diode->header.model) {
    led->turnOnVoltage = voltage * kLedTurnOnMargin;
    led->onCurrent = current;
    ModelInstance& model = *led->diode->header.model;
    // Solves the diode law for IS, neglecting its -1 term, so that the current flows at the
    // forward voltage: 1.7 V and 20 mA give 0.02 / exp(65.73), about 5.7e-31 A. RS then adds only
    // 20 microvolts at that current.
    SetDiodeModelValue(model, kDioIs, current / std::exp(voltage * kLedInverseThermalVoltage));
    SetDiodeModelValue(model, kDioRs, 0.001);
    SetDiodeModelValue(model, kDioTt, 1e-6);
    SetDiodeModelValue(model, kDioCjo, 1e-9);
    SetDiodeModelValue(model, kDioRl, 1e12);
  }
  led->sense = NewVoltageSource(pins[0], junction, kSpiceVoltageSourceType, 0.0, error);
  if (error != kMsgOk) return error;
  return LinkDeviceToPart(&led->header, kAnalogLedType, nullptr, nullptr, part);
}

// Reuses the part's animation state when it already is a meter state; otherwise a new one replaces
// whatever the part held, and the part owns it.
MessageId ReadMeterDisplaySettings(CircuitElement& part) {
  auto* state = dynamic_cast<MeterDisplayState*>(part.Animation());
  if (!state) {
    state = new (std::nothrow) MeterDisplayState;
    if (!state) return kMsgOk;
    part.Extras().animation.reset(state);
  }
  MessageId error = kMsgOk;
  const std::string scale = ExpandedAttributeValue(part, kAttrScale, error);
  if (error != kMsgOk) return error;
  double factor = 0.0;
  // The factor itself is dropped; only whether the text computes matters. A scale of "k" is tested
  // as "1k", and an empty one as plain "1".
  if (MessageId r = EvaluateForPart(part, "1" + scale, factor)) return r;
  state->scaleText = scale;
  const std::string autoscale = ExpandedAttributeValue(part, kAttrAutoscale, error);
  // "On" in any letter case turns autoscaling on; other texts, the empty one included, turn it
  // off.
  state->autoscale = EqualNoCase(autoscale, "On") ? 1 : 0;
  return error;
}

// The source and the resistor form one series path between the pins, so the sense current is the
// pin voltage divided by the input resistance.
MessageId BuildAnalogMeter(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* meter = AllocateRecord<AnimatedMeter>(DeviceKind::AnimatedMeter, kTagOther, nullptr, error);
  if (!meter) return error;
  error = ReadMeterDisplaySettings(part);
  meter->low = EvaluatePartAttribute(part, kAttrLow, error);
  double inputResistance = 0.0;
  // An INPUT_RESISTANCE text overrides the mode's default. The ammeter default drops only 2 mV at
  // 2 A, while the voltmeter default draws next to no current.
  if (!GetAttributeValue(&part, AttributeKeyRef(kAttrInputResistance)).empty())
    inputResistance = EvaluatePartAttribute(part, kAttrInputResistance, error);
  else
    inputResistance = IsAmpsMode(&part) ? kAmmeterResistance : Compile().g_gminResistance;
  const int* pins = Compile().g_pinNodes;
  const int inner = NewInternalNode();
  // Each step from here runs only while no error is pending, so a failed attribute leaves no
  // further devices behind.
  if (error == kMsgOk) meter->sense = NewVoltageSource(pins[0], inner, kSpiceVoltageSourceType, 0.0, error);
  if (error == kMsgOk) NewResistor(inner, pins[1], inputResistance, 0, error);
  if (error == kMsgOk) meter->high = EvaluatePartAttribute(part, kAttrHigh, error);
  meter->plus = pins[0];
  meter->minus = pins[1];
  if (error != kMsgOk) return error;
  return LinkDeviceToPart(&meter->header, kMeterType, nullptr, nullptr, part);
}

}  // namespace qv
