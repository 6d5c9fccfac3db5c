// The compiler's operator new and delete.
//
// Compiling builds and drops many small tree nodes, strings and vectors. The C library's
// malloc spends about a third of a short run on them, and on a large program it slows down
// as its free lists fragment. Small requests are served here instead: each 1 MiB chunk holds
// blocks of one size, taken from a per-thread free list of that size or cut from the
// chunk's unused end. Chunks come from 64 MiB segments mapped once, so a short run makes
// only a few system calls. Larger requests go to malloc. Freed small blocks are kept for
// reuse and never returned to the system, which suits a process that runs one compilation.
//
// The general-purpose allocators packaged for Debian were tried in its place: each made a
// short run slower by what it does at start-up.
//
// Only the executable links this file; the tests and the sanitizer and fuzz builds, whose
// tools replace operator new themselves, keep the standard one.

#include "ast/sanitizers.h"

#if !LUMBRA_ASAN

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

constexpr std::size_t kGrain = 16;  // every block is 16-aligned, as operator new promises
constexpr std::size_t kLargest = 512;
constexpr std::size_t kSizes = kLargest / kGrain;
constexpr unsigned kChunkBits = 20;
constexpr unsigned kSegmentBits = 26;
constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;
constexpr std::size_t kSegment = std::size_t{1} << kSegmentBits;
constexpr unsigned kAddressBits = 48;
constexpr std::size_t kSegmentSlots = std::size_t{1} << (kAddressBits - kSegmentBits);

// A chunk starts with its block size index; its blocks follow.
struct ChunkHeader {
  std::size_t size;
  char padding[kGrain - sizeof(std::size_t)];
};
static_assert(sizeof(ChunkHeader) == kGrain);

struct FreeBlock {
  FreeBlock* next;
};

// Per thread, so that the common paths need no lock. A block freed by another thread than
// the one that took it joins the freeing thread's list, which is as good.
struct Cache {
  FreeBlock* free[kSizes];
  char* next[kSizes];
  char* end[kSizes];
};
thread_local Cache cache;  // zero-initialised and trivially destructible: no guard, no exit hook

// Which segments are this allocator's: a pointer to delete is one of its blocks exactly
// when its segment's bit is set.
std::atomic<std::uint64_t> ownSegments[kSegmentSlots / 64];

std::mutex chunkLock;
char* segmentNext = nullptr;
char* segmentEnd = nullptr;

bool owned(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  if (at >> kAddressBits) return false;
  const std::uintptr_t slot = at >> kSegmentBits;
  return (ownSegments[slot / 64].load(std::memory_order_relaxed) >> (slot % 64)) & 1;
}

// A segment aligned to its size: map twice the size and hand back the two ends.
char* mapSegment() {
  void* m = mmap(nullptr, 2 * kSegment, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t aligned = (start + kSegment - 1) & ~(kSegment - 1);
  if (aligned > start) munmap(m, aligned - start);
  if (const std::uintptr_t tail = start + 2 * kSegment - (aligned + kSegment); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + kSegment), tail);
  const std::uintptr_t slot = aligned >> kSegmentBits;
  ownSegments[slot / 64].fetch_or(std::uint64_t{1} << (slot % 64), std::memory_order_relaxed);
  return reinterpret_cast<char*>(aligned);
}

char* takeChunk() {
  std::lock_guard<std::mutex> hold(chunkLock);
  if (segmentNext == segmentEnd) {
    char* segment = mapSegment();
    if (segment == nullptr) return nullptr;
    segmentNext = segment;
    segmentEnd = segment + kSegment;
  }
  char* chunk = segmentNext;
  segmentNext += kChunk;
  return chunk;
}

// A block cut from the chunk of its size, or from a new chunk; nullptr when none is left.
[[gnu::noinline]] void* cutSmall(std::size_t index) {
  Cache& c = cache;
  const std::size_t size = (index + 1) * kGrain;
  if (static_cast<std::size_t>(c.end[index] - c.next[index]) < size) {
    char* chunk = takeChunk();
    if (chunk == nullptr) return nullptr;
    reinterpret_cast<ChunkHeader*>(chunk)->size = index;
    c.next[index] = chunk + sizeof(ChunkHeader);
    c.end[index] = chunk + kChunk;
  }
  void* p = c.next[index];
  c.next[index] += size;
  return p;
}

[[gnu::noinline]] void* allocateSlowly(std::size_t n) {
  for (;;) {
    // Where no segment can be mapped (a tight limit on address space), malloc serves small
    // requests too; release() tells its blocks apart.
    void* p = n - 1 < kLargest ? cutSmall((n - 1) / kGrain) : nullptr;
    if (p == nullptr) p = std::malloc(n == 0 ? 1 : n);
    if (p != nullptr) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

// The common case, a block of a size freed before, takes a few instructions.
inline void* allocate(std::size_t n) {
  if (n - 1 < kLargest) {
    const std::size_t index = (n - 1) / kGrain;
    Cache& c = cache;
    if (FreeBlock* b = c.free[index]) {
      c.free[index] = b->next;
      return b;
    }
  }
  return allocateSlowly(n);
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  if (!owned(p)) {
    std::free(p);
    return;
  }
  const auto chunk = reinterpret_cast<std::uintptr_t>(p) & ~(kChunk - 1);
  const std::size_t index = reinterpret_cast<const ChunkHeader*>(chunk)->size;
  auto* b = static_cast<FreeBlock*>(p);
  Cache& c = cache;
  b->next = c.free[index];
  c.free[index] = b;
}

// malloc keeps what it frees: giving memory back to the system and taking it again cost a
// system call and fresh page faults each time. By default it maps every large block (a
// growing output text, a long vector) on its own and unmaps it when freed, which on a large
// program was half of the page faults of the run; from the heap, a freed block is reused.
const bool mallocTuned =
    mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1 && mallopt(M_MMAP_THRESHOLD, 1 << 30) == 1;

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

#endif
