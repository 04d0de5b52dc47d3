/*
 * Builds polynomial controlled sources from their text and later connects them to the sources that
 * control them. ParsePolySource fills a record and lets PolyParser move one cursor over the
 * optional POLY count, the controls, the coefficients and the optional IC values. Controlling
 * nodes are looked up at once, but controlling sources are kept by name, because their parts need
 * a device first. ResolvePolySourceControls replaces those names with devices and branches, and
 * FreePolySourceControls must run only after it.
 */
#include "netlist/builders/poly_source.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "circuit/node_names.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "devices/controlled_source_records.h"
#include "devices/source_records.h"
#include "netlist/builders/build_sources.h"
#include "netlist/builders/build_support.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

// Brackets and commas count as blanks between controls, so "POLY(2) (1,0) (2,0)" and "POLY 2 1 0 2
// 0" give the same two node pairs.
bool IsPolySeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')'; }
void SkipPolySeparators(const char*& p) {
  while (IsPolySeparator(*p)) ++p;
}
// strchr also finds the terminating zero, so without the explicit test the name loop would run
// past the end of the text.
bool IsPolyNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("$%*+-/_", c) != nullptr);
}
// For these two types a control is one source name; for the others it is a pair of nodes.
bool IsCurrentControlled(int type) { return type == kTypeFIofI || type == kTypeHVofI; }

MessageId ReportWithPartName(const CircuitElement& part, MessageId id) {
  const std::string name = GetPartNameUpper(&part);
  return ReportPartMessage(true, &part, id, name.c_str());
}

bool StartsWithIc(const char* p) { return p[0] == 'I' && p[1] == 'C'; }

// The scope is copied from the record on construction, so the record's scope must be set before.
// The cursor points into the caller's text, which has to outlive the parser.
class PolyParser {
 public:
  PolyParser(CircuitElement& part, PolySource& source, const char* text)
      : part_(part), s_(source), p_(text), scope_(source.scope) {}
  MessageId Run();

 private:
  MessageId ReadControls();
  // Ground is node 0 in every scope and needs no lookup. ReadControls takes a negative result as a
  // missing or bad node.
  int NodeOf(const std::string& name) const {
    if (name.empty()) return -1;
    return name == "0" ? 0 : GetNodeNumber(name, scope_, -1);
  }
  MessageId ReadCoefficients();
  MessageId ReadInitialValues();

  CircuitElement& part_;
  PolySource& s_;
  const char* p_;
  int scope_;
  // Collected here first, because the size of the record's array is known only when the list has
  // ended.
  std::vector<double> coefficients_;
};

MessageId PolyParser::ReadControls() {
  const bool current = IsCurrentControlled(s_.electricalType);
  for (int i = 1; i <= s_.controlCount; ++i) {
    PolyControl& control = s_.controls[i];
    if (current) {
      const std::string_view name = ReadPolySourceName(p_);
      if (name.empty()) return ReportWithPartName(part_, kMsgPolyBadLabel);
      // The name is a view into the parsed text, which is gone by the time the controls are
      // resolved, so the record needs its own copy.
      control.sourceName = static_cast<char*>(std::malloc(name.size() + 1));
      if (!control.sourceName) {
        AbortOutOfMemory();
        return kMsgAlreadyReported;
      }
      std::memcpy(control.sourceName, name.data(), name.size());
      control.sourceName[name.size()] = '\0';
      continue;
    }
    const std::string plus(ReadPolyNodeName(p_));
    const std::string minus(ReadPolyNodeName(p_));
    control.plus = NodeOf(plus);
    control.minus = NodeOf(minus);
    // The plus node is checked first. In "POLY(2) 1 0 2" the second pair has no minus name, which
    // gives the missing-node message instead of the bad-node one.
    for (const std::string* name : {&plus, &minus}) {
      const int node = name == &plus ? control.plus : control.minus;
      if (node >= 0) continue;
      if (name->empty()) return ReportPartMessage(true, &part_, kMsgPolyMissingNode);
      return ReportPartMessage(true, &part_, kMsgPolyBadNode, name->c_str());
    }
  }
  return kMsgOk;
}

MessageId PolyParser::ReadCoefficients() {
  while (true) {
    while (*p_ == ' ' || *p_ == '\t' || *p_ == '(') ++p_;
    if (*p_ == ',') {
      ++p_;
      continue;
    }
    if (!*p_ || StartsWithIc(p_)) break;
    // The brackets around the controls were skipped with their names, so this one closes the
    // coefficient list. In "(1 2) 3" the 3 stays unread and Run reports it as extra text.
    if (*p_ == ')') {
      ++p_;
      break;
    }
    // Tested before the next value is read, so a list of exactly the maximum length passes.
    if (static_cast<int>(coefficients_.size()) >= kPolyMaxCoefficients)
      return ReportWithPartName(part_, kMsgPolyCoefficients);
    double value = 0.0;
    if (MessageId e = ReadPolyCoefficient(p_, part_, value)) {
      if (e == kMsgOutOfMemory) {
        AbortOutOfMemory();
        return kMsgAlreadyReported;
      }
      ReportMessage("NE", &part_, e);
      return ReportPartMessage(false, &part_, e);
    }
    coefficients_.push_back(value);
  }
  return kMsgOk;
}

// IC=v1[,v2 ...]: the controls' values in the first iteration of an operating point, as
// SPICE writes them after the coefficients.
MessageId PolyParser::ReadInitialValues() {
  SkipPolySeparators(p_);
  if (!StartsWithIc(p_)) return kMsgOk;
  // A second pointer looks ahead for the "=", so without one the cursor stays on "IC" and Run
  // reports it as extra text.
  const char* q = p_ + 2;
  while (*q == ' ' || *q == '\t') ++q;
  if (*q != '=') return kMsgOk;
  p_ = q + 1;
  for (int i = 1; i <= s_.controlCount; ++i) {
    SkipPolySeparators(p_);
    // Fewer values than controls are allowed: with two controls, "IC=5" sets the first to 5 and
    // the second keeps its 0 from calloc.
    if (!*p_) break;
    if (MessageId e = ReadPolyCoefficient(p_, part_, s_.controls[i].initialValue)) {
      ReportMessage("NE", &part_, e);
      return ReportPartMessage(false, &part_, e);
    }
  }
  return kMsgOk;
}

MessageId PolyParser::Run() {
  // Text without POLY describes a source with one control.
  s_.controlCount = 1;
  if (std::strncmp(p_, "POLY", 4) == 0) {
    p_ += 4;
    bool valid = false;
    const int count = ReadPolyInteger(p_, valid);
    if (!valid || count < 1 || count > kPolyMaxDimensions) return ReportWithPartName(part_, kMsgPolyDimensions);
    s_.controlCount = count;
  }
  SkipPolySeparators(p_);
  // Controls are numbered from 1, hence the extra slot. Zeroing makes a name that was never read a
  // null pointer.
  s_.controls = static_cast<PolyControl*>(std::calloc(static_cast<std::size_t>(s_.controlCount) + 1, sizeof(PolyControl)));
  if (!s_.controls) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  if (MessageId e = ReadControls()) return e;
  if (MessageId e = ReadCoefficients()) return e;
  if (MessageId e = ReadInitialValues()) return e;

  // Slot i holds coefficient i; a lone value is the linear gain (constant term 0).
  const bool lone = coefficients_.size() == 1;
  s_.coefficientCount = lone ? 2 : static_cast<int>(coefficients_.size());
  s_.coefficients = static_cast<double*>(std::calloc(static_cast<std::size_t>(s_.coefficientCount) + 2, sizeof(double)));
  if (!s_.coefficients) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  // A lone "3" gives a count of 2 with slot 1 = 0 and slot 2 = 3; "1 2 3" gives a count of 3 in
  // slots 1 to 3. Slot 0 is not filled.
  for (std::size_t i = 0; i < coefficients_.size(); ++i) s_.coefficients[lone ? 2 : i + 1] = coefficients_[i];

  SkipPolySeparators(p_);
  if (*p_) {
    ReportExtraText(&part_, p_);
    return ReportPartMessage(false, &part_, kMsgExtraText);
  }
  // Linking comes last, so the part's name is registered only once the whole text has been
  // accepted.
  return LinkDeviceToPart(&s_.header, s_.electricalType, nullptr, nullptr, part_);
}

}  // namespace

// A decimal point is accepted but atoi stops at it, so "2.5" reads as 2. "2X" is invalid and
// returns 0.
int ReadPolyInteger(const char*& position, bool& valid) {
  SkipPolySeparators(position);
  const char* start = position;
  while (std::isdigit(static_cast<unsigned char>(*position)) || *position == '.') ++position;
  valid = position > start && (!*position || *position == ' ' || *position == ')' || *position == ',');
  const int value = valid ? std::atoi(start) : 0;
  SkipPolySeparators(position);
  return value;
}

std::string_view ReadPolyNodeName(const char*& position) {
  SkipPolySeparators(position);
  const char* start = position;
  while (IsPolyNameChar(*position)) ++position;
  std::string_view name(start, static_cast<std::size_t>(position - start));
  SkipPolySeparators(position);
  return name;
}

// A label that does not begin with V in either case gives an empty name and leaves the cursor on
// it.
std::string_view ReadPolySourceName(const char*& position) {
  SkipPolySeparators(position);
  if (std::toupper(static_cast<unsigned char>(*position)) != 'V') return {};
  return ReadPolyNodeName(position);
}

// Tests the shape only: "-1.5E-3" and "2.2K" pass, "1+2" and "A1" do not.
bool IsPlainNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '+') ++i;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t mantissa = i;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
  if (i == mantissa) return false;
  // A sign is not allowed in the suffix, so "1E-3" passes only because the exponent is consumed
  // here. Without a digit after it, the E counts as a suffix letter: "1E" passes and "1E-" fails.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      i = j;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
  }
  for (; i < text.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '_') return false;
  return true;
}

// Errors are returned unreported, and the cursor has moved past the token even when it is refused.
MessageId ReadPolyCoefficient(const char*& position, const CircuitElement& part, double& out) {
  std::string token;
  try {
    // Operators do not join operands: in "0.5 -0.3" the sign begins the next coefficient,
    // and an expression must come in braces.
    position += ScanValueToken(position, PartScope(part), &token, false, false);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  const std::size_t first = token.find_first_not_of(" \t");
  const std::size_t last = token.find_last_not_of(" \t");
  token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
  if ((token.empty() || token[0] != '{') && !IsPlainNumber(token)) return kMsgPolyNeedsBraces;
  MessageId error = kMsgOk;
  out = EvaluateNumberText(token.c_str(), &error);
  return error;
}

MessageId ParsePolySource(CircuitElement& part, std::string_view text) {
  MessageId error = kMsgOk;
  auto* source = AllocateRecord<PolySource>(DeviceKind::PolySource, kTagPolySource, ReleasePolySource, error);
  if (!source) return error;
  source->scope = PartScope(part);
  source->electricalType = part.ElectricalType();
  // The pin nodes are those of the current part, so LoadPinNodes must have run for this part.
  source->p = Compile().g_pinNodes[0];
  source->m = Compile().g_pinNodes[1];
  std::string trimmed(text);
  const std::size_t first = trimmed.find_first_not_of(" \t");
  trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  return PolyParser(part, *source, trimmed.c_str()).Run();
}

MessageId ResolvePolySourceControls(CompileDocument&) {
  for (PolySource* s : Devices<PolySource>(DeviceKind::PolySource)) {
    // Voltage-controlled sources already have their nodes, and a source whose parse stopped early
    // may have no controls array.
    if (s->controllingDevice || !IsCurrentControlled(s->electricalType) || !s->controls) continue;
    for (int i = 1; i <= s->controlCount; ++i) {
      PolyControl& control = s->controls[i];
      const char* name = control.sourceName ? control.sourceName : "";
      const CircuitElement* found = FindPartByName(name, s->scope);
      const int type = found ? found->ElectricalType() : -1;
      // The type test is what permits the cast to SpiceSource below. The first control that fails
      // it ends the pass, leaving later sources unresolved.
      if (!found || !found->device || (type != kTypeVSpice && type != kTypeISpice))
        return ReportPartMessage(true, s->header.part, kMsgSourceNotFound, name);
      control.source = static_cast<DeviceInstance*>(found->device);
      // For a current control this field holds the controlling source's branch, not a node.
      control.plus = reinterpret_cast<SpiceSource*>(control.source)->branch;
    }
  }
  return kMsgOk;
}

// ReadControls gives voltage-controlled sources no names, so they are passed over.
MessageId FreePolySourceControls(CompileDocument&) {
  for (PolySource* s : Devices<PolySource>(DeviceKind::PolySource))
    if (IsCurrentControlled(s->electricalType)) ReleasePolySourceNames(s);
  return kMsgOk;
}

}  // namespace qv
