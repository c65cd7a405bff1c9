// Where the storage of values comes from: every long string, array block
// and object block is taken from an arena and given back to the same one.
//
// The heap arena forwards each block to malloc and free. A document arena
// hands out blocks from chunks it takes from the heap by bumping a pointer.
// The first chunk is small, 128 bytes or just large enough for the first
// block (a document holding one small value costs little more than the
// value), and each next one four times the last below 4 KiB, twice
// beyond, up to 64 KiB. A block given back goes on a
// free list of its size class and the next block of that class reuses it,
// so a document changed every control period stops growing; the table of
// lists is itself taken from the arena when a block is first given back.
// Destroying a document arena gives its chunks back without looking at the
// values in them.
//
// An arena is used by one thread at a time (a document's lock covers it);
// the heap arena may be used by any number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrik {

class arena {
public:
  // The process heap, shared by every value that lives in no document.
  static arena &heap() noexcept;

  arena() noexcept;
  ~arena();
  arena(const arena &) = delete;
  arena &operator=(const arena &) = delete;

  // A block of at least `bytes` bytes, aligned for any value; bad_alloc
  // when the heap refuses.
  void *allocate(std::size_t bytes);
  // Gives back a block from allocate(bytes) with the same `bytes`.
  void release(void *block, std::size_t bytes) noexcept;
  // Forgets every block at once and keeps the chunks for the blocks to
  // come, so a document read again into the same memory takes no more
  // chunks (blocks too large for one are freed and taken anew). Not for
  // the heap arena.
  void reset() noexcept;

  bool is_heap() const noexcept { return heap_; }

  // The empty container of this arena: a container header (owner, size,
  // capacity, as the values lay it out) with no room. Every empty array
  // and object made here shares it; it is never written or given back.
  struct container_header {
    arena *owner;
    uint32_t size;
    uint32_t capacity;
  };
  container_header *empty_container() noexcept { return &empty_; }
  // Bytes taken from the heap and not yet given back (chunks and large
  // blocks, whether in use or free inside the arena).
  std::size_t bytes_held() const noexcept { return held_; }

private:
  struct heap_tag {};
  explicit arena(heap_tag) noexcept;

  struct chunk;
  struct large_block;
  struct free_block {
    free_block *next;
  };
  void *allocate_large(std::size_t bytes);
  void release_large(void *block) noexcept;
  void *bump_new_chunk(std::size_t bytes);
  free_block **free_lists() noexcept;
  void take_free_lists_from_bump() noexcept;

  // Blocks up to small_limit bytes are in classes of `granule` bytes; larger
  // ones up to large_limit in four classes per doubling; larger still each
  // have their own heap block.
  static constexpr std::size_t granule = 16;
  static constexpr std::size_t small_limit = 1024;
  static constexpr std::size_t large_limit = std::size_t(16) << 10;
  static constexpr std::size_t small_classes = small_limit / granule;
  static constexpr std::size_t classes = small_classes + 4 * 4; // 1 KiB to 16 KiB
  static std::size_t class_of(std::size_t bytes) noexcept;
  static std::size_t class_size(std::size_t index) noexcept;

  bool heap_ = false;
  char *next_ = nullptr; // the bump region of the newest chunk
  char *end_ = nullptr;
  chunk *chunks_ = nullptr;
  chunk *spare_ = nullptr; // kept by reset(), smallest first
  large_block *large_ = nullptr;
  std::size_t next_chunk_ = 0; // size of the next chunk to take
  std::size_t held_ = 0;
  free_block **free_ = nullptr; // `classes` lists, or none yet
  container_header empty_;
};

} // namespace tovrik
