#pragma once
// The node numbers of a part's pins. Up to four live inside the element itself, so the
// parts of a large netlist (two to four pins each) make no heap block of their own; more
// go to the heap. Reads and writes like the std::vector<int> it replaces and converts to
// and from one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace qv {

class PinNodeList {
 public:
  using value_type = int;
  using size_type = std::size_t;
  using iterator = int*;
  using const_iterator = const int*;
  using reference = int&;
  using const_reference = const int&;

  PinNodeList() noexcept {}
  PinNodeList(std::initializer_list<int> values) { Assign(values.begin(), values.end()); }
  PinNodeList(const std::vector<int>& values) { Assign(values.data(), values.data() + values.size()); }  // NOLINT
  PinNodeList(const PinNodeList& other) { Assign(other.begin(), other.end()); }
  PinNodeList(PinNodeList&& other) noexcept { Take(other); }
  ~PinNodeList() { Release(); }

  PinNodeList& operator=(const PinNodeList& other) {
    if (this != &other) Assign(other.begin(), other.end());
    return *this;
  }
  PinNodeList& operator=(PinNodeList&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  PinNodeList& operator=(const std::vector<int>& values) {
    Assign(values.data(), values.data() + values.size());
    return *this;
  }
  PinNodeList& operator=(std::initializer_list<int> values) {
    Assign(values.begin(), values.end());
    return *this;
  }
  operator std::vector<int>() const { return std::vector<int>(begin(), end()); }  // NOLINT

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int* data() { return OnHeap() ? heap_ : inline_; }
  const int* data() const { return OnHeap() ? heap_ : inline_; }
  int* begin() { return data(); }
  int* end() { return data() + size_; }
  const int* begin() const { return data(); }
  const int* end() const { return data() + size_; }
  int& operator[](size_type i) { return data()[i]; }
  const int& operator[](size_type i) const { return data()[i]; }
  int& at(size_type i) { return data()[Checked(i)]; }
  const int& at(size_type i) const { return data()[Checked(i)]; }

  void clear() { size_ = 0; }
  void assign(size_type count, int value) {
    Reserve(count);
    std::fill_n(data(), count, value);
    size_ = static_cast<std::uint32_t>(count);
  }
  void resize(size_type count, int value = 0) {
    Reserve(count);
    if (count > size_) std::fill(data() + size_, data() + count, value);
    size_ = static_cast<std::uint32_t>(count);
  }
  // Moves a heap list of at most four pins back inside.
  void shrink_to_fit() {
    if (!OnHeap() || size_ > kInline) return;
    int* const heap = heap_;
    std::copy_n(heap, size_, inline_);
    delete[] heap;
    capacity_ = kInline;
  }

  friend bool operator==(const PinNodeList& a, const PinNodeList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const PinNodeList& a, const std::vector<int>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr std::uint32_t kInline = 4;

  bool OnHeap() const { return capacity_ > kInline; }
  size_type Checked(size_type i) const {
    if (i >= size_) throw std::out_of_range("PinNodeList::at");
    return i;
  }
  // Room for count pins; the first size_ are kept.
  void Reserve(size_type count) {
    if (count <= capacity_) return;
    int* const fresh = new int[count];  // throws std::bad_alloc like the vector did
    std::copy_n(data(), size_, fresh);
    Release();
    heap_ = fresh;
    capacity_ = static_cast<std::uint32_t>(count);
  }
  void Assign(const int* first, const int* last) {
    const auto count = static_cast<size_type>(last - first);
    size_ = 0;
    Reserve(count);
    std::copy(first, last, data());
    size_ = static_cast<std::uint32_t>(count);
  }
  void Release() {
    if (OnHeap()) delete[] heap_;
    capacity_ = kInline;
  }
  // Takes other's pins and leaves it empty.
  void Take(PinNodeList& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.OnHeap())
      heap_ = other.heap_;
    else
      std::copy_n(other.inline_, other.size_, inline_);
    other.size_ = 0;
    other.capacity_ = kInline;
  }

  union {
    int inline_[kInline];
    int* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
};

}  // namespace qv
