// A character drawn with a skeletal animation: it names an entity of an SCML file, the render
// layer and sprite sheet of its images, and carries the playback state (its own copy of the
// document, the time in whole milliseconds, speed, pause, alpha, the applied character maps,
// and the prefix and suffix that equipment puts around animation names).
//
// Game systems start animations and swap character maps through the operations below; the
// Spriter system gives the component its document, entity, sheet and library when its node
// is added, advances it every frame and has it drawn into child sprites (`spriteMap`).
//
// Names: `playAnim` and `getAnimLength` play prefix + "_" + name + "_" + suffix, each part
// only when set (non-empty); `playAnimFromEntity` uses names unchanged; the stacks use the
// same full form. An empty prefix or suffix counts as none everywhere.
//
// Without a document (before its node is added, or when no loaded file has its entity)
// every operation answers false, 0, an empty text or null and changes nothing.
//
// Callbacks: one installed by playAnim or a stack runs inside the Spriter system's update,
// at the end of its animation; with removeCallback (the default) it fires once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/spriter/scml/ScmlObject.h"

namespace tarnwick::engine::spriter {

// One child image of a character; the pair at position i of `spriteMap` receives the i-th
// image drawn in a frame.
struct SpriteTransformPair {
    runtime::Ref<rendering::SpriteComponent> sprite;
    runtime::Ref<core::TransformComponent> transform;
    runtime::Ref<ecs::core::Entity> entity;
};

class SpriterComponent : public Component {
    QUENDREL_CLASS(SpriterComponent)
public:
    // The component, and the entity and full name of the animation it was installed for.
    using AnimationCallback =
        std::function<void(SpriterComponent& spriter, const std::string& entity, const std::string& animation)>;
    using Names = std::vector<std::string>;

    SpriterComponent();
    ~SpriterComponent() override;

    // True when disabled or fully transparent.
    virtual bool shouldNotBeDrawn();
    // Adds the frame time to `timeMS` (frames under 1 ms are saved up in excessFrameTime; the
    // rest is rounded to whole milliseconds at the playback speed; nothing while paused) and
    // samples the document at the new time.
    virtual void advanceTime(double milliseconds);

    // --- Character maps -------------------------------------------------------------------
    // The table in force back to the file's folders; records nothing.
    virtual void resetCharacterMap();
    // The default maps again (the first with reset), then the added ones, or forgets those.
    virtual void resetToDefaultCharMaps(bool clearAdded = false);
    // Records a map that is neither default nor added (at the front with atFront) and applies it.
    virtual bool applyCharacterMap(std::string_view name, bool reset, bool atFront = false);
    // Drops the map from the added ones and builds the table again from the file's folders:
    // the defaults, then the remaining added maps (applied twice, in order). False when no
    // map was added.
    virtual bool removeCharacterMap(std::string_view name);

    // --- Animations -----------------------------------------------------------------------
    // The current animation's name without the prefix (unless ignored) and suffix.
    virtual std::string getCurrentAnimation();
    // Seconds of the named animation (full form), 0 when there is none.
    virtual double getAnimLength(std::string_view name);
    // Starts the named animation (full form) from time 0; false when it is already playing
    // (unless force) or the entity has no such animation. No name restarts the current one
    // (with a prefix or suffix set it plays their form of "null"). Without a callback the
    // one installed earlier stays.
    virtual bool playAnim(std::optional<std::string_view> name, bool force = false, bool ignorePrefix = false,
                          AnimationCallback callback = {}, bool removeCallback = true);
    // Switches to the document's entity of that name and starts its animation of the name
    // (the current name when empty or absent in that entity).
    virtual bool playAnimFromEntity(std::string_view entity, std::string_view animation = {},
                                    AnimationCallback callback = {}, bool removeCallback = true);

    // --- Stacks: animations played one after the other -----------------------------------
    virtual bool playAnimsStack(const Names& names, AnimationCallback callback = {});
    virtual bool playAnimsStackFromEntity(std::string_view entity, const Names& names, AnimationCallback callback = {});
    virtual bool playAnimsStackFromEntities(const Names& entities, const Names& names, AnimationCallback callback = {});
    // The steps: start names[position] (when the entity has it), then install the next step,
    // or the final callback after the last name.
    virtual void stackAnims(Names names, int position, AnimationCallback callback);
    virtual void stackAnimsWithEntitiesChange(Names entities, Names names, int position, AnimationCallback callback);

    // --- Variables (the document's: shared by every character of the file) ----------------
    virtual Variable* getVariable(std::string_view name);
    virtual Variable* getVariableFromId(int index);

    virtual void resetTime();
    virtual void resetLoopCountInCurrentAnimation();
    // A child image entity, not yet in the engine: a transform and a manual sprite on this
    // component's layer and sheet.
    virtual runtime::Ref<ecs::core::Entity> addNewChildSprite();

    // --- Data -----------------------------------------------------------------------------
    std::string spriterEntityName;  // the entity (character) of an SCML file; selects the document
    int layer = 0;                  // render layer of the child images
    std::string sheet;              // sprite sheet of the images' frames
    double alpha = 1.0;             // multiplied into every image's alpha each frame
    bool paused = false;            // the time stands; the pose is still drawn
    double playbackSpeed = 1.0;
    Names defaultCharMaps;  // applied whenever the maps are reset
    Names addedCharMaps;    // added at run time, in application order
    std::string animationPrefix;
    std::string animationSuffix;

    // --- Set by the Spriter system while the node exists ----------------------------------
    runtime::Ref<rendering::Tilesheet> tilesheet;
    ecs::core::Entity* entity = nullptr;  // the character; parent of the child images
    std::string spriterName;              // the character entity's id as text
    std::shared_ptr<ScmlObject> scml;     // the component's own document
    bool ownsScml = true;                 // destroyed with the node when owned
    AbstractLibrary* library = nullptr;   // owned by the system

    // --- Playback state -------------------------------------------------------------------
    std::vector<SpriteTransformPair> spriteMap;  // the child images, in drawing position order
    int runningZIndex = 0;                       // images drawn so far in this frame
    int timeMS = 0;                              // of the current animation
    SpatialInfo info;                            // the character's own placement: the bones' root
    double excessFrameTime = 0;                  // frame time under 1 ms saved for later frames
    bool currentIgnorePrefix = false;            // of the last playAnim

private:
    // The full form of a name, in a buffer kept between calls (no allocation once it is big
    // enough); usePrefix false leaves the prefix out.
    const std::string& fullName(std::string_view name, bool usePrefix);
    // paused false, time 0.
    void restart();
    // The current animation's loop counter back to 0.
    void resetLoop();
    // The document's end callback: calls `callback` with this component, `entity` and `name`.
    void installEnd(const AnimationCallback& callback, std::string entityName, std::string animationName,
                    bool removeCallback);
    void traceAddedMaps(std::string_view name) const;
    Names fullNames(const Names& names);
    // Resets the loop counter and installs the next step of a stack as the one-shot end callback.
    void installStep(std::function<void()> step);

    std::string nameBuffer_;
};

}  // namespace tarnwick::engine::spriter
