// .TR time-step limits and the .IC / .NODESET initial-condition table.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "circuit/circuit_element.h"
#include "circuit/node_names.h"
#include "core/digital_text.h"
#include "core/number_eval.h"
#include "core/text_utils.h"
#include "devices/passive_records.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/statements/statement_analysis_common.h"
#include "netlist/reader/statement_scan.h"
#include "solver/initial_conditions.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

using namespace analysis_statement;

// Records a kept statement as the compile's error source (a line of a text or a file).
void SetErrorSourceFromDeferred(const DeferredStatement& statement) {
  ErrorSourceRecord& record = Compile().g_errorSource;
  // The first source recorded wins: a nonzero kind means an earlier error already set the place,
  // and overwriting it would point the user at the wrong line.
  if (record.kind != 0 || Compile().g_errorSourceOff) return;
  record.kind = 3;
  record.document = statement.document;
  record.windowKind = statement.fromFile ? 2 : 0;
  record.line = statement.line;
  record.page = statement.page;
  record.fileName = statement.fileName;
}

// The inductor device of a part: the first winding, or the second for a secondary.
const Inductor* InductorOfPart(const CircuitElement* part, bool secondary) {
  if (!part) return nullptr;
  // For a secondary the first inductor of the part is passed over, so a part with a single winding
  // gives null here.
  bool skip = secondary;
  for (const Inductor* inductor : Devices<Inductor>(DeviceKind::Inductor)) {
    if (inductor->header.part != part) continue;
    if (!skip) return inductor;
    skip = false;
  }
  return nullptr;
}

// The inductor an .IC names: the part itself, or, for NAME.LP / NAME.LS without such a
// part, the primary or secondary winding of the coupled-inductor part NAME.
const Inductor* FindInductor(const std::string& name, int scope) {
  // The full name is tried first, so a part whose own name ends in .LP is found as itself before
  // the suffix is read as a winding.
  if (const Inductor* inductor = InductorOfPart(FindPartByName(name, scope), false)) return inductor;
  const auto endsWith = [&name](const char* suffix) {
    // The length must exceed 3, so a bare ".LP" does not match and the base name below is not
    // empty.
    return name.size() > 3 && EqualNoCase(std::string_view(name).substr(name.size() - 3), suffix);
  };
  const bool primary = endsWith(".LP");
  if (!primary && !endsWith(".LS")) return nullptr;
  const std::string base = name.substr(0, name.size() - 3);
  return InductorOfPart(FindPartByName(base, scope), !primary);
}

// Adds the entry, or overwrites the entry of the same target (same inductor, or same
// letter and nodes); a node set never replaces an initial condition.
void AddEntry(std::vector<InitialConditionEntry>& table, const InitialConditionEntry& entry) {
  for (InitialConditionEntry& old : table) {
    // Inductors compare by device because two of them can lie across the same nodes. Node pairs
    // compare in order, so V(1,2) and V(2,1) are separate entries.
    const bool same = entry.letter == 'I'
                          ? old.letter == 'I' && old.inductor == entry.inductor
                          : old.letter == entry.letter && old.node1 == entry.node1 &&
                                old.node2 == entry.node2;
    if (!same) continue;
    // Of two entries of the same type the later wins, and an initial condition replaces a node
    // set. In the remaining case the new node set is dropped, and the return below keeps it from
    // being appended.
    if (!(entry.type == kNodeSet && old.type == kInitialCondition)) old = entry;
    return;
  }
  table.push_back(entry);
}

// Reads one kept statement into the table. 0, or 15055 after a report.
MessageId ReadInitialConditionStatement(const DeferredStatement& deferred,
                                        std::vector<InitialConditionEntry>& table) {
  AnalysisStatementState& state = AnalysisStatements();
  const char* statement = deferred.text.c_str();
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;
  // The flag is set before the items are read, so a statement without items still counts as given.
  const bool nodeSet = TokIs(0, ".NODESET");
  (nodeSet ? state.g_nodeSetsGiven : state.g_initialConditionsGiven) = true;
  auto fail = [&](MessageId id, const char* argument) {
    SetErrorSourceFromDeferred(deferred);
    return ReportWithStatement(statement, id, argument);
  };

  // Each pass consumes one item. With the tokens .IC V ( 2 , 3 ) = 5, i goes from 1 to 3 at the
  // first node, 4 at the comma, 6 at the closing parenthesis, 8 at the value and 9 at the end.
  for (int i = 1; i < TokCount();) {
    // Upper-case letters are enough here because Defer has upper-cased the text.
    const std::string letter = Tok(i);
    if (letter != "V" && letter != "I" && letter != "D") return fail(kMsgExtraText, statement);
    if (!TokIs(i + 1, "(")) return fail(kMsgExpecting, "(");
    i += 2;
    InitialConditionEntry entry;
    entry.letter = letter[0];
    entry.type = nodeSet ? kNodeSet : kInitialCondition;
    const std::string target = Tok(i++);
    if (entry.letter == 'I') {
      const Inductor* inductor = FindInductor(target, deferred.scope);
      if (!inductor) return fail(kMsgInductorNotDefined, "");
      // The entry points into the device record and does not own it, so it is valid only as long
      // as that record stays in place.
      entry.inductor = &inductor->header;
      entry.node1 = inductor->p;
      entry.node2 = inductor->m;
    } else {
      // A negative number means the name is no known node in the scope where the statement was
      // read.
      entry.node1 = GetNodeNumber(target, deferred.scope, -1);
      if (entry.node1 < 0) {
        SetErrorSourceFromDeferred(deferred);
        ReportMessage("tME", statement, "Node:", target.c_str(), kMsgNodeNotDefined);
        return kMsgAlreadyReported;
      }
      // Only V takes a second node. After D(name a comma fails the parenthesis test below, and
      // V(2) leaves node2 at its default.
      if (entry.letter == 'V' && TokIs(i, ",")) {
        const std::string second = Tok(i + 1);
        i += 2;
        entry.node2 = GetNodeNumber(second, deferred.scope, -1);
        if (entry.node2 < 0) {
          SetErrorSourceFromDeferred(deferred);
          ReportMessage("tME", statement, "Node:", second.c_str(), kMsgNodeNotDefined);
          return kMsgAlreadyReported;
        }
      }
    }
    if (!TokIs(i, ")")) return fail(kMsgExpecting, ")");
    ++i;
    // The equals sign is optional: V(2)=5 and V(2) 5 read alike.
    if (TokIs(i, "=")) ++i;
    const std::string value = Tok(i);
    // At the end of the list i stays put and value is empty, which both branches below refuse.
    if (i < TokCount()) ++i;
    if (entry.letter == 'D') {
      const char* state = value.c_str();
      // One leading apostrophe is dropped and exactly one character must remain, so '1 gives the
      // state character 1 while 10 or an empty value is refused.
      if (*state == '\'') ++state;
      const int index = std::strlen(state) == 1 ? DigitalStateIndex(*state) : -1;
      if (index < 0) return fail(kMsgExpectingDigitalState, value.c_str());
      entry.digitalState = static_cast<std::int16_t>(index);
    } else {
      MessageId error = value.empty() ? kMsgExpectingValue : kMsgOk;
      if (!error) entry.value = EvaluateNumberText(value.c_str(), &error);
      if (error) return fail(kMsgExpectingValue, value.empty() ? "nothing" : value.c_str());
    }
    AddEntry(table, entry);
  }
  return kMsgOk;
}

// Capacitors with an initial voltage and inductors with an initial current add their own
// initial conditions.
void AddDeviceInitialConditions(std::vector<InitialConditionEntry>& table) {
  AnalysisStatementState& state = AnalysisStatements();
  for (const Capacitor* capacitor : Devices<Capacitor>(DeviceKind::Capacitor)) {
    // There is no separate "given" mark for a capacitor, so a voltage of 0 counts as none.
    // Inductors below have such a mark, and a given current of 0 makes an entry.
    if (capacitor->initialVoltage == 0.0) continue;
    InitialConditionEntry entry;
    entry.letter = 'V';
    entry.value = capacitor->initialVoltage;
    entry.node1 = capacitor->p;
    entry.node2 = capacitor->m;
    // Going through AddEntry keeps one entry per target, so this capacitor shares the entry of a V
    // statement with the same nodes in the same order.
    AddEntry(table, entry);
    state.g_initialConditionsGiven = true;
  }
  for (const Inductor* inductor : Devices<Inductor>(DeviceKind::Inductor)) {
    if (!inductor->initialCurrentGiven) continue;
    InitialConditionEntry entry;
    entry.letter = 'I';
    entry.value = inductor->initialCurrent;
    entry.inductor = &inductor->header;
    entry.node1 = inductor->p;
    entry.node2 = inductor->m;
    AddEntry(table, entry);
    state.g_initialConditionsGiven = true;
  }
}

// The solver holds the constraints in its own table.
void PublishToSolver(const std::vector<InitialConditionEntry>& table) {
  std::vector<ConstraintEntry> constraints;
  constraints.reserve(table.size());
  for (const InitialConditionEntry& entry : table) {
    // The inductor pointer is not passed on: a current constraint reaches the solver as its
    // letter, value and two nodes.
    ConstraintEntry c;
    c.kind = entry.letter;
    c.value = entry.value;
    c.digitalState = entry.digitalState;
    c.a = entry.node1;
    c.b = entry.node2;
    c.nodeset = entry.type == kNodeSet;
    constraints.push_back(c);
  }
  // The whole table is replaced, so an empty one also removes the constraints of an earlier build.
  InitialConditions().g_constraintTable = std::move(constraints);
  InitialConditions().g_hadInitialConditions = AnalysisStatements().g_initialConditionsGiven;
  Solver().g_hadNodeset = AnalysisStatements().g_nodeSetsGiven;
}

// Rebuilds the table from the kept statements, then the devices, and hands it to the solver. Work
// goes on in a local table, so a failing statement leaves the stored table and the solver's
// constraints as they were. The kept statements are not cleared, so a build can be repeated.
MessageId BuildTable() {
  AnalysisStatementState& state = AnalysisStatements();
  state.g_initialConditionsGiven = false;
  state.g_nodeSetsGiven = false;
  std::vector<InitialConditionEntry> table;
  for (const DeferredStatement& deferred : state.g_deferredStatements)
    if (MessageId result = ReadInitialConditionStatement(deferred, table)) return result;
  AddDeviceInitialConditions(table);
  state.g_initialConditions = std::move(table);
  // Reads the stored table, since the local one has just been moved from.
  PublishToSolver(state.g_initialConditions);
  return kMsgOk;
}

// Keeps a statement for BuildTable, because it may name nodes and parts that are defined further
// on. The text is copied and normalised, and the scope and source position are saved with it, as
// the reader will have moved on when names are looked up or errors reported. Null becomes an empty
// text.
MessageId Defer(const char* statement, int scope) {
  DeferredStatement deferred;
  deferred.text = statement ? statement : "";
  MakeUpper(deferred.text);
  FlattenNewlines(deferred.text.data());
  deferred.scope = scope;
  if (const NetlistSource* source = CurrentSource()) {
    deferred.line = source->statementLine;
    deferred.page = source->page;
    deferred.fileName = source->fileName;
    deferred.document = source->sourceDocument;
    deferred.fromFile = IsFileSource(*source);
  }
  AnalysisStatements().g_deferredStatements.push_back(std::move(deferred));
  return kMsgOk;
}

}  // namespace

// Single entry for keeping, building and clearing. Statement and scope matter only to kIcDefer.
// The two clearing modes drop the kept statements but leave the built table alone. Failed
// allocations become a message code, so bad_alloc does not reach the caller.
MessageId ProcessInitialConditions(int mode, const char* statement, int scope) {
  try {
    switch (mode) {
      case kIcDefer: return Defer(statement, scope);
      case kIcBuild: return BuildTable();
      case kIcEmptyList:
      case kIcFree:
        AnalysisStatements().g_deferredStatements.clear();
        return kMsgOk;
      default:
        return kMsgOk;
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
}

// Passes the scope current at reading time, which the later name lookups need.
MessageId HandleIcStatement(const char* statement) {
  return ProcessInitialConditions(kIcDefer, statement, Compile().g_currentScope);
}

// Runs the build step. Running out of memory comes back as a bare code, so it is reported here and
// turned into the already-reported code; other results pass through unchanged.
MessageId BuildInitialConditions(CompileDocument&) {
  MessageId result = ProcessInitialConditions(kIcBuild, nullptr, 1);
  if (result == kMsgOutOfMemory) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  return result;
}

// Reads pairs of maximum step and time: 1n 10n 5n 100n gives step 1n with time 10n, then 5n with
// 100n. The pairs gather in a local list and are stored only when all of them pass, so a refused
// statement leaves no limits behind.
MessageId ParseTimeStepLimits(const char* statement, bool spiceText) {
  if (MessageId split = Compile().g_statementTokens.Split(statement, spiceText ? 2 : 0)) return split;
  AnalysisStatementState& state = AnalysisStatements();
  // A non-empty table means an earlier statement already gave limits; a second one is refused, not
  // merged.
  if (!state.g_timeStepLimits.empty()) return ReportWithStatement(statement, kMsgSecondTr);
  std::vector<std::string> values;
  for (int i = 1; i < TokCount(); ++i)
    if (!TokIs(i, ",")) values.emplace_back(Tok(i));
  // At least one full pair is needed: none, one or three values are refused.
  if (values.size() < 2 || values.size() % 2 != 0) return ReportWithStatement(statement, kMsgMissingValues);
  std::vector<TimeStepLimit> limits;
  for (std::size_t i = 0; i < values.size(); i += 2) {
    TimeStepLimit limit;
    MessageId error = kMsgOk;
    limit.maxStep = EvaluateNumberText(values[i].c_str(), &error);
    // Skipped after a failed step value, so that the first error is the one reported.
    if (!error) limit.time = EvaluateNumberText(values[i + 1].c_str(), &error);
    if (error) return ReportWithStatement(statement, error);
    if (limit.time < 0.0) return ReportWithStatement(statement, kMsgNegativeTime);
    // Equal times pass; only a step back is refused, such as 10n followed by 5n.
    if (!limits.empty() && limit.time < limits.back().time)
      return ReportWithStatement(statement, kMsgTimesNotIncreasing);
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (!(limit.maxStep > 0.0)) return ReportWithStatement(statement, kMsgStepNotPositive);
    limits.push_back(limit);
  }
  state.g_timeStepLimits = std::move(limits);
  return kMsgOk;
}

MessageId HandleTrStatement(const char* statement) { return ParseTimeStepLimits(statement, true); }

// Empties the tables that gather across statements. Without this before another compile, its first
// .TR would be refused as a second one and old .IC lines would be read again. The built
// initial-condition table stays until the next build replaces it.
void ClearAnalysisStatementTables() {
  AnalysisStatementState& state = AnalysisStatements();
  state.g_timeStepLimits.clear();
  state.g_deferredStatements.clear();
}

}  // namespace qv
