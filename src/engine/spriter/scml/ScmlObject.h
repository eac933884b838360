// One SCML file as a document: its folder table as read and the character-mapped table in
// force, its entities, its tag list, the entity and animation that play, and the playback
// callbacks.
//
// Reading: `ScmlObject(xml)` parses the text and reads the elements and attributes the
// document model lists; a missing required attribute or element, an enumeration name that
// names no constructor and malformed XML raise an ScmlError with the reader's text, and no
// document is made. A "scml_version" other than "1.0" only traces
// "Warning, unsupported format.".
//
// Copies: every character plays its own copy (`copy`), with its own table in force, current
// entity and animation and loop counters, sharing with its source what playback only reads:
// the folders as read (or the table resolved against the character's sprite sheet that `copy`
// is given) with their files, the entities with their animations, the tag list, and what
// every copy of a file shares by design: the entities' variables and the dispatch marks of
// the animations' meta keys (see ScmlDefinitions.h). A copy costs a table of file slots, so
// the characters of a level made from one file hold its tables once.
//
// Playback (`setCurrentTime`) is driven by the owner's clock in whole milliseconds; the
// document keeps no clock. Callbacks run inside it: the tag and variable callbacks after the
// frame's images went to the library, the end callback last. A callback may destroy the
// document: that waits until the sampling is over, and nothing more is dispatched.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spriter/scml/ScmlDefinitions.h"

namespace tarnwick::engine::spriter {

class SpriterComponent;

class ScmlObject {
public:
    ScmlObject();  // empty: the start of a copy
    // Reads a document from SCML text; raises ScmlError.
    explicit ScmlObject(std::string_view xml);
    ScmlObject(const ScmlObject&) = delete;
    ScmlObject& operator=(const ScmlObject&) = delete;

    // --- Files of the table in force ----------------------------------------------------
    // Null when the folder or file index is outside the table or the entry is empty. The files
    // are shared with the other copies: they are never changed once read and resolved.
    SpriterFile* getFile(int folder, int file) const;
    const std::string* getFileName(int folder, int file) const;
    int getTilesheetIndice(int folder, int file) const;  // -1 without a file
    // The file's own pivot (the same object on every call), or the default (0, 1). A caller
    // that wants a new object copies it.
    const PivotInfo& getPivots(int folder, int file) const;

    // --- Names --------------------------------------------------------------------------
    std::vector<std::string> getEntitiesName() const;
    // Null when there is no such entity.
    std::optional<std::vector<std::string>> getAnimationsName(std::string_view entity) const;
    std::optional<std::vector<std::string>> getCharMaps(std::string_view entity) const;

    // --- Character maps -----------------------------------------------------------------
    // With reset, the table in force first becomes the folders as read again (also when the
    // map does not exist). False when the current entity has no map of the name; else its
    // instructions are applied in order to the table in force (maps accumulate) and true.
    bool applyCharacterMap(std::string_view name, bool reset);
    void resetCharacterMap();

    // --- Copies and teardown ------------------------------------------------------------
    // A copy playing the same file; with `folders`, that table (the folders as read with each
    // file resolved against a sprite sheet) in place of this document's folders.
    std::unique_ptr<ScmlObject> copy() const;
    std::unique_ptr<ScmlObject> copy(std::shared_ptr<const std::vector<SpriterFolder>> folders) const;
    // Drops the contents; the document is not usable afterwards.
    void destroy();
    bool destroyed() const { return destroyed_; }
    // A callback asked for destroy during the sampling now running.
    bool destroyPending() const { return destroyWhenDone_; }

    // --- Playback -----------------------------------------------------------------------
    // Plays the current animation of the current entity at `time` ms into the library, with
    // the character's own placement as the root of its bones. Nothing without such an
    // animation.
    void setCurrentTime(int time, AbstractLibrary* library, const SpatialInfo& placement);
    // The tag callback with the name at the index (null outside the tag list).
    void onTag(int tag);
    // The current entity's variable at the index takes the text; the variable callback hears
    // of a change.
    void onVar(int variable, std::string_view text);
    // The end callback, cleared first when endAnimRemoval.
    void onEndAnim();

    // --- Current entity and animation ---------------------------------------------------
    const std::string& currentEntity() const { return currentEntity_; }
    const std::string& currentAnimation() const { return currentAnimation_; }
    void setCurrentEntity(std::string_view name);
    void setCurrentAnimation(std::string_view name);
    // The entity and animation those names give in this document, or null.
    const SpriterEntity* currentEntityObject() const { return entity_; }
    const SpriterAnimation* currentAnimationObject() const { return animation_; }

    // --- Loop counters: this document's own, one per animation it played -----------------
    // Whole passes through the looping animation at the last time it was sampled; 0 before.
    int loopOf(const SpriterAnimation& animation) const;
    // The animation's counter, made at 0 on first use; it stays where it is in memory.
    int& loopCounter(const SpriterAnimation& animation) { return loops_[&animation]; }
    // The current animation's counter back to 0 (nothing without a current animation).
    void resetLoop();

    // Data the player does not support, one description per case (an animation of length 0
    // or less or without mainline keys, indices of parents, timelines, keys, folders, files,
    // variables and tags that name nothing, character maps naming folders that do not
    // exist). Playback skips each such item.
    std::vector<std::string> unsupported() const;

    // The folders as read (or as resolved for a sprite sheet), shared by the copies.
    const std::vector<SpriterFolder>& folders() const;
    // The entities with their animations, shared by the copies.
    const NamedMap<SpriterEntity>& entities() const;
    // The shared tables themselves, for copies to take.
    const std::shared_ptr<const std::vector<SpriterFolder>>& sharedFolders() const { return folders_; }

    std::vector<SpriterFolder> activeCharacterMap;  // the table in force: this document's own
    std::shared_ptr<std::vector<std::string>> tags;  // null without a "tag_list"
    bool knownVersion = true;  // false when parsed from another "scml_version" than 1.0 (traced)
    double currentTime = 0;                          // kept for the owner; playback does not advance it
    std::string spriterName;                         // kept for the owner
    SpriterComponent* spriterComponent = nullptr;    // the owner whose images the engine's library places
    SpatialInfo spriterSpatialInfo;                  // the character's placement at the last time update
    std::function<void()> endAnimCallback;
    bool endAnimRemoval = true;  // the end callback is cleared before it runs: it fires once
    std::function<void(Variable&)> varChangeCallback;
    std::function<void(const std::string* tag)> tagCallback;
    MetaDispatch metaDispatch = MetaDispatch::ONCE_PER_LOOP;

private:
    void resolveCurrent();
    void clear();

    std::shared_ptr<const std::vector<SpriterFolder>> folders_;
    std::shared_ptr<const NamedMap<SpriterEntity>> entities_;
    std::map<const SpriterAnimation*, int> loops_;  // by animation of entities_
    std::string currentEntity_;
    std::string currentAnimation_;
    const SpriterEntity* entity_ = nullptr;
    const SpriterAnimation* animation_ = nullptr;
    int playing_ = 0;  // depth of setCurrentTime
    bool destroyWhenDone_ = false;
    bool destroyed_ = false;
};

}  // namespace tarnwick::engine::spriter
