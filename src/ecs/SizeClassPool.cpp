#include "ecs/SizeClassPool.h"

#include "runtime/Assert.h"

namespace ecs {

constinit SizeClassPool SizeClassPool::components_;
constinit SizeClassPool SizeClassPool::shared_;

void SizeClassPool::releaseChunks() noexcept {
    while (chunks_) {
        Chunk* next = chunks_->next;
        ::operator delete(static_cast<void*>(chunks_), std::align_val_t(kChunkSize));
        chunks_ = next;
    }
    for (FreeBlock*& f : free_) f = nullptr;
    cursor_ = end_ = nullptr;
    chunkCount_ = 0;
}

// Blocks of a class are cut one after another from the newest chunk, so objects made one
// after another lie one after another in memory.
void* SizeClassPool::carve(std::size_t index) {
    const std::size_t blockSize = (index + 1) * kGranule;
    if (static_cast<std::size_t>(end_ - cursor_) < blockSize) {
        // The rest of the old chunk goes to the free lists of the classes it still fits.
        while (static_cast<std::size_t>(end_ - cursor_) >= kGranule) {
            std::size_t rest = static_cast<std::size_t>(end_ - cursor_);
            std::size_t cls = (rest > kMaxPooledSize ? kMaxPooledSize : rest) / kGranule - 1;
            auto* block = reinterpret_cast<FreeBlock*>(cursor_);
            block->next = free_[cls];
            free_[cls] = block;
            cursor_ += (cls + 1) * kGranule;
        }
        auto* raw = static_cast<std::byte*>(::operator new(kChunkSize, std::align_val_t(kChunkSize)));
        auto* chunk = reinterpret_cast<Chunk*>(raw);
        chunk->next = chunks_;
        chunk->live = 0;
        chunks_ = chunk;
        ++chunkCount_;
        cursor_ = raw + kGranule;  // the chunk's link takes the first granule
        end_ = raw + kChunkSize;
    }
    void* block = cursor_;
    cursor_ += blockSize;
    ++chunks_->live;
    return block;
}

std::size_t SizeClassPool::releaseEmptyChunks() noexcept {
    SizeClassPool* self[] = {this};
    return releaseEmptyChunks(self);
}

std::size_t SizeClassPool::releaseEmptyChunks(std::span<SizeClassPool* const> pools) noexcept {
    std::size_t released = 0;
    // The lists of every pool that has an empty chunk are walked side by side, one step of each
    // in turn: each step waits on the memory of its block, and the steps of different lists can
    // wait at the same time.
    constexpr std::size_t kMostPools = 4;
    QUENDREL_ASSERT(pools.size() <= kMostPools, "releaseEmptyChunks takes up to four pools at once");
    FreeBlock** links[kClasses * kMostPools];
    std::size_t walking = 0;
    for (SizeClassPool* pool : pools) {
        std::size_t empty = 0;
        for (Chunk* c = pool->chunks_; c; c = c->next) empty += c->live == 0 ? 1 : 0;
        if (empty == 0) continue;
        released += empty;
        for (FreeBlock*& head : pool->free_)
            if (head) links[walking++] = &head;
    }
    if (released == 0) return 0;
    while (walking > 0) {
        for (std::size_t i = 0; i < walking;) {
            FreeBlock** link = links[i];
            FreeBlock* block = *link;
            if (!block) {
                links[i] = links[--walking];  // this list is done
                continue;
            }
            if (chunkOf(block)->live == 0)
                *link = block->next;
            else
                links[i] = &block->next;
            ++i;
        }
    }
    for (SizeClassPool* pool : pools) {
        if (!pool->chunks_) continue;
        // The newest chunk's uncarved rest goes with it; the next block is carved from a new one.
        if (pool->chunks_->live == 0) pool->cursor_ = pool->end_ = nullptr;
        Chunk** link = &pool->chunks_;
        while (Chunk* c = *link) {
            if (c->live == 0) {
                *link = c->next;
                ::operator delete(static_cast<void*>(c), std::align_val_t(kChunkSize));
                --pool->chunkCount_;
            } else {
                link = &c->next;
            }
        }
    }
    return released;
}

}  // namespace ecs
