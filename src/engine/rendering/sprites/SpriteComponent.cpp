/*
 * Keeps what an entity's sprite shows: an atlas, an animation picked from it by name, a packed
 * colour, and visibility that also depends on a chain of parent sprites. A changed name takes
 * effect in init, which rebuilds the animations and starts the default one. step advances the
 * current animation, whose end comes back through animationComplete and starts the next queued
 * name. Manual sprites use a single one-frame animation instead of the table. getVertices and
 * getUVs answer from a stored clip before asking the atlas. The runtime registration at the top
 * wraps these same methods.
 */
#include "engine/rendering/sprites/SpriteComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ecs/core/Entity.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/sprites/SparrowTilesheet.h"
#include "engine/rendering/sprites/SpriteClipSystem.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/sprites/TiledTilesheet.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "util/MathUtils.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

namespace {

// Builds a new record on each call, so changing the result does not change the sprite or its
// atlas.
Value rectangleValue(const std::optional<Rectangle>& r) {
    if (!r) return Value();
    auto out = runtime::newRecord();
    out->set("x", Value(r->x));
    out->set("y", Value(r->y));
    out->set("width", Value(r->width));
    out->set("height", Value(r->height));
    return Value(out);
}

Value floatsValue(const std::optional<std::array<float, 8>>& f) {
    if (!f) return Value();
    auto out = runtime::newArray();
    for (float x : *f) out->push(Value(static_cast<double>(x)));
    return Value(out);
}

// An array shorter than eight is filled up with zeros and items past the eighth are dropped.
// Anything but an array gives nullopt.
std::optional<std::array<float, 8>> floatsFrom(const Value& v) {
    auto* arr = v.as<runtime::Array>();
    if (!arr) return std::nullopt;
    std::array<float, 8> out{};
    for (std::size_t i = 0; i < 8 && i < arr->items.size(); ++i) out[i] = runtime::fromValue<float>(arr->items[i]);
    return out;
}

// Fills the caller's own array, the way the wrapped getVertices and getUVs return their corners. A
// short array grows to eight, a longer one keeps its further items, and a target that is not an
// array is left alone.
void writeFloatsInto(const Value& target, const float* f) {
    auto* arr = target.as<runtime::Array>();
    if (!arr) return;
    if (arr->items.size() < 8) arr->items.resize(8);
    for (std::size_t i = 0; i < 8; ++i) arr->items[i] = Value(static_cast<double>(f[i]));
}

// Anything but an array gives an empty list, which playAnimations takes as a request to clear the
// queue and resume.
std::vector<std::string> namesFrom(const Value& v) {
    std::vector<std::string> names;
    if (auto* arr = v.as<runtime::Array>())
        for (const Value& n : arr->items) names.push_back(runtime::fromValue<std::string>(n));
    return names;
}

// The leading decimal integer of a text, 0 when it does not start with one.
int leadingInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

}  // namespace

QUENDREL_DEFINE_CLASS(
    SpriteComponent, &Component::staticClass(),
    [](runtime::ClassBuilder<SpriteComponent>& b) {
        using T = SpriteComponent;
        QUENDREL_FIELD(b, manual);
        b.field("reusableAnimation", [](T& s) { return Value(s.reusableAnimation); });
        b.field("spritesheetManager", [](T& s) { return Value(static_cast<runtime::Object*>(s.spritesheetManager)); },
                [](T& s, const Value& v) { s.spritesheetManager = v.as<SpritesheetManager>(); });
        QUENDREL_FIELDS_AS(b, runtime::TextOrNull, _name);
        QUENDREL_FIELD(b, _nameChanged);
        QUENDREL_FIELDS_AS(b, runtime::TextOrNull, sheet);
        QUENDREL_FIELD(b, layer);
        b.field("tilesheet", [](T& s) { return Value(s.tilesheet); });
        // Setting something that is not an array removes the clip, and the corners come from the
        // atlas again.
        b.field("clipVertices", [](T& s) { return floatsValue(s.clipVertices); },
                [](T& s, const Value& v) { s.clipVertices = floatsFrom(v); });
        b.field("clipUVs", [](T& s) { return floatsValue(s.clipUVs); },
                [](T& s, const Value& v) { s.clipUVs = floatsFrom(v); });
        QUENDREL_FIELDS(b, flipX, flipY, flipXY);
        // A copy of the table is made on each read, so adding to it does not add an animation to
        // the sprite. A manual sprite has no table and gives an empty value.
        b.field("animations", [](T& s) {
            if (s.manual) return Value();
            auto out = runtime::make<runtime::StringMap>();
            for (const auto& [name, animation] : s.animations) out->map.set(name, Value(animation));
            return Value(out);
        });
        QUENDREL_FIELDS_AS(b, runtime::TextOrNull, defaultAnimationName, currentAnimationName);
        b.field("currentAnimation", [](T& s) { return Value(s.currentAnimation); },
                [](T& s, const Value& v) { s.currentAnimation = runtime::Ref<SpriteAnimation>(v.as<SpriteAnimation>()); });
        b.field("animationQueue", [](T& s) {
            if (s.manual) return Value();
            auto out = runtime::make<runtime::List>();
            for (const std::string& n : s.animationQueue) out->items.emplace_back(n);
            return Value(out);
        });
        QUENDREL_FIELDS(b, loop, _visible, scale, _alpha, _tint);
        b.field("_colorABGR", [](T& s) { return Value(s._colorABGR); });
        QUENDREL_FIELDS(b, culled, previouslyCulled, ignoreParentVisibility, fps);
        b.field("parentSprite", [](T& s) { return Value(s.parentSprite); });
        b.field("parentEntity", [](T& s) { return Value(static_cast<runtime::Object*>(s.parentEntity)); });
        b.methodRaw("get_name", [](T& s, runtime::Args) { return runtime::TextOrNull::to(s.get_name()); });
        b.methodRaw("set_name", [](T& s, runtime::Args a) {
            return runtime::TextOrNull::to(s.set_name(runtime::fromValue<std::string>(runtime::argAt(a, 0))));
        });
        // The arguments are the array to fill, the frame index and the scale, which is 1 when left
        // out.
        b.methodRaw("getVertices", [](T& s, runtime::Args a) {
            float out[8];
            const Value scale = runtime::argAt(a, 2);
            s.getVertices(out, runtime::fromValue<int>(runtime::argAt(a, 1)),
                          scale.isNull() ? 1.0 : runtime::fromValue<double>(scale));
            writeFloatsInto(runtime::argAt(a, 0), out);
            return Value();
        });
        b.methodRaw("getUVs", [](T& s, runtime::Args a) {
            float out[8];
            s.getUVs(out, runtime::fromValue<int>(runtime::argAt(a, 1)), runtime::fromValue<bool>(runtime::argAt(a, 2)),
                     runtime::fromValue<bool>(runtime::argAt(a, 3)), runtime::fromValue<bool>(runtime::argAt(a, 4)));
            writeFloatsInto(runtime::argAt(a, 0), out);
            return Value();
        });
        QUENDREL_METHODS(b, get_indice, get_visible, set_visible, forceUpdate, get_alpha, set_alpha, get_tint,
                         set_tint, get_colorABGR, tintOrAlphaChanged);
        // parentListener looks this method up by its name, so the name here and the one there must
        // stay the same. The class argument of the signal is dropped, since the method does not
        // use it.
        b.methodRaw("parentComponentChanged", [](T& s, runtime::Args a) {
            s.parentComponentChanged(Component::entityFromValue(runtime::argAt(a, 0)), nullptr);
            return Value();
        });
        QUENDREL_METHODS(b, shouldNotBeDrawn, playDefaultAnimation);
        b.methodRaw("play", [](T& s, runtime::Args a) {
            s.play(runtime::fromValue<std::string>(runtime::argAt(a, 0)));
            return Value();
        });
        QUENDREL_METHOD(b, clearQueue);
        b.methodRaw("queue", [](T& s, runtime::Args a) {
            // Leaving out the second argument means unique, so a name that is already waiting is
            // not queued again.
            const Value unique = runtime::argAt(a, 1);
            s.queue(runtime::fromValue<std::string>(runtime::argAt(a, 0)),
                    unique.isNull() ? true : runtime::fromValue<bool>(unique));
            return Value();
        });
        b.methodRaw("playAnimations", [](T& s, runtime::Args a) {
            s.playAnimations(namesFrom(runtime::argAt(a, 0)));
            return Value();
        });
        b.methodRaw("queueAnimations", [](T& s, runtime::Args a) {
            s.queueAnimations(namesFrom(runtime::argAt(a, 0)));
            return Value();
        });
        QUENDREL_METHODS(b, stop, step);
        b.methodRaw("getAnimationLength", [](T& s, runtime::Args a) {
            return Value(s.getAnimationLength(runtime::fromValue<std::string>(runtime::argAt(a, 0))));
        });
        QUENDREL_METHODS(b, setAndPlayDefaultAnimation, animationComplete);
        b.methodRaw("getSize", [](T& s, runtime::Args) { return rectangleValue(s.getSize()); });
        b.methodRaw("getFrameSize", [](T& s, runtime::Args) { return rectangleValue(s.getFrameSize()); });
        QUENDREL_METHOD(b, update);
        b.methodRaw("init", [](T& s, runtime::Args a) {
            // Textures are not values: the atlas's own texture is taken.
            Tilesheet* atlas = runtime::argAt(a, 0).as<Tilesheet>();
            s.init(atlas, atlas ? atlas->texture : nullptr);
            return Value();
        });
        b.staticFunction("setVisibility", [](runtime::Args a) {
            SpriteComponent::setVisibility(Component::entityFromValue(runtime::argAt(a, 0)),
                                           runtime::fromValue<bool>(runtime::argAt(a, 1)));
            return Value();
        });
        b.constructor(componentConstructor<SpriteComponent>());
    })

SpriteComponent::SpriteComponent() : _colorABGR(util::MathUtils::colorToFloat(255, 255, 255, 255)) {}

// No unhooking here: while subscribed to a parent the subscription holds the sprite, so a
// dying sprite is subscribed nowhere.
SpriteComponent::~SpriteComponent() = default;

void SpriteComponent::constructed() {
    Component::constructed();
    if (!manual) return;
    // A manual sprite starts on the frame its name gives as a number.
    const int frame = _name.empty() ? 0 : leadingInt(_name);
    // The name "12" starts on frame 12 and "tree" on frame 0. The rate of -1 selects the default,
    // which has no visible effect on a single frame.
    reusableAnimation = makeAnimation({frame}, -1);
    currentAnimation = reusableAnimation;
    // Cleared so that the first init keeps this number; a later set_name raises the flag again and
    // makes init look the name up in the atlas.
    _nameChanged = false;
    defaultAnimationName = _name;
    currentAnimationName = _name;
}

// A negative rate stands for the default one, while 0 is passed on and holds the animation at
// position 0. The const_cast is needed because the callback calls the non-const animationComplete
// on this sprite.
runtime::Ref<SpriteAnimation> SpriteComponent::makeAnimation(std::vector<int> frames, int rate) const {
    auto* self = const_cast<SpriteComponent*>(this);
    return runtime::make<SpriteAnimation>(std::move(frames),
                                          SpriteAnimation::Callback::method<&SpriteComponent::animationComplete>(self),
                                          rate >= 0 ? rate : SpriteAnimation::defaultFps);
}

// --- Name and initialisation ---------------------------------------------------------------

const std::string& SpriteComponent::set_name(std::string_view v) {
    if (v != _name) {
        _name = std::string(v);
        _nameChanged = true;
        // Without a sheet the flag simply stays up, and the name takes effect when init next runs.
        if (!sheet.empty()) update();
    }
    return _name;
}

// False means that the manager, the sheet name or the atlas is absent. Nothing has changed then,
// _nameChanged included, so a later call can still apply the name.
bool SpriteComponent::update() {
    if (!spritesheetManager || sheet.empty()) return false;
    Tilesheet* atlas = spritesheetManager->getSheet(sheet);
    if (!atlas) return false;
    init(atlas, atlas->texture);
    return true;
}

void SpriteComponent::init(Tilesheet* atlas, Texture* tex) {
    // Both are replaced before the name is checked: a new atlas under an unchanged name takes
    // effect at once, and the animations keep running where they were.
    texture = tex;
    tilesheet = runtime::Ref<Tilesheet>(atlas);
    if (manual) {
        if (!_nameChanged) return;
        _nameChanged = false;
        defaultAnimationName = _name;
        currentAnimationName = _name;
        const int frame = atlas ? atlas->getIndiceByName(_name) : 0;
        reusableAnimation->indice = frame;
        // The list must agree with indice: after play, the next step reads frames[0] again and
        // would bring back the old frame.
        if (!reusableAnimation->frames.empty()) reusableAnimation->frames[0] = frame;
        return;
    }
    if (!_nameChanged) return;

    std::string previous;
    // A default name means that a set was already built for an earlier name. That set is dropped,
    // but the name of the animation that was playing is kept for the end of this method.
    if (!defaultAnimationName.empty()) {
        animations.clear();
        previous = std::move(currentAnimationName);
        // A moved-from string has an unspecified value, so it is cleared explicitly.
        currentAnimationName.clear();
        currentAnimation = nullptr;
    }
    if (const Tilesheet::AnimationTable* table = atlas ? atlas->getAnimations(_name) : nullptr) {
        animations.reserve(table->size());
        for (const auto& [animationName, frames] : *table)
            animations.emplace_back(animationName, makeAnimation(frames, fps));
    }
    // With no atlas, or no animations under this name, there is nothing to show and the sprite is
    // disabled.
    if (animations.empty()) {
        set_enabled(false);
        _nameChanged = false;
        return;
    }
    // The default goes first so that play has something to fall back on. If "walk" was playing and
    // the new set has a "walk", it goes on with that one from the start; otherwise the default
    // stays.
    setAndPlayDefaultAnimation();
    _nameChanged = false;
    play(previous);
}

// --- Animations -------------------------------------------------------------------------------

SpriteAnimation* SpriteComponent::findAnimation(std::string_view animationName) const {
    for (const auto& [n, animation] : animations)
        if (n == animationName) return animation.get();
    return nullptr;
}

void SpriteComponent::setAndPlayDefaultAnimation() {
    // A default that still exists in the table is kept, which lets a chosen default survive a
    // change of name.
    if (defaultAnimationName.empty() || !findAnimation(defaultAnimationName)) {
        if (animations.empty()) {
            set_enabled(false);
            return;
        }
        // The first animation is the fallback, and the first one called "default" or "idle" beats
        // it. For walk, idle, default in that order, the result is "idle".
        defaultAnimationName = animations.front().first;
        for (const auto& [n, animation] : animations) {
            if (n == "default" || n == "idle") {
                defaultAnimationName = n;
                break;
            }
        }
    }
    currentAnimationName = defaultAnimationName;
    // The lookup cannot fail here, because the name was either found above or taken from the table
    // itself.
    currentAnimation = runtime::Ref<SpriteAnimation>(findAnimation(defaultAnimationName));
    currentAnimation->play();
}

void SpriteComponent::play(std::string_view animationName) {
    // An empty name means to resume whatever is current, without switching.
    if (animationName.empty()) {
        if (currentAnimation) currentAnimation->play();
        return;
    }
    // Asking again for the current name changes nothing, so a caller may repeat the request
    // without restarting the animation.
    if (animationName == currentAnimationName) return;
    if (SpriteAnimation* next = findAnimation(animationName)) {
        stop();
        // The same animation can already be current under another name, since the runtime field
        // sets currentAnimation without the name; it is then not rewound.
        if (next != currentAnimation.get()) {
            currentAnimation = runtime::Ref<SpriteAnimation>(next);
            // The animation may have been left halfway through earlier. Its first frame appears
            // with the next step.
            next->jumpToStart();
        }
        currentAnimationName = std::string(animationName);
        next->play();
        return;
    }
    // Unknown: the default instead, which ends here at the latest (it is either known or
    // equal to itself).
    if (animationName != defaultAnimationName) {
        const std::string fallback = defaultAnimationName;
        play(fallback);
    }
}

void SpriteComponent::playDefaultAnimation() { play(defaultAnimationName); }

void SpriteComponent::stop() {
    if (currentAnimation) currentAnimation->stop();
}

void SpriteComponent::step(double dt) {
    // loop is read at each step, so changing it during a pass decides how that pass ends.
    if (currentAnimation && !currentAnimation->stopped) currentAnimation->step(dt, loop);
}

void SpriteComponent::queue(std::string_view animationName, bool unique) {
    // The check covers the waiting names and not the one now playing, which can therefore be
    // queued to follow itself.
    if (unique && std::find(animationQueue.begin(), animationQueue.end(), animationName) != animationQueue.end()) return;
    animationQueue.emplace_back(animationName);
}

// Unlike queue, this keeps duplicates: a name given twice waits twice.
void SpriteComponent::queueAnimations(const std::vector<std::string>& names) {
    for (const std::string& n : names) animationQueue.push_back(n);
}

void SpriteComponent::playAnimations(const std::vector<std::string>& names) {
    // Names left from an earlier sequence must go first, or they would play ahead of the new ones.
    clearQueue();
    if (names.empty()) {
        play();
        return;
    }
    // The first name plays now; only the ones after it wait, so each plays once.
    animationQueue.insert(animationQueue.end(), names.begin() + 1, names.end());
    // For the names a, b, c this starts a, while b and c wait for animationComplete to take them
    // one at a time.
    play(names.front());
}

void SpriteComponent::clearQueue() { animationQueue.clear(); }

void SpriteComponent::animationComplete() {
    // Listeners run before the queue is read, so what they queue or clear decides what plays next.
    // The name they receive is still that of the finished animation, unless a listener switches
    // it.
    onComplete.dispatch(this, currentAnimationName);
    if (animationQueue.empty()) return;
    // The name is moved out before the erase, because erasing destroys the element that play would
    // otherwise look at.
    const std::string next = std::move(animationQueue.front());
    animationQueue.erase(animationQueue.begin());
    play(next);
}

// An unknown name gives the length of the default, matching play, which would fall back to the
// default too. The length is 0 when neither exists.
double SpriteComponent::getAnimationLength(std::string_view animationName) {
    if (const SpriteAnimation* a = findAnimation(animationName)) return a->lengthInSeconds;
    if (const SpriteAnimation* d = findAnimation(defaultAnimationName)) return d->lengthInSeconds;
    return 0;
}

// --- Geometry ---------------------------------------------------------------------------------

void SpriteComponent::getVertices(float* out, int index, double s) const {
    // A clip replaces the atlas corners whatever the index and the scale, so later changes of
    // frame no longer affect the quad.
    if (clipVertices) {
        // Clip corners run left-top, right-top, right-bottom, left-bottom; the atlas order is
        // left-top, left-bottom, right-bottom, right-top.
        static constexpr int order[8] = {0, 1, 6, 7, 4, 5, 2, 3};
        // Elements 2 and 3 take clip values 6 and 7, the left-bottom corner, and elements 6 and 7
        // take clip values 2 and 3, the right-top one.
        for (int i = 0; i < 8; ++i) out[i] = (*clipVertices)[static_cast<std::size_t>(order[i])];
        return;
    }
    if (tilesheet)
        tilesheet->getVertices(out, index, s);
    else
        std::fill(out, out + 8, 0.0f);
}

void SpriteComponent::getUVs(float* out, int index, bool fx, bool fy, bool fxy) const {
    // Copied straight through, since these are already in atlas order. The flip arguments are not
    // used: SpriteClipSystem took the flips into account when it made the clip.
    if (clipUVs) {
        std::copy(clipUVs->begin(), clipUVs->end(), out);
        return;
    }
    if (tilesheet)
        tilesheet->getUVs(out, index, fx, fy, fxy);
    else
        std::fill(out, out + 8, 0.0f);
}

std::optional<Rectangle> SpriteComponent::getSize() const {
    if (!tilesheet) return std::nullopt;
    // This is the atlas's size for the current frame; a clip does not make it smaller.
    return tilesheet->getSize(get_indice());
}

std::optional<Rectangle> SpriteComponent::getFrameSize() const {
    if (!tilesheet) return std::nullopt;
    return tilesheet->getFrameSize(get_indice());
}

// --- Visibility and colour -------------------------------------------------------------------

bool SpriteComponent::shouldNotBeDrawn() const {
    // The question goes up the chain of parents, so a culled, disabled or fully transparent
    // ancestor hides this sprite as well. ignoreParentVisibility cuts the chain at this sprite,
    // and its own flags still count.
    return (parentSprite && !ignoreParentVisibility && parentSprite->shouldNotBeDrawn()) || !_enabled || !_visible ||
           culled || _alpha == 0;
}

bool SpriteComponent::set_visible(bool v) {
    _visible = v;
    return v;
}

// Goes down through the whole subtree, passing through entities that have no sprite. Each sprite's
// own setting is overwritten, so hiding and showing again does not bring back a mix of hidden and
// visible children.
void SpriteComponent::setVisibility(ecs::core::Entity* entity, bool visible) {
    if (!entity) return;
    if (auto* sprite = entity->get<SpriteComponent>()) sprite->set_visible(visible);
    for (const auto& child : entity->children()) setVisibility(child.get(), visible);
}

// The value is stored and returned as given; the clamping happens in repack and affects the packed
// colour alone.
double SpriteComponent::set_alpha(double v) {
    if (v != _alpha) {
        _alpha = v;
        repack();
    }
    return v;
}

int SpriteComponent::set_tint(int v) {
    if (v != _tint) {
        _tint = v;
        repack();
    }
    return v;
}

// For callers that wrote _alpha or _tint directly: the setters repack by themselves, but a plain
// write leaves _colorABGR out of date.
void SpriteComponent::forceUpdate() { repack(); }
void SpriteComponent::tintOrAlphaChanged() { repack(); }

void SpriteComponent::repack() {
    // Alpha outside 0..1 is clamped: its byte must stay a byte.
    const double a = std::clamp(_alpha * 255, 0.0, 255.0);
    // The tint holds red in its high byte and blue in its low one: 0xFF8000 gives 255, 128 and 0.
    // An alpha of 0.5 becomes 127, as the fraction is cut off. NaN passes through the clamp and
    // has no defined conversion to int, so it is replaced by 0.
    _colorABGR = util::MathUtils::colorToFloat((_tint >> 16) & 0xFF, (_tint >> 8) & 0xFF, _tint & 0xFF,
                                               std::isnan(a) ? 0 : static_cast<int>(a));
}

// --- Parent link -----------------------------------------------------------------------------

// The listener on the parent's component signals is the sprite's bound method, which holds
// the sprite: the parent entity may be freed before or after this sprite (entities free
// their children after themselves), and a method listener would be left dangling on one side
// or the other. The parent never holds a dead sprite, and the sprite goes with the parent's
// signals at the latest.
SpriteComponent::ParentListener SpriteComponent::parentListener() {
    return ParentListener::value(runtime::getField(Value(this), "parentComponentChanged"));
}

void SpriteComponent::unhookParent() {
    if (!parentEntity) return;
    // The listener is fetched anew instead of being stored, so removal relies on its comparing
    // equal to the one that parentChanged added.
    const ParentListener listener = parentListener();
    parentEntity->componentRemoved.remove(listener);
    parentEntity->componentAdded.remove(listener);
}

void SpriteComponent::parentChanged(ecs::core::Entity* newParent, ecs::core::Entity*) {
    // Must come before parentEntity is overwritten, because the old parent is found through that
    // field.
    unhookParent();
    parentEntity = newParent;
    if (!newParent) {
        parentSprite = nullptr;
        return;
    }
    const ParentListener listener = parentListener();
    newParent->componentAdded.add(listener);
    newParent->componentRemoved.add(listener);
    // The parent may have no sprite yet; the listener added above then fills this in when one
    // arrives.
    parentSprite = newParent->get<SpriteComponent>();
}

// Serves both the added and the removed signal by looking the sprite up again, whichever component
// has changed.
void SpriteComponent::parentComponentChanged(ecs::core::Entity* entity, const runtime::Class*) {
    parentSprite = entity ? entity->get<SpriteComponent>() : nullptr;
}

void SpriteComponent::reuse() {
    // Rewinds the whole table and leaves each animation playing or stopped as it was. The single
    // animation of a manual sprite is not in the table and is not touched.
    for (const auto& [n, animation] : animations) animation->jumpToStart();
}

std::string SpriteComponent::toString() const {
    auto map = runtime::make<runtime::StringMap>();
    for (const auto& [n, animation] : animations) map->map.set(n, Value(animation));
    auto text = [](const std::string& s) { return s.empty() ? std::string("null") : s; };
    return "Sprite: " + text(_name) + " animations: " + (manual ? std::string("null") : map->toString()) +
           "\ndefaultAnimation: " + text(defaultAnimationName) + " currentAnimation: " + text(currentAnimationName);
}

// The class objects are asked for and dropped; the calls themselves are what matters here.
void registerSpriteClasses() {
    (void)Tilesheet::staticClass();
    (void)SparrowTilesheet::staticClass();
    (void)TiledTilesheet::staticClass();
    (void)SpritesheetManager::staticClass();
    (void)SpriteAnimation::staticClass();
    (void)SpriteComponent::staticClass();
    (void)SpriteClipComponent::staticClass();
    (void)SpriteClipSystem::staticClass();
}

}  // namespace tarnwick::engine::rendering
