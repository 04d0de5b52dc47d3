/*
 * Builds and takes apart an intrusive doubly-linked list, keeping head, tail and count in step.
 * NewNode allocates a node and hands it to Link, which picks the end by the global insert mode;
 * insertions come down to InsertBefore and InsertAfter, single removals to Unlink. Nodes are freed
 * through Release, which Remove calls for one node and Clear for the whole list.
 */
#include "core/pooled_list.h"

#include <cstring>

#include "core/mem_alloc.h"
#include "core/state_registry.h"

namespace qv {
namespace {

PooledListState g_pooledListState;
void ResetPooledListState() { g_pooledListState = PooledListState{}; }
const bool g_registered = RegisterStateReset(&ResetPooledListState);

}  // namespace

PooledListState& PooledListGlobals() {
  (void)g_registered;
  return g_pooledListState;
}

void PooledList::Init() { *this = PooledList{}; }

PooledListNode* PooledList::AllocNode(int kind) {
  // The links and the kind are written into the header, so a smaller record is refused; nodeSize
  // 0, as Init leaves it, gives null.
  if (nodeSize < static_cast<int>(sizeof(PooledListNode))) return nullptr;
  auto* node = static_cast<PooledListNode*>(MemAllocZeroed(static_cast<std::size_t>(nodeSize)));
  if (node) node->kind = kind;
  return node;
}

PooledListNode* PooledList::NewNode(int kind) {
  PooledListNode* node = AllocNode(kind);
  // After a failed allocation node is null, which both insertions ignore: the list stays as it was
  // and the caller gets null.
  Link(node);
  return node;
}

void PooledList::Link(PooledListNode* node) {
  if (PooledListGlobals().g_listInsertMode == 1)
    InsertBefore(nullptr, node);
  else
    Append(node);
}

void PooledList::Append(PooledListNode* node) { InsertAfter(nullptr, node); }

void PooledList::InsertBefore(PooledListNode* position, PooledListNode* node) {
  if (!node) return;
  // Null stands for the head. In an empty list position stays null, so the node becomes both head
  // and tail.
  if (!position) position = head;
  node->next = position;
  node->prev = position ? position->prev : tail;
  if (node->prev) node->prev->next = node; else head = node;
  if (position) position->prev = node; else tail = node;
  ++count;
}

void PooledList::InsertAfter(PooledListNode* position, PooledListNode* node) {
  if (!node) return;
  if (!position) position = tail;
  node->prev = position;
  node->next = position ? position->next : head;
  if (node->next) node->next->prev = node; else tail = node;
  if (position) position->next = node; else head = node;
  ++count;
}

PooledListNode* PooledList::Unlink(PooledListNode* node) {
  if (!node) return nullptr;
  PooledListNode* next = node->next;
  if (node->prev) node->prev->next = next; else head = next;
  if (next) next->prev = node->prev; else tail = node->prev;
  node->next = node->prev = nullptr;
  --count;
  return next;
}

void PooledList::Release(PooledListNode* node) {
  if (destroy) destroy(node);
  node->kind = kRemovedNodeKind;
  MemFree(node);
}

PooledListNode* PooledList::Remove(PooledListNode* node) {
  if (!node) return nullptr;
  PooledListNode* next = Unlink(node);
  Release(node);
  return next;
}

void PooledList::TruncateFrom(PooledListNode* node) {
  while (node) node = Remove(node);
}

void PooledList::Clear() {
  PooledListNode* node = head;
  while (node) {
    // Read before Release frees the node. The links are not mended on the way, because every node
    // goes.
    PooledListNode* next = node->next;
    Release(node);
    node = next;
  }
  head = tail = nullptr;
  count = 0;
}

}  // namespace qv
