#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "TestComponents.h"
#include "ecs/SizeClassPool.h"

using ecs::SizeClassPool;
using ecs::core::Node;
using ecs::core::NodePool;
using namespace ecstest;

namespace {

struct OwnPool : SizeClassPool {
    ~OwnPool() { releaseChunks(); }
};

TEST(SizeClassPool, BlocksOfAClassAreReusedAndClassesNeverShare) {
    OwnPool pool;
    void* a = pool.allocate(24);
    void* b = pool.allocate(32);  // same class as 24 (16-byte classes)
    void* c = pool.allocate(40);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % SizeClassPool::kGranule, 0u);
    EXPECT_EQ(static_cast<char*>(b), static_cast<char*>(a) + 32);  // carved one after another
    pool.deallocate(a, 24);
    pool.deallocate(c, 40);
    EXPECT_EQ(pool.allocate(17), a);  // the freed block of the class, first
    EXPECT_NE(pool.allocate(32), c);  // a 48-byte block never serves the 32-byte class
    EXPECT_EQ(pool.allocate(48), c);
    EXPECT_EQ(pool.chunks(), 1u);
}

TEST(SizeClassPool, ChurnAfterWarmUpCarvesNothingAndLargeBlocksPassThrough) {
    OwnPool pool;
    std::vector<void*> live;
    auto round = [&] {
        for (int i = 0; i < 5000; ++i) live.push_back(pool.allocate(16 + (i % 20) * 16));
        for (std::size_t i = 0; i < live.size(); ++i) pool.deallocate(live[i], 16 + (i % 20) * 16);
        live.clear();
    };
    round();
    const std::size_t chunks = pool.chunks();
    EXPECT_GT(chunks, 1u);
    for (int i = 0; i < 3; ++i) round();
    EXPECT_EQ(pool.chunks(), chunks);
    void* big = pool.allocate(SizeClassPool::kMaxPooledSize + 1);
    pool.deallocate(big, SizeClassPool::kMaxPooledSize + 1);
    EXPECT_EQ(pool.chunks(), chunks);
}

// A scene's worth of objects of one size, dropped, then another scene's of another size: the
// chunks the first filled go back instead of staying beside the new ones, while a chunk that
// still holds one live block stays, and the free blocks left keep their order.
TEST(SizeClassPool, ChunksNoBlockOfWhichIsInUseGoBack) {
    OwnPool pool;
    constexpr std::size_t kPerChunk = SizeClassPool::kChunkSize / 64;
    std::vector<void*> scene;
    for (std::size_t i = 0; i < 8 * kPerChunk; ++i) scene.push_back(pool.allocate(64));
    void* survivor = pool.allocate(64);  // lives on in the newest chunk
    const std::size_t carved = pool.chunks();
    ASSERT_GE(carved, 8u);
    for (void* p : scene) pool.deallocate(p, 64);
    EXPECT_EQ(pool.releaseEmptyChunks(), carved - 1);
    EXPECT_EQ(pool.chunks(), 1u);
    EXPECT_EQ(pool.releaseEmptyChunks(), 0u);  // nothing more to give back
    // The blocks of 64 still free are those of the survivor's chunk, in the order they were
    // freed (the last freed first), then new ones carved after the survivor.
    std::vector<void*> sameChunk;
    for (auto it = scene.rbegin(); it != scene.rend(); ++it)
        if ((reinterpret_cast<std::uintptr_t>(*it) ^ reinterpret_cast<std::uintptr_t>(survivor)) < SizeClassPool::kChunkSize)
            sameChunk.push_back(*it);
    ASSERT_FALSE(sameChunk.empty());
    for (void* expected : sameChunk) EXPECT_EQ(pool.allocate(64), expected);
    EXPECT_EQ(pool.allocate(64), static_cast<char*>(survivor) + 64);
    // The next scene's objects of another size fill chunks anew: no more than they need.
    std::vector<void*> next;
    for (std::size_t i = 0; i < 4 * kPerChunk; ++i) next.push_back(pool.allocate(128));
    EXPECT_LE(pool.chunks(), 1u + 8u + 1u);
    for (void* p : next) pool.deallocate(p, 128);
    pool.releaseEmptyChunks();
    EXPECT_EQ(pool.chunks(), 1u);
    // The survivor's chunk goes once its last block is freed; carving starts in a new chunk.
    pool.deallocate(survivor, 64);
    for (void* p : sameChunk) pool.deallocate(p, 64);
    pool.deallocate(static_cast<char*>(survivor) + 64, 64);
    EXPECT_EQ(pool.releaseEmptyChunks(), 1u);
    EXPECT_EQ(pool.chunks(), 0u);
    void* fresh = pool.allocate(32);
    EXPECT_EQ(pool.chunks(), 1u);
    pool.deallocate(fresh, 32);
}

// Blocks of several sizes, their lists of different lengths, freed in a mixed order, with one
// chunk that keeps a live block: after the release each size hands out, of its free blocks,
// those of that chunk in its own order, then carves anew, none from the chunks given back.
struct MixedScene {
    static constexpr std::size_t kSizes[] = {32, 64, 80, 512};
    OwnPool pool;
    std::vector<std::pair<void*, std::size_t>> freed;
    void* survivor = nullptr;
    std::size_t carved = 0;

    explicit MixedScene(std::size_t scale) {
        std::vector<std::pair<void*, std::size_t>> blocks;
        const auto allocateMixed = [&](std::size_t most, const std::size_t (&counts)[4]) {
            for (std::size_t i = 0; i < most; ++i)
                for (std::size_t k = 0; k < 4; ++k)
                    if (i < counts[k]) blocks.emplace_back(pool.allocate(kSizes[k]), kSizes[k]);
        };
        allocateMixed(9000, {9000 / scale, 2000 / scale, 6000, 300 * scale});
        // The survivor opens a chunk of its own, which the last blocks share with it.
        std::vector<void*> fillers;
        const std::size_t before = pool.chunks();
        while (pool.chunks() == before) fillers.push_back(survivor = pool.allocate(16));
        fillers.pop_back();
        allocateMixed(20, {20, 10, 15, 5});
        for (void* p : fillers) pool.deallocate(p, 16);
        // Every third block first, then the rest from the end.
        for (std::size_t i = 0; i < blocks.size(); i += 3) freed.push_back(blocks[i]);
        for (std::size_t i = blocks.size(); i-- > 0;)
            if (i % 3 != 0) freed.push_back(blocks[i]);
        for (const auto& [p, size] : freed) pool.deallocate(p, size);
        carved = pool.chunks();
    }
    bool inSurvivorsChunk(const void* p) const {
        return (reinterpret_cast<std::uintptr_t>(p) ^ reinterpret_cast<std::uintptr_t>(survivor)) < SizeClassPool::kChunkSize;
    }
    void expectTheSurvivorsChunkAlone() {
        EXPECT_EQ(pool.chunks(), 1u);
        for (std::size_t size : kSizes) {
            SCOPED_TRACE(size);
            std::vector<void*> expected;
            for (auto it = freed.rbegin(); it != freed.rend(); ++it)
                if (it->second == size && inSurvivorsChunk(it->first)) expected.push_back(it->first);
            std::vector<void*> handedOut;
            for (std::size_t i = 0; i < expected.size(); ++i) handedOut.push_back(pool.allocate(size));
            EXPECT_EQ(handedOut, expected);
            void* fresh = pool.allocate(size);
            EXPECT_TRUE(inSurvivorsChunk(fresh));
            EXPECT_TRUE(std::none_of(freed.begin(), freed.end(), [fresh](const auto& f) { return f.first == fresh; }));
            handedOut.push_back(fresh);
            for (auto it = handedOut.rbegin(); it != handedOut.rend(); ++it) pool.deallocate(*it, size);
        }
        pool.deallocate(survivor, 16);
    }
};

TEST(SizeClassPool, EverySizeKeepsItsOwnFreeBlocksInOrder) {
    MixedScene scene(1);
    EXPECT_EQ(scene.pool.releaseEmptyChunks(), scene.carved - 1);
    scene.expectTheSurvivorsChunkAlone();
}

// Two pools given back at once, their lists of other lengths: each as if alone.
TEST(SizeClassPool, PoolsReleasedTogetherEachKeepTheirOwn) {
    MixedScene a(1), b(3);
    SizeClassPool* pools[] = {&a.pool, &b.pool};
    EXPECT_EQ(SizeClassPool::releaseEmptyChunks(pools), a.carved - 1 + b.carved - 1);
    EXPECT_EQ(SizeClassPool::releaseEmptyChunks(pools), 0u);  // nothing more to give back
    a.expectTheSurvivorsChunkAlone();
    b.expectTheSurvivorsChunkAlone();
}

TEST(SizeClassPool, ComponentsReuseTheStorageOfFreedOnes) {
    if (!SizeClassPool::enabled()) GTEST_SKIP() << "the global allocator serves components here";
    registerTestClasses();
    auto first = Component::create<Position>();
    const void* where = first.get();
    first = nullptr;
    auto second = Component::create<Position>();
    EXPECT_EQ(static_cast<const void*>(second.get()), where);
}

TEST(NodePool, NodesAreMadeInBlocksOneAfterAnotherAndRecycled) {
    registerTestClasses();
    NodePool pool(PositionNode::nodeClass());
    std::vector<Node*> nodes;
    for (int i = 0; i < 40; ++i) nodes.push_back(pool.get());
    EXPECT_EQ(pool.created(), 40);
    for (int i = 1; i < 16; ++i)  // the first block holds 16
        EXPECT_EQ(reinterpret_cast<char*>(nodes[i]), reinterpret_cast<char*>(nodes[i - 1]) + sizeof(PositionNode));
    std::set<Node*> distinct(nodes.begin(), nodes.end());
    EXPECT_EQ(distinct.size(), nodes.size());
    pool.dispose(nodes[7]);
    EXPECT_EQ(pool.get(), nodes[7]);
    EXPECT_EQ(pool.created(), 40);
    EXPECT_EQ(static_cast<PositionNode*>(nodes[7])->position, nullptr);
}

struct Heard {
    int calls = 0;
    void on(int) { ++calls; }
};

TEST(LazySignal, MadeOnTheFirstSubscriptionAndOtherwiseASignal) {
    ecs::signals::LazySignal<int> signal;
    Heard heard;
    signal.dispatch(1);
    signal.remove<&Heard::on>(&heard);
    signal.removeAll();
    EXPECT_FALSE(signal.has<&Heard::on>(&heard));
    EXPECT_EQ(signal.numListeners(), 0);
    signal.add<&Heard::on>(&heard);
    signal.add<&Heard::on>(&heard);  // once only
    signal.dispatch(1);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(signal.numListeners(), 1);
    signal.remove<&Heard::on>(&heard);
    signal.dispatch(1);
    EXPECT_EQ(heard.calls, 1);
}

}  // namespace
