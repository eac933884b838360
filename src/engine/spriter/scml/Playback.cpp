// Sampling an animation at a time: the mainline key in force, each reference's timeline key
// interpolated toward the next, bones placed under their parents, visible images handed to
// the drawing library in reference order, then the meta keys of the mainline key fired.
//
// Nothing is allocated in the steady state: bone placements go into the shared growing
// `transformedBoneKeys`, image placements into the one `cachedSpatialInfo`, interpolated keys
// into the key classes' scratch clones. Unsupported data (see ScmlObject::unsupported) is
// skipped item by item, and nothing is read out of bounds.
#include <algorithm>

#include "engine/spriter/scml/AbstractLibrary.h"
#include "engine/spriter/scml/ScmlObject.h"

namespace tarnwick::engine::spriter {

namespace {

template <class T>
const T* at(const std::vector<T>& v, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < v.size() ? &v[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace

void SpriterAnimation::setCurrentTime(int time, AbstractLibrary* library, ScmlObject& document,
                                      const SpriterEntity* entity) const {
    if (length <= 0 || !mainlineKeys || mainlineKeys->empty()) return;  // plays nothing
    if (loopType == LoopType::NO_LOOPING) {
        const int t = std::min(time, length);
        updateCharacter(*mainlineKeyFromTime(t), t, library, document, entity);
        if (t == length && !document.destroyPending()) document.onEndAnim();
        return;
    }
    // The document's counter stays in place while callbacks start other animations, and a
    // callback that restarts this one sets it back to 0 in time for the checks below.
    int& loop = document.loopCounter(*this);
    const int previous = loop;
    loop = time / length;  // truncated toward zero, as the real division would be
    const int t = time % length;  // the sign of time
    updateCharacter(*mainlineKeyFromTime(t), t, library, document, entity);
    if (document.metaDispatch == MetaDispatch::ONCE_PER_LOOP && loop != previous) resetMetaDispatch();
    if (loop == 1 && previous < 1 && !document.destroyPending()) document.onEndAnim();
}

const MainlineKey* SpriterAnimation::mainlineKeyFromTime(int t) const {
    if (!mainlineKeys || mainlineKeys->empty()) return nullptr;
    std::size_t found = 0;
    for (std::size_t i = 0; i < mainlineKeys->size(); ++i) {
        const int keyTime = (*mainlineKeys)[i].time;
        if (keyTime <= t) found = i;
        if (keyTime >= t) break;
    }
    return &(*mainlineKeys)[found];
}

const SpatialTimelineKey* SpriterAnimation::keyFromRef(const Ref& ref, int t) const {
    const SpriterTimeline* timeline = at(*timelines, ref.timeline);
    if (!timeline) return nullptr;
    const auto& keys = timeline->keys;
    const auto* slot = at(keys, ref.key);
    if (!slot) return nullptr;
    const SpatialTimelineKey& keyA = **slot;
    if (keys.size() == 1 || keyA.curveType == CurveType::INSTANT) return &keyA;
    std::size_t next = static_cast<std::size_t>(ref.key) + 1;
    if (next >= keys.size()) {
        if (loopType == LoopType::NO_LOOPING) return &keyA;
        next = 0;
    }
    const SpatialTimelineKey& keyB = *keys[next];
    const int nextTime = keyB.time < keyA.time ? keyB.time + length : keyB.time;
    auto& clone = static_cast<SpatialTimelineKey&>(keyA.cachedClone());
    clone.linearKey(keyB, clone.getTWithNextKey(keyB, nextTime, t));
    return &clone;
}

// A parent index past the key's bone references names nothing: the item is skipped.
const SpatialInfo* SpriterAnimation::parentPlacement(const MainlineKey& key, const Ref& ref,
                                                      const ScmlObject& document) const {
    if (ref.parent < 0) return &document.spriterSpatialInfo;
    if (static_cast<std::size_t>(ref.parent) >= key.boneRefs.size()) return nullptr;
    return &transformedBoneKeys[static_cast<std::size_t>(ref.parent)];
}

void SpriterAnimation::updateCharacter(const MainlineKey& key, int t, AbstractLibrary* library, ScmlObject& document,
                                       const SpriterEntity*) const {
    ensureNumOfCachedTransformdBoneKeys(key.boneRefs.size());
    for (std::size_t i = 0; i < key.boneRefs.size(); ++i) {
        const Ref& ref = key.boneRefs[i];
        const SpatialInfo* parent = parentPlacement(key, ref, document);
        const SpatialTimelineKey* bone = parent ? keyFromRef(ref, t) : nullptr;
        // A skipped bone stands at the character's own placement, so its children never read
        // what an earlier sampling left there.
        if (bone)
            bone->info.unmapFromParent(*parent, transformedBoneKeys[i]);
        else
            transformedBoneKeys[i] = document.spriterSpatialInfo;
    }
    for (const Ref& ref : key.objectRefs) {
        const SpatialInfo* parent = parentPlacement(key, ref, document);
        const SpatialTimelineKey* object = parent ? keyFromRef(ref, t) : nullptr;
        if (!object) continue;
        const SpatialInfo& placement = object->info.unmapFromParent(*parent, cachedSpatialInfo);
        const SpriteTimelineKey* sprite = object->asSprite();
        if (!sprite || !library) continue;
        if (SpriterFile* file = document.getFile(sprite->folder, sprite->file))
            library->addGraphic(document, ref.timeline, ref.key, *file, placement, file->pivotX, file->pivotY);
    }
    dispatchMetaLines(key, document);
}

template <class Fire>
void SpriterAnimation::dispatch(MetaKey& key, int mainlineTime, MetaDispatch mode, Fire&& fire) {
    if (key.time != mainlineTime) return;
    switch (mode) {
        case MetaDispatch::ALWAYS: break;
        case MetaDispatch::ONCE_PER_LOOP:
            if (key.get_lastDispatched() == mainlineTime) return;
            key.set_lastDispatched(mainlineTime);
            break;
        case MetaDispatch::ONCE:
            if (key.get_dispatched()) return;
            key.set_lastDispatched(mainlineTime);
            break;
    }
    fire();
}

void SpriterAnimation::dispatchMetaLines(const MainlineKey& key, ScmlObject& document) const {
    // A callback may start another animation; this one's lines stay as they are. A callback
    // that destroyed the document ends the dispatch.
    if (taglines)
        for (TaglineKey& tag : *taglines) {
            if (document.destroyPending()) return;
            dispatch(tag, key.time, document.metaDispatch, [&] { document.onTag(tag.t); });
        }
    if (varlines)
        for (Varline& line : *varlines)
            for (VarlineKey& var : line.keys) {
                if (document.destroyPending()) return;
                dispatch(var, key.time, document.metaDispatch, [&] { document.onVar(line.id, var.value); });
            }
}

void SpriterAnimation::ensureNumOfCachedTransformdBoneKeys(std::size_t count) {
    if (transformedBoneKeys.size() < count) transformedBoneKeys.resize(count);
}

void SpriterAnimation::resetMetaDispatch() const {
    if (!taglines) return;
    for (TaglineKey& tag : *taglines) tag.set_dispatched(false);
}

}  // namespace tarnwick::engine::spriter
