// The animated and display parts other than the LED and the meter: displays that only
// show node states, lamps and bars that sense a current, the interactive switches, the
// relay, the timer and the DC motor.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "circuit/animation_states.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/text_utils.h"
#include "devices/controlled_source_records.h"
#include "devices/display_records.h"
#include "devices/model_type_table.h"
#include "devices/switch_records.h"
#include "devices/timed_part_records.h"
#include "netlist/builders/build_display_parts.h"
#include "netlist/builders/build_opamps.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/options_table.h"

namespace qv {
namespace {

constexpr std::int32_t kTagTimer = 45;
constexpr int kAttrTurnOnVoltages = 62, kAttrHigh = 64, kAttrLow = 65, kAttrLin = 66, kAttrIon = 67,
              kAttrIoff = 68, kAttrRpspv = 71, kAttrRmotor = 78, kAttrLmotor = 79, kAttrInputExpression = 80,
              kAttrElapsedScale = 81, kAttrIncrement = 82, kAttrInitial = 83, kAttrMin = 84, kAttrMax = 85,
              kAttrRin = 91, kAttrBidirectional = 92;

// The node numbers of the part being built, indexed by its pin order.
const int* Pins() { return Compile().g_pinNodes; }
double NodeToGround() { return OptionsGlobals().values.R_NODE_GND; }

// A zero-volt source from the pin to a new node, which it returns (-1 after a failure).
int SensedNode(int pin, SpiceSource*& sense, MessageId& error) {
  // The node is made first because the source needs both of its ends. At zero volts the node
  // follows the pin exactly, and the source's branch current is the current flowing from the pin
  // into the part. Whatever the builder hangs on the returned node is therefore measured without
  // changing the circuit.
  const int node = NewInternalNode();
  sense = NewVoltageSource(pin, node, kSpiceVoltageSourceType, 0.0, error);
  return sense ? node : -1;
}

// One pole of a switch: sensed at its first pin, the state resistance to its second pin
// and R_NODE_GND from the sensed node to ground.
void BuildPole(int from, int to, double resistance, SpiceSource*& sense, Resistor*& state, Resistor*& ground,
               MessageId& error) {
  // The state resistor must start at the sensed node, not at the pin, or the switch current would
  // bypass the sense source. After a failure nothing more is built and the reason stays in error.
  const int node = SensedNode(from, sense, error);
  if (node < 0) return;
  state = NewResistor(node, to, resistance, 0, error);
  // Ties the pole to ground through a resistance that does not depend on the switch state, so the
  // sensed node keeps a resistive path even when the state resistance is very large.
  ground = NewResistor(node, 0, NodeToGround(), 0, error);
}

// An animated switch's device with its RON and ROFF; null after a failure (in error).
template <class Record>
Record* NewAnimatedSwitch(DeviceKind kind, const CircuitElement& part, MessageId& error) {
  // The record exists before its attributes are read. A null result can therefore mean a failed
  // allocation or a bad RON or ROFF, and callers tell success from failure by the pointer and
  // error together.
  auto* s = AllocateRecord<Record>(kind, kTagOther, nullptr, error);
  if (!s) return nullptr;
  s->ron = EvaluatePartAttribute(part, kAttrRon, error);
  s->roff = EvaluatePartAttribute(part, kAttrRoff, error);
  return error == kMsgOk ? s : nullptr;
}

// Lets a builder end with a single return: an error collected on the way is handed back unchanged,
// and the device is not linked to its part.
MessageId Link(DeviceInstance& device, int type, CircuitElement& part, MessageId error) {
  return error != kMsgOk ? error : LinkDeviceToPart(&device, type, nullptr, nullptr, part);
}

// The relay contact's switch model, made for this relay and named by its number.
ModelInstance* RelayContactModel(const CircuitElement& part, const AnimatedRelay& relay, MessageId& error) {
  // The relay record must already hold ron, roff, ion and ioff, since they are printed into the
  // model statement below.
  ModelDocument* models = BuildModels();
  if (!models) {
    error = kMsgAlreadyReported;
    return nullptr;
  }
  char name[48];
  // BuildRelay allocates the relay before calling this, so the count moves on from one relay to
  // the next and their model names differ. The fixed text is 16 characters, which leaves ample
  // room for the digits in 48.
  std::snprintf(name, sizeof name, "$$$_$$$_WW_$_$_$%d", DeviceCount(DeviceKind::AnimatedRelay));
  char statement[256];
  // The relay's numbers travel as text, and %g keeps six significant digits: an ROFF of 1234567
  // reaches the model as 1.23457e+06.
  std::snprintf(statement, sizeof statement, ".model %s ISWITCH(RON=%g ROFF=%g ION=%g IOFF=%g)", name, relay.ron,
                relay.roff, relay.ion, relay.ioff);
  // The statement is registered in the part's own scope, and the lookup below uses the same scope,
  // so the name is found where it was just defined.
  ModelSourceLocation source;
  source.kind = 4;
  source.scope = PartScope(part);
  source.position[0] = part.page;
  if (ParseModelStatement(*models, statement, source, 0, "") != kMsgOk) {
    error = kMsgAlreadyReported;
    return nullptr;
  }
  // A negative row or a set failed flag both mean there is no usable model. The instance is then
  // null, and the caller gets an error instead of a switch without a model.
  int failed = 0;
  const int row = ResolveModelName(*models, kModelIswitch, source.scope, name, &failed);
  ModelInstance* instance = row >= 0 && !failed ? GetModelInstance(*models, -1, row) : nullptr;
  if (!instance) error = kMsgAlreadyReported;
  return instance;
}

// The timers' input expressions compile with the other device expressions.
MessageId CompileTimerExpressions(CompileDocument&) {
  // Runs as a device expression step, after BuildTimer has stored the text in timer->input. The
  // first timer that fails ends the step.
  for (Timer* timer : Devices<Timer>(DeviceKind::Timer)) {
    CompiledHolder compiled;
    if (MessageId r = CompilePartExpression(timer->header.part, timer->input, compiled)) return r;
  }
  return kMsgOk;
}

// A builder of the loop; the devices it makes besides the part's own belong to the part.
template <MessageId (*Build)(CircuitElement&)>
MessageId Builder(CircuitElement& part, int, const std::string&) {
  // The mark must be taken before Build runs, because ownership is given to what was added to the
  // device lists after it. This happens on failure too, so devices of a half-built part still name
  // their part. The template turns a plain builder into the signature the component loop expects;
  // the type and text arguments go unused.
  const DeviceListMark mark = MarkDeviceLists();
  const MessageId result = Build(part);
  OwnDevicesSince(mark, part);
  return result;
}

}  // namespace

// A display with fewer than seven pins is accepted: the missing segments read node 0, which is
// ground. With five pins, segments 5 and 6 are grounded. The nodes come from the part itself here,
// not from Pins().
MessageId BuildSevenSegment(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* display = AllocateRecord<SevenSegmentDisplay>(DeviceKind::SevenSegmentDisplay, kTagOther, nullptr, error);
  if (!display) return error;
  for (int i = 0; i < 7; ++i) display->segments[i] = i < part.PinCount() ? part.pinNodes[i] : 0;
  // Linked without a name check: the display takes part in no expression.
  display->header.part = &part;
  part.device = &display->header;
  return kMsgOk;
}

// Adds no sources or resistors; the record just remembers which node to show.
MessageId BuildDigitalLed(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* led = AllocateRecord<DigitalLed>(DeviceKind::DigitalLed, kTagOther, nullptr, error);
  if (!led) return error;
  led->pin = Pins()[0];
  return LinkDeviceToPart(&led->header, kDigitalLedType, nullptr, nullptr, part);
}

// Gives the three lamps the same load, a sense source in series with R_NODE_GND to ground, so a
// lamp's sensed current is its pin voltage divided by R_NODE_GND. At 5 V and 1 megohm that is 5
// microamperes.
MessageId BuildTrafficLight(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* light = AllocateRecord<TrafficLight>(DeviceKind::TrafficLight, kTagOther, nullptr, error);
  if (!light) return error;
  light->turnOnVoltage = EvaluatePartAttribute(part, kAttrTurnOnVoltages, error);
  // The error test in the loop condition stops at the first lamp that fails, and also skips all
  // three when the turn-on voltage could not be evaluated. Link then returns that error.
  for (int i = 0; i < 3 && error == kMsgOk; ++i) {
    light->lamps[i] = Pins()[i];
    const int node = SensedNode(Pins()[i], light->sense[i], error);
    if (node >= 0) light->groundResistors[i] = NewResistor(node, 0, NodeToGround(), 0, error);
  }
  return Link(light->header, kTrafficLightType, part, error);
}

MessageId BuildAnalogBar(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* bar = AllocateRecord<AnalogBar>(DeviceKind::AnalogBar, kTagOther, nullptr, error);
  if (!bar) return error;
  // The two limits are read before anything is added to the circuit, so a failure recorded in
  // error skips the sense source as well as the link.
  bar->low = EvaluatePartAttribute(part, kAttrLow, error);
  bar->high = EvaluatePartAttribute(part, kAttrHigh, error);
  bar->plus = Pins()[0];
  bar->minus = Pins()[1];
  if (error == kMsgOk) SensedNode(Pins()[0], bar->sense, error);
  return Link(bar->header, kAnalogBarType, part, error);
}

// Builds the relay from ordinary devices: a coil branch between pins 2 and 3, and a
// current-controlled switch between pins 0 and 1. The coil's sense source joins the two halves, so
// the coil has to be built first. With 12 V on a coil of 100 ohms the current settles at 0.12 A,
// and an ION of 0.1 then closes the contact.
MessageId BuildRelay(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* relay = AllocateRecord<AnimatedRelay>(DeviceKind::AnimatedRelay, kTagOther, nullptr, error);
  if (!relay) return error;
  relay->lin = EvaluatePartAttribute(part, kAttrLin, error);
  relay->ion = EvaluatePartAttribute(part, kAttrIon, error);
  relay->ioff = EvaluatePartAttribute(part, kAttrIoff, error);
  relay->ron = EvaluatePartAttribute(part, kAttrRon, error);
  relay->roff = EvaluatePartAttribute(part, kAttrRoff, error);
  relay->rin = EvaluatePartAttribute(part, kAttrRin, error);
  // Checked before the first node is made, so a bad attribute leaves no partial coil or contact
  // behind.
  if (error != kMsgOk) return error;
  // YES in upper or lower case gives 1; any other text, or none, gives 0.
  relay->bidirectional = EqualNoCase(GetAttributeValue(&part, AttributeKeyRef(kAttrBidirectional)), "YES") ? 1 : 0;
  const int* pins = Pins();
  relay->contact[0] = pins[0];
  relay->contact[1] = pins[1];
  relay->coil[0] = pins[2];
  relay->coil[1] = pins[3];
  // The coil: sense, inductance and resistance in series from pin 2 to pin 3.
  const int coil = SensedNode(pins[2], relay->coilSense, error);
  if (coil < 0) return error;
  // The inner node that joins the inductor to the resistor.
  const int back = NewInternalNode();
  if (!(relay->coilInductor = NewInductor(relay->lin, coil, back, error))) return error;
  if (!(relay->coilResistor = NewResistor(back, pins[3], relay->rin, 0, error))) return error;
  // The contact: a current switch from its sense node to pin 1, driven by the coil current.
  const int contact = SensedNode(pins[0], relay->contactSense, error);
  if (contact < 0) return error;
  auto* contactSwitch = AllocateRecord<CurrentSwitch>(DeviceKind::CurrentSwitch, kTagOther, nullptr, error);
  if (!contactSwitch) return error;
  relay->contactSwitch = contactSwitch;
  contactSwitch->p = contact;
  contactSwitch->m = pins[1];
  // The switch is controlled by the branch current of this source, which is why the coil's sense
  // source must exist by now.
  contactSwitch->controllingSource = &relay->coilSense->header;
  if (!(contactSwitch->header.model = RelayContactModel(part, *relay, error))) return error;
  return Link(relay->header, kRelayType, part, error);
}

// The state resistance stands between the two pins whether the switch is open or closed; the
// setting changes its value and not the circuit.
MessageId BuildSpstSwitch(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* s = NewAnimatedSwitch<SpstSwitch>(DeviceKind::SpstSwitch, part, error);
  const double state = GetSwitchStateResistance(part, error);
  // The pointer is tested after the resistance has been read, which is fine because that call uses
  // the part and not the record.
  if (!s || error != kMsgOk) return error;
  s->pins[0] = Pins()[0];
  s->pins[1] = Pins()[1];
  BuildPole(s->pins[0], s->pins[1], state, s->sense, s->stateResistor, s->groundResistor, error);
  return Link(s->header, kSpstSwitchType, part, error);
}

// The three pins have their own sense sources, and both throws meet at the sensed side of the
// common pin. With contact resistances of 0.01 and 1e6 ohms the common pin follows pin 0 and is
// nearly cut off from pin 1.
MessageId BuildSpdtSwitch(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* s = NewAnimatedSwitch<SpdtSwitch>(DeviceKind::SpdtSwitch, part, error);
  const double throw0 = GetSwitchContactResistance(part, error, 0);
  const double throw1 = GetSwitchContactResistance(part, error, 1);
  if (!s || error != kMsgOk) return error;
  const int* pins = Pins();
  s->throws[0] = pins[0];
  s->throws[1] = pins[1];
  s->common = pins[2];
  // A failed node turns the following ones into -1, so the single test of common covers all three.
  const int first = SensedNode(pins[0], s->sense[0], error);
  const int second = first >= 0 ? SensedNode(pins[1], s->sense[1], error) : -1;
  const int common = second >= 0 ? SensedNode(pins[2], s->sense[2], error) : -1;
  if (common < 0) return error;
  s->throwResistors[0] = NewResistor(first, common, throw0, 0, error);
  s->throwResistors[1] = NewResistor(second, common, throw1, 0, error);
  const int sensed[3] = {first, second, common};
  // The resistors start at the sensed nodes, so their small currents are included in what the
  // sense sources measure.
  for (int i = 0; i < 3; ++i) s->groundResistors[i] = NewResistor(sensed[i], 0, NodeToGround(), 0, error);
  return Link(s->header, kSpdtSwitchType, part, error);
}

// Both poles take the same state resistance, read once, so they open and close together.
MessageId BuildDpstSwitch(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* s = NewAnimatedSwitch<DpstSwitch>(DeviceKind::DpstSwitch, part, error);
  const double state = GetSwitchStateResistance(part, error);
  if (!s || error != kMsgOk) return error;
  for (int i = 0; i < 4; ++i) s->pins[i] = Pins()[i];
  // Two poles: pin 0 to pin 1 and pin 2 to pin 3.
  for (int pole = 0; pole < 2 && error == kMsgOk; ++pole)
    BuildPole(s->pins[2 * pole], s->pins[2 * pole + 1], state, s->sense[pole], s->stateResistors[pole],
              s->groundResistors[pole], error);
  return Link(s->header, kDpstSwitchType, part, error);
}

// Pins 0 to 2 are outputs and pin 3 is the reset input. The input expression is kept as text here
// and compiled later by CompileTimerExpressions, while the scale, increment and limits become
// numbers at once.
MessageId BuildTimer(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* timer = AllocateRecord<Timer>(DeviceKind::Timer, kTagTimer, nullptr, error);
  if (!timer) return error;
  const int* pins = Pins();
  timer->elapsedPin = pins[0];
  timer->countPin = pins[1];
  timer->startTimePin = pins[2];
  timer->resetPin = pins[3];
  // The outputs first: the timer drives these sources during the run.
  SpiceSource** outputs[3] = {&timer->elapsedSource, &timer->countSource, &timer->startTimeSource};
  for (int i = 0; i < 3; ++i)
    if (!(*outputs[i] = NewVoltageSource(pins[i], 0, kSpiceVoltageSourceType, 0.0, error))) return error;
  const std::string input = ExpandedAttributeText(part, kAttrInputExpression, error);
  if (error != kMsgOk) return error;
  // A timer must have an input expression, so an empty one is reported against the part and the
  // build ends.
  if (input.empty()) return ReportPartMessage(true, &part, kMsgMissingInputExpression);
  if (MessageId r = AppendExpressionText(input, timer->input)) return r;
  timer->elapsedScale = EvaluatePartAttribute(part, kAttrElapsedScale, error);
  timer->increment = EvaluatePartAttribute(part, kAttrIncrement, error);
  timer->initial = EvaluatePartAttribute(part, kAttrInitial, error);
  timer->minimum = EvaluatePartAttribute(part, kAttrMin, error);
  timer->maximum = EvaluatePartAttribute(part, kAttrMax, error);
  return Link(timer->header, kTimerType, part, error);
}

// Models the armature as a series resistance and inductance, and the speed as a voltage on pin 2.
MessageId BuildDcMotor(CircuitElement& part) {
  MessageId error = kMsgOk;
  auto* motor = AllocateRecord<DcMotor>(DeviceKind::DcMotor, kTagOther, nullptr, error);
  if (!motor) return error;
  // An animation state already on the part is reused. The cast gives null when there is none or
  // when it is of another type, and a new one then replaces it. If even that cannot be allocated
  // the motor is still built, which is why state is tested again below.
  auto* state = dynamic_cast<DcMotorAnimationState*>(part.Animation());
  if (!state) {
    state = new (std::nothrow) DcMotorAnimationState;
    if (state) part.Extras().animation.reset(state);
  }
  motor->rpspv = EvaluatePartAttribute(part, kAttrRpspv, error);
  motor->rmotor = EvaluatePartAttribute(part, kAttrRmotor, error);
  motor->lmotor = EvaluatePartAttribute(part, kAttrLmotor, error);
  if (error != kMsgOk) return error;
  // Copied after the error test, so the animation never receives a value from a failed evaluation.
  if (state) state->rpspv = motor->rpspv;
  const int* pins = Pins();
  motor->armature[0] = pins[0];
  motor->armature[1] = pins[1];
  motor->speed = pins[2];
  // The armature: sense, resistance and inductance in series from pin 0 to pin 1.
  const int sensed = SensedNode(pins[0], motor->sense, error);
  if (sensed < 0) return error;
  const int middle = NewInternalNode();
  if (!(motor->armatureResistor = NewResistor(sensed, middle, motor->rmotor, 0, error))) return error;
  if (!(motor->armatureInductor = NewInductor(motor->lmotor, middle, pins[1], error))) return error;
  if (!(motor->speedLoad = NewResistor(pins[2], 0, Compile().g_gminResistance, 0, error))) return error;
  // The speed output: the armature voltage times RPSPV, from pin 2 to ground.
  auto* speed = AllocateRecord<DependentSource>(DeviceKind::DependentSource, kTagOther, nullptr, error);
  if (!speed) return error;
  speed->electricalType = kTypeVofV;
  // The control voltage is taken at the outer pins and so includes the drop over the armature
  // resistance and inductance. With RPSPV at 2 and 12 V between pins 0 and 1, pin 2 stands at 24
  // V.
  speed->controlPlus = pins[0];
  speed->controlMinus = pins[1];
  speed->outputPlus = pins[2];
  speed->outputMinus = 0;
  speed->gain = motor->rpspv;
  motor->speedSource = speed;
  return Link(motor->header, kDcMotorType, part, error);
}

// Registers the builders by part type. They all go through Builder, so the inner resistors,
// sources and switches get their owner. The timer expressions need their own step because
// BuildTimer only stores the text.
void InstallDisplayPartBuilders() {
  SetComponentBuilder(kAnalogLedType, Builder<BuildAnalogLed>, false);
  SetComponentBuilder(kMeterType, Builder<BuildAnalogMeter>, false);
  SetComponentBuilder(kSevenSegmentType, Builder<BuildSevenSegment>, false);
  SetComponentBuilder(kDigitalLedType, Builder<BuildDigitalLed>, false);
  SetComponentBuilder(kTrafficLightType, Builder<BuildTrafficLight>, false);
  SetComponentBuilder(kAnalogBarType, Builder<BuildAnalogBar>, false);
  SetComponentBuilder(kRelayType, Builder<BuildRelay>, false);
  SetComponentBuilder(kSpstSwitchType, Builder<BuildSpstSwitch>, false);
  SetComponentBuilder(kSpdtSwitchType, Builder<BuildSpdtSwitch>, false);
  SetComponentBuilder(kDpstSwitchType, Builder<BuildDpstSwitch>, false);
  SetComponentBuilder(kTimerType, Builder<BuildTimer>, false);
  SetComponentBuilder(kDcMotorType, Builder<BuildDcMotor>, false);
  AddDeviceExpressionStep(CompileTimerExpressions);
}

}  // namespace qv
