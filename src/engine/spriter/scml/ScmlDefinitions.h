// The definition classes of an SCML document: folders of image files, entities (characters)
// with their object infos, character maps, variables and animations, and an animation's
// mainline keys, timelines and meta lines. Each reads exactly the attributes and children
// the document model lists from its element; the rest of the format is ignored.
//
// Copies (ScmlObject::copy) share all of it: what a character changes (its table in force, its
// loop counters) is the copy's own, the rest is read only, but for the entities' variables and
// the meta keys' dispatch marks, which every copy of a file shares by design. Arrays keep
// document order; indices into them (timelines, keys, folders, files, bone references,
// variables) are not checked when read (see ScmlObject::unsupported).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/spriter/scml/MetaLines.h"
#include "engine/spriter/scml/TimelineKey.h"
#include "engine/spriter/scml/fwd.h"

namespace tarnwick::engine::spriter {

class SpriterEntity;

// A string-keyed map in insertion order (so every walk repeats); a later value under a name
// replaces the earlier one in its place. Lookups walk it: the maps of a file are small.
template <class T>
class NamedMap {
public:
    T* find(std::string_view name) {
        for (auto& [n, v] : entries_)
            if (n == name) return &v;
        return nullptr;
    }
    const T* find(std::string_view name) const { return const_cast<NamedMap*>(this)->find(name); }
    void set(std::string name, T value) {
        if (T* old = find(name))
            *old = std::move(value);
        else
            entries_.emplace_back(std::move(name), std::move(value));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : entries_) out.push_back(entry.first);
        return out;
    }
    std::size_t size() const { return entries_.size(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<std::string, T>> entries_;
};

// A frame's rectangle in the character's sprite sheet, in pixels.
struct FrameRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct SpriterFile {
    SpriterFile() = default;  // empty, for a copy to fill
    // "id", "name" (required); "pivot_x" (0), "pivot_y" (1), "width", "height" (0).
    explicit SpriterFile(const XmlElement& element);

    int id = 0;
    std::string name;  // the image's frame name in the character's sprite sheet
    double pivotX = 0;
    double pivotY = 1;
    double width = 0;
    double height = 0;
    PivotInfo pivot;            // of pivotX and pivotY
    int tilesheetIndice = -1;   // the frame's index in the sheet, once the Spriter system resolved it
    std::optional<FrameRect> size;  // the frame's rectangle, once resolved
};

// The entries of a folder's files may be empty: a character map hides an image that way.
using FileSlots = std::vector<std::shared_ptr<SpriterFile>>;

struct SpriterFolder {
    SpriterFolder() = default;
    // "id" (required), "name" (empty), one file per "file" child.
    explicit SpriterFolder(const XmlElement& element);
    // Each file copied (a file's copy is a new object with the same values), so that the copy
    // can be resolved against a sprite sheet.
    SpriterFolder copy() const;

    int id = 0;
    std::string name;
    FileSlots files;  // a file's position is the index keys and maps use
};

// The object infos of an entity; `id` is the ordinal among the infos of its kind.
struct SpriterSprite {
    std::string name;
    int id = -1;
};
struct SpriterBox {
    std::string name;
    double pivotX = 0;
    double pivotY = 0;
    double width = 0;
    double height = 0;
    int id = -1;
};
struct SpriterBone {
    std::string name;
    double width = 0;
    double height = 0;
    int id = -1;
};

// A bone or object reference of a mainline key.
struct Ref {
    Ref() = default;
    // "id", "timeline", "key" (required); "parent" (-1), "z_index" (0).
    explicit Ref(const XmlElement& element);
    // "<id> parent <parent> timeline <timeline> key <key> z_index <z_index>".
    std::string toString() const;

    int id = 0;
    int parent = -1;  // position of the parent in the key's boneRefs; negative: none
    int timeline = 0;
    int key = 0;
    int z_index = 0;  // read, never used by playback
};

struct MainlineKey {
    // "id" (required), "time" (0); "bone_ref" and "object_ref" children in order.
    explicit MainlineKey(const XmlElement& element);
    // -1 when a's z_index is lower than b's, else 1 (never 0).
    static int zOrdering(const Ref& a, const Ref& b) { return a.z_index < b.z_index ? -1 : 1; }

    int id = 0;
    int time = 0;
    std::vector<Ref> boneRefs;
    std::vector<Ref> objectRefs;
};

struct SpriterTimeline {
    // "id" (required), "name" (empty), "object_type" (upper-cased; absent: SPRITE; an
    // unknown name raises "No such constructor <NAME>"); keys by object type, none for
    // sound and variable timelines.
    explicit SpriterTimeline(const XmlElement& element);

    int id = 0;
    std::string name;
    ObjectType objectType = ObjectType::SPRITE;
    std::vector<std::unique_ptr<SpatialTimelineKey>> keys;
};

enum class LoopType { LOOPING, NO_LOOPING };

class SpriterAnimation {
public:
    SpriterAnimation() = default;
    // "id", "name", "length" (required); "looping" (absent or exactly "true": LOOPING);
    // the keys of the first (required) "mainline", the timelines, the meta lines.
    explicit SpriterAnimation(const XmlElement& element);
    // "name: <name>, id: <id>".
    std::string toString() const;

    // --- Playback (see Playback.cpp) ----------------------------------------------------
    // Samples the animation at `time` ms into the library: wraps (LOOPING) or clamps
    // (NO_LOOPING), keeps the document's loop counter of it, reports the end. An animation of
    // length 0 or less, or without mainline keys, plays nothing.
    void setCurrentTime(int time, AbstractLibrary* library, ScmlObject& document, const SpriterEntity* entity) const;
    // The key in force at t: the last whose time is at most t, the first before any; null
    // without keys.
    const MainlineKey* mainlineKeyFromTime(int t) const;
    // The reference's timeline key at t: the key itself, or its class's scratch clone moved
    // toward the next key. Null when the timeline or key does not exist.
    const SpatialTimelineKey* keyFromRef(const Ref& ref, int t) const;
    // Places the bones, hands the visible images to the library in reference order, then
    // fires the tag-line and variable-line keys of `key`.
    void updateCharacter(const MainlineKey& key, int t, AbstractLibrary* library, ScmlObject& document,
                         const SpriterEntity* entity) const;
    static void ensureNumOfCachedTransformdBoneKeys(std::size_t count);
    // Clears the dispatch marks of the tag-line keys (variable-line keys keep theirs).
    void resetMetaDispatch() const;
    // The name of the timeline at the position; null outside the timelines.
    const std::string* getTimelineName(int position) const;

    int id = 0;
    std::string name;
    int length = 0;  // milliseconds
    LoopType loopType = LoopType::LOOPING;
    std::shared_ptr<const std::vector<MainlineKey>> mainlineKeys;  // ascending time
    std::shared_ptr<const std::vector<SpriterTimeline>> timelines;
    std::shared_ptr<std::vector<TaglineKey>> taglines;  // null without a tag line
    std::shared_ptr<std::vector<Varline>> varlines;     // null without a variable line

    // Shared scratch of every sampling (non-reentrant): the world placement of bone
    // reference i of the key being sampled (grows, never shrinks), and of each image in turn.
    static inline std::vector<SpatialInfo> transformedBoneKeys;
    static inline SpatialInfo cachedSpatialInfo;

private:
    const SpatialInfo* parentPlacement(const MainlineKey& key, const Ref& ref, const ScmlObject& document) const;
    template <class Fire>
    static void dispatch(MetaKey& key, int mainlineTime, MetaDispatch mode, Fire&& fire);
    void dispatchMetaLines(const MainlineKey& key, ScmlObject& document) const;
};

using Variables = std::vector<std::unique_ptr<Variable>>;

class SpriterEntity {
public:
    SpriterEntity() = default;
    // "id", "name" (required); character maps, variable definitions, object infos and
    // animations, as the document model lists them.
    explicit SpriterEntity(const XmlElement& element);
    // "SpriterEntity: <id>, name: <name>".
    std::string toString() const;

    int id = 0;
    std::string name;
    std::shared_ptr<const NamedMap<CharacterMap>> characterMaps;
    NamedMap<SpriterAnimation> animations;
    std::shared_ptr<Variables> variables;  // a variable line's index is a position here
    std::shared_ptr<const NamedMap<SpriterBox>> boxes_info;
    std::shared_ptr<const NamedMap<SpriterBone>> bones_info;
    std::shared_ptr<const NamedMap<SpriterSprite>> sprites_info;
};

}  // namespace tarnwick::engine::spriter
