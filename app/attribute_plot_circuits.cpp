#include "app/attribute_plot_circuits.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdio>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/node_numbering.h"
#include "circuit/part_naming.h"
#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "editor/source_waveform_tabs.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr MessageId kMsgComponentMissing = 15080;  // "Component(s) not found."
constexpr int kRowLinearXBit = 0x40, kRowLinearYBit = 0x80;

std::string WithName(const char* pattern, const std::string& name) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += name;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string Printed(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

bool IsPType(int type) { return type == 7 || type == 38 || type == 8 || type == 24; }

// Diode: a battery across the diode, swept forward or into breakdown.
TestCircuit Diode(const CurveRequest& r) {
  TestCircuit c;
  c.kind = 2;
  c.parts = {{"Battery", "V1", "10", "", {"A", "0"}}, {"Diode", r.partName, r.value, r.modelName, {"A", "0"}}};
  const bool forward = r.curve == 0;
  std::string range = ".9,.4,.001";
  if (!forward) {
    const double bv = std::trunc(ModelParameterOf(r.modelText, "BV", 100) * 10) / 10;
    const double rs = ModelParameterOf(r.modelText, "RS", 0), ibv = ModelParameterOf(r.modelText, "IBV", 1e-10);
    range = Printed("%g,%g,.001", -(bv + 0.3), 2 * rs * ibv - bv + 0.2);
  }
  c.defaults = {{kDcName1, "V1"}, {kDcRange1, range}, {kDcName2, ""}, {kDcRange2, ""}};
  c.sweep1Method = kSweepLinear;
  c.sweep2Method = kSweepNone;
  c.rows = {{WithName("V(%s)", r.partName), WithName("I(%s)", r.partName), "2", "8.41659,5.08914e-006",
             forward ? kRowLinearXBit : kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// Bipolar transistors: output curves, current gain, saturation voltage and the AC gain.
std::optional<TestCircuit> Bipolar(const CurveRequest& r) {
  const bool p = IsPType(r.electricalType);
  const bool four = r.electricalType == 36 || r.electricalType == 38;
  const std::string component = std::string(p ? "PNP" : "NPN") + (four ? "4" : "");
  const std::string& q = r.partName;
  auto dut = [&](std::vector<std::string> nodes, bool withValue) {
    if (four) nodes.push_back("0");
    return TestCircuitPart{component, q, withValue ? r.value : std::string(), r.modelName, std::move(nodes)};
  };
  TestCircuit c;
  c.kind = 2;
  c.titleSuffix = " $Temperature";
  switch (r.curve) {
    case 0:  // Ic vs. Vce: the collector swept, the base driven by a stepped current
      c.parts = {dut({"C", "B", "0"}, true), {"Voltage Source", "VCC", "10", "", {"C", "0"}},
                 {"Current Source", "IB", "1MA", "", {"0", "B"}}};
      c.defaults = {{kDcName1, "VCC"}, {kDcRange1, p ? "-5v,0,-1" : "5v,0,1"},
                    {kDcName2, "IB"},  {kDcRange2, p ? "-5ma,0,-.5ma" : "5ma,0,.5ma"},
                    {kDcTemperature, "27"}};
      c.sweep1Method = kSweepAuto;
      c.sweep2Method = kSweepLinear;
      c.titleSuffix += " $DCSource2";
      c.rows = {{WithName("Vce(%s)", q), WithName("Ic(%s)", q), p ? "-5,-.01" : "5,.01", p ? "-150M,50M" : "200ma",
                 kRowLinearXBit | kRowLinearYBit}};
      break;
    case 1:  // DC current gain: the base current swept over decades, the collector held
      c.parts = {dut({"C", "B", "0"}, true), {"Battery", "V1", "5", "", p ? std::vector<std::string>{"0", "C"} : std::vector<std::string>{"C", "0"}},
                 {"Current Source", "I1", "1m", "", p ? std::vector<std::string>{"B", "0"} : std::vector<std::string>{"0", "B"}}};
      c.defaults = {{kDcName1, "I1"}, {kDcRange1, "100m,1u,1.2"}, {kDcName2, ""}, {kDcRange2, ""}, {kDcTemperature, "27"}};
      c.sweep1Method = kSweepLog;
      c.sweep2Method = kSweepNone;
      c.rows = {{WithName(p ? "ABS(IC(%s))" : "IC(%s)", q), "IC(" + q + ")/IB(" + q + ")", p ? "100m,2u" : ".1,1e-6",
                 p ? "250,25" : "100,1", 0}};
      break;
    case 2:  // saturation voltage: the base driven with a tenth of the collector current
      c.parts = {dut({"C", "B", "0"}, true),
                 {"Current Source", "IC", "1MA", "", p ? std::vector<std::string>{"C", "0"} : std::vector<std::string>{"0", "C"}},
                 {"NFI", "G1", "I(IC)/10", "", p ? std::vector<std::string>{"B", "0"} : std::vector<std::string>{"0", "B"}}};
      c.defaults = {{kDcName1, "IC"}, {kDcRange1, "1,1m,1.1"}, {kDcName2, ""}, {kDcRange2, ""}, {kDcTemperature, "27"}};
      c.sweep1Method = kSweepLog;
      c.sweep2Method = kSweepNone;
      c.rows = {{WithName(p ? "abs(ic(%s))" : "ic(%s)", q), WithName(p ? "Vec(%s)" : "Vce(%s)", q),
                 p ? "1000m,10m" : "90,1m", p ? "500m,0" : "2.5", kRowLinearYBit}};
      break;
    case 3:  // current gain over frequency
      c.kind = 1;
      c.parts = {dut({"C", "B", "0"}, false), {"Battery", "V1", p ? "-10" : "10", "", {"C", "0"}},
                 {"Current Source", "IB", p ? "DC -1m ac 1" : "DC 1m ac 1", "", {"0", "B"}}};
      c.defaults = {{kAcFrequencyRange, "1E9,1e3"}, {kAcMaxChange, "1"}};
      c.acSweepMethod = kSweepAuto;
      c.rows = {{"F", "db(IC(" + q + ")/IB(" + q + "))", "1E9,1e3", "60,-40", kRowLinearYBit}};
      break;
    default:
      return std::nullopt;
  }
  return c;
}

// Field-effect transistors: drain curves stepped by the gate voltage.
std::optional<TestCircuit> FieldEffect(const CurveRequest& r) {
  const int t = r.electricalType;
  const bool p = IsPType(t);
  const bool mos = t == 8 || t == 9;
  TestCircuit c;
  c.kind = 2;
  std::vector<std::string> nodes = {"D", "G", "0"};
  if (mos) nodes.push_back("0");
  const char* component = t == 48 ? "GaAsFET" : t == 25 ? "NJFET" : t == 24 ? "PJFET" : t == 9 ? "NMOS" : "PMOS";
  c.parts = {{component, r.partName, r.value, r.modelName, nodes},
             {"Voltage Source", "VGG", mos ? "DC 1" : "DC 0", "", {"G", "0"}},
             {"Voltage Source", "VDD", p ? "DC -10" : "DC 10", "", {"D", "0"}}};
  std::string range1, range2;
  if (mos) {
    double level = ParseNumber(r.level.c_str());
    if (EqualNoCase(r.level, "UNDEFINED") || r.level.empty()) level = 1;
    const bool low = level < 8;
    range1 = low ? (p ? "-20,0,-.1" : "20,0,.1") : (p ? "-3v,0,-.1" : "3v,0,.1");
    range2 = low ? (p ? "-8,0,-1" : "8,0,1") : (p ? "-3,1,-.25" : "3,1,.25");
  } else if (t == 48) {
    range1 = "10,0,1";
    range2 = "-2,0,-0.5";
  } else {
    range1 = p ? "-20,0,-.1" : "10,0,.1";
    range2 = p ? "2,0,.5" : "-2,0,-0.5";
  }
  c.defaults = {{kDcName1, "VDD"}, {kDcRange1, range1}, {kDcName2, "VGG"}, {kDcRange2, range2}};
  c.sweep1Method = kSweepAuto;
  c.sweep2Method = kSweepLinear;
  const std::string xRange = mos ? (p ? "-20,0" : "20") : (p ? "-15,0" : "10");
  const std::string yRange = mos ? (p ? "-20,0" : "20") : (p ? "-5m" : ".05");
  c.rows = {{WithName("VDS(%s)", r.partName), WithName("ID(%s)", r.partName), xRange, yRange,
             kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// The pulse and sine sources: their voltage over two periods of their model.
TestCircuit TimeSource(const CurveRequest& r) {
  const bool pulse = r.electricalType == 13;
  double span = pulse ? 2 * ModelParameterOf(r.modelText, "P5", 1e-6) : 0;
  if (pulse && span == 0) span = 1e-6;
  if (!pulse) {
    const double f = ModelParameterOf(r.modelText, "F", 1e6);
    span = f == 0 ? 1 : 2 / f;
  }
  TestCircuit c;
  c.kind = 0;
  c.parts = {{pulse ? "Pulse Source" : "Sine Source", r.partName, "", r.modelName, {"OUT", "0"}}};
  char range[48], step[48];
  std::snprintf(range, sizeof range, "%g", span);
  std::snprintf(step, sizeof step, "%g", span / std::max(r.plotWidth, 1));
  c.defaults = {{kTranTimeRange, range}, {kTranMaxTimeStep, step}};
  c.rows = {{"T", WithName("V(%s)", r.partName), range, pulse ? "8,-2" : "1,-1", kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// The time a source's waveform needs to show itself: two periods, the exponential's
// settling, twice a table's span ...; 100 without a waveform, 1e-6 instead of 0.
double SourceTimeSpan(const std::string& value) {
  const SourcePageFields f = SplitSourceValue(value, value);
  const std::string keyword = f.tab > 0 && f.tab < kSourceTabCount ? SourceTabTable[f.tab].keyword : "";
  auto p = [&](int i) {
    const std::string& text = f.parameters[static_cast<std::size_t>(i)];
    return text.empty() ? 0.0 : ParseNumber(text.c_str());
  };
  double span = 100;
  if (keyword == "PULSE") {
    span = 2 * p(6);
  } else if (keyword == "SIN") {
    span = p(2) == 0 ? 0 : 2 / p(2);
  } else if (keyword == "EXP") {
    span = 5 * (p(3) + p(5)) + p(2) + p(4);
  } else if (keyword == "PWL") {
    // The table's pairs "t,v t,v ...": the last time.
    std::string table = f.parameters[0];
    std::replace_if(table.begin(), table.end(), [](char c) { return c == ',' || c == '(' || c == ')'; }, ' ');
    std::vector<std::string> words;
    for (std::size_t at = 0; at < table.size();) {
      const std::size_t start = table.find_first_not_of(" \t", at);
      if (start == std::string::npos) break;
      const std::size_t end = table.find_first_of(" \t", start);
      words.push_back(table.substr(start, end == std::string::npos ? std::string::npos : end - start));
      at = end == std::string::npos ? table.size() : end;
    }
    span = words.size() >= 2 ? 2 * ParseNumber(words[(words.size() - 2) & ~std::size_t{1}].c_str()) : 1;
  } else if (keyword == "NOISE") {
    span = 2 * p(3);  // the generated table ends at the end time
  } else if (keyword == "SFFM") {
    const double carrier = p(2), modulation = p(4);
    double f0 = std::min(carrier, modulation);
    if (f0 == 0) f0 = carrier != 0 ? carrier : modulation;
    if (f0 == 0) f0 = 1e6;
    span = 2 / f0;
  } else if (keyword == "GAUSSIAN") {
    span = 2 * p(3);
  }
  return span == 0 ? 1e-6 : span;
}

// Batteries and SPICE sources: the source alone (a current source drives one ohm) over the
// time its waveform needs.
TestCircuit SpiceSource(const CurveRequest& r) {
  const bool current = r.electricalType == 11 || r.electricalType == 21;
  const double span = SourceTimeSpan(r.value);
  TestCircuit c;
  c.kind = 0;
  c.parts = {{current ? "Current Source" : "Voltage Source", r.partName, r.value, "", {"OUT", "0"}}};
  if (current) c.parts.push_back({"Resistor", "R1", "1", "", {"OUT", "0"}});
  char range[48], step[48];
  std::snprintf(range, sizeof range, "%g", span);
  std::snprintf(step, sizeof step, "%g", span / std::max(r.plotWidth, 1));
  c.defaults = {{kTranTimeRange, range}, {kTranMaxTimeStep, step}};
  c.rows = {{"T", WithName(current ? "I(%s)" : "V(%s)", r.partName), range, "2.5", kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// The statement with the parameter given the text: an earlier setting removed, the new one
// put before the closing parenthesis (or at the end).
std::string WithModelParameter(std::string statement, const std::string& parameter, const std::string& text) {
  std::string upper = statement;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::size_t at = 0; (at = upper.find(parameter, at)) != std::string::npos;) {
    const bool startsWord = at == 0 || std::string(" (\t,+\n").find(upper[at - 1]) != std::string::npos;
    std::size_t after = upper.find_first_not_of(' ', at + parameter.size());
    if (!startsWord || after == std::string::npos || upper[after] != '=') {
      at += parameter.size();
      continue;
    }
    std::size_t end = upper.find_first_not_of(' ', after + 1);
    end = end == std::string::npos ? upper.size() : upper.find_first_of(" \t,)\r\n", end);
    if (end == std::string::npos) end = upper.size();
    statement.erase(at, end - at);
    upper.erase(at, end - at);
  }
  const std::size_t close = statement.rfind(')');
  const std::string setting = " " + parameter + "=" + text;
  if (close == std::string::npos) return statement + setting;
  statement.insert(close, setting);
  return statement;
}

// Where a curve's time range is taken from the edited circuit: its own transient range, or
// the fallback; the step a thousandth of it unless the circuit names one.
void TimeRangeOfCircuit(const CurveRequest& r, const char* fallback, bool circuitStep, TestCircuit& c) {
  const std::string range = r.circuitTimeRange.empty() ? fallback : r.circuitTimeRange;
  const std::string step =
      circuitStep && !r.circuitMaxTimeStep.empty() ? r.circuitMaxTimeStep : "(" + range + ")/1000";
  c.defaults = {{kTranTimeRange, range}, {kTranMaxTimeStep, step}};
}

// The edited part's own library component, for parts shown as they are.
std::string OwnComponent(const CurveRequest& r, const char* fallback) {
  return r.componentName.empty() ? fallback : r.componentName;
}

// The function sources: the expression over the edited circuit's time range. A current
// source drives one ohm, so that its node has a path to ground and its current shows.
TestCircuit FunctionSourceCircuit(const CurveRequest& r) {
  const bool current = r.electricalType == 35;
  TestCircuit c;
  c.kind = 0;
  c.parts = {{OwnComponent(r, current ? "NFI" : "NFV"), r.partName, "", "", {"OUT", "0"}, r.typeAttributes}};
  if (current) c.parts.push_back({"Resistor", "R1", "1", "", {"OUT", "0"}});
  TimeRangeOfCircuit(r, "3u", false, c);
  c.rows = {{"T", WithName(current ? "I(%s)" : "V(%s)", r.partName), "3u", "8,-2", kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// The user source: its waveform file's time span (1 ms when it has no points).
std::optional<TestCircuit> UserSourceCircuit(const CurveRequest& r) {
  if (!r.userWaveformEnd) return std::nullopt;
  TestCircuit c;
  c.kind = 0;
  c.parts = {{OwnComponent(r, "User Source"), r.partName, "", "", {"OUT", "0"}, r.typeAttributes}};
  char range[48] = "1m";
  if (*r.userWaveformEnd > 0) std::snprintf(range, sizeof range, "%g", *r.userWaveformEnd);
  c.defaults = {{kTranTimeRange, range}, {kTranMaxTimeStep, "(" + std::string(range) + ")/1000"}};
  c.rows = {{"T", WithName("V(%s)", r.partName), "3u", "8,-2", kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// The opamp's open-loop gain over frequency: the plus input driven (a pulse source gives
// 1 V in AC), the minus input grounded, the supplies at 15 V. The offset voltage is left
// out of the model so that the operating point does not saturate the output.
TestCircuit OpampCircuit(const CurveRequest& r) {
  TestCircuit c;
  c.kind = 1;
  c.parts = {{"Pulse Source", "PULSE$", "", "PULSE", {"IN", "0"}},
             {"Battery", "V4_BAT$", "15", "", {"VCC", "0"}},
             {"Battery", "V5_BAT$", "15", "", {"0", "VEE"}},
             {"Opamp", r.partName, r.value, r.modelName, {"IN", "0", "VEE", "out", "VCC"}}};
  c.text = WithModelParameter(r.modelText, "VOFF", "0") +
           "\r\n.MODEL PULSE PUL (VONE=10 P1=1U P2=1.01U P3=5U P4=5.01U P5=10U)";
  c.defaults = {{kAcFrequencyRange, "1E9,.1"}, {kAcMaxChange, "2"}};
  c.acSweepMethod = kSweepLog;
  c.rows = {{"F", "db(V(out))", "1e+009,.1", "150,-100", kRowLinearYBit}};
  return c;
}

// The IGBT's output curves: the collector swept, the gate stepped.
TestCircuit IgbtCircuit(const CurveRequest& r) {
  TestCircuit c;
  c.kind = 2;
  c.parts = {{"Battery", "VDD", "300", "", {"C", "0"}},
             {"Voltage Source", "VG", "0", "", {"G", "0"}},
             {"IGBT", r.partName, r.value, r.modelName, {"C", "G", "0"}}};
  c.defaults = {{kDcName1, "VDD"}, {kDcRange1, "25,0,.1"}, {kDcName2, "VG"}, {kDcRange2, "20,4,2"}};
  c.sweep1Method = kSweepLinear;
  c.sweep2Method = kSweepLinear;
  c.rows = {{WithName("VCE(%s)", r.partName), WithName("IC(%s)", r.partName), "AutoAlways", "80,0",
             kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// The magnetic core: a coupling of one winding driven by a slow sine through 0.2 ohm; the
// loop of flux density over field strength.
TestCircuit MagneticCoreCircuit(const CurveRequest& r) {
  TestCircuit c;
  c.kind = 0;
  std::vector<std::pair<int, std::string>> copied;
  for (auto [id, text] : r.typeAttributes) {
    // A coupling of the edited circuit names its windings: here the one winding L1.
    if (id == AttributeIdFromName("INDUCTORS")) continue;
    const std::size_t cut = text.find_first_of(" ,");
    if (cut != std::string::npos) text.resize(cut);
    copied.emplace_back(id, text);
  }
  copied.emplace_back(AttributeIdFromName("INDUCTORS"), "L1");
  c.parts = {{"K", r.partName, "", "", {}, copied},
             {"Sine Source", "V1", "", "V1", {"A", "0"}},
             {"Resistor", "R1", ".2", "", {"A", "B"}},
             {"Inductor", "L1", "1 IC=1", "", {"B", "0"}}};
  c.text = r.modelText + "\r\n.MODEL V1 SIN (F=1 RS=0.0001)";
  c.defaults = {{kTranTimeRange, "1.5"}, {kTranMaxTimeStep, "1"}};
  c.rows = {{"H(L1)", "B(L1)", "4,-6", "8000,-12000", kRowLinearXBit | kRowLinearYBit}};
  return c;
}

// Laplace, table and z-domain sources: the gain and phase over frequency, or the answer
// to a step, of the source driven by a pulse of voltage or current.
std::optional<TestCircuit> TransferSourceCircuit(const CurveRequest& r) {
  int t = r.electricalType;
  const bool z = t >= 131;
  t = z ? t - 100 : t >= 43 ? t - 12 : t;
  const bool currentOut = t == 31 || t == 32, currentIn = t == 32 || t == 34;
  const std::string component = OwnComponent(r, "LFVofV");
  TestCircuit c;
  const std::string name = currentOut ? "OUT" : r.partName;
  // A current-controlled input is driven by the current source "In": its node takes
  // another name, as a part and a node may not share one.
  const std::string in = currentIn ? "CTL" : "IN";
  c.parts = {{component, name, "", "", {currentOut ? "O" : "OUT", "0", in, "0"}, r.typeAttributes}};
  if (currentIn) {
    c.parts.push_back({"Current Source", "In", z ? "AC 1 pulse 0 1 100u 0 0 500u 1m" : "AC 1 pulse 0 1 100n 0 0 500n 1u",
                       "", {"0", in}});
  } else {
    c.parts.push_back({"Pulse Source", "PULSE", "", "PULSE", {"IN", "0"}});
    c.text = z ? ".MODEL PULSE PUL (VONE=1 P1=0 P2=10u P3=520u P4=530u P5=1m)" : ".MODEL PULSE PUL (VONE=1 P2=100N P4=500N)";
  }
  if (currentOut) c.parts.push_back({"Resistor", "R1", "1", "", {"O", "0"}});
  const std::string output = currentOut ? "I(OUT)" : "V(OUT)", input = currentIn ? "I(IN)" : "V(IN)";
  if (r.curve == 1) {
    c.kind = 0;
    c.defaults = {{kTranTimeRange, z ? "2m" : "1u"}, {kTranMaxTimeStep, z ? "2u" : "0"}, {kTranPointCount, "512"}};
    const char* xRange = z ? "2m" : "1e-6";
    c.rows = {{"T", input, xRange, "3,-2", kRowLinearXBit | kRowLinearYBit},
              {"T", output, xRange, "3,-2", kRowLinearXBit | kRowLinearYBit}};
  } else if (r.curve == 0) {
    c.kind = 1;
    c.defaults = {{kAcFrequencyRange, z ? "10k,1" : "1e9,1khz"}, {kAcPointCount, "400"}, {kAcMaxChange, "1"}};
    c.acSweepMethod = z ? kSweepLinear : kSweepLog;
    const int options = z ? kRowLinearXBit | kRowLinearYBit : kRowLinearYBit;
    c.rows = {{"F", "dB(" + output + ")", "1000000000,1000", "20,-80", options},
              {"F", "PH(" + output + ")", "1000000000,1000", "-0.0007453668817816723,-200", options}};
  } else {
    return std::nullopt;
  }
  return c;
}

// Digital stimuli, switches and states: each output's state over the edited circuit's time
// range. An output's node, joined to nothing else, is numbered by its place.
TestCircuit DigitalSourceCircuit(const CurveRequest& r) {
  TestCircuit c;
  c.kind = 0;
  c.parts = {{OwnComponent(r, "Digital Stimulus"), r.partName, "", "", {}, r.typeAttributes}};
  TimeRangeOfCircuit(r, "10u", true, c);
  for (int i = 0; i < std::max(r.outputCount, 1); ++i)
    c.rows.push_back({"T", "D(" + std::to_string(i + 1) + ")", "200n", "N/A", kRowLinearXBit | kRowLinearYBit});
  return c;
}

bool IsSpiceSourceType(int type) { return type == 1 || type == 11 || type == 21 || type == 30 || type == 129; }

}  // namespace

std::optional<TestCircuit> DescribeTestCircuit(const CurveRequest& r) {
  // Batteries and SPICE sources carry their waveform in their value; every other family
  // built here needs its model.
  if (IsSpiceSourceType(r.electricalType)) return SpiceSource(r);
  // The function, user and transfer sources carry everything in their own attributes.
  switch (r.electricalType) {
    case 35: case 37: return FunctionSourceCircuit(r);
    case 16: return UserSourceCircuit(r);
    case 117: case 124: case 128: case 130: return DigitalSourceCircuit(r);
    case 31: case 32: case 33: case 34: case 43: case 44: case 45: case 46:
    case 131: case 132: case 133: case 134: return TransferSourceCircuit(r);
    default: break;
  }
  if (r.modelText.empty()) return std::nullopt;
  std::optional<TestCircuit> c;
  switch (r.electricalType) {
    case 19: return OpampCircuit(r);
    case 123: return MagneticCoreCircuit(r);
    case 147: c = IgbtCircuit(r); break;
    case 5: c = Diode(r); break;
    case 6: case 7: case 36: case 38: c = Bipolar(r); break;
    case 8: case 9: case 24: case 25: case 48: c = FieldEffect(r); break;
    case 13: case 17: c = TimeSource(r); break;
    default: return std::nullopt;
  }
  if (c) c->text = r.modelText;
  return c;
}

MessageId PlaceTestCircuit(CCirDoc& schematic, const TestCircuit& circuit) {
  const ComponentDefinition* ground = FindComponentByName("Ground", nullptr, false);
  CircuitModel& model = schematic.circuit;
  int column = 0;
  for (const TestCircuitPart& wanted : circuit.parts) {
    const ComponentDefinition* component = FindComponentByName(wanted.component, nullptr, false);
    if (!component || !ground) {
      ReportMessage("E", kMsgComponentMissing, (component ? std::string("Ground") : wanted.component).c_str());
      return kMsgAlreadyReported;
    }
    CircuitElement& part = *model.NewElement();
    part.kind = kElementPart;
    part.definition = component;
    part.page = 0;
    part.x1 = part.x2 = 10 + 12 * column++;
    part.y1 = part.y2 = 20;
    part.pinNodes.assign(component->pins.size(), 0);
    if (AddDefaultAttributesPlain(model, part, 0) != kMsgOk) return kMsgAlreadyReported;
    SetAttributeValue(model, part, kAttrPart, wanted.name);
    if (!wanted.value.empty()) SetAttributeValue(model, part, kAttrValue, wanted.value);
    if (!wanted.model.empty()) SetAttributeValue(model, part, kAttrModel, wanted.model);
    for (const auto& [id, text] : wanted.attributes) SetAttributeValue(model, part, id, text);
    for (int pin = 0; pin < static_cast<int>(wanted.nodes.size()) && pin < part.PinCount(); ++pin) {
      const GridPoint at = GetPinPosition(&part, pin);
      if (wanted.nodes[static_cast<std::size_t>(pin)] == "0") {
        CircuitElement& g = *model.NewElement();
        g.kind = kElementPart;
        g.definition = ground;
        g.page = 0;
        g.x1 = g.x2 = at.x;
        g.y1 = g.y2 = at.y;
        g.pinNodes.assign(ground->pins.size(), 0);
        continue;
      }
      GridTextRecord& label = *model.NewGridText();
      label.text = wanted.nodes[static_cast<std::size_t>(pin)];
      label.x = at.x;
      label.y = at.y;
      label.page = 0;
      UpdateGridTextNodeFlag(label);
    }
  }
  for (int page = 0; page < static_cast<int>(model.pages.size()); ++page)
    if (TextBuffer* text = schematic.PageText(page)) {
      text->SetText(circuit.text);
      break;
    }
  RecountPartNames(model);
  // A schematic without a window is not renumbered by the compile: its nodes are
  // numbered here, once the circuit stands.
  model.renumberNeeded = false;
  return NumberNodes(model) == kMsgOk ? kMsgOk : kMsgAlreadyReported;
}

void ApplyTestCircuitLimits(CG2DDoc& plot, const TestCircuit& circuit, bool useDefaults) {
  AnalysisLimitsData& limits = plot.limits;
  if (useDefaults)
    for (const auto& [field, text] : circuit.defaults)
      if (std::string* f = limits.Field(circuit.kind, field)) *f = text;
  if (circuit.kind == 2) {
    limits.dcSweep1Method = circuit.sweep1Method;
    limits.dcSweep2Method = circuit.sweep2Method;
  } else if (circuit.kind == 1) {
    limits.acSweepMethod = circuit.acSweepMethod;
  }
  limits.SetLimitsRowCount(circuit.kind, 0);
  limits.SetLimitsRowCount(circuit.kind, static_cast<int>(circuit.rows.size()));
  for (std::size_t i = 0; i < circuit.rows.size(); ++i) {
    LimitsRow& row = limits.kinds[static_cast<std::size_t>(circuit.kind)].rows[i];
    const TestCircuitRow& wanted = circuit.rows[i];
    row.SetDefaultStyle(static_cast<int>(i));
    row.xExpression = wanted.x;
    row.yExpression = wanted.y;
    row.xRange = wanted.xRange;
    row.yRange = wanted.yRange;
    row.options = static_cast<std::uint16_t>(wanted.options);
    row.plotGroup = '1';
  }
}

}  // namespace qv
