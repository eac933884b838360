// An entity's 2-D image, drawn from a texture atlas.
//
// The sprite names an atlas (`sheet`, registered in the spritesheet manager) and a render
// layer (`layer`). It does not draw itself: the render system gives it the manager and calls
// `update` when its entity enters the engine, and the render layer steps its animation, culls
// it and adds its quad to a sprite batch every frame (reading `getVertices`/`getUVs` or the
// clip arrays, `texture`, `colorABGR`, `scale`, the flips and `shouldNotBeDrawn`).
//
// Two modes, fixed at construction by `manual`:
// - animated (`manual` false): `name` is a sprite of the atlas; its animations (Tilesheet
//   anims) become `animations`, one of which plays; a queue of names plays next and
//   `onComplete` reports the end of every pass;
// - manual: one frame, chosen by its tile index (the name read as an integer at construction)
//   or, after a rename, by frame name; one single-frame animation, never stepped.
//
// Names: an empty string stands for "no name" wherever the fields below are strings (name,
// sheet, animation names); read by name it is null.
//
// Colour: `colorABGR` is the packed vertex colour (alpha << 24 | blue << 16 | green << 8 |
// red, bit 24 cleared, read as a float) of `tint` (0xRRGGBB) and `alpha` (0..1), repacked
// when either changes.
//
// Parent link: `parentSprite` is the sprite of the entity's parent entity, kept current from
// the parent's component signals, so a child sprite is hidden with its parent unless
// `ignoreParentVisibility`.
//
// Every field, property and method is reachable by name; a definition's parameter record sets
// fields in the record's order, through the property setters (`set_name`, `set_alpha`, ...).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/Component.h"
#include "ecs/signals/Signal.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/sprites/SpriteAnimation.h"
#include "engine/rendering/sprites/Tilesheet.h"
#include "engine/rendering/sprites/fwd.h"

namespace tarnwick::engine::rendering {

class SpriteComponent : public Component {
    QUENDREL_CLASS(SpriteComponent)
public:
    using Animations = std::vector<std::pair<std::string, runtime::Ref<SpriteAnimation>>>;  // in atlas order
    using CompleteSignal = ecs::signals::Signal2<SpriteComponent*, const std::string&>;

    SpriteComponent();
    ~SpriteComponent() override;

    // (Re)initialises from `spritesheetManager`: false, changing nothing, without a manager,
    // without a sheet name or when the manager has no such sheet.
    virtual bool update();
    // Takes the atlas and its texture. On a name change rebuilds the animations (animated) or
    // picks the named frame (manual); otherwise only swaps atlas and texture, keeping the
    // animations and their state (a reloaded sheet).
    virtual void init(Tilesheet* tilesheet, Texture* texture);

    // --- Animations (animated sprites) ---------------------------------------------------
    // No name: resumes the current animation. The current name: nothing. Another known name:
    // stops the current one, rewinds the new one and plays it. An unknown name: plays the
    // default animation (once; an unknown default does nothing).
    virtual void play(std::string_view name = {});
    virtual void playDefaultAnimation();
    // Keeps `defaultAnimationName` when it names an animation, else picks the first of
    // "default" or "idle" met in atlas order, else the first animation; plays it. Without
    // animations the sprite switches itself off.
    virtual void setAndPlayDefaultAnimation();
    virtual void stop();
    // Advances the current animation unless it is stopped (`loop` decides its end).
    virtual void step(double dt);
    // unique: not when the name is already queued.
    virtual void queue(std::string_view name, bool unique = true);
    virtual void queueAnimations(const std::vector<std::string>& names);
    // Plays names[0] now and queues the others, each to play once in order.
    virtual void playAnimations(const std::vector<std::string>& names);
    virtual void clearQueue();
    // The completion callback of every animation of this sprite: dispatches `onComplete`
    // with the finished animation's name, then plays the queue's head, if any.
    virtual void animationComplete();
    // Seconds of one pass of the named animation, else of the default one, else 0.
    virtual double getAnimationLength(std::string_view name);

    // --- Geometry --------------------------------------------------------------------------
    // 8 floats: the corners of frame `index` (left-top, left-bottom, right-bottom, right-top,
    // pixels × scale), or the clip corners when the sprite is clipped (index and scale unused).
    virtual void getVertices(float* out, int index, double scale = 1.0) const;
    // 8 floats: the texture coordinates for the same corners, or the clip ones.
    virtual void getUVs(float* out, int index, bool flipX, bool flipY, bool flipXY) const;
    // The atlas's untrimmed frame / image region of the shown frame: nullopt without an
    // atlas, (0, 0, 0, 0) when the frame is not in the atlas.
    virtual std::optional<Rectangle> getSize() const;
    virtual std::optional<Rectangle> getFrameSize() const;
    // The atlas frame now shown.
    virtual int get_indice() const { return currentAnimation ? currentAnimation->indice : 0; }

    // --- Visibility and colour -------------------------------------------------------------
    // True when the parent sprite is not drawn (unless ignoreParentVisibility), or the sprite
    // is disabled, invisible, culled or fully transparent.
    virtual bool shouldNotBeDrawn() const;
    virtual bool get_visible() { return _visible; }
    virtual bool set_visible(bool v);
    virtual double get_alpha() { return _alpha; }
    virtual double set_alpha(double v);
    virtual int get_tint() { return _tint; }
    virtual int set_tint(int v);
    virtual double get_colorABGR() { return _colorABGR; }
    // Repack the colour unconditionally.
    virtual void forceUpdate();
    virtual void tintOrAlphaChanged();
    // Applies set_visible to the entity's sprite, if any, and to every descendant's.
    static void setVisibility(ecs::core::Entity* entity, bool visible);

    // --- Name -----------------------------------------------------------------------------
    virtual const std::string& get_name() { return _name; }
    // A different name marks the change and, with a sheet, re-runs update.
    virtual const std::string& set_name(std::string_view v);

    // --- Component hooks -------------------------------------------------------------------
    void parentChanged(ecs::core::Entity* newParent, ecs::core::Entity* oldParent) override;
    virtual void parentComponentChanged(ecs::core::Entity* entity, const runtime::Class* componentClass);
    // Rewinds every animation (a pooled entity is taken again).
    void reuse() override;
    std::string toString() const override;

    // The queued names, oldest first.
    const std::vector<std::string>& queuedAnimations() const { return animationQueue; }
    SpriteAnimation* findAnimation(std::string_view name) const;

    bool manual = false;
    runtime::Ref<SpriteAnimation> reusableAnimation;  // manual sprites: their one animation
    SpritesheetManager* spritesheetManager = nullptr;  // set by the render system while in the engine
    std::string _name;
    bool _nameChanged = false;
    std::string sheet;  // the atlas's name in the manager
    int layer = 0;
    Texture* texture = nullptr;         // set by init; owned by the atlas
    runtime::Ref<Tilesheet> tilesheet;  // set by init
    // Written by the clipping system: corners in the order left-top, right-top,
    // right-bottom, left-bottom (local units), and texture coordinates in atlas corner order.
    std::optional<std::array<float, 8>> clipVertices;
    std::optional<std::array<float, 8>> clipUVs;
    bool flipX = false;
    bool flipY = false;
    bool flipXY = false;
    Animations animations;  // animated sprites; empty for manual ones
    std::string defaultAnimationName;
    std::string currentAnimationName;
    runtime::Ref<SpriteAnimation> currentAnimation;  // null until init (animated)
    CompleteSignal onComplete;                       // (this sprite, finished animation)
    // Oldest first. A vector: queues hold a few names, and its kept capacity lets the
    // animations cycle through it without allocating.
    std::vector<std::string> animationQueue;
    bool loop = true;
    bool _visible = true;
    double scale = 1.0;  // applied to the atlas corners with the atlas's textureScale
    double _alpha = 1.0;
    int _tint = 0xFFFFFF;
    double _colorABGR;  // packed opaque white until tint or alpha change
    bool culled = false;            // set by the render layer
    bool previouslyCulled = false;  // `culled` before the layer's latest test of it
    bool ignoreParentVisibility = false;
    int fps = -1;  // negative: each animation's default rate
    SpriteComponent* parentSprite = nullptr;   // the parent entity's sprite; back-link
    ecs::core::Entity* parentEntity = nullptr;  // as last reported to parentChanged; back-link

protected:
    void constructed() override;

private:
    runtime::Ref<SpriteAnimation> makeAnimation(std::vector<int> frames, int rate) const;
    using ParentListener = ecs::signals::Delegate<ecs::core::Entity*, const runtime::Class*>;
    ParentListener parentListener();
    void unhookParent();
    void repack();
};

// Registers the atlas, animation, sprite and clipping classes. Safe to call again.
void registerSpriteClasses();

}  // namespace tarnwick::engine::rendering
