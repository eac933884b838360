/*
 * Turns play requests, equipment prefixes and character maps into calls on the component's own
 * SCML document, and moves that document through time. A play operation picks the entity and
 * animation in the document, sets `timeMS` to 0, resets the loop counter and may install an end
 * callback; `advanceTime` then adds frame time and hands the sum to the document for sampling.
 * Stacks chain their animations through that same single end callback, each step installing its
 * successor. The operations that need the document test `scml` first, while the private helpers
 * that install callbacks rely on their caller having done so. Scripts reach the same methods
 * through the class definition, which converts arguments and fills in defaults.
 */
#include "engine/spriter/SpriterComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/spriter/Package.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::spriter {

using runtime::Args;
using runtime::argAt;
using runtime::Value;

namespace {

std::string textFrom(const Value& v) { return runtime::fromValue<std::string>(v); }

Value namesValue(const std::vector<std::string>& names) {
    auto out = runtime::newArray();
    for (const std::string& n : names) out->push(Value(n));
    return Value(out);
}

// A value that is not an array gives an empty list, so a script passing null gets a stack without
// names instead of an error here.
std::vector<std::string> namesFrom(const Value& v) {
    std::vector<std::string> out;
    if (auto* a = v.as<runtime::Array>())
        for (const Value& n : a->items) out.push_back(textFrom(n));
    return out;
}

// A list of names as an array of strings.
struct NameList {
    static Value to(const std::vector<std::string>& names) { return namesValue(names); }
    static std::vector<std::string> from(const Value& v) { return namesFrom(v); }
};

// `absent` stands in for a null argument, which lets the script bindings repeat the C++ default
// arguments.
bool flag(Args a, std::size_t i, bool absent) {
    const Value& v = argAt(a, i);
    return v.isNull() ? absent : runtime::fromValue<bool>(v);
}

// A script function as an animation callback, called across the script boundary.
SpriterComponent::AnimationCallback callbackFrom(const Value& fn) {
    // The empty function matters: `installEnd` ignores it, so a script that passes no callback
    // leaves an earlier one installed.
    if (fn.isNull()) return {};
    return [fn](SpriterComponent& spriter, const std::string& entity, const std::string& animation) {
        const Value args[] = {Value(&spriter), Value(entity), Value(animation)};
        runtime::callSafely(fn, args, "Spriter animation callback");
    };
}

// Whole milliseconds of a frame, rounded half up; what does not fit an Int counts as 0.
int wholeMilliseconds(double ms) {
    // Half up holds for negative times too: 16.5 becomes 17 and -2.5 becomes -2.
    const double rounded = std::floor(ms + 0.5);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 0 and never reaches the cast, which would be undefined for it.
    if (!(std::abs(rounded) < std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(rounded);
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// For the trace only: the names "hat" and "cape" give "[hat,cape]".
std::string listText(const std::vector<std::string>& names) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
    return out + "]";
}

}  // namespace

QUENDREL_DEFINE_CLASS(
    SpriterComponent, &Component::staticClass(),
    [](runtime::ClassBuilder<SpriterComponent>& b) {
        using T = SpriterComponent;
        using runtime::TextOrNull;
        QUENDREL_FIELDS_AS(b, TextOrNull, spriterEntityName);
        QUENDREL_FIELD(b, layer);
        QUENDREL_FIELDS_AS(b, TextOrNull, sheet);
        QUENDREL_FIELDS(b, alpha, paused, playbackSpeed);
        QUENDREL_FIELDS_AS(b, NameList, defaultCharMaps, addedCharMaps);
        // The tilesheet and the entity are given a getter only, since the Spriter system sets
        // them.
        b.field("tilesheet", [](T& s) { return Value(s.tilesheet); });
        b.field("entity", [](T& s) { return Value(static_cast<runtime::Object*>(s.entity)); });
        QUENDREL_FIELDS_AS(b, TextOrNull, spriterName, animationPrefix, animationSuffix);
        QUENDREL_FIELDS(b, runningZIndex, ownsScml, timeMS, excessFrameTime, currentIgnorePrefix);
        QUENDREL_METHODS(b, shouldNotBeDrawn, advanceTime, resetCharacterMap);
        b.methodRaw("resetToDefaultCharMaps", [](T& s, Args a) {
            s.resetToDefaultCharMaps(flag(a, 0, false));
            return Value();
        });
        // Here a missing `reset` counts as false, whereas C++ callers have to state it.
        b.methodRaw("applyCharacterMap", [](T& s, Args a) {
            return Value(s.applyCharacterMap(textFrom(argAt(a, 0)), flag(a, 1, false), flag(a, 2, false)));
        });
        b.methodRaw("removeCharacterMap", [](T& s, Args a) { return Value(s.removeCharacterMap(textFrom(argAt(a, 0)))); });
        b.methodRaw("getCurrentAnimation", [](T& s, Args) { return Value(s.getCurrentAnimation()); });
        b.methodRaw("getAnimLength", [](T& s, Args a) { return Value(s.getAnimLength(textFrom(argAt(a, 0)))); });
        b.methodRaw("playAnim", [](T& s, Args a) {
            const Value& name = argAt(a, 0);
            // The string has to outlive the call, because the optional passed to `playAnim` only
            // views it. Null is kept apart from empty text: null asks for a restart of the current
            // animation, while empty text is looked up as a name.
            const std::string text = textFrom(name);
            return Value(s.playAnim(name.isNull() ? std::nullopt : std::optional<std::string_view>(text),
                                    flag(a, 1, false), flag(a, 2, false), callbackFrom(argAt(a, 3)), flag(a, 4, true)));
        });
        b.methodRaw("playAnimFromEntity", [](T& s, Args a) {
            return Value(s.playAnimFromEntity(textFrom(argAt(a, 0)), textFrom(argAt(a, 1)), callbackFrom(argAt(a, 2)),
                                              flag(a, 3, true)));
        });
        b.methodRaw("playAnimsStack", [](T& s, Args a) {
            return Value(s.playAnimsStack(namesFrom(argAt(a, 0)), callbackFrom(argAt(a, 1))));
        });
        b.methodRaw("playAnimsStackFromEntity", [](T& s, Args a) {
            return Value(s.playAnimsStackFromEntity(textFrom(argAt(a, 0)), namesFrom(argAt(a, 1)),
                                                    callbackFrom(argAt(a, 2))));
        });
        b.methodRaw("playAnimsStackFromEntities", [](T& s, Args a) {
            return Value(s.playAnimsStackFromEntities(namesFrom(argAt(a, 0)), namesFrom(argAt(a, 1)),
                                                      callbackFrom(argAt(a, 2))));
        });
        b.methodRaw("stackAnims", [](T& s, Args a) {
            s.stackAnims(namesFrom(argAt(a, 0)), runtime::fromValue<int>(argAt(a, 1)), callbackFrom(argAt(a, 2)));
            return Value();
        });
        b.methodRaw("stackAnimsWithEntitiesChange", [](T& s, Args a) {
            s.stackAnimsWithEntitiesChange(namesFrom(argAt(a, 0)), namesFrom(argAt(a, 1)),
                                           runtime::fromValue<int>(argAt(a, 2)), callbackFrom(argAt(a, 3)));
            return Value();
        });
        QUENDREL_METHODS(b, resetTime, resetLoopCountInCurrentAnimation);
        b.methodRaw("addNewChildSprite", [](T& s, Args) { return Value(s.addNewChildSprite()); });
        b.constructor(componentConstructor<SpriterComponent>());
    })

SpriterComponent::SpriterComponent() = default;
SpriterComponent::~SpriterComponent() = default;

// Only an alpha of exactly 0 counts as transparent; 0.001 is still drawn.
bool SpriterComponent::shouldNotBeDrawn() { return !enabled() || alpha == 0; }

// Samples the document even when no time was added, so a paused character still gets its pose each
// frame. The end callbacks of the play operations capture this component, and they may start
// another animation while the document is being advanced.
void SpriterComponent::advanceTime(double milliseconds) {
    if (!scml) return;
    const std::shared_ptr<ScmlObject> keep = scml;  // a callback may remove the node meanwhile
    // Very short frames would round to 0 and the animation would stand still. They are summed
    // instead: three frames of 0.4 ms give 0, 0 and then 1.2, which is rounded to 1 at normal
    // speed, and the saved sum starts again from 0.
    if (milliseconds < 1) {
        excessFrameTime += milliseconds;
        if (excessFrameTime < 1) {
            milliseconds = 0;
        } else {
            milliseconds = excessFrameTime;
            excessFrameTime = 0;
        }
    }
    // The sum is made in unsigned arithmetic because signed overflow is undefined; a very long
    // running time wraps round instead. The playback speed is applied before rounding, so 16 ms at
    // speed 0.5 adds 8.
    if (!paused)
        timeMS = static_cast<int>(static_cast<unsigned>(timeMS) +
                                  static_cast<unsigned>(wholeMilliseconds(milliseconds * playbackSpeed)));
    keep->setCurrentTime(timeMS, library, info);
}

// --- Character maps -------------------------------------------------------------------------

void SpriterComponent::resetCharacterMap() {
    if (scml) scml->resetCharacterMap();
}

void SpriterComponent::resetToDefaultCharMaps(bool clearAdded) {
    if (!scml) return;
    // Only the first default map asks for a reset, so the later ones build on it. The names are
    // found in `defaultCharMaps`, hence none of them is recorded as added.
    for (std::size_t i = 0; i < defaultCharMaps.size(); ++i) applyCharacterMap(defaultCharMaps[i], i == 0);
    if (clearAdded) {
        addedCharMaps.clear();
        return;
    }
    // By index: the names are applied again, not added.
    for (std::size_t i = 0; i < addedCharMaps.size(); ++i) applyCharacterMap(addedCharMaps[i], false);
}

bool SpriterComponent::applyCharacterMap(std::string_view name, bool reset, bool atFront) {
    if (!scml) return false;
    // A name is recorded once at most. This also protects the callers that pass a view into these
    // lists: their name is found, so no insertion moves the strings under the view. With `atFront`
    // the map is still applied now, after those in force; its earlier place counts only when the
    // added maps are applied again.
    if (!contains(defaultCharMaps, name) && !contains(addedCharMaps, name))
        addedCharMaps.insert(atFront ? addedCharMaps.begin() : addedCharMaps.end(), std::string(name));
    traceAddedMaps(name);
    return scml->applyCharacterMap(name, reset);
}

void SpriterComponent::traceAddedMaps(std::string_view name) const {
    TRACE("adding character map: " + std::string(name));
    TRACE("current addedmaps: " + listText(addedCharMaps));
}

// Returns true whenever any map had been added, even if this name was not among them; the table is
// rebuilt in that case as well.
bool SpriterComponent::removeCharacterMap(std::string_view name) {
    if (!scml || addedCharMaps.empty()) return false;
    auto found = std::find(addedCharMaps.begin(), addedCharMaps.end(), name);
    if (found != addedCharMaps.end()) addedCharMaps.erase(found);
    // The defaults' first map resets the table; without defaults the removed map would stay.
    if (defaultCharMaps.empty()) scml->resetCharacterMap();
    // The argument must stay false: true would empty the list of remaining added maps, which still
    // have to be applied.
    resetToDefaultCharMaps(false);
    TRACE("addedCharMaps.length: " + std::to_string(addedCharMaps.size()));
    for (std::size_t i = 0; i < addedCharMaps.size(); ++i) applyCharacterMap(addedCharMaps[i], false);
    return true;
}

// --- Animations -----------------------------------------------------------------------------

const std::string& SpriterComponent::fullName(std::string_view name, bool usePrefix) {
    // The result refers to the shared buffer and holds only until the next call, so callers that
    // keep a name copy it. For the same reason `name` must not be a view into the buffer, which is
    // cleared first. With prefix "sword" and suffix "fast", "run" becomes "sword_run_fast".
    nameBuffer_.clear();
    if (usePrefix && !animationPrefix.empty()) (nameBuffer_ += animationPrefix) += '_';
    nameBuffer_ += name;
    if (!animationSuffix.empty()) (nameBuffer_ += '_') += animationSuffix;
    return nameBuffer_;
}

std::string SpriterComponent::getCurrentAnimation() {
    if (!scml) return {};
    std::string_view n = scml->currentAnimation();
    const std::string& p = animationPrefix;
    const std::string& s = animationSuffix;
    // The extra 1 is the underscore: with prefix "sword", "sword_run" loses 6 characters and gives
    // "run". The minimum covers a name that is just the prefix, where there is no underscore to
    // remove. After a `playAnim` that ignored the prefix nothing is cut, as none was put on.
    if (!p.empty() && !currentIgnorePrefix && n.starts_with(p)) n.remove_prefix(std::min(n.size(), p.size() + 1));
    // Works on what the prefix step left. A name no longer than the suffix stays whole, so an
    // animation called exactly like the suffix does not turn into empty text.
    if (!s.empty() && s.size() < n.size() && n.ends_with(s)) n.remove_suffix(std::min(n.size(), s.size() + 1));
    return std::string(n);
}

double SpriterComponent::getAnimLength(std::string_view name) {
    const SpriterEntity* e = scml ? scml->currentEntityObject() : nullptr;
    // Follows the prefix choice of the last `playAnim`, so the length belongs to the form that was
    // last asked for.
    const SpriterAnimation* animation = e ? e->animations.find(fullName(name, !currentIgnorePrefix)) : nullptr;
    // The document keeps lengths in milliseconds: 850 gives 0.85 seconds.
    return animation ? animation->length / 1000.0 : 0;
}

void SpriterComponent::restart() {
    paused = false;
    timeMS = 0;
}

void SpriterComponent::resetLoop() {
    if (scml) scml->resetLoop();
}

void SpriterComponent::installEnd(const AnimationCallback& callback, std::string entityName, std::string animationName,
                                  bool removeCallback) {
    // The document has a single end callback. Returning here keeps the installed one together with
    // its removal flag.
    if (!callback) return;
    // The names are stored by value, so the callback reports the animation it was installed for
    // even if the document has moved on. The component is captured as a plain pointer, which does
    // not keep it alive.
    scml->endAnimCallback = [this, callback, entityName = std::move(entityName),
                             animationName = std::move(animationName)] { callback(*this, entityName, animationName); };
    scml->endAnimRemoval = removeCallback;
}

bool SpriterComponent::playAnim(std::optional<std::string_view> name, bool force, bool ignorePrefix,
                                AnimationCallback callback, bool removeCallback) {
    if (!scml) return false;
    currentIgnorePrefix = ignorePrefix;
    const bool restartCurrent = !name && animationPrefix.empty() && animationSuffix.empty();
    if (!restartCurrent) {
        const std::string& full = fullName(name.value_or("null"), !ignorePrefix);
        // Compares full forms, so a request repeated every frame neither restarts the animation
        // nor replaces its callback. A changed prefix makes the full name differ, and the same
        // request then starts the new form.
        if (!force && full == scml->currentAnimation()) return false;
        const SpriterEntity* e = scml->currentEntityObject();
        // Checked before anything is switched, so an unknown name leaves the current animation,
        // its time and its callback as they were.
        if (!e || !e->animations.find(full)) return false;
        scml->setCurrentAnimation(full);
    }
    restart();
    // Comes after the switch, because the counter to reset is that of the animation now current.
    resetLoop();
    // The names are read back from the document, which also gives the right ones when no name was
    // passed.
    installEnd(callback, scml->currentEntity(), scml->currentAnimation(), removeCallback);
    return true;
}

bool SpriterComponent::playAnimFromEntity(std::string_view entityName, std::string_view animation,
                                          AnimationCallback callback, bool removeCallback) {
    if (!scml) return false;
    const SpriterEntity* e = scml->entities().find(entityName);
    // An unknown entity is refused before the time is reset. An unknown animation is not refused:
    // the entity changes anyway.
    if (!e) return false;
    restart();
    scml->setCurrentEntity(entityName);
    if (!animation.empty() && e->animations.find(animation)) scml->setCurrentAnimation(animation);
    resetLoop();
    installEnd(callback, scml->currentEntity(), scml->currentAnimation(), removeCallback);
    return true;
}

// --- Stacks ---------------------------------------------------------------------------------

namespace {

// Looks in the entity that is current now, so callers switch entity before asking. An empty list
// or a position outside it answers false.
bool hasAnimation(const ScmlObject& doc, const std::vector<std::string>& names, int i) {
    const SpriterEntity* e = doc.currentEntityObject();
    return e && i >= 0 && static_cast<std::size_t>(i) < names.size() && e->animations.find(names[static_cast<std::size_t>(i)]);
}

}  // namespace

// The names are resolved once, when the stack starts; a prefix or suffix changed while it runs
// does not affect its later steps. Each one is copied out of the buffer that `fullName` reuses.
SpriterComponent::Names SpriterComponent::fullNames(const Names& names) {
    Names out;
    out.reserve(names.size());
    for (const std::string& n : names) out.push_back(fullName(n, true));
    return out;
}

// Unlike `installEnd`, this always replaces the earlier callback, which will therefore not run.
void SpriterComponent::installStep(std::function<void()> step) {
    resetLoop();
    scml->endAnimCallback = std::move(step);
    scml->endAnimRemoval = true;
}

bool SpriterComponent::playAnimsStack(const Names& names, AnimationCallback callback) {
    if (!scml) return false;
    Names full = fullNames(names);
    // Only this stack insists on its first animation. The two that name entities switch to the
    // entity and install the next step even when the first name is missing.
    if (!hasAnimation(*scml, full, 0)) return false;
    restart();
    scml->setCurrentAnimation(full[0]);
    // With the names a, b and c, a starts here and position 1 is installed; the end of a starts b
    // and installs position 2; the end of b starts c and installs the final callback, which runs
    // at the end of c.
    installStep([this, full = std::move(full), callback] { stackAnims(full, 1, callback); });
    return true;
}

bool SpriterComponent::playAnimsStackFromEntity(std::string_view entityName, const Names& names,
                                                AnimationCallback callback) {
    if (!scml || !scml->entities().find(entityName)) return false;
    Names full = fullNames(names);
    restart();
    scml->setCurrentEntity(entityName);
    if (hasAnimation(*scml, full, 0)) scml->setCurrentAnimation(full[0]);
    installStep([this, full = std::move(full), callback] { stackAnims(full, 1, callback); });
    return true;
}

bool SpriterComponent::playAnimsStackFromEntities(const Names& entities, const Names& names,
                                                  AnimationCallback callback) {
    if (!scml || entities.empty() || !scml->entities().find(entities[0])) return false;
    Names full = fullNames(names);
    restart();
    scml->setCurrentEntity(entities[0]);
    if (hasAnimation(*scml, full, 0)) scml->setCurrentAnimation(full[0]);
    installStep([this, entities, full = std::move(full), callback] {
        stackAnimsWithEntitiesChange(entities, full, 1, callback);
    });
    return true;
}

// The names and the callback are taken by value because the assignment to `endAnimCallback` below
// may destroy the very function that held them and made this call.
void SpriterComponent::stackAnims(Names names, int position, AnimationCallback callback) {
    if (!scml) return;
    // A missing animation does not break the chain: the current one goes on without its time being
    // reset, and the next step is installed all the same.
    if (hasAnimation(*scml, names, position)) {
        restart();
        scml->setCurrentAnimation(names[static_cast<std::size_t>(position)]);
    }
    resetLoop();
    ++position;
    if (static_cast<std::size_t>(position) < names.size())
        scml->endAnimCallback = [this, names = std::move(names), position, callback] {
            stackAnims(names, position, callback);
        };
    else
        installEnd(callback, scml->currentEntity(), scml->currentAnimation(), scml->endAnimRemoval);
}

void SpriterComponent::stackAnimsWithEntitiesChange(Names entities, Names names, int position,
                                                    AnimationCallback callback) {
    if (!scml) return;
    const auto i = static_cast<std::size_t>(position);
    // The two lists are read in parallel. With entities A and B and names a, b and c, the third
    // step finds no entity, so it starts nothing and b stays current until the final callback.
    if (position >= 0 && i < entities.size() && scml->entities().find(entities[i])) {
        scml->setCurrentEntity(entities[i]);
        if (hasAnimation(*scml, names, position)) {
            restart();
            scml->setCurrentAnimation(names[i]);
        }
    }
    resetLoop();
    ++position;
    if (static_cast<std::size_t>(position) < names.size())
        scml->endAnimCallback = [this, entities = std::move(entities), names = std::move(names), position, callback] {
            stackAnimsWithEntitiesChange(entities, names, position, callback);
        };
    else
        installEnd(callback, scml->currentEntity(), scml->currentAnimation(), scml->endAnimRemoval);
}

// --- Variables, time, children --------------------------------------------------------------

Variable* SpriterComponent::getVariable(std::string_view name) {
    // Variables are looked up in the entity that is current, so the same name can give another
    // result after a switch. The pointer still belongs to the document's list; callers must not
    // delete it.
    const SpriterEntity* e = scml ? scml->currentEntityObject() : nullptr;
    if (!e || !e->variables) return nullptr;
    for (const auto& v : *e->variables)
        if (v->name == name) return v.get();
    return nullptr;
}

Variable* SpriterComponent::getVariableFromId(int index) {
    const SpriterEntity* e = scml ? scml->currentEntityObject() : nullptr;
    // The index is a position in the entity's variable list, and one outside it gives null.
    if (!e || !e->variables || index < 0 || static_cast<std::size_t>(index) >= e->variables->size()) return nullptr;
    return (*e->variables)[static_cast<std::size_t>(index)].get();
}

void SpriterComponent::resetTime() { timeMS = 0; }

void SpriterComponent::resetLoopCountInCurrentAnimation() { resetLoop(); }

runtime::Ref<ecs::core::Entity> SpriterComponent::addNewChildSprite() {
    // One component of the entity definition: "c" holds its class and "d" the record of its
    // parameters.
    auto entry = [](const runtime::Class& cls, runtime::Ref<runtime::Record> parameters) {
        auto e = runtime::newRecord();
        e->set("c", Value(runtime::ClassValue::of(cls)));
        e->set("d", Value(parameters));
        return Value(e);
    };
    auto sprite = runtime::newRecord();
    sprite->set("manual", true);
    // Layer and sheet are read at this moment, so they have to be set before the first image is
    // drawn.
    sprite->set("layer", layer);
    sprite->set("sheet", runtime::TextOrNull::to(sheet));
    auto definition = runtime::newRecord();
    definition->set("components",
                    Value(runtime::newArray({entry(core::TransformComponent::staticClass(), runtime::newRecord()),
                                             entry(rendering::SpriteComponent::staticClass(), sprite)})));
    return ecs::core::Entity::create(Value(definition));
}

}  // namespace tarnwick::engine::spriter
