#pragma once
// The one list type of the program's plain records: an intrusive doubly-linked list
// whose nodes start with PooledListNode. A list allocates each node singly; a destroy
// callback frees each node's own resources.
// Node records live in raw zeroed memory, so they must be trivially constructible
// (plain fields, StringHandle, pointers).
#include <cstddef>

namespace qv {

struct PooledListNode {
  PooledListNode* next = nullptr;
  PooledListNode* prev = nullptr;
  int kind = 0;  // the owner's code; -1 marks a removed node
};

inline constexpr int kRemovedNodeKind = -1;

using PooledListDestroy = void (*)(PooledListNode* node);

// Global insert mode: 1 links new nodes and documents at the head, anything else at
// the tail (initially 2). Set by the expression engine.
struct PooledListState {
  int g_listInsertMode = 2;
};
PooledListState& PooledListGlobals();

struct PooledList {
  PooledListNode* head = nullptr;
  PooledListNode* tail = nullptr;
  int nodeSize = 0;  // bytes per node, header included
  int count = 0;     // nodes linked
  PooledListDestroy destroy = nullptr;

  void Init();
  PooledListNode* AllocNode(int kind);
  PooledListNode* NewNode(int kind);
  void Link(PooledListNode* node);
  void Append(PooledListNode* node);
  void InsertBefore(PooledListNode* position, PooledListNode* node);
  void InsertAfter(PooledListNode* position, PooledListNode* node);
  PooledListNode* Unlink(PooledListNode* node);
  PooledListNode* Remove(PooledListNode* node);
  void TruncateFrom(PooledListNode* node);
  void Clear();

 private:
  void Release(PooledListNode* node);  // destroy callback, kind -1, free
};

}  // namespace qv
