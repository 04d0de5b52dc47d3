// The inductor and voltage-source loop check: branches whose voltage the circuit fixes
// must not form a loop, or the circuit matrix is singular.
#include <algorithm>
#include <new>

#include "circuit/circuit_element.h"
#include "core/report_message.h"
#include "devices/behavioural_source_records.h"
#include "devices/controlled_source_records.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "devices/timed_part_records.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/checks/post_build.h"
#include "netlist/expansion/expand_report.h"

namespace qv {
namespace {

// The kinds that contribute voltage-defined branches, in the order the check visits them
// (the order decides which branch is reported as closing a loop).
constexpr DeviceKind kBranchKinds[] = {
    DeviceKind::Inductor,      DeviceKind::SineSource,      DeviceKind::PulseSource,
    DeviceKind::UserSource,    DeviceKind::SpiceSource,     DeviceKind::DependentSource,
    DeviceKind::PolySource,    DeviceKind::LaplaceSource,   DeviceKind::TableSource,
    DeviceKind::Table3Source,  DeviceKind::FunctionSource,  DeviceKind::SampleAndHold,
};

template <class Record>
void AddPlusMinusBranches(DeviceKind kind, std::vector<VoltageBranch>& branches) {
  for (const Record* d : Devices<Record>(kind)) branches.push_back({d->plus, d->minus, d->header.part});
}

// A voltage output fixes the voltage between the output pins; a current control is a
// zero-volt branch between the control pins, which fixes theirs as well.
template <class Record>
void AddControlledBranches(DeviceKind kind, std::vector<VoltageBranch>& branches) {
  for (const Record* s : Devices<Record>(kind)) {
    const ControlledPins& p = s->pins;
    if (PatternHasVoltageOutput(p.pattern)) branches.push_back({p.outputPlus, p.outputMinus, s->header.part});
    if (PatternIsCurrentControlled(p.pattern)) branches.push_back({p.controlPlus, p.controlMinus, s->header.part});
  }
}

void AddBranchesOfKind(DeviceKind kind, std::vector<VoltageBranch>& branches) {
  switch (kind) {
    case DeviceKind::Inductor:
      if (Compile().g_skipInductorLoopCheck) return;
      for (const Inductor* l : Devices<Inductor>(kind)) branches.push_back({l->p, l->m, l->header.part});
      return;
    case DeviceKind::SineSource:
      // plus is the source's own node, after the series resistance.
      AddPlusMinusBranches<SineSource>(kind, branches);
      return;
    case DeviceKind::PulseSource:
      AddPlusMinusBranches<PulseSource>(kind, branches);
      return;
    case DeviceKind::UserSource:
      AddPlusMinusBranches<UserSource>(kind, branches);
      return;
    case DeviceKind::SpiceSource:
      // Voltage sources, the current-sense sources among them; current sources fix nothing.
      for (const SpiceSource* v : Devices<SpiceSource>(kind))
        if (v->typeCode == kSourceTypeVoltage) branches.push_back({v->plus, v->minus, v->header.part});
      return;
    case DeviceKind::DependentSource:
      // Voltage outputs, and the sense branches of the current-controlled types.
      for (const DependentSource* s : Devices<DependentSource>(kind)) {
        if (DependentHasVoltageOutput(s->electricalType))
          branches.push_back({s->outputPlus, s->outputMinus, s->header.part});
        if (DependentHasSenseBranch(s->electricalType))
          branches.push_back({s->controlPlus, s->controlMinus, s->header.part});
      }
      return;
    case DeviceKind::PolySource:
      // E and H (POLY and the opamp macro model's stages) own a voltage output.
      for (const PolySource* s : Devices<PolySource>(kind))
        if (PolyHasVoltageOutput(s->electricalType)) branches.push_back({s->p, s->m, s->header.part});
      return;
    case DeviceKind::LaplaceSource:
      AddControlledBranches<LaplaceSource>(kind, branches);
      return;
    case DeviceKind::TableSource:
      AddControlledBranches<TableSource>(kind, branches);
      return;
    case DeviceKind::Table3Source:
      AddControlledBranches<Table3Source>(kind, branches);
      return;
    case DeviceKind::FunctionSource:
      // Function voltage sources: B with V=, E with VALUE.
      for (const FunctionSource* f : Devices<FunctionSource>(kind))
        if (f->electricalType == kTypeNfv) branches.push_back({f->plus, f->minus, f->header.part});
      return;
    case DeviceKind::SampleAndHold:
      // The held value is a voltage output.
      AddPlusMinusBranches<SampleAndHold>(kind, branches);
      return;
    default:
      return;
  }
}

// Searches the branches reachable from start; returns the index of the branch that closes
// a loop, or -1. Branches are numbered from 1 in list order and label the node they reach
// with their number; a branch that meets an end it did not label, where it would label
// one, closes a loop. reached collects the labelled nodes so the caller can clear them.
int FindLoopFrom(int start, const std::vector<VoltageBranch>& branches, std::vector<int>& labels,
                 std::vector<int>& reached) {
  labels[start] = -1;
  reached.push_back(start);
  const auto reach = [&](int node, int number) {
    labels[node] = number;
    reached.push_back(node);
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < branches.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      const int a = branches[i].a, b = branches[i].b;
      if (labels[a] == number || labels[b] == number) continue;  // done in an earlier pass
      int next;
      if (a == start || b == start) {
        // The start end takes the branch's number; the other end is reached through it.
        const int startEnd = a == start ? a : b;
        next = a == start ? b : a;
        labels[startEnd] = number;
      } else if (labels[a] != 0 && labels[b] != 0) {
        return static_cast<int>(i);
      } else if (labels[a] != 0 || labels[b] != 0) {
        next = labels[a] != 0 ? b : a;
      } else {
        continue;  // neither end reached yet: a later pass
      }
      if (labels[next] != 0) return static_cast<int>(i);
      reach(next, number);
      changed = true;
    }
  }
  return -1;
}

}  // namespace

std::vector<VoltageBranch> CollectVoltageBranches() {
  std::vector<VoltageBranch> branches;
  for (DeviceKind kind : kBranchKinds) AddBranchesOfKind(kind, branches);
  return branches;
}

MessageId CheckVoltageLoops(CompileDocument& document, int nodeCount) {
  if (nodeCount < 0) nodeCount = 0;
  std::vector<VoltageBranch> branches;
  std::vector<int> marks, labels, reached;
  try {
    if (PostBuildOptions().failAllocations > 0) {
      --PostBuildOptions().failAllocations;
      throw std::bad_alloc();
    }
    branches = CollectVoltageBranches();
    // A branch with a node outside the circuit cannot be part of its loops.
    std::erase_if(branches, [nodeCount](const VoltageBranch& b) {
      return b.a < 0 || b.b < 0 || b.a > nodeCount || b.b > nodeCount;
    });
    marks.assign(static_cast<std::size_t>(nodeCount) + 1, 0);
    labels.assign(marks.size(), 0);
    reached.reserve(marks.size() + 1);
  } catch (const std::bad_alloc&) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  for (const VoltageBranch& b : branches) marks[b.a] = marks[b.b] = 1;

  // Every marked node starts a search. A search that finds no loop has proved the nodes it
  // reached to form a tree, so they need no search of their own.
  for (int start = 0; start <= nodeCount; ++start) {
    if (!marks[start]) continue;
    const int closing = FindLoopFrom(start, branches, labels, reached);
    if (closing >= 0) {
      const CircuitElement* part = branches[static_cast<std::size_t>(closing)].part;
      ReportMessage("NE", part, kMsgVoltageLoop);
      SetErrorSourcePart(document, part);
      return kMsgAlreadyReported;
    }
    for (int node : reached) {
      marks[node] = 0;
      labels[node] = 0;
    }
    reached.clear();
  }
  return kMsgOk;
}

}  // namespace qv
