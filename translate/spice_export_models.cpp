// The model side of the SPICE text export: every model row's parameter text rewritten for
// the dialect (pulse and sine models become PULSE and SIN arguments, parameters the
// dialect does not know are dropped, values of definitions are put in), the .MODEL
// lines, the pulse and sine source lines that carry those arguments, and the opamp
// models written as subcircuits.
#include <cctype>
#include <cmath>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/electrical_types.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/reader/netlist_source.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

constexpr MessageId kMsgMissingSourceModel = 19631;

bool DialectAdmits(int dialect, std::uint8_t flags) {
  switch (dialect) {
    case kDialectSpice2G: return (flags & kParamSpice2g) != 0;
    case kDialectPSpice: return (flags & kParamPspice) != 0;
    case kDialectSpice3: return (flags & (kParamPspice | kParamSpice3)) != 0;
    default: return true;
  }
}

// The value of a parameter of a row: its item's value expanded and evaluated, else the
// type's default.
MessageId ParameterValue(SpiceExportJob& job, const ModelEntry& row, const std::string& text, const char* key,
                         double fallback, double& value, std::string* valueText = nullptr) {
  // The search runs on a copy, so the row's text is left alone. value is the evaluated number;
  // valueText, when asked for, is the text after the equals sign before any expansion, or the
  // default printed with %g when the item is missing.
  std::string copy = text, item;
  ExtractKeywordValue(copy, key, &item, false, nullptr);
  value = fallback;
  if (item.empty()) {
    if (valueText) AppendFormat(*valueText = "", "%g", fallback);
    return kMsgOk;
  }
  std::string v = item.substr(item.find('=') + 1);
  if (valueText) *valueText = v;
  std::string expanded;
  if (MessageId r = ExpandModelText(job.data->models, v, row.source.scope, &expanded)) return r;
  MessageId err = kMsgOk;
  value = EvaluateNumberText(expanded.c_str(), &err);
  return err;
}

double DefaultOf(int type, const char* name) {
  const ModelTypeEntry& t = ModelTypeTable[type];
  for (int i = 0; i < t.namedCount && t.parameters; ++i)
    if (std::string_view(t.parameters[i].name) == name) return t.parameters[i].defaultValue;
  return 0;
}

MessageId ConvertSineModel(SpiceExportJob& job, ModelEntry& row) {
  const std::string text = row.exportText;
  double f, a, dc, ph;
  std::string fText, aText, dcText;
  if (MessageId r = ParameterValue(job, row, text, "F", DefaultOf(kModelSine, "F"), f, &fText)) return r;
  if (MessageId r = ParameterValue(job, row, text, "A", DefaultOf(kModelSine, "A"), a, &aText)) return r;
  if (MessageId r = ParameterValue(job, row, text, "DC", DefaultOf(kModelSine, "DC"), dc, &dcText)) return r;
  if (MessageId r = ParameterValue(job, row, text, "PH", DefaultOf(kModelSine, "PH"), ph)) return r;
  // SPICE's SIN takes offset, amplitude, frequency, delay, damping and phase. DC, A and F are
  // passed on as written, delay and damping are 0, and PH turns from radians into degrees: F=1k
  // A=2 DC=0 PH=0.5 gives "0 2 1k 0 0 28.6479". SPICE 2G has no phase, so PH is dropped there.
  std::string out = dcText + " " + aText + " " + fText + " 0 0 ";
  if (job.dialect != kDialectSpice2G) AppendFormat(out, "%g", ph * 57.29577951308232);
  row.exportText = out;
  return kMsgOk;
}

MessageId ConvertPulseModel(SpiceExportJob& job, ModelEntry& row) {
  static const char* const kNames[7] = {"VZERO", "VONE", "P1", "P2", "P3", "P4", "P5"};
  double c[7];
  for (int i = 0; i < 7; ++i)
    if (MessageId r = ParameterValue(job, row, row.exportText, kNames[i], DefaultOf(kModelPulse, kNames[i]), c[i]))
      return r;
  // Corners to SPICE's delay, rise, fall, width and period.
  const double p[7] = {c[0], c[1], c[2], c[3] - c[2], c[5] - c[4], c[4] - c[3], c[6]};
  // With P1 to P5 at 1, 3, 8, 9 and 20, the delay is 1, the rise 3-1=2, the fall 9-8=1, the width
  // 8-3=5 and the period 20. VZERO must stay first, because WriteSourceModelLine takes the text up
  // to the first blank as the DC value.
  std::string out;
  for (double v : p) AppendFormat(out, "%lg ", v);
  row.exportText = out;
  return kMsgOk;
}

void ConvertMosModelForSpice2G(SpiceExportJob& job, ModelEntry& row) {
  std::string l, w;
  // L and W are cut out of the model text and kept in secondText, from which
  // ModelLengthWidthDefaults puts them on the lines of the transistors that use the model. The map
  // is keyed by the row's address, so rows must not move between the conversion and the writing.
  ExtractKeywordValue(row.exportText, "L", &l, true, nullptr);
  ExtractKeywordValue(row.exportText, "W", &w, true, nullptr);
  job.secondText[&row].clear();
  if (!l.empty()) job.secondText[&row] += " " + l;
  if (!w.empty()) job.secondText[&row] += " " + w;
  for (const char* key : {"NSUB", "NSS", "NFS"}) {
    double v = 0;
    // A zero for one of these is removed. A value that cannot be evaluated stays in the text, and
    // a missing item also reads as 0, for which the removal finds nothing.
    if (ParameterValue(job, row, row.exportText, key, 0, v) == kMsgOk && v == 0)
      ExtractKeywordValue(row.exportText, key, nullptr, true, nullptr);
  }
}

// Values of the top level that name definitions are written as their values; what SPICE
// cannot read as a number is braced.
void EvaluateModelParameterValues(SpiceExportJob& job, ModelEntry& row) {
  std::string& text = row.exportText;
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Goes from one equals sign to the next. Names, signs and blanks in between are copied, and
    // just the value after the sign can change.
    const std::size_t eq = text.find('=', i);
    if (eq == std::string::npos) break;
    std::size_t v = eq + 1;
    while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
    out += text.substr(i, v - i);
    if (v < text.size() && text[v] == '"') {
      i = v;
      continue;
    }
    std::size_t end = v;
    int braces = 0;
    for (; end < text.size(); ++end) {
      if (text[end] == '{') ++braces;
      if (text[end] == '}') --braces;
      if (braces <= 0 && (text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n')) break;
    }
    std::string token = text.substr(v, end - v);
    if (row.source.scope == 1 && !token.empty()) {
      std::string expanded;
      // Text that expansion leaves unchanged keeps its spelling, so 1k stays 1k, while BF=GAIN
      // with GAIN defined as 100 becomes BF=100. If expansion or evaluation fails, the token keeps
      // its own text.
      if (ExpandModelText(job.data->models, token, 1, &expanded) == kMsgOk && expanded != token) {
        MessageId err = kMsgOk;
        const double value = EvaluateNumberText(expanded.c_str(), &err);
        if (!err) {
          token.clear();
          AppendFormat(token, "%.15g", value);
        }
      }
    }
    out += !token.empty() && ValueNeedsBraces(token) ? "{" + token + "}" : token;
    i = end;
  }
  out += text.substr(std::min(i, text.size()));
  text = out;
}

bool IsDigitalModelType(int type) { return type >= kModelDoutput && type <= kModelUio; }

const ModelEntry* FindModelRow(SpiceExportJob& job, const std::string& name) {
  for (const ModelEntry& row : job.data->models.modelTable)
    if (EqualNoCase(row.name, name)) return &row;
  return nullptr;
}

}  // namespace

MessageId ConvertModelTableForDialect(SpiceExportJob& job) {
  for (ModelEntry& row : job.data->models.modelTable) {
    // Starts afresh from parameterText, so the conversion can be repeated for another dialect
    // without piling up changes.
    row.exportText = row.parameterText;
    job.secondText.erase(&row);
    if (!IsModelType(row.type)) continue;
    if ((row.type == kModelNmos || row.type == kModelPmos) && job.dialect == kDialectSpice2G)
      ConvertMosModelForSpice2G(job, row);
    if (row.type == kModelPulse)
      if (MessageId r = ConvertPulseModel(job, row)) return r;
    if (row.type == kModelSine) {
      // The sine text is about to be replaced by bare SIN arguments, and WriteSourceModelLine
      // still needs its RS item, so the full text is saved first.
      job.secondText[&row] = row.exportText;
      if (MessageId r = ConvertSineModel(job, row)) return r;
    }
    const int type = row.subType >= 0 && IsModelType(row.subType) ? row.subType : row.type;
    const ModelTypeEntry& entry = ModelTypeTable[type];
    for (int p = 0; p < entry.namedCount && entry.parameters; ++p) {
      const ModelParameterEntry& parameter = entry.parameters[p];
      if (!DialectAdmits(job.dialect, parameter.flags[0]))
        ExtractKeywordValue(row.exportText, parameter.name, nullptr, true, nullptr);
      else if (IsDigitalModelType(type) && parameter.valueType == 1) {
        std::string item;
        std::string copy = row.exportText;
        ExtractKeywordValue(copy, parameter.name, &item, false, nullptr);
        if (!item.empty() && item.substr(item.find('=') + 1) == "-1")
          ExtractKeywordValue(row.exportText, parameter.name, nullptr, true, nullptr);
      }
    }
    if (row.type != kModelPulse && row.type != kModelSine) EvaluateModelParameterValues(job, row);
  }
  return kMsgOk;
}

void WriteModelStatements(SpiceExportJob& job, int scope) {
  bool any = false;
  for (ModelEntry& row : job.data->models.modelTable) {
    if (row.source.scope != scope || !IsModelType(row.type)) continue;
    if (job.dialect == kDialectSpice2G && IsDigitalModelType(row.type)) continue;
    if (job.dialect == kDialectSpice2G && row.type == kModelGasfet) {
      AppendOutputLine(scope, "* Error: gaasfets are not supported by spice.\n");
      continue;
    }
    // These get no .MODEL line: opamps are written by WriteOpampSubcircuits, pulse and sine
    // arguments by WriteSourceModelLine.
    if (row.type == kModelOpamp || row.type == kModelPulse || row.type == kModelSine) continue;
    const bool underscore = job.dialect == kDialectSpice2G && !row.name.empty() && std::isdigit(static_cast<unsigned char>(row.name[0]));
    const char* keyword = row.swSpelling ? "SW" : ModelTypeTable[row.type].keyword;
    std::string line;
    // A model derived from another reads ".MODEL Q2 AKO:Q1 NPN". The temporary string built for
    // the AKO part lives until the call ends, which is long enough for its c_str.
    AppendFormat(line, ".MODEL %s%s %s%s ", underscore ? "_" : "", row.name.c_str(),
                 row.akoName.empty() ? "" : ("AKO:" + row.akoName + " ").c_str(), keyword);
    AppendModelParameterText(line, row, job.dialect);
    NewOutputLine(scope).text = line + "\n";
    any = true;
  }
  if (any && scope == 1) AppendOutputLine(scope, "*\n");
}

// Pulse and sine sources: the source line with the model's converted arguments.
MessageId WriteSourceModelLine(SpiceExportJob& job, const CircuitElement& part, int scope) {
  const std::string name = SpicePartName(job, part);
  MessageId err = kMsgOk;
  const std::string modelName = ExpandPartAttributeText(job.data->expansion.expander, &part, kAttrModel, err);
  if (err) return err;
  const ModelEntry* found = FindModelRow(job, modelName);
  if (!found) {
    ReportMessage("NE", &part, kMsgMissingSourceModel, modelName.c_str(), name.c_str());
    return kMsgAlreadyReported;
  }
  ModelEntry& row = const_cast<ModelEntry&>(*found);
  const std::string n1 = SpiceNodeName(job, part.PinCount() > 0 ? part.pinNodes[0] : 0, scope);
  const std::string n2 = SpiceNodeName(job, part.PinCount() > 1 ? part.pinNodes[1] : 0, scope);
  OutputLine& line = NewOutputLine(scope);
  const bool ac = (SpiceExport().runAnalyses & 2) != 0;
  if (part.ElectricalType() == 13) {
    line.text = name + " " + n1 + " " + n2;
    if (ac) line.text += " AC 1";
    // The DC value is the first argument, VZERO, so that the operating point starts from the
    // pulse's initial level.
    line.text += " DC " + row.exportText.substr(0, row.exportText.find(' ')) + " PULSE ";
    AppendModelParameterText(line.text, row, job.dialect);
    line.text += "\n";
    return kMsgOk;
  }
  double rs = 0.001;
  std::string rsText;
  // RS is read from the saved text, as exportText now holds the SIN arguments. A missing RS gives
  // 0.001, and a value of 0 leaves out both the resistor and the internal node.
  if (MessageId r = ParameterValue(job, row, job.secondText[&row], "RS", 0.001, rs, &rsText)) return r;
  std::string plus = n1;
  if (rs != 0) {
    // The source resistance becomes a resistor to an internal node.
    int& next = SpiceExport().nextNameNumber;
    const bool named = job.dialect == kDialectPSpice || job.dialect == kDialectSpice3;
    // The counter is kept in the export settings, so later sources go on from it, and 0 means not
    // started. Named dialects count from INTERIOR_NONE1; the others take numbers above the
    // circuit's node count, so with a nodeCount of 12 the first one is 13.
    if (next == 0) next = named ? 1 : job.document->circuit.nodeCount + 1;
    plus = named ? "INTERIOR_NONE" + std::to_string(next++) : std::to_string(next++);
  }
  line.text = name + " " + plus + " " + n2;
  if (ac) line.text += " AC 1";
  line.text += " SIN ";
  AppendModelParameterText(line.text, row, job.dialect);
  line.text += "\n";
  if (rs != 0)
    AppendOutputLine(scope, "R%s %s %s %s ;added by %s\n", name.c_str(), n1.c_str(), plus.c_str(), rsText.c_str(),
                     name.c_str());
  return kMsgOk;
}

std::string ModelLengthWidthDefaults(SpiceExportJob& job, const CircuitElement& part) {
  MessageId err = kMsgOk;
  const std::string modelName = ExpandPartAttributeText(job.data->expansion.expander, &part, kAttrModel, err);
  const ModelEntry* row = err ? nullptr : FindModelRow(job, modelName);
  if (!row) return {};
  auto it = job.secondText.find(row);
  return it == job.secondText.end() ? std::string() : it->second;
}

MessageId WriteOpampSubcircuits(SpiceExportJob& job, int& group) {
  for (ModelEntry& row : job.data->models.modelTable) {
    // exportMark keeps a model from being written twice over repeated calls; it is set here and
    // not cleared in this function.
    if (row.type != kModelOpamp || row.exportMark) continue;
    bool used = false;
    for (const CircuitElement& part : job.document->circuit.elements)
      if (IsExportedPart(job, part) && part.ElectricalType() == 19 &&
          EqualNoCase(GetAttributeValue(&part, kAttrModel), row.name))
        used = true;
    if (!used) continue;
    row.exportMark = 1;
    // Each subcircuit gets an output scope of its own, and group goes back to the caller as the
    // last one used.
    const int scope = ++group;
    double level, a, routac, routdc, gbw, pm, srp, srn;
    const std::string& t = row.parameterText;
    const auto get = [&](const char* key, double& v) {
      return ParameterValue(job, row, t, key, DefaultOf(kModelOpamp, key), v);
    };
    for (auto [key, v] : {std::pair{"LEVEL", &level}, {"A", &a}, {"ROUTAC", &routac}, {"ROUTDC", &routdc},
                          {"GBW", &gbw}, {"PM", &pm}, {"SRP", &srp}, {"SRN", &srn}})
      if (MessageId r = get(key, *v)) return r;
    AppendOutputLine(scope, "* OPAMP\n");
    AppendOutputLine(scope, "* PINS:  1=NC+ 2=NC- 3=VEE 4=VO 5=VCC\n");
    AppendOutputLine(scope, ".SUBCKT %s 1 2 3 4 5\n", row.name.c_str());
    const double pi = 3.14159265358979323846;
    const double r = routdc + routac, f1 = gbw / a;
    // The gain falls from the pole f1: A=200000 and GBW=1e6 put it at 5 Hz. f2 is placed so that
    // both poles together lag by 180 degrees less PM at GBW. With PM=60, f1 contributes about 90,
    // f2 must add 30, and 1e6/tan(30 degrees) gives about 1.73 MHz.
    const double f2 = gbw / std::tan(pi - std::atan(gbw / f1) - pm * pi / 180);
    // c with r sets the pole f1. Three stages of transconductance g into r each have the cube root
    // of A as gain, so together they give A; for A=1e6 each gives 100.
    const double c = 1 / (2 * pi * f1 * r), g = std::cbrt(a) / r;
    // Level 1 is a single stage without poles or limits: a/r into r gives the gain a.
    if (level == 1) {
      AppendOutputLine(scope, "RSUPPLUS 5 0 1\n");
      AppendOutputLine(scope, "RSUPMIN  3 0 1\n");
      AppendOutputLine(scope, "ROUT 4 0 %.16g\n", r);
      AppendOutputLine(scope, "GOUT 0 4 1 2 %.16g\n", a / r);
      AppendOutputLine(scope, "RIN 1 2 1G\n");
    } else if (level == 2) {
      AppendOutputLine(scope, "RSUPPLUS 5 0 1\n");
      AppendOutputLine(scope, "RSUPMIN  3 0 1\n");
      AppendOutputLine(scope, "C1 6 0 %.16g\n", c);
      AppendOutputLine(scope, "R1 6 0 %.16g\n", r);
      if (job.dialect != kDialectSpice2G) {
        // Slew is limited by the current that charges C1. The two later stages multiply its
        // voltage by A^(2/3), so SRP at the output needs c*SRP/A^(2/3) here. Between the two
        // limits the table has slope g, as gp/(gp/g) is g.
        const double gp = c * srp / std::pow(a, 2.0 / 3), hn = c * srn / std::pow(a, 2.0 / 3);
        AppendOutputLine(scope, "G1 0 6 TABLE {V(1,2)} = (-%.16g,-%.16g) (%.16g,%.16g)\n", hn / g, hn, gp / g, gp);
      } else {
        // Without a TABLE form the stage stays linear, so SRP and SRN have no effect in SPICE 2G.
        AppendOutputLine(scope, "G1 0 6 1 2 %.16g\n", g);
      }
      AppendOutputLine(scope, "C2 7 0 %.16g\n", 1 / (2 * pi * f2 * r));
      AppendOutputLine(scope, "R2 7 0 %.16g\n", r);
      AppendOutputLine(scope, "G2 0 7 6 0 %.16g\n", g);
      AppendOutputLine(scope, "ROUT 4 0 %.16g\n", r);
      AppendOutputLine(scope, "GOUT 0 4 7 0 %.16g\n", g);
      AppendOutputLine(scope, "RIN 1 2 1G\n");
    }
    AppendOutputLine(scope, ".ENDS %s\n", row.name.c_str());
    AppendOutputLine(scope, "*\n");
  }
  return kMsgOk;
}

}  // namespace qv
