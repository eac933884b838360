// Pooled storage for the framework's small, often made and dropped objects: components,
// entities, listener nodes and the nodes of the framework's maps and vectors.
//
// Blocks come in size classes (multiples of 16 bytes up to kMaxPooledSize) carved from chunks;
// a freed block goes on its class's free list and is handed out again first. Nothing moves: an
// object's address is its identity for as long as it lives. After warm-up, making and dropping
// objects of the sizes seen before allocates nothing. Each chunk counts the blocks of it in
// use, and releaseEmptyChunks() gives back every chunk none of whose blocks is (the game calls
// it once a scene is torn down), so that a scene's objects of one size do not hold memory the
// next scene's objects of another size cannot use.
//
// The pool belongs to the main thread, like reference counts. Under AddressSanitizer the
// pooled classes use the global allocator instead, so that use after free and leaks of
// pooled objects are reported as precisely as any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>

#include "runtime/Sanitizers.h"

namespace ecs {

class SizeClassPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxPooledSize = 512;
    static constexpr std::size_t kChunkSize = 64 * 1024;

    constexpr SizeClassPool() = default;
    SizeClassPool(const SizeClassPool&) = delete;
    SizeClassPool& operator=(const SizeClassPool&) = delete;
    // Trivial, so the shared pools outlive every object freed at exit; a pool of one's own is
    // emptied with releaseChunks().
    ~SizeClassPool() = default;
    // Gives every chunk back. Only for a pool none of whose blocks is in use any more.
    void releaseChunks() noexcept;
    // Gives back the chunks none of whose blocks is in use, their blocks taken off the free
    // lists (the other free blocks keep their order, so what is handed out next is as before,
    // the blocks of those chunks left out); returns how many went. One walk over the free
    // lists when some chunk is empty, none otherwise.
    std::size_t releaseEmptyChunks() noexcept;
    // The same for several pools at once (their free lists walked side by side): how many
    // chunks went in all.
    static std::size_t releaseEmptyChunks(std::span<SizeClassPool* const> pools) noexcept;

    // A block of at least `size` bytes aligned to 16; sizes above kMaxPooledSize go to the
    // global allocator. `deallocate` takes the size passed to `allocate`.
    void* allocate(std::size_t size) {
        if (size > kMaxPooledSize) return ::operator new(size);
        const std::size_t index = classOf(size);
        if (FreeBlock* block = free_[index]) {
            free_[index] = block->next;
            ++chunkOf(block)->live;
            return block;
        }
        return carve(index);
    }
    void deallocate(void* p, std::size_t size) noexcept {
        if (!p) return;
        if (size > kMaxPooledSize) {
            ::operator delete(p, size);
            return;
        }
        const std::size_t index = classOf(size);
        auto* block = static_cast<FreeBlock*>(p);
        block->next = free_[index];
        free_[index] = block;
        --chunkOf(block)->live;
    }

    // How many chunks the pool has carved so far (for tests and benchmarks).
    std::size_t chunks() const noexcept { return chunkCount_; }

    // The pools the framework's classes share, never destroyed (objects freed at exit still
    // find them): one for components, so that the components of entities built one after
    // another lie one after another, and one for everything else (entities, listener nodes,
    // the storage of the framework's maps and vectors).
    static SizeClassPool& components() noexcept { return components_; }
    static SizeClassPool& shared() noexcept { return shared_; }

    // Whether the framework's classes use the shared pool (false under AddressSanitizer).
    static constexpr bool enabled() noexcept {
#if defined(QUENDREL_ADDRESS_SANITIZER)
        return false;
#else
        return true;
#endif
    }

private:
    static constexpr std::size_t kClasses = kMaxPooledSize / kGranule;
    struct FreeBlock {
        FreeBlock* next;
    };
    // The head of a chunk, in its first granule. Chunks are aligned to their size, so a
    // block's chunk is its address with the low bits cleared.
    struct Chunk {
        Chunk* next;
        std::size_t live;  // blocks of the chunk handed out and not freed
    };
    static_assert(sizeof(Chunk) <= kGranule && (kChunkSize & (kChunkSize - 1)) == 0);
    static Chunk* chunkOf(void* block) noexcept {
        return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kChunkSize} - 1));
    }
    static constexpr std::size_t classOf(std::size_t size) noexcept { return size == 0 ? 0 : (size - 1) / kGranule; }
    void* carve(std::size_t index);

    static SizeClassPool components_;
    static SizeClassPool shared_;

    FreeBlock* free_[kClasses] = {};
    Chunk* chunks_ = nullptr;       // every chunk, the newest first
    std::byte* cursor_ = nullptr;   // the unused rest of the newest chunk
    std::byte* end_ = nullptr;
    std::size_t chunkCount_ = 0;
};

// Class-specific allocation through a pool: `QUENDREL_POOLED_ALLOCATION(pool)` inside a class
// (with a virtual destructor when subclasses are deleted through it) routes `new` and
// `delete` of it and of every subclass to `::ecs::SizeClassPool::pool()`.
#define QUENDREL_POOLED_ALLOCATION(POOL)                                                            \
public:                                                                                            \
    static void* operator new(std::size_t size) {                                                  \
        return ::ecs::pooledNew(::ecs::SizeClassPool::POOL(), size);                               \
    }                                                                                              \
    static void operator delete(void* p, std::size_t size) noexcept {                              \
        ::ecs::pooledDelete(::ecs::SizeClassPool::POOL(), p, size);                                \
    }                                                                                              \
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); } \
    static void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept {           \
        ::operator delete(p, size, a);                                                             \
    }                                                                                              \
                                                                                                   \
private:

inline void* pooledNew(SizeClassPool& pool, std::size_t size) {
    if constexpr (SizeClassPool::enabled()) return pool.allocate(size);
    (void)pool;
    return ::operator new(size);
}
inline void pooledDelete(SizeClassPool& pool, void* p, std::size_t size) noexcept {
    if constexpr (SizeClassPool::enabled())
        pool.deallocate(p, size);
    else
        (void)pool, ::operator delete(p, size);
}

// A standard allocator over the shared pool, for the framework's containers.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= SizeClassPool::kGranule, "pooled containers hold ordinarily aligned values");
        return static_cast<T*>(pooledNew(SizeClassPool::shared(), n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { pooledDelete(SizeClassPool::shared(), p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace ecs
