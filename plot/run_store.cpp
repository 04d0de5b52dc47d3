/*
 * Stores run values by column and index, splitting the index into a block and an offset. Slot
 * makes missing blocks and gives a place to write, while Find only looks up what exists. Both go
 * straight to an in-memory block or through FileBlock, which swaps page file blocks in and out of
 * the column's two cache entries. A failure is sticky: Slot refuses from then on, until Free or
 * Begin clears the state.
 */
#include "plot/run_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/file_base.h"
#include "core/paths.h"

namespace qv {
namespace {

constexpr std::size_t kBlockBytes = kRunStoreBlockValues * sizeof(double);

// Values start as zeros; a failed allocation gives null instead of throwing.
std::unique_ptr<double[]> NewValues() { return std::unique_ptr<double[]>(new (std::nothrow) double[kRunStoreBlockValues]()); }

}  // namespace

RunStore::~RunStore() { Free(); }

void RunStore::Fail(MessageId why) const {
  // The first cause is kept, as later failures may only follow from it.
  if (!failed_) failure_ = why;
  failed_ = true;
}

bool RunStore::OpenPageFile() {
  if (pageFile_) return true;
  std::string path;
  MessageId result = MakeTempFilePath(path, pageFileName);
  if (result == kMsgOk) {
    // The name was made anew (O_EXCL); opening it again never follows a link put there.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) pageFile_ = ::fdopen(fd, "w+b");
    if (!pageFile_) {
      result = ErrnoValueToMessageId(errno ? errno : EIO);
      if (fd >= 0) ::close(fd);
      // pagePath_ is not set yet, so Free would not remove this file.
      std::remove(path.c_str());
    }
  }
  if (!pageFile_) {
    Fail(result);
    return false;
  }
  pagePath_ = path;
  return true;
}

bool RunStore::WriteBack(CachedBlock& entry) const {
  // An unchanged entry, or one whose slot is -1 after a failed read, has nothing to save.
  if (!entry.dirty || entry.slot < 0) return true;
  entry.dirty = false;
  if (std::fseek(pageFile_, static_cast<long>(entry.slot * static_cast<std::int64_t>(kBlockBytes)), SEEK_SET) != 0 ||
      std::fwrite(entry.values.get(), sizeof(double), kRunStoreBlockValues, pageFile_) !=
          static_cast<std::size_t>(kRunStoreBlockValues)) {
    pageFileBroken_ = true;
    Fail(ErrnoValueToMessageId(errno ? errno : EIO));
    return false;
  }
  slotWritten_[static_cast<std::size_t>(entry.slot)] = true;
  return true;
}

double* RunStore::FileBlock(Column& column, std::int64_t slot) const {
  for (int i = 0; i < 2; ++i)
    if (column.cache[i].slot == slot) {
      const_cast<Column&>(column).lastUsed = i;
      return column.cache[i].values.get();
    }
  // After a failure for want of room the stored points stay readable; a broken page file
  // gives nothing more.
  if (!pageFile_ || pageFileBroken_) return nullptr;
  // The entry not used last is replaced.
  const int i = 1 - column.lastUsed;
  CachedBlock& entry = column.cache[i];
  if (!entry.values) {
    entry.values = NewValues();
    if (!entry.values) {
      Fail(kMsgOutOfMemory);
      return nullptr;
    }
  } else if (!WriteBack(entry)) {
    return nullptr;
  }
  entry.slot = slot;
  entry.dirty = false;
  // A slot gets file contents only when its block is first evicted dirty; until then it counts as
  // zeros and must not be read from the file.
  if (slotWritten_[static_cast<std::size_t>(slot)]) {
    // The seek is needed even when the position already fits: C streams require one between
    // writing and reading.
    if (std::fseek(pageFile_, static_cast<long>(slot * static_cast<std::int64_t>(kBlockBytes)), SEEK_SET) != 0 ||
        std::fread(entry.values.get(), sizeof(double), kRunStoreBlockValues, pageFile_) !=
            static_cast<std::size_t>(kRunStoreBlockValues)) {
      entry.slot = -1;
      pageFileBroken_ = true;
      Fail(ErrnoValueToMessageId(errno ? errno : EIO));
      return nullptr;
    }
  } else {
    std::fill(entry.values.get(), entry.values.get() + kRunStoreBlockValues, 0.0);
  }
  column.lastUsed = i;
  return entry.values.get();
}

bool RunStore::MakeBlock(Column& column) {
  // Counts memory and file blocks of all columns plus the new one; the cache entries are not
  // included.
  const std::size_t total = memoryBlocks_ + static_cast<std::size_t>(fileSlots_) + 1;
  if (total * kBlockBytes > budgetBytes) {
    Fail(kMsgOutOfMemory);
    return false;
  }
  Block block;
  // Once a block went to the page file every later one does, so blocks keep their order.
  if (fileSlots_ == 0 && (memoryBlocks_ + 1) * kBlockBytes <= memoryBudgetBytes) block.memory = NewValues();
  // A failed allocation also leads to the page file, not only a spent memory budget.
  if (block.memory) {
    ++memoryBlocks_;
  } else {
    if (!OpenPageFile()) return false;
    block.slot = fileSlots_++;
    slotWritten_.push_back(false);
  }
  try {
    column.blocks.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    Fail(kMsgOutOfMemory);
    return false;
  }
  return true;
}

MessageId RunStore::Begin(int columnCount) {
  Free();
  running_ = true;
  try {
    columns_.resize(static_cast<std::size_t>(columnCount > 0 ? columnCount : 0));
  } catch (const std::bad_alloc&) {
    Fail(kMsgOutOfMemory);
    return kMsgOutOfMemory;
  }
  for (Column& column : columns_)
    if (!MakeBlock(column)) return failure_;
  return kMsgOk;
}

void RunStore::Free() {
  // Changed cache entries are dropped without being written back, since the page file goes too.
  columns_.clear();
  memoryBlocks_ = 0;
  fileSlots_ = 0;
  slotWritten_.clear();
  pageFileBroken_ = false;
  if (pageFile_) {
    std::fclose(pageFile_);
    pageFile_ = nullptr;
  }
  if (!pagePath_.empty()) {
    std::remove(pagePath_.c_str());
    pagePath_.clear();
  }
  branches.clear();
  running_ = false;
  failed_ = false;
  failure_ = kMsgOk;
}

double* RunStore::Slot(int column, int index) {
  if (!running_ || failed_ || column < 0 || column >= ColumnCount() || index < 0) return nullptr;
  Column& c = columns_[static_cast<std::size_t>(column)];
  // Index 1300 falls in block 2 at offset 276, as 1300 = 2 * 512 + 276.
  const std::size_t block = static_cast<std::size_t>(index / kRunStoreBlockValues);
  // An index far ahead makes every block in between, so a column's block list has no gaps.
  while (c.blocks.size() <= block)
    if (!MakeBlock(c)) return nullptr;
  const std::size_t offset = static_cast<std::size_t>(index % kRunStoreBlockValues);
  Block& b = c.blocks[block];
  if (b.memory) return &b.memory[offset];
  double* values = FileBlock(c, b.slot);
  if (!values) return nullptr;
  // Marked before the caller writes, because the store cannot see the write through the pointer;
  // without the mark, eviction would lose the value.
  c.cache[c.lastUsed].dirty = true;
  return &values[offset];
}

// Works on a failed store too. A place in an existing block that was never written reads as 0.0,
// and a lookup may evict a changed block and so write to the page file.
const double* RunStore::Find(int column, int index) const {
  if (column < 0 || column >= ColumnCount() || index < 0) return nullptr;
  const Column& c = columns_[static_cast<std::size_t>(column)];
  const std::size_t block = static_cast<std::size_t>(index / kRunStoreBlockValues);
  if (block >= c.blocks.size()) return nullptr;
  const std::size_t offset = static_cast<std::size_t>(index % kRunStoreBlockValues);
  const Block& b = c.blocks[block];
  if (b.memory) return &b.memory[offset];
  // Reading a paged block brings it into the column's cache (the store's own memory).
  const double* values = FileBlock(const_cast<Column&>(c), b.slot);
  return values ? &values[offset] : nullptr;
}

std::size_t RunStore::MemoryBytes() const {
  std::size_t blocks = memoryBlocks_;
  // Cache entries are counted here once allocated, so the result can exceed memoryBudgetBytes by
  // up to two blocks per column.
  for (const Column& c : columns_)
    for (const CachedBlock& entry : c.cache)
      if (entry.values) ++blocks;
  return blocks * kBlockBytes;
}

}  // namespace qv
