/*
 * Keeps the roots in one owning chain and finds records in lists by name. Creating a root pushes
 * it to the front, the IBIS_Add functions push records to the front of that root's lists, and each
 * push raises a generation number. The Find functions keep a static index of the list they saw
 * last and rebuild it when the list head or that number differs. Code that changes a list or a
 * name by other means must call IbisTouchData, or a look-up may answer from stale entries.
 */
#include "translate/ibis/ibis_root.h"

#include <string>
#include <unordered_map>

#include "core/state_registry.h"
#include "translate/ibis/ibis_log.h"

namespace qv::ibis {
namespace {

struct RootState {
  std::unique_ptr<IBIS> roots;  // newest first
  unsigned long generation = 0;
  unsigned long lastSerial = 0;
};
RootState g_roots;

void ResetRoots() {
  DropChain(g_roots.roots);
  // Both counters go up instead of back to zero, so an index or a serial number kept from before
  // the reset cannot match later data.
  ++g_roots.generation;
  ++g_roots.lastSerial;
}
const bool g_registered = RegisterStateReset(&ResetRoots);

template <class T>
void PushFront(std::unique_ptr<T>& head, std::unique_ptr<T> record) {
  IbisTouchData();
  record->next = std::move(head);
  head = std::move(record);
}

// A name index over one list, rebuilt when the list head or the data generation changes.
// The first record of each name (in list order) wins.
template <class T, class Name>
class NameIndex {
 public:
  explicit NameIndex(Name name) : name_(name) {}
  T* Find(T* head, std::string_view key) {
    if (!head) return nullptr;
    // The head address alone is not enough: a new record may be allocated where a freed one stood,
    // and the generation tells them apart.
    if (head != head_ || generation_ != IbisDataGeneration()) {
      map_.clear();
      // The keys are views into the records' own names, so the map must not be used once a record
      // is gone. emplace ignores a name already present; in lists built by PushFront the newest
      // record therefore wins.
      for (T* r = head; r; r = r->next.get()) map_.emplace(name_(*r), r);
      head_ = head;
      generation_ = IbisDataGeneration();
    }
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  Name name_;
  T* head_ = nullptr;
  unsigned long generation_ = 0;
  std::unordered_map<std::string_view, T*> map_;
};

template <class T, class Name>
NameIndex<T, Name> MakeIndex(Name name) {
  return NameIndex<T, Name>(name);
}

}  // namespace

IbisTable::~IbisTable() {
  // The table owns its rows through raw pointers; next is read before the row is deleted.
  for (RNGP* row = first; row;) {
    RNGP* next = row->next;
    delete row;
    row = next;
  }
}

int IBIS_Create() {
  (void)g_registered;
  auto root = std::make_unique<IBIS>();
  root->serial = ++g_roots.lastSerial;
  PushFront(g_roots.roots, std::move(root));
  return 1;
}

IBIS* IBIS_GetCurrent() { return g_roots.roots.get(); }

void IBIS_Free(IBIS* root) {
  if (!root) return;
  IbisTouchData();
  // link points at the owning pointer, so the head and inner roots are unlinked in the same way:
  // freeing B in C, B, A leaves C, A. A root that is not in the chain is left alone.
  for (std::unique_ptr<IBIS>* link = &g_roots.roots; *link; link = &(*link)->next) {
    if (link->get() != root) continue;
    // The tail is taken out first, or destroying this root would destroy all older roots with it.
    std::unique_ptr<IBIS> rest = std::move(root->next);
    link->reset();
    *link = std::move(rest);
    return;
  }
}

void IBIS_FreeCurrent() { IBIS_Free(IBIS_GetCurrent()); }

void IBIS_FreeAll() { ResetRoots(); }

void IBIS_AddComponent(IBIS* root, std::unique_ptr<CMPNT> r) { PushFront(root->components, std::move(r)); }
void IBIS_AddModel(IBIS* root, std::unique_ptr<MDL> r) { PushFront(root->models, std::move(r)); }
void IBIS_AddHeader(IBIS* root, std::unique_ptr<HDR> r) { PushFront(root->header, std::move(r)); }
void IBIS_AddPackageModel(IBIS* root, std::unique_ptr<PKGMDL> r) { PushFront(root->packageModels, std::move(r)); }
void IBIS_AddBoard(IBIS* root, std::unique_ptr<EBDMDL> r) { PushFront(root->boards, std::move(r)); }
void IBIS_AddModelSelector(IBIS* root, std::unique_ptr<MSEL> r) { PushFront(root->modelSelectors, std::move(r)); }
void IBIS_AddSubmodel(IBIS* root, std::unique_ptr<SUBMDL> r) { PushFront(root->submodels, std::move(r)); }

unsigned long IbisDataGeneration() { return g_roots.generation; }
void IbisTouchData() { ++g_roots.generation; }

MDL* FindModelNamed(MDL* models, std::string_view name) {
  static auto index = MakeIndex<MDL>([](const MDL& r) { return std::string_view(r.name); });
  return index.Find(models, name);
}
MSEL* FindSelectorNamed(MSEL* selectors, std::string_view name) {
  static auto index = MakeIndex<MSEL>([](const MSEL& r) { return std::string_view(r.name); });
  return index.Find(selectors, name);
}
SUBMDL* FindSubmodelNamed(SUBMDL* submodels, std::string_view name) {
  static auto index = MakeIndex<SUBMDL>([](const SUBMDL& r) { return std::string_view(r.name); });
  return index.Find(submodels, name);
}
PKGMDL* FindPackageModelNamed(PKGMDL* packages, std::string_view name) {
  static auto index = MakeIndex<PKGMDL>([](const PKGMDL& r) { return std::string_view(r.name); });
  return index.Find(packages, name);
}
PIN* FindPinNamed(PIN* pins, std::string_view name) {
  static auto index = MakeIndex<PIN>([](const PIN& r) { return std::string_view(r.pinName); });
  return index.Find(pins, name);
}
PINMPG* FindPinMappingNamed(PINMPG* mappings, std::string_view name) {
  static auto index = MakeIndex<PINMPG>([](const PINMPG& r) { return std::string_view(r.pinName); });
  return index.Find(mappings, name);
}

}  // namespace qv::ibis
