#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace platform::ui {

// A fixed number of values, kept on the stack up to N and on the heap
// beyond. Layout works out a few values per child every time a container is
// measured, tens of thousands of times a pass; most containers have a
// handful of children, and a heap allocation for each would cost more than
// the work. Values are default-initialised, and only those asked for: a
// plain struct without member initialisers is left for its user to fill.
template <typename T, std::size_t N>
class ScratchArray {
  // Values are never destroyed one by one.
  static_assert(std::is_trivially_destructible_v<T>);

 public:
  explicit ScratchArray(std::size_t size) : size_(size) {
    if (size > N) {
      heap_ = std::make_unique_for_overwrite<T[]>(size);
      data_ = heap_.get();
    } else {
      std::uninitialized_default_construct_n(reinterpret_cast<T*>(local_), size);
      data_ = std::launder(reinterpret_cast<T*>(local_));
    }
  }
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
  alignas(T) std::byte local_[N * sizeof(T)];
  std::unique_ptr<T[]> heap_;
  T* data_ = nullptr;
  std::size_t size_;
};

}  // namespace platform::ui
