/*
 * Undoes what a compile left in a document, one group of data per flag bit. ResetDerivedData tests
 * the bits in a fixed order, clears the data it can reach itself and runs the hooks registered for
 * the bit through AddDerivedDataResetHook. Generated parts, grid texts and node names are cut back
 * to marks kept in the document, so the marks must be recorded before anything is generated.
 */
#include "netlist/compile_reset.h"

#include <iterator>
#include <string>
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_numbering.h"
#include "netlist/reader/part_name_index.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/ui_services.h"
#include "netlist/compile_pipeline.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/models/model_document.h"
#include "netlist/reader/netlist_include_stack.h"

namespace qv {
namespace {

struct ResetHookRow {
  unsigned bit;
  DerivedDataResetHook hook;
};
// A function-local static is built on first use, so hooks can be added even during static
// initialization.
std::vector<ResetHookRow>& ResetHookRows() {
  static std::vector<ResetHookRow> rows;
  return rows;
}

// The bit may be a mask: a row sharing at least one bit with it runs once per call, in order of
// registration. A hook must not add another, since push_back could move the rows being iterated.
void RunHooks(CompileDocument& document, unsigned bit) {
  for (const ResetHookRow& row : ResetHookRows())
    if (row.bit & bit) row.hook(document);
}

// Drops the entries from the mark to the end: with a mark of 40 and 55 entries, the last 15 go.
// The mark is then used up, so a second call cuts nothing.
template <class List>
void CutBack(List& list, std::optional<std::size_t>& mark) {
  if (!mark) return;
  if (*mark < list.size()) list.erase(std::next(list.begin(), static_cast<long>(*mark)), list.end());
  mark.reset();
}

void CutGenerated(CompileDocument& document) {
  CircuitModel* circuit = document.circuit;
  if (!circuit) return;
  // The marks are cut whether or not a view is attached: a headless document would
  // otherwise keep the previous compile's generated parts and build them again.
  CutBack(circuit->elements, document.elementMark);
  CutBack(circuit->gridTexts, document.gridTextMark);
  if (document.nodeCountMark) circuit->nodeCount = *document.nodeCountMark;
  document.nodeCountMark.reset();
  auto& names = CompilerNodes().g_nodeNames;
  if (document.nodeNameMark && *document.nodeNameMark < names.size()) names.resize(*document.nodeNameMark);
  document.nodeNameMark.reset();
  // Runs after the cut, so it visits just the remaining parts, which would otherwise keep links
  // set by the dropped compile.
  for (CircuitElement& element : circuit->elements) {
    if (element.kind != kElementPart) continue;
    element.compilerLink = nullptr;
    element.nameRegistered = 0;
    SetPartInstanceData(element, nullptr);
  }
}

}  // namespace

void AddDerivedDataResetHook(unsigned bit, DerivedDataResetHook hook) {
  if (hook) ResetHookRows().push_back({bit, hook});
}

void ResetDerivedData(CompileDocument& document, unsigned flags) {
  // The status bar cannot be read back: the prompt is cleared again at the end.
  Ui().ShowStatusText(LoadStringShared(kPromptResetting));

  if (flags & kResetModelTable) {
    if (document.models) document.models->ClearModels();
    Models().g_modelWarnings.clear();
    RunHooks(document, kResetModelTable);
  }
  if (flags & kResetDefinitions) {
    if (document.expansion) {
      document.expansion->expander.Clear();
      document.expansion->arrays.clear();
    }
    RunHooks(document, kResetDefinitions);
  }
  if (flags & kResetReaderTables) {
    document.libraryFiles.clear();
    ClearNameIndexes();
    RunHooks(document, kResetReaderTables);
  }
  if (flags & (kResetGenerated | kResetGeneratedAndRenumber)) {
    CutGenerated(document);
    RunHooks(document, kResetGenerated | kResetGeneratedAndRenumber);
  }
  if ((flags & kResetTemporaryAttributes) && document.circuit) {
    for (CircuitElement& element : document.circuit->elements) RemoveFlaggedAttributes(element);
  }
  if (flags & kResetTemporaryComponents) RunHooks(document, kResetTemporaryComponents);
  if (flags & kResetTemporaryDocuments) RunHooks(document, kResetTemporaryDocuments);
  if (flags & kResetScopesAndNodeNames) {
    if (document.expansion) document.expansion->scopeTable.clear();
    CompilerNodes().g_nodeNames.clear();
    ClearGeneratedNodeNames();
    // A mark left at 120 would make a later cut drop the names from 120 on in a newly filled
    // table.
    document.nodeNameMark.reset();
    RunHooks(document, kResetScopesAndNodeNames);
  }
  if (flags & kResetReaderTables) CloseNetlistReader();
  if (flags & kResetSearchPaths) RunHooks(document, kResetSearchPaths);
  // Comes after the cut, so the generated parts are gone before nodes are numbered.
  if ((flags & kResetGeneratedAndRenumber) && document.circuit && document.IsSchematic() &&
      !BatchListRunning())
    RenumberNodesIfDirty(*document.circuit, true);

  Ui().ShowStatusText("");
}

}  // namespace qv
