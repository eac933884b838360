/*
 * Turns each speaker's waiting line into a speech bubble, keeps its lines stacked, and retires
 * them when their reading time is over. Every frame updateNode() counts down the speaker's delay,
 * has spawnNewText() build the bubble once it reaches zero, and ages the lines in the speaker's
 * texts array, handing expired ones to shrink(). Reactions are remembered for all speakers
 * together in two parallel vectors, which update() ages after the speakers have been handled. A
 * line leaves the array only once its entity is no longer alive, so a shrinking line still holds
 * its place in the stack.
 */
#include "heist/presentation/SpeakingSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/services/GameServices.h"
#include "heist/components/SpeakerComponent.h"
#include "heist/presentation/Package.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace vesker::systems {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::rendering::PixelTextComponent;
using tarnwick::engine::rendering::PixelTextSystem;
using vesker::components::SpeakerComponent;
using vesker::components::SpokenText;

QUENDREL_DEFINE_NODE(SpeakingNode, transform, speaker)

QUENDREL_DEFINE_CLASS(SpeakingSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SpeakingSystem>& b) {
                          QUENDREL_FIELDS(b, oneCharDelay, initialYOffset, textOffset, reactionCDMax,
                                          scaleFadeDuration);
                          QUENDREL_METHODS(b, recentReaction);
                          b.constructor([](runtime::Args) { return runtime::make<SpeakingSystem>(); });
                      })

namespace {

// Moves a piece in its parent; a piece whose definition gave it no transform stays unplaced.
void moveTo(Entity& e, double x, double y) {
    if (auto* t = e.get<TransformComponent>()) t->localPositionFromValues(x, y);
}

void place(Entity& e, double x, double y, double scale) {
    moveTo(e, x, y);
    if (auto* t = e.get<TransformComponent>()) t->localScaleFromValues(scale, scale);
}

}  // namespace

void SpeakingSystem::addToEngine(ecs::core::Engine& e, tarnwick::engine::GameServices* g,
                                 platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    // Looked up once, on joining the engine; a text system added later is not noticed. Null is
    // allowed, and localisedLength() then measures the text as it stands.
    textSystem = e.getSystem<PixelTextSystem>();
}

void SpeakingSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    textSystem = nullptr;
}

double SpeakingSystem::unadjustedFrameTime() const { return game->getUnadjustedFrameTime(); }

// Gives a null Value when the game has no entity definitions.
Value SpeakingSystem::pieceDefinition(const char* name) const {
    const runtime::Record* definitions = game->get_entityDefinitions();
    return definitions ? definitions->get(name) : Value();
}

// Starts the speaker with an empty list, replacing whatever the component carried before.
void SpeakingSystem::nodeAdded(SpeakingNode* node) { node->speaker->texts = runtime::newArray(); }

void SpeakingSystem::nodeRemoved(SpeakingNode* node) {
    SpeakerComponent& speaker = *node->speaker;
    if (speaker.texts) {
        auto& lines = speaker.texts->items;
        // Entries that are no SpokenText or have no entity go first, so that the loop below can
        // dereference both without checks.
        std::erase_if(lines, [](const Value& v) {
            const auto* line = v.as<SpokenText>();
            return !line || !line->ent;
        });
        for (const Value& v : lines) {
            Entity& text = *v.as<SpokenText>()->ent;
            // A tweener on a line marks it as already shrinking; a second shrink would replace the
            // running one and start its time afresh.
            if (text.has<TweenerComponent>()) continue;
            shrink(text, false);
            // Detached so that the line no longer depends on the speaker and can finish its shrink
            // alone.
            text.set_parent(nullptr);
        }
    }
    speaker.newText = Value();
    // Null, unlike an empty array, tells updateNode() and spawnNewText() that the speaker has no
    // list.
    speaker.texts = nullptr;
}

// Speakers are handled first, so a reaction remembered in this frame already loses one frame's
// time here. previousReaction and previousReactionCD share their indices, and each insertion or
// erasure has to touch both.
void SpeakingSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    const double t = unadjustedFrameTime();
    // An entry that moves into slot i after a removal is looked at in the next frame.
    for (std::size_t i = 0; i < previousReaction.size(); ++i) {
        // Tested before the countdown, so an entry that drops to zero in this frame still blocks
        // its reaction until the next update.
        if (previousReactionCD[i] <= 0) {
            previousReaction.erase(previousReaction.begin() + static_cast<std::ptrdiff_t>(i));
            previousReactionCD.erase(previousReactionCD.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            previousReactionCD[i] -= t;
        }
    }
}

void SpeakingSystem::updateNode(SpeakingNode* node, double) {
    SpeakerComponent& speaker = *node->speaker;
    const double t = unadjustedFrameTime();
    speaker.speakDelay = std::max(0.0, speaker.speakDelay - t);
    // A line that arrives during the delay waits in newText; there is one slot, so a later
    // assignment to it replaces the waiting line.
    if (!speaker.newText.isNull() && speaker.speakDelay <= 0) {
        const Value line = speaker.newText;
        spawnNewText(node, line, speaker.allowSpamming);
        // Cleared even if spawnNewText() dropped the line as a recent reaction; such a line is not
        // tried again, and it leaves speakDelay at zero.
        speaker.newText = Value();
    }
    if (!speaker.texts) return;
    auto& lines = speaker.texts->items;
    for (std::size_t i = 0; i < lines.size();) {
        auto* line = lines[i].as<SpokenText>();
        if (!line || !line->ent || !line->ent->alive) {
            // The index stays where it is after an erase, because the next entry has moved into
            // this slot.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        line->timeAlive += t;
        if (line->timeAlive > line->timeUntilFade && !line->ent->has<TweenerComponent>()) shrink(*line->ent, true);
        ++i;
    }
}

// Asking has a side effect: a match shortens the cool-down. With reactionCDMax at 2.0, one
// repetition straight after the first leaves about 1.33 seconds and a second about 0.67. Call it
// once per attempted line, not as a mere query.
bool SpeakingSystem::recentReaction(const std::string& key) {
    const auto found = std::find(previousReaction.begin(), previousReaction.end(), key);
    if (found == previousReaction.end()) return false;
    previousReactionCD[static_cast<std::size_t>(found - previousReaction.begin())] -= reactionCDMax / 3;
    return true;
}

std::size_t SpeakingSystem::localisedLength(Entity& text) {
    // Needs a PixelTextComponent on the entity; spawnNewText() calls it only when there is one.
    auto& label = *text.get<PixelTextComponent>();
    if (textSystem) {
        // Has to run before the size is read, because the bubble and the delay must fit the
        // localised text.
        textSystem->fetchLocalisation(label);
    } else if (!tracedNoTextSystem_) {
        tracedNoTextSystem_ = true;
        TRACE("SpeakingSystem: no PixelTextSystem in the engine: \"" + runtime::trace::excerpt(label._text) +
              "\" and later lines are measured unlocalised");
    }
    return label._text.size();
}

void SpeakingSystem::spawnNewText(SpeakingNode* node, const Value& definition, bool allowSpam) {
    SpeakerComponent& speaker = *node->speaker;
    const Ref<Entity> text = Entity::create(definition);
    auto* label = text->get<PixelTextComponent>();
    if (!allowSpam && label) {
        const std::string& said = label->_text;
        // Taken before localisation and without the last character, so "Hey!" and "Hey?" share the
        // key "Hey" and block each other. The empty check keeps size() - 1 from wrapping round.
        // Lines with allowSpam set are neither checked nor remembered.
        const std::string key = said.substr(0, said.empty() ? 0 : said.size() - 1);
        if (recentReaction(key)) return;
        previousReaction.push_back(key);
        previousReactionCD.push_back(reactionCDMax);
    }
    const std::size_t n = label ? localisedLength(*text) : 0;
    // Ten bytes at 0.12 give 1.2 seconds before the next line; a definition without a label gets a
    // flat 3 seconds.
    speaker.speakDelay = label ? static_cast<double>(n) * oneCharDelay : 3.0;

    const Ref<Entity> left = Entity::create(pieceDefinition(kLeftEnd));
    const Ref<Entity> right = Entity::create(pieceDefinition(kRightEnd), left.get());
    for (std::size_t i = 0; i < n; ++i) {
        const Ref<Entity> mid = Entity::create(pieceDefinition(kMid));
        mid->set_parent(left.get());
        // The ends and middle pieces sit 0.1 apart in the left end's space: the left end at 0, the
        // middle pieces from 0.1 on, the right end after the last.
        place(*mid, static_cast<double>(i + 1) / 10, 0, 1);
    }
    const double width = static_cast<double>(n + 1);
    place(*right, width / 10, 0, 1);
    left->set_parent(text.get());
    // Centres the bubble on the text. For ten bytes width is 11, so the left end sits at -0.99;
    // the right end, 1.1 away in a space scaled by 1.8, lands at +0.99.
    place(*left, -width * 1.8 * 0.5 / 10, 0, 1.8);

    // restack() skips a line without a transform, so one is added before the line joins the list.
    if (!text->has<TransformComponent>()) text->add(Component::create<TransformComponent>());
    auto spoken = runtime::make<SpokenText>();
    spoken->ent = text;
    // With a delay of 1.2 seconds the shrink starts at 0.96, before the speaker is free to say the
    // next line.
    spoken->timeUntilFade = 0.8 * speaker.speakDelay;
    if (!speaker.texts) speaker.texts = runtime::newArray();
    speaker.texts->push(Value(spoken));
    text->set_parent(node->entity);

    // One arrow per speaker, made with the first line and moved to the newest line each time. It
    // is added to the engine again if it is not alive.
    if (!speaker.speechbubbleArrow) speaker.speechbubbleArrow = Entity::create(pieceDefinition(kArrow));
    Entity& arrow = *speaker.speechbubbleArrow;
    if (!arrow.alive) engine->addEntity(&arrow);
    restack(speaker);
    arrow.set_parent(text.get());
    moveTo(arrow, -0.5, -0.35);
    engine->addEntity(text.get());
}

// The oldest line at initialYOffset, each later one textOffset higher; a line keeps the x it
// was first given.
void SpeakingSystem::restack(const SpeakerComponent& speaker) {
    double k = 0;
    for (const Value& v : speaker.texts->items) {
        const auto* line = v.as<SpokenText>();
        auto* t = line && line->ent ? line->ent->get<TransformComponent>() : nullptr;
        if (!t) continue;
        double x = t->get_localPosition().x;
        // An x of exactly 0 stands for a line not placed yet. It gets a random offset once, and
        // later calls find a nonzero x and keep it.
        if (x == 0) x = -0.3 + runtime::random() * 0.4;
        // With the default offsets three lines stand at 0.58, 0.77 and 0.96. k grows only for
        // lines that have a transform, so skipped entries leave no gap.
        t->localPositionFromValues(x, initialYOffset + textOffset * k++);
    }
}

// Adds a scale tween and a destroy timer of the same length. The tweener also serves as the mark
// that the line is on its way out, which callers check before they call this.
void SpeakingSystem::shrink(Entity& text, bool unadjusted) {
    auto tween = runtime::newRecord();
    tween->set("field", Value("simpleLocalScale"));
    tween->set("component", Value("TransformComponent"));
    tween->set("duration", Value(scaleFadeDuration));
    auto* t = text.get<TransformComponent>();
    // Starts from the present x scale, so a line that is not at scale 1 does not jump when the
    // shrink begins.
    tween->set("values", Value(runtime::newArray({t ? t->get_localScale().x : 1.0, 0.0})));
    tween->set("easing", tarnwick::engine::core::sharedEasingCurve("easeInOut"));
    tween->set("useUnadjustedFrameTime", Value(unadjusted));
    text.add(Component::create<TweenerComponent>(Value(tween)));
    auto timer = runtime::newRecord();
    timer->set("lifetime", Value(scaleFadeDuration));
    text.add(Component::create<tarnwick::engine::game::TimerDestroyerComponent>(Value(timer)));
}

}  // namespace vesker::systems
