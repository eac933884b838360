// A sprite layer: the render nodes of one layer number, drawn in list order (later nodes
// cover earlier ones) into the renderer's sprite batch, once per camera and frame.
//
// The colour pass sorts (by y, by z-index, or by y then z-index, with an incremental
// insertion sort that only looks at neighbours of nodes that moved), culls, steps the
// sprites' animations and adds a quad per drawable sprite. Culling is per camera: each entry
// remembers, per camera slot, whether the sprite was outside that camera's rectangle and
// whether the sprite moved since that camera last tested it. A sprite is tested again only
// when the camera changed or the sprite moved, so a still scene makes no cull tests, and a
// second camera drawing the layer in the same frame does its own tests.
//
// The transform's `transformChangedDuringCurrentFrame` is consumed by the first colour pass
// that meets the node in a frame (the sort reads it as written); what it means for the other
// cameras is kept in the entry.
//
// A removed entry is left as a hole, found through the node's `layerSlot`, so a removal costs
// the same in a layer of any size; the list is compacted before the next pass or sort, or
// once holes make up half of it. Nodes may be added or removed while a pass runs (an
// animation's completion listener may remove entities): the pass skips the holes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/RenderLayer.h"

namespace tarnwick::engine::rendering {

class Layer : public RenderLayer {
public:
    static constexpr int CORNER_COUNT = 4;
    static constexpr int COORDS_PER_VERT = 2;
    static constexpr int COORDS_PER_UV = 2;

    explicit Layer(int layerIndex = 0);

    void renderColor(double dt, SpriteBatch& batch, double cullXMin, double cullXMax, double cullYMin,
                     double cullYMax, bool ySort, bool zSort, bool cameraChanged, bool culling, GameServices* game,
                     int cameraSlot) override;
    // Every drawable sprite in list order, with no sorting, culling (the `culled` flags stay
    // as last computed) or animation, and without touching the height-map list.
    virtual void render(SpriteBatch& batch);
    // The nodes with a height map that the last colour pass drew, with the atlas's height map.
    void renderHeightmap(SpriteBatch& batch) override;
    bool drawsHeightmap() const override { return nodesForHeightMapLength > 0; }
    // Appends (no duplicate check: a node added twice is drawn twice).
    void addTile(RenderNode* node) override;
    // Removes every occurrence: the node's own entry in constant time, a duplicate by a walk.
    void removeTile(RenderNode* node) override;
    void destroy() override;
    void forgetCamera(int cameraSlot) override;

    // Comparators: negative when a draws before b.
    static double sortByYPosition(const RenderNode& a, const RenderNode& b);
    static double sortByZIndex(const RenderNode& a, const RenderNode& b);
    static double sortByZIndexAndYPosition(const RenderNode& a, const RenderNode& b);
    // Moves each node whose transform, or whose predecessor's, changed this frame back to
    // its place; equal keys never move a node (stable).
    virtual void sort(double (*compare)(const RenderNode&, const RenderNode&));

    struct Entry {
        RenderNode* node;  // null: a hole left by a removal during a pass
        SpriteComponent* sprite;  // the node's, read without going through the node
        core::TransformComponent* transform;
        std::uint32_t culledFor;  // bit s: outside camera slot s's rectangle at its last test
        std::uint32_t staleFor;   // bit s: moved since camera slot s last tested it
    };
    const std::vector<Entry>& entries() const { return entries_; }  // holes included
    int size() const;  // nodes in the list

    std::vector<RenderNode*> nodesForHeightMap;  // drawn by the last colour pass, with a height map
    int nodesForHeightMapLength = 0;
    std::array<float, CORNER_COUNT * COORDS_PER_VERT> tempVertices{};
    std::array<float, CORNER_COUNT * COORDS_PER_UV> tempUVs{};

    // Appends to `out` every node whose sprite now names another layer number.
    void collectChangedLayer(std::vector<RenderNode*>& out) const;

    // Where the colour pass reports the nodes whose sprite names another layer number (the
    // render system moves them after the frame); null: not reported.
    std::vector<RenderNode*>* changedLayer = nullptr;
    bool visited = false;  // a colour pass ran since the owner last cleared it

    // Cull tests made by every layer since the start (a statistic for tests and benchmarks).
    static inline long long cullTests = 0;

private:
    void draw(SpriteBatch& batch, SpriteComponent& sprite, core::TransformComponent& transform, Texture* texture);
    void compact();
    void leaveHole(Entry& e);
    // Numbers the entries' nodes from `from` on after they moved.
    void renumber(std::size_t from, std::size_t to);

    std::vector<Entry> entries_;  // drawing order
    bool walking_ = false;        // a pass is running: holes wait for its end
    std::size_t holes_ = 0;
    bool duplicates_ = false;     // a node was added twice: removals walk the list
};

}  // namespace tarnwick::engine::rendering
