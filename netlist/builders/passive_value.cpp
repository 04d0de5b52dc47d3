/*
 * Turns the VALUE text of a resistor, capacitor or inductor into numbers or expression records on
 * its device. ParsePassiveValue moves one cursor through the expanded text and hands it by
 * reference to the helpers, each leaving it behind what it has read. The first failure ends the
 * parse, and fields written before it keep their values. StorePassiveNominalValues is a separate
 * pass over the finished devices.
 */
#include "netlist/builders/passive_value.h"

#include <cctype>
#include <cstdlib>
#include <new>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "devices/passive_records.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/device_instance.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

constexpr std::size_t kKeywordMax = 50;

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Characters past the limit are dropped but still stepped over, so a 60-character word returns its
// first 50 and the cursor ends behind the whole word. The result is empty when the cursor is not
// on a name character.
std::string ReadKeyword(const char*& p) {
  std::string keyword;
  while (IsNameChar(*p)) {
    if (keyword.size() < kKeywordMax) keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    ++p;
  }
  return keyword;
}

// One value token after "=" or ",", computed; the failure is reported with the part.
MessageId ReadComputedValue(const char*& p, int scope, const CircuitElement& part, double& out) {
  std::string token;
  p += ScanValueToken(p, scope, &token, true, false);
  if (token.empty()) return ReportPartMessage(true, &part, kMsgMissingValue);
  MessageId error = kMsgOk;
  out = EvaluateNumberText(token.c_str(), &error);
  if (error != kMsgOk) {
    // The message goes out here, so the caller gets the already-reported code and does not report
    // it again.
    ReportMessage("NE", &part, error);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

// "=" must follow the keyword.
MessageId ExpectAssignment(const char*& p, const char* keyword, const CircuitElement& part) {
  SkipBlanks(p, false);
  if (*p != '=') return ReportPartMessage(true, &part, kMsgExpectingAfter, "=", keyword);
  ++p;
  SkipBlanks(p, false);
  return kMsgOk;
}

// A plain number needs no expression: the value is stored at once.
bool PlainNumber(const std::string& text, double& value) {
  // The output is overwritten even when the parse fails, so it may be used only after a true
  // result.
  if (text.empty() || text[0] == '{') return false;
  int error = 0;
  value = ParseNumber(text.c_str(), &error);
  return error == 0;
}

// "TC=0.01,0.002" stores tc1 = 0.01 and tc2 = 0.002 and sets both given flags; "TC=0.01" leaves
// tc2 and its flag alone. A flag is set only after its value has been computed.
MessageId ReadTemperatureCoefficients(const char*& p, int scope, PassiveValue& value, const CircuitElement& part) {
  if (MessageId r = ExpectAssignment(p, "TC", part)) return r;
  if (MessageId r = ReadComputedValue(p, scope, part, value.tc1)) return r;
  value.tc1Given = 1;
  SkipBlanks(p, false);
  if (*p == ',') {
    ++p;
    SkipBlanks(p, false);
    if (MessageId r = ReadComputedValue(p, scope, part, value.tc2)) return r;
    value.tc2Given = 1;
  }
  SkipBlanks(p, false);
  if (*p) {
    const char* start = p;
    const std::string word = ReadKeyword(p);
    return ReportPartMessage(true, &part, kMsgUnknownIdentifier, word.empty() ? start : word.c_str());
  }
  return kMsgOk;
}

// Moves an expression made for the part (its value or AC value) into a record of its own.
MessageId StoreExpressionRecord(const DeviceExpression& made, DeviceExpression*& record) {
  // On success the text belongs to the new record and the caller must not free it; only a failed
  // allocation frees it here.
  record = new (std::nothrow) DeviceExpression(made);
  if (record) return kMsgOk;
  std::free(made.text);
  AbortOutOfMemory();
  return kMsgAlreadyReported;
}

// The part's AC value, when it gives one, in a record of its own.
MessageId AppendPassiveFrequencyExpression(const CircuitElement& part, PassiveValue& value) {
  DeviceExpression freq = kNoDeviceExpression;
  if (MessageId r = AppendAcFrequencyExpression(part, freq)) {
    std::free(freq.text);
    return r;
  }
  // No text means no AC analysis or an empty FREQ, and the device's frequency record stays as it
  // was.
  if (!freq.text) return kMsgOk;
  return StoreExpressionRecord(freq, value.freqRecord);
}

}  // namespace

MessageId ParsePassiveValue(int electricalType, DeviceInstance& device, PassiveValue& value,
                            InitialCondition initial, ModelInstance* model, CircuitElement& part) {
  if (MessageId r = LinkDeviceToPart(&device, electricalType, model, nullptr, part)) return r;
  MessageId error = kMsgOk;
  const std::string text = ExpandedAttributeValue(part, kAttrValue, error);
  // Other expansion errors have not been shown yet and are reported here with the part.
  if (error != kMsgOk) return error == kMsgAlreadyReported ? error : ReportPartMessage(true, &part, error);
  const int scope = PartScope(part);

  const char* p = text.c_str();
  std::string token;
  p += ScanValueToken(p, scope, &token, true, false);
  if (token.empty()) return ReportPartMessage(true, &part, kMsgMissingValue);
  double number = 0.0;
  if (PlainNumber(token, number)) {
    value.value = value.workingValue = value.nominalValue = number;
  } else {
    DeviceExpression expression = kNoDeviceExpression;
    if (MessageId r = AppendExpressionText(token, expression)) return r;
    if (MessageId r = StoreExpressionRecord(expression, value.valueRecord)) return r;
  }
  // FREQ is an attribute of its own, so it is read before the early return for a VALUE that holds
  // nothing more.
  if (MessageId r = AppendPassiveFrequencyExpression(part, value)) return r;

  SkipBlanks(p, false);
  if (!*p) return kMsgOk;
  const char* keywordStart = p;
  const std::string keyword = ReadKeyword(p);
  if (keyword.empty()) return ReportExtraText(&part, keywordStart);
  // Type 2 takes only TC and the other types only IC, so a resistor with "IC=5" ends in the
  // unknown-identifier message. A capacitor with "10 IC=5" gets 10 as its value and 5 as its
  // initial condition.
  const bool resistor = electricalType == 2;
  if (resistor && keyword == "TC") {
    if (MessageId r = ReadTemperatureCoefficients(p, scope, value, part)) return r;
  } else if (!resistor && keyword == "IC" && initial.value) {
    if (MessageId r = ExpectAssignment(p, "IC", part)) return r;
    if (MessageId r = ReadComputedValue(p, scope, part, *initial.value)) return r;
    if (initial.given) *initial.given = 1;
  } else {
    return ReportPartMessage(true, &part, kMsgUnknownIdentifier, keyword.c_str());
  }
  SkipBlanks(p, false);
  if (*p) return ReportExtraText(&part, p);
  return kMsgOk;
}

// The built value overwrites the other two, so results of value expressions must already be in it
// when this runs.
MessageId StorePassiveNominalValues(CompileDocument&) {
  auto store = [](PassiveValue& v) { v.nominalValue = v.workingValue = v.value; };
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) store(r->v);
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) store(c->v);
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) store(l->v);
  return kMsgOk;
}

}  // namespace qv
