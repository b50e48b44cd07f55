/*
 * Serves small blocks from per-thread free lists, one list for each 16-byte size step, and cuts
 * new blocks from 64 KiB chunks when a list is empty. A freed block goes to the list for the size
 * passed in, so that size must match the allocation. Sizes must not exceed kMaxPooledBytes,
 * because they index the lists directly.
 */
#include "platform/core/SceneValue.h"

#include <algorithm>

namespace rc::detail {
namespace {

constexpr size_t kClasses = kMaxPooledBytes / 16;
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  FreeBlock* free[kClasses] = {};
  char* next = nullptr;
  char* end = nullptr;
  void* chunks = nullptr;  // each chunk's first block links to the one before
};

thread_local Pools pools;

// Sizes 0 to 16 give class 0; 20 gives (20 - 1) / 16 = 1, a 32-byte block.
size_t classOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / 16; }

}  // namespace

void* poolAllocate(size_t bytes) {
  Pools& p = pools;
  const size_t c = classOf(bytes);
  if (FreeBlock* b = p.free[c]) {
    p.free[c] = b->next;
    return b;
  }
  const size_t size = (c + 1) * 16;
  if (static_cast<size_t>(p.end - p.next) < size) {
    // What is left of the chunk before goes to the lists, so nothing is lost.
    while (static_cast<size_t>(p.end - p.next) >= 16) {
      const size_t rest = std::min(static_cast<size_t>(p.end - p.next), kMaxPooledBytes) / 16 * 16;
      poolFree(p.next, rest);
      p.next += rest;
    }
    char* chunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t{16}));
    *reinterpret_cast<void**>(chunk) = p.chunks;
    p.chunks = chunk;
    // Skipping 16 bytes leaves room for the chunk link and keeps blocks 16-byte aligned.
    p.next = chunk + 16;
    p.end = chunk + kChunkBytes;
  }
  void* out = p.next;
  p.next += size;
  return out;
}

void poolFree(void* block, size_t bytes) noexcept {
  Pools& p = pools;
  const size_t c = classOf(bytes);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = p.free[c];
  p.free[c] = b;
}

}  // namespace rc::detail
