#include "perf/ui/derived_window_records.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "perf/ui/derived_documents.h"
#include "platform/doc_frames.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// The owner's list of a window kind and analysis kind (FFT windows: the transient list).
template <class Fn>
void WithList(CG2DDoc& owner, int windowKind, int analysisKind, Fn fn) {
  const auto k = static_cast<std::size_t>(std::clamp(analysisKind, 0, kLimitsKindCount - 1));
  switch (windowKind) {
    case kWindowGraph3D: fn(owner.derived.graphs3d[k]); break;
    case kWindowHistogram: fn(owner.derived.monteCarlo[k]); break;
    case kWindowPerformance: fn(owner.derived.performance[k]); break;
    case kWindowFft: fn(owner.derived.fft); break;
    default: break;
  }
}

// The window's own copy of its record.
template <class Fn>
void WithRecord(DerivedWindowDoc& window, Fn fn) {
  if (auto* g = dynamic_cast<Surface3DDoc*>(&window)) fn(g->record);
  else if (auto* h = dynamic_cast<HistogramDoc*>(&window)) fn(h->record);
  else if (auto* p = dynamic_cast<PerformanceDoc*>(&window)) fn(p->record);
  else if (auto* f = dynamic_cast<FftDoc*>(&window)) fn(f->record);
}

// Copies between a window's copy and its record, when both are of one type.
template <class List, class Record>
void CopyRecord(List& list, int slot, Record& record, bool toList) {
  if constexpr (std::is_same_v<typename List::value_type, Record>) {
    if (slot < 0 || slot >= static_cast<int>(list.size())) return;
    if (toList) {
      list[static_cast<std::size_t>(slot)] = record;
      list[static_cast<std::size_t>(slot)].showWindow = 1;
    } else {
      record = list[static_cast<std::size_t>(slot)];
    }
  }
}

// The open windows kept by the owner (compared by address only, so a closed circuit's
// windows are never read through it).
std::vector<DerivedWindowDoc*> WindowsOf(const CG2DDoc* owner) {
  std::vector<DerivedWindowDoc*> out;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* w = dynamic_cast<DerivedWindowDoc*>(d); w && owner && w->owner == owner) out.push_back(w);
  return out;
}

// Only a schematic's file keeps the windows; a SPICE text is not changed by them.
void MarkCircuitChanged(const CG2DDoc& owner) {
  if (auto* circuit = dynamic_cast<CCirDoc*>(CircuitOfAnalysis(&owner))) circuit->OnDocumentChanged();
}

}  // namespace

CCTDoc* CircuitOfAnalysis(const CG2DDoc* owner) {
  if (!owner) return nullptr;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* c = dynamic_cast<CCTDoc*>(d); c && c->analysisDocument == owner) return c;
  return nullptr;
}

void KeepWithCircuit(DerivedWindowDoc& window, CG2DDoc& owner) {
  WithList(owner, window.windowKind, window.analysisKind, [&](auto& list) {
    list.emplace_back();
    window.owner = &owner;
    window.slot = static_cast<int>(list.size()) - 1;
    WithRecord(window, [&](auto& record) { CopyRecord(list, window.slot, record, true); });
  });
  MarkCircuitChanged(owner);
}

void StoreDerivedWindowRecords(CG2DDoc& owner) {
  for (DerivedWindowDoc* w : WindowsOf(&owner))
    WithList(owner, w->windowKind, w->analysisKind, [&](auto& list) {
      WithRecord(*w, [&](auto& record) { CopyRecord(list, w->slot, record, true); });
    });
}

void CloseDerivedWindowsOf(CG2DDoc& owner) {
  StoreDerivedWindowRecords(owner);
  for (DerivedWindowDoc* w : WindowsOf(&owner)) {
    w->keepRecord = true;
    CloseDocument(w);
  }
}

void ReopenDerivedWindows(CG2DDoc& owner, int kind) {
  for (int windowKind : {kWindowGraph3D, kWindowPerformance, kWindowHistogram, kWindowFft}) {
    if (windowKind == kWindowFft && kind != kLimitsTransient) continue;
    int count = 0;
    WithList(owner, windowKind, kind, [&](auto& list) { count = static_cast<int>(list.size()); });
    for (int slot = 0; slot < count; ++slot) {
      bool shown = false, open = false;
      WithList(owner, windowKind, kind, [&](auto& list) { shown = list[static_cast<std::size_t>(slot)].showWindow != 0; });
      for (DerivedWindowDoc* w : WindowsOf(&owner))
        open = open || (w->windowKind == windowKind && w->analysisKind == kind && w->slot == slot);
      if (!shown || open) continue;
      auto* window = dynamic_cast<DerivedWindowDoc*>(CreateDocumentOfKind(windowKind, ""));
      if (!window) return;  // no template or no window could be made: the rest stay closed
      window->analysisKind = kind;
      window->owner = &owner;
      window->slot = slot;
      WithList(owner, windowKind, kind, [&](auto& list) {
        WithRecord(*window, [&](auto& record) { CopyRecord(list, slot, record, false); });
      });
      window->Compute();
    }
  }
}

void NoteWindowChanged(const DerivedWindowDoc& window) {
  if (window.owner && CircuitOfAnalysis(window.owner)) MarkCircuitChanged(*window.owner);
}

void ForgetRecord(DerivedWindowDoc& window) {
  // Only an owner that is still an open circuit's analysis document is touched.
  CCTDoc* circuit = CircuitOfAnalysis(window.owner);
  if (!circuit || window.slot < 0) return;
  CG2DDoc& owner = *window.owner;
  bool erased = false;
  WithList(owner, window.windowKind, window.analysisKind, [&](auto& list) {
    if (window.slot >= static_cast<int>(list.size())) return;
    list.erase(list.begin() + window.slot);
    erased = true;
  });
  if (!erased) return;
  for (DerivedWindowDoc* w : WindowsOf(&owner))
    if (w != &window && w->windowKind == window.windowKind && w->analysisKind == window.analysisKind &&
        w->slot > window.slot)
      --w->slot;
  window.owner = nullptr;
  MarkCircuitChanged(owner);
}

}  // namespace qv
