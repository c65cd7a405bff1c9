#include "json/arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TOVRIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIK_ASAN 1
#endif
#endif

#ifdef TOVRIK_ASAN
#include <sanitizer/asan_interface.h>
// Free space inside a chunk is poisoned, so a value used after its block
// went back to the arena is caught as a heap error would be.
#define TOVRIK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TOVRIK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TOVRIK_POISON(p, n) ((void)(p), (void)(n))
#define TOVRIK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tovrik {

namespace {
constexpr std::size_t first_chunk = 128; // with its header; larger when the first block is
constexpr std::size_t largest_chunk = std::size_t(64) << 10;

void *heap_block(std::size_t bytes) {
  void *p = std::malloc(bytes);
  if (!p)
    throw std::bad_alloc();
  return p;
}
} // namespace

struct alignas(16) arena::chunk { // blocks after it stay aligned
  chunk *next;
  std::size_t size; // with this header
};

struct alignas(16) arena::large_block {
  large_block *previous;
  large_block *next;
  std::size_t size; // with this header
  std::size_t unused;
};

arena &arena::heap() noexcept {
  static arena shared{heap_tag{}};
  return shared;
}

arena::arena() noexcept : next_chunk_(first_chunk), empty_{this, 0, 0} {}
arena::arena(heap_tag) noexcept : heap_(true), empty_{this, 0, 0} {}

arena::~arena() {
  for (chunk *list : {chunks_, spare_}) {
    while (list) {
      chunk *c = list;
      list = c->next;
      TOVRIK_UNPOISON(c, c->size);
      std::free(c);
    }
  }
  while (large_) {
    large_block *b = large_;
    large_ = b->next;
    std::free(b);
  }
}

std::size_t arena::class_of(std::size_t bytes) noexcept {
  if (bytes <= small_limit)
    return bytes == 0 ? 0 : (bytes - 1) / granule;
  // 1 KiB < bytes <= 64 KiB: the doubling, then the quarter within it.
  unsigned top = 63u - static_cast<unsigned>(__builtin_clzll(bytes - 1));
  std::size_t base = std::size_t(1) << top;
  std::size_t quarter = (bytes - 1 - base) / (base / 4);
  return small_classes + (top - 10) * 4 + quarter;
}

std::size_t arena::class_size(std::size_t index) noexcept {
  if (index < small_classes)
    return (index + 1) * granule;
  std::size_t doubling = (index - small_classes) / 4;
  std::size_t quarter = (index - small_classes) % 4;
  std::size_t base = small_limit << doubling;
  return base + (quarter + 1) * (base / 4);
}

void *arena::allocate(std::size_t bytes) {
  if (heap_)
    return heap_block(bytes);
  if (bytes > large_limit)
    return allocate_large(bytes);
  std::size_t index = class_of(bytes);
  if (free_) {
    if (free_block *b = free_[index]) {
      free_[index] = b->next;
      TOVRIK_UNPOISON(b, class_size(index));
      return b;
    }
  }
  std::size_t size = class_size(index);
  if (static_cast<std::size_t>(end_ - next_) < size)
    return bump_new_chunk(size);
  void *p = next_;
  next_ += size;
  TOVRIK_UNPOISON(p, size);
  return p;
}

void arena::release(void *block, std::size_t bytes) noexcept {
  if (heap_) {
    std::free(block);
    return;
  }
  if (bytes > large_limit) {
    release_large(block);
    return;
  }
  free_block **lists = free_lists();
  if (!lists)
    return; // no memory for the lists: the block waits for reset or the end
  std::size_t index = class_of(bytes);
  TOVRIK_UNPOISON(block, sizeof(free_block));
  auto *b = static_cast<free_block *>(block);
  b->next = lists[index];
  lists[index] = b;
  TOVRIK_POISON(reinterpret_cast<char *>(block) + sizeof(free_block),
                class_size(index) - sizeof(free_block));
}

namespace {
constexpr std::size_t free_lists_bytes(std::size_t classes) { return classes * sizeof(void *); }
} // namespace

// The table of free lists, made from the current chunk's room on first use.
void arena::take_free_lists_from_bump() noexcept {
  const std::size_t bytes = free_lists_bytes(classes);
  TOVRIK_UNPOISON(next_, bytes);
  free_ = reinterpret_cast<free_block **>(next_);
  next_ += bytes;
  for (std::size_t i = 0; i < classes; ++i)
    free_[i] = nullptr;
}

arena::free_block **arena::free_lists() noexcept {
  if (free_)
    return free_;
  const std::size_t bytes = free_lists_bytes(classes);
  if (static_cast<std::size_t>(end_ - next_) >= bytes) {
    take_free_lists_from_bump();
    return free_;
  }
  void *room;
  try {
    room = bump_new_chunk(bytes);
  } catch (...) {
    return nullptr;
  }
  if (!free_) { // else made from the last chunk's rest, and `room` stays unused
    free_ = static_cast<free_block **>(room);
    for (std::size_t i = 0; i < classes; ++i)
      free_[i] = nullptr;
  }
  return free_;
}

// The rest of the current chunk goes on the free lists in the largest
// classes it holds (a rest that can hold the table of lists makes it when
// there is none yet), then the next chunk, twice the size of the last one
// up to largest_chunk, is taken.
void *arena::bump_new_chunk(std::size_t bytes) {
  if (!free_ && static_cast<std::size_t>(end_ - next_) >= free_lists_bytes(classes))
    take_free_lists_from_bump();
  while (free_ && static_cast<std::size_t>(end_ - next_) >= granule) {
    std::size_t left = std::min(static_cast<std::size_t>(end_ - next_), large_limit);
    std::size_t index = class_of(left);
    if (class_size(index) > left)
      --index;
    std::size_t size = class_size(index);
    auto *b = reinterpret_cast<free_block *>(next_);
    TOVRIK_UNPOISON(b, sizeof(free_block));
    b->next = free_[index];
    free_[index] = b;
    next_ += size;
  }
  chunk *c = nullptr;
  for (chunk **s = &spare_; *s; s = &(*s)->next) {
    if ((*s)->size >= bytes + sizeof(chunk)) {
      c = *s;
      *s = c->next;
      break;
    }
  }
  if (!c) {
    // Room for the block, rounded up to the granule, or the next size.
    std::size_t size = std::max(next_chunk_, (bytes + sizeof(chunk) + granule - 1) & ~(granule - 1));
    c = static_cast<chunk *>(heap_block(size));
    c->size = size;
    held_ += size;
    const std::size_t last = std::max(next_chunk_, size);
    next_chunk_ = std::min(last < 4096 ? last * 4 : last * 2, largest_chunk);
  }
  c->next = chunks_;
  chunks_ = c;
  std::size_t size = c->size;
  next_ = reinterpret_cast<char *>(c + 1);
  end_ = reinterpret_cast<char *>(c) + size;
  TOVRIK_POISON(next_, static_cast<std::size_t>(end_ - next_));
  void *p = next_;
  next_ += bytes;
  TOVRIK_UNPOISON(p, bytes);
  return p;
}

void arena::reset() noexcept {
  if (heap_)
    return;
  // The newest chunk, the largest, is bumped from again at once (a small
  // text read again needs no other). The rest are spares: the newest of
  // them is first, so moved one by one, they end up smallest first, the
  // order in which they were taken.
  chunk *current = chunks_;
  chunks_ = current ? current->next : nullptr;
  while (chunks_) {
    chunk *c = chunks_;
    chunks_ = c->next;
    c->next = spare_;
    spare_ = c;
    TOVRIK_POISON(c + 1, c->size - sizeof(chunk));
  }
  while (large_) {
    large_block *b = large_;
    large_ = b->next;
    held_ -= b->size;
    std::free(b);
  }
  free_ = nullptr; // the table was in a chunk
  next_ = end_ = nullptr;
  if (current) {
    current->next = nullptr;
    chunks_ = current;
    next_ = reinterpret_cast<char *>(current + 1);
    end_ = reinterpret_cast<char *>(current) + current->size;
    TOVRIK_POISON(next_, static_cast<std::size_t>(end_ - next_));
  }
}

void *arena::allocate_large(std::size_t bytes) {
  std::size_t size = bytes + sizeof(large_block);
  auto *b = static_cast<large_block *>(heap_block(size));
  b->previous = nullptr;
  b->next = large_;
  b->size = size;
  if (large_)
    large_->previous = b;
  large_ = b;
  held_ += size;
  return b + 1;
}

void arena::release_large(void *block) noexcept {
  auto *b = static_cast<large_block *>(block) - 1;
  if (b->previous)
    b->previous->next = b->next;
  else
    large_ = b->next;
  if (b->next)
    b->next->previous = b->previous;
  held_ -= b->size;
  std::free(b);
}

} // namespace tovrik
