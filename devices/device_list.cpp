#include "devices/device_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "core/prefault.h"

namespace qv {

namespace {
DeviceList g_deviceLists[kDeviceKindCount];

// Instances are carved from blocks, one chain per kind, in build order: a compile makes
// one allocation per block instead of one per instance, and the passes that walk a list
// read its instances one after the other in memory. A list is only ever emptied whole,
// and its blocks go with it.
struct InstanceBlock {
  InstanceBlock* next;  // the previous block of the chain
  std::size_t used;     // bytes carved
  std::size_t size;     // bytes after the header
};
constexpr std::size_t kFirstBlockBytes = 4096;
constexpr std::size_t kLargestBlockBytes = 1 << 20;
constexpr std::size_t kInstanceAlignment = alignof(std::max_align_t);
constexpr std::size_t kBlockHeader =
    (sizeof(InstanceBlock) + kInstanceAlignment - 1) / kInstanceAlignment * kInstanceAlignment;

// A kind whose blocks hold this much already asks for its fresh pages a window at a time
// (core/prefault.h).
constexpr std::size_t kPrefaultAfterBytes = std::size_t{4} << 20;

InstanceBlock* g_blocks[kDeviceKindCount] = {};
std::size_t g_blockBytes[kDeviceKindCount] = {};  // bytes of each kind's blocks

std::size_t AlignedSize(std::size_t size) {
  return (size + kInstanceAlignment - 1) / kInstanceAlignment * kInstanceAlignment;
}

// A zero-filled instance of the kind's size, or null when memory runs out.
void* CarveInstance(int kind, std::size_t nodeSize) {
  const std::size_t size = AlignedSize(nodeSize);
  InstanceBlock* block = g_blocks[kind];
  if (!block || block->size - block->used < size) {
    // Each block twice the last, up to 1 MB, and never less than one instance.
    std::size_t bytes = block ? std::min(block->size * 2, kLargestBlockBytes) : kFirstBlockBytes;
    if (bytes < size) bytes = size;
    auto* fresh = static_cast<InstanceBlock*>(std::calloc(1, kBlockHeader + bytes));
    if (!fresh) return nullptr;
    fresh->next = block;
    fresh->used = 0;
    fresh->size = bytes;
    g_blocks[kind] = block = fresh;
    g_blockBytes[kind] += bytes;
  }
  char* node = reinterpret_cast<char*>(block) + kBlockHeader + block->used;
  if (g_blockBytes[kind] >= kPrefaultAfterBytes)
    PrefaultCarving(node, size, reinterpret_cast<char*>(block) + kBlockHeader + block->size);
  block->used += size;
  return node;
}

void FreeInstanceBlocks(int kind) {
  for (InstanceBlock* block = g_blocks[kind]; block;) {
    InstanceBlock* next = block->next;
    std::free(block);
    block = next;
  }
  g_blocks[kind] = nullptr;
  g_blockBytes[kind] = 0;
}
}  // namespace

#define QV_LIST(k) &g_deviceLists[k]
DeviceList* const DeviceListTable[kDeviceKindCount] = {
    QV_LIST(0),  QV_LIST(1),  QV_LIST(2),  QV_LIST(3),  QV_LIST(4),  QV_LIST(5),  QV_LIST(6),
    QV_LIST(7),  QV_LIST(8),  QV_LIST(9),  QV_LIST(10), QV_LIST(11), QV_LIST(12), QV_LIST(13),
    QV_LIST(14), QV_LIST(15), QV_LIST(16), QV_LIST(17), QV_LIST(18), QV_LIST(19), QV_LIST(20),
    QV_LIST(21), QV_LIST(22), QV_LIST(23), QV_LIST(24), QV_LIST(25), QV_LIST(26), QV_LIST(27),
    QV_LIST(28), QV_LIST(29), QV_LIST(30), QV_LIST(31), QV_LIST(32), QV_LIST(33), QV_LIST(34),
    QV_LIST(35), QV_LIST(36), QV_LIST(37), QV_LIST(38), QV_LIST(39), QV_LIST(40), QV_LIST(41),
    QV_LIST(42), QV_LIST(43), QV_LIST(44), QV_LIST(45), QV_LIST(46), QV_LIST(47), QV_LIST(48),
    QV_LIST(49), QV_LIST(50), QV_LIST(51)};
#undef QV_LIST

int g_deviceInsertMode = 2;
DevicePowers g_unreadDevicePowers{};

namespace {
// Kinds whose powers are written only while flags ask for them and read only by readers
// that first call OwnDevicePowers: their instances start without a power record.
bool StartsWithoutPowers(DeviceKind kind) {
  return kind == DeviceKind::Resistor || kind == DeviceKind::Capacitor || kind == DeviceKind::Inductor;
}
}  // namespace
void (*g_clearElementInstanceLinks)() = nullptr;

bool RegisterDeviceKind(DeviceKind kind, std::size_t recordSize, DeviceDestroyRoutine destroy) {
  DeviceList& list = DeviceListOf(kind);
  list.nodeSize = recordSize < sizeof(DeviceInstance) ? sizeof(DeviceInstance) : recordSize;
  list.destroy = destroy;
  return true;
}

bool ClaimStateSlots(DeviceKind kind, int statesPerInstance) {
  DeviceListOf(kind).statesPerInstance = statesPerInstance < 0 ? 0 : statesPerInstance;
  return true;
}

DeviceInstance* NewDeviceInstance(DeviceKind kind, std::int32_t tag) {
  DeviceList& list = DeviceListOf(kind);
  auto* node = static_cast<DeviceInstance*>(CarveInstance(static_cast<int>(kind), list.nodeSize));
  if (!node) return nullptr;
  node->tag = tag;
  node->powers = &g_unreadDevicePowers;
  if (!StartsWithoutPowers(kind) && !OwnDevicePowers(kind, *node)) return nullptr;
  if (g_deviceInsertMode == 1) {
    node->next = list.head;
    if (list.head) list.head->previous = node; else list.tail = node;
    list.head = node;
  } else {
    node->previous = list.tail;
    if (list.tail) list.tail->next = node; else list.head = node;
    list.tail = node;
  }
  ++list.count;
  return node;
}

DevicePowers* OwnDevicePowers(DeviceKind kind, DeviceInstance& instance) {
  if (instance.powers != &g_unreadDevicePowers && instance.powers) return instance.powers;
  auto* own = static_cast<DevicePowers*>(CarveInstance(static_cast<int>(kind), sizeof(DevicePowers)));
  if (own) instance.powers = own;
  return own;
}

bool OwnAllDevicePowers() {
  for (int kind = 0; kind < kDeviceKindCount; ++kind)
    for (DeviceInstance* d = g_deviceLists[kind].head; d; d = d->next)
      if (!OwnDevicePowers(static_cast<DeviceKind>(kind), *d)) return false;
  return true;
}

void ClearDeviceList(DeviceList& list) {
  DeviceInstance* node = list.head;
  while (node) {
    DeviceInstance* next = node->next;
    if (list.destroy) list.destroy(node);
    node->tag = -1;
    node = next;
  }
  list.head = list.tail = nullptr;
  list.count = 0;
  for (int kind = 0; kind < kDeviceKindCount; ++kind)
    if (&list == &g_deviceLists[kind]) FreeInstanceBlocks(kind);
}

void ClearDeviceInstances() {
  for (DeviceList* list : DeviceListTable) ClearDeviceList(*list);
  if (g_clearElementInstanceLinks) g_clearElementInstanceLinks();
}

StateLayout ComputeStateLayout() {
  StateLayout s;
  int slot = 0;
  auto block = [&slot](int& base, DeviceKind kind) {
    base = slot;
    slot += kHistorySlots * StatesPerInstance(kind) * DeviceCount(kind);
  };
  block(s.capacitorBase, DeviceKind::Capacitor);
  block(s.inductorBase, DeviceKind::Inductor);
  block(s.diodeBase, DeviceKind::Diode);
  block(s.jfetBase, DeviceKind::Jfet);
  block(s.gaasFetBase, DeviceKind::GaasFet);
  s.simpleStateSlots = slot;
  block(s.bjtBase, DeviceKind::Bjt);
  block(s.mosfetBase, DeviceKind::Mosfet);
  block(s.bsim4Base, DeviceKind::Bsim4Mosfet);
  block(s.ekvBase, DeviceKind::EkvMosfet);
  block(s.igbtBase, DeviceKind::Igbt);
  s.totalSlots = slot;
  return s;
}

}  // namespace qv
