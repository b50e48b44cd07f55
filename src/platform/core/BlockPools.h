#pragma once
// Small blocks from per-thread pools, for what a scene load makes by the thousand and frees
// together: scene values, objects and components. Sanitizer builds use the plain allocator, so
// that every block stays checked.
#include <cstddef>
#include <new>

namespace rc::detail {

#if defined(__SANITIZE_ADDRESS__)
#define RC_VALUE_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RC_VALUE_POOLS 0
#endif
#endif
#ifndef RC_VALUE_POOLS
#define RC_VALUE_POOLS 1
#endif

// Blocks of up to kMaxPooledBytes, in classes of 16 bytes; each thread keeps its own pools, and
// a block freed goes to the freeing thread's list. Memory is never given back: it serves the next
// scene.
inline constexpr size_t kMaxPooledBytes = 256;
void* poolAllocate(size_t bytes);
void poolFree(void* block, size_t bytes) noexcept;

// For a class's own operator new and delete: pooled when small enough, else the plain heap.
inline void* blockNew(size_t bytes) {
  if (RC_VALUE_POOLS && bytes <= kMaxPooledBytes) return poolAllocate(bytes);
  return ::operator new(bytes);
}
inline void blockDelete(void* p, size_t bytes) noexcept {
  if (RC_VALUE_POOLS && bytes <= kMaxPooledBytes) return poolFree(p, bytes);
  ::operator delete(p);
}

}  // namespace rc::detail

namespace rc {

// Containers' blocks from the pools.
template <class T>
class ValueAllocator {
 public:
  using value_type = T;
  ValueAllocator() noexcept = default;
  template <class U>
  ValueAllocator(const ValueAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if constexpr (RC_VALUE_POOLS && alignof(T) <= 16) {
      if (bytes <= detail::kMaxPooledBytes) return static_cast<T*>(detail::poolAllocate(bytes));
    }
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if constexpr (RC_VALUE_POOLS && alignof(T) <= 16) {
      if (bytes <= detail::kMaxPooledBytes) return detail::poolFree(p, bytes);
    }
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const ValueAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace rc
