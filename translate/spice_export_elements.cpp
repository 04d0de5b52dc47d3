// The element lines of the SPICE text export: one line (sometimes with helper lines) per
// part of a scope, in the form the dialect reads; types a dialect cannot express become a
// comment block that keeps their nodes and attributes.
#include <cctype>
#include <cstring>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/reader/netlist_source.h"
#include "translate/nport_device.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

constexpr MessageId kMsgTransformerValue = 19630;

// Electrical type rows the writer dispatches on.
enum : int {
  kBattery = 1, kResistor = 2, kInductor = 3, kCapacitor = 4, kDiode = 5, kNpn = 6, kPnp = 7, kPmos = 8, kNmos = 9,
  kTransformer = 10, kISpice = 11, kPulse = 13, kTline = 15, kSine = 17, kOpamp = 19, kIsource = 21, kMacro = 22,
  kPjfet = 24, kNjfet = 25, kIofV = 26, kIofI = 27, kVofV = 28, kVofI = 29, kVSpice = 30, kLfIofV = 31, kLfVofV = 33,
  kNfi = 35, kNpn4 = 36, kNfv = 37, kPnp4 = 38, kNtIofV = 39, kNtVofV = 41, kLtIofV = 43, kLtVofV = 45,
  kGaasfet = 48, kSubckt = 49, kGIofV = 50, kFIofI = 51, kEVofV = 52, kHVofI = 53, kSwitchS = 115, kSwitchW = 116,
  kCoupling = 123, kAnalogState = 129, kZlfIofV = 131, kZlfVofV = 133, kNPort = 136, kIgbt = 147,
};

// Names separated by blanks or commas.
std::vector<std::string> SplitNameList(const std::string& text) {
  std::vector<std::string> names;
  std::string word;
  // The blank added at the end flushes the last word. Runs of separators give no empty names, so
  // "L1, L2" yields two.
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) names.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return names;
}

bool AcExported() { return (SpiceExport().runAnalyses & 2) != 0; }

// The main value is the type's first default attribute; 0 there means the type has none and gives
// empty text. A failed expansion is told through err, so the caller has to test err before it uses
// the result.
std::string MainValue(SpiceExportJob& job, const CircuitElement& part, MessageId& err) {
  const int attribute = ElectricalTypeTable[part.ElectricalType()].defaultAttributes[0];
  if (attribute == 0) return {};
  return ExpandPartAttributeValue(job.data->expansion, &part, attribute, err);
}

std::string Trimmed(std::string text) {
  const std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const std::size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// A value that SPICE cannot read as one number is put in braces.
std::string FormatValueText(const std::string& value, bool brace) {
  // Runs of blanks and tabs shrink to one blank before the braces go on: "a  +  b" becomes "{a +
  // b}". Text that needs no braces is returned untouched.
  if (!brace || !ValueNeedsBraces(value)) return value;
  std::string collapsed;
  for (char c : value) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += blank ? ' ' : c;
  }
  return "{" + Trimmed(collapsed) + "}";
}

// Collects one part's element line. The text lives in the output line made for the part and is not
// owned here. The writers finish that text before they add helper lines, which therefore follow
// the element line.
struct LineBuilder {
  SpiceExportJob& job;
  const CircuitElement& part;
  int scope;
  std::string name;
  std::vector<std::string> nodes;
  OutputLine* line;

  std::string& Text() { return line->text; }
  void NameAndNodes() {
    Text() += name;
    const int type = part.ElectricalType();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // The fourth node of a four-pin bipolar is its substrate. In PSpice and SPICE 3 it goes in
      // brackets, as in "Q1 3 2 0 [SUB] QMOD", so that a node name is not taken for the model
      // name.
      const bool substrate = i == 3 && (type == kNpn4 || type == kPnp4) &&
                             (job.dialect == kDialectPSpice || job.dialect == kDialectSpice3);
      Text() += substrate ? " [" + nodes[i] + "]" : " " + nodes[i];
    }
  }
  std::string Node(std::size_t i) const { return i < nodes.size() ? nodes[i] : std::string("0"); }
  void ModelName(bool end) {
    MessageId err = kMsgOk;
    const std::string model = ExpandPartAttributeText(job.data->expansion.expander, &part, kAttrModel, err);
    // SPICE 2G gets an underscore before a model name that starts with a digit: 2NA becomes _2NA.
    // WriteModelStatements applies the same rule to the .MODEL line, and the two must agree for
    // the reference to resolve.
    const bool underscore = job.dialect == kDialectSpice2G && !model.empty() && std::isdigit(static_cast<unsigned char>(model[0]));
    Text() += " " + std::string(underscore ? "_" : "") + model;
    if (end) Text() += "\n";
  }
  bool HasModel() const { return !GetAttributeValue(&part, kAttrModel).empty(); }
  // The main value: its first token (braced when needed), an IC= item, then the rest.
  void Value(const std::string& value, bool end) {
    const std::string v = Trimmed(value);
    if (v.empty()) {
      Text() += " 0";
    } else {
      std::size_t i = 0;
      int braces = 0;
      for (; i < v.size(); ++i) {
        if (v[i] == '{') ++braces;
        if (v[i] == '}') --braces;
        // A blank ends the first token outside braces only, so an expression such as {a + b} stays
        // in one piece.
        if (braces <= 0 && (v[i] == ' ' || v[i] == '\t')) break;
      }
      const std::string first = v.substr(0, i);
      std::string rest = Trimmed(v.substr(i));
      // A transmission line's first token can be a named item such as Z0=50, which braces around
      // the whole would spoil, so it is copied as it stands.
      Text() += " " + (part.ElectricalType() == kTline ? first : FormatValueText(first, true));
      if (rest.size() > 2 && EqualNoCase(std::string_view(rest).substr(0, 2), "IC")) {
        std::size_t k = 2;
        while (k < rest.size() && rest[k] == ' ') ++k;
        // Blanks around the equals sign are dropped and the initial value is braced on its own
        // when needed: "5 IC = 2 TC=1" comes out as "5 IC=2 TC=1". Without an equals sign the text
        // stays in rest and is copied unchanged.
        if (k < rest.size() && rest[k] == '=') {
          std::string icValue = Trimmed(rest.substr(k + 1));
          const std::size_t blank = icValue.find_first_of(" \t");
          const std::string after = blank == std::string::npos ? std::string() : Trimmed(icValue.substr(blank));
          icValue = icValue.substr(0, blank);
          Text() += " IC=" + FormatValueText(icValue, true);
          rest = after;
        }
      }
      if (!rest.empty()) Text() += " " + rest;
    }
    if (end) Text() += "\n";
  }
  void FreqIgnored() {
    const std::string& freq = GetAttributeValue(&part, 25);
    if (!AcExported() || freq.empty()) return;
    // The note has to sit on the element's own line, so the newline written before it is taken off
    // and put back after the note.
    if (!Text().empty() && Text().back() == '\n') Text().pop_back();
    Text() += ";'FREQ=" + freq + "' ignored.\n";
  }
  // A helper line of the part: its name, two nodes and the part's name again.
  void AddedLine(const char* format, const std::string& a, const std::string& b) {
    AppendOutputLine(scope, format, name.c_str(), a.c_str(), b.c_str(), name.c_str());
  }
};

const char* const kSourceKeywords[] = {"PULSE", "SIN", "EXP", "PWL", "SFFM", "AC", "DC", "FILE", "REPEAT", "FOR",
                                       "ENDREPEAT", "FOREVER", "TIME_SCALE_FACTOR", "VALUE_SCALE_FACTOR"};

void WriteSourceFunction(LineBuilder& b, std::string value) {
  std::string text;
  for (char c : value) {
    text += c;
    // A line break in the value would end the statement, so the next line gets the "+" that
    // continues it.
    if (c == '\n') text += '+';
  }
  text = Trimmed(text);
  if (text.empty()) text = "0";
  for (const char* keyword : kSourceKeywords) {
    const std::size_t n = std::strlen(keyword);
    // The keyword must be a whole word: "SIN(0 1 1k)" matches and is written as "SIN (0 1 1k)",
    // whereas SINK does not match. The keyword takes the table's upper case. Text that begins with
    // none of them, such as a plain 5, is written as it is.
    if (text.size() >= n && EqualNoCase(std::string_view(text).substr(0, n), keyword) &&
        (text.size() == n || !(std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_'))) {
      b.Text() += " " + std::string(keyword);
      const std::string rest = Trimmed(text.substr(n));
      if (!rest.empty()) b.Text() += " " + rest;
      b.Text() += "\n";
      return;
    }
  }
  b.Text() += " " + text + "\n";
}

void WriteUnsupportedPart(LineBuilder& b) {
  const int type = b.part.ElectricalType();
  // The block starts with its own comment lines, so callers choose it before anything else is in
  // the part's text; a name and nodes written earlier would run into the first line.
  b.Text() += "***\n* Error: " + std::string(ElectricalTypeTable[type].typeName) + " " + b.name +
              " not supported by SPICE\n* Nodes:";
  for (const std::string& n : b.nodes) b.Text() += " " + n;
  b.Text() += "\n* Attributes:\n";
  for (const AttributeRecord& a : b.part.attributes) {
    if (a.keyId == kAttrPart || a.value.empty() || !(a.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
    const std::string key = a.keyId ? GetAttributeKeyName(a.keyId) : a.keyName.str();
    b.Text() += "*   " + key + ": " + a.value + "\n";
  }
}

// "V(A,B)"-controlled helpers write a 1 G resistor across the controlling pins, so that
// the controlling nodes have a DC path in any simulator.
void WriteSensingResistor(LineBuilder& b, bool blank) {
  b.AddedLine(blank ? "R%s %s %s 1G ;added by %s\n" : "R%s %s %s 1G;added by %s\n", b.Node(2), b.Node(3));
}

// Reads the value by hand and writes back the fields the dialect takes. "2 OFF IC=0.6,5" gives
// area 2, the off flag, ic1 0.6 and ic2 5: SPICE 2G gets all of it, while a PSpice diode line gets
// just the 2.
MessageId WriteDiodeLike(LineBuilder& b, const std::string& value) {
  const int type = b.part.ElectricalType();
  if (type == kGaasfet && b.job.dialect == kDialectSpice2G) {
    WriteUnsupportedPart(b);
    return kMsgOk;
  }
  b.NameAndNodes();
  b.ModelName(false);
  // The value is "[area] [OFF] [IC=v1[,v2]]".
  double area = 1, ic1 = 0, ic2 = 0;
  bool off = false, matched = true;
  std::string v = Trimmed(value);
  std::size_t i = 0;
  auto skip = [&] { while (i < v.size() && v[i] == ' ') ++i; };
  skip();
  if (i < v.size() && (std::isdigit(static_cast<unsigned char>(v[i])) || v[i] == '.')) {
    char* end = nullptr;
    area = std::strtod(v.c_str() + i, &end);
    i = static_cast<std::size_t>(end - v.c_str());
    while (i < v.size() && std::isalpha(static_cast<unsigned char>(v[i]))) ++i;  // a scale suffix is not read here
  }
  skip();
  if (v.size() >= i + 3 && EqualNoCase(std::string_view(v).substr(i, 3), "OFF")) off = true, i += 3;
  skip();
  if (v.size() >= i + 3 && EqualNoCase(std::string_view(v).substr(i, 3), "IC=")) {
    char* end = nullptr;
    ic1 = std::strtod(v.c_str() + i + 3, &end);
    i = static_cast<std::size_t>(end - v.c_str());
    if (i < v.size() && v[i] == ',') ic2 = std::strtod(v.c_str() + i + 1, &end), i = static_cast<std::size_t>(end - v.c_str());
  }
  skip();
  matched = i >= v.size();
  if (matched) {
    // OFF and IC= are kept for SPICE 2G and for a GaAsFET in SPICE 3; elsewhere the area alone is
    // written, and an area of 1 is left out as the default.
    const bool full = b.job.dialect == kDialectSpice2G || (type == kGaasfet && b.job.dialect == kDialectSpice3);
    if (area != 1) AppendFormat(b.Text(), " %g", area);
    if (full && off) b.Text() += " OFF";
    if (full && (ic1 != 0 || ic2 != 0)) {
      AppendFormat(b.Text(), " IC=%g", ic1);
      if (ic2 != 0) AppendFormat(b.Text(), ",%g", ic2);
    }
  }
  b.Text() += "\n";
  return kMsgOk;
}

MessageId WriteTransformer(LineBuilder& b, const std::string& value) {
  // L1, L2 and K, numbers with scale suffixes, separated by blanks or commas.
  double v[3] = {0, 0, 0};
  const std::vector<std::string> words = SplitNameList(value);
  bool good = words.size() == 3;
  for (std::size_t i = 0; good && i < 3; ++i) {
    int error = 0;
    v[i] = ParseNumber(words[i].c_str(), &error);
    good = error == 0;
  }
  // Anything but three readable numbers is reported here with the part, and kMsgAlreadyReported
  // tells the caller that the message is out while still stopping the element lines.
  if (!good) {
    ReportMessage("NE", &b.part, kMsgTransformerValue, value.c_str());
    return kMsgAlreadyReported;
  }
  // The name without its first letter is shared by the two windings. A part K1 with "1,4,0.99"
  // gives L1_1 of 1 on pins 2 and 3, L1_2 of 4 on pins 0 and 1, and the line "K1 L1_1 L1_2 0.99"
  // that couples them.
  const std::string rest = b.name.substr(1);
  AppendFormat(b.Text(), "L%s_1 %s %s %g ;added by %s\n", rest.c_str(), b.Node(2).c_str(), b.Node(3).c_str(), v[0],
               b.name.c_str());
  AppendOutputLine(b.scope, "L%s_2 %s %s %g ;added by %s\n", rest.c_str(), b.Node(0).c_str(), b.Node(1).c_str(), v[1],
                   b.name.c_str());
  AppendOutputLine(b.scope, "%s L%s_1 L%s_2 %g\n", b.name.c_str(), rest.c_str(), rest.c_str(), v[2]);
  return kMsgOk;
}

void WriteCoupling(LineBuilder& b) {
  std::vector<std::string> inductors;
  for (const std::string& word : SplitNameList(GetAttributeValue(&b.part, 21))) {
    // The listed name is turned into a SPICE name as an inductor of this scope, because the
    // coupling line has to use the name under which that inductor is written.
    const std::string name = MakeSpicePartName(b.job, word, nullptr, kInductor, b.scope);
    inductors.push_back(name);
  }
  const std::string& coupling = GetAttributeValue(&b.part, 22);
  if (b.job.dialect != kDialectSpice2G) {
    b.Text() += b.name;
    for (const std::string& l : inductors) b.Text() += " " + l;
    b.Text() += " " + coupling;
    const std::string& model = GetAttributeValue(&b.part, kAttrModel);
    if (!model.empty()) b.Text() += " " + model;
    b.Text() += "\n";
    return;
  }
  // SPICE 2G couples two inductors per line, so the list is written pair by pair with a running
  // number: K1 over LA, LB and LC gives K11 for LA LB, K12 for LA LC and K13 for LB LC. The model
  // name has no place in this form.
  int number = 0;
  for (std::size_t i = 0; i < inductors.size(); ++i)
    for (std::size_t j = i + 1; j < inductors.size(); ++j)
      AppendFormat(b.Text(), "%s%i %s %s %s\n", b.name.c_str(), ++number, inductors[i].c_str(), inductors[j].c_str(),
                   coupling.c_str());
}

// The N-port's file as Y parameters: a frequency-table G line per pair (on the part's
// line) and a 1 G resistor per pair across the driven port (lines of their own).
MessageId WriteNPortLines(LineBuilder& b) {
  TouchstoneData data;
  std::vector<TouchstonePoint> yPoints;
  if (MessageId r = LoadNPortYParameters(const_cast<CircuitElement&>(b.part), data, yPoints)) return r;
  std::vector<std::string> plus, minus;
  // Port p lies between pins 2p and 2p+1, so a two-port uses pins 0 to 3.
  for (std::size_t port = 0; port < static_cast<std::size_t>(data.portCount); ++port) {
    plus.push_back(b.Node(2 * port));
    minus.push_back(b.Node(2 * port + 1));
  }
  const NPortSpiceText text = NPortToSpiceText(b.name, plus, minus, yPoints);
  b.Text() += text.sources;
  for (const std::string& resistor : text.resistors) NewOutputLine(b.scope).text = resistor;
  return kMsgOk;
}

MessageId WriteOnePart(SpiceExportJob& job, const CircuitElement& part, int scope) {
  const int type = part.ElectricalType();
  LineBuilder b{job, part, scope, SpicePartName(job, part), {}, &NewOutputLine(scope)};
  for (int pin = 0; pin < part.PinCount(); ++pin)
    b.nodes.push_back(SpiceNodeName(job, part.pinNodes[pin], scope, IsDigitalPin(part, pin) == 1));
  // Kind 1 marks the digital types. Their writer returns false with the text untouched for what it
  // cannot write, and the comment block takes its place.
  if (ElectricalTypeTable[type].kind == 1) {
    if (!WriteDigitalPrimitive(job, b.Text(), part, scope, b.name, b.nodes)) WriteUnsupportedPart(b);
    return kMsgOk;
  }
  MessageId err = kMsgOk;
  const std::string value = MainValue(job, part, err);
  if (err) return err;
  const bool spice2g = job.dialect == kDialectSpice2G;
  switch (type) {
    case kBattery: case kISpice: case kIsource: case kVSpice:
      b.NameAndNodes();
      WriteSourceFunction(b, value);
      break;
    case kResistor: case kInductor: case kCapacitor:
      b.NameAndNodes();
      // PSpice wants the model name ahead of the value and SPICE 3 after it: "R1 1 2 RMOD 5"
      // against "R1 1 2 5 RMOD". In the remaining case the model is not written.
      if (job.dialect == kDialectPSpice && b.HasModel()) {
        b.ModelName(false);
        b.Value(value, true);
      } else if (job.dialect == kDialectSpice3 && b.HasModel()) {
        b.Value(value, false);
        b.ModelName(true);
      } else {
        b.Value(value, true);
      }
      b.FreqIgnored();
      break;
    case kDiode: case kNpn: case kPnp: case kPjfet: case kNjfet: case kNpn4: case kPnp4: case kGaasfet:
      return WriteDiodeLike(b, GetAttributeValue(&part, kAttrValue));
    case kPmos: case kNmos: {
      b.NameAndNodes();
      b.ModelName(false);
      std::string items = Trimmed(value);
      if (spice2g) {
        // SPICE 2G has no model L and W: the model's defaults go on the line, unless the
        // part sets them itself.
        std::string defaults = ModelLengthWidthDefaults(job, part);
        for (const char* key : {"L", "W"}) {
          std::string given;
          // The part's own L or W is looked for in a copy, so items keeps its text, and the same
          // key is then removed from the defaults. Defaults "L=2u W=10u" with a part value of
          // "W=5u" give "L=2u W=5u", with no key twice.
          std::string copy = items;
          ExtractKeywordValue(copy, key, &given, false, nullptr);
          if (!given.empty()) ExtractKeywordValue(defaults, key, nullptr, true, nullptr);
        }
        items = Trimmed(Trimmed(defaults) + " " + items);
      }
      if (!items.empty()) b.Text() += " " + items;
      b.Text() += "\n";
      break;
    }
    case kTransformer: return WriteTransformer(b, value);
    case kTline:
      b.NameAndNodes();
      if (!spice2g && b.HasModel()) b.ModelName(false);
      if (!Trimmed(value).empty()) b.Value(value, false);
      b.Text() += "\n";
      break;
    case kOpamp:
      b.NameAndNodes();
      // The name is the subcircuit that WriteOpampSubcircuits writes for the model. Neither place
      // adds the underscore of ModelName, so the two match in SPICE 2G as well.
      b.Text() += " " + GetAttributeValue(&part, kAttrModel) + "\n";
      break;
    case kIofV: case kVofV:
      b.NameAndNodes();
      b.Value(value, true);
      WriteSensingResistor(b, type == kIofV);
      break;
    case kIofI: case kVofI: {
      // The controlling current is measured in a source of 0 V across pins 2 and 3. On nodes 1 to
      // 4, a kIofI part named F1 with value 5 gives "F1 1 2 VF1 5" and "VF1 3 4 0". kVofI braces
      // its value unless it already starts with a brace.
      std::string v = Trimmed(value);
      if (type == kVofI && (v.empty() || v[0] != '{')) v = "{" + v + "}";
      AppendFormat(b.Text(), "%s %s %s V%s %s\n", b.name.c_str(), b.Node(0).c_str(), b.Node(1).c_str(), b.name.c_str(),
                   v.c_str());
      b.AddedLine("V%s %s %s 0 ;added by %s\n", b.Node(2), b.Node(3));
      break;
    }
    case kLfIofV: case kZlfIofV: case kLfVofV: case kZlfVofV:
      // SPICE 2G has no LAPLACE, VALUE, TABLE or FREQ form and no S or W switches, so here and in
      // the cases below such parts become comment blocks.
      if (spice2g) {
        WriteUnsupportedPart(b);
        break;
      }
      AppendFormat(b.Text(), "%s %s %s LAPLACE {V(%s,%s)} = {%s}\n", b.name.c_str(), b.Node(0).c_str(),
                   b.Node(1).c_str(), b.Node(2).c_str(), b.Node(3).c_str(), Trimmed(value).c_str());
      WriteSensingResistor(b, type == kLfIofV || type == kZlfIofV);
      break;
    case kNfi: case kNfv:
      if (spice2g) {
        WriteUnsupportedPart(b);
        break;
      }
      if (job.dialect == kDialectPSpice)
        AppendFormat(b.Text(), "%s %s %s VALUE = {%s}\n", b.name.c_str(), b.Node(0).c_str(), b.Node(1).c_str(),
                     Trimmed(value).c_str());
      else if (job.dialect == kDialectSpice3)
        AppendFormat(b.Text(), "%s %s %s %c = %s\n", b.name.c_str(), b.Node(0).c_str(), b.Node(1).c_str(),
                     type == kNfv ? 'V' : 'I', Trimmed(value).c_str());
      b.FreqIgnored();
      break;
    case kNtIofV: case kNtVofV:
      if (spice2g) {
        WriteUnsupportedPart(b);
        break;
      }
      AppendFormat(b.Text(), "%s %s %s TABLE {V(%s,%s)} = %s\n", b.name.c_str(), b.Node(0).c_str(), b.Node(1).c_str(),
                   b.Node(2).c_str(), b.Node(3).c_str(), Trimmed(value).c_str());
      WriteSensingResistor(b, false);
      break;
    case kLtIofV: case kLtVofV:
      if (spice2g) {
        WriteUnsupportedPart(b);
        break;
      }
      AppendFormat(b.Text(), "%s %s %s FREQ {V(%s,%s)} =%s %s\n", b.name.c_str(), b.Node(0).c_str(), b.Node(1).c_str(),
                   b.Node(2).c_str(), b.Node(3).c_str(), GetAttributeValue(&part, 34).c_str(), Trimmed(value).c_str());
      WriteSensingResistor(b, false);
      break;
    case kGIofV: case kFIofI: case kEVofV: case kHVofI:
      b.NameAndNodes();
      b.Text() += " " + Trimmed(value) + "\n";
      break;
    case kSwitchS:
      if (spice2g) {
        WriteUnsupportedPart(b);
        break;
      }
      b.NameAndNodes();
      b.ModelName(true);
      break;
    case kSwitchW: {
      if (spice2g) {
        WriteUnsupportedPart(b);
        break;
      }
      b.NameAndNodes();
      const std::string& ref = GetAttributeValue(&part, 27);
      b.Text() += " " + (ref.empty() ? std::string("V") : ref);
      b.ModelName(true);
      break;
    }
    case kCoupling: WriteCoupling(b); break;
    case kAnalogState:
      b.NameAndNodes();
      // The literal 0 comes after the part's own nodes, so for a one-pin part ground is the second
      // node of the line.
      b.Text() += " 0";
      b.Value(value, true);
      break;
    case kIgbt:
      b.NameAndNodes();
      b.ModelName(false);
      b.Text() += " " + Trimmed(value) + "\n";
      break;
    case kMacro: case kSubckt:
      WriteInstanceLine(job, b.Text(), part, scope, b.nodes);
      break;
    case kNPort: return WriteNPortLines(b);
    default:
      // What no dialect has is a comment that keeps the part's nodes and attributes.
      WriteUnsupportedPart(b);
      break;
  }
  return kMsgOk;
}

}  // namespace

MessageId WriteElementLines(SpiceExportJob& job, int scope) {
  // Parts are written in document order and those of other scopes are passed over, so the caller
  // runs this for each scope it writes. The first failure ends the loop, with the lines written so
  // far left in place.
  for (const CircuitElement& part : job.document->circuit.elements) {
    if (!IsExportedPart(job, part) || PartScope(job, part) != scope) continue;
    const int type = part.ElectricalType();
    // Pulse and sine sources carry their model's arguments on their own line. These come from
    // ConvertModelTableForDialect, which must therefore have run before this function.
    MessageId result = type == kPulse || type == kSine ? WriteSourceModelLine(job, part, scope)
                                                       : WriteOnePart(job, part, scope);
    if (result) return result;
  }
  return kMsgOk;
}

}  // namespace qv
