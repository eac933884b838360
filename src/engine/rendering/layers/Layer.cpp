/*
 * Keeps one layer's nodes in drawing order and turns them into quads for the sprite batch. The
 * colour pass closes holes, sorts, then walks the entries once to cull, animate and draw, noting
 * the drawn nodes that have a height map; `renderHeightmap` replays that list, so it has to follow
 * the colour pass. Each node's `layerSlot` mirrors its index in the list, and whatever shifts
 * entries must renumber them. While a pass walks the list, removals only leave holes, since
 * closing them would shift entries under the running index.
 */
#include "engine/rendering/layers/Layer.h"

#include <algorithm>

#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/sprites/SpriteComponent.h"

namespace tarnwick::engine::rendering {

using core::TransformComponent;

namespace {
constexpr std::uint32_t kAllCameras = ~0u;

bool hiddenByParent(const SpriteComponent& s) {
    return s.parentSprite && !s.ignoreParentVisibility && s.parentSprite->shouldNotBeDrawn();
}
}  // namespace

Layer::Layer(int index) {
    layerIndex = index;
    nodesForHeightMap.reserve(128);
}

int Layer::size() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.node; }));
}

void Layer::addTile(RenderNode* node) {
    const auto slot = static_cast<std::size_t>(node->layerSlot);
    // The node's recorded slot still holds it, so this is a second entry. `layerSlot` can name
    // only the newer one, and from here until `destroy` removals search the whole list.
    if (node->layerSlot >= 0 && slot < entries_.size() && entries_[slot].node == node) duplicates_ = true;
    node->layerSlot = static_cast<int>(entries_.size());
    entries_.push_back({node, node->sprite, node->transform, 0, kAllCameras});
}

void Layer::removeTile(RenderNode* node) {
    const auto slot = static_cast<std::size_t>(node->layerSlot);
    // The slot is believed only if the entry there is this very node; a number left over from
    // elsewhere falls through to the walk.
    if (!duplicates_ && node->layerSlot >= 0 && slot < entries_.size() && entries_[slot].node == node) {
        leaveHole(entries_[slot]);
    } else {
        for (Entry& e : entries_)
            if (e.node == node) leaveHole(e);
    }
    node->layerSlot = -1;
    if (walking_) {
        // The running pass may already have listed the node for the height map, and
        // `renderHeightmap` would still dereference it.
        std::erase(nodesForHeightMap, node);
        // Holes must exceed half: in a list of 10 entries the fifth removal leaves them, the sixth
        // compacts.
        nodesForHeightMapLength = static_cast<int>(nodesForHeightMap.size());
    } else if (holes_ * 2 > entries_.size()) {
        compact();
    }
}

void Layer::leaveHole(Entry& e) {
    e.node = nullptr;
    ++holes_;
}

void Layer::renumber(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (RenderNode* node = entries_[i].node) node->layerSlot = static_cast<int>(i);
}

void Layer::collectChangedLayer(std::vector<RenderNode*>& out) const {
    for (const Entry& e : entries_)
        if (e.node && e.sprite->layer != layerIndex) out.push_back(e.node);
}

void Layer::compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.node; });
    holes_ = 0;
    renumber(0, entries_.size());
}

// The nodes keep their old `layerSlot`; adding and removing compare the entry's node before
// relying on it.
void Layer::destroy() {
    entries_.clear();
    entries_.shrink_to_fit();
    nodesForHeightMap.clear();
    nodesForHeightMap.shrink_to_fit();
    nodesForHeightMapLength = 0;
    holes_ = 0;
    duplicates_ = false;
}

void Layer::forgetCamera(int slot) {
    if (slot < 0 || slot >= CAMERA_SLOTS) return;
    // Marks every entry untested for this slot, so a camera that takes it over inherits no cull
    // results. The range check above also keeps the shift valid.
    const std::uint32_t bit = 1u << slot;
    for (Entry& e : entries_) {
        e.staleFor |= bit;
        e.culledFor &= ~bit;
    }
}

// --- Sorting ------------------------------------------------------------------------------

double Layer::sortByYPosition(const RenderNode& a, const RenderNode& b) {
    return a.transform->get_position().y - b.transform->get_position().y;
}

double Layer::sortByZIndex(const RenderNode& a, const RenderNode& b) {
    return static_cast<double>(a.transform->zIndex) - static_cast<double>(b.transform->zIndex);
}

double Layer::sortByZIndexAndYPosition(const RenderNode& a, const RenderNode& b) {
    const double dy = sortByYPosition(a, b);
    return dy != 0 ? dy : sortByZIndex(a, b);
}

void Layer::sort(double (*compare)(const RenderNode&, const RenderNode&)) {
    // The comparisons below dereference every entry's node, so no hole may remain.
    if (holes_) compact();
    const std::size_t n = entries_.size();
    if (n < 2) return;
    // With keys 1, 3, 5, 2 where the last has moved, `to` goes back to 1, the rotation gives 1, 2,
    // 3, 5, and slots 1 to 3 are renumbered. A node whose key grew is instead passed by its
    // successors one at a time, as each finds it as a changed predecessor.
    for (std::size_t i = 1; i < n; ++i) {
        // Unmoved neighbours are taken to be in order.
        if (!entries_[i].transform->transformChangedDuringCurrentFrame &&
            !entries_[i - 1].transform->transformChangedDuringCurrentFrame)
            continue;
        const RenderNode& node = *entries_[i].node;
        if (compare(node, *entries_[i - 1].node) >= 0) continue;
        std::size_t to = i - 1;
        while (to > 0 && compare(node, *entries_[to - 1].node) < 0) --to;
        std::rotate(entries_.begin() + static_cast<std::ptrdiff_t>(to), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                    entries_.begin() + static_cast<std::ptrdiff_t>(i + 1));
        renumber(to, i + 1);
    }
}

// --- Passes -------------------------------------------------------------------------------

void Layer::draw(SpriteBatch& batch, SpriteComponent& s, TransformComponent& transform, Texture* texture) {
    if (batch.leavesOutQuads()) {
        // Nobody sees the quad: it is counted, its corners are not worked out.
        batch.addUnseenSprite(texture);
        return;
    }
    const int frame = s.currentAnimation ? s.currentAnimation->indice : 0;
    if (s.clipVertices) {
        // Clip corners run left-top, right-top, right-bottom, left-bottom; the batch takes
        // the atlas order left-top, left-bottom, right-bottom, right-top.
        static constexpr int order[8] = {0, 1, 6, 7, 4, 5, 2, 3};
        for (int i = 0; i < 8; ++i) tempVertices[static_cast<std::size_t>(i)] = (*s.clipVertices)[static_cast<std::size_t>(order[i])];
    } else {
        // Without clip corners the quad comes from the atlas frame. Corners and UVs are chosen
        // independently, so a sprite may clip just one of them.
        s.tilesheet->getVertices(tempVertices.data(), frame, s.tilesheet->textureScale * s.scale);
    }
    if (s.clipUVs)
        tempUVs = *s.clipUVs;
    else
        s.tilesheet->getUVs(tempUVs.data(), frame, s.flipX, s.flipY, s.flipXY);
    batch.addSprite(texture, transform.get_global(), tempVertices, tempUVs, static_cast<float>(s._colorABGR));
}

void Layer::renderColor(double dt, SpriteBatch& batch, double cullXMin, double cullXMax, double cullYMin,
                        double cullYMax, bool ySort, bool zSort, bool cameraChanged, bool culling, GameServices*,
                        int cameraSlot) {
    if (holes_) compact();
    nodesForHeightMap.clear();
    nodesForHeightMapLength = 0;
    if (ySort && zSort)
        sort(&sortByZIndexAndYPosition);
    else if (ySort)
        sort(&sortByYPosition);
    else if (zSort)
        sort(&sortByZIndex);

    // Without a slot nothing is remembered: every sprite is tested.
    const bool remembered = cameraSlot >= 0 && cameraSlot < CAMERA_SLOTS;
    // Slot 2 gives bit 4. Without a slot the bit is 0, and the updates of the entry's masks below
    // change nothing.
    const std::uint32_t bit = remembered ? 1u << cameraSlot : 0u;
    visited = true;
    walking_ = true;
    // By index: a listener may append nodes (visited in this pass) or leave holes.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.node) continue;
        RenderNode& node = *e.node;
        SpriteComponent& s = *e.sprite;
        TransformComponent& t = *e.transform;
        // The node is still drawn here in this pass, and is reported again by each pass that meets
        // it until it is moved.
        if (s.layer != layerIndex && changedLayer) changedLayer->push_back(&node);
        if (t.transformChangedDuringCurrentFrame) {
            // The shared flag is cleared just below, so the move is first recorded for every
            // camera; otherwise a second camera in the same frame would miss it.
            e.staleFor = kAllCameras;  // every camera tests it again
            t.transformChangedDuringCurrentFrame = false;
        }
        if (culling) {
            if (cameraChanged || !remembered || (e.staleFor & bit)) {
                const geom::Mat23& m = t.get_global();
                // Only the transform's origin is tested, not the quad's extent, so the rectangle
                // passed in has to allow for the size of the sprites.
                const bool outside = cullXMin > m.tx || m.tx > cullXMax || cullYMin > m.ty || m.ty > cullYMax;
                ++cullTests;
                e.culledFor = outside ? (e.culledFor | bit) : (e.culledFor & ~bit);
                e.staleFor &= ~bit;
                s.previouslyCulled = s.culled;
                s.culled = outside;
            } else {
                // `culled` is shared by all cameras and may hold another one's result, so this
                // camera's remembered answer is put back.
                s.culled = (e.culledFor & bit) != 0;
            }
        }
        if (!s.enabled()) continue;
        // Stepped before the visibility checks, so hidden or culled sprites of enabled components
        // keep animating.
        if (!s.manual && s.currentAnimation && !s.currentAnimation->stopped) {
            s.currentAnimation->step(dt, s.loop);
            // Looked up by index again because a listener that adds nodes may reallocate the list
            // and leave `e` dangling. If the node was removed, its sprite is not touched any more.
            if (!entries_[i].node) continue;  // removed by a completion listener
        }
        if (hiddenByParent(s)) continue;
        if (!s._visible || s.culled || s._alpha == 0) continue;
        draw(batch, s, t, s.texture);
        if (s.tilesheet && s.tilesheet->heightmapTexture) {
            nodesForHeightMap.push_back(&node);
            ++nodesForHeightMapLength;
        }
    }
    walking_ = false;
    if (holes_) compact();
}

void Layer::render(SpriteBatch& batch) {
    if (holes_) compact();
    // Removals made during this walk leave holes too, which are closed at the end.
    walking_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.node) continue;
        SpriteComponent& s = *e.sprite;
        if (hiddenByParent(s) || !s.enabled() || !s._visible || s.culled || s._alpha == 0) continue;
        draw(batch, s, *e.transform, s.texture);
    }
    walking_ = false;
    if (holes_) compact();
}

void Layer::renderHeightmap(SpriteBatch& batch) {
    const int count = nodesForHeightMapLength;
    // The size is checked on each turn as well as the count, so a list that shrinks during the
    // loop is not read past its end.
    for (int i = 0; i < count && i < static_cast<int>(nodesForHeightMap.size()); ++i) {
        RenderNode& node = *nodesForHeightMap[static_cast<std::size_t>(i)];
        // Goes through the same `draw` as the colour pass, so corners and UVs are chosen alike and
        // only the texture differs.
        draw(batch, *node.sprite, *node.transform, node.sprite->tilesheet->heightmapTexture);
    }
}

}  // namespace tarnwick::engine::rendering
