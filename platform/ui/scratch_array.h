#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace platform::ui {

// A fixed number of values made by default, kept on the stack up to N and
// on the heap beyond. Layout works out a few values per child every time a
// container is measured, tens of thousands of times a pass; most containers
// have a handful of children, and a heap allocation for each would cost
// more than the work.
template <typename T, std::size_t N>
class ScratchArray {
 public:
  explicit ScratchArray(std::size_t size)
      : heap_(size > N ? std::make_unique<T[]>(size) : nullptr),
        data_(heap_ ? heap_.get() : local_.data()),
        size_(size) {}
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;

  std::size_t size() const { return size_; }
  T& operator[](std::size_t index) { return data_[index]; }
  const T& operator[](std::size_t index) const { return data_[index]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  std::array<T, N> local_;
  std::unique_ptr<T[]> heap_;
  T* data_;
  std::size_t size_;
};

}  // namespace platform::ui
